#include "titles/custom_captions.h"

#include "common/app_identity.h"
#include "common/runtime_error.h"
#include "host/file_names.h"

#include <QHash>

#include <vector>

namespace vantro {

namespace {

// Comparing ignoring letter case means comparing lower-cased copies, everywhere in the table,
// so that a title found by the search is the one the numbering and the title check saw.
QString lowerCased(QStringView text) {
    return text.toString().toLower();
}

bool equalIgnoringCase(QStringView a, QStringView b) {
    if (a.size() == b.size() && a == b)
        return true;
    return lowerCased(a) == lowerCased(b);
}

} // namespace

TitleIndex::TitleIndex(const CustomCaptions& captions) {
    m_firstByLowerCased.reserve(CaptionTableSize);
    // From the last entry to the first: an earlier entry of the same title replaces a later one.
    for (int i = CaptionTableSize - 1; i >= 0; --i)
        m_firstByLowerCased.insert(lowerCased(captions[std::size_t(i)].Caption), i);
}

int TitleIndex::entryOf(QStringView title) const {
    return m_firstByLowerCased.value(lowerCased(title), -1);
}

int CustomCaptions_SearchIndex(const CustomCaptions& captions, QStringView Method,
                               QStringView Text) {
    const bool byFileName = Method.compare(u"filename", Qt::CaseInsensitive) == 0;
    const bool byTitle = Method.compare(u"title", Qt::CaseInsensitive) == 0;
    if (!byFileName && !byTitle)
        return -1;
    const QString key = lowerCased(Text);
    for (int i = 0; i < CaptionTableSize; ++i) {
        const QString& field = byFileName ? captions[i].FileName : captions[i].Caption;
        if (field.size() == Text.size() && field == Text)
            return i;
        if (field.toLower() == key)
            return i;
    }
    return -1;
}

int IndexOfFileName(const CustomCaptions& captions, const QString& fileName) {
    if (fileName.isEmpty())
        return -1;
    for (int i = 0; i < CaptionTableSize && !captions[i].FileName.isEmpty(); ++i)
        if (captions[i].FileName == fileName)
            return i;
    return -1;
}

void LoadCustomCaptions(CustomCaptions& captions, const QStringList& fileListItems,
                        host::Host& host) {
    captions.fill(CaptionEntry{});
    if (fileListItems.isEmpty())
        return;
    qsizetype count = fileListItems.size();
    if (count > CaptionTableSize) {
        host.dialogs.messageBox(QStringLiteral("The custom list box only supports up to ") +
                                    QString::number(CaptionTableSize) +
                                    QStringLiteral(" custom captions. Vantro will only load as "
                                                   "many as possible!"),
                                host::BoxStyle::OkInformation,
                                QStringLiteral("File Count Exceeds Max"));
        count = CaptionTableSize;
    }
    for (qsizetype i = 0; i < count; ++i) {
        CaptionEntry& entry = captions[static_cast<std::size_t>(i)];
        entry.FileName = fileListItems[i];
        // The default title is the name as shown: for every name that is valid text it is the
        // file name itself; undecodable bytes show as a replacement character.
        entry.Caption = host.store.read(CustomCaptionsSection, entry.FileName,
                                        host::DisplayFileName(entry.FileName));
    }
}

void CustomCaptions_TagDuplicates(CustomCaptions& captions) {
    int last = CaptionTableSize - 1;
    for (int i = 0; i < CaptionTableSize; ++i) {
        if (captions[i].Caption.isEmpty()) {
            last = i - 1;
            break;
        }
    }
    if (last <= 0)
        return;

    // Lower-cased copies, made once and renewed whenever a title gains a number.
    std::vector<QString> lower;
    lower.reserve(last + 1);
    for (int i = 0; i <= last; ++i)
        lower.push_back(captions[i].Caption.toLower());

    // The entries that hold each lower-cased title now, as a list in table order: the first
    // holder in `holders`, each holder's successor in `next` (-1 ends a list). A pass visits only
    // the later entries with its title instead of comparing it with every later entry. Built from
    // the last entry back, each holder goes in front of the later ones.
    std::vector<int> next(last + 1, -1);
    QHash<QString, int> holders;
    holders.reserve(last + 1);
    for (int i = last; i >= 0; --i) {
        auto first = holders.find(lower[i]);
        if (first == holders.end())
            first = holders.insert(lower[i], -1);
        next[i] = *first;
        *first = i;
    }
    if (holders.size() == last + 1)
        return; // no title is held twice: nothing to number

    // Titles of the entries up to the one being compared are final: a later pass never changes
    // them, so the one compared is the first holder of its title, and a title is taken for good
    // when its first holder is at or before the one compared. A number that would repeat such a
    // title is skipped, as nothing after would part the two. A number equal to a later title is
    // left to that title's own pass, which numbers the later of the two again.
    for (int i = 0; i < last; ++i) {
        int j = next[i];
        if (j < 0)
            continue; // the common case: nobody after this entry holds its title
        next[i] = -1;
        int counter = 2;
        while (j >= 0) {
            const int following = next[j];
            next[j] = -1;
            QString numbered;
            QHash<QString, int>::iterator taken;
            do {
                numbered = captions[j].Caption + QStringLiteral(" (") + QString::number(counter) +
                           QStringLiteral(")");
                lower[j] = numbered.toLower();
                taken = holders.find(lower[j]);
                ++counter;
            } while (taken != holders.end() && *taken <= i);
            captions[j].Caption = numbered;
            if (taken == holders.end()) {
                holders.insert(lower[j], j);
            } else if (j < *taken) {
                next[j] = *taken;
                *taken = j;
            } else {
                // Into the list in table order, after the last holder before it.
                int before = *taken;
                while (next[before] >= 0 && next[before] < j)
                    before = next[before];
                next[j] = next[before];
                next[before] = j;
            }
            j = following;
        }
    }
}

int UsedCount(const CustomCaptions& captions) {
    for (int i = 0; i < CaptionTableSize; ++i)
        if (captions[i].FileName.isEmpty())
            return i;
    return CaptionTableSize;
}

QStringList TitleListItems(const CustomCaptions& captions) {
    const int used = UsedCount(captions);
    QStringList items;
    items.reserve(used);
    for (int i = 0; i < used; ++i)
        items << captions[i].Caption;
    return items;
}

bool CaptionExists(const CustomCaptions& captions, QStringView title) {
    const int used = UsedCount(captions);
    for (int i = 0; i < used; ++i)
        if (equalIgnoringCase(captions[i].Caption, title))
            return true;
    return false;
}

void WriteCustomCaptions(const CustomCaptions& captions, host::SettingsStore& store) {
    const int used = UsedCount(captions);
    for (int i = 0; i < used; ++i)
        store.write(CustomCaptionsSection, captions[i].FileName, captions[i].Caption);
}

void SaveCustomCaptions(const CustomCaptions& captions, host::Host& host) {
    try {
        WriteCustomCaptions(captions, host.store);
        host.store.commit();
    } catch (const RuntimeError& error) {
        WarnTitlesNotSaved(host, error);
    }
}

void WarnTitlesNotSaved(host::Host& host, const RuntimeError& error) {
    host.dialogs.messageBox(QStringLiteral("Vantro could not save the titles to %1:\r\n\r\n%2")
                                .arg(host.store.location(), error.description()),
                            host::BoxStyle::OkWarning, AppTitle);
}

} // namespace vantro
