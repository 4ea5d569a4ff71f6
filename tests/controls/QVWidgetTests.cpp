// The widget control: its record read and saved to the same bytes while no
// module of its kind binds, its kind property, the refused save in a version
// that holds no widgets, clones and the placeholder's record state.

#include "RecordTestSupport.h"

#include "QVWidget.h"

#include "QVControlClasses.h"
#include "QVOpaqueControl.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVStackFileVersion.h"

#include "QVArray.h"
#include "QVData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A state with a nested array, a string and data, as a module's OnSave
// might give.
QVValueRef MakeState()
{
    // The caller owns the returned array and releases it once its records are built; the text and
    // the data are released here after being stored.
    QVArrayRef state = nullptr;
    QVStringRef text = nullptr;
    QVDataRef data = nullptr;
    // Holds a zero, which would end a C string, and 0xFE and 0xFF, which do not occur in UTF-8, so
    // data handled as text along the way would not survive.
    const uint8_t bytes[] = { 0, 1, 0xFE, 0xFF };
    EXPECT_TRUE(QVArrayCreateMutable(&state));
    EXPECT_TRUE(QVStringCreateWithCString("twelve o'clock", &text));
    EXPECT_TRUE(QVDataCreateWithBytes(bytes, sizeof bytes, &data));
    EXPECT_TRUE(QVArrayStoreValue(state, false, QVNAME("label"), text));
    EXPECT_TRUE(QVArrayStoreValue(state, false, QVNAME("bytes"), data));
    QVValueRelease(text);
    QVValueRelease(data);
    return state;
}

