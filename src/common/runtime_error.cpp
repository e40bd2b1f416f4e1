/*
 * Maps error numbers to the descriptions users know them by, and builds RuntimeError values from a
 * number plus optional detail, so that every error raised this way carries both its number and its
 * standard wording.
 */
#include "common/runtime_error.h"

namespace vantro {

QString standardDescription(int number) {
    switch (number) {
    case ErrorNumber::InvalidProcedureCall:
        return QStringLiteral("Invalid procedure call or argument");
    case ErrorNumber::Overflow:
        return QStringLiteral("Overflow");
    case ErrorNumber::TypeMismatch:
        return QStringLiteral("Type mismatch");
    case ErrorNumber::FileNotFound:
        return QStringLiteral("File not found");
    case ErrorNumber::PermissionDenied:
        return QStringLiteral("Permission denied");
    case ErrorNumber::PathFileAccessError:
        return QStringLiteral("Path/File access error");
    case ErrorNumber::PathNotFound:
        return QStringLiteral("Path not found");
    case ErrorNumber::InvalidPicture:
        return QStringLiteral("Invalid picture");
    // Any number not listed above, zero and negative ones included, gets this generic description.
    default:
        return QStringLiteral("Application-defined or object-defined error");
    }
}

RuntimeError RuntimeError::withNumber(int number, const QString& detail) {
    QString description = standardDescription(number);
    // For example, withNumber(53, "a.txt") describes itself as "File not found: a.txt"; an empty
    // detail leaves the standard description alone.
    if (!detail.isEmpty())
        description += QStringLiteral(": ") + detail;
    return RuntimeError(number, description);
}

} // namespace vantro
