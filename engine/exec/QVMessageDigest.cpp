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

#include <dlfcn.h>
#include <string.h>

namespace {

// The crypto library's digest functions the states call.
#define QV_CRYPTO_FUNCTIONS(F)                                                                    \
    F(EVP_DigestInit_ex)                                                                          \
    F(EVP_DigestUpdate)                                                                           \
    F(EVP_DigestFinal_ex)                                                                         \
    F(EVP_MD_CTX_new)                                                                             \
    F(EVP_MD_CTX_free)                                                                            \
    F(EVP_MD_get_size)                                                                            \
    F(EVP_sha1)                                                                                   \
    F(EVP_sha224)                                                                                 \
    F(EVP_sha256)                                                                                 \
    F(EVP_sha384)                                                                                 \
    F(EVP_sha512)                                                                                 \
    F(EVP_sha3_224)                                                                               \
    F(EVP_sha3_256)                                                                               \
    F(EVP_sha3_384)                                                                               \
    F(EVP_sha3_512)

// One pointer for each listed function. The macro expands the list into members here and into
// lookups in Crypto(), so a new function needs only a new row in QV_CRYPTO_FUNCTIONS.
struct CryptoLibrary {
// The leading :: picks the function declared by the OpenSSL header, not the member being declared.
// decltype only takes its type, so this line creates no link-time reference to the library.
#define QV_CRYPTO_SLOT(name) decltype(&::name) name = nullptr;
    QV_CRYPTO_FUNCTIONS(QV_CRYPTO_SLOT)
#undef QV_CRYPTO_SLOT
};

// The crypto library, loaded at the first digest other than MD5: binding
// its thousands of symbols is a large part of a start that computes none.
// Null when the library or one of its functions is missing; every Init
// then fails.
const CryptoLibrary* Crypto()
{
    // The static initializer runs once, even when several threads arrive together. A null result
    // is remembered as well, so a failed load is not tried again while the process lives.
    static const CryptoLibrary* library = []() -> const CryptoLibrary* {
        // RTLD_LOCAL keeps the library's symbols out of the global lookup, so the code here
        // reaches them through the bound pointers. The handle is not closed after a successful
        // load, because those pointers need the library to stay mapped.
        void* handle = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static CryptoLibrary functions;
        bool complete = true;
#define QV_CRYPTO_BIND(name)                                                                      \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                   \
    complete = complete && functions.name != nullptr;
        // The lookups go on after a missing name, but one null pointer clears the flag. A caller
        // therefore gets the whole table or nothing and need not test single members.
        QV_CRYPTO_FUNCTIONS(QV_CRYPTO_BIND)
#undef QV_CRYPTO_BIND
        return complete ? &functions : nullptr;
    }();
    return library;
}

EVP_MD_CTX* ContextOf(const QVDigestState& state)
{
    return static_cast<EVP_MD_CTX*>(state.context);
}

// A context exists only once the library is loaded.
void FreeContext(void* context)
{
    // The null test comes before Crypto(), so destroying a state that never had a context, such as
    // an MD5 state, does not load the library.
    if (context != nullptr) Crypto()->EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context));
}

using Algorithm = decltype(&::EVP_sha1);

// The shared Init for all the SHA states. The algorithm arrives as a pointer to a CryptoLibrary
// member rather than as a function, because the function's address is unknown until Crypto() has
// bound it.
bool StartState(QVDigestState& state, Algorithm CryptoLibrary::*algorithm_of)
{
    // A state may be started again after use: its old context is freed first. This relies on the
    // context being either null or owned, which the member's default of null ensures for a new
    // state.
    FreeContext(state.context);
    state.context = nullptr;
    state.finished = 0;
    state.length = 0;
    memset(state.digest, 0, sizeof(state.digest));
    const CryptoLibrary* crypto = Crypto();
    if (crypto == nullptr) return false;
    const EVP_MD* algorithm = (crypto->*algorithm_of)();
    // The size comes from the algorithm, so one state type can serve several digests: 28 for
    // SHA-224 and 32 for SHA-256 in the same QVSha256State.
    state.length = static_cast<uint8_t>(crypto->EVP_MD_get_size(algorithm));
    EVP_MD_CTX* context = crypto->EVP_MD_CTX_new();
    if (context == nullptr)
        return false;
    // The context is stored in the state only after this succeeds. On failure it is freed here and
    // the state keeps null, so the destructor has nothing to free and appends are ignored.
    if (crypto->EVP_DigestInit_ex(context, algorithm, nullptr) != 1) {
        crypto->EVP_MD_CTX_free(context);
        return false;
    }
    state.context = context;
    return true;
}

