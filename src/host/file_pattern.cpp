#include "host/file_pattern.h"

#include "common/text.h"

#include <algorithm>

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

FilePattern::FilePattern(const QString& patterns) {
    for (const QStringView part : QStringView(patterns).split(u';')) {
        const QString wildcard = TrimSpaces(part);
        if (!wildcard.isEmpty())
            m_wildcards.push_back(wildcard.toCaseFolded());
    }
}

bool FilePattern::matches(QStringView name) const {
    return matchesFolded(name.toString().toCaseFolded());
}

bool FilePattern::matchesFolded(QStringView foldedName) const {
    return std::any_of(m_wildcards.begin(), m_wildcards.end(), [&](const QString& wildcard) {
        return wildcardMatches(wildcard, foldedName);
    });
}

QStringList ListMatchingFiles(FileSystem& files, const QString& folder,
                              const FilePattern& pattern) {
    QStringList names = files.listFiles(folder);
    struct Entry {
        QString folded;
        qsizetype index;
    };
    std::vector<Entry> matching;
    matching.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString folded = names[i].toCaseFolded();
        if (pattern.matchesFolded(folded))
            matching.push_back({std::move(folded), i});
    }
    // Ignoring case first; names equal but for case in their exact order, so the order is total.
    std::sort(matching.begin(), matching.end(), [&](const Entry& a, const Entry& b) {
        const int byFolded = QStringView(a.folded).compare(QStringView(b.folded));
        if (byFolded != 0)
            return byFolded < 0;
        return names[a.index] < names[b.index];
    });
    QStringList result;
    result.reserve(qsizetype(matching.size()));
    for (const Entry& entry : matching)
        result.append(std::move(names[entry.index]));
    return result;
}

bool ListedBefore(const QString& a, const QString& b) {
    const int byFolded = QStringView(a.toCaseFolded()).compare(QStringView(b.toCaseFolded()));
    if (byFolded != 0)
        return byFolded < 0;
    return a < b;
}

} // namespace vantro::host
