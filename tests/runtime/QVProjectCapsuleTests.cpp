// The capsule reader: sections in order with their digests, input whole, in
// pieces and from files, the extended header, the size limit before the last
// input, the section stream's seeks, and damaged input.

#include "QVProjectCapsule.h"

#include "CapsuleTestSupport.h"

#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

namespace {

// A copy of one delivered section, kept so that a test can check it after the callback has
// returned. The field length is what the header said; data holds only the bytes that were read, so
// it is shorter than length when a read limit applied.
struct SeenSection {
    uint32_t type;
    uint32_t length;
    std::string data;
    std::string digest;
};

// The context of RecordSection. The capsule reader is given its address, so a Recorder must
// outlive its Reader; the tests declare it first for that reason.
struct Recorder {
    std::vector<SeenSection> sections;
    // The callback fails on this section index.
    int fail_at { -1 };
    // Read only this many bytes of each section (the rest is skipped).
    uint32_t read_limit { UINT32_MAX };
};

// Copies the section and its digest into the Recorder. Returning false makes
// QVProjectCapsuleProcess fail, which is how the tests provoke a callback error.
bool RecordSection(void* context, const uint8_t digest[16], QVCapsuleSectionType type,
    uint32_t length, QVByteStream* stream)
{
    auto* recorder = static_cast<Recorder*>(context);
    // The section is added only further down, so the size here is the index of the section now
    // arriving. With fail_at 1 the first section is recorded and the second is refused unrecorded;
    // the default of -1 matches no index.
    if (static_cast<int>(recorder->sections.size()) == recorder->fail_at) return false;
    // A section of 0x01000000 bytes with a limit of 3 gives 3. The rest stays unread in the
    // stream, and the capsule reader has to step over it to reach the next header.
    uint32_t want = length < recorder->read_limit ? length : recorder->read_limit;
    std::string data(want, '\0');
    // An empty section, such as the epilogue, is recorded without touching the stream.
    if (want > 0 && QVByteStreamRead(data.data(), want, stream) != kQVStreamStatusNormal)
        return false;
    // The digest is 16 raw bytes that may include zeros, so its size is passed instead of relying
    // on a terminator.
    recorder->sections.push_back(
        { type, length, data, std::string(reinterpret_cast<const char*>(digest), 16) });
    return true;
}

// Returns the 16 raw bytes and not hex text, so the result compares directly with
// SeenSection::digest and with the body of a digest section.
std::string Md5Of(const std::string& bytes)
{
    uint8_t digest[16];
    QVMd5Digest(bytes.data(), static_cast<uint32_t>(bytes.size()), digest);
    return std::string(reinterpret_cast<char*>(digest), 16);
}

// Closes the capsule reader at the end of the scope, also when a failed ASSERT leaves the test
// early. The constructor uses EXPECT because gtest's ASSERT macros return from the function, which
// a constructor does not allow.
class Reader {
public:
    explicit Reader(Recorder& recorder) { EXPECT_TRUE(QVProjectCapsuleCreate(RecordSection, &recorder, m_reader)); }
    ~Reader() { QVProjectCapsuleClose(m_reader); }
    QVProjectCapsule* get() const { return m_reader; }

private:
    QVProjectCapsule* m_reader { nullptr };
};

// The bodies are 8, 7 and 5000 bytes long. With 4-byte headers and padding to a multiple of 4, the
// sections take 12, 12 and 5004 inflated bytes; several tests below count on these sizes.
CapsuleBuilder ThreeSections()
{
    CapsuleBuilder builder;
    // The zero byte after the script is added separately and counts towards its length: six
    // characters and the zero make 7, which needs one byte of padding.
    builder.Section(kQVCapsuleSectionPrologue, std::string(8, '\0'))
        .Section(kQVCapsuleSectionStartupScript, std::string("put 1\n") + '\0')
        .Section(kQVCapsuleSectionScriptOnlyAuxiliaryStack, std::string(5000, 'x'));
    return builder;
}

TEST(QVProjectCapsule, SectionsArriveInOrderWithTheDigestBeforeEach)
{
    CapsuleBuilder builder = ThreeSections();
    // Taken before Digest() appends its section, because that section's body is the MD5 of exactly
    // these bytes.
    std::string before_digest = builder.Inflated();
    builder.Digest().Section(kQVCapsuleSectionEpilogue, "");
    std::string deflated = builder.Deflated();

    // The same sections whether the input is whole and last, or whole but
    // the last-input mark comes afterwards (sections are then buffered).
    for (bool last_at_once : { true, false }) {
        SCOPED_TRACE(last_at_once);
        Recorder recorder;
        Reader reader(recorder);
        QVProjectCapsuleFillFromMemory(reader.get(), deflated.data(),
            static_cast<uint32_t>(deflated.size()), last_at_once);
        ASSERT_TRUE(QVProjectCapsuleProcess(reader.get()));
        if (!last_at_once) {
            // A null pointer with length 0 adds no bytes and only marks the input as complete.
            // Processing must accept this after the deflated data has already been handed over.
            QVProjectCapsuleFillFromMemory(reader.get(), nullptr, 0, true);
            ASSERT_TRUE(QVProjectCapsuleProcess(reader.get()));
        }
        ASSERT_EQ(recorder.sections.size(), 5u);
        // Type and length of each section in builder order: the three from ThreeSections, then the
        // 16-byte digest section and the empty epilogue.
        const uint32_t types[] = { 1, 10, 8, 2, 0 };
        const uint32_t lengths[] = { 8, 7, 5000, 16, 0 };
        for (size_t index = 0; index < 5; ++index) {
            EXPECT_EQ(recorder.sections[index].type, types[index]);
            EXPECT_EQ(recorder.sections[index].length, lengths[index]);
        }
        EXPECT_EQ(recorder.sections[2].data, std::string(5000, 'x'));
        // Nothing comes before the first section, so its digest is that of zero bytes.
        EXPECT_EQ(recorder.sections[0].digest, Md5Of(""));
        // The second section's digest covers the first section alone, 4 bytes of header and 8 of
        // body. Its own header is not included.
        EXPECT_EQ(recorder.sections[1].digest, Md5Of(before_digest.substr(0, 12)));
        // The digest section carries, and is given, the digest of all before it.
        EXPECT_EQ(recorder.sections[3].digest, Md5Of(before_digest));
        EXPECT_EQ(recorder.sections[3].data, Md5Of(before_digest));
    }
}

// Input queued in small pieces, as copies, gives the same sections as the
// whole input; pieces of 1, 3, 4, 5 and 4097 bytes.
TEST(QVProjectCapsule, InputInPiecesGivesTheSameSections)
{
    CapsuleBuilder builder = ThreeSections();
    builder.Digest().Section(kQVCapsuleSectionEpilogue, "");
    std::string deflated = builder.Deflated();
    for (size_t piece : { size_t(1), size_t(3), size_t(4), size_t(5), size_t(4097) }) {
        SCOPED_TRACE(piece);
        Recorder recorder;
        Reader reader(recorder);
        // Processing runs after every piece, so headers and bodies are cut at arbitrary places and
        // the reader must carry its state from one call to the next. Each call has to succeed even
        // when the piece completes no section.
        for (size_t offset = 0; offset < deflated.size(); offset += piece) {
            size_t count = std::min(piece, deflated.size() - offset);
            // True for the final piece only, including a final piece shorter than the others.
            bool last = offset + count == deflated.size();
            ASSERT_TRUE(QVProjectCapsuleFillFromCopy(
                reader.get(), deflated.data() + offset, static_cast<uint32_t>(count), last));
            ASSERT_TRUE(QVProjectCapsuleProcess(reader.get()));
        }
        ASSERT_EQ(recorder.sections.size(), 5u);
        EXPECT_EQ(recorder.sections[2].data, std::string(5000, 'x'));
        // The body was computed by the builder and the digest by the reader, so their equality
        // shows that the running digest survived the piecewise input.
        EXPECT_EQ(recorder.sections[3].data, recorder.sections[3].digest);
    }
}

TEST(QVProjectCapsule, ReadsFromAFileAtAnOffset)
{
    QVServicesCreate();
    std::string deflated = ThreeSections().Digest().Section(0, "").Deflated();
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/qvcapsuleXXXXXX";
    int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    // The six extra bytes are not part of the deflate stream; the fill succeeds only if it really
    // starts at offset 6.
    std::string file = "prefix" + deflated;
    ASSERT_EQ(write(descriptor, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(descriptor);

    QVStringRef name = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString(path, &name));
    Recorder recorder;
    {
        // The inner block closes the reader before the recorded sections are checked.
        Reader reader(recorder);
        ASSERT_TRUE(QVProjectCapsuleFillFromFile(reader.get(), name, 6, true));
        EXPECT_TRUE(QVProjectCapsuleProcess(reader.get()));
    }
    EXPECT_EQ(recorder.sections.size(), 5u);

    // At the file's end nothing is queued; beyond it the fill fails.
    Recorder empty;
    {
        Reader reader(empty);
        // An offset equal to the file's size is still valid and gives empty input, which then
        // processes successfully without a callback. One byte further is refused by the fill
        // itself.
        EXPECT_TRUE(QVProjectCapsuleFillFromFile(
            reader.get(), name, static_cast<uint32_t>(file.size()), true));
        EXPECT_TRUE(QVProjectCapsuleProcess(reader.get()));
        EXPECT_FALSE(QVProjectCapsuleFillFromFile(
            reader.get(), name, static_cast<uint32_t>(file.size()) + 1, true));
    }
    EXPECT_TRUE(empty.sections.empty());
    QVStringRef missing = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("/nonexistent/capsule.dat", &missing));
    {
        Reader reader(empty);
        EXPECT_FALSE(QVProjectCapsuleFillFromFile(reader.get(), missing, 0, true));
    }
    // Both names were created by this test, so it releases them once the readers that used them
    // are closed.
    QVValueRelease(missing);
    QVValueRelease(name);
    unlink(path);
}

TEST(QVProjectCapsule, HeadersAndPadding)
{
    // A 1-byte section occupies 8 bytes; the next header follows at once.
    CapsuleBuilder builder;
    builder.Section(kQVCapsuleSectionStartupScript, "a").Section(kQVCapsuleSectionPrologue, "12345678");
    // The first section is 4 header bytes, 1 body byte and 3 of padding, which makes 8; the second
    // is 4 and 8, which makes 12.
    EXPECT_EQ(builder.Inflated().size(), 8u + 12u);
    // The explicit count of 4 is needed because the literal contains zero bytes and would
    // otherwise end at the first one. The type stands in the first byte and this small length in
    // the last.
    EXPECT_EQ(builder.Inflated().substr(0, 4), std::string("\x0A\x00\x00\x01", 4));

    CapsuleBuilder script;
    script.AppendHeader(10, 102);
    EXPECT_EQ(script.Inflated(), std::string("\x0A\x00\x00\x66", 4));
    CapsuleBuilder extended;
    // The length 0x01000000 needs 25 bits, more than the three bytes after the type byte can hold,
    // so the header grows from 4 to 8 bytes.
    extended.AppendHeader(200, 0x01000000);
    EXPECT_EQ(extended.Inflated(), std::string("\xC8\x00\x00\x00\x00\x00\x01\x01", 8));

    // The reader decodes an extended header of a large type and a section of
    // 16 MiB, streamed through the 4096-byte buffers.
    std::string big(0x01000000, 'z');
    std::string deflated = CapsuleBuilder().Section(200, big).Section(5, "tail").Deflated();
    Recorder recorder;
    // Keeps the recorder from copying 16 MiB and makes the reader skip all but 3 bytes of the big
    // section. The section "tail" arrives intact up to the limit only if that skip ended exactly
    // at its header.
    recorder.read_limit = 3;
    Reader reader(recorder);
    QVProjectCapsuleFillFromMemory(
        reader.get(), deflated.data(), static_cast<uint32_t>(deflated.size()), true);
    ASSERT_TRUE(QVProjectCapsuleProcess(reader.get()));
    ASSERT_EQ(recorder.sections.size(), 2u);
    EXPECT_EQ(recorder.sections[0].type, 200u);
    EXPECT_EQ(recorder.sections[0].length, 0x01000000u);
    EXPECT_EQ(recorder.sections[0].data, "zzz");
    EXPECT_EQ(recorder.sections[1].data, "tai");
}

// Before the last input, a section over 1 MiB waits: processing succeeds
// without calling back and the reader asks for all input.
TEST(QVProjectCapsule, LargeSectionWaitsForTheLastInput)
{
    // 0x100001 is one byte more than 1 MiB, the smallest body that has to wait.
    std::string deflated
        = CapsuleBuilder().Section(7, std::string(0x100001, 'q')).Section(0, "").Deflated();
    Recorder recorder;
    Reader reader(recorder);
    size_t half = deflated.size() / 2;
    QVProjectCapsuleFillFromMemory(reader.get(), deflated.data(), static_cast<uint32_t>(half), false);
    EXPECT_TRUE(QVProjectCapsuleProcess(reader.get()));
    EXPECT_TRUE(QVProjectCapsuleNeedsMoreInput(reader.get()));
    EXPECT_TRUE(recorder.sections.empty());
    // A second call without new input must change nothing: it succeeds again and still delivers no
    // part of the section.
    EXPECT_TRUE(QVProjectCapsuleProcess(reader.get()));
    EXPECT_TRUE(recorder.sections.empty());
    // Continues at the byte where the first fill stopped, so the deflate stream goes on across
    // both fills. The full comparison below would show a byte lost or repeated at the join.
    QVProjectCapsuleFillFromMemory(reader.get(), deflated.data() + half,
        static_cast<uint32_t>(deflated.size() - half), true);
    ASSERT_TRUE(QVProjectCapsuleProcess(reader.get()));
    ASSERT_EQ(recorder.sections.size(), 2u);
    EXPECT_EQ(recorder.sections[0].data, std::string(0x100001, 'q'));
}

TEST(QVProjectCapsule, DamagedInputFails)
{
    std::string good = ThreeSections().Deflated();
    std::string noise;
    // A linear congruential generator with a fixed seed, so each run gets the same noise. Unsigned
    // arithmetic wraps by definition, and the top byte of each state is kept.
    for (uint32_t index = 0, seed = 7; index < 6000; ++index) {
        seed = seed * 1103515245u + 12345u;
        noise += static_cast<char>(seed >> 24);
    }
    // Noise hardly compresses, so cutting the deflated bytes in half surely removes part of the
    // 6000-byte body.
    std::string incompressible = CapsuleBuilder().Section(1, "12345678").Section(7, noise).Deflated();
    // Each case is the complete input, marked as last. A capsule may stop at a section boundary or
    // be empty, but not end inside a header or body, nor carry bytes after the deflate stream.
    struct Case {
        const char* what;
        std::string deflated;
        bool expected;
    } cases[] = {
        { "no digest, no epilogue, ends at a section boundary", good, true },
        { "a partial header at the end", CapsuleBuilder().Section(1, "12345678").Raw("\x01\x00").Deflated(),
            false },
        { "not a deflate stream", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), false },
        { "input after the deflate stream", good + std::string(8000, 'g'), false },
        { "a section cut short", incompressible.substr(0, incompressible.size() / 2), false },
        { "empty input", "", true },
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        Recorder recorder;
        Reader reader(recorder);
        QVProjectCapsuleFillFromMemory(reader.get(), item.deflated.data(),
            static_cast<uint32_t>(item.deflated.size()), true);
        // EXPECT and not ASSERT, so that one failing case does not hide the others; the trace
        // names the case.
        EXPECT_EQ(QVProjectCapsuleProcess(reader.get()), item.expected);
    }

