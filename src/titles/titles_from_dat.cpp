#include "titles/titles_from_dat.h"

#include "host/file_names.h"

#include <vector>

namespace vantro {

namespace {

/// `name`, or the first of "name (2)", "name (3)", ... that is not a title yet.
QString FreeTitle(const CustomCaptions& captions, const QString& name) {
    QString title = name;
    for (int number = 2; CaptionExists(captions, title); ++number)
        title = name + QStringLiteral(" (") + QString::number(number) + u')';
    return title;
}

} // namespace

int NameTitlesFromDat(CustomCaptions& captions, const GameOfRom& gameOf, host::Host& host) {
    std::vector<const CaptionEntry*> named;
    for (CaptionEntry& entry : captions) {
        if (entry.FileName.isEmpty())
            break; // the used entries come first
        // A title the user left alone is the file name as shown: the name itself, or, for a name
        // that is not valid text, the name with its stray bytes shown as U+FFFD.
        if (entry.Caption != entry.FileName &&
            entry.Caption != host::DisplayFileName(entry.FileName))
            continue; // the user's own title
        const std::optional<QString> game = gameOf(entry.FileName);
        if (!game || game->isEmpty() || game->compare(entry.Caption, Qt::CaseInsensitive) == 0)
            continue;
        entry.Caption = FreeTitle(captions, *game);
        named.push_back(&entry);
    }
    if (named.empty())
        return 0;
    try {
        for (const CaptionEntry* entry : named)
            host.store.write(CustomCaptionsSection, entry->FileName, entry->Caption);
        host.store.commit();
    } catch (const RuntimeError& error) {
        WarnTitlesNotSaved(host, error);
    }
    return int(named.size());
}

QString TitlesNamedText(int count) {
    if (count == 1)
        return QStringLiteral("1 title was named from the DAT.");
    return QString::number(count) + QStringLiteral(" titles were named from the DAT.");
}

} // namespace vantro
