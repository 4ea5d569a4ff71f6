// The digest states over the crypto library's EVP digests, the table of
// digest names and the script-facing lookups.
#include "QVMessageDigest.h"

#include "QVData.h"
#include "QVLocale.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <openssl/evp.h>

#include <string.h>

namespace {

EVP_MD_CTX* ContextOf(const QVDigestState& state)
{
    return static_cast<EVP_MD_CTX*>(state.context);
}

bool StartState(QVDigestState& state, const EVP_MD* algorithm)
{
    EVP_MD_CTX_free(ContextOf(state));
    state.context = nullptr;
    state.finished = 0;
    state.length = static_cast<uint8_t>(EVP_MD_get_size(algorithm));
    memset(state.digest, 0, sizeof(state.digest));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr)
        return false;
    if (EVP_DigestInit_ex(context, algorithm, nullptr) != 1) {
        EVP_MD_CTX_free(context);
        return false;
    }
    state.context = context;
    return true;
}

void AppendState(QVDigestState& state, const void* bytes, uint32_t length)
{
    if (state.finished != 0 || state.context == nullptr || length == 0)
        return;
    EVP_DigestUpdate(ContextOf(state), bytes, length);
}

// The first finish stores the digest and frees the context; every later one
// writes the stored digest again.
void FinishState(QVDigestState& state, uint8_t* r_digest)
{
    if (state.finished == 0 && state.context != nullptr) {
        unsigned int written = 0;
        EVP_DigestFinal_ex(ContextOf(state), state.digest, &written);
        EVP_MD_CTX_free(ContextOf(state));
        state.context = nullptr;
        state.finished = 1;
    }
    memcpy(r_digest, state.digest, state.length);
}

template <typename State, bool (*Init)(State&)>
bool DigestData(QVDataRef data, QVDataRef& r_digest)
{
    State state;
    if (!Init(state))
        return false;
    AppendState(state, QVDataGetBytePtr(data), QVDataGetLength(data));
    uint8_t digest[64];
    FinishState(state, digest);
    return QVDataCreateWithBytes(digest, state.length, &r_digest);
}

constexpr QVDigestEntry kDigestTable[] = {
    { "md5", DigestData<QVMd5State, QVMd5Init> },
    { "sha-1", DigestData<QVSha1State, QVSha1Init> },
    { "sha-224", DigestData<QVSha256State, QVSha224Init> },
    { "sha-256", DigestData<QVSha256State, QVSha256Init> },
    { "sha-384", DigestData<QVSha512State, QVSha384Init> },
    { "sha-512", DigestData<QVSha512State, QVSha512Init> },
    { "sha3-224", DigestData<QVSha3State, QVSha3Init224> },
    { "sha3-256", DigestData<QVSha3State, QVSha3Init256> },
    { "sha3-384", DigestData<QVSha3State, QVSha3Init384> },
    { "sha3-512", DigestData<QVSha3State, QVSha3Init512> },
};

} // namespace

QVDigestState::~QVDigestState()
{
    EVP_MD_CTX_free(ContextOf(*this));
}

bool QVMd5Init(QVMd5State& state) { return StartState(state, EVP_md5()); }
void QVMd5Append(QVMd5State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVMd5Finish(QVMd5State& state, uint8_t r_digest[16]) { FinishState(state, r_digest); }

void QVMd5FinishCopy(const QVMd5State& state, uint8_t r_digest[16])
{
    if (state.finished != 0 || state.context == nullptr) {
        memcpy(r_digest, state.digest, kQVMd5DigestLength);
        return;
    }
    QVMd5State copy;
    copy.length = state.length;
    copy.context = EVP_MD_CTX_new();
    if (copy.context == nullptr
        || EVP_MD_CTX_copy_ex(ContextOf(copy), ContextOf(state)) != 1) {
        memset(r_digest, 0, kQVMd5DigestLength);
        return;
    }
    FinishState(copy, r_digest);
}

void QVMd5Digest(const void* bytes, uint32_t length, uint8_t r_digest[16])
{
    QVMd5State state;
    QVMd5Init(state);
    QVMd5Append(state, bytes, length);
    QVMd5Finish(state, r_digest);
}

bool QVSha1Init(QVSha1State& state) { return StartState(state, EVP_sha1()); }
void QVSha1Append(QVSha1State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha1Finish(QVSha1State& state, uint8_t r_digest[20]) { FinishState(state, r_digest); }

bool QVSha224Init(QVSha256State& state) { return StartState(state, EVP_sha224()); }
bool QVSha256Init(QVSha256State& state) { return StartState(state, EVP_sha256()); }
void QVSha256Append(QVSha256State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha256Finish(QVSha256State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

bool QVSha384Init(QVSha512State& state) { return StartState(state, EVP_sha384()); }
bool QVSha512Init(QVSha512State& state) { return StartState(state, EVP_sha512()); }
void QVSha512Append(QVSha512State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha512Finish(QVSha512State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

bool QVSha3Init224(QVSha3State& state) { return StartState(state, EVP_sha3_224()); }
bool QVSha3Init256(QVSha3State& state) { return StartState(state, EVP_sha3_256()); }
bool QVSha3Init384(QVSha3State& state) { return StartState(state, EVP_sha3_384()); }
bool QVSha3Init512(QVSha3State& state) { return StartState(state, EVP_sha3_512()); }
void QVSha3Append(QVSha3State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha3Finish(QVSha3State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

const QVDigestEntry* QVDigestTable(uint32_t& r_count)
{
    r_count = sizeof(kDigestTable) / sizeof(kDigestTable[0]);
    return kDigestTable;
}

bool QVSecurityMessageDigest(QVDataRef data, QVStringRef name, QVDataRef& r_digest)
{
    QVStringRef lowered = nullptr;
    if (!QVStringMutableCopy(name, &lowered))
        return false;
    QVNativeChar* native = nullptr;
    uint32_t count = 0;
    bool converted = QVStringLowercase(lowered, kQVDefaultLocale)
        && QVStringConvertToNative(lowered, &native, &count);
    QVValueRelease(lowered);
    if (!converted)
        return false;

    bool found = false;
    bool digested = false;
    for (const QVDigestEntry& entry : kDigestTable) {
        if (strlen(entry.name) == count && memcmp(entry.name, native, count) == 0) {
            found = true;
            digested = entry.digest(data, r_digest);
            break;
        }
    }
    QVMemoryDeallocate(native);
    return found && digested;
}

bool QVSecurityMd5Digest(QVDataRef data, QVDataRef& r_digest)
{
    return kDigestTable[0].digest(data, r_digest);
}

bool QVSecurityShaOneDigest(QVDataRef data, QVDataRef& r_digest)
{
    return kDigestTable[1].digest(data, r_digest);
}
