// The object record every stack-file record begins with: the bytes of a
// default object, every field written and read back in every version, the
// extension block, deferred scripts and damaged records.

#include "RecordTestSupport.h"

#include "QVBitmapEffects.h"
#include "QVColor.h"
#include "QVLogicalFontTable.h"
#include "QVObjectStream.h"
#include "QVParentScript.h"
#include "QVPropertySet.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

Bytes Save(QVObject& object, uint32_t version, uint32_t part = 0, bool force = false)
{
    QVStreamStatus status = kQVStreamStatusError;
    Bytes bytes = WriteBytes(
        [&](QVByteStream* stream) { return object.Save(stream, part, force, version); }, &status);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    return bytes;
}

QVStreamStatus Load(
    QVObject& object, const Bytes& bytes, uint32_t version, int64_t* r_left = nullptr)
{
    return ReadBytes(
        bytes, [&](QVByteStream* stream) { return object.Load(stream, version); }, r_left);
}

// The record as a class writes it: the object record, then the property
// sets, then (for the reader to stop at) a byte that starts no set.
Bytes SaveWithSets(QVObject& object, uint32_t version)
{
    QVStreamStatus status = kQVStreamStatusError;
    Bytes bytes = WriteBytes(
        [&](QVByteStream* stream) {
            QVStreamStatus written = object.Save(stream, 0, false, version);
            if (written == kQVStreamStatusNormal)
                written = object.SavePropertySets(stream, version);
            return written == kQVStreamStatusNormal ? QVByteStreamWriteUInt8(0, stream) : written;
        },
        &status);
    EXPECT_EQ(status, kQVStreamStatusNormal);
    return bytes;
}

QVStreamStatus LoadWithSets(QVObject& object, const Bytes& bytes, uint32_t version, int64_t* r_left)
{
    return ReadBytes(
        bytes,
        [&](QVByteStream* stream) {
            QVStreamStatus read = object.Load(stream, version);
            return read == kQVStreamStatusNormal ? object.LoadPropertySets(stream, version) : read;
        },
        r_left);
}

uint32_t BigEndian32(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8
        | bytes[at + 3];
}

uint16_t BigEndian16(const Bytes& bytes, size_t at)
{
    return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

// An object with every optional field of the record set.
void Fill(TestControl& object)
{
    object.SetIdValue(1234);
    object.SetNameFromCString("Everything");
    SetText(object, "on mouseUp\n  beep\nend mouseUp\n", &QVObject::SetScriptValue);
    SetText(object, "Tip text", &QVObject::SetTooltipValue);
    uint32_t position = 0;
    ASSERT_TRUE(object.AddColorSlot(kQVColorSlotBackground, position));
    const_cast<QVColor*>(object.GetColors())[position]
        = QVColor { 0, 0x1111, 0x2222, 0x3333, 0, 0 };
    QVStringRef color_name = nullptr;
    ASSERT_TRUE(QVStringCreateWithCString("teal", &color_name));
    const_cast<QVStringRef*>(object.GetColorNames())[position] = color_name;
    ASSERT_TRUE(object.AddColorSlot(kQVColorSlotBorder, position));
    const_cast<QVColor*>(object.GetColors())[position] = QVColor { 0, 0xFFFF, 0, 0x8000, 0, 0 };
    ASSERT_TRUE(object.AddPatternSlot(kQVColorSlotForeground, position));
    object.GetPatterns()[position].image_id = 7001;
    object.SetRectValue(QVRectangle { -20, 30, 400, 50 });
    object.SetBorderWidthValue(5);
    object.SetShadowOffsetValue(-3);
    object.SetAltIdValue(77);
    object.SetInkValue(12);
    object.SetBlendLevelByte(60);
    object.SetLookFlagsValue(kQVLookFlagCantSelect | kQVLookFlagFocusBorderHidden);
    object.SetThemeValues(2, 3);
    object.SetTextHeightValue(18);
    QVPropertySet* set = nullptr;
    ASSERT_TRUE(object.EnsurePropertySet(kQVEmptyName, false, set));
    QVAutoValue<QVArrayRef> array;
    ASSERT_TRUE(QVArrayCreateMutable(array.Out()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("colour"), QVSTR("blue")));
    ASSERT_TRUE(set->SetProperties(array));
}

// A second, named set of custom properties.
void SetCustomSet(TestControl& object)
{
    QVPropertySet* set = nullptr;
    ASSERT_TRUE(object.EnsurePropertySet(QVNAME("uPrefs"), false, set));
    QVAutoValue<QVArrayRef> array;
    ASSERT_TRUE(QVArrayCreateMutable(array.Out()));
    ASSERT_TRUE(QVArrayStoreValue(array, false, QVNAME("size"), QVSTR("large")));
    ASSERT_TRUE(set->SetProperties(array));
}

} // namespace

