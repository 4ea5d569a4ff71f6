// The payload's ZIP reader and binary delta, over archives and deltas made
// by the small writers here: the directory scan, each archive error code,
// extraction in pieces and into memory, and rebuilding files from deltas.

#include "PayloadTestArchives.h"

#include "CoreTestSupport.h"
#include "QVPayloadArchive.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies by the returned length rather than up to a terminator, so a name holding a NUL byte would
// still compare whole.
std::string Text(QVStringRef string)
{
    uint32_t length = 0;
    const QVNativeChar* chars = QVStringGetNativeCharPtrAndLength(string, &length);
    return std::string(reinterpret_cast<const char*>(chars), length);
}

// Owns one string reference for its scope, which lets a test pass a C string wherever the archive
// takes a QVStringRef. It must not be copied, because both copies would release the same
// reference.
struct Name {
    explicit Name(const char* text) { QVStringCreateWithCString(text, &string); }
    ~Name() { QVValueRelease(string); }
    QVStringRef string = nullptr;
};

// An open archive over the test's bytes, closed at the end.
struct OpenArchive {
    // Clears the last error first, so that a code read after construction comes from this open and
    // not from an earlier test or row. The tests declare the bytes before the archive, so they are
    // destroyed after it.
    explicit OpenArchive(const std::vector<uint8_t>& bytes)
    {
        QVPayloadSetLastError(kQVPayloadErrorNone);
        opened = QVPayloadArchiveOpen(bytes.data(), uint32_t(bytes.size()), archive);
    }
    ~OpenArchive() { QVPayloadArchiveClose(archive); }

    std::vector<std::string> Names() const
    {
        // The lambda captures nothing and so converts to a plain callback; the vector travels
        // through the context pointer. Returning true lets the walk go on, so the names come back
        // in the order the archive visits them.
        std::vector<std::string> names;
        QVPayloadArchiveForEachEntry(archive, [](void* context, QVStringRef name) {
            static_cast<std::vector<std::string>*>(context)->push_back(Text(name));
            return true;
        }, &names);
        return names;
    }

    struct Piece {
        uint32_t offset;
        uint32_t length;
        uint32_t total;
    };
    // Extracts the item; the bytes and the pieces they came in.
    bool Extract(const char* item, std::string& r_bytes, std::vector<Piece>* r_pieces = nullptr)
    {
        // The callback takes a single context pointer, so the two targets are bundled here. The
        // sink lives on the stack, which is enough because it is used only while the extract call
        // runs.
        struct Sink {
            std::string* bytes;
            std::vector<Piece>* pieces;
        } sink { &r_bytes, r_pieces };
        Name name(item);
        return QVPayloadArchiveExtractEntry(archive, name.string,
            [](void* context, const uint8_t* bytes, uint32_t length, uint32_t offset, uint32_t total) {
                auto& target = *static_cast<Sink*>(context);
                // Appends without clearing first: the caller passes an empty string, and after a
                // failed extraction it holds whatever was handed on before the failure.
                target.bytes->append(reinterpret_cast<const char*>(bytes), length);
                if (target.pieces != nullptr) target.pieces->push_back({ offset, length, total });
                return true;
            },
            &sink);
    }

    QVPayloadArchive* archive = nullptr;
    bool opened = false;
};

// Repeatable pseudo-random text, the same for the same length on each call, so a test can call it
// again to get the expected bytes. Sixteen symbols drawn unevenly by position keep the data
// compressible without making it one long run.
std::string Pattern(size_t length)
{
    std::string text(length, '\0');
    uint32_t state = 12345;
    for (char& byte : text) {
        // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The first step
        // turns 12345 into 3554416254.
        state = state * 1103515245u + 12345u;
        // Bits 16 to 19 choose the symbol: the first state gives 12, which is '1'. The literal has
        // 15 written characters, so index 15 picks its terminating NUL and the pattern also holds
        // zero bytes.
        byte = char("abcdefgh\r\n\t0123"[(state >> 16) & 15]);
    }
    return text;
}

