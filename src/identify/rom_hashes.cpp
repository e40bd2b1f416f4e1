#include "identify/rom_hashes.h"

#include "roms/ines_header.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <QRunnable>
#include <QThreadPool>
#include <QtGlobal>

#include <functional>
#include <future>
#include <memory>
#include <optional>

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

// The SHA-1 of `bytes`.
QByteArray sha1Of(QByteArrayView bytes) {
    const Context context = newSha1Context();
    update(context.get(), bytes);
    return finish(context.get());
}

// A ROM's body from this size on has its SHA-1 made on a second thread while this one makes the
// whole ROM's SHA-1 and the CRC: where a core is free, the two SHA-1 passes take the time of one
// (the hash bench's BM_HashRom rows: a 128 KiB ROM in 0.12 ms instead of 0.18 ms, for 0.20 ms
// of processor time). Below it, handing the work over costs more than it saves: a 40 KiB ROM
// came 10% sooner for half as much processor time again.
constexpr qsizetype ParallelFrom = qsizetype(64) * 1024;

// Runs `work` on the global thread pool, or on the calling thread when it is still waiting for a
// pool thread once the caller wants its result: the caller never waits for a busy pool.
class Helper {
public:
    explicit Helper(std::function<QByteArray()> work)
        : m_task(std::make_shared<std::packaged_task<QByteArray()>>(std::move(work))),
          m_result(m_task->get_future()),
          m_runnable(QRunnable::create([task = m_task] { (*task)(); })) {
        QThreadPool::globalInstance()->start(m_runnable);
    }
    ~Helper() {
        if (m_result.valid()) // the work reads the caller's bytes: it ends before they do
            result();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    QByteArray result() {
        if (QThreadPool::globalInstance()->tryTake(m_runnable)) {
            delete m_runnable;
            (*m_task)();
        }
        return m_result.get();
    }

private:
    std::shared_ptr<std::packaged_task<QByteArray()>> m_task;
    std::future<QByteArray> m_result;
    QRunnable* m_runnable;
};

} // namespace

RomHashes HashRom(QByteArrayView bytes) {
    const bool hasHeader =
        bytes.size() >= InesHeaderSize && bytes.startsWith(QByteArrayView("NES\x1A"));
    const QByteArrayView header = bytes.first(hasHeader ? InesHeaderSize : 0);
    const QByteArrayView body = bytes.sliced(header.size());

    std::optional<Helper> bodyDigest;
    if (hasHeader && body.size() >= ParallelFrom)
        bodyDigest.emplace([body] { return sha1Of(body); });
    RomHashes hashes;
    const quint32 bodyCrc = crc32Of(0, body);
    hashes.whole = {bytes.size(), bodyCrc, sha1Of(bytes)};
    if (hasHeader) {
        // The whole ROM's CRC joins the header's to the body's: the body is read once for both.
        hashes.whole.crc32 =
            quint32(crc32_combine(crc32Of(0, header), bodyCrc, z_off_t(body.size())));
        hashes.withoutHeader =
            HashedBytes{body.size(), bodyCrc, bodyDigest ? bodyDigest->result() : sha1Of(body)};
    }
    return hashes;
}

} // namespace vantro
