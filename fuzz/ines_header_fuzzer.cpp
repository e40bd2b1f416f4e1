// libFuzzer target for the iNES header reader (ParseInesHeader, InesInconsistency,
// DescribeRomFile).
//
// The input is a file's first bytes; its size is the input's size, or, when the input holds more
// than a header, a size taken from the bytes after the header (so sizes far beyond the input
// are tried too). Besides crashes and undefined behaviour, which the sanitizers report, each
// input is checked against these properties:
//
// 1. Only the first 16 bytes count: the reading of the whole input equals that of its first 16.
// 2. The kind follows the mark: no "NES" 0x1A at the start is NotInes; the mark in fewer than
//    16 bytes is CutShort; otherwise a header.
// 3. The fields stay in their ranges: the mapper fits 4 bits in an archaic header, 8 in iNES
//    and 12 in NES 2.0; only NES 2.0 has a submapper (4 bits); only an archaic header lacks
//    the TV system.
// 4. A header that fits a file size fits every larger one, and one that needs more than the
//    file holds says so at that size.
// 5. The description is never empty, names the inconsistency when there is one, and says
//    "No iNES header" exactly for other files.
//
// Any broken property aborts, which libFuzzer reports as a crash with the input.

#include "roms/ines_header.h"

#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void fail(const char* property) {
    std::fprintf(stderr, "iNES header property broken: %s\n", property);
    std::abort();
}

void check(bool holds, const char* property) {
    if (!holds)
        fail(property);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantro::InesReading;
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    qint64 fileSize = bytes.size();
    if (bytes.size() >= vantro::InesHeaderSize + 8) {
        std::uint64_t raw = 0;
        std::memcpy(&raw, data + vantro::InesHeaderSize, sizeof raw);
        fileSize = static_cast<qint64>(raw & std::uint64_t(std::numeric_limits<qint64>::max()));
    }

    const InesReading reading = vantro::ParseInesHeader(bytes);

    // 1.
    const InesReading head = vantro::ParseInesHeader(bytes.first(qMin<qsizetype>(16, size)));
    check(head.kind == reading.kind && head.header == reading.header, "only 16 bytes count");

    // 2.
    const bool marked = bytes.size() >= 4 && bytes.first(4) == QByteArrayView("NES\x1A");
    const InesReading::Kind expected = !marked             ? InesReading::Kind::NotInes
                                       : bytes.size() < 16 ? InesReading::Kind::CutShort
                                                           : InesReading::Kind::Header;
    check(reading.kind == expected, "kind follows the mark");

    const QString text = vantro::DescribeRomFile(bytes, fileSize);
    check(!text.isEmpty(), "a description");
    check(text.endsWith(QStringLiteral("No iNES header")) == !marked, "No iNES header");
    if (reading.kind != InesReading::Kind::Header)
        return 0;

    // 3.
    const vantro::InesHeader& h = reading.header;
    switch (h.format) {
    case vantro::InesFormat::Archaic:
        check(h.mapper < 16 && !h.submapper && !h.tvSystem, "archaic ranges");
        break;
    case vantro::InesFormat::Ines:
        check(h.mapper < 256 && !h.submapper && h.tvSystem, "iNES ranges");
        break;
    case vantro::InesFormat::Nes2:
        check(h.mapper < 4096 && h.submapper && *h.submapper < 16 && h.tvSystem, "NES 2.0 ranges");
        break;
    }
    check(h.mapper >= 0, "mapper not negative");

    // 4. and 5.
    constexpr qint64 Largest = std::numeric_limits<qint64>::max();
    const auto problem = vantro::InesInconsistency(h, fileSize);
    if (!problem && fileSize < Largest)
        check(!vantro::InesInconsistency(h, fileSize + 1), "a larger file fits too");
    if (h.prgRomBytes != 0 && h.prgRomBytes < std::uint64_t(Largest - 16) &&
        std::uint64_t(fileSize) < 16 + h.prgRomBytes)
        check(problem.has_value(), "a file too small is inconsistent");
    check(text.startsWith(QStringLiteral("Inconsistent header: ")) == problem.has_value(),
          "the description names the inconsistency");
    if (problem)
        check(text.contains(*problem), "the description gives the reason");
    return 0;
}