TEST(QVPayloadArchive, ListsEntriesPastACommentAndTrailingBytes)
{
    // One deflated entry (method 8), one stored (method 0) and one with no data at all, so the
    // scan has to step over each kind.
    std::vector<TestZipEntry> entries = { { "manifest.txt", "file\ta.txt\r\n", 8 },
        { "Folder/a.txt", "stored bytes", 0 }, { "empty", "", 0 } };
    // Each pair is an archive comment and the bytes after the end record. The second comment
    // contains the end record's own signature, which a search from the back of the file meets
    // before the real record and must pass over.
    for (const auto& [comment, trailing] : std::vector<std::pair<std::string, std::string>> {
             { "", "" }, { "a comment PK\x05\x06 inside", "" }, { "", std::string(100, 'x') },
             { "note", std::string(7, '\0') } }) {
        TestZip zip = MakeTestZip(entries, comment, trailing);
        OpenArchive open(zip.bytes);
        ASSERT_TRUE(open.opened);
        EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorNone) << comment;
        EXPECT_EQ(open.Names(), (std::vector<std::string> { "manifest.txt", "Folder/a.txt", "empty" }));
        std::string bytes;
        EXPECT_TRUE(open.Extract("FOLDER/A.TXT", bytes)) << "names compare caselessly";
        EXPECT_EQ(bytes, "stored bytes");
    }
}

TEST(QVPayloadArchive, DescribesAnEntry)
{
    TestZip zip = MakeTestZip({ { "a", Pattern(1000), 8 } });
    OpenArchive open(zip.bytes);
    Name name("a");
    QVPayloadEntryInfo info {};
    ASSERT_TRUE(QVPayloadArchiveDescribeEntry(open.archive, name.string, info));
    EXPECT_EQ(info.uncompressed_size, 1000u);
    // With a single entry the compressed data runs right up to the directory, so the distance
    // between the two offsets is its size.
    EXPECT_EQ(info.compressed_size, zip.directory_offsets[0] - zip.data_offsets[0]);
    // The CRC covers the uncompressed bytes, not the deflated ones.
    EXPECT_EQ(info.crc32, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(Pattern(1000).data()), 1000)));
    Name missing("b");
    // The archive opened without error, so the code checked next can only come from this failed
    // lookup.
    EXPECT_FALSE(QVPayloadArchiveDescribeEntry(open.archive, missing.string, info));
    EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorEntryNotFound);
}

TEST(QVPayloadArchive, DeflatedEntryComesInPiecesOfAtMost64KiB)
{
    std::string data = Pattern(200000);
    TestZip zip = MakeTestZip({ { "big", data, 8 } });
    OpenArchive open(zip.bytes);
    std::string bytes;
    std::vector<OpenArchive::Piece> pieces;
    ASSERT_TRUE(open.Extract("big", bytes, &pieces));
    EXPECT_EQ(bytes, data);
    // 200000 bytes at no more than 65536 a piece need at least four pieces, since three hold only
    // 196608.
    ASSERT_GE(pieces.size(), 4u);
    uint32_t expected_offset = 0;
    for (const auto& piece : pieces) {
        // Offsets count uncompressed bytes and must follow on without gap or overlap; a receiver
        // that writes at the offset depends on this.
        EXPECT_EQ(piece.offset, expected_offset);
        EXPECT_LE(piece.length, 65536u);
        // The total is the entry's whole uncompressed size, repeated with each piece, not the size
        // of the piece.
        EXPECT_EQ(piece.total, 200000u);
        expected_offset += piece.length;
    }
}

// A one-entry archive damaged by the row's change, then opened and its entry
// extracted: the code the archive layer is left with, and whether the
// extraction (when the directory was read) succeeded.
struct DamageCase {
    const char* what;
    // Runs on the finished archive, so it can use the offsets recorded while the archive was
    // built.
    std::function<void(TestZip&)> damage;
    // 8 for deflated or 0 for stored; narrowed to 16 bits when the entry is made.
    uint32_t method;
    uint32_t code;
    // Null means the damage must show when the directory is read. Otherwise the open must leave no
    // error and the extraction must fail.
    const char* item;   // extracted when not null
    uint32_t kept = 0;  // entries read before the damage
};

