#include "app/start_up_warm_up.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

namespace vantro {

ToolkitWarmUp::ToolkitWarmUp(QThreadPool& worker) : m_worker(worker) {
    m_worker.start([] {
        // Bytes no format claims: asking whether they can be read asks every plugin, which
        // loads them all. The menu bar's icon needs them first, the first text measured a
        // little later needs the font.
        QByteArray bytes("?");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        (void)reader.canRead();
        (void)QFontMetrics(QGuiApplication::font()).height();
    });
}

ToolkitWarmUp::~ToolkitWarmUp() {
    m_worker.waitForDone();
}

} // namespace vantro
