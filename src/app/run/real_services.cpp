#include "app/run/real_services.h"

#include "host/native_folder_watch.h"

namespace vantro {

std::unique_ptr<host::FolderWatch> MakeRealFolderWatch() {
    return std::make_unique<host::NativeFolderWatch>();
}

} // namespace vantro