TEST(QVPayloadArchive, EachDamageHasItsCode)
{
    const std::string body = Pattern(3000);
    const std::vector<DamageCase> cases = {
        { "an empty archive", [](TestZip& zip) { zip.bytes.clear(); }, 8, kQVPayloadErrorEmptyArchive, nullptr },
        { "no end record", [](TestZip& zip) { zip.bytes[zip.end_offset] = 'Q'; }, 8, kQVPayloadErrorNoEndRecord, nullptr },
        { "more entries than the directory holds",
            [](TestZip& zip) {
                // Both counts are raised together so that they still agree. The scan reads the one
                // real entry, then finds the end record where the second should start, hence one
                // entry kept.
                zip.Put16(zip.end_offset + kTestEndEntriesOnDisk, 2);
                zip.Put16(zip.end_offset + kTestEndTotalEntries, 2);
            },
            8, kQVPayloadErrorEntryBeyondEndRecord, nullptr, 1 },
        { "a bad directory signature", [](TestZip& zip) { zip.bytes[zip.directory_offsets[0]] = 'Q'; }, 8,
            kQVPayloadErrorBadDirectorySignature, nullptr },
        { "a name running past the end record",
            [](TestZip& zip) { zip.Put16(zip.directory_offsets[0] + kTestDirNameLength, 4000); }, 8,
            kQVPayloadErrorEntryDataBeyondEndRecord, nullptr },
        { "a local header past the directory",
            [](TestZip& zip) { zip.Put32(zip.directory_offsets[0] + kTestDirLocalOffset, zip.directory_offsets[0] + 1); },
            8, kQVPayloadErrorOffsetBeyondDirectory, nullptr },
        { "a compressed size past the directory",
            [](TestZip& zip) { zip.Put32(zip.directory_offsets[0] + kTestDirCompressedSize, 0x7FFFFFFF); }, 8,
            kQVPayloadErrorOffsetBeyondDirectory, nullptr },
        { "a missing item", [](TestZip&) {}, 8, kQVPayloadErrorEntryNotFound, "nothing-here" },
        { "a bad local signature", [](TestZip& zip) { zip.bytes[zip.local_offsets[0]] = 'Q'; }, 8,
            kQVPayloadErrorBadLocalSignature, "a-long-enough-item-name-for-the-directory-scan" },
        { "local name length past the archive",
            [](TestZip& zip) { zip.Put16(zip.local_offsets[0] + kTestLocalNameLength, 0xFFFF); }, 8,
            kQVPayloadErrorDataBeyondArchive, "a-long-enough-item-name-for-the-directory-scan" },
        { "a stored entry's CRC", [](TestZip& zip) { zip.bytes[zip.directory_offsets[0] + kTestDirCrc] ^= 1; }, 0,
            kQVPayloadErrorCrcMismatch, "a-long-enough-item-name-for-the-directory-scan" },
        { "a deflated entry's CRC", [](TestZip& zip) { zip.bytes[zip.directory_offsets[0] + kTestDirCrc] ^= 1; }, 8,
            kQVPayloadErrorCrcMismatch, "a-long-enough-item-name-for-the-directory-scan" },
        { "deflated data cut short",
            [](TestZip& zip) {
                // The real compressed size; declaring half of it makes the stream end before
                // inflation is complete, while the bytes themselves stay intact.
                uint32_t size = zip.directory_offsets[0] - zip.data_offsets[0];
                zip.Put32(zip.directory_offsets[0] + kTestDirCompressedSize, size / 2);
            },
            8, kQVPayloadErrorInflate, "a-long-enough-item-name-for-the-directory-scan" },
        { "deflated data longer than declared",
            [](TestZip& zip) { zip.Put32(zip.directory_offsets[0] + kTestDirUncompressedSize, 2999); }, 8,
            kQVPayloadErrorInflate, "a-long-enough-item-name-for-the-directory-scan" },
        { "deflated data shorter than declared",
            [](TestZip& zip) { zip.Put32(zip.directory_offsets[0] + kTestDirUncompressedSize, 3001); }, 8,
            kQVPayloadErrorInflate, "a-long-enough-item-name-for-the-directory-scan" },
        { "damaged deflated data", [](TestZip& zip) { zip.bytes[zip.data_offsets[0]] = 0xFF; }, 8,
            kQVPayloadErrorInflate, "a-long-enough-item-name-for-the-directory-scan" },
        { "stored sizes that differ",
            [](TestZip& zip) { zip.Put32(zip.directory_offsets[0] + kTestDirUncompressedSize, 2000); }, 0,
            kQVPayloadErrorInflate, "a-long-enough-item-name-for-the-directory-scan" },
        { "method 12", [](TestZip& zip) { zip.Put16(zip.directory_offsets[0] + kTestDirMethod, 12); }, 0,
            kQVPayloadErrorUnsupportedMethod, "a-long-enough-item-name-for-the-directory-scan" },
    };
    for (const DamageCase& row : cases) {
        TestZip zip = MakeTestZip({ { "a-long-enough-item-name-for-the-directory-scan", body, uint16_t(row.method) } });
        // The damage has to come before the open, which reads the directory straight away.
        row.damage(zip);
        OpenArchive open(zip.bytes);
        // Opening succeeds even for an empty or damaged archive. What went wrong is told only by
        // the last error, so a caller that looks at the result alone would miss it.
        ASSERT_TRUE(open.opened) << row.what;
        if (row.item == nullptr) {
            EXPECT_EQ(QVPayloadGetLastError(), row.code) << row.what;
            // Entries read before the damage remain counted; of these rows only the overstated
            // entry count leaves one.
            EXPECT_EQ(open.archive->entry_count, row.kept) << row.what;
            continue;
        }
        // The damage must go unnoticed by the directory scan, or the code checked after the
        // extraction could be left over from the open.
        EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorNone) << row.what;
        std::string bytes;
        EXPECT_FALSE(open.Extract(row.item, bytes)) << row.what;
        EXPECT_EQ(QVPayloadGetLastError(), row.code) << row.what;
        // Stored data is checked whole before any of it is handed on.
        if (row.method == 0) {
            // Deflated rows are not held to this, because their pieces may be handed on before the
            // fault or the CRC is reached.
            EXPECT_EQ(bytes, "") << row.what;
        }
    }
}

