#include "app/window/window_placement.h"

#include "app/base/twips.h"
#include "app/window/main_window_layout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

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
        noteFrameMargins();
        geometryChanged();
        break;
    case QEvent::WindowStateChange: {
        // The window's state is the new one already, its frame still the old state's.
        const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (!(old & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) &&
            !m_waitingForNormal && !currentFrameMargins().isNull())
            m_normalMargins = currentFrameMargins();
        applyGeometryAfterRestore();
        break;
    }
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
    const QRect target = ToPixels(fittedToScreens(m_stored()));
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

QRect WindowPlacement::fittedToScreens(const QRect& twips) {
    const QRect stored = ToPixels(twips);
    QRect fitted = FitToScreens(stored, availableScreenAreas());
    if (!platformReportsPosition())
        fitted.moveTopLeft(stored.topLeft()); // the platform places it; only the size fits
    return fitted == stored ? twips : ToTwips(fitted);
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

void WindowPlacement::setOuterLeft(int twips) {
    changeOuterGeometry([&](QRect& outer) { outer.moveLeft(ToPixels(twips)); });
}

void WindowPlacement::setOuterTop(int twips) {
    changeOuterGeometry([&](QRect& outer) { outer.moveTop(ToPixels(twips)); });
}

void WindowPlacement::setOuterWidth(int twips) {
    changeOuterGeometry([&](QRect& outer) { outer.setWidth(ToPixels(twips)); });
}

void WindowPlacement::setOuterHeight(int twips) {
    changeOuterGeometry([&](QRect& outer) { outer.setHeight(ToPixels(twips)); });
}

// A minimized or maximized window cannot be placed: it is put back to normal first, and the
// edges asked for meanwhile are gathered on its normal outer geometry and given once it is back.
void WindowPlacement::changeOuterGeometry(const std::function<void(QRect& outer)>& change) {
    if (!m_outerAfterRestore && !isBackToNormal())
        m_outerAfterRestore = m_window.normalGeometry() + normalFrameMargins();
    if (m_outerAfterRestore) {
        change(*m_outerAfterRestore);
        putBackToNormal();
        applyGeometryAfterRestore();
        return;
    }
    const QRect current = m_window.frameGeometry();
    QRect outer = current;
    change(outer);
    if (outer.topLeft() != current.topLeft())
        m_window.move(outer.topLeft());
    if (outer.size() != current.size()) {
        const QMargins frame = normalFrameMargins();
        m_window.resize(std::max(0, outer.width() - frame.left() - frame.right()),
                        std::max(0, outer.height() - frame.top() - frame.bottom()));
    }
}

void WindowPlacement::restoreTo(const QRect& normal) {
    m_geometryAfterRestore = normal;
    putBackToNormal();
    applyGeometryAfterRestore();
}

// The widget takes the normal state at once, the window manager or compositor later. A geometry
// given before then is taken with the maximized window's thinner frame (X11), or does not match
// the maximized state that the compositor still holds, which ends the program (Wayland): the
// geometry waits for the platform's word that the window is back.
void WindowPlacement::putBackToNormal() {
    if (!m_window.isMinimized() && !m_window.isMaximized())
        return;
    noteFrameMargins();
    QWindow* handle = m_window.windowHandle();
    if (isPlatform(u"offscreen") || handle == nullptr || !m_window.isVisible()) {
        m_window.showNormal();
        return;
    }
    // Nor is the window drawn meanwhile: a frame of the normal size drawn before the compositor
    // has taken the window back would not match the maximized state either.
    m_waitingForNormal = true;
    m_window.setUpdatesEnabled(false);
    auto once = std::make_shared<QMetaObject::Connection>();
    const auto backToNormal = [this, once, wait = ++m_normalWaits] {
        if (!m_waitingForNormal || wait != m_normalWaits)
            return;
        disconnect(*once);
        m_waitingForNormal = false;
        m_window.setUpdatesEnabled(true);
        applyGeometryAfterRestore();
    };
    m_window.showNormal();
    *once = connect(handle, &QWindow::windowStateChanged, this, backToNormal);
    QTimer::singleShot(NormalDeadlineMs, this, backToNormal);
}

bool WindowPlacement::isBackToNormal() const {
    return !m_waitingForNormal && !m_window.isMaximized() && !m_window.isMinimized();
}

QMargins WindowPlacement::currentFrameMargins() const {
    const QRect outer = m_window.frameGeometry();
    const QRect inner = m_window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

QMargins WindowPlacement::normalFrameMargins() const {
    return isBackToNormal() ? currentFrameMargins() : m_normalMargins;
}

void WindowPlacement::noteFrameMargins() {
    if (isBackToNormal())
        m_normalMargins = currentFrameMargins();
}

void WindowPlacement::applyGeometryAfterRestore() {
    if (!isBackToNormal())
        return;
    if (m_geometryAfterRestore.isValid())
        m_window.setGeometry(std::exchange(m_geometryAfterRestore, QRect()));
    if (const std::optional<QRect> outer = std::exchange(m_outerAfterRestore, std::nullopt))
        m_window.setGeometry(outer->marginsRemoved(m_normalMargins));
}

} // namespace vantro
