// Tests of custom property sets: the set list, keys, and the stack-file
// layouts from version 7000 and before it.

#include "EngineTestSupport.h"

#include "QVByteStream.h"
#include "QVDeletedObjectPool.h"
#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVStackFileEncoding.h"

#include "QVExecContext.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises the list of named property sets an object carries, first in memory and then through
// streams. The helpers hide the context that key access needs, so tests can compare plain strings.
// The round-trip tests save to a memory stream, take over its buffer and load it into a second
// object, and the reads must follow the order of the writes. From version 7000 one call writes the
// whole list; in the older layout the default set, the named sets and the nested arrays go through
// separate calls.
std::string Fetch(QVPropertySet* set, const char* key)
{
    QVExecContext context;
    QVValueRef value;
    if (!set->Fetch(context, QVNAME(key), value)) return "<none>";
    if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray) return "<array>";
    return QVStringGetCString(static_cast<QVStringRef>(value));
}

// Returns nothing because ASSERT_TRUE can only be used in a void function. A failure leaves this
// helper, but the calling test runs on.
void Store(QVPropertySet* set, const char* key, QVValueRef value)
{
    QVExecContext context;
    ASSERT_TRUE(set->Store(context, QVNAME(key), value));
}

// The caller owns the array and releases it after storing it; the set still has its value
// afterwards.
QVArrayRef InnerArray()
{
    QVArrayRef inner;
    EXPECT_TRUE(QVArrayCreateMutable(&inner));
    EXPECT_TRUE(QVArrayStoreValue(inner, false, QVNAME("x"), QVSTR("1")));
    return inner;
}

} // namespace

TEST(QVPropertySet, ListOfSets)
{
    auto* object = new TestControl;
    EXPECT_TRUE(QVNameIsEmpty(object->GetPropertySetName()));
    QVPropertySet* set;
    // A new object has no sets at all, not even the default one, which is the set with the empty
    // name.
    EXPECT_FALSE(object->FindPropertySet(kQVEmptyName, true, set));
    ASSERT_TRUE(object->EnsurePropertySet(QVNAME("Prefs"), false, set));
    ASSERT_NE(object->GetPropertySets(), nullptr);
    // Asking for "Prefs" also put a default set at the head of the list, so the first entry is the
    // default set even when only a named one was wanted.
    EXPECT_TRUE(QVNameIsEmpty(object->GetPropertySets()->GetName()));
    EXPECT_EQ(object->GetPropertySets()->GetNext(), set);
    QVPropertySet* again;
    ASSERT_TRUE(object->EnsurePropertySet(QVNAME("PREFS"), false, again));
    EXPECT_EQ(again, set);
    ASSERT_TRUE(object->EnsurePropertySet(QVNAME("Other"), false, again));
    // New sets go directly after the first entry.
    EXPECT_EQ(object->GetPropertySets()->GetNext(), again);
    // The same lookup that failed on the new object now succeeds.
    EXPECT_TRUE(object->FindPropertySet(kQVEmptyName, true, set));
    EXPECT_EQ(set, object->GetPropertySets());
    Destroy(object);
}

TEST(QVPropertySet, SetKeysKeepsOldValuesAndDropsTheRest)
{
    auto* object = new TestControl;
    QVPropertySet* set;
    ASSERT_TRUE(object->EnsurePropertySet(kQVEmptyName, true, set));
    Store(set, "a", QVSTR("1"));
    Store(set, "c", QVSTR("3"));
    ASSERT_TRUE(set->SetKeys(QVSTR("a\nb")));
    EXPECT_EQ(Fetch(set, "a"), "1");
    EXPECT_EQ(Fetch(set, "b"), "");
    EXPECT_EQ(Fetch(set, "c"), "<none>");
    EXPECT_EQ(Fetch(set, "A"), "1"); // caseless by default
    QVStringRef keys;
    ASSERT_TRUE(set->ListKeys(keys));
    std::string text = QVStringGetCString(keys);
    QVValueRelease(keys);
    // The order of keys is not fixed, so both orders pass.
    EXPECT_TRUE(text == "a\nb" || text == "b\na") << text;

    // A copied object gets its own copies.
    auto* copy = new TestControl(*object);
    QVPropertySet* copied;
    ASSERT_TRUE(copy->FindPropertySet(kQVEmptyName, true, copied));
    EXPECT_NE(copied, set);
    // Changing the copy and then reading the original shows that the values are not shared.
    Store(copied, "a", QVSTR("changed"));
    EXPECT_EQ(Fetch(set, "a"), "1");
    Destroy(copy);
    Destroy(object);
}

