#include "app/start_up_warm_up.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QThreadPool>

namespace vantro {

void WarmUpToolkit() {
    QThreadPool::globalInstance()->start([] {
        // The first widget that measures its text needs the font first, the menu bar's icon
        // comes a little later: in that order.
        (void)QFontMetrics(QGuiApplication::font()).height();
        // Bytes no format claims: asking whether they can be read asks every plugin, which
        // loads them all.
        QByteArray bytes("?");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        (void)reader.canRead();
    });
}

} // namespace vantro