TEST(QVObjectRecord, DefaultObjectAt8100WritesTheShortRecord)
{
    TestControl object;
    object.SetIdValue(1003);
    Bytes bytes = Save(object, 8100);
    // id, empty name (compact length 0), flags, mask, count, second word,
    // rectangle, check byte.
    ASSERT_EQ(bytes.size(), 4u + 2 + 4 + 2 + 2 + 2 + 8 + 1);
    EXPECT_EQ(BigEndian32(bytes, 0), 1003u);
    EXPECT_EQ(BigEndian32(bytes, 6), 0x960u);
    EXPECT_EQ(BigEndian16(bytes, 10), 0u);
    EXPECT_EQ(BigEndian16(bytes, 12), 0u);
    EXPECT_EQ(BigEndian16(bytes, 14), 0u);

    SetText(object, "on m\nend m\n", &QVObject::SetScriptValue);
    bytes = Save(object, 8100);
    EXPECT_EQ(BigEndian32(bytes, 6), 0x970u);
    EXPECT_EQ(object.GetFlags() & kQVObjectFlagHasScript, kQVObjectFlagHasScript);
}

TEST(QVObjectRecord, PartNumberWritesIdZero)
{
    TestControl object;
    object.SetIdValue(1003);
    Bytes bytes = Save(object, 8100, 5);
    EXPECT_EQ(BigEndian32(bytes, 0), 0u);
}

TEST(QVObjectRecord, EveryFieldRoundTripsInEveryVersion)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        QVLogicalFontTableClear();
        TestControl object;
        Fill(object);
        SetCustomSet(object);
        Bytes bytes = SaveWithSets(object, version);

        TestControl loaded;
        int64_t left = -1;
        ASSERT_EQ(LoadWithSets(loaded, bytes, version, &left), kQVStreamStatusNormal);
        EXPECT_EQ(left, 1);
        EXPECT_EQ(loaded.GetId(), 1234u);
        EXPECT_EQ(NameOf(loaded.GetName()), "Everything");
        EXPECT_EQ(TextOf(loaded.GetScript()), "on mouseUp\n  beep\nend mouseUp\n");
        EXPECT_EQ(TextOf(loaded.GetTooltip()), "Tip text");
        ASSERT_EQ(loaded.GetColorCount(), 2u);
        EXPECT_EQ(loaded.GetColorMask(), object.GetColorMask());
        EXPECT_EQ(loaded.GetColors()[0].green, 0x2222);
        EXPECT_EQ(TextOf(loaded.GetColorNames()[0]), "teal");
        EXPECT_EQ(loaded.GetColorNames()[1], nullptr);
        ASSERT_EQ(loaded.GetPatternCount(), 1u);
        EXPECT_EQ(loaded.GetPatterns()[0].image_id, 7001u);
        EXPECT_EQ(loaded.GetRect(), (QVRectangle { -20, 30, 400, 50 }));
        EXPECT_EQ(loaded.GetBorderWidthValue(), 5);
        EXPECT_EQ(loaded.GetShadowOffset(), -3);
        EXPECT_EQ(loaded.GetAltId(), 77);
        EXPECT_EQ(loaded.GetInkValue(), 12);
        EXPECT_EQ(loaded.GetBlendLevelByte(), version >= 2700 ? 60 : 100);
        EXPECT_EQ(loaded.GetLookFlags(), kQVLookFlagCantSelect | kQVLookFlagFocusBorderHidden);
        EXPECT_EQ(loaded.GetTextHeightValue(), 18);
        EXPECT_EQ(loaded.GetThemeValue(), 2u);
        QVPropertySet* set = loaded.GetPropertySets();
        ASSERT_NE(set, nullptr);
        QVValueRef value = nullptr; // lent
        ASSERT_TRUE(QVArrayFetchValue(set->PeekProperties(), false, QVNAME("colour"), &value));
        EXPECT_EQ(TextOf(static_cast<QVStringRef>(value)), "blue");
        QVPropertySet* named = nullptr;
        ASSERT_TRUE(loaded.FindPropertySet(QVNAME("uPrefs"), false, named));
        ASSERT_TRUE(QVArrayFetchValue(named->PeekProperties(), false, QVNAME("size"), &value));
        EXPECT_EQ(TextOf(static_cast<QVStringRef>(value)), "large");

        // A second save of what was read writes the same bytes.
        EXPECT_EQ(SaveWithSets(loaded, version), bytes);
    }
}