TEST(QVPropertySet, Version7000WritesTaggedRecordsAndReadsThemBack)
{
    auto* object = new TestControl;
    QVPropertySet* set;
    ASSERT_TRUE(object->EnsurePropertySet(kQVEmptyName, true, set));
    Store(set, "colour", QVSTR("red"));
    ASSERT_TRUE(object->EnsurePropertySet(QVNAME("Prefs"), false, set));
    QVArrayRef inner = InnerArray();
    Store(set, "nested", inner);
    QVValueRelease(inner);

    QVByteStream* stream = QVByteStreamCreateMemory();
    ASSERT_EQ(object->SavePropertySets(stream, 8100), kQVStreamStatusNormal);
    // The loader has to read this byte to learn that no further set follows, so it must return it
    // to the stream for whoever reads next.
    ASSERT_EQ(QVByteStreamWriteUInt8(3, stream), kQVStreamStatusNormal); // the caller's next byte
    void* bytes;
    size_t length;
    ASSERT_EQ(QVByteStreamTakeBufferAndClose(stream, bytes, length), kQVStreamStatusNormal);
    // 24 is the tag that opens a set's record.
    EXPECT_EQ(static_cast<uint8_t*>(bytes)[0], 24);

    auto* loaded = new TestControl;
    QVByteStream* input = QVByteStreamCreateMemoryFixed(bytes, uint32_t(length));
    ASSERT_EQ(loaded->LoadPropertySets(input, 8100), kQVStreamStatusNormal);
    uint8_t next;
    ASSERT_EQ(QVByteStreamReadUInt8(next, input), kQVStreamStatusNormal);
    EXPECT_EQ(next, 3); // the byte that was no set was put back
    // The stream was made over this buffer, so it is closed before the buffer is freed.
    QVByteStreamClose(&input);
    free(bytes);

    QVPropertySet* first = loaded->GetPropertySets();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(QVNameIsEmpty(first->GetName()));
    EXPECT_EQ(Fetch(first, "colour"), "red");
    ASSERT_NE(first->GetNext(), nullptr);
    EXPECT_TRUE(QVNameIsEqualToCaseless(first->GetNext()->GetName(), QVNAME("Prefs")));
    EXPECT_EQ(Fetch(first->GetNext(), "nested"), "<array>");
    EXPECT_EQ(first->GetNext()->GetNext(), nullptr);
    Destroy(loaded);
    Destroy(object);
}

TEST(QVPropertySet, Version7000RejectsASetThatIsNoArray)
{
    // Written by hand: a valid tag and name, then a string in the place of the array of keys. The
    // load has to report an error although each part can be read by itself.
    QVByteStream* stream = QVByteStreamCreateMemory();
    ASSERT_EQ(QVByteStreamWriteUInt8(24, stream), kQVStreamStatusNormal);
    ASSERT_EQ(QVByteStreamWriteName(QVNAME("bad"), stream, true), kQVStreamStatusNormal);
    ASSERT_EQ(QVByteStreamWriteValue(QVSTR("text"), stream), kQVStreamStatusNormal);
    void* bytes;
    size_t length;
    ASSERT_EQ(QVByteStreamTakeBufferAndClose(stream, bytes, length), kQVStreamStatusNormal);
    auto* object = new TestControl;
    QVByteStream* input = QVByteStreamCreateMemoryFixed(bytes, uint32_t(length));
    // 7000 is the first version with tagged records.
    EXPECT_EQ(object->LoadPropertySets(input, 7000), kQVStreamStatusError);
    QVByteStreamClose(&input);
    free(bytes);
    Destroy(object);
}

