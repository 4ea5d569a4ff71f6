// Pickled values, module images read and written back, and the failures of
// reading: headers, truncation, and the limits on counts, varints and depth.

#include "VMTestSupport.h"

#include "QVMemory.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVTypeInfo.h"

#include <cstddef>

#include <gtest/gtest.h>

using namespace vmtest;

extern "C" const uint8_t kQVScriptBuiltinModuleImage[];
extern "C" const uint32_t kQVScriptBuiltinModuleImage_length;

namespace {

std::vector<uint8_t> Written(QVValueRef value)
{
    return WrittenBy([&](QVStreamRef stream) { return QVPickleWriteValue(stream, value); });
}

QVValueRef ReadValue(const std::vector<uint8_t>& bytes)
{
    QVStreamRef stream;
    EXPECT_TRUE(QVMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
    QVValueRef value = nullptr;
    if (!QVPickleReadValue(stream, &value)) value = nullptr;
    QVValueRelease(stream);
    return value;
}

QVValueRef Integer(int32_t value)
{
    QVNumberRef number;
    EXPECT_TRUE(QVNumberCreateWithInteger(value, &number));
    return number;
}

QVValueRef Real(double value)
{
    QVNumberRef number;
    EXPECT_TRUE(QVNumberCreateWithReal(value, &number));
    return number;
}

TEST(PickleValues, TagsAndVarintsOfNumbersAndTexts)
{
    struct Row {
        const char* what;
        QVValueRef value;
        std::vector<uint8_t> bytes;
    } rows[] = {
        { "300", Integer(300), { 6, 0xAC, 0x02 } },
        { "2", Integer(2), { 6, 0x02 } },
        { "-300", Integer(-300), { 7, 0xAC, 0x02 } },
        { "0", Integer(0), { 3 } },
        { "1", Integer(1), { 4 } },
        { "-1", Integer(-1), { 5 } },
        { "-2^31", Integer(INT32_MIN), { 7, 0x80, 0x80, 0x80, 0x80, 0x08 } },
        { "1.0", Real(1.0), { 9 } },
        { "-1.0", Real(-1.0), { 10 } },
        { "0.5", Real(0.5), { 11, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0 } },
        { "string", QVValueRetain(QVSTR("hi")), { 13, 2, 'h', 'i' } },
        { "name", QVValueRetain(QVNAME("hi")), { 12, 2, 'h', 'i' } },
        { "true", QVValueRetain(kQVTrue), { 1 } },
        { "null", QVValueRetain(kQVNull), { 0 } },
        { "empty list", QVValueRetain(kQVEmptyProperList), { 16, 0 } },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Written(row.value), row.bytes);
        QVValueRef back = ReadValue(row.bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(QVValueIsEqualTo(back, row.value));
        QVValueRelease(back);
        QVValueRelease(row.value);
    }
}

TEST(PickleValues, SingleTagsReadAsTheSharedNumbers)
{
    struct Row {
        uint8_t tag;
        QVValueRef shared;
    } rows[] = { { 3, kQVZero }, { 8, kQVZero }, { 4, kQVOne }, { 9, kQVOne }, { 5, kQVMinusOne },
        { 10, kQVMinusOne } };
    for (const auto& row : rows) {
        QVValueRef value = ReadValue({ row.tag });
        EXPECT_EQ(value, row.shared) << int(row.tag);
        QVValueRelease(value);
    }
}

TEST(PickleValues, BadTagsAndDeepNestingFailWithoutAnError)
{
    std::vector<uint8_t> deep;
    for (int level = 0; level < kQVPickleMaximumDepth + 2; level++)
        deep.insert(deep.end(), { 16, 1 });
    deep.push_back(0);
    std::vector<uint8_t> allowed;
    for (int level = 0; level < kQVPickleMaximumDepth; level++)
        allowed.insert(allowed.end(), { 16, 1 });
    allowed.push_back(0);
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        { "value tag 32", { 32 } },
        { "value tag 255", { 255 } },
        { "varint of six groups", { 6, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01 } },
        { "varint beyond 32 bits", { 6, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F } },
        { "count beyond the bytes left", { 16, 0xFF, 0xFF, 0xFF, 0x7F } },
        { "string beyond the bytes left", { 13, 0xFF, 0xFF, 0xFF, 0x0F, 'a' } },
        { "nesting past the limit", deep },
        { "truncated real", { 11, 0x3F } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ReadValue(row.bytes), nullptr);
        EXPECT_FALSE(QVErrorIsPending());
    }
    QVValueRef nested = ReadValue(allowed);
    EXPECT_NE(nested, nullptr);
    QVValueRelease(nested);
}

TEST(PickleValues, ArraysKeepTheirKeysCaseSensitively)
{
    QVValueRef value = ReadValue({ 15, 2, 1, 'a', 4, 1, 'A', 3 });
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(QVArrayGetCount(static_cast<QVArrayRef>(value)), 2u);
    QVValueRelease(value);
}

// --- images --------------------------------------------------------------------

// An image of a module named "m" with the given values and definitions
// (counts included) and empty tables otherwise.
std::vector<uint8_t> Image(std::vector<uint8_t> values, std::vector<uint8_t> definitions,
    std::vector<uint8_t> header = { 'T', 'W', 2, 0 })
{
    std::vector<uint8_t> image = header;
    image.insert(image.end(), { 0, 1, 'm', 0 });
    image.insert(image.end(), values.begin(), values.end());
    image.insert(image.end(), { 0, 0, 0 });
    image.insert(image.end(), definitions.begin(), definitions.end());
    image.insert(image.end(), { 0, 0, 0, 0 });
    return image;
}

std::vector<uint8_t> WriteBack(QVScriptModuleRef module)
{
    return WrittenBy([&](QVStreamRef stream) { return QVScriptWriteModule(module, stream); });
}

TEST(ModuleImages, EachFixtureWrittenBackEqualsTheAssemblersBytes)
{
    for (const char* name : { "runtime", "geometry", "shapes" }) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = FixtureBytes(name);
        ASSERT_FALSE(bytes.empty());
        ModuleHolder module(Read(bytes));
        ASSERT_NE(module.get(), nullptr) << CatchMessage();
        EXPECT_EQ(WriteBack(module.get()), bytes);
    }
}