void AppendState(QVDigestState& state, const void* bytes, uint32_t length)
{
    // Bytes that come after the finish are dropped, so the stored digest stays the answer for what
    // was taken before it.
    if (state.finished != 0 || state.context == nullptr || length == 0)
        return;
    Crypto()->EVP_DigestUpdate(ContextOf(state), bytes, length);
}

// The first finish stores the digest and frees the context; every later one
// writes the stored digest again.
void FinishState(QVDigestState& state, uint8_t* r_digest)
{
    if (state.finished == 0 && state.context != nullptr) {
        unsigned int written = 0;
        Crypto()->EVP_DigestFinal_ex(ContextOf(state), state.digest, &written);
        FreeContext(state.context);
        // Clearing the pointer keeps the destructor or a later Init from freeing the same context
        // twice.
        state.context = nullptr;
        state.finished = 1;
    }
    // The caller's buffer must have room for state.length bytes, which depends on the Init used;
    // 64 is the largest.
    memcpy(r_digest, state.digest, state.length);
}

// Init is a template argument, so each instance is a plain function with the signature that
// QVDigestEntry holds. The local state frees its context on every return.
template <typename State, bool (*Init)(State&)>
bool DigestData(QVDataRef data, QVDataRef& r_digest)
{
    State state;
    if (!Init(state))
        return false;
    AppendState(state, QVDataGetBytePtr(data), QVDataGetLength(data));
    // Sized for the longest digest, SHA-512 or SHA3-512; only the first state.length bytes go into
    // the new data value.
    uint8_t digest[64];
    FinishState(state, digest);
    return QVDataCreateWithBytes(digest, state.length, &r_digest);
}

bool Md5Data(QVDataRef data, QVDataRef& r_digest)
{
    uint8_t digest[kQVMd5DigestLength];
    QVMd5Digest(QVDataGetBytePtr(data), QVDataGetLength(data), digest);
    return QVDataCreateWithBytes(digest, kQVMd5DigestLength, &r_digest);
}

