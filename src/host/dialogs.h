#pragma once

#include <QString>

#include <optional>

namespace vantro::host {

/// Message box styles: buttons and icon.
namespace BoxStyle {
inline constexpr int Ok = 0;
inline constexpr int OkCancelQuestion = 33; ///< asks before a change that cannot be undone
inline constexpr int AbortRetryIgnore = 18;
inline constexpr int RetryCancel = 21;
inline constexpr int OkWarning = 48;
inline constexpr int OkInformation = 64;
} // namespace BoxStyle

/// The button that closed a message box.
namespace BoxResult {
/// Closed by the end of the session where its close box would have given a "quit now" answer
/// (Cancel, Abort): no answer was given.
inline constexpr int NoAnswer = 0;
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
} // namespace BoxResult

/// Modal boxes: messages, the input box and the folder browser.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// Shows a message box and gives the button pressed (a BoxResult). A box closed by the end
    /// of the session gives what its close box gives, but BoxResult::NoAnswer for a "quit now"
    /// button (Cancel, Abort).
    virtual int messageBox(const QString& prompt, int style, const QString& title) = 0;

    /// Shows an input box; gives the edited text, or an empty text when cancelled.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;

    /// Lets the user choose a file-system folder, starting at `startFolder` (empty: where the
    /// implementation chooses); gives its path, or nothing when cancelled.
    virtual std::optional<QString> browseForFolder(const QString& title,
                                                   const QString& startFolder) = 0;

    /// True while one of these boxes is open. A box runs an event loop of its own, so timers and
    /// listings are delivered meanwhile; what would change the window under the box waits while
    /// this holds.
    bool isShowingBox() const { return m_openBoxes > 0; }

protected:
    /// Counts a box as open for as long as it lives; each box of an implementation holds one.
    class OpenBox {
    public:
        explicit OpenBox(Dialogs& dialogs) : m_dialogs(dialogs) { ++m_dialogs.m_openBoxes; }
        ~OpenBox() { --m_dialogs.m_openBoxes; }
        OpenBox(const OpenBox&) = delete;
        OpenBox& operator=(const OpenBox&) = delete;

    private:
        Dialogs& m_dialogs;
    };

private:
    int m_openBoxes = 0;
};

} // namespace vantro::host