TEST(QVObjectRecord, TextSizeAloneForcesTheFontFlagsSection)
{
    QVLogicalFontTableClear();
    TestControl object;
    object.SetFontAttributesValue(nullptr, 0x55, 24);
    object.SetFontFlagsValue(kQVFontFlagOwnSize);
    Bytes bytes = Save(object, 8100);
    // The font pair follows the flags, so the second word sits after it.
    EXPECT_EQ(BigEndian32(bytes, 6) & kQVObjectFlagFontPair, kQVObjectFlagFontPair);
    EXPECT_EQ(BigEndian16(bytes, 18) & 0x10, 0x10);

    TestControl loaded;
    ASSERT_EQ(Load(loaded, bytes, 8100), kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetFontFlags() & kQVFontFlagsOwnAny, kQVFontFlagOwnSize);
    ASSERT_NE(loaded.GetFontAttributes(), nullptr);
    EXPECT_EQ(loaded.GetFontAttributes()->text_size, 24);
    EXPECT_EQ(loaded.GetFlags() & kQVObjectFlagFontPair, 0u);
    EXPECT_EQ(Save(loaded, 8100), bytes);
}

// Records up to 1300 name their font in place. The font table the name goes
// into from then on cuts a stored name at its first comma, so the name read
// is cut the same way: saved and read through the table it stays the name
// read, and a second save writes the first one's bytes.
TEST(QVObjectRecord, LegacyFontNameIsCutAtItsFirstComma)
{
    const struct {
        const char* stored;
        const char* read;
    } cases[] = { { "Geneva,9", "Geneva" }, { ",D", "" }, { "Times", "Times" }, { "", "" } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.stored);
        Bytes legacy = WriteBytes([&](QVByteStream* stream) -> QVStreamStatus {
            QV_TRY_STREAM(QVByteStreamWriteUInt32(1003, stream));
            QV_TRY_STREAM(QVByteStreamWriteName(kQVEmptyName, stream, false));
            QV_TRY_STREAM(QVByteStreamWriteUInt32(kQVObjectFlagFontPair, stream));
            QV_TRY_STREAM(QVByteStreamWriteCString(test.stored, stream, 2));
            // Text height, size and style; no colours, no patterns, the
            // rectangle.
            for (uint16_t word : { 16, 12, 0x55, 0, 0, 0, 0, 0, 40, 20 })
                QV_TRY_STREAM(QVByteStreamWriteUInt16(word, stream));
            return kQVStreamStatusNormal;
        });
        TestControl loaded;
        int64_t left = -1;
        ASSERT_EQ(Load(loaded, legacy, 1300, &left), kQVStreamStatusNormal);
        EXPECT_EQ(left, 0);
        ASSERT_NE(loaded.GetFontAttributes(), nullptr);
        EXPECT_EQ(NameOf(loaded.GetFontAttributes()->text_font), test.read);
        EXPECT_EQ(loaded.GetFontAttributes()->text_size, 12);

        // Saved with the table, the table read back, the record read again.
        QVLogicalFontTableClear();
        Bytes record = Save(loaded, 8100);
        Bytes table = WriteBytes(
            [](QVByteStream* stream) { return QVLogicalFontTableSave(stream, 8100); });
        QVLogicalFontTableClear();
        ASSERT_EQ(ReadBytes(table,
                      [](QVByteStream* stream) { return QVLogicalFontTableLoad(stream, 8100); }),
            kQVStreamStatusNormal);
        TestControl again;
        ASSERT_EQ(Load(again, record, 8100), kQVStreamStatusNormal);
        ASSERT_NE(again.GetFontAttributes(), nullptr);
        EXPECT_EQ(NameOf(again.GetFontAttributes()->text_font), test.read);
        EXPECT_EQ(Save(again, 8100), record);
        QVLogicalFontTableClear();
    }
}

