#pragma once

// What only the POSIX platform services can do. With VANTRO_QT_ONLY_HOST the program is built
// with the toolkit-only services (the form that Windows builds), which cannot do these things on
// any system. A test that needs one begins with VANTRO_NEEDS_POSIX_HOST(limit): in that build it
// is skipped with the reason printed, in every other build it runs. Nothing else in the tests
// looks at the option.

#include <gtest/gtest.h>

namespace vantro::testing {

/// True in a build whose platform services are the toolkit-only ones.
#ifdef VANTRO_QT_ONLY_HOST
inline constexpr bool QtOnlyHost = true;
#else
inline constexpr bool QtOnlyHost = false;
#endif

/// The things only the POSIX services do, each as the reason a skipped test gives.
struct PosixOnly {
    static constexpr const char* ByteNames =
        "file names that are not valid UTF-8: the toolkit lists none of them and cannot open, "
        "write, watch or start one by its bytes";
    static constexpr const char* ArgumentBytes =
        "the exact bytes of arguments: QProcess passes each as UTF-8 text, so bytes that are not "
        "valid UTF-8 cannot reach the program";
    static constexpr const char* Signals =
        "Unix signals: the toolkit-only host catches no SIGTERM, SIGHUP or SIGINT";
    static constexpr const char* Flock =
        "flock() on the store's guard: without it an empty lock file that can be removed is "
        "taken as abandoned, which holds only where an open file cannot be removed (Windows)";
    static constexpr const char* WriteNotices =
        "notices of files written in a watched folder: the toolkit's watcher tells only of "
        "names that come and go";
    static constexpr const char* PlaySessions =
        "waiting for every process of a game in a process of its own: the toolkit-only host "
        "counts a session only while Vantro runs";
    static constexpr const char* NanosecondTimes =
        "file times to the nanosecond: the toolkit gives them to the millisecond";
};

} // namespace vantro::testing

/// Skips the running test in a build with the toolkit-only services, which cannot do `limit`
/// (one of vantro::testing::PosixOnly's reasons). Use it first thing in a test's body.
#define VANTRO_NEEDS_POSIX_HOST(limit)                                                             \
    if (!::vantro::testing::QtOnlyHost) {                                                          \
    } else                                                                                         \
        GTEST_SKIP() << "needs the POSIX host (VANTRO_QT_ONLY_HOST is on): "                       \
                     << ::vantro::testing::PosixOnly::limit
