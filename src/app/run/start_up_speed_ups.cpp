#include "app/run/start_up_speed_ups.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QWidget>

#ifdef VANTRO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace vantro {

StartUpSpeedUps::StartUpSpeedUps(const QString& storeFile, const QStringList& sections) {
    m_worker.setMaxThreadCount(1);
    m_store = host::NativeSettingsStore::openInBackground(storeFile, sections, m_worker);
#ifdef VANTRO_HAVE_FONTCONFIG
    // Loading the configuration is thread-safe, and done once per process: a later FcInit, the
    // toolkit's, returns at once.
    m_worker.start([] { (void)FcInit(); });
#endif
}

StartUpSpeedUps::~StartUpSpeedUps() {
    m_worker.waitForDone();
}

StartUpSpeedUps::ToolkitWarmUp::ToolkitWarmUp(QThreadPool& worker) : m_worker(worker) {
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

void StartUpSpeedUps::showWithIconSentOnce(QWidget& window) {
    const QIcon programIcon = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(QIcon());
    window.show();
    QGuiApplication::setWindowIcon(programIcon);
}

} // namespace vantro