// The font-flags section carries the own-attribute bits; a byte with other
// bits set reads as its own-attribute bits, so that it saves back as the
// record a save writes.
TEST(QVObjectRecord, FontFlagsSectionReadsTheOwnBitsOnly)
{
    QVLogicalFontTableClear();
    TestControl object;
    object.SetFontAttributesValue(nullptr, 0x55, 24);
    object.SetFontFlagsValue(kQVFontFlagOwnSize);
    Bytes bytes = Save(object, 8100);
    // The section's byte comes last before the check byte.
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes[bytes.size() - 2], kQVFontFlagOwnSize);
    Bytes marked = bytes;
    marked[marked.size() - 2] |= kQVFontFlagUnicode | kQVFontFlagInheritsUnicode;

    TestControl loaded;
    ASSERT_EQ(Load(loaded, marked, 8100), kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetFontFlags(), kQVFontFlagOwnSize);
    EXPECT_EQ(Save(loaded, 8100), bytes);
    QVLogicalFontTableClear();
}

TEST(QVObjectRecord, LongScriptIsDeferredBefore7000)
{
    std::string script = "on m\n" + std::string(70000, '-') + "\nend m\n";
    TestControl object;
    SetText(object, script.c_str(), &QVObject::SetScriptValue);
    Bytes bytes = Save(object, 5500);
    // No script in the flag word; bit 0x100 in the second word.
    EXPECT_EQ(BigEndian32(bytes, 6) & kQVObjectFlagHasScript, 0u);
    EXPECT_EQ(BigEndian16(bytes, 14) & 0x100, 0x100);
    TestControl loaded;
    ASSERT_EQ(Load(loaded, bytes, 5500), kQVStreamStatusNormal);
    EXPECT_EQ(TextOf(loaded.GetScript()), script);

    // From 7000 on the script is written in place whatever its length.
    bytes = Save(object, 7000);
    EXPECT_EQ(BigEndian32(bytes, 6) & kQVObjectFlagHasScript, kQVObjectFlagHasScript);
}

TEST(QVObjectRecord, OldVersionsHaveNoBlendLevelNorCheckByte)
{
    TestControl object;
    object.SetBlendLevelByte(40);
    Bytes old_bytes = Save(object, 2400);
    Bytes bytes = Save(object, 2700);
    EXPECT_EQ(bytes.size(), old_bytes.size() + 2);
    EXPECT_EQ(BigEndian16(old_bytes, 11) & 0x20, 0u);
    TestControl loaded;
    int64_t left = -1;
    ASSERT_EQ(Load(loaded, old_bytes, 2400, &left), kQVStreamStatusNormal);
    EXPECT_EQ(left, 0);
}

TEST(QVObjectRecord, LookFlagBitOneIsNotReadBack)
{
    TestControl object;
    object.SetLookFlagsValue(kQVLookFlagKept);
    Bytes bytes = Save(object, 8100);
    EXPECT_EQ(BigEndian16(bytes, 14) & 0x80, 0x80);
    TestControl loaded;
    ASSERT_EQ(Load(loaded, bytes, 8100), kQVStreamStatusNormal);
    EXPECT_EQ(loaded.GetLookFlags(), 0);
}

TEST(QVObjectRecord, BehaviourTravelsInTheExtensionBlock)
{
    for (uint32_t version : { 5500u, 8100u }) {
        SCOPED_TRACE(version);
        TestControl object;
        ASSERT_TRUE(object.SetBehaviorReference(1010, QVNAME("Library")));
        Bytes bytes = Save(object, version);
        TestControl loaded;
        ASSERT_EQ(Load(loaded, bytes, version), kQVStreamStatusNormal);
        QVParentScript* behavior = loaded.GetBehaviorParentScript();
        ASSERT_NE(behavior, nullptr);
        EXPECT_EQ(behavior->GetObjectId(), 1010u);
        EXPECT_EQ(NameOf(behavior->GetStackName()), "Library");
        EXPECT_EQ(Save(loaded, version), bytes);
    }
}

