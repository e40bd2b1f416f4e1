#pragma once

#include <QString>

#include <functional>

namespace vantro::host {

/// Runs `commit`, the writing of the settings store kept at `filePath` by QSettings, so that the
/// commits of every store of that file, in this process and in others, run one at a time, and
/// removes first a lock file that a writer killed while writing left empty (QSettings guards
/// each write with a QLockFile named "<file>.lock"; an empty one would hold every later save for
/// QLockFile's 30-second stale time). What `commit` throws goes through, the guard given up.
///
/// With the POSIX calls the guard is an exclusive flock() on "<file>.guard", a file kept beside
/// the store, taken at once when no other commit runs, else waited for up to 35 seconds (more
/// than QLockFile's stale time); without it `commit` runs all the same, but no lock file is
/// removed. Without those calls an empty lock file that can be removed is taken as abandoned.
/// Each settings_commit_guard_<system>.cpp implements it; src/host/CMakeLists.txt chooses.
void RunGuardedCommit(const QString& filePath, const std::function<void()>& commit);

} // namespace vantro::host
