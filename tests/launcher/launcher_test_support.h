#pragma once

// Helpers shared by the launcher tests: a guard that restores the test process's current folder
// and the exact texts of the boxes a launch can show.

#include "common/app_identity.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <ostream>

/// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

/// Readable lists in test failures.
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        *out << (i ? ", " : "");
        PrintTo(list[i], out);
    }
    *out << ']';
}

namespace vantro::testing {

/// Makes the current folder at construction current again at destruction.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : m_saved(QDir::currentPath()) {}
    ~CurrentFolderGuard() { QDir::setCurrent(m_saved); }
    CurrentFolderGuard(const CurrentFolderGuard&) = delete;
    CurrentFolderGuard& operator=(const CurrentFolderGuard&) = delete;

    /// The folder that was current at construction.
    const QString& saved() const { return m_saved; }

private:
    QString m_saved;
};

inline const QString PathNotFoundText =
    QStringLiteral("Vantro attempted to access a path that is not present! Please be sure the "
                   "paths defined in the settings dialog exist!");

inline QString UnexpectedErrorText(int number) {
    return QStringLiteral("An unexpected error (#%1) has accured! It is recommended that you quit "
                          "Vantro and contact the author: %2\r\n\r\nPress Retry to attempt to "
                          "continue as normal or Cancel to quit Vantro now.")
        .arg(number)
        .arg(ContactAddress);
}

} // namespace vantro::testing
