#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantro::host {

/// A list of names kept in one block of text: a folder of 100,000 files costs one allocation
/// for the text and one for the places, not one string object per name. Copies share the text.
class NameList {
public:
    NameList() = default;
    /// The names of `names`, in their order.
    NameList(const QStringList& names); // NOLINT(google-explicit-constructor): a list converts
    NameList(std::initializer_list<QStringView> names);

    qsizetype size() const { return qsizetype(m_spans.size()); }
    bool isEmpty() const { return m_spans.empty(); }
    QStringView at(qsizetype index) const { return view(m_spans[std::size_t(index)]); }
    QStringView operator[](qsizetype index) const { return at(index); }
    /// The index of the first name equal to `name`, or -1.
    qsizetype indexOf(QStringView name) const;
    bool contains(QStringView name) const { return indexOf(name) >= 0; }
    /// The code units the text holds, names taken out included.
    qsizetype textSize() const { return m_text.size(); }

    void append(QStringView name);
    /// Appends the name whose bytes the system gave (see DecodeFileName).
    void appendFileName(QByteArrayView bytes);
    /// Room for `count` names of `characters` code units in all.
    void reserve(qsizetype count, qsizetype characters);
    /// Takes out `count` names at `index`.
    void remove(qsizetype index, qsizetype count);
    /// Puts in, at `index`, the `count` names of `from` from its index `first` on.
    void insert(qsizetype index, const NameList& from, qsizetype first, qsizetype count);
    /// Keeps only the names for which `keep(QStringView name)` is true, in their order.
    template <typename Keep> void keepIf(Keep keep) {
        std::erase_if(m_spans, [&](const Span& span) {
            if (keep(view(span)))
                return false;
            m_usedText -= span.length;
            return true;
        });
        dropUnusedText();
    }
    /// Sorts the names by `key(QStringView name)`, a value ordered by `<`, and names of equal keys
    /// by `less(QStringView a, QStringView b)`, a strict weak order that the keys agree with (where
    /// two keys differ, `less` orders the names as their keys are ordered). Most comparisons are
    /// then one compare of two small keys side by side in memory instead of two texts elsewhere.
    template <typename Key, typename Less> void sortByKey(Key key, Less less) {
        std::vector<std::pair<decltype(key(QStringView())), Span>> keyed;
        keyed.reserve(m_spans.size());
        for (const Span& span : m_spans)
            keyed.emplace_back(key(view(span)), span);
        std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
            if (a.first != b.first)
                return a.first < b.first;
            return less(view(a.second), view(b.second));
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            m_spans[i] = keyed[i].second;
    }

    QStringList toStringList() const;
    friend bool operator==(const NameList& a, const NameList& b);

    /// Iterates over the names as views.
    class const_iterator {
    public:
        using value_type = QStringView;
        using difference_type = qsizetype;
        const_iterator(const NameList* list, qsizetype index) : m_list(list), m_index(index) {}
        QStringView operator*() const { return m_list->at(m_index); }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const NameList* m_list;
        qsizetype m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    QStringView view(Span span) const {
        return QStringView(m_text).sliced(span.offset, span.length);
    }
    /// Lists the text from `offset` to the end as the last name.
    void addSpanFrom(qsizetype offset);
    /// Rewrites the text with only the listed names once the names taken out leave too much.
    void dropUnusedText();
    QString m_text; // the names one after another; names taken out leave their text behind
    std::vector<Span> m_spans;
    qsizetype m_usedText = 0; // code units of m_text that listed names use
};

} // namespace vantro::host
