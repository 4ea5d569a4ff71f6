// Message digests: MD5, SHA-1, SHA-224/256, SHA-384/512 and SHA3-224 to
// SHA3-512 as incremental states (start, append any number of times, finish),
// computed through the crypto library's digest interface (MD5 by its own
// rounds; the library is loaded at the first other digest), and the lookup
// behind the scripts' "messagedigest", "md5digest" and "sha1digest".
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The common incremental state. It owns one digest context of the crypto
// library from its Init to its destruction; finishing keeps the digest so
// that further appends are ignored and finishing again writes the same bytes.
struct QVDigestState {
    QVDigestState() = default;
    QVDigestState(const QVDigestState&) = delete;
    QVDigestState& operator=(const QVDigestState&) = delete;
    ~QVDigestState();

    void* context { nullptr };
    uint8_t finished { 0 };
    uint8_t length { 0 };
    uint8_t digest[64] {};
};

// MD5 is computed here, not through the crypto library: a packed program
// checks its capsule by it at every start, before anything else would wake
// the library's digest providers.
struct QVMd5State : QVDigestState {
    uint32_t words[4] {};
    uint64_t total { 0 };
    uint8_t block[64] {};
};
struct QVSha1State : QVDigestState { };
struct QVSha256State : QVDigestState { };
struct QVSha512State : QVDigestState { };
struct QVSha3State : QVDigestState { };

constexpr uint32_t kQVMd5DigestLength = 16;
constexpr uint32_t kQVSha1DigestLength = 20;

// Each Init answers false only when the crypto library cannot make a context;
// the state is then unusable (appends and finishes do nothing).
bool QVMd5Init(QVMd5State& state);
void QVMd5Append(QVMd5State& state, const void* bytes, uint32_t length);
void QVMd5Finish(QVMd5State& state, uint8_t r_digest[16]);
// Finishes a copy: the state goes on taking bytes.
void QVMd5FinishCopy(const QVMd5State& state, uint8_t r_digest[16]);
void QVMd5Digest(const void* bytes, uint32_t length, uint8_t r_digest[16]);

bool QVSha1Init(QVSha1State& state);
void QVSha1Append(QVSha1State& state, const void* bytes, uint32_t length);
void QVSha1Finish(QVSha1State& state, uint8_t r_digest[20]);

bool QVSha224Init(QVSha256State& state);
bool QVSha256Init(QVSha256State& state);
void QVSha256Append(QVSha256State& state, const void* bytes, uint32_t length);
// Writes 28 or 32 bytes, as the state was started.
void QVSha256Finish(QVSha256State& state, uint8_t* r_digest);

bool QVSha384Init(QVSha512State& state);
bool QVSha512Init(QVSha512State& state);
void QVSha512Append(QVSha512State& state, const void* bytes, uint32_t length);
// Writes 48 or 64 bytes.
void QVSha512Finish(QVSha512State& state, uint8_t* r_digest);

bool QVSha3Init224(QVSha3State& state);
bool QVSha3Init256(QVSha3State& state);
bool QVSha3Init384(QVSha3State& state);
bool QVSha3Init512(QVSha3State& state);
void QVSha3Append(QVSha3State& state, const void* bytes, uint32_t length);
// Writes the digest length (28, 32, 48 or 64 bytes).
void QVSha3Finish(QVSha3State& state, uint8_t* r_digest);

// One row of the message-digest table: the lower-case name and the function
// that digests a whole data value into a new one.
struct QVDigestEntry {
    const char* name;
    bool (*digest)(QVDataRef data, QVDataRef& r_digest);
};
// The ten rows in table order: "md5", "sha-1", "sha-224", "sha-256",
// "sha-384", "sha-512", "sha3-224", "sha3-256", "sha3-384", "sha3-512".
const QVDigestEntry* QVDigestTable(uint32_t& r_count);

// "messagedigest": the name lower-cased and compared exactly with the table's
// names; false (no result) when no row has that name or memory runs out.
bool QVSecurityMessageDigest(QVDataRef data, QVStringRef name, QVDataRef& r_digest);
// "md5digest" and "sha1digest".
bool QVSecurityMd5Digest(QVDataRef data, QVDataRef& r_digest);
bool QVSecurityShaOneDigest(QVDataRef data, QVDataRef& r_digest);