    // A failing callback stops at once.
    Recorder recorder;
    recorder.fail_at = 1;
    Reader reader(recorder);
    QVProjectCapsuleFillFromMemory(reader.get(), good.data(), static_cast<uint32_t>(good.size()), true);
    EXPECT_FALSE(QVProjectCapsuleProcess(reader.get()));
    // The section that failed is not in the list, and nothing was delivered after it.
    EXPECT_EQ(recorder.sections.size(), 1u);
}

// The streamed section: tell, one step back, forward seeks only, and reads
// that stop at the section's end.
bool CheckSectionStream(void* context, const uint8_t*, QVCapsuleSectionType, uint32_t length,
    QVByteStream* stream)
{
    auto* log = static_cast<std::string*>(context);
    char bytes[4] = {};
    uint32_t read = 0;
    // The steps depend on each other, and the chain stops at the first that fails. For "abcdefg":
    // read "ab", step back to 1, a second step back is refused and leaves the position at 1, read
    // "bc" up to 3. Going back to 1 and going to 8, past the length of 7, are refused; going on to
    // 5 works.
    bool ok = QVByteStreamRead(bytes, 2, stream) == kQVStreamStatusNormal
        && QVByteStreamTell(stream) == 2 && QVByteStreamSeekRelative(stream, -1) == kQVStreamStatusNormal
        && QVByteStreamSeekRelative(stream, -1) != kQVStreamStatusNormal
        && QVByteStreamTell(stream) == 1
        && QVByteStreamRead(bytes + 2, 2, stream) == kQVStreamStatusNormal
        && QVByteStreamSeekAbsolute(stream, 1) != kQVStreamStatusNormal
        && QVByteStreamSeekAbsolute(stream, length + 1) != kQVStreamStatusNormal
        && QVByteStreamSeekAbsolute(stream, 5) == kQVStreamStatusNormal;
    // Asks for 16 bytes with two left at position 5. The read must stop there and report 2, not
    // run on into the padding or the next section.
    char rest[16] = {};
    QVByteStreamReadAvailable(rest, sizeof(rest), stream, read);
    *log += std::string(bytes, 4) + "|" + std::string(rest, read) + ";";
    return ok;
}

