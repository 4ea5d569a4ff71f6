// The printing properties: each reads or sets the current printer, with the
// two value types of their own, the output ("preview", "device",
// "file:<path>", "system") and the page ranges ("all", "current",
// "selection" or pages and ranges joined by commas).

#include "QVPrinting.h"

#include "QVPrinter.h"

#include "QVGlobalProperties.h"
#include "QVPropertyIds.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using Target = QVPropertyTarget;

// Connects the printing properties to the current printer through getters and setters that store
// no setting themselves; the list of printers comes from the screen instead. A table pairs
// property ids with these functions, and QVPrintingPropertiesBind hands it over, then binds the
// output and page range rows with descriptors that add parsing, formatting and freeing. A value of
// those two types is filled by its parser or getter and later released by its free function, so it
// must own the memory it points to. Without a printer the setters do nothing and the getters
// answer a default.
bool StringOfUtf8(const std::string& text, QVStringRef& r_string)
{
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        uint32_t(text.size()), kQVStringEncodingUTF8, false, &r_string);
}

// Every accessor works on the current printer; there is always one after
// start-up, but a getter answers the defaults' zero without one.
QVPrinter* Printer()
{
    return QVPrinterGetCurrent();
}

// Only the text is folded, so the word must be given in lower case, and folding covers A to Z
// alone. "Preview" matches "preview"; the length test turns "previews" away and keeps the index
// inside the word.
bool Caseless(const std::string& text, const char* word)
{
    if (text.size() != std::strlen(word)) return false;
    for (size_t index = 0; index < text.size(); index++) {
        const char one = text[index];
        const char lower = one >= 'A' && one <= 'Z' ? char(one - 'A' + 'a') : one;
        if (lower != word[index]) return false;
    }
    return true;
}

// Callers pass the whole property text rather than the piece that failed, so the error carries all
// that the script gave.
void ThrowBadValue(QVExecContext& context, QVStringRef text)
{
    context.Throw(kQVExecErrorPrintingValue, text);
}

// The output value.
struct Output {
    // One of the kQVPrintDeviceOutput constants; the path goes with the file type only.
    int32_t type;
    // Owned by the value and released by FreeOutput; null for the types that have no path.
    QVStringRef path;
};

bool ParseOutput(QVExecContext& context, QVStringRef text, void* r_value)
{
    auto& output = *static_cast<Output*>(r_value);
    const std::string whole = QVPrinterUtf8(text);
    if (Caseless(whole, "preview")) {
        output = { kQVPrintDeviceOutputPreview, nullptr };
        return true;
    }
    if (Caseless(whole, "device")) {
        output = { kQVPrintDeviceOutputDevice, nullptr };
        return true;
    }
    // Split at the first colon only, so a later one stays in the path: "file:a:b" gives the path
    // "a:b".
    const size_t colon = whole.find(':');
    // Without a colon substr takes the whole text, so "file" alone is accepted, with an empty
    // path.
    if (Caseless(whole.substr(0, colon), "file")) {
        const std::string path = colon == std::string::npos ? "" : whole.substr(colon + 1);
        output.type = kQVPrintDeviceOutputFile;
        return StringOfUtf8(path, output.path);
    }
    ThrowBadValue(context, text);
    return false;
}

bool FormatOutput(QVExecContext&, const void* value, QVStringRef& r_text)
{
    const auto& output = *static_cast<const Output*>(value);
    switch (output.type) {
    case kQVPrintDeviceOutputPreview:
        return QVStringCreateWithCString("preview", &r_text);
    case kQVPrintDeviceOutputFile:
        // Puts back the prefix that ParseOutput took off: the path "out.pdf" gives "file:out.pdf".
        // A null path is replaced because the format needs a string.
        return QVStringFormat(
            &r_text, "file:%@", output.path != nullptr ? output.path : kQVEmptyString);
    case kQVPrintDeviceOutputSystem:
        return QVStringCreateWithCString("system", &r_text);
    default:
        // Serves the device type and also a type that has no case of its own.
        return QVStringCreateWithCString("device", &r_text);
    }
}

