// libFuzzer target for the hash cache's reader (HashCache::Deserialize).
//
// An input whose first byte is even is read as it is: a file of any bytes. Otherwise the rest of
// the input is a cache's body, given a header with the right magic, version and checksum, so
// that the reader of the entries is reached and not only the checksum. Besides crashes and
// undefined behaviour, which the sanitizers report, each input is checked against these
// properties:
//
// 1. A cache that was read is not changed, and is written back as the very bytes it was read
//    from: the reader takes exactly what serialize writes.
// 2. A cache that comes out empty is unchanged only when there were no bytes or they were the
//    file of an empty cache: anything else is worth writing over.
//
// Any broken property aborts, which libFuzzer reports as a crash with the input.

#include "identify/hash_cache.h"

#include <QtEndian>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "hash cache property broken: %s\n", property);
        std::abort();
    }
}

// The body `body` behind a header that the reader accepts.
QByteArray WithHeader(QByteArrayView body) {
    QByteArray file("VNTRHASH\1\0\0\0\0\0\0\0", 16);
    qToLittleEndian<quint32>(
        quint32(crc32_z(0, reinterpret_cast<const Bytef*>(body.data()), z_size_t(body.size()))),
        file.data() + 12);
    return file + body.toByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vantro::HashCache;
    const QByteArrayView input(data, static_cast<qsizetype>(size));
    const QByteArray bytes =
        input.isEmpty() || input[0] % 2 == 0 ? input.toByteArray() : WithHeader(input.sliced(1));

    const HashCache cache = HashCache::Deserialize(bytes);
    if (cache.size() == 0) {
        // 2.
        check(cache.changed() != (bytes.isEmpty() || bytes == HashCache().serialize()),
              "an empty cache is changed unless read from nothing or an empty cache");
        return 0;
    }
    // 1.
    check(!cache.changed(), "a cache read is not changed");
    check(cache.serialize() == bytes, "written back as read");
    return 0;
}