TEST(QVPropertySet, Version5500SplitsFlatValuesAndNestedArrays)
{
    auto* object = new TestControl;
    QVPropertySet* set;
    ASSERT_TRUE(object->EnsurePropertySet(kQVEmptyName, true, set));
    Store(set, "plain", QVSTR("p"));
    ASSERT_TRUE(object->EnsurePropertySet(QVNAME("Prefs"), false, set));
    Store(set, "flat", QVSTR("f"));
    QVArrayRef inner = InnerArray();
    Store(set, "nested", inner);
    QVValueRelease(inner);
    const QVPropertySet* list = object->GetPropertySets();
    // The array in "Prefs" is what calls for the extra section; the other two values are plain
    // strings.
    ASSERT_TRUE(QVPropertySetsNeedNestedSection(list));

    // The record's part, the sets after the record, and the extension
    // section, as the object record writes them.
    QVByteStream* stream = QVByteStreamCreateMemory();
    ASSERT_EQ(QVPropertySetsWriteDefaultLegacy(list, stream), kQVStreamStatusNormal);
    ASSERT_EQ(object->SavePropertySets(stream, 5500), kQVStreamStatusNormal);
    // Read back below as the next byte, which shows that loading the named sets stops in front of
    // it.
    ASSERT_EQ(QVByteStreamWriteUInt8(0, stream), kQVStreamStatusNormal);
    int64_t section_start = QVByteStreamTell(stream);
    {
        QVObjectOutputStream output(stream);
        ASSERT_EQ(QVPropertySetsWriteNestedSection(list, output), kQVStreamStatusNormal);
        // The flush must come before the position is read, or bytes still held by the output
        // stream would be missing from section_size.
        ASSERT_EQ(output.Flush(), kQVStreamStatusNormal);
    }
    int64_t section_size = QVByteStreamTell(stream) - section_start;
    // The measured size has to match the bytes written exactly, as a size that is announced before
    // its section would otherwise mislead the reader.
    EXPECT_EQ(section_size, int64_t(QVPropertySetsMeasureNestedSection(list)));
    void* bytes;
    size_t length;
    ASSERT_EQ(QVByteStreamTakeBufferAndClose(stream, bytes, length), kQVStreamStatusNormal);

    auto* loaded = new TestControl;
    QVByteStream* input = QVByteStreamCreateMemoryFixed(bytes, uint32_t(length));
    // The slot is passed, not the list, because the loaded object has no list yet and the reader
    // has to start one.
    ASSERT_EQ(
        QVPropertySetsReadDefaultLegacy(loaded->PropertySetsSlot(), input), kQVStreamStatusNormal);
    ASSERT_EQ(loaded->LoadPropertySets(input, 5500), kQVStreamStatusNormal);
    uint8_t next;
    ASSERT_EQ(QVByteStreamReadUInt8(next, input), kQVStreamStatusNormal);
    EXPECT_EQ(next, 0);
    {
        // The reader is given the section's size, so it knows where the section ends.
        QVObjectInputStream section(input, uint32_t(section_size), 5500);
        ASSERT_EQ(QVPropertySetsReadNestedSection(loaded->PropertySetsSlot(), section),
            kQVStreamStatusNormal);
    }
    QVByteStreamClose(&input);
    free(bytes);

    QVPropertySet* first = loaded->GetPropertySets();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Fetch(first, "plain"), "p");
    // "flat" comes from the named sets and "nested" from the section, yet both must end up in one
    // "Prefs" set. The section reader therefore has to find the existing set; adding a second one
    // would break the check that the list ends here.
    QVPropertySet* prefs = first->GetNext();
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(QVNameIsEqualToCaseless(prefs->GetName(), QVNAME("prefs")));
    EXPECT_EQ(Fetch(prefs, "flat"), "f");
    EXPECT_EQ(Fetch(prefs, "nested"), "<array>");
    EXPECT_EQ(prefs->GetNext(), nullptr);
    Destroy(loaded);
    Destroy(object);
}