void FreeOutput(QVExecContext&, void* value)
{
    auto& output = *static_cast<Output*>(value);
    if (output.path != nullptr) QVValueRelease(output.path);
    // Set to null so that freeing the same value twice finds nothing left to release.
    output.path = nullptr;
}

// The size must be that of the struct to which the parse, format, free, get and set functions cast
// their untyped pointer; kRangesType follows the same rule.
const QVCustomTypeDescriptor kOutputType
    = { "Printer.PrintDeviceOutput", sizeof(Output), ParseOutput, FormatOutput, FreeOutput };

void GetOutput(QVExecContext&, const Target&, void* r_value)
{
    auto& output = *static_cast<Output*>(r_value);
    // Filled in before the printer is looked up, so the value is complete even without one, and
    // the path is null unless the file case below sets it.
    output = { kQVPrintDeviceOutputDevice, nullptr };
    QVPrinter* printer = Printer();
    if (printer == nullptr) return;
    output.type = printer->GetDeviceOutputType();
    if (output.type == kQVPrintDeviceOutputFile)
        StringOfUtf8(printer->GetDeviceOutputLocation(), output.path);
}

void SetOutput(QVExecContext&, const Target&, const void* value)
{
    const auto& output = *static_cast<const Output*>(value);
    QVPrinter* printer = Printer();
    if (printer == nullptr) return;
    // A null path is handed on as null and not as an empty string, which keeps "no path" apart
    // from a file output whose path is empty.
    if (output.path == nullptr) {
        printer->SetDeviceOutput(output.type, nullptr);
        return;
    }
    // The UTF-8 text is a temporary that lasts until the end of this statement, so its pointer is
    // good only during the call.
    printer->SetDeviceOutput(output.type, QVPrinterUtf8(output.path).c_str());
}

// The page ranges.
struct Ranges {
    // Either one of the kQVPrintRanges constants, with a null list, or the number of entries in
    // the list.
    int32_t count;
    // Owned by the value; FreeRanges deallocates it.
    QVRangeListEntry* ranges;
};

// Uses the context's own integer conversion, so that decides what counts as a page number. The
// temporary string is released whether or not the conversion succeeds.
bool ParseNumber(QVExecContext& context, const std::string& text, int32_t& r_number)
{
    QVStringRef piece = nullptr;
    if (!StringOfUtf8(text, piece)) return false;
    const bool converted = context.ConvertToInteger(piece, r_number);
    QVValueRelease(piece);
    return converted;
}

bool ParseRanges(QVExecContext& context, QVStringRef text, void* r_value)
{
    auto& value = *static_cast<Ranges*>(r_value);
    // Serves as the answer for an empty text or "all", and gives the first insertion a null list
    // to start from.
    value = { kQVPrintRangesAll, nullptr };
    const std::string whole = QVPrinterUtf8(text);
    if (whole.empty() || Caseless(whole, "all")) return true;
    if (Caseless(whole, "current")) {
        value.count = kQVPrintRangesCurrent;
        return true;
    }
    if (Caseless(whole, "selection")) {
        value.count = kQVPrintRangesSelection;
        return true;
    }
    uint32_t count = 0;
    size_t start = 0;
    // For "1-3,7" the passes start at 0 and 4, and the next start, 6, ends the loop. The test is
    // <= so that what follows a last comma is an item too: "1," has a second pass, with an empty
    // item.
    while (start <= whole.size()) {
        size_t comma = whole.find(',', start);
        if (comma == std::string::npos) comma = whole.size();
        const std::string item = whole.substr(start, comma - start);
        // Split at the first hyphen: "4-9" gives 4 and 9, while "-5" gives an empty first part and
        // is not taken as a negative number.
        const size_t hyphen = item.find('-');
        int32_t first = 0;
        int32_t last = 0;
        bool good = ParseNumber(context, item.substr(0, hyphen), first);
        if (good) {
            // A single page is a range that ends where it starts: "7" is inserted as 7 to 7, which
            // FormatRanges writes as a lone number.
            last = first;
            if (hyphen != std::string::npos)
                good = ParseNumber(context, item.substr(hyphen + 1), last);
        }
        if (!good || !QVUtilRangeListInsert(value.ranges, count, first, last)) {
            ThrowBadValue(context, text);
            // One bad item discards the ranges gathered before it. The reset that follows drops
            // the pointer, so a later FreeRanges does not free the same memory again.
            QVMemoryDeallocate(value.ranges);
            value = { kQVPrintRangesAll, nullptr };
            return false;
        }
        start = comma + 1;
    }
    // Up to here the count still holds the "all" constant; the number of entries replaces it only
    // when the last item is in.
    value.count = int32_t(count);
    return true;
}

