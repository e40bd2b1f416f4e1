// The title editing command: its input box, its two messages and the title written at once.

#include "titles/edit_title.h"

#include "common/app_identity.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantro {
using namespace Qt::StringLiterals;
namespace {

using testing::DiskHost;

class EditTitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.store.committed.insert({CustomCaptionsSection, u"smb.nes"_s}, u"Super Mario"_s);
        LoadCustomCaptions(*table, {u"smb.nes"_s, u"zelda.nes"_s}, fake.host);
    }

    DiskHost fake;
    // The fixture's table is reused by the looped cases below, so each refused case must leave it
    // as loaded.
    std::unique_ptr<CustomCaptions> table = std::make_unique<CustomCaptions>();
};

TEST_F(EditTitleTest, AnAcceptedTitleReplacesTheCaptionAndIsStoredAtOnce) {
    fake.dialogs.answerInput(u"  Super Mario Bros.  "_s);

    // The entry is chosen by its current title, yet the prompt names its file, and the box opens
    // with the current title as its default text.
    const std::optional<QString> result = EditTitle(*table, u"Super Mario"_s, fake.host);

    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    const testing::BoxCall& box = fake.dialogs.calls[0];
    EXPECT_EQ(box.kind, testing::BoxCall::Kind::Input);
    EXPECT_EQ(box.prompt, u"Enter new title for: smb.nes"_s);
    EXPECT_EQ(box.title, u"Edit Title"_s);
    EXPECT_EQ(box.defaultText, u"Super Mario"_s);

    EXPECT_EQ(result, u"Super Mario Bros."_s);
    EXPECT_EQ((*table)[0].Caption, u"Super Mario Bros."_s);
    EXPECT_EQ((*table)[1].Caption, u"zelda.nes"_s);
    EXPECT_EQ(fake.store.value(CustomCaptionsSection, u"smb.nes"_s), u"Super Mario Bros."_s);
    // One commit proves the title is written at once rather than left pending.
    EXPECT_EQ(fake.store.commits, 1);

    // A reload reads the new title back.
    LoadCustomCaptions(*table, {u"smb.nes"_s, u"zelda.nes"_s}, fake.host);
    EXPECT_EQ((*table)[0].Caption, u"Super Mario Bros."_s);
}

