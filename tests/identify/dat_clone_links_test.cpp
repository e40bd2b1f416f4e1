// The parent/clone links of a DAT's games in both forms: each ROM's parent, followed to the top,
// and whether the DAT links clones at all.

#include "identify/dat_file.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace vantro {
namespace {

using namespace Qt::StringLiterals;

// Each ROM as "game > parent", in the order read.
QString Parents(const QList<DatRom>& roms) {
    // Each ROM gives one "game > parent" entry, so a game with two ROMs appears twice. A ROM
    // without a parent ends in " > " with nothing after it, which is why the expected strings hold
    // two spaces before a bar. For example, X (USA) with no parent followed by X (Europe) under X
    // (USA) joins to "X (USA) >  | X (Europe) > X (USA)".
    QStringList parents;
    for (const DatRom& rom : roms)
        parents << rom.game + u" > "_s + rom.parent;
    return parents.join(u" | "_s);
}

// A game of the XML form with one ROM; `links` are its attributes other than its name.
QByteArray XmlGame(const QByteArray& name, const QByteArray& links = {}) {
    // The ROM takes the game's name with ".nes" added. `links` is spliced in after a space, so an
    // empty `links` leaves only a harmless space before ">".
    return "<game name=\"" + name + "\" " + links + "><rom name=\"" + name + ".nes\"/></game>\n";
}

// Wraps the games in a datafile root with a header naming "System". No expected string here
// includes the system, so the header is there only to make the text a full DAT.
QByteArray Xml(const QByteArray& games) {
    return "<datafile><header><name>System</name></header>\n" + games + "</datafile>\n";
}

// The cases show the linking rules. An id found among the games wins over cloneof, and an unknown
// id falls back to cloneof. A game naming itself has no parent. A parent the DAT leaves out still
// counts. Chains collapse to their top, and in a circle the member read first is the top.
TEST(ReadDat, FollowsParentCloneLinksToTheTop) {
    const struct {
        const char* what;
        QByteArray text;
        QString parents;
        // In every case here this is true exactly when at least one ROM ends with a non-empty
        // parent.
        bool linksClones;
    } cases[] = {
        {"XML: cloneof names the parent",
         Xml(XmlGame("X (USA)") + XmlGame("X (Europe)", "cloneof=\"X (USA)\"")),
         u"X (USA) >  | X (Europe) > X (USA)"_s, true},
        {"XML: cloneofid names the parent's id, the clone written first",
         Xml(XmlGame("X (Europe)", "id=\"0002\" cloneofid=\"0001\"") +
             XmlGame("X (USA)", "id=\"0001\"")),
         u"X (Europe) > X (USA) | X (USA) > "_s, true},
        {"XML: an id that names a game wins over cloneof",
         Xml(XmlGame("Z", "id=\"1\"") + XmlGame("Y") +
             XmlGame("C", "cloneof=\"Y\" cloneofid=\"1\"")),
         u"Z >  | Y >  | C > Z"_s, true},
        {"XML: an id that no game has, then cloneof",
         Xml(XmlGame("Y") + XmlGame("C", "cloneof=\"Y\" cloneofid=\"9\"")), u"Y >  | C > Y"_s,
         true},
        {"XML: an id that no game has is no parent",
         Xml(XmlGame("A", "id=\"1\" cloneofid=\"9\"") + XmlGame("B", "id=\"2\"")), u"A >  | B > "_s,
         false},
        {"XML: a game named by itself, by name or by id, is no parent",
         Xml(XmlGame("A", "cloneof=\"A\"") + XmlGame("B", "id=\"7\" cloneofid=\"7\"")),
         u"A >  | B > "_s, false},
        {"XML: a parent that the DAT leaves out is still the parent",
         Xml(XmlGame("X (Europe)", "cloneof=\"X (Japan)\"") +
             XmlGame("X (USA)", "cloneof=\"X (Japan)\"")),
         u"X (Europe) > X (Japan) | X (USA) > X (Japan)"_s, true},
        {"XML: a chain, through a game without ROMs, with a game of two ROMs",
         Xml("<game name=\"A\" cloneof=\"B\"><rom name=\"a1\"/><rom name=\"a2\"/></game>\n"
             "<game name=\"B\" cloneof=\"C\"/>\n" +
             XmlGame("C") + XmlGame("D", "cloneof=\"A\"")),
         u"A > C | A > C | C >  | D > C"_s, true},
        {"XML: a circle's top is its member read first, also for a game leading to it",
         Xml(XmlGame("Lead", "cloneof=\"A\"") + XmlGame("B", "cloneof=\"A\"") +
             XmlGame("A", "cloneof=\"B\"")),
         u"Lead > B | B >  | A > B"_s, true},
        {"XML: a circle of ids",
         Xml(XmlGame("A", "id=\"1\" cloneofid=\"3\"") + XmlGame("B", "id=\"2\" cloneofid=\"1\"") +
             XmlGame("C", "id=\"3\" cloneofid=\"2\"")),
         u"A >  | B > A | C > A"_s, true},
        {"XML: no links", Xml(XmlGame("A (USA)") + XmlGame("A (Europe)")),
         u"A (USA) >  | A (Europe) > "_s, false},
        {"text: cloneof names the parent",
         R"d(game ( name "X (Europe)" cloneof "X (USA)" rom ( name e ) )
             game ( name "X (USA)" rom ( name u ) ))d",
         u"X (Europe) > X (USA) | X (USA) > "_s, true},
        {"text: cloneofid and id, written after the ROMs",
         R"d(game ( rom ( name e ) name E cloneofid 2 )
             game ( rom ( name u ) id 2 name U ))d",
         u"E > U | U > "_s, true},
        {"text: a chain and a circle",
         R"d(game ( name A cloneof B rom ( name a ) ) game ( name B cloneof C rom ( name b ) )
             game ( name C rom ( name c ) ) game ( name P cloneof Q rom ( name p ) )
             game ( name Q cloneof P rom ( name q ) ))d",
         u"A > C | B > C | C >  | P >  | Q > P"_s, true},
        {"text: the games of one name are one game, with the first link one of them writes",
         R"d(game ( name P ) game ( name C cloneof P rom ( name c ) )
             game ( name P cloneof Q rom ( name p ) ) game ( name P cloneof C rom ( name p2 ) )
             game ( name Q rom ( name q ) ))d",
         u"C > Q | P > Q | P > Q | Q > "_s, true},
        {"text: a name linked to itself through a game of the same name is no link",
         R"d(game ( name S rom ( name s1 ) ) game ( name O cloneof S rom ( name o ) )
             game ( name S cloneof O rom ( name s2 ) ))d",
         u"S >  | O > S | S > "_s, true},
        {"text: a links key whose value is a group is skipped",
         "game ( name A cloneof ( B ) rom ( name a ) ) game ( name B rom ( name b ) )",
         u"A >  | B > "_s, false},
    };
    // Each DAT is read through ReadDat, which picks the form, so XML and text cases share one
    // loop.
    for (const auto& c : cases) {
        const DatContents contents = ReadDat(c.text);
        // A DAT with a problem gives no meaningful ROMs, so the test stops there and names the
        // case.
        ASSERT_FALSE(contents.problem) << c.what << ": " << contents.problem->message.toStdString();
        // Both sides are converted to std::string so that a mismatch prints the two joined lists
        // as text.
        EXPECT_EQ(Parents(contents.roms).toStdString(), c.parents.toStdString()) << c.what;
        EXPECT_EQ(contents.linksClones, c.linksClones) << c.what;
    }
}