TEST(QVObjectRecord, OldExtensionBlockMustEndWithItsZeroByte)
{
    TestControl object;
    SetText(object, "on m\nend m\n", &QVObject::SetScriptValue);
    ASSERT_TRUE(object.SetBehaviorReference(1010, QVNAME("Library")));
    Bytes bytes = Save(object, 5500);
    TestControl good;
    ASSERT_EQ(Load(good, bytes, 5500), kQVStreamStatusNormal);
    EXPECT_EQ(TextOf(good.GetScript()), "on m\nend m\n");
    // The block's last byte comes just before the check byte.
    bytes[bytes.size() - 2] = 1;
    TestControl bad;
    EXPECT_EQ(Load(bad, bytes, 5500), kQVStreamStatusError);
}

TEST(QVObjectRecord, ForcedExtensionIsReadBackAt2700AndAbove)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        TestControl object;
        SetText(object, "on m\nend m\n", &QVObject::SetScriptValue);
        Bytes bytes = Save(object, version, 0, true);
        TestControl loaded;
        int64_t left = -1;
        ASSERT_EQ(Load(loaded, bytes, version, &left), kQVStreamStatusNormal);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(TextOf(loaded.GetScript()), "on m\nend m\n");
    }
}

TEST(QVObjectRecord, EveryTruncationFailsCleanly)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        TestControl object;
        Fill(object);
        ASSERT_TRUE(object.SetBehaviorReference(1010, QVNAME("Library")));
        Bytes bytes = Save(object, version);
        for (size_t length = 0; length < bytes.size(); length++) {
            Bytes cut(bytes.begin(), bytes.begin() + length);
            TestControl loaded;
            EXPECT_NE(Load(loaded, cut, version), kQVStreamStatusNormal) << length;
        }
    }
}

namespace {

QVStreamStatus LoadThroughCallbacks(QVObject& object, const Bytes& bytes, uint32_t version)
{
    return ReadBytesThroughCallbacks(
        bytes, [&](QVByteStream* stream) { return object.Load(stream, version); });
}

} // namespace

// A record of nothing but its fixed fields, read in place from memory, does
// what reading it field by field does: read over an object that had colours,
// patterns and a font of its own, both leave the same object (saved as the
// same bytes), and every cut of it fails.
TEST(QVObjectRecord, PlainRecordReadsAsItsFieldsOneByOne)
{
    for (uint32_t version : kRecordVersions) {
        SCOPED_TRACE(version);
        TestControl plain;
        plain.SetIdValue(1003);
        ASSERT_TRUE(plain.SetNameFromCString("plain"));
        plain.SetRectValue(QVRectangle { -7, 12, 300, 40 });
        Bytes bytes = Save(plain, version);

        TestControl in_place;
        Fill(in_place);
        int64_t left = -1;
        ASSERT_EQ(Load(in_place, bytes, version, &left), kQVStreamStatusNormal);
        EXPECT_EQ(left, 0);
        TestControl by_fields;
        Fill(by_fields);
        ASSERT_EQ(LoadThroughCallbacks(by_fields, bytes, version), kQVStreamStatusNormal);
        EXPECT_EQ(in_place.GetColorCount(), 0u);
        EXPECT_EQ(in_place.GetPatternCount(), 0u);
        EXPECT_EQ(in_place.GetRect(), (QVRectangle { -7, 12, 300, 40 }));
        EXPECT_EQ(in_place.GetFlags(), by_fields.GetFlags());
        EXPECT_EQ(in_place.GetFontFlags(), by_fields.GetFontFlags());
        EXPECT_EQ(Save(in_place, version), Save(by_fields, version));

        for (size_t length = 0; length < bytes.size(); length++) {
            Bytes cut(bytes.begin(), bytes.begin() + length);
            TestControl loaded;
            EXPECT_NE(Load(loaded, cut, version), kQVStreamStatusNormal) << length;
        }
    }
}

TEST(QVObjectRecord, ThemeThatCannotBeNamedFailsTheSave)
{
    TestControl object;
    object.SetThemeValues(9, 0);
    QVStreamStatus status = kQVStreamStatusNormal;
    WriteBytes([&](QVByteStream* stream) { return object.Save(stream, 0, true, 8100); }, &status);
    EXPECT_EQ(status, kQVStreamStatusError);
}

