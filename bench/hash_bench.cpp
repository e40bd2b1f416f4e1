// Hashing ROMs: HashRom over ROMs of 128 KiB (the common size) and larger, in MB/s.
#include "identify/rom_hashes.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

namespace {

using namespace vantro;

/// A ROM of `size` bytes that starts with an iNES header: both forms are hashed.
QByteArray NesRom(qsizetype size) {
    QByteArray rom(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        rom[i] = char((i * 131) ^ (i >> 9));
    rom.replace(0, 4, QByteArrayView("NES\x1A"));
    return rom;
}

void BM_HashRom(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(HashRom(rom));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HashRom)->Arg(128 * 1024)->Arg(1024 * 1024)->Arg(16 * 1024 * 1024);

void BM_Sha1Once(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0));
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD_CTX* c = EVP_MD_CTX_new();
    unsigned char out[64];
    unsigned int len = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(c, md, nullptr);
        EVP_DigestUpdate(c, rom.data(), rom.size());
        EVP_DigestFinal_ex(c, out, &len);
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha1Once)->Arg(128 * 1024)->Arg(16 * 1024 * 1024);

void BM_Crc32Once(benchmark::State& state) {
    const QByteArray rom = NesRom(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0, reinterpret_cast<const Bytef*>(rom.data()), rom.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32Once)->Arg(128 * 1024)->Arg(16 * 1024 * 1024);

} // namespace

BENCHMARK_MAIN();