TEST_F(EditTitleTest, RefusedAnswersChangeNothing) {
    struct Case {
        const char* what;
        QString answer;
        QStringList messages;
    };
    // Titles are compared ignoring letter case: "super mario" clashes with the entry's own title,
    // and "ZELDA.NES" clashes with zelda.nes, so both get this message. " Super Mario " trims to
    // the exact current title and is refused silently.
    const QString exists = u"Cannot rename, the caption already exists!"_s;
    const std::vector<Case> cases{
        {"cancelled", QString(), {}},
        {"cleared", u"   "_s, {}},
        {"unchanged", u" Super Mario "_s, {}},
        {"letter case only", u"super mario"_s, {exists}},
        {"another file's title", u"ZELDA.NES"_s, {exists}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh host per case gives each case empty dialog calls and zero commits, so the counts
        // below belong to that case alone.
        DiskHost host;
        host.dialogs.answerInput(c.answer);
        // One Ok is queued for each expected message, so the scripted dialogs answer exactly the
        // boxes the case allows.
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            host.dialogs.answerMessage(host::BoxResult::Ok);

        EXPECT_EQ(EditTitle(*table, u"Super Mario"_s, host.host), std::nullopt);

        EXPECT_EQ(host.dialogs.messagePrompts(), c.messages);
        for (const testing::BoxCall& call : host.dialogs.calls)
            if (call.kind == testing::BoxCall::Kind::Message) {
                EXPECT_EQ(call.style, 0);
                EXPECT_EQ(call.title, AppTitle);
            }
        EXPECT_EQ((*table)[0].Caption, u"Super Mario"_s);
        EXPECT_EQ(host.store.commits, 0);
        // A refused answer also leaves nothing pending, not just nothing committed.
        EXPECT_TRUE(host.store.pending.isEmpty());
    }
}

// The table may change while the input box is open (its event loop runs); the title goes to the
// ROM that was chosen, found again by its exact name, and to nothing when it has left the table.
TEST_F(EditTitleTest, TheTitleGoesToTheChosenRomWhereverItIsAfterTheBox) {
    struct Case {
        const char* what;
        QStringList listedMeanwhile;
        std::optional<int> entryAfter; ///< where smb.nes is afterwards; nothing: it has gone
    };
    const std::vector<Case> cases{
        {"a ROM listed before it", {u"metroid.nes"_s, u"smb.nes"_s, u"zelda.nes"_s}, 1},
        {"another ROM gone", {u"smb.nes"_s}, 0},
        {"the chosen ROM gone", {u"zelda.nes"_s}, std::nullopt},
        {"another case of its name only", {u"SMB.nes"_s, u"zelda.nes"_s}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiskHost host;
        host.store.committed.insert({CustomCaptionsSection, u"smb.nes"_s}, u"Super Mario"_s);
        LoadCustomCaptions(*table, {u"smb.nes"_s, u"zelda.nes"_s}, host.host);
        // The hook runs when the input box appears and reloads the table with a new listing, as if
        // the folder changed while the box was open.
        host.dialogs.onBox = [&](const testing::BoxCall&) {
            LoadCustomCaptions(*table, c.listedMeanwhile, host.host);
        };
        host.dialogs.answerInput(u"Mario"_s);

        const std::optional<QString> result = EditTitle(*table, u"Super Mario"_s, host.host);

        if (c.entryAfter) {
            EXPECT_EQ(result, u"Mario"_s);
            // In the first case metroid.nes pushes smb.nes to entry 1, so the title must follow
            // the file name rather than the old index.
            EXPECT_EQ((*table)[std::size_t(*c.entryAfter)].Caption, u"Mario"_s);
            EXPECT_EQ(host.store.value(CustomCaptionsSection, u"smb.nes"_s), u"Mario"_s);
        } else {
            EXPECT_EQ(result, std::nullopt);
            EXPECT_EQ(host.store.commits, 0);
        }
        // The store keeps exactly one key in every case: smb.nes, either rewritten or still
        // holding its committed "Super Mario". This holds even for "SMB.nes", whose name matches
        // only when letter case is ignored.
        EXPECT_EQ(host.store.count(CustomCaptionsSection), 1);
        EXPECT_FALSE(host.store.value(CustomCaptionsSection, QString()).has_value());
        for (const QString& other : c.listedMeanwhile) {
            if (other != u"smb.nes"_s) {
                EXPECT_FALSE(host.store.value(CustomCaptionsSection, other).has_value());
            }
        }
    }
}

TEST_F(EditTitleTest, NothingChosenAsksForAChoice) {
    fake.dialogs.answerMessage(host::BoxResult::Ok);
    EXPECT_EQ(EditTitle(*table, std::nullopt, fake.host), std::nullopt);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].prompt, u"Please click a file and try again!"_s);
    EXPECT_EQ(fake.dialogs.calls[0].style, 0);
    EXPECT_EQ(fake.dialogs.calls[0].title, AppTitle);
}

TEST_F(EditTitleTest, AnUnknownTitleShowsNothing) {
    EXPECT_EQ(EditTitle(*table, u"Metroid"_s, fake.host), std::nullopt);
    EXPECT_TRUE(fake.dialogs.calls.empty());
}

TEST_F(EditTitleTest, AStoreThatCannotBeWrittenWarnsAndKeepsTheNewTitle) {
    fake.store.failCommit = true;
    // The Ok answers the warning that follows the failed commit.
    fake.dialogs.answerInput(u"Mario"_s).answerMessage(host::BoxResult::Ok);

    EXPECT_EQ(EditTitle(*table, u"Super Mario"_s, fake.host), u"Mario"_s);

    EXPECT_EQ((*table)[0].Caption, u"Mario"_s);
    ASSERT_EQ(fake.dialogs.calls.size(), 2u);
    // The warning uses style 48, unlike the style 0 of the other messages, and it names the
    // store's location.
    EXPECT_EQ(fake.dialogs.calls[1].style, 48);
    EXPECT_TRUE(fake.dialogs.calls[1].prompt.contains(fake.store.location()));
    // Both queued answers were consumed, so exactly the input box and the warning were shown.
    EXPECT_TRUE(fake.dialogs.allAnswersUsed());
}

} // namespace
} // namespace vantro