TEST(ModuleImages, TheBuiltinModuleIsReadToItsLengthAndWrittenBackAlike)
{
    QVScriptModuleRef builtin;
    ASSERT_TRUE(QVScriptLookupModule(QVNAME("__BUILTIN__"), &builtin));
    EXPECT_TRUE(QVScriptIsModuleUsable(builtin));
    std::vector<uint8_t> bytes = WriteBack(builtin);
    EXPECT_EQ(bytes,
        std::vector<uint8_t>(kQVScriptBuiltinModuleImage,
            kQVScriptBuiltinModuleImage + kQVScriptBuiltinModuleImage_length));
    EXPECT_EQ(builtin->exported_definition_count, 20u);
}

TEST(ModuleImages, HeaderAndReadFailures)
{
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message; // "" when no error is left pending
    } rows[] = {
        { "three bytes", { 'T', 'W', 2 }, "" },
        { "not a module", Image({ 0 }, { 0 }, { 'S', 'W', 2, 0 }), "not a module" },
        { "version 1", Image({ 0 }, { 0 }, { 'T', 'W', 1, 0 }), "module format not supported" },
        { "version 2.1", Image({ 0 }, { 0 }, { 'T', 'W', 2, 1 }), "module format not supported" },
        { "definition case 0", Image({ 0 }, { 1, 0 }), "error reading module" },
        { "definition case 11", Image({ 0 }, { 1, 11, 0 }), "error reading module" },
        { "definitions read then a bad one", Image({ 1, 4 }, { 2, 3, 0, 11 }),
            "error reading module" },
        { "huge value count", Image({ 0xFF, 0xFF, 0xFF, 0xFF, 0x0F }, { 0 }),
            "error reading module" },
        { "long varint", Image({ 0x80, 0x80, 0x80, 0x80, 0x80, 0 }, { 0 }),
            "error reading module" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Read(row.bytes), nullptr);
        EXPECT_EQ(CatchMessage(), row.message);
        QVScriptModuleRef left;
        EXPECT_FALSE(QVScriptLookupModule(QVNAME("m"), &left));
    }
}

