// What the folder watch does the same way on every system; the rest is in
// native_folder_watch_<system>.cpp, chosen in src/host/CMakeLists.txt.

#include "host/native_folder_watch.h"

namespace vantro::host {

void NativeFolderWatch::watch(const QString& folder) {
    disarm();
    m_folder = folder;
    if (folder.isEmpty()) {
        m_lookAgain.stop();
        return;
    }
    arm();
    m_lookAgain.start();
}

} // namespace vantro::host