TEST(QVObjectRecord, SlotMaskMustMatchTheCounts)
{
    TestControl object;
    uint32_t position = 0;
    ASSERT_TRUE(object.AddColorSlot(kQVColorSlotBackground, position));
    ASSERT_TRUE(object.AddPatternSlot(kQVColorSlotBorder, position));
    Bytes bytes = Save(object, 8100);
    TestControl good;
    ASSERT_EQ(Load(good, bytes, 8100), kQVStreamStatusNormal);
    // The mask follows the id, the empty name and the flags.
    for (uint8_t low : { uint8_t(0x03), uint8_t(0x00) }) {
        Bytes changed = bytes;
        changed[11] = low;
        TestControl bad;
        EXPECT_EQ(Load(bad, changed, 8100), kQVStreamStatusError) << int(low);
    }
    Bytes changed = bytes;
    changed[10] = 0x18;
    TestControl bad;
    EXPECT_EQ(Load(bad, changed, 8100), kQVStreamStatusError);
}

namespace {

// A default set holding one nested array, as the extension block's
// property-set section writes it (number 1, the array, the closing 0).
Bytes NestedSection()
{
    QVPropertySet* list = nullptr;
    EXPECT_TRUE(QVPropertySetCreate(kQVEmptyName, list));
    if (list != nullptr) StoreNestedArray(*list);
    Bytes bytes = WriteBytes([&](QVByteStream* stream) {
        QVObjectOutputStream output(stream);
        QVStreamStatus status = QVPropertySetsWriteNestedSection(list, output);
        return status == kQVStreamStatusNormal ? output.Flush() : status;
    });
    QVPropertySetFreeList(list);
    return bytes;
}

// Reads the section from a block of its size that 'after' more bytes of the
// file follow; r_sets counts the sets the list ends with.
QVStreamStatus ReadNestedSection(const Bytes& section, size_t after, uint32_t& r_sets)
{
    Bytes file = section;
    file.resize(section.size() + after, 0);
    QVPropertySet* list = nullptr;
    QVStreamStatus status = ReadBytes(file, [&](QVByteStream* stream) {
        QVObjectInputStream input(stream, uint32_t(section.size()), 5500);
        return QVPropertySetsReadNestedSection(list, input);
    });
    r_sets = 0;
    for (QVPropertySet* set = list; set != nullptr; set = set->GetNext())
        r_sets++;
    QVPropertySetFreeList(list);
    return status;
}

} // namespace

TEST(QVObjectRecord, NestedSetNumberIsBoundedByTheBytesLeft)
{
    Bytes section = NestedSection();
    ASSERT_GE(section.size(), 12u);
    struct Case {
        uint32_t number;
        size_t after; // bytes of the file after the block
        QVStreamStatus status;
        uint32_t sets;
    } cases[] = {
        { 1, 0, kQVStreamStatusNormal, 1 },
        { 2, 0, kQVStreamStatusNormal, 2 },
        // Each set made before the numbered one needs a later set record.
        { 1000, 3000, kQVStreamStatusNormal, 1000 },
        { 1000, 100, kQVStreamStatusError, 0 },
        { 0x40000000, 0, kQVStreamStatusError, 0 },
        { 0xFFFFFFFF, 64, kQVStreamStatusError, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.number);
        Bytes changed = section;
        for (int index = 0; index < 4; index++)
            changed[index] = uint8_t(test.number >> (24 - 8 * index));
        uint32_t sets = 0;
        EXPECT_EQ(ReadNestedSection(changed, test.after, sets), test.status);
        EXPECT_EQ(sets, test.sets);
    }
}

TEST(QVObjectRecord, NestedSetNumbersTogetherAreBoundedByTheBytesLeft)
{
    // One entry of the section (its number, then the set's array) without the
    // closing 0, repeated with growing numbers: each entry alone asks for no
    // more sets than the bytes left could name, but together they ask for
    // more, and the sets made empty must all be named by later records.
    Bytes section = NestedSection();
    ASSERT_GE(section.size(), 12u);
    Bytes entry(section.begin(), section.end() - 4);
    auto sectionOf = [&](std::initializer_list<uint32_t> numbers) {
        Bytes bytes;
        for (uint32_t number : numbers) {
            Bytes changed = entry;
            for (int index = 0; index < 4; index++)
                changed[index] = uint8_t(number >> (24 - 8 * index));
            bytes.insert(bytes.end(), changed.begin(), changed.end());
        }
        bytes.insert(bytes.end(), 4, 0);
        return bytes;
    };
    uint32_t sets = 0;
    EXPECT_EQ(ReadNestedSection(sectionOf({ 1000, 1000 }), 3100, sets), kQVStreamStatusNormal);
    EXPECT_EQ(sets, 1000u);
    // Refused at the second entry: only the first one's sets were made.
    EXPECT_EQ(ReadNestedSection(sectionOf({ 1000, 2000, 3000 }), 3100, sets), kQVStreamStatusError);
    EXPECT_EQ(sets, 1000u);
}

