#include "app/lists/rom_tool_tips.h"

#include "app/lists/file_list_box.h"
#include "app/lists/sorted_list_box.h"
#include "common/text.h"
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

QString checkingText() {
    return QStringLiteral("Checking\u2026");
}

/// What the tooltip says of the ROM file `name`: which game it is where there are DATs, then what
/// it says about itself. An archive is described by what is inside it, once that has been read.
QString DescribeRom(const QString& name, RomFacts& facts, host::FileSystem& files,
                    const FileListBox& fileList, const RomIdentities& identities,
                    const QString& filePattern) {
    const QString path = WithFinalSeparator(fileList.folder()) + name;
    // Only results of the folder shown answer: a ROM of the same name elsewhere is another ROM.
    // A file that changed since it was read (written again under its name) is being checked
    // again, or will be at the next listing: its old result no longer answers either.
    std::optional<RomIdentity> identity = identities.find(fileList.folder(), name);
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

QString AppendToolTipLine(const QString& tip, const QString& line) {
    if (line.isEmpty())
        return tip;
    if (tip.isEmpty())
        return plainToolTip(line);
    const QString end = QStringLiteral("</p>");
    if (tip.startsWith(QStringLiteral("<p ")) && tip.endsWith(end))
        return tip.left(tip.size() - end.size()) + u'\n' + line.toHtmlEscaped() + end;
    return plainToolTip(tip + u'\n' + line);
}

void ConnectRomToolTips(FileListBox& fileList, SortedListBox& titleList,
                        const CustomCaptions& captions, host::FileSystem& files,
                        const RomIdentities& identities, const QString& filePattern) {
    // One cache for both views: they list the same files.
    const auto facts = std::make_shared<RomFacts>(files);
    const auto describe = [facts, &files, &fileList, &identities,
                           &filePattern](const QString& name) {
        return DescribeRom(name, *facts, files, fileList, identities, filePattern);
    };
    fileList.setToolTipSource(
        [describe](const QString& name) { return plainToolTip(describe(name)); });
    titleList.setToolTipSource([describe, &captions](const QString& title) {
        if (title.isEmpty())
            return QString();
        const int index = CustomCaptions_SearchIndex(captions, u"title", title);
        if (index == -1)
            return QString();
        const QString& fileName = captions[std::size_t(index)].FileName;
        return plainToolTip(host::DisplayFileName(fileName) + u'\n' + describe(fileName));
    });
}

} // namespace vantro
