#include "roms/file_pattern.h"

#include "common/text.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vantro {

namespace {

// The length in code units of the character at `at` (2 for a surrogate pair).
qsizetype characterLength(QStringView text, qsizetype at) {
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate() ? 2
                                                                                               : 1;
}

// Matches `name` against one wildcard: "*" is any run, "?" one character. Iterative: on a
// mismatch it goes back to the last "*" and lets it take one more character, so the work stays
// at most proportional to the product of the lengths.
bool wildcardMatches(QStringView wildcard, QStringView name) {
    qsizetype w = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;   // position in the wildcard just after the last "*"
    qsizetype starName = -1; // where that "*" stopped taking characters of the name
    while (n < name.size()) {
        if (w < wildcard.size() && wildcard[w] == u'*') {
            starAt = ++w;
            starName = n;
        } else if (w < wildcard.size() && wildcard[w] == u'?') {
            ++w;
            n += characterLength(name, n);
        } else if (w < wildcard.size() && wildcard[w] == name[n]) {
            ++w;
            ++n;
        } else if (starAt >= 0) {
            starName += characterLength(name, starName);
            w = starAt;
            n = starName;
        } else {
            return false;
        }
    }
    while (w < wildcard.size() && wildcard[w] == u'*')
        ++w;
    return w == wildcard.size();
}

bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t foldAscii(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
}

// Compares `a` and `b` as their case-folded forms compare (code unit by code unit, then by
// length), without folding them where it can: ASCII folds letter by letter. As soon as either
// holds anything else it asks `compareFoldedTexts(a, b)`: QString::toCaseFolded() does not fold
// every character on its own (a lone surrogate at the end becomes U+FFFD), so such names are
// compared folded whole. Four code units at a time while they agree.
template <typename CompareFoldedTexts>
int compareFolded(QStringView a, QStringView b, CompareFoldedTexts compareFoldedTexts) {
    const qsizetype common = std::min(a.size(), b.size());
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    qsizetype i = 0;
    for (; i + 4 <= common; i += 4) {
        std::uint64_t wa = 0;
        std::uint64_t wb = 0;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        if (((wa | wb) & 0xFF80'FF80'FF80'FF80) != 0)
            return compareFoldedTexts(a, b);
        if (wa != wb)
            break;
    }
    for (; i < common; ++i) {
        if (pa[i] >= 0x80 || pb[i] >= 0x80)
            return compareFoldedTexts(a, b);
        if (pa[i] == pb[i])
            continue;
        const char16_t ua = foldAscii(pa[i]);
        const char16_t ub = foldAscii(pb[i]);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    // The shorter is the start of the other, folded: no character folds to nothing.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The first sixteen code units of a case-folded name as two numbers, a byte each from the highest:
// ASCII as itself, the name's end as 0, and anything else as 0xFF, as is every byte after it.
// Names compare as their folded texts do, code unit by code unit and then by length: where two
// keys differ, the names compare as the keys do; equal keys decide nothing. `fold` folds each
// unit first (for an ASCII name that is not folded yet).
std::pair<std::uint64_t, std::uint64_t> LeadingKey(QStringView folded,
                                                   char16_t (*fold)(char16_t) = nullptr) {
    std::uint64_t key[2] = {0, 0};
    bool pastAscii = false;
    for (qsizetype i = 0; i < 16; ++i) {
        std::uint64_t byte = 0;
        if (pastAscii) {
            byte = 0xFF;
        } else if (i < folded.size()) {
            const char16_t unit = fold ? fold(folded[i].unicode()) : folded[i].unicode();
            pastAscii = unit >= 0x80;
            byte = pastAscii ? 0xFF : unit;
        }
        key[i / 8] = (key[i / 8] << 8) | byte;
    }
    return {key[0], key[1]};
}

} // namespace

void AppendCaseFolded(QString& text, QStringView name) {
    // Plain ASCII folds letter by letter, as QString::toCaseFolded() folds it.
    if (isAscii(name)) {
        const qsizetype offset = text.size();
        text.append(name);
        for (auto c = text.begin() + offset; c != text.end(); ++c)
            *c = QChar(foldAscii(c->unicode()));
        return;
    }
    text.append(name.toString().toCaseFolded());
}

FilePattern::FilePattern(const QString& patterns) {
    for (const QStringView part : QStringView(patterns).split(u';')) {
        const QString wildcard = TrimSpaces(part);
        if (!wildcard.isEmpty())
            m_wildcards.push_back(wildcard.toCaseFolded());
    }
}

bool FilePattern::matches(QStringView name) const {
    QString folded;
    AppendCaseFolded(folded, name);
    return matchesFolded(folded);
}

bool FilePattern::matchesFolded(QStringView foldedName) const {
    return std::any_of(m_wildcards.begin(), m_wildcards.end(), [&](const QString& wildcard) {
        return wildcardMatches(wildcard, foldedName);
    });
}

host::NameList ListMatchingFiles(host::FileSystem& files, const QString& folder,
                                 const FilePattern& pattern) {
    host::NameList names = files.listFiles(folder);
    QString scratch; // a folded name, its room kept from one name to the next
    names.keepIf([&](QStringView name) {
        scratch.clear();
        AppendCaseFolded(scratch, name);
        return pattern.matchesFolded(scratch);
    });
    // Names that are not plain ASCII are folded once, here, and found by where their text is
    // (it does not move while the names are sorted). Most folders have none.
    QHash<const QChar*, QString> foldedOthers;
    for (const QStringView name : names)
        if (!isAscii(name))
            foldedOthers.insert(name.data(), name.toString().toCaseFolded());
    QString scratchB;
    const auto foldedOf = [&](QStringView name, QString& room) -> QStringView {
        if (name.isEmpty())
            return name; // no text of its own to be found by
        const auto found = foldedOthers.constFind(name.data());
        if (found != foldedOthers.cend())
            return *found;
        room.clear();
        AppendCaseFolded(room, name);
        return room;
    };
    const auto compareFoldedTexts = [&](QStringView a, QStringView b) {
        return foldedOf(a, scratch).compare(foldedOf(b, scratchB)); // by code unit, then length
    };
    // Ignoring case first; names equal but for case in their exact order, so the order is total.
    // The first code units of the folded names decide most comparisons as one number.
    const auto keyOf = [&](QStringView name) {
        const auto found =
            name.isEmpty() ? foldedOthers.cend() : foldedOthers.constFind(name.data());
        return found != foldedOthers.cend() ? LeadingKey(*found) : LeadingKey(name, foldAscii);
    };
    names.sortByKey(keyOf, [&](QStringView a, QStringView b) {
        const int byFolded = compareFolded(a, b, compareFoldedTexts);
        if (byFolded != 0)
            return byFolded < 0;
        return a < b;
    });
    return names;
}

bool ListedBefore(QStringView a, QStringView b) {
    const int byFolded = compareFolded(a, b, [](QStringView x, QStringView y) {
        return x.toString().toCaseFolded().compare(y.toString().toCaseFolded());
    });
    if (byFolded != 0)
        return byFolded < 0;
    return a < b;
}

} // namespace vantro
