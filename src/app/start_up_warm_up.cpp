#include "app/start_up_warm_up.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

#ifdef VANTRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace vantro {

void PreloadFontConfiguration([[maybe_unused]] QThreadPool& worker) {
#ifdef VANTRO_HAVE_FONTCONFIG
    // Loading the configuration is thread-safe, and done once per process: a later FcInit, the
    // toolkit's, returns at once.
    worker.start([] { (void)FcInit(); });
#endif
}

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
