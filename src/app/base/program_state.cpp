#include "app/base/program_state.h"

#include <cstdio>

namespace vantro {

namespace {

/// A DAT that cannot be read is told on standard error, never in a box: it is the user's file,
/// found while the window is in use.
void WarnOnStandardError(const QString& warning) {
    const QByteArray line = QStringLiteral("vantro: %1\n").arg(warning).toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

} // namespace

void MakeGameServices(ProgramState& state, host::Host& host) {
    state.history.reset();
    state.identities.reset();
    state.identities =
        std::make_unique<RomIdentities>(host.files, state.identityPlaces, WarnOnStandardError);
    state.history = std::make_unique<GameHistory>(state.playHistoryFile, host.files,
                                                  [&state] { return state.settings.FilePattern; });
}

} // namespace vantro