// A widget record: the tag, the object record a plain control writes, the
// kind and the state.
Bytes Generate(const char* kind, QVValueRef state)
{
    // Assembles the record without QVWidget's own Save, so comparing it with a saved widget checks
    // the layout and not merely that Save and Load agree.
    TestControl base(kQVObjectTypeWidget, "widget");
    base.SetNameFromCString("dial");
    base.SetIdValue(1004);
    base.SetRectValue({ 10, 20, 120, 80 });
    Bytes bytes { kQVRecordTagWidget };
    // Each part goes to a stream of its own and is appended in list order, which is the order Load
    // expects: object, kind, state.
    for (const Bytes& part : {
             WriteBytes([&](QVByteStream* stream) {
                 // The qualified name bypasses virtual dispatch, so QVObject's part is written and
                 // nothing an overriding Save would do.
                 return base.QVObject::Save(stream, 0, false, kQVStackFileVersion8000);
             }),
             WriteBytes([&](QVByteStream* stream) {
                 return QVByteStreamWriteName(QVNAME(kind), stream, true);
             }),
             WriteBytes([&](QVByteStream* stream) { return QVByteStreamWriteValue(state, stream); }),
         })
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Drops the tag and adds one zero after the record, so a Load that stops exactly at the record's
// end leaves r_left at 1.
std::unique_ptr<QVControl> Loaded(const Bytes& record, int64_t& r_left)
{
    std::unique_ptr<QVControl> control(QVControlCreateForTag(kQVRecordTagWidget));
    Bytes body(record.begin() + 1, record.end());
    body.push_back(0);
    EXPECT_EQ(ReadBytes(
                  body,
                  [&](QVByteStream* stream) {
                      return control->Load(stream, kQVStackFileVersion8000);
                  },
                  &r_left),
        kQVStreamStatusNormal);
    return control;
}

TEST(WidgetRecord, AnUnboundKindIsReadAndSavedToTheSameBytes)
{
    QVValueRef state = MakeState();
    // The loop variable owns nothing: the array is released once after the loop, and kQVNull is
    // not released.
    for (QVValueRef saved : { state, kQVNull }) {
        const Bytes record = Generate("com.example.dial", saved);
        int64_t left = -1;
        std::unique_ptr<QVControl> control = Loaded(record, left);
        ASSERT_EQ(control->GetType(), kQVObjectTypeWidget);
        EXPECT_EQ(left, 1);
        // The cast relies on the ASSERT above, which ends the test if the tag produced another
        // type.
        auto& widget = static_cast<QVWidget&>(*control);
        EXPECT_FALSE(widget.IsBound());
        EXPECT_FALSE(widget.IsKeptRecord());
        EXPECT_STREQ(QVStringGetCString(QVNameGetString(widget.GetKind())), "com.example.dial");
        // A null state is no state.
        EXPECT_EQ(widget.GetSavedState() == nullptr, saved == kQVNull);
        // In the null case GetSavedState gives nullptr, yet the saved bytes must still hold the
        // null value that Generate wrote.
        EXPECT_EQ(WriteBytes([&](QVByteStream* stream) {
            return widget.Save(stream, 0, false, kQVStackFileVersion8000);
        }),
            record);

        // A clone keeps the kind and the state.
        std::unique_ptr<QVControl> clone(widget.Clone());
        ASSERT_NE(clone, nullptr);
        auto& copy = static_cast<QVWidget&>(*clone);
        // The kind is compared as a name reference but the state by value, so the test does not
        // care whether a clone shares the state or copies it.
        EXPECT_EQ(copy.GetKind(), widget.GetKind());
        if (saved == kQVNull)
            EXPECT_EQ(copy.GetSavedState(), nullptr);
        else
            EXPECT_TRUE(QVValueIsEqualTo(copy.GetSavedState(), widget.GetSavedState()));
    }
    QVValueRelease(state);
}

TEST(WidgetRecord, ASaveInAVersionWithoutWidgetsFailsAndWritesNothing)
{
    QVWidget widget;
    widget.Bind(QVNAME("com.example.dial"), nullptr);
    // Both versions lie below 8000, the minimum checked at the end of the test.
    for (uint32_t version : { kQVStackFileVersion2700, kQVStackFileVersion7000 }) {
        // Starts as normal, so the error seen below must have come from the write.
        QVStreamStatus status = kQVStreamStatusNormal;
        const Bytes bytes = WriteBytes(
            [&](QVByteStream* stream) { return widget.Save(stream, 0, false, version); }, &status);
        EXPECT_EQ(status, kQVStreamStatusError) << version;
        // Not even the tag may go out, since a tag without its record would mislead whoever reads
        // the stream next.
        EXPECT_TRUE(bytes.empty()) << version;
    }
    EXPECT_EQ(widget.GetMinimumFileVersion(), kQVStackFileVersion8000);
}

TEST(WidgetRecord, ATruncatedRecordFailsWhereverItStops)
{
    QVValueRef state = MakeState();
    const Bytes record = Generate("com.example.dial", state);
    QVValueRelease(state);
    // The cut counts the tag, so 1 gives an empty body, then 4, 7 and so on. It stays below the
    // record's size, so at least one byte is missing. No zero is appended, as that would replace a
    // missing byte.
    for (size_t cut = 1; cut < record.size(); cut += 3) {
        std::unique_ptr<QVControl> control(QVControlCreateForTag(kQVRecordTagWidget));
        Bytes body(record.begin() + 1, record.begin() + long(cut));
        EXPECT_NE(ReadBytes(body,
                      [&](QVByteStream* stream) {
                          return control->Load(stream, kQVStackFileVersion8000);
                      }),
            kQVStreamStatusNormal)
            << cut;
    }
}

TEST(WidgetProperties, TheKindReadsTheModulesName)
{
    QVWidget widget;
    // Wrapping the literal in std::string compares the characters; two C strings would be compared
    // by address.
    EXPECT_EQ(widget.GetTypeString(), std::string("widget"));
    const QVPropertyTable* table = widget.GetPropertyTable();
    ASSERT_NE(table, nullptr);
    // Has to stop the test on a mismatch, because the lines below read the first entry.
    ASSERT_EQ(table->count, 1u);
    EXPECT_EQ(table->entries[0].id, uint32_t(kQVPropertyKind));
    // An entry without a setter makes the kind read-only through the property table.
    EXPECT_FALSE(bool(table->entries[0].setter));
}

// With QV_WRITE_FUZZ_SEEDS naming a folder, widget records are written
// there, after their tag, as seeds of the widget record fuzzer.
TEST(WidgetRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    QVValueRef state = MakeState();
    // Numbers the files in loop order: widget-0 has the full state, widget-1 the null one.
    int index = 0;
    for (QVValueRef saved : { state, kQVNull }) {
        const Bytes record = Generate("com.example.dial", saved);
        // The fuzzer reads what follows the tag.
        Bytes bytes(record.begin() + 1, record.end());
        // The same trailing zero that Loaded adds, so a seed has the form the tests feed to Load.
        bytes.push_back(0);
        const std::string path = std::string(folder) + "/widget-" + std::to_string(index++);
        // Binary mode keeps bytes that look like line ends unchanged on Windows. The folder must
        // already exist, since fopen does not create it, and an earlier seed of the same name is
        // overwritten.
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    QVValueRelease(state);
}

} // namespace
