// The session-end signals of systems without the POSIX signals: none is caught. Chosen in
// src/host/CMakeLists.txt.

#include "host/session_end_signals.h"

namespace vantro::host {

bool SessionEndSignals::install() {
    return false;
}

SessionEndSignals::SessionEndSignals(QObject* parent) : QObject(parent) {}

void SessionEndSignals::readPipe() {}

} // namespace vantro::host
