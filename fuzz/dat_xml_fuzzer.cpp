// libFuzzer target for the XML DAT reader (ReadXmlDat).
//
// Besides crashes, hangs, leaks and undefined behaviour, which the sanitizers report, each input
// is checked against these properties:
//
// 1. A DAT with a problem gives no ROMs, and the problem's line lies in the input; every ROM's
//    size is -1 or more and its SHA-1 empty or 20 bytes; a game's parent is never itself nor a
//    game with a parent, and the games of one name have one parent.
// 2. What was read survives writing and reading again: the ROMs written as a datafile with
//    QXmlStreamWriter, under a header of the same name, each game with its parent as `cloneof`,
//    read back as the same ROMs, with no problem, and link clones as they did. A value cut
//    short, a hash misread, a link not followed to its top, or text the reader gives but XML
//    cannot hold breaks it.
//
// Any broken property aborts, which libFuzzer reports as a crash with the input.

#include "dat_fuzz_checks.h"

#include <QXmlStreamWriter>

#include <cstdint>

namespace {

using vantro::DatContents;
using vantro::DatRom;
using vantro::fuzz::Check;

QByteArray WrittenAsXml(const QList<DatRom>& roms) {
    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("datafile"));
    // Every ROM of a DAT carries the header's name as its system.
    if (!roms.isEmpty() && !roms.front().system.isEmpty()) {
        xml.writeStartElement(QStringLiteral("header"));
        xml.writeTextElement(QStringLiteral("name"), roms.front().system);
        xml.writeEndElement();
    }
    for (const DatRom& rom : roms) {
        xml.writeStartElement(QStringLiteral("game"));
        xml.writeAttribute(QStringLiteral("name"), rom.game);
        if (!rom.parent.isEmpty())
            xml.writeAttribute(QStringLiteral("cloneof"), rom.parent);
        xml.writeEmptyElement(QStringLiteral("rom"));
        xml.writeAttribute(QStringLiteral("name"), rom.name);
        if (rom.size >= 0)
            xml.writeAttribute(QStringLiteral("size"), QString::number(rom.size));
        if (rom.crc32)
            xml.writeAttribute(QStringLiteral("crc"), QString::number(*rom.crc32, 16));
        if (!rom.sha1.isEmpty())
            xml.writeAttribute(QStringLiteral("sha1"), QString::fromLatin1(rom.sha1.toHex()));
        if (!rom.status.isEmpty())
            xml.writeAttribute(QStringLiteral("status"), rom.status);
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const DatContents contents = vantro::ReadXmlDat(bytes);

    // 1.
    vantro::fuzz::CheckContents(contents, bytes.count('\n') + bytes.count('\r') + 1);

    // 2.
    if (!contents.problem) {
        const DatContents reread = vantro::ReadXmlDat(WrittenAsXml(contents.roms));
        Check(!reread.problem, "the ROMs read, written as XML, can be read");
        Check(reread.skipped.isEmpty(), "the ROMs read, written again, leave none out");
        vantro::fuzz::CheckReadBack(contents, reread);
    }
    return 0;
}