TEST(ModuleImages, EveryTruncationFailsAndLeavesNothingLoaded)
{
    std::vector<uint8_t> bytes = FixtureBytes("runtime");
    for (size_t length = 0; length < bytes.size(); length++) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        ASSERT_EQ(Read(cut), nullptr) << length;
        std::string message = CatchMessage();
        EXPECT_TRUE(length < 4 ? message.empty() : message == "error reading module") << length;
        QVScriptModuleRef left;
        EXPECT_FALSE(QVScriptLookupModule(QVNAME("test.runtime"), &left));
    }
}

TEST(ModuleImages, NamesAreUniqueCaselessly)
{
    ModuleHolder first(Read(Image({ 0 }, { 0 })));
    ASSERT_NE(first.get(), nullptr);
    std::vector<uint8_t> upper = Image({ 0 }, { 0 });
    upper[6] = 'M';
    EXPECT_EQ(Read(upper), nullptr);
    EXPECT_EQ(CatchMessage(), "module already loaded");
    // Read from data, the same failure is a failure, with the same message.
    QVDataRef data;
    ASSERT_TRUE(QVDataCreateWithBytes(upper.data(), upper.size(), &data));
    QVScriptModuleRef second = nullptr;
    EXPECT_FALSE(QVScriptCreateModuleFromData(data, &second));
    QVValueRelease(data);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(CatchMessage(), "module already loaded");
}

TEST(ModuleImages, SeveralImagesInOneData)
{
    std::vector<uint8_t> both = FixtureBytes("geometry");
    std::vector<uint8_t> shapes = FixtureBytes("shapes");
    both.insert(both.end(), shapes.begin(), shapes.end());
    std::vector<uint8_t> three = both;
    three.insert(three.end(), { 'T', 'W', 2, 0, 0 });
    for (const auto* bytes : { &both, &three }) {
        QVDataRef data;
        ASSERT_TRUE(
            QVDataCreateWithBytes(bytes->data(), static_cast<uint32_t>(bytes->size()), &data));
        QVAutoScriptObjectRefArrayBase modules = {};
        bool done = QVScriptCreateModulesFromData(data, &modules);
        EXPECT_EQ(done, bytes == &both);
        if (!done) {
            EXPECT_EQ(CatchMessage(), "error reading module");
        }
        EXPECT_EQ(modules.count, 2u);
        QVScriptModuleArrayFinalize(&modules);
        QVValueRelease(data);
    }
}

} // namespace

