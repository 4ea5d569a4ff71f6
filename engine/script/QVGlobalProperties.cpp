// The rows of the global property table and the accessors of the settings
// that live in the running handler's execution context: the comparison
// options and flag bits, the century cutoff, the four delimiters and the
// number format; also the process-wide twelve-hour-time setting.

#include "QVGlobalProperties.h"

#include "QVDateTime.h"
#include "QVEngineSettings.h"
#include "QVExecContext.h"
#include "QVNetworkSettings.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorNumbers.h"

#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <string>

namespace {

using Target = QVPropertyTarget;

// The comparison options are stored as "insensitive" bits.
template<uint32_t kBit> void GetSensitive(QVExecContext& context, const Target&, bool& r_value)
{
    // The context keeps the opposite sense of the property, so the property is true when the bit
    // is clear. With kBit 0x1 and options 0x2 the result is true, and with options 0x3 it is
    // false.
    r_value = (context.GetStringOptions() & kBit) == 0;
}
// Mirrors GetSensitive: turning the property on clears the bit and turning it off sets it. Both
// must keep the same polarity, or a script would read back the reverse of what it set.
template<uint32_t kBit> void SetSensitive(QVExecContext& context, const Target&, bool value)
{
    // The options word is shared by the case and form settings, so it is read whole, changed in
    // one bit and written back. Storing a bare bit would wipe the other option.
    uint32_t options = context.GetStringOptions();
    // For example, with kBit 0x1 and options 0x3, a value of true stores 0x2 and a value of false
    // leaves 0x3. Setting the same value twice changes nothing.
    context.SetStringOptions(value ? (options & ~kBit) : (options | kBit));
}

// Unlike GetSensitive, the flag has the same sense as the property: a set bit reads as true. The
// flag is a template argument, so each instantiation has the plain getter signature that a table
// row needs and no lookup is done at run time.
template<uint8_t kFlag> void GetFlag(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = (context.GetExecFlags() & kFlag) != 0;
}
// Read, change one bit, write back, because the flags byte carries several properties at once:
// octal conversion, whole matches, system date and Unicode each have an instantiation of this
// setter.
template<uint8_t kFlag> void SetFlag(QVExecContext& context, const Target&, bool value)
{
    uint8_t flags = context.GetExecFlags();
    // The operands are promoted to int, so ~kFlag has its high bits set, but the mask with flags
    // brings the result back under 256 before the cast. With flags 0x05 and kFlag 0x04, false
    // gives 0x01 and true gives 0x05.
    context.SetExecFlags(static_cast<uint8_t>(value ? (flags | kFlag) : (flags & ~kFlag)));
}

void GetCenturyCutoff(QVExecContext& context, const Target&, int16_t& r_value)
{
    // The property type is a signed 16-bit integer, so the context's number is narrowed to that
    // width. A stored value above 32767 therefore reads as negative.
    r_value = static_cast<int16_t>(context.GetCenturyCutoff());
}
void SetCenturyCutoff(QVExecContext& context, const Target&, int16_t value)
{
    // The cast keeps the 16 bits as they are: -1 reaches the context as 65535, and
    // GetCenturyCutoff turns 65535 back into -1. No range is checked here, so a rule for sensible
    // cutoffs cannot be assumed from this setter.
    context.SetCenturyCutoff(static_cast<uint16_t>(value));
}

// The context parameter is unnamed because the setting is a global variable rather than part of a
// handler's state. The signature must still match the other boolean getters so that the row can
// hold it.
void GetTwelveHourTime(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVDateTimeTwelveHourTime;
}
// The new value outlives the handler that set it and is seen by other handlers too, unlike the
// delimiters or the flag bits, which go into the context passed in.
void SetTwelveHourTime(QVExecContext&, const Target&, bool value)
{
    QVDateTimeTwelveHourTime = value;
}

// The delimiters, one getter and setter pair per slot.
using DelimiterGetter = QVStringRef (QVExecContext::*)() const;
using DelimiterSetter = void (QVExecContext::*)(QVStringRef);
// The context method is a template argument, so one body serves the item, column, row and line
// delimiters. Adding another delimiter needs a getter and setter with these exact signatures and a
// row, and no new function.
template<DelimiterGetter kGet>
void GetDelimiter(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    // The context keeps its own reference to the string, so the result gets one more. Without the
    // retain, releasing the result would take away the reference the context still relies on.
    r_value = QVValueRetain((context.*kGet)());
}
// Passes the string to the chosen context method without looking at it. Neither an empty nor a
// long delimiter is turned away at this point, so a rule about delimiter length does not belong to
// this layer.
template<DelimiterSetter kSet>
void SetDelimiter(QVExecContext& context, const Target&, QVStringRef value)
{
    (context.*kSet)(value);
}

// The number format: the width, trailing and forced digit counts.
struct NumberFormat {
    // Filled from the length that QVUtilNumberFormatParse reports. The three fields are 16 bits
    // wide because the context's number format accessors are called with them directly, by
    // reference in the getter.
    uint16_t width;
    // Filled from the parser's decimals count, the second number in each call that takes the
    // format apart or builds it. The order width, trailing, forced has to stay the same in all of
    // them.
    uint16_t trailing;
    // Filled from the parser's forced count, and always passed last.
    uint16_t forced;
};

// Turns the text of a format into a NumberFormat for the custom type. The caller must supply
// storage of the size given in kNumberFormatType. The struct is written only at the end, so a
// false return leaves that storage untouched.
bool ParseNumberFormat(QVExecContext&, QVStringRef text, void* r_value)
{
    // The parser reports 32-bit counts through references, so they are collected in wide locals
    // first and narrowed afterwards. The zeros are the starting values should the parser leave a
    // count alone.
    uint32_t length = 0;
    uint32_t decimals = 0;
    uint32_t forced = 0;
    QVUtilNumberFormatParse(text, length, decimals, forced);
    // A count that does not fit in 16 bits is refused instead of being narrowed, because narrowing
    // wraps: a length of 65536 would turn into a width of 0, while 65535 still passes.
    if (length > UINT16_MAX || decimals > UINT16_MAX) return false;
    *static_cast<NumberFormat*>(r_value) = { static_cast<uint16_t>(length),
        static_cast<uint16_t>(decimals), static_cast<uint16_t>(forced) };
    return true;
}

// The reverse of ParseNumberFormat: builds the text that a script sees from the three counts. The
// text is handed out through r_text only when true is returned.
bool FormatNumberFormat(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    // A failed build is taken to mean that the string could not be allocated, so the error thrown
    // below is the out-of-memory one. The false result tells the caller that an error is already
    // pending.
    if (QVUtilNumberFormatBuild(format.width, format.trailing, format.forced, r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}

// NumberFormat holds three plain integers and owns nothing, so there is nothing to release. The
// function exists because the descriptor has a slot for it. A field that owns memory would need
// its release here.
void FreeNumberFormat(QVExecContext&, void*) { }

// Ties the type's name and size to its parse, format and free functions. The size must be that of
// the struct the accessors cast their void pointer to, since whoever provides the storage has only
// this number to go by.
const QVCustomTypeDescriptor kNumberFormatType = { "Engine.NumberFormat", sizeof(NumberFormat),
    ParseNumberFormat, FormatNumberFormat, FreeNumberFormat };

// Fills the caller's NumberFormat in place: the context writes the three counts straight into the
// struct through references, so no temporary copy is needed.
void GetNumberFormat(QVExecContext& context, const Target&, void* r_value)
{
    auto& format = *static_cast<NumberFormat*>(r_value);
    context.GetNumberFormat(format.width, format.trailing, format.forced);
}
// Receives a format already in binary form, as ParseNumberFormat produces it, and stores the three
// counts in the context. Parsing and its range check are not repeated here.
void SetNumberFormat(QVExecContext& context, const Target&, const void* value)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    context.SetNumberFormat(format.width, format.trailing, format.forced);
}

// Builds an entry for a setting with neither an effective nor an array form, which is why both
// form fields are No and the second field is 0. The descriptor may be left out for simple types,
// but enumeration, set and custom types depend on it.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// The property is named for sensitivity while the bit means caseless, so this row needs the
// inverting Sensitive pair. Using GetFlag and SetFlag here would swap true and false for scripts.
constexpr QVPropertyEntry kRowCaseSensitive = Row(kQVPropertyCaseSensitive, kQVPropertyTypeBool,
    GetSensitive<kQVExecStringCaseless>, SetSensitive<kQVExecStringCaseless>);
// Same inversion as the row above with a different bit of the same options word. The two
// properties can be changed independently because SetSensitive keeps the other bits.
constexpr QVPropertyEntry kRowFormSensitive = Row(kQVPropertyFormSensitive, kQVPropertyTypeBool,
    GetSensitive<kQVExecStringFormInsensitive>, SetSensitive<kQVExecStringFormInsensitive>);
// From here on the rows use the direct flag pair. The getter and the setter must name the same
// flag constant, otherwise a script would set one flag and read another.
constexpr QVPropertyEntry kRowConvertOctals = Row(kQVPropertyConvertOctals, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagConvertOctals>, SetFlag<kQVExecFlagConvertOctals>);
constexpr QVPropertyEntry kRowWholeMatches = Row(kQVPropertyWholeMatches, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagWholeMatches>, SetFlag<kQVExecFlagWholeMatches>);
constexpr QVPropertyEntry kRowUseSystemDate = Row(kQVPropertyUseSystemDate, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagUseSystemDate>, SetFlag<kQVExecFlagUseSystemDate>);
constexpr QVPropertyEntry kRowUseUnicode = Row(kQVPropertyUseUnicode, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagUseUnicode>, SetFlag<kQVExecFlagUseUnicode>);
// Sits with the context-backed rows although its state is global. The row looks the same because
// only the accessors know where the value lives.
constexpr QVPropertyEntry kRowTwelveHourTime = Row(
    kQVPropertyTwelveHourTime, kQVPropertyTypeBool, GetTwelveHourTime, SetTwelveHourTime);
constexpr QVPropertyEntry kRowCenturyCutoff = Row(
    kQVPropertyCenturyCutoff, kQVPropertyTypeInt16, GetCenturyCutoff, SetCenturyCutoff);
// The method pointers are resolved when the table is compiled, so a context method whose signature
// no longer matches DelimiterGetter or DelimiterSetter stops the build here.
constexpr QVPropertyEntry kRowItemDelimiter = Row(kQVPropertyItemDelimiter,
    kQVPropertyTypeString, GetDelimiter<&QVExecContext::GetItemDelimiter>,
    SetDelimiter<&QVExecContext::SetItemDelimiter>);
constexpr QVPropertyEntry kRowColumnDelimiter = Row(kQVPropertyColumnDelimiter,
    kQVPropertyTypeString, GetDelimiter<&QVExecContext::GetColumnDelimiter>,
    SetDelimiter<&QVExecContext::SetColumnDelimiter>);
constexpr QVPropertyEntry kRowRowDelimiter = Row(kQVPropertyRowDelimiter, kQVPropertyTypeString,
    GetDelimiter<&QVExecContext::GetRowDelimiter>, SetDelimiter<&QVExecContext::SetRowDelimiter>);
constexpr QVPropertyEntry kRowLineDelimiter = Row(kQVPropertyLineDelimiter,
    kQVPropertyTypeString, GetDelimiter<&QVExecContext::GetLineDelimiter>,
    SetDelimiter<&QVExecContext::SetLineDelimiter>);
// The only entry made through Row that passes a descriptor. Its accessors take void pointers, and
// the descriptor tells how large that storage is and how it turns into text and back.
constexpr QVPropertyEntry kRowNumberFormat = Row(kQVPropertyNumberFormat, kQVPropertyTypeCustom,
    GetNumberFormat, SetNumberFormat, &kNumberFormatType);

// The stack-file version plain saves write: "7.0" is 7000; a version no
// script may name is a bad version.
bool ParseStackFileVersion(QVExecContext& context, QVStringRef text, void* r_value)
{
    // The parser writes the number directly into the caller's storage, which must hold a uint32_t.
    // On failure an error is thrown here, so the false result means that one is already pending.
    if (QVStackFileVersionParse(text, *static_cast<uint32_t*>(r_value))) return true;
    context.Throw(kQVExecErrorBadVersion);
    return false;
}
// Turns the stored number back into text, for instance when a script reads the property. As with
// the number format, a failure to build the string is reported as running out of memory.
bool FormatStackFileVersion(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    if (QVStackFileVersionFormat(*static_cast<const uint32_t*>(value), r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}
// The value is a single integer that owns nothing, so this only fills the descriptor's slot.
void FreeStackFileVersion(QVExecContext&, void*) { }

// The size is that of the uint32_t which the parse, format, get and set functions cast to.
// Changing the type of the stored version means changing all of them together with this size.
const QVCustomTypeDescriptor kStackFileVersionType = { "Interface.StackFileVersion",
    sizeof(uint32_t), ParseStackFileVersion, FormatStackFileVersion, FreeStackFileVersion };

// Reads the version from g_properties, not from the context, so handlers share one value and it
// outlasts the one that set it.
void GetStackFileVersion(QVExecContext&, const Target&, void* r_value)
{
    *static_cast<uint32_t*>(r_value) = g_properties.stack_file_version;
}
void SetStackFileVersion(QVExecContext&, const Target&, const void* value)
{
    // Takes the number as it comes. Which versions are acceptable is decided in
    // ParseStackFileVersion, so code that reaches this setter with a number of its own has not
    // passed that test.
    g_properties.stack_file_version = *static_cast<const uint32_t*>(value);
}

// The value vocabularies of the enumeration and set rows.
constexpr QVEnumEntry kPaperOrientations[] = { { "portrait", 0, 0 },
    { "reverse portrait", 1, 0 }, { "landscape", 2, 0 }, { "reverse landscape", 3, 0 } };
// The numbers are what the accessors exchange with the rest of the engine, while the words are for
// scripts. Renumbering an entry changes the stored meaning, whereas moving it in the list does not
// change its number.
constexpr QVEnumEntry kDuplexes[] = { { "none", 0, 0 }, { "short edge", 1, 0 },
    { "long edge", 2, 0 } };
// The numbers do not follow the list order: stderr is 3 and stands before inline, which is 2. Take
// the number from the entry, never from its position.
constexpr QVEnumEntry kErrorModes[] = { { "", 0, 1 }, { "quiet", 1, 0 }, { "stderr", 3, 0 },
    { "inline", 2, 0 }, { "debugger", 4, 1 } };
constexpr QVEnumEntry kLineEndings[] = { { "lf", 0, 0 }, { "cr", 1, 0 }, { "crlf", 2, 0 } };
// Several words stand for one number: windows-1252, windows and native are all 0, and macintosh,
// macroman and mac are all 1. The order therefore matters to a search by number that stops at the
// first match, which would give windows-1252 for 0.
constexpr QVEnumEntry kTextEncodings[] = { { "windows-1252", 0, 0 }, { "windows", 0, 0 },
    { "macintosh", 1, 0 }, { "macroman", 1, 0 }, { "mac", 1, 0 }, { "iso-8859-1", 2, 0 },
    { "linux", 2, 0 }, { "utf-8", 3, 0 }, { "utf8", 3, 0 }, { "native", 0, 0 } };
// The numbers have a gap, with no word for 3, so they cannot be used as an index into this array.
// Words are spelled here with capitals and spaces, as in Windows 95.
constexpr QVEnumEntry kLooksAndFeels[] = { { "Appearance Manager", 1, 0 }, { "Motif", 2, 0 },
    { "Macintosh", 4, 0 }, { "Windows 95", 5, 0 } };
// The numbers are 0 and the powers of two 1, 2 and 4. They agree with kAllowableDragActions: 1
// shifted left by that set's numbers 0, 1 and 2 gives move 1, copy 2 and link 4. Keep the two
// tables in step.
constexpr QVEnumEntry kDragActions[] = { { "none", 0, 0 }, { "move", 1, 0 }, { "copy", 2, 0 },
    { "link", 4, 0 } };
constexpr QVEnumEntry kProcessTypes[] = { { "background", 0, 0 }, { "foreground", 1, 0 } };
constexpr QVEnumEntry kPlayDestinations[] = { { "external", 0, 0 }, { "internal", 1, 0 } };
// Listed in an order of its own, with numbers from 4 to 7 out of sequence. There is no entry for
// 0, so a zero value has no word.
constexpr QVEnumEntry kPaintCompressions[] = { { "png", 7, 0 }, { "jpeg", 5, 0 }, { "gif", 4, 0 },
    { "rle", 6, 0 } };
constexpr QVEnumEntry kSelectionModes[] = { { "surround", 0, 0 }, { "intersect", 1, 0 } };
constexpr QVSetEntry kPrinterFeatures[] = { { "collate", 0 }, { "copies", 1 }, { "color", 2 },
    { "duplex", 3 } };
// These are the numbers 0, 1 and 2, not the 1, 2 and 4 that kDragActions uses for the same words,
// because a set entry and an enumeration entry count differently. There is no word for none, since
// an empty set expresses it.
constexpr QVSetEntry kAllowableDragActions[] = { { "move", 0 }, { "copy", 1 }, { "link", 2 } };
// One vocabulary for two rows, the read-only securitycategories and the writable
// securitypermissions. A word added here becomes part of both.
constexpr QVSetEntry kSecurityCategories[] = { { "disk", 0 }, { "network", 1 }, { "process", 2 },
    { "registryRead", 3 }, { "registryWrite", 4 }, { "printing", 5 }, { "privacy", 6 },
    { "applescript", 7 }, { "doalternate", 8 }, { "external", 9 } };

// The entry count is deduced from the array, so it cannot drift from the list when a word is
// added. The descriptor keeps a pointer to the entries and does not copy them, so the array must
// live as long as the descriptor, as the namespace-level arrays above do.
template<size_t kCount>
constexpr QVEnumDescriptor Enum(const char* name, const QVEnumEntry (&entries)[kCount])
{
    return { name, static_cast<uint32_t>(kCount), entries };
}
// Does for set vocabularies what Enum does for enumerations. They are separate functions because
// the entry types differ: a set entry has two fields here and an enumeration entry three.
template<size_t kCount>
constexpr QVSetDescriptor Set(const char* name, const QVSetEntry (&entries)[kCount])
{
    return { name, static_cast<uint32_t>(kCount), entries };
}

// The rows store the address of a descriptor such as this one as an untyped pointer, so the
// property type next to it in the row must be the matching kind, enumeration or set. The compiler
// cannot catch a mix-up.
constexpr QVEnumDescriptor kPaperOrientationType
    = Enum("Printing.PrinterOrientation", kPaperOrientations);
constexpr QVEnumDescriptor kDuplexType = Enum("Printing.PrintJobDuplex", kDuplexes);
constexpr QVEnumDescriptor kErrorModeType = Enum("Server.ErrorMode", kErrorModes);
constexpr QVEnumDescriptor kLineEndingsType = Enum("Server.OutputLineEndings", kLineEndings);
constexpr QVEnumDescriptor kTextEncodingType = Enum("Server.OutputTextEncoding", kTextEncodings);
constexpr QVEnumDescriptor kLookAndFeelType = Enum("Interface.LookAndFeel", kLooksAndFeels);
constexpr QVEnumDescriptor kDragActionType = Enum("Interface.DragAction", kDragActions);
constexpr QVEnumDescriptor kProcessTypeType = Enum("Interface.ProcessType", kProcessTypes);
constexpr QVEnumDescriptor kPlayDestinationType
    = Enum("Interface.PlayDestination", kPlayDestinations);
constexpr QVEnumDescriptor kPaintCompressionType
    = Enum("Interface.PaintCompression", kPaintCompressions);
// The selection mode's descriptor has always borne the process type's name.
constexpr QVEnumDescriptor kSelectionModeType = Enum("Interface.ProcessType", kSelectionModes);
constexpr QVSetDescriptor kPrinterFeaturesType = Set("Printing.PrinterFeatures", kPrinterFeatures);
constexpr QVSetDescriptor kDragActionsType = Set("Interface.DragActions", kAllowableDragActions);
// Used by both security rows, which therefore read and write the same category words.
constexpr QVSetDescriptor kSecurityCategoriesType
    = Set("Engine.SecurityCategories", kSecurityCategories);

using Access = QVGlobalPropertyAccess;
// Says which variant of a property a row answers for. Plain has no variants and Array is the keyed
// variant. PlainOfEffective and Effective come as a pair with one id: stacklimit has a writable
// row for the value as set and a read-only row for the effective value.
enum class Form : uint8_t { Plain, Array, PlainOfEffective, Effective };

// A row whose accessors are the library's and come with it.
constexpr QVGlobalPropertyRow Pending(uint32_t id, QVPropertyType type, const char* words,
    Access access, const void* descriptor = nullptr, Form form = Form::Plain)
{
    // Both rows of an effective pair are marked as having an effective form, but only the
    // Effective one carries 1 in its second field. That field is what tells them apart: for
    // stacklimit the first row has 0 with Yes and the second has 1 with Yes.
    bool effective_form = form == Form::PlainOfEffective || form == Form::Effective;
    return { { id, form == Form::Effective ? 1u : 0u, type, descriptor, nullptr, nullptr,
                 effective_form ? QVPropertyEffectiveForm::Yes : QVPropertyEffectiveForm::No,
                 form == Form::Array ? QVPropertyArrayForm::Yes : QVPropertyArrayForm::No,
                 kQVPropertyLevelObject },
        words, access };
}
// Lets a row give a form without spelling out a null descriptor. A scoped enumeration does not
// convert to a pointer, so a call with Form::Array as its fifth argument picks this overload and a
// call with a descriptor address picks the other.
constexpr QVGlobalPropertyRow Pending(
    uint32_t id, QVPropertyType type, const char* words, Access access, Form form)
{
    return Pending(id, type, words, access, nullptr, form);
}

// A row whose accessors are built here.
constexpr QVGlobalPropertyRow Built(const QVPropertyEntry& entry, const char* words)
{
    // The access is always ReadWrite, which is right only for entries that have both accessors, as
    // all the entries made with Row do. A read-only setting would need another way into the table.
    return { entry, words, Access::ReadWrite };
}

// A row whose accessors are the engine settings' (QVEngineSettings.h).
constexpr QVGlobalPropertyRow Bound(uint32_t id, QVPropertyType type, const char* words,
    Access access, QVPropertyGetter getter, QVPropertySetter setter,
    const void* descriptor = nullptr, Form form = Form::Plain)
{
    // Starts as a pending row so that the form flags are worked out in one place, then receives
    // its accessors. One non-null accessor is enough to end the pending state, so a read-only row
    // such as address passes a null setter and still counts as bound.
    QVGlobalPropertyRow row = Pending(id, type, words, access, descriptor, form);
    row.entry.getter = getter;
    row.entry.setter = setter;
    return row;
}

// The rows in lookup order: for the data properties the array form comes
// first, so that it is chosen only when a key is given.
// The rows without accessors are the engine, interface, printing, network
// and debugger settings; the library binds the accessors of those whose
// operations it holds at start-up (QVGlobalPropertyBind), and the others
// answer the not-implemented error.
QVGlobalPropertyRow kRows[] = {
    Bound(kQVPropertyDialogData, kQVPropertyTypeAny, "dialogdata", Access::ReadWrite,
        QVInterfaceGetDialogData, QVInterfaceSetDialogData),
    Pending(kQVPropertyFillBack, kQVPropertyTypeAny, "fillback", Access::ReadWrite),
    Pending(kQVPropertyPenBack, kQVPropertyTypeAny, "penback", Access::ReadWrite),
    Bound(kQVPropertyTextAlign, kQVPropertyTypeAny, "textalign", Access::ReadOnly,
        QVInterfaceGetEmptyTextSetting, nullptr),
    Bound(kQVPropertyTextFont, kQVPropertyTypeAny, "textfont", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyTextHeight, kQVPropertyTypeAny, "textheight", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyTextSize, kQVPropertyTypeAny, "textsize", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyTextStyle, kQVPropertyTypeAny, "textstyle", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyPrintTextAlign, kQVPropertyTypeAny, "printtextalign", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyPrintTextFont, kQVPropertyTypeAny, "printtextfont", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyPrintTextHeight, kQVPropertyTypeAny, "printtextheight", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyPrintTextSize, kQVPropertyTypeAny, "printtextsize", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(kQVPropertyPrintTextStyle, kQVPropertyTypeAny, "printtextstyle", Access::ReadWrite,
        QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Pending(kQVPropertyClipboardData, kQVPropertyTypeAny, "clipboarddata", Access::ReadWrite,
        Form::Array),
    Pending(kQVPropertyClipboardData, kQVPropertyTypeAny, "clipboarddata", Access::ReadWrite),
    Pending(kQVPropertyDragData, kQVPropertyTypeAny, "dragdata", Access::ReadWrite, Form::Array),
    Pending(kQVPropertyDragData, kQVPropertyTypeAny, "dragdata", Access::ReadWrite),
    Pending(kQVPropertyRawClipboardData, kQVPropertyTypeAny, "rawclipboarddata", Access::ReadWrite,
        Form::Array),
    Pending(kQVPropertyRawClipboardData, kQVPropertyTypeAny, "rawclipboarddata", Access::ReadWrite),
    Pending(
        kQVPropertyRawDragData, kQVPropertyTypeAny, "rawdragdata", Access::ReadWrite, Form::Array),
    Pending(kQVPropertyRawDragData, kQVPropertyTypeAny, "rawdragdata", Access::ReadWrite),
    Pending(kQVPropertyFullClipboardData, kQVPropertyTypeAny, "fullclipboarddata",
        Access::ReadWrite, Form::Array),
    Pending(
        kQVPropertyFullClipboardData, kQVPropertyTypeAny, "fullclipboarddata", Access::ReadWrite),
    Pending(kQVPropertyFullDragData, kQVPropertyTypeAny, "fulldragdata", Access::ReadWrite,
        Form::Array),
    Pending(kQVPropertyFullDragData, kQVPropertyTypeAny, "fulldragdata", Access::ReadWrite),
    Built(kRowCaseSensitive, "casesensitive"),
    Built(kRowFormSensitive, "formsensitive"),
    Built(kRowConvertOctals, "convertoctals"),
    Built(kRowWholeMatches, "wholematches"),
    Built(kRowUseSystemDate, "usesystemdate"),
    Built(kRowUseUnicode, "useunicode"),
    Pending(kQVPropertyPrintCollate, kQVPropertyTypeBool, "printcollate", Access::ReadWrite),
    Pending(kQVPropertyPrintColors, kQVPropertyTypeBool, "printcolors", Access::ReadWrite),
    Pending(kQVPropertyPrintRowsFirst, kQVPropertyTypeBool, "printrowsfirst", Access::ReadWrite),
    Pending(kQVPropertyPrintRotated, kQVPropertyTypeBool, "printrotated", Access::ReadWrite),
    Pending(
        kQVPropertyPrintCardBorders, kQVPropertyTypeBool, "printcardborders", Access::ReadWrite),
    Pending(kQVPropertyBufferHiddenImages, kQVPropertyTypeBool, "bufferhiddenimages",
        Access::ReadWrite),
    Bound(kQVPropertySystemFileSelector, kQVPropertyTypeBool, "systemfileselector",
        Access::ReadWrite, QVInterfaceGetSystemFileSelector, QVInterfaceSetSystemFileSelector),
    Bound(kQVPropertySystemColorSelector, kQVPropertyTypeBool, "systemcolorselector",
        Access::ReadWrite, QVInterfaceGetSystemColorSelector, QVInterfaceSetSystemColorSelector),
    Bound(kQVPropertySystemPrintSelector, kQVPropertyTypeBool, "systemprintselector",
        Access::ReadWrite, QVInterfaceGetSystemPrintSelector, QVInterfaceSetSystemPrintSelector),
    Bound(kQVPropertyAllowInterrupts, kQVPropertyTypeBool, "allowinterrupts", Access::ReadWrite,
        QVEngineGetAllowInterrupts, QVEngineSetAllowInterrupts),
    Bound(kQVPropertyExplicitVariables, kQVPropertyTypeBool, "explicitvariables/explicitvars",
        Access::ReadWrite, QVEngineGetExplicitVariables, QVEngineSetExplicitVariables),
    Bound(kQVPropertyPreserveVariables, kQVPropertyTypeBool, "preservevariables/preservevars",
        Access::ReadWrite, QVEngineGetPreserveVariables, QVEngineSetPreserveVariables),
    Pending(kQVPropertyAcceptDrop, kQVPropertyTypeBool, "acceptdrop", Access::ReadWrite),
    Bound(kQVPropertyAllowInlineInput, kQVPropertyTypeBool, "allowinlineinput", Access::ReadWrite,
        QVInterfaceGetAllowInlineInput, QVInterfaceSetAllowInlineInput),
    Bound(kQVPropertyAllowDatagramBroadcasts, kQVPropertyTypeBool, "allowdatagrambroadcasts",
        Access::ReadWrite, QVNetworkGetAllowDatagramBroadcasts,
        QVNetworkSetAllowDatagramBroadcasts),
    Pending(kQVPropertyFilled, kQVPropertyTypeBool, "filled/showfill", Access::ReadWrite),
    Pending(kQVPropertyRoundEnds, kQVPropertyTypeBool, "roundends", Access::ReadWrite),
    Pending(kQVPropertyEditBackground, kQVPropertyTypeBool, "editbackground/editbg/editbkgnd",
        Access::ReadWrite),
    Bound(kQVPropertyLockScreen, kQVPropertyTypeBool, "lockscreen", Access::ReadWrite,
        QVInterfaceGetLockScreen, QVInterfaceSetLockScreen),
    Bound(kQVPropertyEditMenus, kQVPropertyTypeBool, "editmenus", Access::ReadWrite,
        QVInterfaceGetEditMenus, QVInterfaceSetEditMenus),
    Bound(kQVPropertyMultiEffect, kQVPropertyTypeBool, "multieffect", Access::ReadWrite,
        QVInterfaceGetMultiEffect, QVInterfaceSetMultiEffect),
    Bound(kQVPropertyUserModify, kQVPropertyTypeBool, "usermodify", Access::ReadWrite,
        QVInterfaceGetUserModify, QVInterfaceSetUserModify),
    Bound(kQVPropertyUnderlineLinks, kQVPropertyTypeBool, "showgroups/underlinelinks",
        Access::ReadWrite, QVInterfaceGetShowGroups, QVInterfaceSetShowGroups),
    Bound(kQVPropertySelectGroupedControls, kQVPropertyTypeBool, "selectgroupedcontrols",
        Access::ReadWrite, QVInterfaceGetSelectGroupedControls,
        QVInterfaceSetSelectGroupedControls),
    Bound(kQVPropertyShowInvisibles, kQVPropertyTypeBool, "showinvisibles", Access::ReadWrite,
        QVInterfaceGetShowInvisibles, QVInterfaceSetShowInvisibles),
    Bound(kQVPropertySecureMode, kQVPropertyTypeBool, "securemode", Access::ReadWrite,
        QVEngineGetSecureMode, QVEngineSetSecureMode),
    Pending(kQVPropertyHideConsoleWindows, kQVPropertyTypeBool, "hideconsolewindows",
        Access::ReadWrite),
    Pending(kQVPropertyLockCursor, kQVPropertyTypeBool, "lockcursor", Access::ReadWrite),
    Pending(
        kQVPropertyLockErrorDialogs, kQVPropertyTypeBool, "lockerrordialogs", Access::ReadWrite),
    Bound(kQVPropertyLockMenus, kQVPropertyTypeBool, "lockmenus", Access::ReadWrite,
        QVInterfaceGetLockMenus, QVInterfaceSetLockMenus),
    Bound(kQVPropertyLockMessages, kQVPropertyTypeBool, "lockmessages", Access::ReadWrite,
        QVInterfaceGetLockMessages, QVInterfaceSetLockMessages),
    Bound(kQVPropertyLockMoves, kQVPropertyTypeBool, "lockmoves", Access::ReadWrite,
        QVInterfaceGetLockMoves, QVInterfaceSetLockMoves),
    Bound(kQVPropertyLockRecent, kQVPropertyTypeBool, "lockrecent", Access::ReadWrite,
        QVInterfaceGetLockRecent, QVInterfaceSetLockRecent),
    Built(kRowTwelveHourTime, "twelvehourtime"),
    Pending(kQVPropertyDontUseQt, kQVPropertyTypeBool, "dontuseqt", Access::ReadWrite),
    Pending(
        kQVPropertyDontUseQtEffects, kQVPropertyTypeBool, "dontuseqteffects", Access::ReadWrite),
    Bound(kQVPropertyLongWindowTitles, kQVPropertyTypeBool, "longwindowtitles", Access::ReadWrite,
        QVInterfaceGetLongWindowTitles, QVInterfaceSetLongWindowTitles),
    Bound(kQVPropertyBlindTyping, kQVPropertyTypeBool, "blindtyping", Access::ReadWrite,
        QVInterfaceGetBlindTyping, QVInterfaceSetBlindTyping),
    Bound(kQVPropertyPowerKeys, kQVPropertyTypeBool, "powerkeys", Access::ReadWrite,
        QVInterfaceGetPowerKeys, QVInterfaceSetPowerKeys),
    Bound(kQVPropertyTextArrows, kQVPropertyTypeBool, "textarrows", Access::ReadWrite,
        QVInterfaceGetTextArrows, QVInterfaceSetTextArrows),
    Bound(kQVPropertyScreenNoPixmaps, kQVPropertyTypeBool, "screennopixmaps", Access::ReadWrite,
        QVInterfaceGetScreenNoPixmaps, QVInterfaceSetScreenNoPixmaps),
    Bound(kQVPropertyLowResolutionTimers, kQVPropertyTypeBool, "lowresolutiontimers",
        Access::ReadWrite, QVInterfaceGetLowResolutionTimers, QVInterfaceSetLowResolutionTimers),
    Bound(kQVPropertyNavigationArrows, kQVPropertyTypeBool, "navigationarrows", Access::ReadWrite,
        QVInterfaceGetNavigationArrows, QVInterfaceSetNavigationArrows),
    Bound(kQVPropertyPointerFocus, kQVPropertyTypeBool, "pointerfocus", Access::ReadWrite,
        QVInterfaceGetPointerFocus, QVInterfaceSetPointerFocus),
    Bound(kQVPropertyEmacsKeyBindings, kQVPropertyTypeBool, "emacskeybindings", Access::ReadWrite,
        QVInterfaceGetEmacsKeyBindings, QVInterfaceSetEmacsKeyBindings),
    Bound(kQVPropertyRaiseMenus, kQVPropertyTypeBool, "raisemenus", Access::ReadWrite,
        QVInterfaceGetRaiseMenus, QVInterfaceSetRaiseMenus),
    Bound(kQVPropertyActivatePalettes, kQVPropertyTypeBool, "activatepalettes", Access::ReadWrite,
        QVInterfaceGetActivatePalettes, QVInterfaceSetActivatePalettes),
    Bound(kQVPropertyHidePalettes, kQVPropertyTypeBool, "hidepalettes", Access::ReadWrite,
        QVInterfaceGetHidePalettes, QVInterfaceSetHidePalettes),
    Bound(kQVPropertyRaisePalettes, kQVPropertyTypeBool, "raisepalettes", Access::ReadWrite,
        QVInterfaceGetRaisePalettes, QVInterfaceSetRaisePalettes),
    Bound(kQVPropertyRaiseWindows, kQVPropertyTypeBool, "raisewindows", Access::ReadWrite,
        QVInterfaceGetRaiseWindows, QVInterfaceSetRaiseWindows),
    Bound(kQVPropertyHideBackdrop, kQVPropertyTypeBool, "hidebackdrop", Access::ReadWrite,
        QVInterfaceGetHideBackdrop, QVInterfaceSetHideBackdrop),
    Bound(kQVPropertyDontUseNs, kQVPropertyTypeBool, "dontusens", Access::ReadWrite,
        QVInterfaceGetDontUseNs, QVInterfaceSetDontUseNs),
    Bound(kQVPropertyProportionalThumbs, kQVPropertyTypeBool, "proportionalthumbs",
        Access::ReadWrite, QVInterfaceGetProportionalThumbs, QVInterfaceSetProportionalThumbs),
    Bound(kQVPropertyScreenSharedMemory, kQVPropertyTypeBool, "screensharedmemory",
        Access::ReadWrite, QVInterfaceGetScreenSharedMemory, QVInterfaceSetScreenSharedMemory),
    Bound(kQVPropertyRelayerGroupedControls, kQVPropertyTypeBool, "relayergroupedcontrols",
        Access::ReadWrite, QVInterfaceGetRelayerGroupedControls,
        QVInterfaceSetRelayerGroupedControls),
    Bound(kQVPropertyScreenVcSharedMemory, kQVPropertyTypeBool, "screenvcsharedmemory",
        Access::ReadWrite, QVInterfaceGetScreenVcSharedMemory, QVInterfaceSetScreenVcSharedMemory),
    Pending(kQVPropertyMultiple, kQVPropertyTypeBool, "multiple", Access::ReadWrite),
    Pending(kQVPropertyRecording, kQVPropertyTypeBool, "recording", Access::ReadWrite),
    Bound(kQVPropertyTraceAbort, kQVPropertyTypeBool, "traceabort", Access::ReadWrite,
        QVDebuggingGetTraceAbort, QVDebuggingSetTraceAbort),
    Bound(kQVPropertyTraceReturn, kQVPropertyTypeBool, "tracereturn", Access::ReadWrite,
        QVDebuggingGetTraceReturn, QVDebuggingSetTraceReturn),
    Bound(kQVPropertyMessageMessages, kQVPropertyTypeBool, "messagemessages", Access::ReadWrite,
        QVDebuggingGetMessageMessages, QVDebuggingSetMessageMessages),
    Pending(kQVPropertyCentered, kQVPropertyTypeBool, "centered", Access::ReadWrite),
    Pending(kQVPropertyGrid, kQVPropertyTypeBool, "grid", Access::ReadWrite),
    Pending(kQVPropertyUsePixelScaling, kQVPropertyTypeBool, "usepixelscaling", Access::ReadWrite),
    Built(kRowCenturyCutoff, "centurycutoff"),
    Pending(kQVPropertyPrintCopies, kQVPropertyTypeInt16, "printcopies", Access::ReadWrite),
    Bound(kQVPropertyBeepLoudness, kQVPropertyTypeInt16, "beeploudness", Access::ReadWrite,
        QVInterfaceGetBeepLoudness, QVInterfaceSetBeepLoudness),
    Bound(kQVPropertyBeepPitch, kQVPropertyTypeInt16, "beeppitch", Access::ReadWrite,
        QVInterfaceGetBeepPitch, QVInterfaceSetBeepPitch),
    Bound(kQVPropertyBeepDuration, kQVPropertyTypeInt16, "beepduration", Access::ReadWrite,
        QVInterfaceGetBeepDuration, QVInterfaceSetBeepDuration),
    Bound(kQVPropertyRandomSeed, kQVPropertyTypeInt32, "randomseed", Access::ReadWrite,
        QVInterfaceGetRandomSeed, QVInterfaceSetRandomSeed),
    Bound(kQVPropertyKesRuntimeBehaviour, kQVPropertyTypeUInt16, "kesruntimebehaviour",
        Access::ReadWrite, QVInterfaceGetRuntimeBehaviour, QVInterfaceSetRuntimeBehaviour),
    Bound(kQVPropertyScriptTextSize, kQVPropertyTypeUInt16, "scripttextsize", Access::ReadWrite,
        QVInterfaceGetScriptTextSize, QVInterfaceSetScriptTextSize),
    Pending(kQVPropertyUmask, kQVPropertyTypeUInt16, "umask", Access::ReadWrite),
    Pending(
        kQVPropertyRecordSampleSize, kQVPropertyTypeUInt16, "recordsamplesize", Access::ReadWrite),
    Pending(kQVPropertyRecordChannels, kQVPropertyTypeUInt16, "recordchannels", Access::ReadWrite),
    Bound(kQVPropertyDragDelta, kQVPropertyTypeUInt16, "dragdelta", Access::ReadWrite,
        QVInterfaceGetDragDelta, QVInterfaceSetDragDelta),
    Pending(kQVPropertyPolySides, kQVPropertyTypeUInt16, "polysides", Access::ReadWrite),
    Pending(kQVPropertyLineSize, kQVPropertyTypeUInt16, "linesize", Access::ReadWrite),
    Pending(kQVPropertyPenWidth, kQVPropertyTypeUInt16, "penwidth", Access::ReadWrite),
    Pending(kQVPropertyPenHeight, kQVPropertyTypeUInt16, "penheight", Access::ReadWrite),
    Pending(kQVPropertyRoundRadius, kQVPropertyTypeUInt16, "roundheight/roundradius/roundwidth",
        Access::ReadWrite),
    Pending(kQVPropertyStartAngle, kQVPropertyTypeUInt16, "startangle", Access::ReadWrite),
    Pending(kQVPropertyArcAngle, kQVPropertyTypeUInt16, "arcangle", Access::ReadWrite),
    Pending(kQVPropertyPlayLoudness, kQVPropertyTypeUInt16, "playloudness", Access::ReadWrite),
    Bound(kQVPropertyUserLevel, kQVPropertyTypeUInt16, "userlevel", Access::ReadWrite,
        QVInterfaceGetUserLevel, QVInterfaceSetUserLevel),
    Pending(kQVPropertyQtIdleRate, kQVPropertyTypeUInt16, "qtidlerate", Access::ReadWrite),
    Bound(kQVPropertyIdleRate, kQVPropertyTypeUInt16, "idlerate", Access::ReadWrite,
        QVInterfaceGetIdleRate, QVInterfaceSetIdleRate),
    Bound(kQVPropertyIdleTicks, kQVPropertyTypeUInt16, "idleticks", Access::ReadWrite,
        QVInterfaceGetIdleTicks, QVInterfaceSetIdleTicks),
    Bound(kQVPropertyBlinkRate, kQVPropertyTypeUInt16, "blinkrate", Access::ReadWrite,
        QVInterfaceGetBlinkRate, QVInterfaceSetBlinkRate),
    Bound(kQVPropertyRepeatRate, kQVPropertyTypeUInt16, "repeatrate", Access::ReadWrite,
        QVInterfaceGetRepeatRate, QVInterfaceSetRepeatRate),
    Bound(kQVPropertyRepeatDelay, kQVPropertyTypeUInt16, "repeatdelay", Access::ReadWrite,
        QVInterfaceGetRepeatDelay, QVInterfaceSetRepeatDelay),
    Bound(kQVPropertyTypingRate, kQVPropertyTypeUInt16, "typingrate", Access::ReadWrite,
        QVInterfaceGetTypingRate, QVInterfaceSetTypingRate),
    Bound(kQVPropertySyncRate, kQVPropertyTypeUInt16, "syncrate", Access::ReadWrite,
        QVInterfaceGetSyncRate, QVInterfaceSetSyncRate),
    Bound(kQVPropertyEffectRate, kQVPropertyTypeUInt16, "effectrate", Access::ReadWrite,
        QVInterfaceGetEffectRate, QVInterfaceSetEffectRate),
    Bound(kQVPropertyDoubleClickDelta, kQVPropertyTypeUInt16, "doubleclickdelta", Access::ReadWrite,
        QVInterfaceGetDoubleClickDelta, QVInterfaceSetDoubleClickDelta),
    Bound(kQVPropertyDoubleClickInterval, kQVPropertyTypeUInt16, "doubleclickinterval",
        Access::ReadWrite, QVInterfaceGetDoubleClickInterval, QVInterfaceSetDoubleClickInterval),
    Bound(kQVPropertyTooltipDelay, kQVPropertyTypeUInt16, "tooltipdelay", Access::ReadWrite,
        QVInterfaceGetTooltipDelay, QVInterfaceSetTooltipDelay),
    Bound(kQVPropertyExtendKey, kQVPropertyTypeUInt16, "extendkey", Access::ReadWrite,
        QVInterfaceGetExtendKey, QVInterfaceSetExtendKey),
    Pending(kQVPropertyJpegQuality, kQVPropertyTypeUInt16, "jpegquality", Access::ReadWrite),
    Bound(kQVPropertySoundChannel, kQVPropertyTypeUInt16, "soundchannel", Access::ReadWrite,
        QVInterfaceGetSoundChannel, QVInterfaceSetSoundChannel),
    Pending(kQVPropertyMultiSpace, kQVPropertyTypeUInt16, "multispace", Access::ReadWrite),
    Bound(kQVPropertyTraceDelay, kQVPropertyTypeUInt16, "tracedelay", Access::ReadWrite,
        QVDebuggingGetTraceDelay, QVDebuggingSetTraceDelay),
    Bound(kQVPropertyTraceUntil, kQVPropertyTypeUInt16, "traceuntil", Access::ReadWrite,
        QVDebuggingGetTraceUntil, QVDebuggingSetTraceUntil),
    Pending(kQVPropertyGridSize, kQVPropertyTypeUInt16, "gridsize", Access::ReadWrite),
    Pending(kQVPropertySlices, kQVPropertyTypeUInt16, "slices", Access::ReadWrite),
    Bound(kQVPropertyMoveSpeed, kQVPropertyTypeUInt16, "movespeed", Access::ReadWrite,
        QVInterfaceGetMoveSpeed, QVInterfaceSetMoveSpeed),
    Bound(kQVPropertyDragSpeed, kQVPropertyTypeUInt16, "dragspeed", Access::ReadWrite,
        QVInterfaceGetDragSpeed, QVInterfaceSetDragSpeed),
    Bound(kQVPropertySessionLifetime, kQVPropertyTypeUInt32, "sessionlifetime", Access::ReadWrite,
        QVServerGetSessionLifetime, QVServerSetSessionLifetime),
    Pending(kQVPropertyDragImage, kQVPropertyTypeUInt32, "dragimage", Access::ReadWrite),
    Bound(kQVPropertyStatusIcon, kQVPropertyTypeUInt32, "statusicon", Access::ReadWrite,
        QVInterfaceGetStatusIcon, QVInterfaceSetStatusIcon),
    Bound(kQVPropertyStackLimit, kQVPropertyTypeUInt32, "stacklimit", Access::ReadWrite,
        QVEngineGetStackLimit, QVEngineSetStackLimit, nullptr, Form::PlainOfEffective),
    Bound(kQVPropertyStackLimit, kQVPropertyTypeUInt32, "stacklimit", Access::ReadOnly,
        QVEngineGetEffectiveStackLimit, nullptr, nullptr, Form::Effective),
    Bound(kQVPropertyImageCacheLimit, kQVPropertyTypeUInt32, "imagecachelimit", Access::ReadWrite,
        QVInterfaceGetImageCacheLimit, QVInterfaceSetImageCacheLimit),
    Bound(kQVPropertyImageCacheUsage, kQVPropertyTypeUInt32, "imagecacheusage", Access::ReadOnly,
        QVInterfaceGetImageCacheUsage, nullptr),
    Bound(kQVPropertyIcon, kQVPropertyTypeUInt32, "icon", Access::ReadWrite, QVInterfaceGetIcon,
        QVInterfaceSetIcon),
    Pending(kQVPropertyDefaultCursor, kQVPropertyTypeUInt32, "defaultcursor", Access::ReadWrite),
    Bound(kQVPropertyRecursionLimit, kQVPropertyTypeUInt32, "recursionlimit", Access::ReadWrite,
        QVEngineGetRecursionLimit, QVEngineSetRecursionLimit),
    Pending(kQVPropertyBrush, kQVPropertyTypeUInt32, "brush", Access::ReadWrite),
    Pending(kQVPropertyEraser, kQVPropertyTypeUInt32, "eraser", Access::ReadWrite),
    Pending(kQVPropertySpray, kQVPropertyTypeUInt32, "spray", Access::ReadWrite),
    Pending(
        kQVPropertyPrintPaperScale, kQVPropertyTypeDouble, "printpaperscale", Access::ReadWrite),
    Pending(kQVPropertyPrintScale, kQVPropertyTypeDouble, "printscale", Access::ReadWrite),
    Pending(kQVPropertyRecordRate, kQVPropertyTypeDouble, "recordrate", Access::ReadWrite),
    Bound(kQVPropertySocketTimeoutInterval, kQVPropertyTypeDouble, "sockettimeoutinterval",
        Access::ReadWrite, QVNetworkGetSocketTimeoutInterval, QVNetworkSetSocketTimeoutInterval),
    Bound(kQVPropertyScreenGamma, kQVPropertyTypeDouble, "screengamma", Access::ReadWrite,
        QVInterfaceGetScreenGamma, QVInterfaceSetScreenGamma),
    Pending(kQVPropertyPixelScale, kQVPropertyTypeDouble, "pixelscale", Access::ReadWrite),
    Pending(
        kQVPropertySystemPixelScale, kQVPropertyTypeDouble, "systempixelscale", Access::ReadOnly),
    Pending(
        kQVPropertyScreenPixelScale, kQVPropertyTypeDouble, "screenpixelscale", Access::ReadOnly),
    Built(kRowItemDelimiter, "itemdel/itemdelimiter"),
    Built(kRowColumnDelimiter, "columndel/columndelimiter"),
    Built(kRowRowDelimiter, "rowdel/rowdelimiter"),
    Built(kRowLineDelimiter, "linedel/linedelimiter"),
    Pending(kQVPropertyPrintTitle, kQVPropertyTypeString, "printtitle", Access::ReadWrite),
    Pending(kQVPropertyPrinterName, kQVPropertyTypeString, "printername", Access::ReadWrite),
    Pending(kQVPropertyPrintFontTable, kQVPropertyTypeString, "printfonttable", Access::ReadWrite),
    Pending(kQVPropertyPrintCommand, kQVPropertyTypeString, "printcommand", Access::ReadWrite),
    Pending(
        kQVPropertyAvailablePrinters, kQVPropertyTypeString, "availableprinters", Access::ReadOnly),
    Bound(kQVPropertySessionSavePath, kQVPropertyTypeString, "sessionsavepath", Access::ReadWrite,
        QVServerGetSessionSavePath, QVServerSetSessionSavePath),
    Bound(kQVPropertySessionCookieName, kQVPropertyTypeString, "sessioncookiename",
        Access::ReadWrite, QVServerGetSessionCookieName, QVServerSetSessionCookieName),
    Bound(kQVPropertySessionId, kQVPropertyTypeString, "sessionid", Access::ReadWrite,
        QVServerGetSessionId, QVServerSetSessionId),
    Bound(kQVPropertyScriptExecutionErrors, kQVPropertyTypeString, "scriptexecutionerrors",
        Access::ReadOnly, QVEngineGetScriptExecutionErrors, nullptr),
    Bound(kQVPropertyScriptParsingErrors, kQVPropertyTypeString, "scriptparsingerrors",
        Access::ReadOnly, QVEngineGetScriptParsingErrors, nullptr),
    Pending(kQVPropertyKesLibraryMapping, kQVPropertyTypeString, "keslibrarymapping",
        Access::ReadWrite, Form::Array),
    Bound(kQVPropertyHcImportStat, kQVPropertyTypeString, "hcimportstat", Access::ReadWrite,
        QVInterfaceGetHcImportStat, QVInterfaceSetHcImportStat),
    Bound(kQVPropertyScriptTextFont, kQVPropertyTypeString, "scripttextfont", Access::ReadWrite,
        QVInterfaceGetScriptTextFont, QVInterfaceSetScriptTextFont),
    Pending(kQVPropertyFileType, kQVPropertyTypeString, "filetype", Access::ReadWrite),
    Pending(kQVPropertyRecordCompression, kQVPropertyTypeString, "recordcompression",
        Access::ReadWrite),
    Pending(kQVPropertyRecordInput, kQVPropertyTypeString, "recordinput", Access::ReadWrite),
    Bound(kQVPropertyStackFileType, kQVPropertyTypeString, "stackfiletype", Access::ReadWrite,
        QVInterfaceGetStackFileType, QVInterfaceSetStackFileType),
    Bound(kQVPropertyIconMenu, kQVPropertyTypeString, "iconmenu", Access::ReadWrite,
        QVInterfaceGetIconMenu, QVInterfaceSetIconMenu),
    Bound(kQVPropertyStatusIconTooltip, kQVPropertyTypeString, "statusicontooltip",
        Access::ReadWrite, QVInterfaceGetStatusIconTooltip, QVInterfaceSetStatusIconTooltip),
    Bound(kQVPropertyStatusIconMenu, kQVPropertyTypeString, "statusiconmenu", Access::ReadWrite,
        QVInterfaceGetStatusIconMenu, QVInterfaceSetStatusIconMenu),
    Pending(kQVPropertyRecentCards, kQVPropertyTypeString, "recentcards", Access::ReadOnly),
    Pending(
        kQVPropertyRecentNames, kQVPropertyTypeString, "backlist/recentnames", Access::ReadOnly),
    Bound(kQVPropertyStackFiles, kQVPropertyTypeString, "stackfiles", Access::ReadWrite,
        QVInterfaceGetStackFiles, QVInterfaceSetStackFiles),
    Bound(kQVPropertyMenubar, kQVPropertyTypeString, "menubar", Access::ReadWrite,
        QVInterfaceGetMenuBar, QVInterfaceSetMenuBar),
    Bound(kQVPropertyBufferMode, kQVPropertyTypeString, "buffermode", Access::ReadWrite,
        QVInterfaceGetBufferMode, QVInterfaceSetBufferMode),
    Pending(kQVPropertyUrlResponse, kQVPropertyTypeString, "urlresponse", Access::ReadOnly),
    Pending(kQVPropertyFtpProxy, kQVPropertyTypeString, "ftpproxy", Access::ReadWrite),
    Pending(kQVPropertyHttpProxy, kQVPropertyTypeString, "httpproxy", Access::ReadWrite),
    Pending(kQVPropertyHttpHeaders, kQVPropertyTypeString, "httpheaders", Access::ReadWrite),
    Pending(kQVPropertySerialControlString, kQVPropertyTypeString, "serialcontrolstring",
        Access::ReadWrite),
    Pending(kQVPropertyDefaultStack, kQVPropertyTypeString, "defaultstack", Access::ReadWrite),
    Bound(kQVPropertyColorMap, kQVPropertyTypeString, "colormap", Access::ReadWrite,
        QVInterfaceGetColorMap, QVInterfaceSetColorMap),
    Bound(kQVPropertyVideoClipPlayer, kQVPropertyTypeString, "vcplayer/videoclipplayer",
        Access::ReadWrite, QVInterfaceGetVideoClipPlayer, QVInterfaceSetVideoClipPlayer),
    Bound(kQVPropertyAddress, kQVPropertyTypeString, "address", Access::ReadOnly,
        QVEngineGetAddress, nullptr),
    Pending(
        kQVPropertyStacksInUse, kQVPropertyTypeString, "libraries/stacksinuse", Access::ReadOnly),
    Pending(kQVPropertyShellCommand, kQVPropertyTypeString, "shellcommand", Access::ReadWrite),
    Pending(kQVPropertyDefaultFolder, kQVPropertyTypeString, "defaultfolder/directory/folder",
        Access::ReadWrite),
    Pending(kQVPropertyEngineFolder, kQVPropertyTypeString, "engine", Access::ReadOnly),
    Pending(kQVPropertyHomeFolder, kQVPropertyTypeString, "home", Access::ReadOnly),
    Pending(kQVPropertyDocumentsFolder, kQVPropertyTypeString, "documents", Access::ReadOnly),
    Pending(kQVPropertyDesktopFolder, kQVPropertyTypeString, "desktop", Access::ReadOnly),
    Pending(kQVPropertyTemporaryFolder, kQVPropertyTypeString, "temporary", Access::ReadOnly),
    Bound(kQVPropertySslCertificates, kQVPropertyTypeString, "sslcertificates", Access::ReadWrite,
        QVNetworkGetSslCertificates, QVNetworkSetSslCertificates),
    Bound(kQVPropertyTraceStack, kQVPropertyTypeString, "tracestack", Access::ReadWrite,
        QVDebuggingGetTraceStack, QVDebuggingSetTraceStack),
    Bound(kQVPropertyBeepSound, kQVPropertyTypeString, "beepsound", Access::ReadWrite,
        QVInterfaceGetBeepSound, QVInterfaceSetBeepSound),
    Pending(kQVPropertyTool, kQVPropertyTypeString, "tool", Access::ReadWrite),
    Bound(kQVPropertyDefaultNetworkInterface, kQVPropertyTypeString, "defaultnetworkinterface",
        Access::ReadWrite, QVNetworkGetDefaultNetworkInterface,
        QVNetworkSetDefaultNetworkInterface),
    Pending(
        kQVPropertyNetworkInterfaces, kQVPropertyTypeString, "networkinterfaces", Access::ReadOnly),
    Bound(kQVPropertyDebugContext, kQVPropertyTypeString, "debugcontext", Access::ReadWrite,
        QVDebuggingGetDebugContext, QVDebuggingSetDebugContext),
    Bound(kQVPropertyExecutionContexts, kQVPropertyTypeString, "executioncontexts",
        Access::ReadOnly, QVDebuggingGetExecutionContexts, nullptr),
    Bound(kQVPropertyBreakpoints, kQVPropertyTypeString, "breakpoints", Access::ReadWrite,
        QVDebuggingGetBreakpoints, QVDebuggingSetBreakpoints),
    Bound(kQVPropertyWatchedVariables, kQVPropertyTypeString, "watchedvariables", Access::ReadWrite,
        QVDebuggingGetWatchedVariables, QVDebuggingSetWatchedVariables),
    Pending(kQVPropertyPrinterSettings, kQVPropertyTypeData, "printersettings", Access::ReadWrite),
    Pending(kQVPropertyPrintPaperRectangle, kQVPropertyTypeRectangle,
        "printpaperrect/printpaperrectangle", Access::ReadOnly),
    Pending(kQVPropertyPrintRectangle, kQVPropertyTypeRectangle, "printrect/printrectangle",
        Access::ReadOnly),
    Pending(kQVPropertyWindowBoundingRect, kQVPropertyTypeRectangle, "windowboundingrect",
        Access::ReadWrite),
    Bound(kQVPropertyScreenMouseLoc, kQVPropertyTypePoint, "screenmouseloc", Access::ReadWrite,
        QVInterfaceGetScreenMouseLoc, QVInterfaceSetScreenMouseLoc),
    Pending(kQVPropertyPrintPaperSize, kQVPropertyTypePoint32, "printpapersize", Access::ReadWrite),
    Pending(kQVPropertyPrintGutters, kQVPropertyTypePoint32, "printgutters", Access::ReadWrite),
    Pending(kQVPropertyPrintMargins, kQVPropertyTypeQuadRectangleSyntax, "printmargins",
        Access::ReadWrite),
    Pending(kQVPropertyPrinterFeatures, kQVPropertyTypeSet, "printerfeatures", Access::ReadOnly,
        &kPrinterFeaturesType),
    Pending(kQVPropertyAllowableDragActions, kQVPropertyTypeSet, "allowabledragactions",
        Access::ReadWrite, &kDragActionsType),
    Bound(kQVPropertySecurityCategories, kQVPropertyTypeSet, "securitycategories", Access::ReadOnly,
        QVEngineGetSecurityCategories, nullptr, &kSecurityCategoriesType),
    Bound(kQVPropertySecurityPermissions, kQVPropertyTypeSet, "securitypermissions",
        Access::ReadWrite, QVEngineGetSecurityPermissions, QVEngineSetSecurityPermissions,
        &kSecurityCategoriesType),
    Pending(kQVPropertyPrintPaperOrientation, kQVPropertyTypeEnum, "printpaperorientation",
        Access::ReadWrite, &kPaperOrientationType),
    Pending(kQVPropertyPrintDuplex, kQVPropertyTypeEnum, "printduplex", Access::ReadWrite,
        &kDuplexType),
    Bound(kQVPropertyErrorMode, kQVPropertyTypeEnum, "errormode", Access::ReadWrite,
        QVServerGetErrorMode, QVServerSetErrorMode, &kErrorModeType),
    Bound(kQVPropertyOutputLineEndings, kQVPropertyTypeEnum, "outputlineendings", Access::ReadWrite,
        QVServerGetOutputLineEndings, QVServerSetOutputLineEndings, &kLineEndingsType),
    Bound(kQVPropertyOutputTextEncoding, kQVPropertyTypeEnum, "outputtextencoding",
        Access::ReadWrite, QVServerGetOutputTextEncoding, QVServerSetOutputTextEncoding,
        &kTextEncodingType),
    Bound(kQVPropertyLookAndFeel, kQVPropertyTypeEnum, "lookandfeel", Access::ReadWrite,
        QVInterfaceGetLookAndFeel, QVInterfaceSetLookAndFeel, &kLookAndFeelType),
    Pending(kQVPropertyDragAction, kQVPropertyTypeEnum, "dragaction", Access::ReadWrite,
        &kDragActionType),
    Bound(kQVPropertyProcessType, kQVPropertyTypeEnum, "processtype", Access::ReadWrite,
        QVInterfaceGetProcessType, QVInterfaceSetProcessType, &kProcessTypeType),
    Pending(kQVPropertyPlayDestination, kQVPropertyTypeEnum, "playdestination", Access::ReadWrite,
        &kPlayDestinationType),
    Pending(kQVPropertyPaintCompression, kQVPropertyTypeEnum, "paintcompression", Access::ReadWrite,
        &kPaintCompressionType),
    Bound(kQVPropertySelectionMode, kQVPropertyTypeEnum, "selectionmode", Access::ReadWrite,
        QVInterfaceGetSelectionMode, QVInterfaceSetSelectionMode, &kSelectionModeType),
    Built(kRowNumberFormat, "numberformat"),
    Pending(kQVPropertyPrinterOutput, kQVPropertyTypeCustom, "printeroutput", Access::ReadWrite),
    Pending(kQVPropertyPrintRanges, kQVPropertyTypeCustom, "printranges", Access::ReadWrite),
    Pending(kQVPropertyBackdrop, kQVPropertyTypeCustom, "backdrop", Access::ReadWrite),
    Pending(kQVPropertyRecordFormat, kQVPropertyTypeCustom, "recordformat", Access::ReadWrite),
    Pending(kQVPropertyBrushColor, kQVPropertyTypeCustom, "brushcolor/fillfore", Access::ReadWrite),
    Pending(kQVPropertyPenColor, kQVPropertyTypeCustom, "pencolor/penfore", Access::ReadWrite),
    Pending(kQVPropertyAccentColor, kQVPropertyTypeCustom, "accentcolor", Access::ReadWrite),
    Pending(kQVPropertyHiliteColor, kQVPropertyTypeCustom, "hilitecolor/markercolor/thirdcolor",
        Access::ReadWrite),
    Pending(kQVPropertyLinkColor, kQVPropertyTypeCustom, "linkcolor", Access::ReadWrite),
    Pending(
        kQVPropertyLinkHiliteColor, kQVPropertyTypeCustom, "linkhilitecolor", Access::ReadWrite),
    Pending(
        kQVPropertyLinkVisitedColor, kQVPropertyTypeCustom, "linkvisitedcolor", Access::ReadWrite),
    Bound(kQVPropertyStackFileVersion, kQVPropertyTypeCustom, "stackfileversion", Access::ReadWrite,
        GetStackFileVersion, SetStackFileVersion, &kStackFileVersionType),
    Pending(kQVPropertySelectionHandleColor, kQVPropertyTypeCustom, "selectionhandlecolor",
        Access::ReadWrite),
    Pending(kQVPropertyPrintPageNumber, kQVPropertyTypeOptionalInt16, "printpagenumber",
        Access::ReadOnly),
    Pending(kQVPropertyBrushPattern, kQVPropertyTypeOptionalUInt16, "brushpattern/fillpat/pattern",
        Access::ReadWrite),
    Pending(kQVPropertyPenPattern, kQVPropertyTypeOptionalUInt16, "penpat/penpattern",
        Access::ReadWrite),
    Pending(kQVPropertyCursor, kQVPropertyTypeOptionalUInt32, "cursor", Access::ReadWrite),
    Pending(kQVPropertyDragImageOffset, kQVPropertyTypeOptionalPoint, "dragimageoffset",
        Access::ReadWrite),
    Pending(kQVPropertyDefaultMenubar, kQVPropertyTypeName, "defaultmenubar", Access::ReadWrite),
    Pending(kQVPropertyLoadedExtensions, kQVPropertyTypeProperListByLines, "loadedextensions",
        Access::ReadOnly),
    Pending(kQVPropertyFontFilesInUse, kQVPropertyTypeStringListByLines, "fontfilesinuse",
        Access::ReadOnly),
    Pending(kQVPropertyColorDialogColors, kQVPropertyTypeStringListByLines, "colordialogcolors",
        Access::ReadWrite),
    Pending(kQVPropertyScreenPixelScales, kQVPropertyTypeRealListByLines, "screenpixelscales",
        Access::ReadOnly),
    Pending(kQVPropertyDashes, kQVPropertyTypeIntegerListByCommas, "dashes", Access::ReadWrite),
};

// Inclusive ranges of ids, in ascending order.
struct IdRange {
    // The lowest id in the range. A single id is written with first and last equal, as in { 26, 26
    // }.
    uint32_t first;
    // The highest id in the range, itself included: { 9, 16 } covers eight ids.
    uint32_t last;
};

// Ids that always mean the global property. The gaps are deliberate places for the other two
// tables: 17 lies between { 9, 16 } and { 18, 24 } and is listed in kGlobalUnlessObject, while 118
// is listed in kGlobalWithKey. Keep the ranges ascending and free of overlap, because InRanges
// stops at the first range that starts above the id.
const IdRange kGlobalOnly[] = { { 9, 16 }, { 18, 24 }, { 26, 26 }, { 28, 34 }, { 37, 40 },
    { 43, 47 }, { 49, 56 }, { 58, 117 }, { 119, 122 }, { 124, 143 }, { 145, 146 }, { 149, 150 },
    { 153, 158 }, { 160, 162 }, { 164, 164 }, { 167, 169 }, { 171, 173 }, { 178, 215 },
    { 276, 276 }, { 280, 281 }, { 283, 284 }, { 286, 287 }, { 293, 294 }, { 311, 311 },
    { 317, 317 }, { 367, 367 }, { 587, 587 }, { 617, 618 }, { 620, 622 }, { 624, 628 },
    { 630, 632 }, { 637, 642 }, { 734, 734 } };

// Ids that mean the global property unless an object is named. None of them occurs in the other
// two range tables, so an id moved here must also be taken out of its old table, or the earlier
// test in QVGlobalPropertyFormOf would still decide.
const IdRange kGlobalUnlessObject[] = { { 17, 17 }, { 25, 25 }, { 27, 27 }, { 35, 35 },
    { 41, 42 }, { 57, 57 }, { 148, 148 }, { 151, 152 }, { 159, 159 }, { 163, 163 }, { 166, 166 },
    { 170, 170 }, { 174, 177 }, { 240, 240 }, { 277, 279 }, { 282, 282 }, { 285, 285 },
    { 288, 290 }, { 292, 292 }, { 295, 299 }, { 329, 330 }, { 368, 368 }, { 473, 473 },
    { 524, 526 }, { 532, 532 }, { 660, 660 } };

// Ids that count as global when a key is given. The ranges 118 and 123 fill single gaps in
// kGlobalOnly, between { 58, 117 }, { 119, 122 } and { 124, 143 }.
const IdRange kGlobalWithKey[] = { { 118, 118 }, { 123, 123 }, { 735, 738 }, { 745, 745 } };

// A null key and an empty key both mean the plain form. The null test must come first, so that
// QVNameIsEmpty is reached only with a real name.
bool IsArrayForm(QVNameRef key)
{
    return key != nullptr && !QVNameIsEmpty(key);
}

// A row whose accessors are not built yet: the not-implemented error, with
// the property's first word as hint.
bool NotBuilt(QVExecContext& context, const QVGlobalPropertyRow& row)
{
    // The words of a row are separated by slashes, and strcspn gives the length up to the first
    // slash or to the end of the text. For filled/showfill that is 6, giving filled, and umask is
    // taken whole. The copy is needed because the next call expects a terminated string.
    std::string word(row.words, strcspn(row.words, "/"));
    QVStringRef hint = nullptr;
    // If even the hint cannot be created, the out-of-memory error takes the place of the
    // not-implemented one. Either way one error is thrown and false is returned.
    if (!QVStringCreateWithCString(word.c_str(), &hint)) {
        context.ThrowOutOfMemory();
        return false;
    }
    context.Throw(kQVScriptErrorNotImplemented, hint);
    // Drops the reference obtained from the creation above. It has to come after Throw, which
    // still uses the string.
    QVValueRelease(hint);
    return false;
}

// Scans ascending ranges and gives up as soon as one starts above the id. For kGlobalOnly, id 20
// is past { 9, 16 } and falls in { 18, 24 }, so the answer is true; id 17 is past the first range
// but below 18, so the answer is false after two steps.
template<size_t kCount> bool InRanges(const IdRange (&ranges)[kCount], uint32_t id)
{
    for (const IdRange& range : ranges) {
        // Relies on the ascending order: once a range starts above the id, no later one can hold
        // it. An entry out of order could hide ids that are listed further on.
        if (id < range.first) return false;
        // The id is known to be at least first at this point, so one comparison with the inclusive
        // upper end settles it.
        if (id <= range.last) return true;
    }
    // Reached only when the id lies above the last range of the table.
    return false;
}

} // namespace

// Hands out the live table and its length, not a snapshot, so accessors bound later show up in
// rows a caller already holds. The count is taken from the array and follows the table by itself.
QVGlobalPropertyRows QVGlobalPropertyGetRows()
{
    return { kRows, static_cast<uint32_t>(std::size(kRows)) };
}

// Returns the first row that matches, which is why the order of kRows matters. The id alone is not
// enough: clipboarddata has an array row and a plain row, and stacklimit a plain and an effective
// one. The pointer leads into the static table and stays valid for the whole run.
const QVGlobalPropertyRow* QVGlobalPropertyFindRow(uint32_t id, bool effective, bool array_form)
{
    for (const QVGlobalPropertyRow& row : kRows) {
        if (QVPropertyEntryMatches(row.entry, id, effective, array_form)) return &row;
    }
    // Null means that there is no such global property in the requested form. QVGlobalPropertyGet
    // and QVGlobalPropertySet turn it into the no-getter and no-setter errors.
    return nullptr;
}

// Binds a whole list of accessors for one part of the library, named by binder in the failure
// message. It handles plain forms only, passing false for both the effective and the array form,
// so keyed or effective rows have to be bound through QVGlobalPropertyBind itself.
void QVGlobalPropertyBindAll(
    const QVGlobalPropertyBinding* bindings, size_t count, const char* binder, bool& x_bound)
{
    // The caller owns the flag and must keep it between calls, one for each list. It makes a
    // repeated start-up harmless: QVGlobalPropertyBind refuses a row that already has accessors,
    // so a second pass over the same list would end in the abort below.
    if (x_bound) return;
    x_bound = true;
    for (size_t index = 0; index < count; index++) {
        const QVGlobalPropertyBinding& binding = bindings[index];
        // A refusal can mean three things: no row has this id in its plain form, the row already
        // has accessors, or a setter was offered for a row that is not ReadWrite.
        if (QVGlobalPropertyBind(binding.id, false, false, binding.getter, binding.setter)) continue;
        fprintf(stderr, "%s: ERROR no row waits for property %u\n", binder, binding.id);
        // A refused binding is a mismatch between the list and the table, not something a script
        // can cause or handle, so the process stops at once instead of running with a property
        // that is only partly connected.
        abort();
    }
}

// Gives a pending row its accessors. Only the first matching row is considered: if that one
// refuses, the search does not go on to a later row. This changes the shared table without a lock,
// which suits start-up, before scripts look properties up.
bool QVGlobalPropertyBind(uint32_t id, bool effective, bool array_form, QVPropertyGetter getter,
    QVPropertySetter setter)
{
    for (QVGlobalPropertyRow& row : kRows) {
        if (!QVPropertyEntryMatches(row.entry, id, effective, array_form)) continue;
        // The first binding wins. Rows made with Built or Bound are already complete, so this also
        // keeps a later binding from replacing their accessors.
        if (!QVGlobalPropertyIsPending(row)) return false;
        // The access given in the table has the last word, so a read-only row cannot become
        // writable through a binding. The reverse is allowed: a ReadWrite row may be bound with a
        // getter alone, and setting it then gives the no-setter error.
        if (setter && row.access != QVGlobalPropertyAccess::ReadWrite) return false;
        row.entry.getter = getter;
        row.entry.setter = setter;
        return true;
    }
    return false;
}

// For custom-typed rows that stand in the table without a descriptor, such as printeroutput or the
// colour rows: the binder brings the descriptor along with the accessors. It looks at the plain
// form only.
bool QVGlobalPropertyBindCustom(uint32_t id, QVPropertyGetter getter, QVPropertySetter setter,
    const QVCustomTypeDescriptor* custom)
{
    for (QVGlobalPropertyRow& row : kRows) {
        if (!QVPropertyEntryMatches(row.entry, id, false, false)) continue;
        // A row of another type has no use for a custom descriptor, and one that already has a
        // descriptor keeps it. numberformat and stackfileversion are refused here for that reason.
        if (row.entry.type != kQVPropertyTypeCustom || row.entry.typeDescriptor != nullptr)
            return false;
        // Leaves the pending and access checks to QVGlobalPropertyBind, which searches with the
        // same arguments and so finds this same row. Binding comes before the descriptor is
        // stored, so a refusal leaves the row exactly as it was.
        if (!QVGlobalPropertyBind(id, false, false, getter, setter)) return false;
        // Only the pointer is stored, so the descriptor must live as long as the table, normally
        // as a static object.
        row.entry.typeDescriptor = custom;
        return true;
    }
    return false;
}

// For callers that need only the entry and not the words or the access. A pending row is returned
// too, so the accessors of the result may both be null and must be tested before a call.
const QVPropertyEntry* QVGlobalPropertyFind(uint32_t id, bool effective, bool array_form)
{
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, array_form);
    return row != nullptr ? &row->entry : nullptr;
}

// Classifies an id by the three range tables without looking at kRows. A new global property
// therefore needs its row and also its id in one of the tables. Examples: 20 is GlobalOnly, 118
// GlobalWithKey, 17 GlobalUnlessObject, and 144, which is in no range, NotGlobal unless it is the
// tool id.
QVGlobalPropertyForm QVGlobalPropertyFormOf(uint32_t id)
{
    // The tool id is compared on its own beside the ranges. Being in the first test, it is
    // GlobalOnly whatever the other two tables hold.
    if (InRanges(kGlobalOnly, id) || id == kQVGlobalPropertyTool)
        return QVGlobalPropertyForm::GlobalOnly;
    if (InRanges(kGlobalWithKey, id)) return QVGlobalPropertyForm::GlobalWithKey;
    if (InRanges(kGlobalUnlessObject, id)) return QVGlobalPropertyForm::GlobalUnlessObject;
    return QVGlobalPropertyForm::NotGlobal;
}

// Pending means that both accessors are null. A read-only row with just a getter is complete, and
// QVGlobalPropertyBind will not touch it.
bool QVGlobalPropertyIsPending(const QVGlobalPropertyRow& row)
{
    return !row.entry.getter && !row.entry.setter;
}

// Reads a global property into r_value. The order is: settle the form from the key, find the row,
// report the two kinds of failure, then leave the reading to QVExecGetProperty. On the failures
// handled here an error has been thrown and r_value is not written.
bool QVGlobalPropertyGet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& r_value)
{
    QVPropertyTarget target;
    // An empty key is turned into null here, so the target and the choice of row agree: a non-null
    // key always goes with the array form and a null key with the plain one.
    target.key = IsArrayForm(key) ? key : nullptr;
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, target.key != nullptr);
    // Tested before the getter check, because a pending row also has no getter and would otherwise
    // give the less telling no-getter error. The null test guards the dereference.
    if (row != nullptr && QVGlobalPropertyIsPending(*row)) return NotBuilt(context, *row);
    // Two cases share this error: no row for the id in the requested form, for example a key given
    // for a property without an array row, and a row that was bound with a setter only.
    if (row == nullptr || !row->entry.getter) {
        context.Throw(kQVExecErrorNoGetter);
        return false;
    }
    return QVExecGetProperty(context, row->entry, target, r_value);
}

// Writes a global property and takes over x_value: each failure handled here releases it before
// returning, so the caller must not release it again after Failed.
QVPropertySetOutcome QVGlobalPropertySet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& x_value)
{
    QVPropertyTarget target;
    // Same rule as in QVGlobalPropertyGet, so setting with an empty key reaches the same row that
    // reading with an empty key does.
    target.key = IsArrayForm(key) ? key : nullptr;
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, target.key != nullptr);
    // Only a writable row can be waiting for a setter. A read-only pending row falls through to
    // the no-setter error instead: for systempixelscale a read reports not implemented, while a
    // write reports that there is no setter.
    if (row != nullptr && row->access == QVGlobalPropertyAccess::ReadWrite
        && QVGlobalPropertyIsPending(*row)) {
        QVExecValueRelease(x_value);
        // The return value is not needed, since NotBuilt always returns false after throwing,
        // whether the error is not-implemented or out of memory. Both end as Failed.
        NotBuilt(context, *row);
        return QVPropertySetOutcome::Failed;
    }
    // Covers an id without a row in this form, a read-only row, and a ReadWrite row that was bound
    // with a getter alone. The row may be null, so that is tested first.
    if (row == nullptr || !row->entry.setter) {
        QVExecValueRelease(x_value);
        context.Throw(kQVExecErrorNoSetter);
        return QVPropertySetOutcome::Failed;
    }
    // The value goes on to QVExecSetProperty without being released here. Its outcome is returned
    // unchanged, so the caller sees more than plain success or failure if the outcome type says
    // more.
    return QVExecSetProperty(context, row->entry, target, x_value);
}
