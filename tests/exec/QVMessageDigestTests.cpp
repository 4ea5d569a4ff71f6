// The digests against the published test vectors, incremental appends in
// uneven pieces, and the name lookup of "messagedigest".

#include "QVMessageDigest.h"

#include "EngineTestSupport.h"

#include "QVData.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the digests by turning their bytes into lowercase hex and comparing that with known text
// or with a second computation. The same algorithms are reached through the digest table, through
// init, append and finish on a state, through one-call functions and through lookup by name.
// kVectors is shared by several tests: its rows must stand in the order of QVDigestTable, and
// later tests pick rows by number (0 MD5, 1 SHA-1, 3 SHA-256, 9 SHA3-512), so a moved row breaks
// them.
std::string Hex(const uint8_t* bytes, uint32_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint32_t index = 0; index < count; ++index) {
        // The high four bits come first and each byte always gives two digits, so 0x0a becomes
        // "0a" and leading zeros are kept.
        text += kDigits[bytes[index] >> 4];
        text += kDigits[bytes[index] & 15];
    }
    return text;
}

std::string HexOf(QVDataRef data) { return Hex(QVDataGetBytePtr(data), QVDataGetLength(data)); }

// The caller owns the returned data and must release it; the tests do so by putting it into a
// QVAutoValue. It stays null if creation fails.
QVDataRef DataOf(const std::string& bytes)
{
    QVDataRef data = nullptr;
    QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
        static_cast<uint32_t>(bytes.size()), &data);
    return data;
}

// The expected digests of two inputs, the empty message and "abc", in lowercase hex as Hex writes
// them.
struct Vector {
    const char* name;
    const char* empty;
    const char* abc;
};

