#include "app/window/window_placement.h"

#include "app/window/main_window_layout.h"
#include "app/window/twips.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace vantro {

namespace {

bool isPlatform(const char16_t* name) {
    return QGuiApplication::platformName().startsWith(QString::fromUtf16(name));
}

/// The available areas of the screens, in pixels, the primary screen's first.
QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    return areas;
}

} // namespace

WindowPlacement::WindowPlacement(QWidget& window, std::function<QRect()> stored)
    : QObject(&window), m_window(window), m_stored(std::move(stored)) {
    m_frame.setInterval(FramePollMs);
    connect(&m_frame, &QTimer::timeout, this, &WindowPlacement::lookForFrame);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        const QRect outer = m_window.frameGeometry();
        if (outer.size() == m_target.size() &&
            (!platformReportsPosition() || outer.topLeft() == m_target.topLeft()))
            m_placed = true;
    });
    m_sinceGeometryChange.start();
    window.installEventFilter(this);
}

bool WindowPlacement::platformReportsPosition() {
    return !isPlatform(u"wayland");
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (!std::exchange(m_shown, true)) {
            // The set-up placed the window before it had a frame. It is placed again by its
            // outer geometry once the frame is known, so that the stored size does not grow by
            // the frame at every run. Looked for from the event loop, after the show has been
            // handed to the platform.
            m_sinceShown.start();
            m_frame.start();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        geometryChanged();
        break;
    case QEvent::WindowStateChange:
        applyGeometryAfterRestore(); // the window's state is the new one already
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The frame counts as known as soon as the window manager has framed the window, at once where
// the platform draws it itself (Wayland's client-side decorations) or draws none (offscreen),
// and after FrameDeadlineMs where nothing frames windows.
void WindowPlacement::lookForFrame() {
    const QWindow* handle = m_window.windowHandle();
    const bool framed = handle != nullptr && !handle->frameMargins().isNull();
    const bool noFrameToWaitFor = isPlatform(u"offscreen") || isPlatform(u"wayland");
    if (!framed && !noFrameToWaitFor && !m_sinceShown.hasExpired(FrameDeadlineMs))
        return;
    m_frame.stop();
    placeByStoredGeometry();
}

void WindowPlacement::placeByStoredGeometry() {
    if (m_window.isMinimized() || m_window.isMaximized()) {
        m_placed = true;
        return;
    }
    // A stored geometry from a larger screen (or another scale) is fitted to this one.
    const QRect stored = ToPixels(m_stored());
    QRect target = FitToScreens(stored, availableScreenAreas());
    if (!platformReportsPosition())
        target.moveTopLeft(stored.topLeft()); // the platform places it; only the size fits
    setOuterGeometryTwips(ToTwips(target));
    // The window manager applies the placing later, and answers of its own from before it may
    // still arrive: Qt takes a request as done at once, and a late answer puts the old size back
    // for a moment.
    m_target = target;
    QTimer::singleShot(PlacingDeadlineMs, this, [this] { m_placed = true; });
    geometryChanged();
}

void WindowPlacement::geometryChanged() {
    m_sinceGeometryChange.start();
    if (!m_placed && !m_target.isNull())
        m_quiet.start(); // every change starts the wait again
}

QRect WindowPlacement::outerGeometryTwips() const {
    return ToTwips(m_window.frameGeometry());
}

void WindowPlacement::setOuterGeometryTwips(const QRect& twips) {
    setOuterLeft(twips.left());
    setOuterTop(twips.top());
    setOuterWidth(twips.width());
    setOuterHeight(twips.height());
}

void WindowPlacement::putBackToNormal() {
    if (m_window.isMinimized() || m_window.isMaximized())
        m_window.showNormal(); // such a window cannot be placed; put it back to normal first
}

void WindowPlacement::setOuterLeft(int twips) {
    putBackToNormal();
    m_window.move(ToPixels(twips), m_window.frameGeometry().y());
}

void WindowPlacement::setOuterTop(int twips) {
    putBackToNormal();
    m_window.move(m_window.frameGeometry().x(), ToPixels(twips));
}

void WindowPlacement::setOuterWidth(int twips) {
    putBackToNormal();
    const int frame = m_window.frameGeometry().width() - m_window.width();
    m_window.resize(std::max(0, ToPixels(twips) - frame), m_window.height());
}

void WindowPlacement::setOuterHeight(int twips) {
    putBackToNormal();
    const int frame = m_window.frameGeometry().height() - m_window.height();
    m_window.resize(m_window.width(), std::max(0, ToPixels(twips) - frame));
}

void WindowPlacement::restoreTo(const QRect& normal) {
    m_geometryAfterRestore = normal;
    m_window.showNormal();
    applyGeometryAfterRestore();
}

void WindowPlacement::applyGeometryAfterRestore() {
    if (!m_geometryAfterRestore.isValid() || m_window.isMaximized() || m_window.isMinimized())
        return;
    m_window.setGeometry(std::exchange(m_geometryAfterRestore, QRect()));
}

} // namespace vantro
