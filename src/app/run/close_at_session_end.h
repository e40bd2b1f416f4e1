#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace vantro {

class frmVantro;

/// Closes the program as the main window's close box does when the desktop session ends it
/// (host::SessionEndSignals). Menus, dialogs and boxes that are open are closed first, each as
/// its own close box would close it (the settings dialog then changes nothing, a box gives what
/// Escape gives), and the event loops they ran are left, so that nothing of theirs runs after
/// the shutdown. A box closed so gives no "quit now" answer (Cancel, Abort): see
/// ClosedBySessionEnd() in app/base/session_end_mark.h. Then, once the window has been placed after
/// its first show and its place and size have stopped changing (a window manager answers the
/// placing late), the main window is closed, which runs the shutdown, and the event loop ends. A
/// further request closes at once whatever is open, the shutdown's own boxes included, and so does
/// every later moment until the program ends: a second signal never leaves the program waiting on
/// the user.
class CloseAtSessionEnd final : public QObject {
    Q_OBJECT
public:
    /// How long the closing waits at most for the window to settle (WindowPlacement) before it
    /// closes the main window anyway: a window manager that keeps moving it must not keep the
    /// program from ending.
    static constexpr int SettleLimitMs = 3000;

    explicit CloseAtSessionEnd(frmVantro& window, QObject* parent = nullptr);

    /// Starts closing the program; a later call closes every box and dialog, now and from then
    /// on.
    void request();
    /// True once closing was requested.
    bool requested() const { return m_requested; }

    /// Ends the program at once with exit status 0, writing nothing: the end of the session
    /// before the main window is shown, when the user has changed nothing yet.
    [[noreturn]] static void endBeforeTheWindowIsShown();

private:
    void step();
    static bool closeOpenWindows();

    QPointer<frmVantro> m_window;
    QTimer m_poll;
    QTimer m_sweep; ///< closes every box and dialog that opens, once a second request came
    QDeadlineTimer m_deadline;
    bool m_requested = false;
};

} // namespace vantro