// Bitmap effects are read in the extension block, so the layer mode and the
// theme stored after them come back too, and the record saves the same.
TEST(QVObjectRecord, BitmapEffectsKeepTheSectionsAfterThem)
{
    for (uint32_t version : { 5500u, 7000u, 8100u }) {
        SCOPED_TRACE(version);
        TestControl object;
        QVBitmapEffect shadow = QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow);
        QVBitmapEffect overlay = QVBitmapEffectMakeDefault(kQVBitmapEffectColorOverlay);
        ASSERT_TRUE(QVBitmapEffectsPut(object.BitmapEffectsHolder(), kQVBitmapEffectDropShadow, shadow));
        ASSERT_TRUE(
            QVBitmapEffectsPut(object.BitmapEffectsHolder(), kQVBitmapEffectColorOverlay, overlay));
        object.SetLayerModeValue(2);
        object.SetThemeValues(2, 3);
        Bytes bytes = Save(object, version);
        TestControl loaded;
        ASSERT_EQ(Load(loaded, bytes, version), kQVStreamStatusNormal);
        ASSERT_NE(loaded.GetBitmapEffects(), nullptr);
        EXPECT_EQ(loaded.GetBitmapEffects()->mask, object.GetBitmapEffects()->mask);
        const QVBitmapEffect* read = QVBitmapEffectsGet(loaded.GetBitmapEffects(), kQVBitmapEffectDropShadow);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->colour, shadow.colour);
        EXPECT_EQ(QVBitmapEffectGetField(*read, kQVBitmapEffectFieldAngle), 60u);
        EXPECT_EQ(loaded.GetLayerMode(), 2u);
        EXPECT_EQ(loaded.GetThemeValue(), 2u);
        EXPECT_EQ(Save(loaded, version), bytes);
        // A copy owns its own effects.
        TestControl copy(loaded);
        ASSERT_NE(copy.GetBitmapEffects(), nullptr);
        EXPECT_NE(copy.GetBitmapEffects(), loaded.GetBitmapEffects());
    }
}

// Short ASCII names are kept as bytes until asked for: every kind of name
// reads back as the one name the table holds for its spelling, compares
// caselessly, saves the bytes it was read from, and gives way to a name set
// before it was ever asked for.
TEST(QVObjectRecord, NamesReadBackAsTheTableNamesOfTheirSpelling)
{
    const char* const names[] = { "a", "card 7", "Card 1234", "fifteen bytes!!", "sixteen bytes!!!",
        "caf\xC3\xA9", "" };
    for (uint32_t version : { 5500u, 8100u }) {
        for (const char* text : names) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(version));
            TestControl written;
            written.SetIdValue(1003);
            ASSERT_TRUE(written.SetNameFromCString(text));
            Bytes bytes = Save(written, version);

            TestControl read;
            ASSERT_EQ(Load(read, bytes, version), kQVStreamStatusNormal);
            EXPECT_EQ(Save(read, version), bytes);
            EXPECT_EQ(read.GetName(), written.GetName());
            EXPECT_TRUE(read.HasName(written.GetName()));

            TestControl renamed;
            ASSERT_EQ(Load(renamed, bytes, version), kQVStreamStatusNormal);
            ASSERT_TRUE(renamed.SetNameFromCString("other"));
            EXPECT_EQ(renamed.GetName(), QVNAME("other"));
        }
    }
    // A pending name joins the caseless class of a name made before it is
    // asked for, and a name loaded over another replaces it.
    TestControl written;
    ASSERT_TRUE(written.SetNameFromCString("Mixed Case"));
    Bytes bytes = Save(written, 8100);
    TestControl read;
    ASSERT_TRUE(read.SetNameFromCString("old name"));
    ASSERT_EQ(Load(read, bytes, 8100), kQVStreamStatusNormal);
    EXPECT_TRUE(read.HasName(QVNAME("MIXED CASE")));
    EXPECT_EQ(read.GetName(), written.GetName());
}
