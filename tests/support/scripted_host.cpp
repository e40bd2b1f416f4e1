/*
 * Stands in for the host's store, boxes, processes and file system, recording each use so a test
 * can check it afterwards. The store keeps two maps: writes land in `pending`, reads look there
 * first and then in `committed`, and commit() moves pending into committed. The failure flags make
 * a call throw a permission-denied RuntimeError that names the store's location. Each box method
 * appends its call to `calls` before take() pops the next scripted answer from a first-in,
 * first-out queue. The counting file system raises its counters and then forwards to the real one.
 */
#include "support/scripted_host.h"

#include "common/runtime_error.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vantro::testing {

void FakeStore::checkReadable() {
    if (failRead)
        throw RuntimeError::withNumber(ErrorNumber::PermissionDenied, location());
}

QString FakeStore::read(const QString& section, const QString& key, const QString& fallback) {
    // This flag is separate from failRead, which only checkReadable() consults, so a test can let
    // the readability check pass and still fail every value read, including reads of pending keys.
    if (failValueReads)
        throw RuntimeError::withNumber(ErrorNumber::PermissionDenied, location());
    const Key k{section, key};
    // Uncommitted writes shadow committed values, so code that writes and then reads back before
    // committing sees its own value.
    if (pending.contains(k))
        return pending.value(k);
    return committed.value(k, fallback);
}

void FakeStore::write(const QString& section, const QString& key, const QString& value) {
    pending.insert({section, key}, value);
}

void FakeStore::commit() {
    // Throwing before the copy leaves `committed` and `commits` unchanged, and `pending` still
    // holds the writes.
    if (failCommit)
        throw RuntimeError::withNumber(ErrorNumber::PermissionDenied, location());
    // QMap::insert replaces an existing key, so a committed value is overwritten by the newer one;
    // within `pending` only the last write to each key survived.
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        committed.insert(it.key(), it.value());
    pending.clear();
    ++commits;
}

std::optional<host::FileFacts> CountingFileSystem::fileFacts(const QString& path) {
    ++factLooks;
    return ForwardingFileSystem::fileFacts(path);
}

host::NameList CountingFileSystem::listFiles(const QString& folder) {
    m_listings.note(folder);
    return ForwardingFileSystem::listFiles(folder);
}

host::FileHead CountingFileSystem::readFileHead(const QString& path, qsizetype count) {
    // The hook runs before the counter is raised, so a test that holds a read inside the hook sees
    // headReads without that read yet.
    if (beforeHeadRead)
        beforeHeadRead(path);
    ++headReads;
    return ForwardingFileSystem::readFileHead(path, count);
}

std::optional<QString> FakeStore::value(const QString& section, const QString& key) const {
    const Key k{section, key};
    // The contains check separates a missing key from one stored as an empty string: QMap::value
    // would return an empty QString for both.
    if (!committed.contains(k))
        return std::nullopt;
    return committed.value(k);
}

int FakeStore::count(const QString& section) const {
    int n = 0;
    for (auto it = committed.cbegin(); it != committed.cend(); ++it)
        n += it.key().first == section ? 1 : 0;
    return n;
}

FakeDialogs& FakeDialogs::answerMessage(int result) {
    // Each answer keeps its kind, so take() can check it against the box actually shown.
    m_answers.push_back({BoxCall::Kind::Message, result, std::nullopt});
    return *this;
}

FakeDialogs& FakeDialogs::answerInput(const QString& text) {
    m_answers.push_back({BoxCall::Kind::Input, 0, text});
    return *this;
}

FakeDialogs& FakeDialogs::answerFolder(std::optional<QString> folder) {
    m_answers.push_back({BoxCall::Kind::Folder, 0, std::move(folder)});
    return *this;
}

std::optional<FakeDialogs::Answer> FakeDialogs::take(BoxCall::Kind kind, const QString& prompt) {
    if (onBox) {
        const OpenBox open(*this); // the box is open while the world changes under it
        // Each box method pushes its call before calling take(), so calls.back() is the box now
        // being shown.
        onBox(calls.back());
    }
    // An answer of another kind at the front is not skipped: it stays queued, the test fails, and
    // the box gets the default below.
    if (m_answers.empty() || m_answers.front().kind != kind) {
        ADD_FAILURE() << "unexpected box: " << prompt.toStdString();
        return std::nullopt;
    }
    Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int FakeDialogs::messageBox(const QString& prompt, int style, const QString& title) {
    calls.push_back({BoxCall::Kind::Message, prompt, style, title, {}});
    const auto answer = take(BoxCall::Kind::Message, prompt);
    // With no usable answer the box returns Ok, so the code under test can run on after the
    // recorded failure.
    return answer ? answer->result : host::BoxResult::Ok;
}

QString FakeDialogs::inputBox(const QString& prompt, const QString& title,
                              const QString& defaultText) {
    calls.push_back({BoxCall::Kind::Input, prompt, 0, title, defaultText});
    const auto answer = take(BoxCall::Kind::Input, prompt);
    // An input answer without text, or no answer at all, gives an empty string, which the header
    // treats as cancelled.
    return answer && answer->text ? *answer->text : QString();
}

std::optional<QString> FakeDialogs::browseForFolder(const QString& title,
                                                    const QString& startFolder) {
    // A folder browser has no prompt, so its title stands in for the prompt in take()'s failure
    // message.
    calls.push_back({BoxCall::Kind::Folder, {}, 0, title, startFolder});
    const auto answer = take(BoxCall::Kind::Folder, title);
    return answer ? answer->text : std::nullopt;
}

QStringList FakeDialogs::messagePrompts() const {
    QStringList prompts;
    for (const BoxCall& call : calls)
        if (call.kind == BoxCall::Kind::Message)
            prompts << call.prompt;
    return prompts;
}

std::optional<QString> FakeProcesses::startDetached(const QString& program,
                                                    const QStringList& arguments,
                                                    const QString& workingFolder) {
    // The current folder is read at the moment of the start, so a test can check which folder was
    // current when the program was launched, apart from the working folder passed in.
    starts.push_back({program, arguments, workingFolder, QDir::currentPath()});
    // An unset `failure` means the start succeeded; when set, the same reason is returned for
    // every start.
    return failure;
}

void FakeProcesses::endAtOnce() {
    ended = true;
    // The flag is set before the throw so that a test catching ProgramEnded can still check that
    // the end was asked for.
    throw ProgramEnded{};
}

} // namespace vantro::testing