bool FormatRanges(QVExecContext&, const void* raw, QVStringRef& r_text)
{
    const auto& value = *static_cast<const Ranges*>(raw);
    std::string text;
    // The constants are tested first; another count is taken as the length of the list.
    switch (value.count) {
    case kQVPrintRangesSelection:
        text = "selection";
        break;
    case kQVPrintRangesCurrent:
        text = "current";
        break;
    case kQVPrintRangesAll:
        text = "all";
        break;
    default:
        // Entries 1 to 3 and 7 to 7 come out as "1-3,7": a comma stands before each entry but the
        // first, and the end is left out where it equals the start.
        for (int32_t index = 0; index < value.count; index++) {
            const QVRangeListEntry& range = value.ranges[index];
            if (index > 0) text += ",";
            text += std::to_string(range.start);
            if (range.end != range.start) text += "-" + std::to_string(range.end);
        }
        break;
    }
    return StringOfUtf8(text, r_text);
}

void FreeRanges(QVExecContext&, void* raw)
{
    auto& value = *static_cast<Ranges*>(raw);
    QVMemoryDeallocate(value.ranges);
    // Back to "all" with a null list, so the freed pointer is not left in the value.
    value = { kQVPrintRangesAll, nullptr };
}

const QVCustomTypeDescriptor kRangesType
    = { "Printing.PrinterPageRange", sizeof(Ranges), ParseRanges, FormatRanges, FreeRanges };

void GetRanges(QVExecContext& context, const Target&, void* r_value)
{
    auto& value = *static_cast<Ranges*>(r_value);
    value = { kQVPrintRangesAll, nullptr };
    QVPrinter* printer = Printer();
    if (printer == nullptr) return;
    value.count = printer->GetJobRangeCount();
    // A count of zero or less has no entries to copy and is passed on as it is, with a null list.
    if (value.count <= 0) return;
    // The value needs a list of its own, because FreeRanges deallocates what it holds; with the
    // printer's pointer in it, that would free the printer's list.
    void* copy = nullptr;
    const size_t size = sizeof(QVRangeListEntry) * size_t(value.count);
    if (!QVMemoryAllocate(size, &copy)) {
        // The count has to change too: with the old count and a null list, FormatRanges would read
        // entries that are not there.
        value.count = kQVPrintRangesAll;
        context.ThrowOutOfMemory();
        return;
    }
    std::memcpy(copy, printer->GetJobRanges(), size);
    value.ranges = static_cast<QVRangeListEntry*>(copy);
}

void SetRanges(QVExecContext&, const Target&, const void* raw)
{
    const auto& value = *static_cast<const Ranges*>(raw);
    if (QVPrinter* printer = Printer()) printer->SetJobRanges(value.count, value.ranges);
}

// The plain rows.

void GetPrinterName(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVPrinter* printer = Printer();
    // No printer and a printer that fails to give its name both end in the empty string, but only
    // the second raises the out-of-memory error.
    if (printer == nullptr || !printer->GetDeviceName(r_value)) {
        // Retained so that the caller holds a reference here too, as it does for a name the
        // printer made.
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        if (printer != nullptr) context.ThrowOutOfMemory();
    }
}

