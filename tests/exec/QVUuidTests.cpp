// UUIDs: name-based ones against RFC 4122's namespaces and names, random
// ones' version and variant, and the text form's parse.

#include "QVUuid.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The caller releases the result. A failed creation is recorded with EXPECT, because ASSERT cannot
// be used in a function that returns a value.
QVStringRef Make(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

// The buffer has one byte more than the text form for the terminator, which the conversion to
// std::string relies on.
std::string Format(const QVUuid& uuid)
{
    char text[kQVUuidTextLength + 1];
    QVUuidFormat(uuid, text);
    return text;
}

// For text that is expected to parse. A refusal is recorded as a failure, but the test goes on
// with whatever is in the value, which starts out as zeros.
QVUuid Parsed(const char* text)
{
    QVStringRef string = Make(text);
    QVUuid uuid {};
    EXPECT_TRUE(QVUuidParse(string, uuid)) << text;
    QVValueRelease(string);
    return uuid;
}

// These namespaces differ only in the last digit of the first group: 0, 1 and 2.
constexpr const char* kDns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
constexpr const char* kUrl = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";
constexpr const char* kOid = "6ba7b812-9dad-11d1-80b4-00c04fd430c8";

} // namespace

TEST(QVUuid, NameBasedUuidsMatchTheRfcNamespaces)
{
    // The first digit of the third group is the version: 3 in the MD5 rows, as in "32ba", and 5 in
    // the SHA-1 rows, as in "568b".
    struct Case {
        const char* name_space;
        const char* name;
        bool sha1;
        const char* uuid;
    } cases[] = {
        { kDns, "www.widgets.com", false, "3d813cbb-47fb-32ba-91df-831e1593ac29" },
        { kDns, "www.example.com", true, "2ed6657d-e927-568b-95e1-2665a8aea6a2" },
        { kUrl, "http://www.ietf.org/rfc/rfc4122.txt", false,
            "9d6b34c7-782b-3369-ba31-472ccb4e61ec" },
        { kOid, "1.3.6.1", true, "1447fa61-5277-5fef-a9b3-fbc6e44f4af3" },
    };
    for (const Case& test : cases) {
        QVStringRef name = Make(test.name);
        QVUuid uuid {};
        if (test.sha1)
            QVUuidGenerateSha1(Parsed(test.name_space), name, uuid);
        else
            QVUuidGenerateMd5(Parsed(test.name_space), name, uuid);
        QVValueRelease(name);
        EXPECT_EQ(Format(uuid), test.uuid) << test.name;
    }
}

TEST(QVUuid, RandomUuidsCarryVersionFourAndTheVariant)
{
    std::set<std::string> seen;
    for (int round = 0; round < 64; ++round) {
        QVUuid uuid {};
        ASSERT_TRUE(QVUuidGenerateRandom(uuid));
        std::string text = Format(uuid);
        // Has to stop the test on a wrong length, since characters 14 and 19 are read next. They
        // are the first digits of the third and fourth groups: 8 + 1 + 4 + 1 = 14, and 14 + 4 + 1
        // = 19. The variant sets the top two bits to 10, which leaves 8, 9, a or b.
        ASSERT_EQ(text.size(), kQVUuidTextLength);
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        seen.insert(text);
    }
    // Version and variant fix 6 of the 128 bits, so a repeat among 64 values would point to a
    // broken random source.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(QVUuid, TheTextParsesInEitherCaseAndOnlyInItsShape)
{
    EXPECT_EQ(Format(Parsed("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")), kDns);
    // In order: no hyphens, one digit short, one digit too many, an underscore in place of the
    // last hyphen, a letter that is no hex digit, and no text at all.
    const char* refused[] = {
        "6ba7b8109dad11d180b400c04fd430c8",
        "6ba7b810-9dad-11d1-80b4-00c04fd430c",
        "6ba7b810-9dad-11d1-80b4-00c04fd430c8a",
        "6ba7b810-9dad-11d1-80b4_00c04fd430c8",
        "6ba7b810-9dad-11d1-80b4-00c04fd430cg",
        "",
    };
    for (const char* text : refused) {
        QVStringRef string = Make(text);
        QVUuid uuid {};
        EXPECT_FALSE(QVUuidParse(string, uuid)) << text;
        QVValueRelease(string);
    }
    // The network form is big-endian in the three number fields.
    uint8_t bytes[kQVUuidByteCount];
    QVUuidToBytes(Parsed(kDns), bytes);
    // Byte 0 is the high byte of 6ba7b810 and byte 5 the low byte of 9dad. In little-endian order
    // they would be 0x10 and 0x9d.
    EXPECT_EQ(bytes[0], 0x6b);
    EXPECT_EQ(bytes[5], 0xad);
    QVUuid back {};
    QVUuidFromBytes(bytes, back);
    EXPECT_EQ(Format(back), kDns);
}