// A circle that one walk enters far from its first member, and a long chain, end with the same
// tops whatever the length.
TEST(ReadDat, LongChainsAndCirclesEndWithOneTop) {
    // 2000 games make the chain 1999 links long, so the walk from G1999 crosses every game before
    // it reaches G0.
    constexpr int Games = 2000;
    QByteArray chain;
    QByteArray circle;
    // Traced for i = 1999: the chain links G1999 to G1998, and the circle links it to G((1999 + 1)
    // % 2000), which is G0, closing the circle.
    for (int i = 0; i < Games; ++i) {
        const QByteArray name = "G" + QByteArray::number(i);
        // G0 is the top of the chain; each later game names the one before it.
        chain +=
            XmlGame(name, i == 0 ? QByteArray() : "cloneof=\"G" + QByteArray::number(i - 1) + '"');
        // Each game names the next, the last the first: a circle whose first member is G0.
        circle += XmlGame(name, "cloneof=\"G" + QByteArray::number((i + 1) % Games) + '"');
    }
    // In the chain G0 has no cloneof. In the circle G0 is the member read first. Either way G0 is
    // the top, although the walk from G1 enters the circle at G2, far from G0.
    for (const QByteArray& games : {chain, circle}) {
        const DatContents contents = ReadDat(Xml(games));
        ASSERT_EQ(contents.roms.size(), Games);
        EXPECT_TRUE(contents.linksClones);
        // G0, read first, is the top in both DATs and so has no parent of its own.
        EXPECT_EQ(contents.roms.front().parent, QString());
        // ASSERT stops at the first wrong ROM instead of printing up to 1999 failures.
        for (const DatRom& rom : contents.roms.sliced(1))
            ASSERT_EQ(rom.parent, u"G0"_s) << rom.game.toStdString();
    }
}

} // namespace
} // namespace vantro
