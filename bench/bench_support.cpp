/*
 * Makes what the benchmarks set up: folders of empty ROM files with made-up names, titles for
 * them, and host services that answer without a person. RomFileName and RomTitle pick from the
 * fixed word, region and extension tables by the index modulo each table's size, so the same index
 * always gives the same name. MakeRomFolder writes one empty file per name, and BigRomFolder runs
 * it inside its temporary folder and builds settings that point there. Every failure goes through
 * Fail, which prints and ends the program.
 */
#include "bench/bench_support.h"

#include "host/file_names.h"

#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace vantro::bench {

namespace {

const char16_t* const Words[] = {u"Quest",  u"Dragon", u"Racer", u"Castle", u"Ninja",
                                 u"Puzzle", u"Soccer", u"Tank",  u"Galaxy", u"Hero"};
const char16_t* const Regions[] = {u"(U)", u"(E)", u"(J)", u"(W)"};
const char16_t* const Extensions[] = {u".nes", u".nes", u".nes", u".NES", u".fam"};

} // namespace

QString RomFileName(int index) {
    // Index 42 gives Words[2], " 00042 ", Regions[2], " [!]" and Extensions[2]: "Racer 00042 (J)
    // [!].nes"; index 3 ends in ".NES".
    return QString::fromUtf16(Words[index % 10]) +
           QStringLiteral(" %1 ").arg(index, 5, 10, QChar(u'0')) +
           QString::fromUtf16(Regions[index % 4]) + QStringLiteral(" [!]") +
           QString::fromUtf16(Extensions[index % 5]);
}

QString RomTitle(int index) {
    // Every tenth title repeats the one before it, ignoring letter case.
    const int titled = index % 10 == 9 ? index - 1 : index;
    QString title = QString::fromUtf16(Words[titled % 10]) + QStringLiteral(" Adventure ") +
                    QString::number(titled);
    // Index 19 uses 18: "Galaxy Adventure 18" upper-cased, equal to index 18's title ignoring
    // case.
    return index % 10 == 9 ? title.toUpper() : title;
}

[[noreturn]] void Fail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

BigRomFolder::BigRomFolder(int count) {
    // A temporary folder that could not be made is caught here, before MakeRomFolder writes into
    // it.
    if (!m_dir.isValid())
        Fail(QStringLiteral("cannot create a temporary folder"));
    m_names = MakeRomFolder(romFolder(), count);
}

QString BigRomFolder::romFolder() const {
    return m_dir.filePath(QStringLiteral("roms"));
}

QString BigRomFolder::storeFile() const {
    return m_dir.filePath(QStringLiteral("Vantro.conf"));
}

AppSettings BigRomFolder::settings(bool titleView) const {
    AppSettings s = AppSettings::Defaults();
    // romFolder() has no final "/", so one is added here.
    s.RomFolder = romFolder() + u'/';
    s.SnapshotFolder = m_dir.path() + u'/';
    s.UseCustomListBox = titleView;
    return s;
}

void CreateEmptyFile(const QString& path) {
    // O_TRUNC empties a file that already exists; a failed close counts as a failure too.
    const int fd = ::open(host::EncodeFileName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::close(fd) != 0)
        Fail(QStringLiteral("cannot create ") + path);
}

QStringList MakeRomFolder(const QString& folder, int count) {
    // mkpath makes the parents and the "Saves" sub-folder at once; that sub-folder is the eighth
    // of NonMatchingEntries.
    if (!QDir().mkpath(folder + QStringLiteral("/Saves")))
        Fail(QStringLiteral("cannot create ") + folder);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names.append(RomFileName(i));
        CreateEmptyFile(folder + u'/' + names.back());
    }
    // Seven files that are not listed, and the sub-folder made above.
    for (const char16_t* other : {u"readme.txt", u"Quest 00001.sav", u"Quest 00002.sav",
                                  u"cover.png", u"notes.nes.txt", u".hidden.nes", u"list.m3u"})
        CreateEmptyFile(folder + u'/' + QString::fromUtf16(other));
    return names;
}

int AnsweringDialogs::messageBox(const QString& prompt, int, const QString& title) {
    ++boxes;
    std::fprintf(stderr, "box: %s: %s\n", qPrintable(title), qPrintable(prompt));
    // Each kind of box counts in the same `boxes`.
    return host::BoxResult::Ok;
}

QString AnsweringDialogs::inputBox(const QString&, const QString&, const QString&) {
    ++boxes;
    return {};
}

std::optional<QString> AnsweringDialogs::browseForFolder(const QString&, const QString&) {
    ++boxes;
    return std::nullopt;
}

std::optional<QString> NoProcesses::startDetached(const QString& program, const QStringList&,
                                                  const QString&) {
    return QStringLiteral("no program is started in a benchmark: ") + program;
}

void NoProcesses::endAtOnce() {
    Fail(QStringLiteral("the program asked to end at once"));
}

void UseOffscreenPlatformByDefault() {
    // It runs before the QApplication is built (RunWindowBenchmarks), since the platform is read
    // then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace vantro::bench
