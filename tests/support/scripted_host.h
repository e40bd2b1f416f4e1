#pragma once

// A scriptable stand-in for the host services: an in-memory store, scripted boxes, recorded
// program starts and an observable "end at once". Every box is recorded with its prompt, style
// and title; a box for which no answer was scripted fails the test.

#include "host/forwarding_file_system.h"
#include "host/host.h"
#include "host/native_file_system.h"
#include "support/listing_log.h"
#include "support/memory_file_system.h"

#include <QMap>
#include <QPair>

#include <atomic>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vantro::testing {

/// Thrown by FakeProcesses::endAtOnce so that nothing after it runs, as in the real program.
struct ProgramEnded {};

class FakeStore final : public host::SettingsStore {
public:
    using Key = QPair<QString, QString>; // section, key

    QMap<Key, QString> committed; ///< what a fresh start would read
    QMap<Key, QString> pending;   ///< written since the last commit
    bool failRead = false;        ///< checkReadable() throws
    bool failValueReads = false;  ///< read() throws
    bool failCommit = false;      ///< commit() throws and keeps nothing
    int commits = 0;

    void checkReadable() override;
    QString read(const QString& section, const QString& key, const QString& fallback) override;
    void write(const QString& section, const QString& key, const QString& value) override;
    void commit() override;
    QString location() const override { return QStringLiteral("/fake/Vantro.conf"); }

    /// The committed value, or nothing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    /// The number of committed keys in `section`.
    int count(const QString& section) const;
};

struct BoxCall {
    enum class Kind { Message, Input, Folder } kind;
    QString prompt;
    int style = 0;
    QString title;
    QString defaultText; ///< the input box's text, or the folder browser's start folder
};

class FakeDialogs final : public host::Dialogs {
public:
    std::vector<BoxCall> calls;
    /// Runs when a box is shown, before it is answered (to change the world meanwhile).
    std::function<void(const BoxCall&)> onBox;

    /// Answers the next message box with `result` (a host::BoxResult).
    FakeDialogs& answerMessage(int result);
    /// Answers the next input box with `text` (empty: cancelled).
    FakeDialogs& answerInput(const QString& text);
    /// Answers the next folder browser with `folder` (nothing: cancelled).
    FakeDialogs& answerFolder(std::optional<QString> folder);
    /// True when every scripted answer was used.
    bool allAnswersUsed() const { return m_answers.empty(); }

    int messageBox(const QString& prompt, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    std::optional<QString> browseForFolder(const QString& title,
                                           const QString& startFolder) override;

    /// The prompts of the message boxes shown, in order.
    QStringList messagePrompts() const;

private:
    struct Answer {
        BoxCall::Kind kind;
        int result = 0;
        std::optional<QString> text;
    };
    std::deque<Answer> m_answers;
    std::optional<Answer> take(BoxCall::Kind kind, const QString& prompt);
};

struct StartCall {
    QString program;
    QStringList arguments;
    QString workingFolder;
    QString currentFolder; ///< the process's current folder at the moment of the start
};

class FakeProcesses final : public host::Processes {
public:
    std::vector<StartCall> starts;
    std::optional<QString> failure; ///< when set, every start fails with this reason
    bool ended = false;

    std::optional<QString> startDetached(const QString& program, const QStringList& arguments,
                                         const QString& workingFolder) override;
    [[noreturn]] void endAtOnce() override;
};

/// The real file system, counting the looks at files and the reads of their first bytes.
class CountingFileSystem final : public host::ForwardingFileSystem {
public:
    /// The base only keeps a reference to `real`, made after it: nothing is called before.
    CountingFileSystem() : ForwardingFileSystem(real) {}

    host::NativeFileSystem real;
    std::atomic<int> factLooks{0}; ///< fileFacts calls (from any thread)
    std::atomic<int> headReads{0}; ///< readFileHead calls (from any thread)
    /// Called before each readFileHead, on the caller's thread (the ROM check's threads too):
    /// a test can hold a read there.
    std::function<void(const QString& path)> beforeHeadRead;

    /// How many times `folder` was listed (listFiles, from any thread).
    int listingsOf(const QString& folder) const { return m_listings.of(folder); }

    host::NameList listFiles(const QString& folder) override;
    std::optional<host::FileFacts> fileFacts(const QString& path) override;
    host::FileHead readFileHead(const QString& path, qsizetype count) override;

private:
    ListingLog m_listings;
};

/// A whole scripted host over the file system `Files`: the real disk with counters (DiskHost) or
/// one in memory (MemoryHost).
template <typename Files> struct ScriptedHost {
    FakeStore store;
    Files files;
    FakeProcesses processes;
    FakeDialogs dialogs;
    host::Host host{store, files, processes, dialogs};
};

using DiskHost = ScriptedHost<CountingFileSystem>;
using MemoryHost = ScriptedHost<MemoryFileSystem>;

} // namespace vantro::testing
