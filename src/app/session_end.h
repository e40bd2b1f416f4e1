#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vantro {

class frmVantro;

/// Closes the program as the main window's close box does when the desktop session ends it
/// (host::SessionEndSignals). Menus, dialogs and boxes that are open are closed first, each as
/// its own close box would close it (the settings dialog then changes nothing, a box gives what
/// Escape gives), and the event loops they ran are left, so that nothing of theirs runs after
/// the shutdown. Then, once the window has been placed after its first show and its place and
/// size have stopped changing (a window manager answers the placing late), the main window is
/// closed, which runs the shutdown, and the event loop ends. Only the first request counts.
class SessionEnd final : public QObject {
    Q_OBJECT
public:
    /// How long the closing waits at most for the window to be placed and to stay as it is
    /// before it closes the main window anyway.
    static constexpr int SettleLimitMs = 3000;
    /// How long the window's place and size must have stayed as they are.
    static constexpr int GeometryQuietMs = 200;

    explicit SessionEnd(frmVantro& window, QObject* parent = nullptr);

    /// Starts closing the program; later calls do nothing.
    void request();
    /// True once closing was requested.
    bool requested() const { return m_requested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    static bool closeOpenWindows();

    QPointer<frmVantro> m_window;
    QTimer m_poll;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_sinceGeometryChange;
    bool m_requested = false;
};

} // namespace vantro