TEST(QVPayloadArchive, OneCharacterNamesAreFound)
{
    // 46 bytes and a one-character name: the smallest directory entry.
    TestZip zip = MakeTestZip({ { "a", "1", 0 } });
    OpenArchive open(zip.bytes);
    EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorNone);
    EXPECT_EQ(open.Names(), std::vector<std::string> { "a" });
}

TEST(QVPayloadArchive, EntriesBeforeADamagedOneStayUsable)
{
    TestZip zip = MakeTestZip({ { "first", "one", 0 }, { "second", "two", 0 } });
    // Breaks the signature of the second directory entry only, so the scan stops there with the
    // first entry already recorded.
    zip.bytes[zip.directory_offsets[1]] = 'Q';
    OpenArchive open(zip.bytes);
    EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorBadDirectorySignature);
    EXPECT_EQ(open.Names(), std::vector<std::string> { "first" });
    std::string bytes;
    // An error left by the open does not block later extraction of the entries that were read.
    EXPECT_TRUE(open.Extract("first", bytes));
    EXPECT_EQ(bytes, "one");
}

TEST(QVPayloadArchive, ExtractsIntoMemoryWithinItsBound)
{
    // Longer than one 65536-byte piece, so a result holding just the first piece would not match.
    std::string data = Pattern(70000);
    TestZip zip = MakeTestZip({ { "whole", data, 8 }, { "none", "", 0 }, { "huge", "x", 0 } });
    // A declared size past the bound is refused before anything is allocated.
    zip.Put32(zip.directory_offsets[2] + kTestDirUncompressedSize, kQVPayloadMemoryEntryLimit + 1);
    OpenArchive open(zip.bytes);
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    Name whole("whole");
    ASSERT_TRUE(QVPayloadArchiveExtractToMemory(open.archive, whole.string, bytes, length));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), data);
    // The caller owns the returned buffer and gives it back with QVMemoryDeallocate.
    QVMemoryDeallocate(bytes);
    Name none("none");
    ASSERT_TRUE(QVPayloadArchiveExtractToMemory(open.archive, none.string, bytes, length));
    // An empty entry is a success with length 0, not a failure, and its pointer can still be
    // passed to the deallocator.
    EXPECT_EQ(length, 0u);
    QVMemoryDeallocate(bytes);
    Name huge("huge");
    EXPECT_FALSE(QVPayloadArchiveExtractToMemory(open.archive, huge.string, bytes, length));
    EXPECT_EQ(QVPayloadGetLastError(), kQVPayloadErrorOutOfMemory);
    // The variable is not reset between calls, so the refused call itself has to leave null;
    // otherwise the caller could free an earlier buffer twice.
    EXPECT_EQ(bytes, nullptr);
}

