#include "app/lists/rom_tool_tips.h"

#include "app/lists/file_list_box.h"
#include "app/lists/sorted_list_box.h"
#include "common/text.h"
#include "history/game_history.h"
#include "history/play_history_text.h"
#include "host/file_names.h"
#include "identify/rom_identities.h"
#include "roms/ines_header.h"
#include "roms/rom_facts.h"

#include <QTextDocument>

#include <memory>

namespace vantro {

namespace {

// The text as a tooltip shows it: a text the tooltip would take for markup (a file name that
// starts with a tag) is escaped, so it shows as written, line by line.
QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

/// `text` with `line` after it, on a line of its own.
QString AppendLine(const QString& text, const QString& line) {
    if (line.isEmpty())
        return text;
    return text.isEmpty() ? line : text + u'\n' + line;
}

QString checkingText() {
    return QStringLiteral("Checking\u2026");
}

/// What the tooltip says of the ROM file `name` of `folder`: which game it is where there are
/// DATs, then what it says about itself. An archive is described by what is inside it, once that
/// has been read.
QString DescribeRom(const QString& folder, const QString& name, RomFacts& facts,
                    host::FileSystem& files, const RomIdentities& identities,
                    const QString& filePattern) {
    const QString path = WithFinalSeparator(folder) + name;
    // Only results of the folder shown answer: a ROM of the same name elsewhere is another ROM.
    // A file that changed since it was read (written again under its name) is being checked
    // again, or will be at the next listing: its old result no longer answers either.
    std::optional<RomIdentity> identity = identities.find(folder, name);
    // (An unreadable file's scan holds no facts: its reason stands.)
    if (identity && identity->scan.outcome != RomScan::Outcome::Unreadable &&
        files.fileFacts(path) != identity->scan.facts)
        identity.reset();
    if (ScanRules(filePattern).isArchive(name)) {
        if (!identity)
            return checkingText();
        QStringList lines{RomScanText(identity->scan)};
        if (identity->identification)
            lines << IdentificationText(*identity->identification);
        if (!identity->scan.head.isEmpty())
            lines << DescribeRomFile(identity->scan.head, identity->scan.romSize);
        lines.removeAll(QString());
        return lines.join(u'\n');
    }
    QStringList lines;
    if (identities.hasDats()) {
        if (!identity)
            lines << checkingText();
        else if (identity->identification)
            lines << IdentificationText(*identity->identification);
        else
            lines << RomScanText(identity->scan); // why it was not hashed
    }
    lines << facts.describe(path);
    lines.removeAll(QString());
    return lines.join(u'\n');
}

} // namespace

RomToolTips::RomToolTips(FileListBox& fileList, SortedListBox& titleList, host::FileSystem& files,
                         const RomIdentities& identities, const QString& filePattern,
                         GameHistory* history)
    : m_fileList(fileList), m_titleList(titleList), m_files(files), m_identities(identities),
      m_filePattern(filePattern), m_history(history), m_facts(std::make_shared<RomFacts>(files)) {
    fileList.roms().toolTip = [this](int row) { return ofFile(row); };
    titleList.titles().toolTip = [this](int row) { return ofTitle(row); };
}

QString RomToolTips::ofFile(int row) const {
    const QString name = m_fileList.roms().names().at(row).toString();
    return plainToolTip(describe(name, row, false));
}

QString RomToolTips::ofTitle(int row) const {
    const SortedTextModel& titles = m_titleList.titles();
    const QString fileName = titles.fileNameAt(row);
    if (fileName.isEmpty())
        return QString();
    return plainToolTip(host::DisplayFileName(fileName) + u'\n' +
                        describe(fileName, titles.romRowAt(row), true));
}

QString RomToolTips::describe(const QString& fileName, int romRow, bool titleView) const {
    QString tip =
        DescribeRom(m_fileList.folder(), fileName, *m_facts, m_files, m_identities, m_filePattern);
    // Without a history (none is kept where the program set no place for it) nothing is said.
    if (m_history != nullptr && !m_history->path().isEmpty()) {
        m_history->refresh(); // a session that just ended shows at once
        const RomListModel& roms = m_fileList.roms();
        tip = AppendLine(tip,
                         PlayHistoryText(romRow < 0 ? std::nullopt : roms.factsAt(romRow).record));
    }
    if (m_otherVersions) {
        const QStringList others = m_otherVersions(fileName, titleView);
        if (!others.isEmpty()) {
            QStringList lines{QStringLiteral("Other versions:")};
            for (const QString& other : others)
                lines << QStringLiteral("  ") + other;
            tip = AppendLine(tip, lines.join(u'\n'));
        }
    }
    return tip;
}

} // namespace vantro
