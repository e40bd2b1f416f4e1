// A second process for the play history's tests: adds `count` sessions of `key` to the history
// at `path`, one statement each, so that two of these running at once write over each other.
//   play_history_writer <path> <key> <count>

#include "history/play_history.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    vantro::PlayHistory history(QString::fromLocal8Bit(argv[1]));
    if (!history.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(history.error()));
        return 1;
    }
    const int count = std::atoi(argv[3]);
    for (int n = 0; n < count; ++n) {
        const vantro::PlaySession session{QString::fromLocal8Bit(argv[2]),
                                          QStringLiteral("/roms/a"),
                                          QDateTime::currentDateTimeUtc(), 3};
        if (!history.addSession(session)) {
            std::fprintf(stderr, "%s\n", qPrintable(history.error()));
            return 1;
        }
    }
    return 0;
}
