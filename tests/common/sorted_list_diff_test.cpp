// The steps that turn one sorted list into another.

#include "common/sorted_list_diff.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantro {
namespace {

bool textBefore(const QString& a, const QString& b) {
    return a < b;
}

// Applies `steps` to `list` as a model applies them, taking the rows put in from `to`.
QStringList Applied(QStringList list, const std::vector<ListChange>& steps, const QStringList& to) {
    for (const ListChange& step : steps) {
        EXPECT_GE(step.row, 0);
        EXPECT_LE(step.row + step.removeCount, list.size());
        EXPECT_GE(step.firstInserted, 0);
        EXPECT_LE(step.firstInserted + step.insertedCount, to.size());
        list.remove(step.row, step.removeCount);
        for (qsizetype k = 0; k < step.insertedCount; ++k)
            list.insert(step.row + k, to[step.firstInserted + k]);
    }
    return list;
}

QStringList Split(const char* letters) {
    QStringList list;
    for (const char* c = letters; *c != '\0'; ++c)
        list << QString(QChar::fromLatin1(*c));
    return list;
}

struct Case {
    const char* from;
    const char* to;
    std::size_t steps; ///< the fewest steps that do it
};

class SortedListDiffTest : public ::testing::TestWithParam<Case> {};

TEST_P(SortedListDiffTest, TurnsTheFirstListIntoTheSecondInFewSteps) {
    const QStringList from = Split(GetParam().from);
    const QStringList to = Split(GetParam().to);
    const std::vector<ListChange> steps = SortedListDiff(from, to, textBefore);
    EXPECT_EQ(Applied(from, steps, to), to);
    EXPECT_EQ(steps.size(), GetParam().steps);
    for (std::size_t k = 1; k < steps.size(); ++k)
        EXPECT_GT(steps[k].row, steps[k - 1].row) << "steps come in row order";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SortedListDiffTest,
    ::testing::Values(Case{"", "", 0}, Case{"abc", "abc", 0}, Case{"", "abc", 1},
                      Case{"abc", "", 1}, Case{"bcd", "abcd", 1}, Case{"abc", "abcd", 1},
                      Case{"acd", "abcd", 1}, Case{"abcd", "acd", 1}, Case{"abcd", "ad", 1},
                      // a rename: one name goes, another comes
                      Case{"abd", "acd", 1}, Case{"abd", "ade", 2}, Case{"aceg", "bdfh", 4},
                      Case{"abcdef", "bdf", 3}, Case{"ace", "abcdef", 3}));

TEST(SortedListDiff, AsksForTheOrderOnlyWhereTheListsDiffer) {
    QStringList from;
    for (int i = 0; i < 1000; ++i)
        from << QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
    QStringList to = from;
    to.insert(500, QStringLiteral("00499a"));
    int asked = 0;
    const auto steps = SortedListDiff(from, to, [&](const QString& a, const QString& b) {
        ++asked;
        return a < b;
    });
    EXPECT_EQ(Applied(from, steps, to), to);
    EXPECT_LE(asked, 2);
}

} // namespace
} // namespace vantro
