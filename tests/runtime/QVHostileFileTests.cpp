// Hostile files of the fuzz corpus: stack files and a capsule whose lengths
// state gigabytes that never follow. Each reader fails as with any damaged
// file, and never asks for more than a bound, whether its bytes come from
// memory, a file or a capsule's section stream.

#include "CapsuleTestSupport.h"
#include "RecordTestSupport.h"

#include "QVProjectCapsule.h"
#include "QVStack.h"
#include "QVStackFile.h"
#include "QVStackFileInternal.h"
#include "QVSystemServices.h"

#include "QVError.h"
#include "QVFoundationTesting.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// No reader of a file of a few hundred bytes needs a block above this.
constexpr size_t kRequestBound = 1u << 20;

std::string Fixture(const char* name)
{
    std::ifstream file(std::string(QV_FUZZ_CORPUS_DIR) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// While alive, every request above the bound fails and the largest one asked
// is counted.
class BoundedRequests {
public:
    BoundedRequests() { QVMemoryTestLimitRequests(kRequestBound); }
    ~BoundedRequests()
    {
        QVMemoryTestLimitRequests(0);
        QVErrorReset();
    }
};

const char* const kStackFixtures[] = { "stack-long-script.bin", "stack-long-name.bin" };

class HostileFileTest : public testing::Test {
protected:
    void SetUp() override { QVServicesCreate(); }
};

TEST_F(HostileFileTest, StackFilesFailWithinTheBound)
{
    for (const char* name : kStackFixtures) {
        SCOPED_TRACE(name);
        std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty());
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
        QVStack* stack = nullptr;
        const char* error = nullptr;
        {
            BoundedRequests bounded;
            EXPECT_EQ(QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error),
                kQVStreamStatusError);
            EXPECT_LE(QVMemoryTestLargestRequest(), kRequestBound);
            EXPECT_FALSE(QVErrorIsPending());
        }
        EXPECT_EQ(stack, nullptr);
        EXPECT_STREQ(error, "stack is corrupted, check for ~ backup file");
        QVByteStreamClose(&stream);
    }
}

// Inputs the fuzzers found faults with: whatever the reader answers, it
// stays within the bound and within its blocks (the sanitizer build sees
// any read past one).
TEST_F(HostileFileTest, FoundStackFilesReadWithinTheBound)
{
    for (const char* name : { "stack-found-long-string.bin", "stack-found-unterminated-font.bin" }) {
        SCOPED_TRACE(name);
        std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty());
        QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
        QVStack* stack = nullptr;
        const char* error = nullptr;
        {
            BoundedRequests bounded;
            QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
            EXPECT_LE(QVMemoryTestLargestRequest(), kRequestBound);
        }
        delete stack;
        QVByteStreamClose(&stream);
    }
}

TEST_F(HostileFileTest, StackFilesOpenedAsFilesFailWithinTheBound)
{
    char folder[] = "/tmp/qvhostileXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const char* name : kStackFixtures) {
        SCOPED_TRACE(name);
        std::string path = std::string(folder) + "/" + name;
        {
            std::ofstream out(path, std::ios::binary);
            out << Fixture(name);
        }
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(path.data()),
            uint32_t(path.size()), kQVStringEncodingUTF8, false, &text));
        QVByteStream* stream = QVByteStreamOpenFile(
            text, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
        QVValueRelease(text);
        ASSERT_NE(stream, nullptr);
        QVStack* stack = nullptr;
        const char* error = nullptr;
        {
            BoundedRequests bounded;
            EXPECT_EQ(QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error),
                kQVStreamStatusError);
            EXPECT_LE(QVMemoryTestLargestRequest(), kRequestBound);
        }
        EXPECT_EQ(stack, nullptr);
        QVByteStreamClose(&stream);
        unlink(path.c_str());
    }
    rmdir(folder);
}

// The stack read from the bytes, or null.
QVStack* ReadStack(const std::string& bytes)
{
    QVByteStream* stream = QVByteStreamCreateMemoryFixed(bytes.data(), uint32_t(bytes.size()));
    QVStack* stack = nullptr;
    const char* error = nullptr;
    QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
    QVByteStreamClose(&stream);
    QVErrorReset();
    return stack;
}

// The stack as a whole file of the newest version; empty when it fails.
std::string SaveStack(QVStack& stack)
{
    constexpr uint32_t kVersion = 8100;
    QVByteStream* out = QVByteStreamCreateMemory();
    bool saved = QVStackFileWriteHeader(out, kVersion) == kQVStreamStatusNormal
        && stack.Save(out, 0, false, kVersion) == kQVStreamStatusNormal
        && QVByteStreamWriteUInt8(kQVRecordTagEnd, out) == kQVStreamStatusNormal;
    void* buffer = nullptr;
    size_t length = 0;
    QVByteStreamTakeBufferAndClose(out, buffer, length);
    std::string bytes = saved ? std::string(static_cast<const char*>(buffer), length) : "";
    QVMemoryDeallocate(buffer);
    return bytes;
}

// Every stack of the corpus that reads saves as bytes that read back and save
// as the same bytes.
TEST_F(HostileFileTest, CorpusStacksSaveAsTheyReadBack)
{
    uint32_t read_count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QV_FUZZ_CORPUS_DIR)) {
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        QVStack* stack = ReadStack(Fixture(name.c_str()));
        if (stack == nullptr) continue;
        read_count += 1;
        std::string first = SaveStack(*stack);
        delete stack;
        ASSERT_FALSE(first.empty());
        QVStack* again = ReadStack(first);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(SaveStack(*again), first);
        delete again;
    }
    EXPECT_GT(read_count, 0u);
}

struct SectionRead {
    bool visited = false;
    QVStreamStatus status = kQVStreamStatusNormal;
    size_t largest = 0;
};

bool ReadStackSection(void* context, const uint8_t*, QVCapsuleSectionType type, uint32_t,
    QVByteStream* stream)
{
    auto* read = static_cast<SectionRead*>(context);
    if (type != kQVCapsuleSectionMainStack) return true;
    QVStack* stack = nullptr;
    const char* error = nullptr;
    read->visited = true;
    read->status = QVStackFileRead(kQVEmptyString, kQVEmptyString, stream, nullptr, stack, error);
    read->largest = QVMemoryTestLargestRequest();
    delete stack;
    return read->status == kQVStreamStatusNormal;
}

TEST_F(HostileFileTest, CapsuleFailsWithinTheBound)
{
    // The fixture is a fuzz input: a flags byte (deflate the rest) and a
    // piece byte before the capsule's inflated sections.
    std::string input = Fixture("capsule-long-script.bin");
    ASSERT_GT(input.size(), 2u);
    std::string deflated = CapsuleBuilder::Deflate(input.substr(2));
    SectionRead read;
    QVProjectCapsule* reader = nullptr;
    ASSERT_TRUE(QVProjectCapsuleCreate(ReadStackSection, &read, reader));
    {
        BoundedRequests bounded;
        QVProjectCapsuleFillFromMemory(reader, deflated.data(), uint32_t(deflated.size()), true);
        EXPECT_FALSE(QVProjectCapsuleProcess(reader));
    }
    QVProjectCapsuleClose(reader);
    EXPECT_TRUE(read.visited);
    EXPECT_EQ(read.status, kQVStreamStatusError);
    EXPECT_LE(read.largest, kRequestBound);
}

} // namespace
