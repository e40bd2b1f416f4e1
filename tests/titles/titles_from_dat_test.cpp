// Titles named from the DAT: only titles the user left alone, numbered when taken, stored once.

#include "titles/titles_from_dat.h"

#include "host/file_names.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

using testing::DiskHost;

class TitlesFromDatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The user named b.nes; c.nes has a stored title equal to its file name (not an edit).
        fake.store.committed.insert({CustomCaptionsSection, u"b.nes"_s}, u"My Quest"_s);
        fake.store.committed.insert({CustomCaptionsSection, u"c.nes"_s}, u"c.nes"_s);
        LoadCustomCaptions(*table, files, fake.host);
    }

    std::optional<QString> gameOf(const QString& fileName) const {
        const auto game = games.constFind(fileName);
        return game == games.cend() ? std::nullopt : std::optional<QString>(*game);
    }

    const QStringList files{u"a.nes"_s, u"b.nes"_s, u"c.nes"_s, u"d.nes"_s, u"e.nes"_s};
    QHash<QString, QString> games{{u"a.nes"_s, u"Example Quest (USA)"_s},
                                  {u"b.nes"_s, u"Other Game (USA)"_s},
                                  {u"c.nes"_s, u"example quest (usa)"_s},
                                  {u"e.nes"_s, u"My Quest"_s}};
    DiskHost fake;
    std::unique_ptr<CustomCaptions> table = std::make_unique<CustomCaptions>();
};

TEST_F(TitlesFromDatTest, NamesOnlyUneditedTitlesNumberedAndStoredWithOneCommit) {
    const int named = NameTitlesFromDat(
        *table, [&](const QString& name) { return gameOf(name); }, fake.host);

    EXPECT_EQ(named, 3);
    EXPECT_EQ(TitleListItems(*table),
              QStringList({u"Example Quest (USA)"_s, u"My Quest"_s, u"example quest (usa) (2)"_s,
                           u"d.nes"_s, u"My Quest (2)"_s}));
    EXPECT_EQ(fake.store.commits, 1);
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"a.nes"_s), u"Example Quest (USA)"_s);
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"b.nes"_s), u"My Quest"_s); // untouched
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"e.nes"_s), u"My Quest (2)"_s);
    EXPECT_FALSE(fake.store.value(CustomCaptionsSection, u"d.nes"_s)); // not verified

    // Named titles are no longer file names: a second run names nothing and writes nothing.
    EXPECT_EQ(NameTitlesFromDat(
                  *table, [&](const QString& n) { return gameOf(n); }, fake.host),
              0);
    EXPECT_EQ(fake.store.commits, 1);
    EXPECT_EQ(TitlesNamedText(1), u"1 title was named from the DAT."_s);
    EXPECT_EQ(TitlesNamedText(3), u"3 titles were named from the DAT."_s);
}

// A name that is not valid UTF-8 shows its stray bytes as U+FFFD, which is also its title until
// the user edits it: it is named like its twins, whether its title was stored or not.
TEST_F(TitlesFromDatTest, ANameThatIsNotUtf8IsNamedLikeItsTwins) {
    const QString bad = host::DecodeFileName("bad\xff\xfename.nes");
    const QString stored = host::DecodeFileName("stored\xe9.nes");
    const QString edited = host::DecodeFileName("edited\xe9.nes");
    fake.store.committed.insert({CustomCaptionsSection, stored}, host::DisplayFileName(stored));
    fake.store.committed.insert({CustomCaptionsSection, edited}, u"Mine"_s);
    auto twins = std::make_unique<CustomCaptions>();
    LoadCustomCaptions(*twins, {u"good.nes"_s, bad, stored, edited}, fake.host);
    ASSERT_NE((*twins)[1].Caption, bad); // shown with U+FFFD, unlike its lossless name

    const QString game = u"Idle Demo (World) (PD)"_s;
    const int named = NameTitlesFromDat(
        *twins, [&](const QString&) { return std::optional<QString>(game); }, fake.host);
    EXPECT_EQ(named, 3);
    EXPECT_EQ(TitleListItems(*twins),
              QStringList({game, game + u" (2)"_s, game + u" (3)"_s, u"Mine"_s}));
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, bad), game + u" (2)"_s);
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, edited), u"Mine"_s);
}

TEST_F(TitlesFromDatTest, AStoreThatCannotBeWrittenWarnsOnceAndTheTitlesStillChange) {
    fake.store.failCommit = true;
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    const int named = NameTitlesFromDat(
        *table, [&](const QString& name) { return gameOf(name); }, fake.host);
    EXPECT_EQ(named, 3);
    EXPECT_EQ((*table)[0].Caption, u"Example Quest (USA)"_s);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_TRUE(fake.dialogs.calls[0].prompt.startsWith(u"Vantro could not save the titles"_s))
        << fake.dialogs.calls[0].prompt.toStdString();
}

} // namespace
} // namespace vantro
