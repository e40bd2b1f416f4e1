#include "app/run/command_line.h"

#include "common/app_identity.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>
#include <cstdio>

namespace vantro {

namespace {

using namespace Qt::StringLiterals;

/// One of the toolkit's own options: its name and whether it takes a value.
struct ToolkitOption {
    const char* name;
    bool takesValue;
};

/// The options that the toolkit takes out of the arguments when the application object is made:
/// QGuiApplication's, QApplication's, the QML debugger's and the X11 platform's. One with a value
/// takes the next argument (or the text after "=") as that value.
constexpr std::array ToolkitOptions = {
    // QGuiApplication
    ToolkitOption{"platform", true},
    ToolkitOption{"platformpluginpath", true},
    ToolkitOption{"platformtheme", true},
    ToolkitOption{"plugin", true},
    ToolkitOption{"qwindowgeometry", true},
    ToolkitOption{"qwindowicon", true},
    ToolkitOption{"qwindowtitle", true},
    ToolkitOption{"reverse", false},
    ToolkitOption{"session", true},
    ToolkitOption{"style", true},
    ToolkitOption{"testability", false},
    // QApplication
    ToolkitOption{"stylesheet", true},
    ToolkitOption{"widgetcount", false},
    // The QML debugger (-qmljsdebugger=port:1234)
    ToolkitOption{"qmljsdebugger", true},
    // The X11 platform
    ToolkitOption{"display", true},
    ToolkitOption{"geometry", true},
    ToolkitOption{"title", true},
    ToolkitOption{"icon", true},
    ToolkitOption{"name", true},
    ToolkitOption{"visual", true},
    ToolkitOption{"nograb", false},
    ToolkitOption{"dograb", false},
};

/// Writes `text` to `stream`; false when it could not be written whole.
bool writeAll(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     stream) == static_cast<std::size_t>(bytes.size());
    return std::fflush(stream) == 0 && written;
}

} // namespace

CommandLineRequest ParseCommandLine(const QStringList& arguments) {
    using Action = CommandLineRequest::Action;
    QCommandLineParser parser;
    // The toolkit's options are words after one dash (-style, -platform), which the default mode
    // would read as a row of one-letter options (-s -t -y ...). Here every option is one name,
    // with one dash or two, as the toolkit reads its own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(u"version"_s);
    parser.addOption(help);
    parser.addOption(version);
    for (const ToolkitOption& option : ToolkitOptions) {
        const QString name = QString::fromLatin1(option.name);
        // Only an option with a value name takes a value; the name is shown nowhere.
        parser.addOption(option.takesValue ? QCommandLineOption(name, QString(), u"value"_s)
                                           : QCommandLineOption(name));
    }

    if (!parser.parse(arguments))
        return {Action::Refuse, parser.errorText()};
    const QStringList extra = parser.positionalArguments();
    if (!extra.isEmpty())
        return {Action::Refuse, u"Unexpected argument '%1'."_s.arg(extra.constFirst())};
    for (const QString& name : parser.optionNames()) {
        if (help.names().contains(name))
            return {Action::ShowHelp, {}};
        if (version.names().contains(name))
            return {Action::ShowVersion, {}};
    }
    return {};
}

QString VersionLine() {
    return AppTitle + u' ' + VersionText();
}

QString UsageText() {
    return u"Usage: vantro [OPTION]...\n"
           "A front end for console emulators: lists the ROM files of a folder, shows\n"
           "their snapshots and starts an emulator on the chosen one.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The Qt toolkit's own options, such as -platform NAME, -style NAME,\n"
           "-display DISPLAY, -qwindowgeometry GEOMETRY and -reverse, are accepted.\n"
           "Vantro takes no other arguments. See the manual page vantro(1).\n"_s;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
    if (argc <= 1)
        return std::nullopt; // the usual start: nothing to read, so no parser to build
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const CommandLineRequest request = ParseCommandLine(arguments);
    switch (request.action) {
    case CommandLineRequest::Action::Start:
        return std::nullopt;
    case CommandLineRequest::Action::ShowHelp:
        return writeAll(stdout, UsageText()) ? 0 : 1;
    case CommandLineRequest::Action::ShowVersion:
        return writeAll(stdout, VersionLine() + u'\n') ? 0 : 1;
    case CommandLineRequest::Action::Refuse:
        writeAll(stderr, u"vantro: "_s + request.error + u'\n' + UsageText());
        return CommandLineErrorStatus;
    }
    return CommandLineErrorStatus;
}

} // namespace vantro
