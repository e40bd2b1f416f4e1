#include "app/image_reader_warm_up.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QThreadPool>

namespace vantro {

void WarmUpImageReaders() {
    QThreadPool::globalInstance()->start([] {
        // Bytes no format claims: asking whether they can be read asks every plugin, which
        // loads them all. Plugin loading is thread-safe; the loaded plugins serve every thread.
        QByteArray bytes("?");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        (void)reader.canRead();
    });
}

} // namespace vantro
