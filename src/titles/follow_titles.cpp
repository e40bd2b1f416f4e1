#include "titles/follow_titles.h"

#include "host/file_names.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace vantro {

TitleChanges FollowCustomCaptions(CustomCaptions& captions, const QStringList& fileListItems,
                                  host::SettingsStore& store) {
    // The titles kept so far, by exact file name.
    QHash<QString, QString> kept;
    const int used = UsedCount(captions);
    kept.reserve(used);
    for (int i = 0; i < used; ++i)
        kept.insert(captions[i].FileName, captions[i].Caption);

    // What a reload gives: every title from the store or the file name, then numbered. The
    // table is large, so it lives on the heap.
    const int count = static_cast<int>(std::min<qsizetype>(fileListItems.size(), CaptionTableSize));
    auto reloaded = std::make_unique<CustomCaptions>();
    std::vector<QString> stored(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CaptionEntry& entry = (*reloaded)[static_cast<std::size_t>(i)];
        entry.FileName = fileListItems[i];
        entry.Caption = store.read(CustomCaptionsSection, entry.FileName,
                                   host::DisplayFileName(entry.FileName));
        stored[static_cast<std::size_t>(i)] = entry.Caption;
    }
    CustomCaptions_TagDuplicates(*reloaded);

    // Staying ROMs keep their titles; those titles are taken.
    QSet<QString> taken;
    std::vector<bool> isNew(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CaptionEntry& entry = (*reloaded)[static_cast<std::size_t>(i)];
        const auto old = kept.constFind(entry.FileName);
        isNew[static_cast<std::size_t>(i)] = old == kept.cend();
        if (old != kept.cend()) {
            entry.Caption = *old;
            taken.insert(old->toLower());
        }
    }
    // New ROMs whose reloaded title is free keep it; the others take the first free number.
    std::vector<int> clashing;
    for (int i = 0; i < count; ++i) {
        if (!isNew[static_cast<std::size_t>(i)])
            continue;
        const QString lower = (*reloaded)[static_cast<std::size_t>(i)].Caption.toLower();
        if (taken.contains(lower))
            clashing.push_back(i);
        else
            taken.insert(lower);
    }
    for (const int i : clashing) {
        const QString& base = stored[static_cast<std::size_t>(i)];
        QString numbered;
        for (int n = 2;; ++n) {
            numbered = base + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")");
            if (!taken.contains(numbered.toLower()))
                break;
        }
        taken.insert(numbered.toLower());
        (*reloaded)[static_cast<std::size_t>(i)].Caption = numbered;
    }

    TitleChanges changes;
    QSet<QString> listed;
    listed.reserve(count);
    for (int i = 0; i < count; ++i) {
        listed.insert(fileListItems[i]);
        if (isNew[static_cast<std::size_t>(i)])
            changes.added << (*reloaded)[static_cast<std::size_t>(i)].Caption;
    }
    for (int i = 0; i < used; ++i)
        if (!listed.contains(captions[i].FileName))
            changes.removed << captions[i].Caption;
    captions = *reloaded;
    return changes;
}

} // namespace vantro
