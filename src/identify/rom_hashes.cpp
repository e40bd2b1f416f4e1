#include "identify/rom_hashes.h"

#include "roms/ines_header.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QtGlobal>

#include <algorithm>
#include <memory>

namespace vantro {

namespace {

// OpenSSL's SHA-1, fetched once: EVP_sha1() in a digest's set-up looks the implementation up in
// the provider tables on every call. Digesting does not change a fetched EVP_MD, so every thread
// shares it; each hash has a context of its own.
const EVP_MD* sha1Digest() {
    static EVP_MD* const digest = [] {
        EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        if (fetched == nullptr)
            qFatal("OpenSSL has no SHA-1 implementation");
        return fetched;
    }();
    return digest;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Context newSha1Context() {
    Context context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), sha1Digest(), nullptr) != 1)
        qFatal("OpenSSL cannot start a SHA-1 digest");
    return context;
}

void update(EVP_MD_CTX* context, QByteArrayView bytes) {
    if (EVP_DigestUpdate(context, bytes.data(), size_t(bytes.size())) != 1)
        qFatal("OpenSSL cannot update a SHA-1 digest");
}

QByteArray finish(EVP_MD_CTX* context) {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(digest.data()), &length) != 1)
        qFatal("OpenSSL cannot finish a SHA-1 digest");
    digest.truncate(length);
    return digest;
}

// The CRC-32 of `crc`'s bytes followed by `bytes`.
quint32 crc32Of(quint32 crc, QByteArrayView bytes) {
    return quint32(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), z_size_t(bytes.size())));
}

// The bytes go through the digests a slice at a time, so that both SHA-1 passes and the CRC
// read each slice while it is still in the first-level cache (the hash bench's rows for large
// ROMs show the gain).
constexpr qsizetype SliceSize = 16 * 1024;

} // namespace

RomHashes HashRom(QByteArrayView bytes) {
    const bool hasHeader =
        bytes.size() >= InesHeaderSize && bytes.startsWith(QByteArrayView("NES\x1A"));
    const QByteArrayView header = bytes.first(hasHeader ? InesHeaderSize : 0);
    const QByteArrayView body = bytes.sliced(header.size());

    // The body is read once for both digests and the CRC; the whole file's CRC joins the
    // header's to the body's.
    const Context whole = newSha1Context();
    const Context withoutHeader = hasHeader ? newSha1Context() : nullptr;
    update(whole.get(), header);
    quint32 bodyCrc = 0;
    for (qsizetype at = 0; at < body.size(); at += SliceSize) {
        const QByteArrayView slice = body.sliced(at, std::min(SliceSize, body.size() - at));
        update(whole.get(), slice);
        if (withoutHeader)
            update(withoutHeader.get(), slice);
        bodyCrc = crc32Of(bodyCrc, slice);
    }

    RomHashes hashes;
    hashes.whole = {bytes.size(), bodyCrc, finish(whole.get())};
    if (hasHeader) {
        hashes.whole.crc32 =
            quint32(crc32_combine(crc32Of(0, header), bodyCrc, z_off_t(body.size())));
        hashes.withoutHeader = HashedBytes{body.size(), bodyCrc, finish(withoutHeader.get())};
    }
    return hashes;
}

} // namespace vantro