void SetPrinterName(QVExecContext&, const Target&, QVStringRef value)
{
    if (QVPrinter* printer = Printer()) printer->SetDeviceName(value);
}

void GetPrinterSettings(QVExecContext& context, const Target&, QVDataRef& r_value)
{
    // Stays null when there is no printer; unlike the name, the settings get no empty value in
    // place of it.
    r_value = nullptr;
    QVPrinter* printer = Printer();
    if (printer != nullptr && !printer->GetDeviceSettings(r_value)) context.ThrowOutOfMemory();
}

void SetPrinterSettings(QVExecContext&, const Target&, QVDataRef value)
{
    if (QVPrinter* printer = Printer()) printer->SetDeviceSettings(value);
}

void GetFeatures(QVExecContext&, const Target&, uint32_t& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr ? printer->GetDeviceFeatures() : 0;
}

QVExecRectangle ExecRectangle(const QVRectangle& rect)
{
    return { rect.x, rect.y, rect.width, rect.height };
}

void GetPrintRectangle(QVExecContext&, const Target&, QVExecRectangle& r_value)
{
    QVPrinter* printer = Printer();
    r_value
        = printer != nullptr ? ExecRectangle(printer->GetDeviceRectangle()) : QVExecRectangle {};
}

// Answers the printer's page rectangle, whereas GetPrintRectangle answers its device rectangle.
void GetPaperRectangle(QVExecContext&, const Target&, QVExecRectangle& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr ? ExecRectangle(printer->GetPageRectangle()) : QVExecRectangle {};
}

void GetPaperSize(QVExecContext&, const Target&, QVPropertyPair& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr
        ? QVPropertyPair { printer->GetPageWidth(), printer->GetPageHeight() }
        : QVPropertyPair {};
}

void SetPaperSize(QVExecContext&, const Target&, const QVPropertyPair& value)
{
    if (QVPrinter* printer = Printer()) printer->SetPageSize(value.x, value.y);
}

// Row spacing is x and column spacing y. SetGutters passes them in the same order; a change to one
// alone would swap the gutters when a script writes back what it read.
void GetGutters(QVExecContext&, const Target&, QVPropertyPair& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr
        ? QVPropertyPair { printer->GetLayoutRowSpacing(), printer->GetLayoutColumnSpacing() }
        : QVPropertyPair {};
}

void SetGutters(QVExecContext&, const Target&, const QVPropertyPair& value)
{
    if (QVPrinter* printer = Printer()) printer->SetLayoutSpacing(value.x, value.y);
}

void GetMargins(QVExecContext&, const Target&, QVPropertyQuad& r_value)
{
    // Cleared first, since without a printer nothing else writes the four values.
    r_value = {};
    // The values run left, top, right, bottom, and SetMargins hands them back in that order.
    if (QVPrinter* printer = Printer())
        printer->GetPageMargins(
            r_value.values[0], r_value.values[1], r_value.values[2], r_value.values[3]);
}

void SetMargins(QVExecContext&, const Target&, const QVPropertyQuad& value)
{
    if (QVPrinter* printer = Printer())
        printer->SetPageMargins(value.values[0], value.values[1], value.values[2], value.values[3]);
}

void GetOrientation(QVExecContext&, const Target&, uint32_t& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr ? uint32_t(printer->GetPageOrientation()) : 0;
}

void SetOrientation(QVExecContext&, const Target&, uint32_t value)
{
    if (QVPrinter* printer = Printer()) printer->SetPageOrientation(int32_t(value));
}

void GetRotated(QVExecContext&, const Target&, bool& r_value)
{
    QVPrinter* printer = Printer();
    const int32_t orientation = printer != nullptr ? printer->GetPageOrientation() : 0;
    // Rotation is not a setting of its own but is read from the orientation: 2 and 3 count as
    // rotated, other values do not.
    r_value = orientation == 2 || orientation == 3;
}

