#include "identify/rom_hashes.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace vantro {
namespace {

// `count` bytes of a fixed pattern that repeats only every 64 KiB.
QByteArray Pattern(qsizetype count, int seed) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i)
        bytes[i] = char(((i * 31 + seed) ^ (i >> 8)) & 0xFF);
    return bytes;
}

QByteArray Header(QByteArrayView rest) {
    return QByteArray("NES\x1A", 4) + rest.toByteArray();
}

HashedBytes Hashed(qint64 size, quint32 crc, const char* sha1Hex) {
    return {size, crc, QByteArray::fromHex(sha1Hex)};
}

struct KnownHashes {
    const char* name;
    QByteArray bytes;
    HashedBytes whole;
    std::optional<HashedBytes> withoutHeader;
};

// Expected values from Python's hashlib and zlib over the same bytes; the NES ROM's also from
// `sha1sum` and `crc32` over it written to files.
TEST(HashRom, GivesTheKnownHashesOfBothForms) {
    const std::vector<KnownHashes> cases = {
        {"empty", {}, Hashed(0, 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"), {}},
        {"abc", "abc", Hashed(3, 0x352441c2, "a9993e364706816aba3e25717850c26c9cd0d89d"), {}},
        {"an iNES header and nothing else", Header(QByteArray(12, '\0')),
         Hashed(16, 0xce09a048, "06bb0a277114485cd061edeb555834a666dafb03"),
         Hashed(0, 0, "da39a3ee5e6b4b0d3255bfef95601890afd80709")},
        {"15 bytes of an iNES header: no header",
         Header(QByteArray(11, '\0')),
         Hashed(15, 0x672ea751, "322327dffa1f64a9b20657ef69b9a6a1a8f6e1cb"),
         {}},
        {"NES and 0x1B: no header",
         QByteArray("NES\x1B", 4) + Pattern(100, 1),
         Hashed(104, 0x7a430b5c, "10085b8e5eafe75cdbb677f89ed5c461c56038b0"),
         {}},
        {"a NES ROM", Header(QByteArray("\x02\x01", 2) + QByteArray(10, '\0')) + Pattern(40960, 3),
         Hashed(40976, 0x67bc75a7, "ed66d0988344f312a07a61e4929ac5bcba4ed3bb"),
         Hashed(40960, 0x9961503b, "72b80dba009ee4e072ab6ea729324c5478712a03")},
        {"no header, three slices and a bit",
         Pattern(3 * 16384 + 5, 5),
         Hashed(49157, 0xc4647c92, "9adaba949309910f09974bb822f044faf937eb37"),
         {}},
        {"header, three slices and a bit", Header(Pattern(12 + 3 * 16384 + 5, 9)),
         Hashed(49173, 0x3a7da7bd, "e5f77c47b48527e5729b55d2319844ea9e68ef69"),
         Hashed(49157, 0x19e814ed, "0b84b5dc07d045f6572eed2ce262374268ccf82b")},
    };
    for (const KnownHashes& known : cases) {
        SCOPED_TRACE(known.name);
        const RomHashes hashes = HashRom(known.bytes);
        EXPECT_EQ(hashes.whole, known.whole);
        EXPECT_EQ(hashes.withoutHeader, known.withoutHeader);
    }
}

// The SHA-1 of a headered ROM's whole bytes is computed only when asked for by their size and
// CRC32; the SHA-1 of the ROM's identity (the bytes after the header, or all of them without
// one) always, and without asking.
TEST(HashRom, ComputesTheWholeSha1OfAHeaderedRomOnlyWhenWanted) {
    const QByteArray headered =
        Header(QByteArray("\x02\x01", 2) + QByteArray(10, '\0')) + Pattern(40960, 3);
    const QByteArray plain = Pattern(3 * 16384 + 5, 5);
    const RomHashes all = HashRom(headered);
    const struct {
        const char* name;
        QByteArray bytes;
        bool wanted;
        bool expectAsked;
        bool expectWholeSha1;
    } cases[] = {
        {"headered, not wanted", headered, false, true, false},
        {"headered, wanted", headered, true, true, true},
        {"no header: never asked", plain, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<qint64, quint32>> asked;
        const RomHashes hashes = HashRom(c.bytes, [&](qint64 size, quint32 crc32) {
            asked.emplace_back(size, crc32);
            return c.wanted;
        });
        const RomHashes full = HashRom(c.bytes);
        EXPECT_EQ(hashes.withoutHeader, full.withoutHeader);
        EXPECT_EQ(hashes.whole.size, full.whole.size);
        EXPECT_EQ(hashes.whole.crc32, full.whole.crc32);
        EXPECT_EQ(hashes.whole.sha1, c.expectWholeSha1 ? full.whole.sha1 : QByteArray());
        const decltype(asked) expectAsked =
            c.expectAsked ? decltype(asked){{full.whole.size, full.whole.crc32}}
                          : decltype(asked){};
        EXPECT_EQ(asked, expectAsked);
    }
    EXPECT_EQ(all.whole.sha1.size(), 20);
}

// Threads that hash at the same time share OpenSSL's SHA-1 and must not disturb each other.
TEST(HashRom, GivesTheSameHashesOnSeveralThreadsAtOnce) {
    std::array<QByteArray, 4> roms;
    std::array<RomHashes, 4> expected;
    for (int i = 0; i < 4; ++i) {
        roms[i] = Header(Pattern(128 * 1024 + i, i));
        expected[i] = HashRom(roms[i]);
    }
    std::array<int, 4> mismatches{};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 200; ++round)
                mismatches[i] += HashRom(roms[(i + round) % 4]) != expected[(i + round) % 4];
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, (std::array<int, 4>{}));
}

} // namespace
} // namespace vantro
