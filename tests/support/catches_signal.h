#pragma once

// Whether a started program has its signal handlers in place yet: a test waits for that before
// it sends one.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vantro::testing {

/// True when the process `pid` catches `signalNumber`: its bit in the SigCgt mask of
/// /proc/<pid>/status.
inline bool CatchesSignal(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:"))
            continue;
        bool ok = false;
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && ((mask >> (signalNumber - 1)) & 1U) != 0;
    }
    return false;
}

} // namespace vantro::testing
