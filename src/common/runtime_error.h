#pragma once

#include <QString>

#include <exception>

namespace vantro {

/// Error numbers that the program tests or shows, with the descriptions users know them by.
namespace ErrorNumber {
inline constexpr int InvalidProcedureCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int InvalidPicture = 481;
} // namespace ErrorNumber

/// A failure as the platform reports it: a number and a description.
class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description)
        : m_number(number), m_description(std::move(description)) {}

    /// An error with the standard description for `number`, followed by `detail` when given.
    static RuntimeError withNumber(int number, const QString& detail = {});

    int number() const noexcept { return m_number; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return "vantro::RuntimeError"; }

private:
    int m_number;
    QString m_description;
};

/// The standard description of an error number ("File not found" for 53).
QString standardDescription(int number);

} // namespace vantro