void SetRotated(QVExecContext&, const Target&, bool value)
{
    // Writes the orientation as a whole, 2 for true and 0 for false, so this property and the
    // paper orientation change together.
    if (QVPrinter* printer = Printer()) printer->SetPageOrientation(value ? 2 : 0);
}

void GetDuplex(QVExecContext&, const Target&, uint32_t& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr ? uint32_t(printer->GetJobDuplex()) : 0;
}

void SetDuplex(QVExecContext&, const Target&, uint32_t value)
{
    if (QVPrinter* printer = Printer()) printer->SetJobDuplex(int32_t(value));
}

void GetPaperScale(QVExecContext&, const Target&, double& r_value)
{
    QVPrinter* printer = Printer();
    // Without a printer the scale is 1.0 rather than zero, which would be no usable scale;
    // GetScale does the same.
    r_value = printer != nullptr ? printer->GetPageScale() : 1.0;
}

void SetPaperScale(QVExecContext&, const Target&, double value)
{
    if (QVPrinter* printer = Printer()) printer->SetPageScale(value);
}

void GetScale(QVExecContext&, const Target&, double& r_value)
{
    QVPrinter* printer = Printer();
    r_value = printer != nullptr ? printer->GetLayoutScale() : 1.0;
}

void SetScale(QVExecContext&, const Target&, double value)
{
    if (QVPrinter* printer = Printer()) printer->SetLayoutScale(value);
}

void GetCopies(QVExecContext&, const Target&, int16_t& r_value)
{
    QVPrinter* printer = Printer();
    // The printer's count is narrowed to the 16 bits of this property; one copy is the answer
    // without a printer.
    r_value = printer != nullptr ? int16_t(printer->GetJobCopies()) : 1;
}

void SetCopies(QVExecContext&, const Target&, int16_t value)
{
    if (QVPrinter* printer = Printer()) printer->SetJobCopies(value);
}

// Builds a getter and setter pair from two QVPrinter members given as template arguments, so a
// further yes-or-no property needs only an alias and a table row. The members must match the
// signatures exactly, const getter included, or the alias does not compile.
template<bool (QVPrinter::*kGet)() const, void (QVPrinter::*kSet)(bool)> struct Flag {
    static void Get(QVExecContext&, const Target&, bool& r_value)
    {
        QVPrinter* printer = Printer();
        // The test stops at a null printer before the member is called, and the answer is then
        // false.
        r_value = printer != nullptr && (printer->*kGet)();
    }
    static void Set(QVExecContext&, const Target&, bool value)
    {
        if (QVPrinter* printer = Printer()) (printer->*kSet)(value);
    }
};

using Collate = Flag<&QVPrinter::GetJobCollate, &QVPrinter::SetJobCollate>;
using Colors = Flag<&QVPrinter::GetJobColor, &QVPrinter::SetJobColor>;
using RowsFirst = Flag<&QVPrinter::GetLayoutRowsFirst, &QVPrinter::SetLayoutRowsFirst>;
using CardBorders = Flag<&QVPrinter::GetLayoutShowBorders, &QVPrinter::SetLayoutShowBorders>;

// Does for strings what Flag does for booleans. The printer side works in UTF-8, the property side
// in engine strings, and the conversion both ways happens here.
template<const std::string& (QVPrinter::*kGet)() const, void (QVPrinter::*kSet)(const char*)>
struct Text {
    static void Get(QVExecContext& context, const Target&, QVStringRef& r_value)
    {
        QVPrinter* printer = Printer();
        if (printer == nullptr || !StringOfUtf8((printer->*kGet)(), r_value)) {
            r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
            // Reached without a printer as well, which is not an error; only a failed conversion
            // of the printer's text is reported.
            if (printer != nullptr) context.ThrowOutOfMemory();
        }
    }
    static void Set(QVExecContext&, const Target&, QVStringRef value)
    {
        if (QVPrinter* printer = Printer()) (printer->*kSet)(QVPrinterUtf8(value).c_str());
    }
};

