// The command line: --help and --version, the Qt toolkit's own options left to the toolkit, and
// everything else refused. The parsing is tried in this process; the real program is run with no
// display at all, where anything of the toolkit's windowing started before the answer would end
// it with an error.
#include "app/run/command_line.h"
#include "support/catches_signal.h"
#include "support/files.h"
#include "support/posix_host_only.h"
#include "support/program_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using namespace Qt::StringLiterals;
using vantro::CommandLineRequest;
using Action = CommandLineRequest::Action;

// ---- The parsing --------------------------------------------------------------------------------

struct ParseCase {
    const char* name;
    QStringList arguments; ///< after the program's name
    Action action;
    QString errorPart; ///< a part of the error, for a refused command line
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

const char* ActionName(Action action) {
    switch (action) {
    case Action::Start:
        return "Start";
    case Action::ShowHelp:
        return "ShowHelp";
    case Action::ShowVersion:
        return "ShowVersion";
    case Action::Refuse:
        return "Refuse";
    }
    return "?";
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, GivesTheRequestOfTheArguments) {
    const ParseCase& c = GetParam();
    const CommandLineRequest request =
        vantro::ParseCommandLine(QStringList{u"vantro"_s} + c.arguments);
    EXPECT_STREQ(ActionName(request.action), ActionName(c.action))
        << "error: " << request.error.toStdString();
    if (c.action == Action::Refuse) {
        EXPECT_TRUE(request.error.contains(c.errorPart))
            << request.error.toStdString() << " does not name " << c.errorPart.toStdString();
    } else {
        EXPECT_TRUE(request.error.isEmpty()) << request.error.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Parse,
    ::testing::Values(
        // Nothing, or only the toolkit's options: the program starts.
        ParseCase{"no_arguments", {}, Action::Start, {}},
        ParseCase{"platform_value_after", {u"-platform"_s, u"offscreen"_s}, Action::Start, {}},
        ParseCase{"platform_two_dashes", {u"--platform"_s, u"offscreen"_s}, Action::Start, {}},
        ParseCase{"platform_with_plugin_options",
                  {u"-platform"_s, u"xcb:fontengine=freetype"_s},
                  Action::Start,
                  {}},
        ParseCase{"style_value_after", {u"-style"_s, u"fusion"_s}, Action::Start, {}},
        ParseCase{"style_value_joined", {u"-style=fusion"_s}, Action::Start, {}},
        ParseCase{"style_two_dashes_joined", {u"--style=fusion"_s}, Action::Start, {}},
        ParseCase{"stylesheet", {u"-stylesheet"_s, u"look.qss"_s}, Action::Start, {}},
        ParseCase{"display", {u"-display"_s, u":1"_s}, Action::Start, {}},
        ParseCase{
            "window_geometry", {u"-qwindowgeometry"_s, u"640x480+10+10"_s}, Action::Start, {}},
        ParseCase{"window_title_and_icon",
                  {u"-qwindowtitle"_s, u"My ROMs"_s, u"-qwindowicon"_s, u"icon.png"_s},
                  Action::Start,
                  {}},
        ParseCase{"x11_geometry_and_name",
                  {u"-geometry"_s, u"800x600"_s, u"-name"_s, u"vantro2"_s},
                  Action::Start,
                  {}},
        ParseCase{"qml_debugger", {u"-qmljsdebugger=port:1234"_s}, Action::Start, {}},
        ParseCase{"flags",
                  {u"-reverse"_s, u"-nograb"_s, u"-widgetcount"_s, u"-testability"_s},
                  Action::Start,
                  {}},
        ParseCase{"several_options",
                  {u"-platform"_s, u"xcb"_s, u"-display"_s, u":1"_s, u"-reverse"_s, u"-style"_s,
                   u"fusion"_s, u"-platformtheme"_s, u"gtk3"_s, u"-plugin"_s, u"evdevmouse"_s},
                  Action::Start,
                  {}},
        // Help and version, in any spelling and next to the toolkit's options.
        ParseCase{"help", {u"--help"_s}, Action::ShowHelp, {}},
        ParseCase{"help_short", {u"-h"_s}, Action::ShowHelp, {}},
        ParseCase{"help_one_dash", {u"-help"_s}, Action::ShowHelp, {}},
        ParseCase{"help_after_toolkit_option",
                  {u"-platform"_s, u"offscreen"_s, u"--help"_s},
                  Action::ShowHelp,
                  {}},
        ParseCase{"version", {u"--version"_s}, Action::ShowVersion, {}},
        ParseCase{"version_one_dash", {u"-version"_s}, Action::ShowVersion, {}},
        ParseCase{"version_after_toolkit_option",
                  {u"-style"_s, u"fusion"_s, u"--version"_s},
                  Action::ShowVersion,
                  {}},
        ParseCase{"version_then_help", {u"--version"_s, u"--help"_s}, Action::ShowVersion, {}},
        ParseCase{"help_then_version", {u"--help"_s, u"--version"_s}, Action::ShowHelp, {}},
        // Refused: unknown options, missing or unexpected values, arguments that are not options.
        ParseCase{"unknown_option", {u"--bogus"_s}, Action::Refuse, u"bogus"_s},
        ParseCase{"unknown_letter", {u"-x"_s}, Action::Refuse, u"'x'"_s},
        ParseCase{"unknown_next_to_help", {u"--help"_s, u"--bogus"_s}, Action::Refuse, u"bogus"_s},
        ParseCase{
            "unknown_next_to_version", {u"--bogus"_s, u"--version"_s}, Action::Refuse, u"bogus"_s},
        ParseCase{"style_without_value", {u"-style"_s}, Action::Refuse, u"style"_s},
        ParseCase{"value_for_a_flag", {u"-reverse=yes"_s}, Action::Refuse, u"reverse"_s},
        ParseCase{"value_for_version", {u"--version=2"_s}, Action::Refuse, u"version"_s},
        ParseCase{"rom_file", {u"Super Game.nes"_s}, Action::Refuse, u"Super Game.nes"_s},
        ParseCase{"argument_after_toolkit_option",
                  {u"-reverse"_s, u"extra"_s},
                  Action::Refuse,
                  u"extra"_s},
        ParseCase{"argument_next_to_help", {u"--help"_s, u"extra"_s}, Action::Refuse, u"extra"_s},
        ParseCase{"lone_dash", {u"-"_s}, Action::Refuse, u"'-'"_s},
        ParseCase{
            "argument_after_end_of_options", {u"--"_s, u"-style"_s}, Action::Refuse, u"-style"_s}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// ---- The real program, with no display --------------------------------------------------------

/// The environment of this test with no way to reach a display: no platform chosen, no X11 or
/// Wayland display, no session type, and an empty runtime folder in which no Wayland server can
/// be found. The settings and the home folder are temporary.
QProcessEnvironment NoDisplay(const QTemporaryDir& root) {
    QProcessEnvironment environment = vantro::testing::ProgramEnvironment(root);
    for (const QString& name : {u"QT_QPA_PLATFORM"_s, u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s,
                                u"WAYLAND_SOCKET"_s, u"XDG_SESSION_TYPE"_s})
        environment.remove(name);
    environment.insert(u"XDG_RUNTIME_DIR"_s, root.filePath(u"runtime"_s));
    return environment;
}

/// A temporary root with the folders that NoDisplay() names, all empty.
class ProgramWithoutDisplay : public ::testing::Test {
protected:
    QTemporaryDir root;

    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const QString& name : {u"runtime"_s, u"config"_s, u"home"_s})
            vantro::testing::MakeFolder(root.filePath(name));
        ASSERT_TRUE(QFile::setPermissions(root.filePath(u"runtime"_s),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    /// Starts the program on `arguments` from the home folder.
    void start(QProcess& program, const QStringList& arguments) const {
        vantro::testing::StartProgram(program, NoDisplay(root), root.filePath(u"home"_s),
                                      arguments);
    }

    /// What the program left in the configuration folder.
    QStringList configEntries() const {
        return QDir(root.filePath(u"config"_s))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

struct AnswerCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    QString out;            ///< all of standard output, when `outIsWhole`, else a part of it
    bool outIsWhole;        ///< `out` is the whole of standard output
    QStringList errorParts; ///< parts of standard error; none: it stays empty
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

const QString VersionOutput = u"Vantro " VANTRO_PROJECT_VERSION "\n"_s;

class Answer : public ProgramWithoutDisplay, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answer, ExitsWithItsStatusAndTextWithoutADisplayAndWritesNoSettings) {
    const AnswerCase& c = GetParam();
    QProcess program;
    start(program, c.arguments);
    ASSERT_TRUE(program.waitForFinished(20'000)) << "still running";
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), c.exitCode) << errors.toStdString();
    if (c.outIsWhole) {
        EXPECT_EQ(out.toStdString(), c.out.toStdString());
    } else {
        EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
    }
    for (const QString& part : c.errorParts)
        EXPECT_TRUE(errors.contains(part)) << errors.toStdString();
    if (c.errorParts.isEmpty()) {
        EXPECT_EQ(errors.toStdString(), "");
    }
    EXPECT_EQ(configEntries().join(u' ').toStdString(), "") << "the store was touched";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, Answer,
    ::testing::Values(
        AnswerCase{"version", {u"--version"_s}, 0, VersionOutput, true, {}},
        AnswerCase{"version_after_toolkit_options",
                   {u"-platform"_s, u"xcb"_s, u"-style"_s, u"fusion"_s, u"--version"_s},
                   0,
                   VersionOutput,
                   true,
                   {}},
        AnswerCase{"help", {u"--help"_s}, 0, u"Usage: vantro [OPTION]...\n"_s, false, {}},
        AnswerCase{"help_short", {u"-h"_s}, 0, u"--version"_s, false, {}},
        AnswerCase{"unknown_option",
                   {u"--bogus"_s},
                   2,
                   {},
                   true,
                   {u"vantro: Unknown option 'bogus'."_s, u"Usage: vantro [OPTION]...\n"_s}},
        AnswerCase{"rom_file",
                   {u"game.nes"_s},
                   2,
                   {},
                   true,
                   {u"vantro: Unexpected argument 'game.nes'."_s, u"Usage: vantro"_s}},
        AnswerCase{"toolkit_option_without_value",
                   {u"-display"_s},
                   2,
                   {},
                   true,
                   {u"display"_s, u"Usage: vantro"_s}}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// The toolkit gets its options: "-platform offscreen" is the only way the program can show its
// window here, so it runs, and closes on SIGTERM as its close box closes it, storing its
// settings. The other options must not stop it either.
TEST_F(ProgramWithoutDisplay, StartsWithTheToolkitsOptionsAndClosesAsUsual) {
    VANTRO_NEEDS_POSIX_HOST(Signals);
    QProcess program;
    start(program, {u"-platform"_s, u"offscreen"_s, u"-style"_s, u"fusion"_s, u"-reverse"_s,
                    u"-qwindowtitle"_s, u"ROMs"_s});
    const QDeadlineTimer ready(10'000);
    while (!vantro::testing::CatchesSignal(program.processId(), SIGTERM) &&
           program.state() == QProcess::Running && !ready.hasExpired())
        QThread::msleep(5);
    ASSERT_TRUE(vantro::testing::CatchesSignal(program.processId(), SIGTERM))
        << "not running or not catching SIGTERM: " << program.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);

    ASSERT_TRUE(program.waitForFinished(20'000)) << "still running";
    const std::string errors = program.readAllStandardError().toStdString();
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    const QSettings store(root.filePath(u"config/Vantro/Vantro.conf"_s), QSettings::IniFormat);
    EXPECT_TRUE(store.childGroups().contains(u"Settings"_s)) << "the shutdown stored nothing";
}

} // namespace