TEST(QVProjectCapsule, SectionStreamSeeks)
{
    // Two sections of 7 bytes each need a byte of padding, so the second shows that positions
    // start again at 0 after the padding was passed.
    std::string deflated = CapsuleBuilder().Section(8, "abcdefg").Section(8, "hijklmn").Deflated();
    std::string log;
    QVProjectCapsule* reader = nullptr;
    // Created directly because the context here is a string, while the Reader class takes a
    // Recorder.
    ASSERT_TRUE(QVProjectCapsuleCreate(CheckSectionStream, &log, reader));
    QVProjectCapsuleFillFromMemory(reader, deflated.data(), static_cast<uint32_t>(deflated.size()), true);
    EXPECT_TRUE(QVProjectCapsuleProcess(reader));
    QVProjectCapsuleClose(reader);
    // The two bytes at the start, the two read again from position 1, then the rest from position
    // 5, for each section in turn.
    EXPECT_EQ(log, "abbc|fg;hiij|mn;");
}

} // namespace

// A section whose callback fails is found by its offset among the inflated
// bytes (headers and padding counted), whether it was buffered or streamed.
TEST(QVProjectCapsule, FailedSectionGivesItsOffset)
{
    std::string inflated = ThreeSections().Inflated();
    std::string deflated = ThreeSections().Deflated();
    // The first section takes 4 + 8 bytes, so the second starts at 12. That one takes 4 + 8 as
    // well, as its 7 body bytes are padded to 8, so the third starts at 24.
    const uint64_t starts[] = { 0, 12, 12 + 4 + 8 };
    for (bool last_at_once : { true, false }) {
        for (int fail_at = 0; fail_at < 3; fail_at++) {
            SCOPED_TRACE(testing::Message() << last_at_once << " " << fail_at);
            Recorder recorder;
            recorder.fail_at = fail_at;
            Reader reader(recorder);
            QVProjectCapsuleFillFromMemory(reader.get(), deflated.data(),
                static_cast<uint32_t>(deflated.size()), last_at_once);
            // One call is enough in both modes: these small sections reach the callback even
            // before the input is marked as last.
            EXPECT_FALSE(QVProjectCapsuleProcess(reader.get()));
            // The offset is asked for after the failure and before the reader is closed at the end
            // of the loop body.
            EXPECT_EQ(QVProjectCapsuleGetSectionOffset(reader.get()), starts[fail_at]);
        }
    }
    // The third section begins where its header is.
    EXPECT_EQ(inflated.substr(starts[2], 1), std::string(1, char(kQVCapsuleSectionScriptOnlyAuxiliaryStack)));
}