using Title = Text<&QVPrinter::GetJobName, &QVPrinter::SetJobName>;
using Command = Text<&QVPrinter::GetDeviceCommand, &QVPrinter::SetDeviceCommand>;
using FontTable = Text<&QVPrinter::GetDeviceFontTable, &QVPrinter::SetDeviceFontTable>;

// Empty outside a job.
void GetPageNumber(QVExecContext&, const Target&, int16_t*& r_value)
{
    QVPrinter* printer = Printer();
    if (printer == nullptr || !printer->IsJobOpen()) {
        // A null pointer is how this getter says that there is no value. Inside a job the number
        // is written through the pointer as it came in, so the caller must have it point at
        // storage beforehand.
        r_value = nullptr;
        return;
    }
    *r_value = int16_t(printer->GetJobPageNumber());
}

void GetAvailablePrinters(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    r_value = nullptr;
    // Listing the printers needs the printing permission too; when it is refused the caller still
    // receives a string, the empty one.
    if (!context.EnsurePrintingIsAllowed()) {
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return;
    }
    QVScreen* screen = QVScreenGet();
    // No screen, a failed listing and a listing that leaves the string null all end in the empty
    // string, and none of them raises an error here.
    if (screen == nullptr || !screen->ListPrinters(r_value) || r_value == nullptr)
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// Each row gives an id, its getter and its setter, with null where there is no setter, as for the
// printer features and the page number. The output and the page ranges need a type descriptor
// besides, so they are not rows here but are bound one by one in QVPrintingPropertiesBind.
const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyPrinterName, GetPrinterName, SetPrinterName },
    { kQVPropertyPrinterSettings, GetPrinterSettings, SetPrinterSettings },
    { kQVPropertyPrinterFeatures, GetFeatures, nullptr },
    { kQVPropertyPrintRectangle, GetPrintRectangle, nullptr },
    { kQVPropertyPrintPaperRectangle, GetPaperRectangle, nullptr },
    { kQVPropertyPrintPaperSize, GetPaperSize, SetPaperSize },
    { kQVPropertyPrintPaperOrientation, GetOrientation, SetOrientation },
    { kQVPropertyPrintRotated, GetRotated, SetRotated },
    { kQVPropertyPrintPaperScale, GetPaperScale, SetPaperScale },
    { kQVPropertyPrintCopies, GetCopies, SetCopies },
    { kQVPropertyPrintCollate, Collate::Get, Collate::Set },
    { kQVPropertyPrintDuplex, GetDuplex, SetDuplex },
    { kQVPropertyPrintColors, Colors::Get, Colors::Set },
    { kQVPropertyPrintTitle, Title::Get, Title::Set },
    { kQVPropertyPrintPageNumber, GetPageNumber, nullptr },
    { kQVPropertyPrintMargins, GetMargins, SetMargins },
    { kQVPropertyPrintGutters, GetGutters, SetGutters },
    { kQVPropertyPrintScale, GetScale, SetScale },
    { kQVPropertyPrintRowsFirst, RowsFirst::Get, RowsFirst::Set },
    { kQVPropertyPrintCardBorders, CardBorders::Get, CardBorders::Set },
    { kQVPropertyPrintCommand, Command::Get, Command::Set },
    { kQVPropertyPrintFontTable, FontTable::Get, FontTable::Set },
    { kQVPropertyAvailablePrinters, GetAvailablePrinters, nullptr },
};

} // namespace

void QVPrintingPropertiesBind()
{
    // Static, so it keeps its value between calls: once it is set, a further call returns before
    // binding anything.
    static bool s_bound = false;
    if (s_bound) return;
    QVGlobalPropertyBindAll(kBindings, "QVPrintingProperties", s_bound);
    // Output and Ranges are structs, so their bindings carry the descriptor with the size and the
    // functions that parse, format and free them.
    QVGlobalPropertyBindCustom(kQVPropertyPrinterOutput, GetOutput, SetOutput, &kOutputType);
    QVGlobalPropertyBindCustom(kQVPropertyPrintRanges, GetRanges, SetRanges, &kRangesType);
}