// --- binary deltas -----------------------------------------------------------

struct Triple {
    // Number of bytes taken from the diff block, each added to the old byte at the current old
    // position.
    uint32_t copy;
    // Number of bytes then taken unchanged from the extra block; the old position does not move
    // for them.
    uint32_t insert;
    // Signed move of the old position after the copy. With { 4, 1, -4 } and { 3, 0, 0 } over "The
    // quick...", the first triple writes "The " and "|", goes back from 4 to 0, and the second
    // writes "The", giving "The |The".
    int32_t seek;
};

// A delta of the triples and blocks; new_length is the header's N.
std::string MakeDelta(const std::vector<Triple>& triples, const std::string& diff, const std::string& extra,
    uint32_t new_length)
{
    // Layout: a 16-byte header of four words (control size, diff size, extra size, new length),
    // then 12 bytes per triple, then the diff block and the extra block. The sizes follow the real
    // blocks, while new_length is taken as given so that a test can make it disagree.
    std::string delta;
    auto word = [&](uint32_t value) {
        // Most significant byte first: 43 becomes 00 00 00 2B.
        for (int shift = 24; shift >= 0; shift -= 8) delta.push_back(char(value >> shift));
    };
    word(uint32_t(triples.size() * 12));
    word(uint32_t(diff.size()));
    word(uint32_t(extra.size()));
    word(new_length);
    for (const Triple& triple : triples) {
        word(triple.copy);
        word(triple.insert);
        // A negative seek is stored in two's complement, so -4 becomes FF FF FF FC.
        word(uint32_t(triple.seek));
    }
    return delta + diff + extra;
}

// The diff block that turns old into new byte for byte.
std::string Difference(const std::string& old_bytes, const std::string& new_bytes)
{
    // Subtraction is modulo 256: 'c' over 'd' is 99 - 100, stored as 0xFF, and adding it back
    // wraps to 'c'. Positions past the end of the old bytes count as zero, so the new byte is
    // stored as it is.
    std::string diff(new_bytes.size(), '\0');
    for (size_t index = 0; index < new_bytes.size(); ++index)
        diff[index] = char(uint8_t(new_bytes[index]) - uint8_t(index < old_bytes.size() ? old_bytes[index] : 0));
    return diff;
}

bool Patch(const std::string& delta, const std::string& base, std::string& r_output)
{
    QVPayloadMemoryReader patch(reinterpret_cast<const uint8_t*>(delta.data()), uint32_t(delta.size()));
    QVPayloadMemoryReader old(reinterpret_cast<const uint8_t*>(base.data()), uint32_t(base.size()));
    ScopedMemoryStream stream;
    QVPayloadStreamWriter writer(*stream.get());
    bool done = QVPayloadApplyPatch(patch, old, writer);
    std::vector<uint8_t> bytes = stream.Bytes();
    // The output is copied out whether or not the patch succeeded, so that a refused delta can be
    // shown to have written nothing.
    r_output.assign(bytes.begin(), bytes.end());
    return done;
}