// RFC 1321, FIPS 180-4 (with its published examples) and FIPS 202.
const Vector kVectors[] = {
    { "md5", "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72" },
    { "sha-1", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
        "a9993e364706816aba3e25717850c26c9cd0d89d" },
    { "sha-224", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f",
        "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
    { "sha-256", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "sha-384",
        "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b",
        "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
    { "sha-512",
        "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e",
        "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
    { "sha3-224", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7",
        "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf" },
    { "sha3-256", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
        "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532" },
    { "sha3-384",
        "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004",
        "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25" },
    { "sha3-512",
        "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26",
        "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0" },
};

TEST(QVMessageDigest, TableMatchesPublishedVectors)
{
    uint32_t count = 0;
    const QVDigestEntry* table = QVDigestTable(count);
    // Must be an ASSERT: the loop uses count to index kVectors, which has ten rows, so a larger
    // table would read past its end.
    ASSERT_EQ(count, 10u);
    for (uint32_t row = 0; row < count; ++row) {
        SCOPED_TRACE(kVectors[row].name);
        EXPECT_STREQ(table[row].name, kVectors[row].name);
        for (const char* input : { "", "abc" }) {
            QVAutoValue<QVDataRef> data(DataOf(input));
            QVAutoValue<QVDataRef> digest;
            ASSERT_TRUE(table[row].digest(data, digest.Out()));
            // The first character tells the inputs apart: it is the terminating null for "", which
            // selects the empty column.
            EXPECT_EQ(HexOf(digest), *input ? kVectors[row].abc : kVectors[row].empty);
        }
    }
}

TEST(QVMessageDigest, LongerPublishedMessages)
{
    // These 56 bytes fill less than one 64-byte block, but the padding byte and the 8-byte length
    // make 65, so finishing has to process a second block.
    const std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // Large enough for the longest digest here, 64 bytes. Each check below reads only the bytes
    // its algorithm produces; the rest is left over or unset.
    uint8_t digest[64];
    QVSha256State sha256;
    ASSERT_TRUE(QVSha256Init(sha256));
    QVSha256Append(sha256, two_blocks.data(), static_cast<uint32_t>(two_blocks.size()));
    QVSha256Finish(sha256, digest);
    EXPECT_EQ(Hex(digest, 32), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

    // A million "a", appended in 1000-byte pieces.
    const std::string piece(1000, 'a');
    QVSha1State sha1;
    ASSERT_TRUE(QVSha1Init(sha1));
    // 1000 is 15 blocks of 64 bytes and 40 more, so most pieces start in the middle of a block and
    // the state must carry the remainder over. The total of 1,000,000 bytes is exactly 15,625
    // blocks, so the padding gets a block of its own.
    for (int round = 0; round < 1000; ++round)
        QVSha1Append(sha1, piece.data(), 1000);
    QVSha1Finish(sha1, digest);
    EXPECT_EQ(Hex(digest, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");

    QVMd5Digest("message digest", 14, digest);
    EXPECT_EQ(Hex(digest, 16), "f96b697d7cb7938d525a2f31aaf161d0");
}

// Runs one message through two states of the same algorithm, one fed at once and one in pieces,
// and compares the results. No published digest is involved, so it proves only that the two ways
// agree. The length is the digest size in bytes, at most 64 because of the buffers.
template <typename State>
void ExpectPiecesEqualWhole(bool (*init)(State&), void (*append)(State&, const void*, uint32_t),
    void (*finish)(State&, uint8_t*), uint32_t length)
{
    std::string message;
    // The bytes step by 7 and go through all 256 values before they repeat, so neighbouring
    // 64-byte blocks differ and a skipped or repeated block would show in the digest.
    for (int index = 0; index < 3000; ++index)
        message += static_cast<char>(index * 7 + 3);
    // 63 and 65 shift the block boundary a little with every piece, 64 meets it exactly for MD5,
    // SHA-1 and SHA-256, and 1000 covers several blocks in one call.
    for (uint32_t size : { 1u, 63u, 64u, 65u, 1000u }) {
        SCOPED_TRACE(size);
        State whole, pieces;
        ASSERT_TRUE(init(whole));
        ASSERT_TRUE(init(pieces));
        append(whole, message.data(), static_cast<uint32_t>(message.size()));
        // The last piece is cut to what remains: with 65 bytes, 46 pieces cover 2990 and the last
        // one has 10.
        for (size_t offset = 0; offset < message.size(); offset += size)
            append(pieces, message.data() + offset,
                static_cast<uint32_t>(std::min<size_t>(size, message.size() - offset)));
        uint8_t first[64], second[64];
        finish(whole, first);
        finish(pieces, second);
        // Only the first length bytes are compared, as the buffers are not initialized and a
        // shorter digest need not fill them.
        EXPECT_EQ(Hex(first, length), Hex(second, length));
    }
}

// These two wrappers have exactly the signature that ExpectPiecesEqualWhole takes for finish; a
// function pointer does not convert parameter types as a direct call does.
void Md5FinishAny(QVMd5State& state, uint8_t* digest) { QVMd5Finish(state, digest); }
void Sha1FinishAny(QVSha1State& state, uint8_t* digest) { QVSha1Finish(state, digest); }

// Every algorithm gives the same digest whether the message comes at once or
// in pieces of 1, 63, 64, 65 and 1000 bytes.
TEST(QVMessageDigest, AppendingInPiecesEqualsAppendingAtOnce)
{
    ExpectPiecesEqualWhole<QVMd5State>(QVMd5Init, QVMd5Append, Md5FinishAny, 16);
    ExpectPiecesEqualWhole<QVSha1State>(QVSha1Init, QVSha1Append, Sha1FinishAny, 20);
    // SHA-224 runs on the state, append and finish of SHA-256 and differs here in its init and its
    // 28-byte length; SHA-384 on the next line uses those of SHA-512 in the same way.
    ExpectPiecesEqualWhole<QVSha256State>(QVSha224Init, QVSha256Append, QVSha256Finish, 28);
    ExpectPiecesEqualWhole<QVSha512State>(QVSha384Init, QVSha512Append, QVSha512Finish, 48);
    ExpectPiecesEqualWhole<QVSha3State>(QVSha3Init256, QVSha3Append, QVSha3Finish, 32);
}

// MD5 pads a message to whole blocks: lengths about the block's end and the
// length field's place (55, 56, 63, 64, 65) and a long message give the
// standard digests, at once and finished from a copy.
TEST(QVMessageDigest, Md5DigestsOfMessagesAboutTheBlockEdges)
{
    // The padding takes at least 9 bytes, one marker and eight for the length. 55 + 9 = 64 just
    // fits one block, while 56 + 9 = 65 needs a second; from 64 on, the first block is already
    // full before padding starts.
    const struct {
        uint32_t length;
        const char* digest;
    } cases[] = {
        { 55, "52c0e574e1198de5fe3f8f11440dcb1b" },
        { 56, "46c9907fc908ee68b1e7b8e71286a518" },
        { 63, "a62f6d59e837867693f042f5b8f5a236" },
        { 64, "7160b8fb5e9e4023d549c3971fbaeead" },
        { 65, "70bd662e7aefbda85a0f7244167b7897" },
        { 1000, "10046f077f2082ac19676b8079f1cb1a" },
    };
    for (const auto& c : cases) {
        std::string message;
        for (uint32_t index = 0; index < c.length; index++)
            message.push_back(char((index * 7 + 3) % 256));
        uint8_t digest[16], copy[16];
        QVMd5Digest(message.data(), c.length, digest);
        EXPECT_EQ(Hex(digest, 16), c.digest) << c.length;
        QVMd5State state;
        ASSERT_TRUE(QVMd5Init(state));
        QVMd5Append(state, message.data(), c.length);
        // Taken from a state that was fed separately, so the one-call function and the incremental
        // path are each checked against the fixed digest.
        QVMd5FinishCopy(state, copy);
        EXPECT_EQ(Hex(copy, 16), c.digest) << c.length;
    }
}

TEST(QVMessageDigest, FinishCopyLeavesStateRunningAndFinishIsFinal)
{
    QVMd5State state;
    ASSERT_TRUE(QVMd5Init(state));
    QVMd5Append(state, "ab", 2);
    // The length decides, not the pointer: none of "zzz" may enter the message, or both digests
    // below would change.
    QVMd5Append(state, "zzz", 0); // an empty append changes nothing
    uint8_t copy[16], digest[64];
    QVMd5FinishCopy(state, copy);
    uint8_t expected_ab[16];
    QVMd5Digest("ab", 2, expected_ab);
    EXPECT_EQ(Hex(copy, 16), Hex(expected_ab, 16));
    // Continues after the copy was taken. The final digest is that of "abc" only if finishing the
    // copy left no padding in the running state.
    QVMd5Append(state, "c", 1);
    QVMd5Finish(state, digest);
    EXPECT_EQ(Hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");

    QVSha3State sha3;
    ASSERT_TRUE(QVSha3Init512(sha3));
    QVSha3Append(sha3, "abc", 3);
    QVSha3Finish(sha3, digest);
    uint8_t first[64], second[64];
    // A second finish must give the digest again. It goes into its own buffer and is compared with
    // the published value below, so repeating the call may not process the state further.
    QVSha3Finish(sha3, first);
    QVSha3Append(sha3, "more", 4); // ignored once finished
    QVSha3Finish(sha3, second);
    EXPECT_EQ(Hex(first, 64), Hex(second, 64));
    EXPECT_EQ(Hex(first, 64), kVectors[9].abc);
}

TEST(QVMessageDigest, MessageDigestLooksUpNamesCaselessly)
{
    QVAutoValue<QVDataRef> data(DataOf("abc"));
    // Only letter case is forgiven. The hyphen is part of the name, so "sha512" finds nothing
    // although the table has "sha-512", and an empty name matches no row.
    struct Case {
        const char* name;
        const char* expected; // null: no such digest
    } cases[] = {
        { "SHA3-512", kVectors[9].abc },
        { "Md5", kVectors[0].abc },
        { "sha-256", kVectors[3].abc },
        { "sha512", nullptr },
        { "sha1", nullptr },
        { "", nullptr },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QVAutoValue<QVStringRef> name;
        ASSERT_TRUE(QVStringCreateWithCString(item.name, name.Out()));
        QVAutoValue<QVDataRef> digest;
        bool found = QVSecurityMessageDigest(data, name, digest.Out());
        // ASSERT ends the test on a mismatch, so a digest is read only when one was expected and
        // expected is not null.
        ASSERT_EQ(found, item.expected != nullptr);
        if (found) {
            EXPECT_EQ(HexOf(digest), item.expected);
        }
    }

    // The two direct functions must agree with the table's rows for MD5 and SHA-1 on the same
    // "abc" data.
    QVAutoValue<QVDataRef> md5, sha1;
    ASSERT_TRUE(QVSecurityMd5Digest(data, md5.Out()));
    ASSERT_TRUE(QVSecurityShaOneDigest(data, sha1.Out()));
    EXPECT_EQ(HexOf(md5), kVectors[0].abc);
    EXPECT_EQ(HexOf(sha1), kVectors[1].abc);
}

} // namespace
