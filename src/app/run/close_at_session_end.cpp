#include "app/run/close_at_session_end.h"

#include "app/base/session_end_mark.h"
#include "app/window/main_window.h"

#include <QApplication>
#include <QVariant>

#include <cstdlib>

namespace vantro {

namespace {

constexpr int PollMs = 10;
constexpr int MostWindowsClosedAtOnce = 32; // a window that keeps coming back is left alone

} // namespace

CloseAtSessionEnd::CloseAtSessionEnd(frmVantro& window, QObject* parent)
    : QObject(parent), m_window(&window) {
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &CloseAtSessionEnd::step);
    // A timer of its own: the poll's timer does not fire again in the event loop of a box that
    // its own step opened (the shutdown's warning).
    m_sweep.setInterval(PollMs);
    connect(&m_sweep, &QTimer::timeout, this, [] { closeOpenWindows(); });
}

void CloseAtSessionEnd::endBeforeTheWindowIsShown() {
    std::_Exit(0);
}

void CloseAtSessionEnd::request() {
    if (m_requested) {
        // Already closing, maybe in the shutdown's own box: nothing may wait on the user now.
        closeOpenWindows();
        m_sweep.start();
        return;
    }
    m_requested = true;
    m_deadline.setRemainingTime(SettleLimitMs);
    m_poll.start();
    step();
}

// Closes the open menus, dialogs and boxes, the top one first. A closed dialog's exec() returns
// once the event loop call that runs this is over, so the main window is closed no earlier than
// the next poll: nothing of the dialogs runs after the shutdown.
bool CloseAtSessionEnd::closeOpenWindows() {
    bool closedAny = false;
    for (int i = 0; i < MostWindowsClosedAtOnce; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (open == nullptr)
            open = QApplication::activeModalWidget();
        if (open == nullptr)
            break;
        closedAny = true;
        MarkClosedBySessionEnd(*open);
        // A box without an escape button refuses its close box; hidden, its exec() returns.
        if (!open->close())
            open->hide();
    }
    return closedAny;
}

void CloseAtSessionEnd::step() {
    if (m_window.isNull()) {
        m_poll.stop();
        QCoreApplication::quit();
        return;
    }
    const bool closedSome = closeOpenWindows();
    const bool settled = !closedSome && m_window->placement().hasSettled();
    if (!settled && !m_deadline.hasExpired())
        return;
    m_poll.stop();
    // The close box's way: the window's close event runs the shutdown (once). The event loop
    // would end with the last window anyway; a window left open elsewhere must not keep it.
    if (m_window->close())
        QCoreApplication::quit();
}

} // namespace vantro
