#include "host/name_list.h"

#include "host/file_names.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vantro::host {

NameList::NameList(const QStringList& names) {
    qsizetype characters = 0;
    for (const QString& name : names)
        characters += name.size();
    reserve(names.size(), characters);
    for (const QString& name : names)
        append(name);
}

NameList::NameList(std::initializer_list<QStringView> names) {
    for (const QStringView name : names)
        append(name);
}

qsizetype NameList::indexOf(QStringView name) const {
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i) == name)
            return i;
    return -1;
}

void NameList::append(QStringView name) {
    const qsizetype offset = m_text.size();
    m_text.append(name);
    addSpanFrom(offset);
}

void NameList::appendFileName(QByteArrayView bytes) {
    const qsizetype offset = m_text.size();
    AppendDecodedFileName(m_text, bytes);
    addSpanFrom(offset);
}

void NameList::addSpanFrom(qsizetype offset) {
    // Places are 32-bit: a text that outgrows them takes back the name just added.
    if (m_text.size() > qsizetype(std::numeric_limits<std::uint32_t>::max())) {
        m_text.truncate(offset);
        throw std::length_error("too many names in one list");
    }
    const qsizetype length = m_text.size() - offset;
    m_spans.push_back({std::uint32_t(offset), std::uint32_t(length)});
    m_usedText += length;
}

namespace {

// Asks for the whole 2 MiB pages inside a large block to be made at once when first touched,
// instead of 4 KiB at a time: each page of fresh memory costs a fault, and filling a list of
// 100,000 names touches thousands of them.
void preferLargePages(void* start, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::size_t Large = std::size_t(2) << 20;
    char* const block = static_cast<char*>(start);
    const std::size_t skipped = (Large - reinterpret_cast<std::uintptr_t>(block) % Large) % Large;
    if (bytes <= skipped)
        return;
    const std::size_t length = (bytes - skipped) / Large * Large;
    if (length > 0)
        (void)::madvise(block + skipped, length, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace

void NameList::reserve(qsizetype count, qsizetype characters) {
    m_spans.reserve(std::size_t(count));
    m_text.reserve(characters);
    preferLargePages(m_spans.data(), m_spans.capacity() * sizeof(Span));
    preferLargePages(m_text.data(), std::size_t(m_text.capacity()) * sizeof(QChar));
}

void NameList::remove(qsizetype index, qsizetype count) {
    const auto first = m_spans.begin() + index;
    for (auto span = first; span != first + count; ++span)
        m_usedText -= span->length;
    m_spans.erase(first, first + count);
    dropUnusedText();
}

void NameList::insert(qsizetype index, const NameList& from, qsizetype first, qsizetype count) {
    std::vector<Span> added;
    added.reserve(std::size_t(count));
    for (qsizetype i = first; i < first + count; ++i) {
        append(from.at(i)); // its text goes at the end; its place is moved to `index` below
        added.push_back(m_spans.back());
        m_spans.pop_back();
    }
    m_spans.insert(m_spans.begin() + index, added.begin(), added.end());
}

void NameList::dropUnusedText() {
    // Rewritten only when at least half the text is unused, so each rewrite is paid for by as
    // many code units taken out as it copies.
    if (m_text.size() < 4096 || m_usedText * 2 > m_text.size())
        return;
    QString text;
    text.reserve(m_usedText);
    for (Span& span : m_spans) {
        const QStringView name = QStringView(m_text).sliced(span.offset, span.length);
        span.offset = std::uint32_t(text.size());
        text.append(name);
    }
    m_text = std::move(text);
}

QStringList NameList::toStringList() const {
    QStringList names;
    names.reserve(size());
    for (const QStringView name : *this)
        names.append(name.toString());
    return names;
}

bool operator==(const NameList& a, const NameList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i) != b.at(i))
            return false;
    return true;
}

} // namespace vantro::host
