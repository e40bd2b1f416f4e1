#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

namespace vantro {

/// Tells when a shown top-level window's frame is known, so that the window can be placed by
/// its outer geometry. A reparenting X11 window manager frames a window some time after it is
/// mapped; until then Qt counts a frame of zero. The frame counts as known at once where the
/// platform draws it itself (Wayland's client-side decorations) or draws none (offscreen), as
/// soon as the window manager has framed the window, or after a deadline where nothing frames
/// windows (X11 without a window manager), when it stays zero for good.
class FrameWatch final : public QObject {
    Q_OBJECT
public:
    /// Watches `window`, which owns the watch.
    explicit FrameWatch(QWidget& window, int deadlineMs = 1000);

    /// Starts watching the shown window; `known` runs once, from the event loop.
    void start(std::function<void()> known);

    /// True when the platform reports where top-level windows are. A Wayland client can neither
    /// place its window nor learn where it is.
    static bool platformReportsPosition();

private:
    void check();

    QWidget& m_window;
    int m_deadlineMs;
    QTimer m_poll;
    QElapsedTimer m_since;
    std::function<void()> m_known;
};

} // namespace vantro
