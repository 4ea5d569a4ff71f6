// Encrypting 10 MB with aes-128-cbc through the encryption services (bound
// at run time, salted password form) against the crypto library's own EVP
// calls over the same bytes. Goal: within 1.5 times the direct calls.

#include "QVSecurityEncryption.h"

#include <openssl/evp.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Encrypts the same pseudo-random buffer in two ways, through QVSecurityCipherBytes and through a
// hand-driven EVP context, and reports both as bytes per second so that the rates compare
// directly. The buffer is built on first use and only read afterwards. Both benchmarks fetch it
// before their timed loops, so generating it is not measured. The library path needs
// QVSecurityInitialize to succeed first; if it fails, that benchmark alone is skipped.
constexpr size_t kSize = 10 * 1024 * 1024;

const std::string& Plain()
{
    static const std::string plain = [] {
        std::string bytes(kSize, '\0');
        uint32_t state = 12345;
        for (char& byte : bytes) {
            // The fixed start value and wrapping 32-bit arithmetic give the same bytes in each
            // run. The top byte is used because the low bits of such a generator repeat quickly;
            // the first state, 3554416254, gives byte 211.
            state = state * 1103515245u + 12345u;
            byte = char(state >> 24);
        }
        return bytes;
    }();
    return plain;
}

void BM_EncryptThroughTheServices(benchmark::State& state)
{
    const std::string& plain = Plain();
    if (!QVSecurityInitialize()) {
        state.SkipWithError("no security library");
        return;
    }
    for (auto _ : state) {
        uint32_t length = 0;
        QVSecurityCipherFailure failure = kQVSecurityCipherFailureNone;
        uint8_t* output = QVSecurityCipherBytes(false, "aes-128-cbc",
            reinterpret_cast<const uint8_t*>(plain.data()), uint32_t(plain.size()), length,
            reinterpret_cast<const uint8_t*>("password"), 8, true, 0, nullptr, 0, nullptr, 0,
            failure);
        benchmark::DoNotOptimize(output);
        // Each pass gets a new buffer to free, and that cost is timed; the EVP loop reuses one
        // vector instead.
        free(output);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_EncryptThroughTheServices)->Unit(benchmark::kMillisecond);

void BM_EncryptWithEvpCalls(benchmark::State& state)
{
    const std::string& plain = Plain();
    unsigned char key[16] = { 1 };
    unsigned char iv[16] = { 2 };
    // The size is a multiple of 16, so CBC padding adds one whole 16-byte block, which the 32
    // spare bytes cover.
    std::vector<unsigned char> output(kSize + 32);
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int produced = 0;
        int final_length = 0;
        EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv, 1);
        EVP_CipherUpdate(context, output.data(), &produced,
            reinterpret_cast<const unsigned char*>(plain.data()), int(plain.size()));
        EVP_CipherFinal_ex(context, output.data() + produced, &final_length);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_EncryptWithEvpCalls)->Unit(benchmark::kMillisecond);

} // namespace
