// AES128Encrypt (zero fill, AES-128-CBC with PKCS #7, Base64) against plain
// OpenSSL EVP calls doing the same work on the same bytes. Goal: within 1.2x.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/Bundle.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/settings/QZKeySettings.h"

namespace {

// Leaves the bundle path alone when LUMENHALL_BUNDLE is set and non-empty; otherwise points it at
// the source tree's resources, where QZKeySettings looks up the AES key and IV.
void useSourceBundle() {
    if (const char* env = std::getenv("LUMENHALL_BUNDLE"); env && *env) return;
    foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
}

// Repeats the alphabet, so a size of 28 gives "abc…zab".
std::string textOf(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

// Always appends 16 - size % 16 NULs, so a text already a multiple of 16 gets a whole extra block:
// 16 bytes become 32, and 20 bytes become 32 as well.
std::string zeroFilled(const std::string& text) { return text + std::string(16 - text.size() % 16, '\0'); }

// The plain EVP way: one context per call, encrypt, then EVP_EncodeBlock.
std::string evpEncrypt(const std::string& filled, const unsigned char* key, const unsigned char* iv, bool base64) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The filled input is a multiple of 16, so PKCS #7 padding adds one full block in the final
    // step; the 16 spare bytes hold it.
    std::string cipher(filled.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    int n = 0, last = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv);
    EVP_EncryptUpdate(ctx, out, &n, reinterpret_cast<const unsigned char*>(filled.data()), static_cast<int>(filled.size()));
    EVP_EncryptFinal_ex(ctx, out + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    cipher.resize(static_cast<std::size_t>(n + last));
    if (!base64) return cipher;
    // Base64 needs 4 characters per 3 bytes, rounded up, plus one for the NUL that EVP_EncodeBlock
    // writes. For example, 32 bytes of cipher give a 45-byte buffer, and written is 44.
    std::string encoded((cipher.size() + 2) / 3 * 4 + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                  reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
    encoded.resize(static_cast<std::size_t>(written));
    return encoded;
}

void BM_AES128Encrypt(benchmark::State& state) {
    useSourceBundle();
    std::string text = textOf(static_cast<std::size_t>(state.range(0)));
    // The first call also checks that the key can be found; an empty result skips the run before
    // timing.
    if (!NSStringEncrypto::AES128Encrypt(text)) {
        state.SkipWithError("no AES key in the bundle");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(NSStringEncrypto::AES128Encrypt(text));
    // Counts plaintext bytes only, not the padded or encoded size, so the three benchmarks report
    // comparable throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void runEvp(benchmark::State& state, bool base64) {
    useSourceBundle();
    std::string key = QZKeySettings::text("AESKey"), iv = QZKeySettings::text("AESIV");
    // Truncates or NUL-pads the key and IV to the 16 bytes that AES-128 takes.
    key.resize(16, '\0');
    iv.resize(16, '\0');
    std::string text = textOf(static_cast<std::size_t>(state.range(0)));
    std::string filled = zeroFilled(text);
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    // Only the Base64 form can be compared with AES128Encrypt's result, so the raw variant is
    // timed without this check.
    if (base64 && evpEncrypt(filled, k, v, true) != NSStringEncrypto::AES128Encrypt(text)) {
        state.SkipWithError("the plain EVP result differs from AES128Encrypt");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(evpEncrypt(filled, k, v, base64));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_EvpAesCbcBase64(benchmark::State& state) { runEvp(state, true); }
void BM_EvpAesCbcOnly(benchmark::State& state) { runEvp(state, false); }

}  // namespace

BENCHMARK(BM_AES128Encrypt)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_EvpAesCbcBase64)->Arg(1024)->Arg(1 << 20);
BENCHMARK(BM_EvpAesCbcOnly)->Arg(1024)->Arg(1 << 20);

BENCHMARK_MAIN();
