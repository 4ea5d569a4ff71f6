// Feeds arbitrary text to the property value parsers: every settable row of
// the global property table whose type reads text (the custom types such as
// the number format, the enumerations, the sets, the numbers and the lists)
// is set from the text, and the list parsers read it directly. A value that
// is refused must leave an error and the old value in place; a value that is
// taken must read back as text that sets the same value again.
//
// Input: a selector byte (the row, or one of the list parsers past the
// rows), a delimiter byte for the list parsers, then the text as native
// characters.

#include "QVGlobalProperties.h"
#include "QVObjectProperties.h"
#include "QVPlatform.h"
#include "QVPropertyValues.h"
#include "QVScriptErrorList.h"

#include "QVExecContext.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

namespace {

constexpr size_t kHeaderSize = 2;

void Check(bool condition)
{
    if (!condition) abort();
}

// The row kinds whose values are read from text.
bool ReadsText(QVPropertyType type)
{
    switch (type) {
    case kQVPropertyTypeBool:
    case kQVPropertyTypeInt16:
    case kQVPropertyTypeInt32:
    case kQVPropertyTypeUInt16:
    case kQVPropertyTypeUInt32:
    case kQVPropertyTypeDouble:
    case kQVPropertyTypeSet:
    case kQVPropertyTypeEnum:
    case kQVPropertyTypeCustom:
    case kQVPropertyTypeStringListByLines:
    case kQVPropertyTypeRealListByLines:
    case kQVPropertyTypeIntegerListByCommas:
        return true;
    default:
        return false;
    }
}

// The debugger's lists name objects and are left out: their text is not a
// value of the row's type but a list of references. "idleticks" shows the
// idle rate in a coarser unit, so a value read back from it need not set
// the same rate again.
constexpr uint32_t kBreakpoints = 185;
constexpr uint32_t kWatchedVariables = 189;
constexpr uint32_t kIdleTicks = 47;
// The rows that change the fuzzing process itself: its current folder and
// its file-creation mask.
constexpr uint32_t kDefaultFolder = 43;
constexpr uint32_t kUmask = 130;

std::vector<const QVGlobalPropertyRow*> FuzzedRows()
{
    std::vector<const QVGlobalPropertyRow*> rows;
    QVGlobalPropertyRows table = QVGlobalPropertyGetRows();
    for (uint32_t index = 0; index < table.count; index++) {
        const QVGlobalPropertyRow& row = table.rows[index];
        if (QVGlobalPropertyIsPending(row) || !row.entry.setter) continue;
        if (row.entry.arrayForm == QVPropertyArrayForm::Yes) continue;
        if (row.entry.id == kBreakpoints || row.entry.id == kWatchedVariables
            || row.entry.id == kIdleTicks || row.entry.id == kDefaultFolder
            || row.entry.id == kUmask)
            continue;
        // A colour's text is parsed by the screen, which this target does
        // not open: without one only the empty text is taken, and the
        // numbers it then reads back are not.
        if (row.entry.typeDescriptor == &kQVNamedColorType) continue;
        if (ReadsText(row.entry.type)) rows.push_back(&row);
    }
    return rows;
}

// The row's value as text; null when it cannot be read. One context serves
// a whole input, so that the settings it holds itself (the delimiters, the
// number format) are seen as set.
QVStringRef ReadText(QVExecContext& context, const QVGlobalPropertyRow& row)
{
    context.SetStatus(kQVExecStatusNormal);
    QVExecValue value = QVExecValueMakeNone();
    if (!QVExecGetProperty(context, row.entry, QVPropertyTarget(), value)) return nullptr;
    QVExecValue text = QVExecValueMakeNone();
    bool converted = context.ConvertExecValue(value, kQVExecValueTypeString, text);
    Check(converted);
    return static_cast<QVStringRef>(text.valueRef);
}

bool SameText(QVStringRef first, QVStringRef second)
{
    return QVStringIsEqualTo(first, second, kQVStringCompareExact);
}

QVPropertySetOutcome SetText(QVExecContext& context, const QVGlobalPropertyRow& row, QVStringRef text)
{
    context.SetStatus(kQVExecStatusNormal);
    QVExecValue incoming;
    incoming.valueRef = QVValueRetain(text);
    incoming.type = kQVExecValueTypeValue;
    return QVExecSetProperty(context, row.entry, QVPropertyTarget(), incoming);
}

void FuzzRow(const QVGlobalPropertyRow& row, QVStringRef text)
{
    QVExecContext context;
    QVStringRef before = ReadText(context, row);
    Check(before != nullptr);
    QVExecutionErrors().Clear();
    QVPropertySetOutcome outcome = SetText(context, row, text);
    bool refused = context.HasError();
    uint32_t errors = QVExecutionErrors().GetAdditionCount();
    QVStringRef after = ReadText(context, row);
    Check(after != nullptr);
    if (outcome != QVPropertySetOutcome::Done) {
        // Refused: the status says so, a parser's refusal names its error,
        // and the old value stays.
        Check(refused);
        if (outcome == QVPropertySetOutcome::Failed) Check(errors > 0);
        Check(SameText(before, after));
    } else {
        // Taken: what it reads back sets the same value again.
        Check(SetText(context, row, after) == QVPropertySetOutcome::Done);
        QVStringRef reread = ReadText(context, row);
        Check(reread != nullptr && SameText(after, reread));
        QVValueRelease(reread);
        // The old value goes back, so that inputs do not depend on each
        // other (where the setting can go back: security never relaxes).
        SetText(context, row, before);
    }
    QVValueRelease(after);
    QVValueRelease(before);
    QVErrorReset();
    QVExecutionErrors().Clear();
}

enum class ListParser : uint8_t { Strings, Unsigned, Reals, Points, Count };

void FuzzList(ListParser parser, QVChar delimiter, QVStringRef text)
{
    QVExecContext context;
    uint32_t count = 0;
    switch (parser) {
    case ListParser::Strings: {
        QVStringRef* elements = nullptr;
        if (!QVExecParseStringList(context, text, delimiter, count, elements)) break;
        // The elements joined again split into as many.
        QVStringRef joined = nullptr;
        Check(QVExecFormatStringList(context, elements, count, delimiter, joined));
        uint32_t again_count = 0;
        QVStringRef* again = nullptr;
        Check(QVExecParseStringList(context, joined, delimiter, again_count, again));
        Check(again_count == count);
        for (uint32_t index = 0; index < count; index++)
            Check(SameText(elements[index], again[index]));
        QVExecStringListRelease(again, again_count);
        QVExecStringListRelease(elements, count);
        QVValueRelease(joined);
        break;
    }
    case ListParser::Unsigned: {
        uint32_t* elements = nullptr;
        if (QVExecParseUnsignedList(context, text, delimiter, count, elements))
            QVMemoryDeleteArray(elements);
        break;
    }
    case ListParser::Reals: {
        double* elements = nullptr;
        if (QVExecParseRealList(context, text, delimiter, count, elements))
            QVMemoryDeleteArray(elements);
        break;
    }
    case ListParser::Points: {
        QVExecPoint* elements = nullptr;
        if (QVExecParsePointList(context, text, delimiter, count, elements))
            QVMemoryDeleteArray(elements);
        break;
    }
    case ListParser::Count:
        break;
    }
    QVErrorReset();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    QVPlatformInstall();
    return QVFoundationInitialize() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize) return 0;
    static const std::vector<const QVGlobalPropertyRow*> rows = FuzzedRows();
    size_t targets = rows.size() + static_cast<size_t>(ListParser::Count);
    size_t selector = data[0] % targets;
    QVChar delimiter = data[1] % 2 == 0 ? u',' : u'\n';
    QVStringRef text = nullptr;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(data + kHeaderSize),
            static_cast<uint32_t>(size - kHeaderSize), &text)) {
        QVErrorReset();
        return 0;
    }
    if (selector < rows.size())
        FuzzRow(*rows[selector], text);
    else
        FuzzList(static_cast<ListParser>(selector - rows.size()), delimiter, text);
    QVValueRelease(text);
    return 0;
}
