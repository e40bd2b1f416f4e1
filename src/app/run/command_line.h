#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantro {

/// The exit status of a command line that cannot be read: an unknown option, an option's
/// missing value, or an argument that is not an option.
inline constexpr int CommandLineErrorStatus = 2;

/// What the command line asks the program to do.
struct CommandLineRequest {
    enum class Action {
        Start,       ///< start as usual; the toolkit reads its own options when it starts
        ShowHelp,    ///< print the usage to standard output and exit with 0
        ShowVersion, ///< print the version to standard output and exit with 0
        Refuse,      ///< print `error` and the usage to standard error and exit with 2
    };
    Action action = Action::Start;
    QString error; ///< why the command line was refused; empty for every other action

    bool operator==(const CommandLineRequest&) const = default;
};

/// Reads the program's arguments; the first is the program's own name. Vantro's options are
/// --help (-h) and --version; the Qt toolkit's own options (-platform NAME, -style NAME,
/// -display DISPLAY, -reverse, ...) are accepted and left to the toolkit. Every option may be
/// written with one dash or two, and a value either as the next argument or after "=", as the
/// toolkit itself reads them. An unknown option, an option without its value and any argument
/// that is not an option are refused, even next to --help or --version. When both --help and
/// --version are given, the first one counts.
CommandLineRequest ParseCommandLine(const QStringList& arguments);

/// "Vantro" and the version of this build, as --version prints it (without a line end).
QString VersionLine();

/// The short usage that --help prints, ending with a line end.
QString UsageText();

/// For main(), before any application object exists: reads argc/argv, prints what the command
/// line asks for and gives the exit status to end with (1 when the text cannot be written), or
/// nothing when the program is to start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

} // namespace vantro
