// The filter between a ROM list's model and its view: which rows it shows, and that the view's
// current row follows the filter and the source's changes.
#include "app/lists/list_filter_model.h"

#include <QAbstractItemModelTester>
#include <QStringListModel>

#include <gtest/gtest.h>

using namespace vantro;

namespace {

class FilterModel : public ::testing::Test {
protected:
    QStringListModel source{{QStringLiteral("Super Mario.nes"), QStringLiteral("mario KART.nes"),
                             QStringLiteral("Zelda.nes"), QStringLiteral("Metroid.NES"),
                             QStringLiteral("Ärger.nes"), QStringLiteral("Mega Man.fam")}};
    ListFilterModel filter;
    std::unique_ptr<QAbstractItemModelTester> tester;

    void SetUp() override {
        filter.setSourceModel(&source);
        tester = std::make_unique<QAbstractItemModelTester>(
            &filter, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    QStringList shown() const {
        QStringList texts;
        for (int row = 0; row < filter.rowCount(); ++row)
            texts << filter.index(row, 0).data().toString();
        return texts;
    }
    /// The source's texts that contain `text` ignoring case, counted the plain way.
    QStringList expected(const QString& text) const {
        QStringList texts;
        for (const QString& t : source.stringList())
            if (t.contains(text, Qt::CaseInsensitive))
                texts << t;
        return texts;
    }
};

} // namespace

TEST_F(FilterModel, ShowsTheRowsThatContainTheTextIgnoringCaseAsTheTextGrowsAndShrinks) {
    EXPECT_EQ(shown(), source.stringList());
    // Growing texts search the rows shown so far; others search all: both give the plain answer.
    for (const char* text : {"m", "ma", "mar", "mario", "mario ", "ario", "A", "ä", "ÄRG", "",
                             ".NES", "es", "xyz", "xyzw", "o", "a"}) {
        SCOPED_TRACE(text);
        filter.setFilterText(QString::fromUtf8(text));
        EXPECT_EQ(shown(), expected(QString::fromUtf8(text)));
        EXPECT_EQ(filter.isFiltering(), *text != '\0');
        for (int row = 0; row < filter.rowCount(); ++row)
            EXPECT_EQ(filter.proxyRow(filter.sourceRow(row)), row);
    }
}

TEST_F(FilterModel, TheViewsCurrentRowFollowsTheFilterOrGoesWhenFilteredOut) {
    QPersistentModelIndex zelda = filter.index(2, 0);
    QPersistentModelIndex metroid = filter.index(3, 0);
    filter.setFilterText(QStringLiteral("e"));
    ASSERT_TRUE(zelda.isValid());
    EXPECT_EQ(zelda.data().toString(), QStringLiteral("Zelda.nes"));
    EXPECT_EQ(filter.sourceRow(zelda.row()), 2);
    filter.setFilterText(QStringLiteral("zel"));
    EXPECT_EQ(zelda.row(), 0);
    EXPECT_FALSE(metroid.isValid());
    filter.setFilterText(QString());
    EXPECT_EQ(zelda.row(), 2);
}

TEST_F(FilterModel, RowsAddedRemovedOrChangedInTheSourceWhileFiltering) {
    filter.setFilterText(QStringLiteral("mario"));
    QPersistentModelIndex kart = filter.index(1, 0);
    ASSERT_EQ(kart.data().toString(), QStringLiteral("mario KART.nes"));

    source.insertRows(0, 2);
    source.setData(source.index(0), QStringLiteral("Dr. Mario.nes"));
    source.setData(source.index(1), QStringLiteral("Tetris.nes"));
    // Rows inserted empty and named afterwards show at the next filtering.
    EXPECT_EQ(shown(),
              QStringList({QStringLiteral("Super Mario.nes"), QStringLiteral("mario KART.nes")}));
    filter.setFilterText(QStringLiteral("mari"));
    EXPECT_EQ(shown(), expected(QStringLiteral("mari")));
    EXPECT_EQ(kart.data().toString(), QStringLiteral("mario KART.nes"));

    source.removeRows(0, 3); // Dr. Mario, Tetris, Super Mario
    EXPECT_EQ(shown(), QStringList{QStringLiteral("mario KART.nes")});
    EXPECT_EQ(kart.row(), 0);
    EXPECT_EQ(filter.sourceRow(0), 0);

    // A shown row renamed stays shown until the text changes; its new text then counts.
    source.setData(source.index(0), QStringLiteral("Kart.nes"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Kart.nes")});
    filter.setFilterText(QStringLiteral("mario"));
    EXPECT_TRUE(shown().isEmpty());
    filter.setFilterText(QStringLiteral("kart"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Kart.nes")});

    source.setStringList({QStringLiteral("Kart 2"), QStringLiteral("Other")});
    EXPECT_EQ(shown(), QStringList{QStringLiteral("Kart 2")});
}

TEST_F(FilterModel, PassesTheSourcesChangesThroughWhenNotFiltering) {
    source.insertRows(1, 1);
    source.setData(source.index(1), QStringLiteral("New.nes"));
    EXPECT_EQ(shown(), source.stringList());
    source.removeRows(0, 2);
    EXPECT_EQ(shown(), source.stringList());
    // The folded texts kept since the last filtering follow the changes too.
    filter.setFilterText(QStringLiteral("z"));
    filter.setFilterText(QString());
    source.insertRows(0, 1);
    source.setData(source.index(0), QStringLiteral("Zanac.nes"));
    filter.setFilterText(QStringLiteral("z"));
    EXPECT_EQ(shown(), expected(QStringLiteral("z")));
}

// Rows grouped into lines: a group shows as its line wherever one of its rows passes the text and
// the row rule, ranked by its best row; rows of their own show as before.
TEST_F(FilterModel, GroupsShowAsTheirLineForAnyOfTheirRows) {
    // Super Mario.nes and mario KART.nes are one game (line: mario KART), Zelda.nes and
    // Metroid.NES another (line: Zelda); the rest stand alone.
    const std::vector<ListFilterModel::LineOf> of = {{0, false}, {0, true}, {1, true},
                                                     {1, false}, {},        {}};
    filter.setLines([&of](int row) { return of[std::size_t(row)]; });
    EXPECT_TRUE(filter.isFiltering());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("mario KART.nes"), QStringLiteral("Zelda.nes"),
                                    QStringLiteral("Ärger.nes"), QStringLiteral("Mega Man.fam")}));
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"super", {QStringLiteral("mario KART.nes")}}, // a hidden row shows its line
        {"metroid", {QStringLiteral("Zelda.nes")}},    // likewise
        {"me", {QStringLiteral("Zelda.nes"), QStringLiteral("Mega Man.fam")}},
        {"nes",
         {QStringLiteral("mario KART.nes"), QStringLiteral("Zelda.nes"),
          QStringLiteral("Ärger.nes")}},
        {"xyz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        filter.setFilterText(QString::fromUtf8(c.text));
        EXPECT_EQ(shown(), c.lines);
    }
    filter.setFilterText(QString());

    // The row rule keeps a group when it keeps any of its rows, ranked by the best of them.
    const std::vector<qint64> rank = {50, 1, 2, 0, 0, 10};
    filter.setRowRule({[&rank](int row) { return rank[std::size_t(row)] > 0; },
                       [&rank](int row) { return rank[std::size_t(row)]; }});
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("mario KART.nes"),
                                    QStringLiteral("Mega Man.fam"), QStringLiteral("Zelda.nes")}));
    filter.setRowRule({});

    // The view's current row stays on its line while the lines change; a line that is no longer
    // listed leaves its group showing its first row, not nothing.
    QPersistentModelIndex zelda = filter.index(1, 0);
    ASSERT_EQ(zelda.data().toString(), QStringLiteral("Zelda.nes"));
    std::vector<ListFilterModel::LineOf> changed = {{0, false}, {0, false}, {1, true},
                                                    {1, false}, {1, false}, {}};
    filter.setLines([&changed](int row) { return changed[std::size_t(row)]; });
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("Super Mario.nes"), QStringLiteral("Zelda.nes"),
                                    QStringLiteral("Mega Man.fam")}));
    EXPECT_EQ(zelda.data().toString(), QStringLiteral("Zelda.nes"));

    // Off again: every row.
    filter.setLines({});
    EXPECT_FALSE(filter.isFiltering());
    EXPECT_EQ(shown(), source.stringList());
    EXPECT_EQ(zelda.row(), 2);
}
