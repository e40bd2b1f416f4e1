#include "host/file_pattern.h"

#include "common/text.h"

#include <algorithm>
#include <cstdint>

namespace vantro::host {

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

} // namespace

void AppendCaseFolded(QString& text, QStringView name) {
    // Plain ASCII folds letter by letter, as QString::toCaseFolded() folds it.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const qsizetype offset = text.size();
        text.append(name);
        for (auto c = text.begin() + offset; c != text.end(); ++c)
            if (c->unicode() >= u'A' && c->unicode() <= u'Z')
                *c = QChar(c->unicode() + (u'a' - u'A'));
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

NameList ListMatchingFiles(FileSystem& files, const QString& folder, const FilePattern& pattern) {
    NameList names = files.listFiles(folder);
    // The sort keys: the matching names case-folded, one after another in one text.
    QString folded;
    struct Key {
        std::uint32_t offset; // in `folded`
        std::uint32_t length;
        std::uint32_t index; // in `names`
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const qsizetype offset = folded.size();
        AppendCaseFolded(folded, names[i]);
        const QStringView key = QStringView(folded).sliced(offset);
        if (pattern.matchesFolded(key))
            keys.push_back({std::uint32_t(offset), std::uint32_t(key.size()), std::uint32_t(i)});
        else
            folded.truncate(offset);
    }
    // Ignoring case first; names equal but for case in their exact order, so the order is total.
    const auto keyText = [&](const Key& key) {
        return QStringView(folded).sliced(key.offset, key.length);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        const int byFolded = keyText(a).compare(keyText(b));
        if (byFolded != 0)
            return byFolded < 0;
        return names[a.index] < names[b.index];
    });
    folded = QString();
    std::vector<qsizetype> order;
    order.reserve(keys.size());
    for (const Key& key : keys)
        order.push_back(key.index);
    keys = {};
    names.keepInOrder(order);
    return names;
}

bool ListedBefore(QStringView a, QStringView b) {
    QString foldedA;
    QString foldedB;
    AppendCaseFolded(foldedA, a);
    AppendCaseFolded(foldedB, b);
    const int byFolded = QStringView(foldedA).compare(QStringView(foldedB));
    if (byFolded != 0)
        return byFolded < 0;
    return a < b;
}

} // namespace vantro::host