TEST(QVPayloadPatch, RebuildsNewFiles)
{
    std::string base = "The quick brown fox jumps over the lazy dog";
    // The same 43-byte length as the base, so one copy triple covers the whole edit with no extra
    // bytes.
    std::string edited = "The quick green fox jumps over the lazy cat";
    struct Row {
        const char* what;
        std::string delta;
        std::string expected;
        // Left empty, the row runs over the shared base above. An empty old file therefore cannot
        // be expressed by this field.
        std::string base_bytes = "";
    } rows[] = {
        { "a byte-wise edit", MakeDelta({ { uint32_t(edited.size()), 0, 0 } }, Difference(base, edited), "", uint32_t(edited.size())),
            edited },
        { "an edit and appended bytes",
            MakeDelta({ { uint32_t(base.size()), 5, 0 } }, std::string(base.size(), '\0'), "!!!!!", uint32_t(base.size() + 5)),
            base + "!!!!!" },
        { "a seek back to repeat the start",
            MakeDelta({ { 4, 1, -4 }, { 3, 0, 0 } }, std::string(7, '\0'), "|", 8), "The |The" },
        { "a diff byte 0xFF over 0x02 wraps to 0x01", MakeDelta({ { 1, 0, 0 } }, "\xFF", "", 1), "\x01", "\x02" },
        { "an empty new file", MakeDelta({}, "", "", 0), "" },
        // After the seek the old position is past the base: the diff bytes stand alone.
        { "a copy past the base's end adds nothing", MakeDelta({ { 3, 0, 1000 }, { 2, 0, 0 } }, "abcde", "", 5),
            std::string { char(uint8_t('a' + 'T')), char(uint8_t('b' + 'h')), char(uint8_t('c' + 'e')), 'd', 'e' } },
    };
    // In the last row the first copy ends at old position 3 and the seek moves it to 1003, far
    // past the 43-byte base, so 'd' and 'e' come out unchanged while the first three bytes are
    // sums with "The".
    for (const Row& row : rows) {
        std::string output;
        EXPECT_TRUE(Patch(row.delta, row.base_bytes.empty() ? base : row.base_bytes, output)) << row.what;
        EXPECT_EQ(output, row.expected) << row.what;
    }
}

TEST(QVPayloadPatch, RefusesBadDeltas)
{
    std::string base = "0123456789";
    // Twelve of the header's sixteen bytes, so the new length word is absent.
    std::string header_only = MakeDelta({}, "", "", 0).substr(0, 12);
    // Lengths that claim more blocks than the delta holds.
    std::string big_blocks = MakeDelta({ { 1, 0, 0 } }, "a", "", 1);
    // Byte 4 is the top byte of the diff size, so the size of 1 becomes 0x7F000001.
    big_blocks[4] = '\x7F';
    struct Row {
        const char* what;
        std::string delta;
    } rows[] = {
        { "no control words for a new file", MakeDelta({}, "abc", "", 3) },
        { "a header cut short", header_only },
        { "blocks longer than the delta", big_blocks },
        { "a new length beyond diff and extra", MakeDelta({ { 1, 0, 0 } }, "a", "", 2) },
        { "a copy beyond the diff block", MakeDelta({ { 3, 0, 0 } }, "ab", "x", 3) },
        { "a copy beyond the new length", MakeDelta({ { 3, 0, 0 } }, "abc", "", 2) },
        { "triples run out", MakeDelta({ { 1, 5, 0 } }, "a", "bc", 3) },
    };
    for (const Row& row : rows) {
        std::string output;
        EXPECT_FALSE(Patch(row.delta, base, output)) << row.what;
        // A refusal must come before any byte is written. In the last row the copy of 1 would fit
        // and the insert of 5 would not, and even that one copied byte must not appear.
        EXPECT_EQ(output, "") << row.what;
    }
}

} // namespace