namespace {

// A record of the field kinds the module record does not use: a byte, a
// type, a type array, and an enumeration after them.
struct KindsRecord {
    uint8_t flag;
    QVTypeInfoRef type;
    QVTypeInfoRef* types;
    uint32_t type_count;
    uint32_t choice;
};

const QVPickleFieldInfo kKindsFields[] = {
    { kQVPickleFieldKindByte, "flag", offsetof(KindsRecord, flag), 0, nullptr, nullptr, 0 },
    { kQVPickleFieldKindType, "type", offsetof(KindsRecord, type), 0, nullptr, nullptr, 0 },
    { kQVPickleFieldKindTypeArray, "types", offsetof(KindsRecord, types),
        offsetof(KindsRecord, type_count), nullptr, nullptr, 0 },
    { kQVPickleFieldKindEnumeration, "choice", offsetof(KindsRecord, choice), 0, nullptr, nullptr,
        3 },
    { kQVPickleFieldKindEnd, nullptr, 0, 0, nullptr, nullptr, 0 },
};
const QVPickleRecordInfo kKindsInfo = { sizeof(KindsRecord), kKindsFields };

TEST(PickleRecords, ByteTypeAndTypeArrayFieldsRoundTrip)
{
    // flag 7; optional string; [number, handler(in any, out boolean) returns null]; choice 9
    const std::vector<uint8_t> bytes = { 7, 19, 25, 2, 23, 30, 2, 0, 20, 1, 22, 21, 9 };
    QVStreamRef stream;
    ASSERT_TRUE(QVMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
    KindsRecord record = {};
    ASSERT_TRUE(QVPickleRead(stream, &kKindsInfo, &record));
    QVValueRelease(stream);
    EXPECT_EQ(record.flag, 7);
    EXPECT_TRUE(QVTypeInfoIsOptional(record.type));
    ASSERT_EQ(record.type_count, 2u);
    EXPECT_EQ(record.types[0], kQVNumberTypeInfo);
    EXPECT_TRUE(QVTypeInfoIsHandler(record.types[1]));
    EXPECT_EQ(QVHandlerTypeInfoGetParameterMode(record.types[1], 1), kQVHandlerTypeFieldModeOut);
    EXPECT_EQ(record.choice, 9u);

    EXPECT_EQ(WrittenBy([&](QVStreamRef out) { return QVPickleWrite(out, &kKindsInfo, &record); }),
        bytes);
    QVPickleRelease(&kKindsInfo, &record);
    EXPECT_EQ(record.type, nullptr);
    EXPECT_EQ(record.types, nullptr);
    EXPECT_EQ(record.type_count, 0u);
}

TEST(PickleRecords, AFailedReadReleasesWhatItRead)
{
    // The second type of the array has a tag that is no type.
    const std::vector<uint8_t> bytes = { 7, 25, 2, 23, 3 };
    QVStreamRef stream;
    ASSERT_TRUE(QVMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
    KindsRecord record = {};
    EXPECT_FALSE(QVPickleRead(stream, &kKindsInfo, &record));
    EXPECT_FALSE(QVErrorIsPending());
    EXPECT_EQ(record.type, nullptr);
    EXPECT_EQ(record.types, nullptr);
    QVValueRelease(stream);
}

TEST(ModuleImages, DataTooShortForAHeaderHasAMessage)
{
    QVDataRef data;
    const uint8_t bytes[] = { 'T', 'W' };
    ASSERT_TRUE(QVDataCreateWithBytes(bytes, sizeof bytes, &data));
    QVScriptModuleRef module;
    EXPECT_FALSE(QVScriptCreateModuleFromData(data, &module));
    EXPECT_EQ(CatchMessage(), "error reading module");
    QVValueRelease(data);
}

} // namespace

namespace {

TEST(ModuleImages, MalformedFixturesOfTheAssemblersRawDirectives)
{
    struct Row {
        const char* fixture;
        const char* message;
    } rows[] = {
        { "bad-case", "error reading module" },
        { "bad-version", "module format not supported" },
        { "bad-length", "error reading module" },
        { "bad-trailer", "error reading module" },
        { "bad-opcode", "test.bad_opcode is not valid - malformed bytecode" },
        { "bad-export", "test.bad_export is not valid - malformed bytecode" },
        { "bad-range", "test.bad_range is not valid - malformed bytecode" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        std::vector<uint8_t> bytes = FixtureBytes(row.fixture);
        ASSERT_FALSE(bytes.empty());
        QVDataRef data;
        ASSERT_TRUE(
            QVDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), &data));
        QVAutoScriptObjectRefArrayBase modules = {};
        bool usable = QVScriptCreateModulesFromData(data, &modules);
        for (uint32_t index = 0; usable && index < modules.count; index++)
            usable = QVScriptEnsureModuleIsUsable(
                reinterpret_cast<QVScriptModuleRef>(modules.objects[index]));
        EXPECT_FALSE(usable);
        EXPECT_EQ(CatchMessage(), row.message);
        QVScriptModuleArrayFinalize(&modules);
        QVValueRelease(data);
    }
}

} // namespace
