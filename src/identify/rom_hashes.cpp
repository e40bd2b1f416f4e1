#include "identify/rom_hashes.h"

#include "roms/ines_header.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QtGlobal>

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

// The SHA-1 of `bytes`.
QByteArray sha1Of(QByteArrayView bytes) {
    const Context context = newSha1Context();
    update(context.get(), bytes);
    return finish(context.get());
}

} // namespace

quint32 Crc32Of(QByteArrayView bytes, quint32 crc) {
    return quint32(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), z_size_t(bytes.size())));
}

RomHashes HashRom(QByteArrayView bytes, const WantsWholeSha1& wantsWholeSha1) {
    const bool hasHeader =
        bytes.size() >= InesHeaderSize && bytes.startsWith(QByteArrayView("NES\x1A"));
    const QByteArrayView header = bytes.first(hasHeader ? InesHeaderSize : 0);
    const QByteArrayView body = bytes.sliced(header.size());

    RomHashes hashes;
    const quint32 bodyCrc = Crc32Of(body);
    if (!hasHeader) {
        hashes.whole = {bytes.size(), bodyCrc, sha1Of(bytes)};
        return hashes;
    }
    // The whole ROM's CRC joins the header's to the body's: the body is read once for both.
    const auto wholeCrc = quint32(crc32_combine(Crc32Of(header), bodyCrc, z_off_t(body.size())));
    hashes.whole = {bytes.size(), wholeCrc, {}};
    if (!wantsWholeSha1 || wantsWholeSha1(bytes.size(), wholeCrc))
        hashes.whole.sha1 = sha1Of(bytes);
    hashes.withoutHeader = HashedBytes{body.size(), bodyCrc, sha1Of(body)};
    return hashes;
}

} // namespace vantro