// The MD5 rounds over one 64-byte block.
void Md5Block(uint32_t words[4], const uint8_t* block)
{
    static constexpr uint32_t kSines[64] = { 0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee,
        0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1,
        0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340,
        0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6,
        0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60,
        0xbebfbc70, 0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5,
        0x1fa27cf8, 0xc4ac5665, 0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3,
        0x8f0ccc92, 0xffeff47d, 0x85845dd1, 0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1,
        0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391 };
    static constexpr uint8_t kShifts[16] = { 7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10,
        15, 21 };
    uint32_t message[16];
    // MD5 reads its words low byte first, so the bytes 01 02 03 04 become 0x04030201. Building
    // them by shifts gives the same result on any byte order and needs no alignment of the block.
    for (uint32_t index = 0; index < 16; index++)
        message[index] = uint32_t(block[index * 4]) | uint32_t(block[index * 4 + 1]) << 8
            | uint32_t(block[index * 4 + 2]) << 16 | uint32_t(block[index * 4 + 3]) << 24;
    uint32_t a = words[0], b = words[1], c = words[2], d = words[3];
    for (uint32_t step = 0; step < 64; step++) {
        uint32_t mixed;
        uint32_t word;
        switch (step / 16) {
        case 0:
            mixed = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            mixed = (d & b) | (~d & c);
            // Each round visits the 16 words in its own order. Step 17 takes word (5 * 17 + 1) %
            // 16 = 6, step 33 takes (3 * 33 + 5) % 16 = 8, and step 50 takes (7 * 50) % 16 = 14.
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        // Four shifts per round, used in turn: step 21 is in round 1 at column 1, so it reads
        // kShifts[5], which is 9.
        const uint32_t shift = kShifts[(step / 16) * 4 + step % 4];
        const uint32_t sum = a + mixed + kSines[step] + message[word];
        // The order matters: each variable takes its neighbour's old value before that is
        // overwritten, and c must receive b before b changes.
        a = d;
        d = c;
        c = b;
        // A left rotation. The shifts lie between 4 and 23, so neither shift count reaches 32,
        // which would be undefined for a 32-bit value.
        b += (sum << shift) | (sum >> (32 - shift));
    }
    // The block's result is added to the words it started from, which chains each block to the
    // ones before it. Sums wrap at 32 bits, as MD5 requires.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

// The digest of the bytes taken so far, the state left as it was.
void Md5DigestOf(const QVMd5State& state, uint8_t r_digest[16])
{
    // Padding is hashed into this copy of the words, which is why the state can go on taking bytes
    // afterwards.
    uint32_t words[4] = { state.words[0], state.words[1], state.words[2], state.words[3] };
    uint8_t tail[128] = {};
    const uint32_t used = uint32_t(state.total % 64);
    memcpy(tail, state.block, used);
    tail[used] = 0x80;
    // The 0x80 marker and the 8 length bytes must fit after the data. With 55 bytes used, the
    // marker is at 55 and the length at 56 to 63, so one block is enough; with 56 used, a second
    // block is needed and the length goes to 120 to 127.
    const uint32_t size = used < 56 ? 64 : 128;
    // The length is counted in bits and stored low byte first: for 3 bytes it is 24, so tail[56]
    // is 24 and the next seven are 0.
    const uint64_t bits = state.total * 8;
    for (uint32_t index = 0; index < 8; index++)
        tail[size - 8 + index] = uint8_t(bits >> (8 * index));
    Md5Block(words, tail);
    if (size == 128) Md5Block(words, tail + 64);
    for (uint32_t index = 0; index < 16; index++)
        r_digest[index] = uint8_t(words[index / 4] >> (8 * (index % 4)));
}

// Names must be lower case, since the lookup lowers only the script's name. The order is also
// relied on: QVSecurityMd5Digest uses row 0 and QVSecurityShaOneDigest row 1.
constexpr QVDigestEntry kDigestTable[] = {
    { "md5", Md5Data },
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
    FreeContext(context);
}

// The block buffer need not be cleared, because only its first total % 64 bytes are ever read. The
// answer is always true; MD5 needs no library.
bool QVMd5Init(QVMd5State& state)
{
    state.words[0] = 0x67452301;
    state.words[1] = 0xefcdab89;
    state.words[2] = 0x98badcfe;
    state.words[3] = 0x10325476;
    state.total = 0;
    state.finished = 0;
    state.length = kQVMd5DigestLength;
    memset(state.digest, 0, sizeof(state.digest));
    return true;
}

void QVMd5Append(QVMd5State& state, const void* bytes, uint32_t length)
{
    if (state.finished != 0 || length == 0) return;
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    // Read before total grows, since it tells where the buffered bytes end.
    uint32_t used = uint32_t(state.total % 64);
    state.total += length;
    // Tops up a partly filled block first. With 60 bytes buffered and 10 arriving, 4 complete the
    // block, it is hashed, and the other 6 end up at the start of the buffer.
    if (used != 0) {
        const uint32_t taken = length < 64 - used ? length : 64 - used;
        memcpy(state.block + used, next, taken);
        next += taken;
        length -= taken;
        used += taken;
        if (used < 64) return;
        Md5Block(state.words, state.block);
    }
    // Whole blocks are hashed straight from the caller's bytes without passing through the buffer.
    for (; length >= 64; next += 64, length -= 64)
        Md5Block(state.words, next);
    // Between 0 and 63 bytes remain here. Older bytes behind them may stay in the buffer, as total
    // marks how many count.
    memcpy(state.block, next, length);
}

void QVMd5Finish(QVMd5State& state, uint8_t r_digest[16])
{
    if (state.finished == 0) {
        Md5DigestOf(state, state.digest);
        state.finished = 1;
    }
    memcpy(r_digest, state.digest, kQVMd5DigestLength);
}

// Gives a running digest: after "ab" it yields the digest of "ab", and appending "c" to the same
// state then leads to that of "abc". A finished state answers with its stored digest.
void QVMd5FinishCopy(const QVMd5State& state, uint8_t r_digest[16])
{
    if (state.finished != 0) {
        memcpy(r_digest, state.digest, kQVMd5DigestLength);
        return;
    }
    Md5DigestOf(state, r_digest);
}

void QVMd5Digest(const void* bytes, uint32_t length, uint8_t r_digest[16])
{
    QVMd5State state;
    QVMd5Init(state);
    QVMd5Append(state, bytes, length);
    QVMd5Finish(state, r_digest);
}

bool QVSha1Init(QVSha1State& state) { return StartState(state, &CryptoLibrary::EVP_sha1); }
void QVSha1Append(QVSha1State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha1Finish(QVSha1State& state, uint8_t r_digest[20]) { FinishState(state, r_digest); }

// Shares its state type with SHA-256; the two differ only in the algorithm chosen here and the
// length that follows from it.
bool QVSha224Init(QVSha256State& state) { return StartState(state, &CryptoLibrary::EVP_sha224); }
bool QVSha256Init(QVSha256State& state) { return StartState(state, &CryptoLibrary::EVP_sha256); }
void QVSha256Append(QVSha256State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha256Finish(QVSha256State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

bool QVSha384Init(QVSha512State& state) { return StartState(state, &CryptoLibrary::EVP_sha384); }
bool QVSha512Init(QVSha512State& state) { return StartState(state, &CryptoLibrary::EVP_sha512); }
void QVSha512Append(QVSha512State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha512Finish(QVSha512State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

bool QVSha3Init224(QVSha3State& state) { return StartState(state, &CryptoLibrary::EVP_sha3_224); }
bool QVSha3Init256(QVSha3State& state) { return StartState(state, &CryptoLibrary::EVP_sha3_256); }
bool QVSha3Init384(QVSha3State& state) { return StartState(state, &CryptoLibrary::EVP_sha3_384); }
bool QVSha3Init512(QVSha3State& state) { return StartState(state, &CryptoLibrary::EVP_sha3_512); }
void QVSha3Append(QVSha3State& state, const void* bytes, uint32_t length)
{
    AppendState(state, bytes, length);
}
void QVSha3Finish(QVSha3State& state, uint8_t* r_digest) { FinishState(state, r_digest); }

const QVDigestEntry* QVDigestTable(uint32_t& r_count)
{
    // Counted from the array itself, so it follows any added row. The returned table is static and
    // is not the caller's to free.
    r_count = sizeof(kDigestTable) / sizeof(kDigestTable[0]);
    return kDigestTable;
}

bool QVSecurityMessageDigest(QVDataRef data, QVStringRef name, QVDataRef& r_digest)
{
    QVStringRef lowered = nullptr;
    // Lowering works in place, so it is done on a copy and the caller's name keeps its case.
    if (!QVStringMutableCopy(name, &lowered))
        return false;
    QVNativeChar* native = nullptr;
    uint32_t count = 0;
    bool converted = QVStringLowercase(lowered, kQVDefaultLocale)
        && QVStringConvertToNative(lowered, &native, &count);
    // Released before the test, so both outcomes give up the copy; from here on only the native
    // characters are needed.
    QVValueRelease(lowered);
    if (!converted)
        return false;

    bool found = false;
    bool digested = false;
    for (const QVDigestEntry& entry : kDigestTable) {
        // Lengths are compared first, so a mere prefix cannot match and memcmp stays within both
        // names. "SHA-256" finds its row after lowering, while "sha256" without the hyphen finds
        // none.
        if (strlen(entry.name) == count && memcmp(entry.name, native, count) == 0) {
            found = true;
            digested = entry.digest(data, r_digest);
            // Leaves the loop instead of returning, so that the native buffer is freed below on
            // every outcome.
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
