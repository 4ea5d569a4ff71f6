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

enum : uint32_t {
    kErrorNoGetter = 456,
    kErrorNoSetter = 448,
};

using Target = QVPropertyTarget;

// The comparison options are stored as "insensitive" bits.
template<uint32_t kBit> void GetSensitive(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = (context.GetStringOptions() & kBit) == 0;
}
template<uint32_t kBit> void SetSensitive(QVExecContext& context, const Target&, bool value)
{
    uint32_t options = context.GetStringOptions();
    context.SetStringOptions(value ? (options & ~kBit) : (options | kBit));
}

template<uint8_t kFlag> void GetFlag(QVExecContext& context, const Target&, bool& r_value)
{
    r_value = (context.GetExecFlags() & kFlag) != 0;
}
template<uint8_t kFlag> void SetFlag(QVExecContext& context, const Target&, bool value)
{
    uint8_t flags = context.GetExecFlags();
    context.SetExecFlags(static_cast<uint8_t>(value ? (flags | kFlag) : (flags & ~kFlag)));
}

void GetCenturyCutoff(QVExecContext& context, const Target&, int16_t& r_value)
{
    r_value = static_cast<int16_t>(context.GetCenturyCutoff());
}
void SetCenturyCutoff(QVExecContext& context, const Target&, int16_t value)
{
    context.SetCenturyCutoff(static_cast<uint16_t>(value));
}

void GetTwelveHourTime(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVDateTimeTwelveHourTime;
}
void SetTwelveHourTime(QVExecContext&, const Target&, bool value)
{
    QVDateTimeTwelveHourTime = value;
}

// The delimiters, one getter and setter pair per slot.
using DelimiterGetter = QVStringRef (QVExecContext::*)() const;
using DelimiterSetter = void (QVExecContext::*)(QVStringRef);
template<DelimiterGetter kGet>
void GetDelimiter(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    r_value = QVValueRetain((context.*kGet)());
}
template<DelimiterSetter kSet>
void SetDelimiter(QVExecContext& context, const Target&, QVStringRef value)
{
    (context.*kSet)(value);
}

// The number format: the width, trailing and forced digit counts.
struct NumberFormat {
    uint16_t width;
    uint16_t trailing;
    uint16_t forced;
};

bool ParseNumberFormat(QVExecContext&, QVStringRef text, void* r_value)
{
    uint32_t length = 0;
    uint32_t decimals = 0;
    uint32_t forced = 0;
    QVUtilNumberFormatParse(text, length, decimals, forced);
    if (length > UINT16_MAX || decimals > UINT16_MAX) return false;
    *static_cast<NumberFormat*>(r_value) = { static_cast<uint16_t>(length),
        static_cast<uint16_t>(decimals), static_cast<uint16_t>(forced) };
    return true;
}

bool FormatNumberFormat(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    if (QVUtilNumberFormatBuild(format.width, format.trailing, format.forced, r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}

void FreeNumberFormat(QVExecContext&, void*) { }

const QVCustomTypeDescriptor kNumberFormatType = { "Engine.NumberFormat", sizeof(NumberFormat),
    ParseNumberFormat, FormatNumberFormat, FreeNumberFormat };

void GetNumberFormat(QVExecContext& context, const Target&, void* r_value)
{
    auto& format = *static_cast<NumberFormat*>(r_value);
    context.GetNumberFormat(format.width, format.trailing, format.forced);
}
void SetNumberFormat(QVExecContext& context, const Target&, const void* value)
{
    const auto& format = *static_cast<const NumberFormat*>(value);
    context.SetNumberFormat(format.width, format.trailing, format.forced);
}

constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

constexpr QVPropertyEntry kRowCaseSensitive = Row(kQVPropertyCaseSensitive, kQVPropertyTypeBool,
    GetSensitive<kQVExecStringCaseless>, SetSensitive<kQVExecStringCaseless>);
constexpr QVPropertyEntry kRowFormSensitive = Row(kQVPropertyFormSensitive, kQVPropertyTypeBool,
    GetSensitive<kQVExecStringFormInsensitive>, SetSensitive<kQVExecStringFormInsensitive>);
constexpr QVPropertyEntry kRowConvertOctals = Row(kQVPropertyConvertOctals, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagConvertOctals>, SetFlag<kQVExecFlagConvertOctals>);
constexpr QVPropertyEntry kRowWholeMatches = Row(kQVPropertyWholeMatches, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagWholeMatches>, SetFlag<kQVExecFlagWholeMatches>);
constexpr QVPropertyEntry kRowUseSystemDate = Row(kQVPropertyUseSystemDate, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagUseSystemDate>, SetFlag<kQVExecFlagUseSystemDate>);
constexpr QVPropertyEntry kRowUseUnicode = Row(kQVPropertyUseUnicode, kQVPropertyTypeBool,
    GetFlag<kQVExecFlagUseUnicode>, SetFlag<kQVExecFlagUseUnicode>);
constexpr QVPropertyEntry kRowTwelveHourTime = Row(
    kQVPropertyTwelveHourTime, kQVPropertyTypeBool, GetTwelveHourTime, SetTwelveHourTime);
constexpr QVPropertyEntry kRowCenturyCutoff = Row(
    kQVPropertyCenturyCutoff, kQVPropertyTypeInt16, GetCenturyCutoff, SetCenturyCutoff);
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
constexpr QVPropertyEntry kRowNumberFormat = Row(kQVPropertyNumberFormat, kQVPropertyTypeCustom,
    GetNumberFormat, SetNumberFormat, &kNumberFormatType);

// The stack-file version plain saves write: "7.0" is 7000; a version no
// script may name is error 632.
constexpr uint32_t kErrorBadStackFileVersion = 632;

bool ParseStackFileVersion(QVExecContext& context, QVStringRef text, void* r_value)
{
    if (QVStackFileVersionParse(text, *static_cast<uint32_t*>(r_value))) return true;
    context.Throw(kErrorBadStackFileVersion);
    return false;
}
bool FormatStackFileVersion(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    if (QVStackFileVersionFormat(*static_cast<const uint32_t*>(value), r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}
void FreeStackFileVersion(QVExecContext&, void*) { }

const QVCustomTypeDescriptor kStackFileVersionType = { "Interface.StackFileVersion",
    sizeof(uint32_t), ParseStackFileVersion, FormatStackFileVersion, FreeStackFileVersion };

void GetStackFileVersion(QVExecContext&, const Target&, void* r_value)
{
    *static_cast<uint32_t*>(r_value) = g_properties.stack_file_version;
}
void SetStackFileVersion(QVExecContext&, const Target&, const void* value)
{
    g_properties.stack_file_version = *static_cast<const uint32_t*>(value);
}

// The value vocabularies of the enumeration and set rows.
constexpr QVEnumEntry kPaperOrientations[] = { { "portrait", 0, 0 },
    { "reverse portrait", 1, 0 }, { "landscape", 2, 0 }, { "reverse landscape", 3, 0 } };
constexpr QVEnumEntry kDuplexes[] = { { "none", 0, 0 }, { "short edge", 1, 0 },
    { "long edge", 2, 0 } };
constexpr QVEnumEntry kErrorModes[] = { { "", 0, 1 }, { "quiet", 1, 0 }, { "stderr", 3, 0 },
    { "inline", 2, 0 }, { "debugger", 4, 1 } };
constexpr QVEnumEntry kLineEndings[] = { { "lf", 0, 0 }, { "cr", 1, 0 }, { "crlf", 2, 0 } };
constexpr QVEnumEntry kTextEncodings[] = { { "windows-1252", 0, 0 }, { "windows", 0, 0 },
    { "macintosh", 1, 0 }, { "macroman", 1, 0 }, { "mac", 1, 0 }, { "iso-8859-1", 2, 0 },
    { "linux", 2, 0 }, { "utf-8", 3, 0 }, { "utf8", 3, 0 }, { "native", 0, 0 } };
constexpr QVEnumEntry kLooksAndFeels[] = { { "Appearance Manager", 1, 0 }, { "Motif", 2, 0 },
    { "Macintosh", 4, 0 }, { "Windows 95", 5, 0 } };
constexpr QVEnumEntry kDragActions[] = { { "none", 0, 0 }, { "move", 1, 0 }, { "copy", 2, 0 },
    { "link", 4, 0 } };
constexpr QVEnumEntry kProcessTypes[] = { { "background", 0, 0 }, { "foreground", 1, 0 } };
constexpr QVEnumEntry kPlayDestinations[] = { { "external", 0, 0 }, { "internal", 1, 0 } };
constexpr QVEnumEntry kPaintCompressions[] = { { "png", 7, 0 }, { "jpeg", 5, 0 }, { "gif", 4, 0 },
    { "rle", 6, 0 } };
constexpr QVEnumEntry kSelectionModes[] = { { "surround", 0, 0 }, { "intersect", 1, 0 } };
constexpr QVSetEntry kPrinterFeatures[] = { { "collate", 0 }, { "copies", 1 }, { "color", 2 },
    { "duplex", 3 } };
constexpr QVSetEntry kAllowableDragActions[] = { { "move", 0 }, { "copy", 1 }, { "link", 2 } };
constexpr QVSetEntry kSecurityCategories[] = { { "disk", 0 }, { "network", 1 }, { "process", 2 },
    { "registryRead", 3 }, { "registryWrite", 4 }, { "printing", 5 }, { "privacy", 6 },
    { "applescript", 7 }, { "doalternate", 8 }, { "external", 9 } };

template<size_t kCount>
constexpr QVEnumDescriptor Enum(const char* name, const QVEnumEntry (&entries)[kCount])
{
    return { name, static_cast<uint32_t>(kCount), entries };
}
template<size_t kCount>
constexpr QVSetDescriptor Set(const char* name, const QVSetEntry (&entries)[kCount])
{
    return { name, static_cast<uint32_t>(kCount), entries };
}

constexpr QVEnumDescriptor kPaperOrientationType
    = Enum("Printer.PaperOrientation", kPaperOrientations);
constexpr QVEnumDescriptor kDuplexType = Enum("Printer.Duplex", kDuplexes);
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
constexpr QVSetDescriptor kPrinterFeaturesType = Set("Printer.Features", kPrinterFeatures);
constexpr QVSetDescriptor kDragActionsType = Set("Interface.DragActions", kAllowableDragActions);
constexpr QVSetDescriptor kSecurityCategoriesType
    = Set("Engine.SecurityCategories", kSecurityCategories);

using Access = QVGlobalPropertyAccess;
enum class Form : uint8_t { Plain, Array, PlainOfEffective, Effective };

// A row whose accessors are the library's and come with it.
constexpr QVGlobalPropertyRow Pending(uint32_t id, QVPropertyType type, const char* words,
    Access access, const void* descriptor = nullptr, Form form = Form::Plain)
{
    bool effective_form = form == Form::PlainOfEffective || form == Form::Effective;
    return { { id, form == Form::Effective ? 1u : 0u, type, descriptor, nullptr, nullptr,
                 effective_form ? QVPropertyEffectiveForm::Yes : QVPropertyEffectiveForm::No,
                 form == Form::Array ? QVPropertyArrayForm::Yes : QVPropertyArrayForm::No,
                 kQVPropertyLevelObject },
        words, access };
}
constexpr QVGlobalPropertyRow Pending(
    uint32_t id, QVPropertyType type, const char* words, Access access, Form form)
{
    return Pending(id, type, words, access, nullptr, form);
}

// A row whose accessors are built here.
constexpr QVGlobalPropertyRow Built(const QVPropertyEntry& entry, const char* words)
{
    return { entry, words, Access::ReadWrite };
}

// A row whose accessors are the engine settings' (QVEngineSettings.h).
constexpr QVGlobalPropertyRow Bound(uint32_t id, QVPropertyType type, const char* words,
    Access access, QVPropertyGetter getter, QVPropertySetter setter,
    const void* descriptor = nullptr, Form form = Form::Plain)
{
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
    Bound(115, kQVPropertyTypeAny, "dialogdata", Access::ReadWrite, QVInterfaceGetDialogData, QVInterfaceSetDialogData),
    Pending(279, kQVPropertyTypeAny, "fillback", Access::ReadWrite),
    Pending(290, kQVPropertyTypeAny, "penback", Access::ReadWrite),
    Bound(296, kQVPropertyTypeAny, "textalign", Access::ReadOnly, QVInterfaceGetEmptyTextSetting, nullptr),
    Bound(297, kQVPropertyTypeAny, "textfont", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(298, kQVPropertyTypeAny, "textheight", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(299, kQVPropertyTypeAny, "textsize", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(660, kQVPropertyTypeAny, "textstyle", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(110, kQVPropertyTypeAny, "printtextalign", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(111, kQVPropertyTypeAny, "printtextfont", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(112, kQVPropertyTypeAny, "printtextheight", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(113, kQVPropertyTypeAny, "printtextsize", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Bound(114, kQVPropertyTypeAny, "printtextstyle", Access::ReadWrite, QVInterfaceGetEmptyTextSetting, QVInterfaceSetEmptyTextSetting),
    Pending(123, kQVPropertyTypeAny, "clipboarddata", Access::ReadWrite, Form::Array),
    Pending(123, kQVPropertyTypeAny, "clipboarddata", Access::ReadWrite),
    Pending(118, kQVPropertyTypeAny, "dragdata", Access::ReadWrite, Form::Array),
    Pending(118, kQVPropertyTypeAny, "dragdata", Access::ReadWrite),
    Pending(735, kQVPropertyTypeAny, "rawclipboarddata", Access::ReadWrite, Form::Array),
    Pending(735, kQVPropertyTypeAny, "rawclipboarddata", Access::ReadWrite),
    Pending(736, kQVPropertyTypeAny, "rawdragdata", Access::ReadWrite, Form::Array),
    Pending(736, kQVPropertyTypeAny, "rawdragdata", Access::ReadWrite),
    Pending(737, kQVPropertyTypeAny, "fullclipboarddata", Access::ReadWrite, Form::Array),
    Pending(737, kQVPropertyTypeAny, "fullclipboarddata", Access::ReadWrite),
    Pending(738, kQVPropertyTypeAny, "fulldragdata", Access::ReadWrite, Form::Array),
    Pending(738, kQVPropertyTypeAny, "fulldragdata", Access::ReadWrite),
    Built(kRowCaseSensitive, "casesensitive"),
    Built(kRowFormSensitive, "formsensitive"),
    Built(kRowConvertOctals, "convertoctals"),
    Built(kRowWholeMatches, "wholematches"),
    Built(kRowUseSystemDate, "usesystemdate"),
    Built(kRowUseUnicode, "useunicode"),
    Pending(106, kQVPropertyTypeBool, "printcollate", Access::ReadWrite),
    Pending(104, kQVPropertyTypeBool, "printcolors", Access::ReadWrite),
    Pending(92, kQVPropertyTypeBool, "printrowsfirst", Access::ReadWrite),
    Pending(91, kQVPropertyTypeBool, "printrotated", Access::ReadWrite),
    Pending(88, kQVPropertyTypeBool, "printcardborders", Access::ReadWrite),
    Pending(132, kQVPropertyTypeBool, "bufferhiddenimages", Access::ReadWrite),
    Bound(138, kQVPropertyTypeBool, "systemfileselector", Access::ReadWrite, QVInterfaceGetSystemFileSelector, QVInterfaceSetSystemFileSelector),
    Bound(139, kQVPropertyTypeBool, "systemcolorselector", Access::ReadWrite, QVInterfaceGetSystemColorSelector, QVInterfaceSetSystemColorSelector),
    Bound(140, kQVPropertyTypeBool, "systemprintselector", Access::ReadWrite, QVInterfaceGetSystemPrintSelector, QVInterfaceSetSystemPrintSelector),
    Bound(135, kQVPropertyTypeBool, "allowinterrupts", Access::ReadWrite, QVEngineGetAllowInterrupts, QVEngineSetAllowInterrupts),
    Bound(136, kQVPropertyTypeBool, "explicitvariables/explicitvars", Access::ReadWrite, QVEngineGetExplicitVariables, QVEngineSetExplicitVariables),
    Bound(137, kQVPropertyTypeBool, "preservevariables/preservevars", Access::ReadWrite, QVEngineGetPreserveVariables, QVEngineSetPreserveVariables),
    Pending(116, kQVPropertyTypeBool, "acceptdrop", Access::ReadWrite),
    Bound(190, kQVPropertyTypeBool, "allowinlineinput", Access::ReadWrite, QVInterfaceGetAllowInlineInput, QVInterfaceSetAllowInlineInput),
    Bound(632, kQVPropertyTypeBool, "allowdatagrambroadcasts", Access::ReadWrite, QVNetworkGetAllowDatagramBroadcasts, QVNetworkSetAllowDatagramBroadcasts),
    Pending(282, kQVPropertyTypeBool, "filled/showfill", Access::ReadWrite),
    Pending(295, kQVPropertyTypeBool, "roundends", Access::ReadWrite),
    Pending(25, kQVPropertyTypeBool, "editbackground/editbg/editbkgnd", Access::ReadWrite),
    Bound(35, kQVPropertyTypeBool, "lockscreen", Access::ReadWrite, QVInterfaceGetLockScreen, QVInterfaceSetLockScreen),
    Bound(148, kQVPropertyTypeBool, "editmenus", Access::ReadWrite, QVInterfaceGetEditMenus, QVInterfaceSetEditMenus),
    Bound(134, kQVPropertyTypeBool, "multieffect", Access::ReadWrite, QVInterfaceGetMultiEffect, QVInterfaceSetMultiEffect),
    Bound(317, kQVPropertyTypeBool, "usermodify", Access::ReadWrite, QVInterfaceGetUserModify, QVInterfaceSetUserModify),
    Bound(177, kQVPropertyTypeBool, "showgroups/underlinelinks", Access::ReadWrite, QVInterfaceGetShowGroups, QVInterfaceSetShowGroups),
    Bound(170, kQVPropertyTypeBool, "selectgroupedcontrols", Access::ReadWrite, QVInterfaceGetSelectGroupedControls, QVInterfaceSetSelectGroupedControls),
    Bound(159, kQVPropertyTypeBool, "showinvisibles", Access::ReadWrite, QVInterfaceGetShowInvisibles, QVInterfaceSetShowInvisibles),
    Bound(145, kQVPropertyTypeBool, "securemode", Access::ReadWrite, QVEngineGetSecureMode, QVEngineSetSecureMode),
    Pending(155, kQVPropertyTypeBool, "hideconsolewindows", Access::ReadWrite),
    Pending(29, kQVPropertyTypeBool, "lockcursor", Access::ReadWrite),
    Pending(30, kQVPropertyTypeBool, "lockerrordialogs", Access::ReadWrite),
    Bound(31, kQVPropertyTypeBool, "lockmenus", Access::ReadWrite, QVInterfaceGetLockMenus, QVInterfaceSetLockMenus),
    Bound(32, kQVPropertyTypeBool, "lockmessages", Access::ReadWrite, QVInterfaceGetLockMessages, QVInterfaceSetLockMessages),
    Bound(33, kQVPropertyTypeBool, "lockmoves", Access::ReadWrite, QVInterfaceGetLockMoves, QVInterfaceSetLockMoves),
    Bound(34, kQVPropertyTypeBool, "lockrecent", Access::ReadWrite, QVInterfaceGetLockRecent, QVInterfaceSetLockRecent),
    Built(kRowTwelveHourTime, "twelvehourtime"),
    Pending(57, kQVPropertyTypeBool, "dontuseqt", Access::ReadWrite),
    Pending(58, kQVPropertyTypeBool, "dontuseqteffects", Access::ReadWrite),
    Bound(61, kQVPropertyTypeBool, "longwindowtitles", Access::ReadWrite, QVInterfaceGetLongWindowTitles, QVInterfaceSetLongWindowTitles),
    Bound(62, kQVPropertyTypeBool, "blindtyping", Access::ReadWrite, QVInterfaceGetBlindTyping, QVInterfaceSetBlindTyping),
    Bound(63, kQVPropertyTypeBool, "powerkeys", Access::ReadWrite, QVInterfaceGetPowerKeys, QVInterfaceSetPowerKeys),
    Bound(65, kQVPropertyTypeBool, "textarrows", Access::ReadWrite, QVInterfaceGetTextArrows, QVInterfaceSetTextArrows),
    Bound(68, kQVPropertyTypeBool, "screennopixmaps", Access::ReadWrite, QVInterfaceGetScreenNoPixmaps, QVInterfaceSetScreenNoPixmaps),
    Bound(70, kQVPropertyTypeBool, "lowresolutiontimers", Access::ReadWrite, QVInterfaceGetLowResolutionTimers, QVInterfaceSetLowResolutionTimers),
    Bound(64, kQVPropertyTypeBool, "navigationarrows", Access::ReadWrite, QVInterfaceGetNavigationArrows, QVInterfaceSetNavigationArrows),
    Bound(69, kQVPropertyTypeBool, "pointerfocus", Access::ReadWrite, QVInterfaceGetPointerFocus, QVInterfaceSetPointerFocus),
    Bound(167, kQVPropertyTypeBool, "emacskeybindings", Access::ReadWrite, QVInterfaceGetEmacsKeyBindings, QVInterfaceSetEmacsKeyBindings),
    Bound(71, kQVPropertyTypeBool, "raisemenus", Access::ReadWrite, QVInterfaceGetRaiseMenus, QVInterfaceSetRaiseMenus),
    Bound(72, kQVPropertyTypeBool, "activatepalettes", Access::ReadWrite, QVInterfaceGetActivatePalettes, QVInterfaceSetActivatePalettes),
    Bound(73, kQVPropertyTypeBool, "hidepalettes", Access::ReadWrite, QVInterfaceGetHidePalettes, QVInterfaceSetHidePalettes),
    Bound(74, kQVPropertyTypeBool, "raisepalettes", Access::ReadWrite, QVInterfaceGetRaisePalettes, QVInterfaceSetRaisePalettes),
    Bound(194, kQVPropertyTypeBool, "raisewindows", Access::ReadWrite, QVInterfaceGetRaiseWindows, QVInterfaceSetRaiseWindows),
    Bound(192, kQVPropertyTypeBool, "hidebackdrop", Access::ReadWrite, QVInterfaceGetHideBackdrop, QVInterfaceSetHideBackdrop),
    Bound(56, kQVPropertyTypeBool, "dontusens", Access::ReadWrite, QVInterfaceGetDontUseNs, QVInterfaceSetDontUseNs),
    Bound(75, kQVPropertyTypeBool, "proportionalthumbs", Access::ReadWrite, QVInterfaceGetProportionalThumbs, QVInterfaceSetProportionalThumbs),
    Bound(76, kQVPropertyTypeBool, "screensharedmemory", Access::ReadWrite, QVInterfaceGetScreenSharedMemory, QVInterfaceSetScreenSharedMemory),
    Bound(169, kQVPropertyTypeBool, "relayergroupedcontrols", Access::ReadWrite, QVInterfaceGetRelayerGroupedControls, QVInterfaceSetRelayerGroupedControls),
    Bound(77, kQVPropertyTypeBool, "screenvcsharedmemory", Access::ReadWrite, QVInterfaceGetScreenVcSharedMemory, QVInterfaceSetScreenVcSharedMemory),
    Pending(286, kQVPropertyTypeBool, "multiple", Access::ReadWrite),
    Pending(178, kQVPropertyTypeBool, "recording", Access::ReadWrite),
    Bound(79, kQVPropertyTypeBool, "traceabort", Access::ReadWrite, QVDebuggingGetTraceAbort, QVDebuggingSetTraceAbort),
    Bound(81, kQVPropertyTypeBool, "tracereturn", Access::ReadWrite, QVDebuggingGetTraceReturn, QVDebuggingSetTraceReturn),
    Bound(188, kQVPropertyTypeBool, "messagemessages", Access::ReadWrite, QVDebuggingGetMessageMessages, QVDebuggingSetMessageMessages),
    Pending(280, kQVPropertyTypeBool, "centered", Access::ReadWrite),
    Pending(283, kQVPropertyTypeBool, "grid", Access::ReadWrite),
    Pending(640, kQVPropertyTypeBool, "usepixelscaling", Access::ReadWrite),
    Built(kRowCenturyCutoff, "centurycutoff"),
    Pending(105, kQVPropertyTypeInt16, "printcopies", Access::ReadWrite),
    Bound(37, kQVPropertyTypeInt16, "beeploudness", Access::ReadWrite, QVInterfaceGetBeepLoudness, QVInterfaceSetBeepLoudness),
    Bound(38, kQVPropertyTypeInt16, "beeppitch", Access::ReadWrite, QVInterfaceGetBeepPitch, QVInterfaceSetBeepPitch),
    Bound(39, kQVPropertyTypeInt16, "beepduration", Access::ReadWrite, QVInterfaceGetBeepDuration, QVInterfaceSetBeepDuration),
    Bound(161, kQVPropertyTypeInt32, "randomseed", Access::ReadWrite, QVInterfaceGetRandomSeed, QVInterfaceSetRandomSeed),
    Bound(617, kQVPropertyTypeUInt16, "kesruntimebehaviour", Access::ReadWrite, QVInterfaceGetRuntimeBehaviour, QVInterfaceSetRuntimeBehaviour),
    Bound(126, kQVPropertyTypeUInt16, "scripttextsize", Access::ReadWrite, QVInterfaceGetScriptTextSize, QVInterfaceSetScriptTextSize),
    Pending(130, kQVPropertyTypeUInt16, "umask", Access::ReadWrite),
    Pending(181, kQVPropertyTypeUInt16, "recordsamplesize", Access::ReadWrite),
    Pending(180, kQVPropertyTypeUInt16, "recordchannels", Access::ReadWrite),
    Bound(119, kQVPropertyTypeUInt16, "dragdelta", Access::ReadWrite, QVInterfaceGetDragDelta, QVInterfaceSetDragDelta),
    Pending(292, kQVPropertyTypeUInt16, "polysides", Access::ReadWrite),
    Pending(285, kQVPropertyTypeUInt16, "linesize", Access::ReadWrite),
    Pending(151, kQVPropertyTypeUInt16, "penwidth", Access::ReadWrite),
    Pending(152, kQVPropertyTypeUInt16, "penheight", Access::ReadWrite),
    Pending(526, kQVPropertyTypeUInt16, "roundheight/roundradius/roundwidth", Access::ReadWrite),
    Pending(524, kQVPropertyTypeUInt16, "startangle", Access::ReadWrite),
    Pending(525, kQVPropertyTypeUInt16, "arcangle", Access::ReadWrite),
    Pending(41, kQVPropertyTypeUInt16, "playloudness", Access::ReadWrite),
    Bound(311, kQVPropertyTypeUInt16, "userlevel", Access::ReadWrite, QVInterfaceGetUserLevel, QVInterfaceSetUserLevel),
    Pending(193, kQVPropertyTypeUInt16, "qtidlerate", Access::ReadWrite),
    Bound(46, kQVPropertyTypeUInt16, "idlerate", Access::ReadWrite, QVInterfaceGetIdleRate, QVInterfaceSetIdleRate),
    Bound(47, kQVPropertyTypeUInt16, "idleticks", Access::ReadWrite, QVInterfaceGetIdleTicks, QVInterfaceSetIdleTicks),
    Bound(49, kQVPropertyTypeUInt16, "blinkrate", Access::ReadWrite, QVInterfaceGetBlinkRate, QVInterfaceSetBlinkRate),
    Bound(51, kQVPropertyTypeUInt16, "repeatrate", Access::ReadWrite, QVInterfaceGetRepeatRate, QVInterfaceSetRepeatRate),
    Bound(52, kQVPropertyTypeUInt16, "repeatdelay", Access::ReadWrite, QVInterfaceGetRepeatDelay, QVInterfaceSetRepeatDelay),
    Bound(53, kQVPropertyTypeUInt16, "typingrate", Access::ReadWrite, QVInterfaceGetTypingRate, QVInterfaceSetTypingRate),
    Bound(54, kQVPropertyTypeUInt16, "syncrate", Access::ReadWrite, QVInterfaceGetSyncRate, QVInterfaceSetSyncRate),
    Bound(55, kQVPropertyTypeUInt16, "effectrate", Access::ReadWrite, QVInterfaceGetEffectRate, QVInterfaceSetEffectRate),
    Bound(60, kQVPropertyTypeUInt16, "doubleclickdelta", Access::ReadWrite, QVInterfaceGetDoubleClickDelta, QVInterfaceSetDoubleClickDelta),
    Bound(59, kQVPropertyTypeUInt16, "doubleclickinterval", Access::ReadWrite, QVInterfaceGetDoubleClickInterval, QVInterfaceSetDoubleClickInterval),
    Bound(367, kQVPropertyTypeUInt16, "tooltipdelay", Access::ReadWrite, QVInterfaceGetTooltipDelay, QVInterfaceSetTooltipDelay),
    Bound(66, kQVPropertyTypeUInt16, "extendkey", Access::ReadWrite, QVInterfaceGetExtendKey, QVInterfaceSetExtendKey),
    Pending(164, kQVPropertyTypeUInt16, "jpegquality", Access::ReadWrite),
    Bound(168, kQVPropertyTypeUInt16, "soundchannel", Access::ReadWrite, QVInterfaceGetSoundChannel, QVInterfaceSetSoundChannel),
    Pending(287, kQVPropertyTypeUInt16, "multispace", Access::ReadWrite),
    Bound(80, kQVPropertyTypeUInt16, "tracedelay", Access::ReadWrite, QVDebuggingGetTraceDelay, QVDebuggingSetTraceDelay),
    Bound(83, kQVPropertyTypeUInt16, "traceuntil", Access::ReadWrite, QVDebuggingGetTraceUntil, QVDebuggingSetTraceUntil),
    Pending(284, kQVPropertyTypeUInt16, "gridsize", Access::ReadWrite),
    Pending(293, kQVPropertyTypeUInt16, "slices", Access::ReadWrite),
    Bound(24, kQVPropertyTypeUInt16, "movespeed", Access::ReadWrite, QVInterfaceGetMoveSpeed, QVInterfaceSetMoveSpeed),
    Bound(23, kQVPropertyTypeUInt16, "dragspeed", Access::ReadWrite, QVInterfaceGetDragSpeed, QVInterfaceSetDragSpeed),
    Bound(204, kQVPropertyTypeUInt32, "sessionlifetime", Access::ReadWrite, QVServerGetSessionLifetime, QVServerSetSessionLifetime),
    Pending(121, kQVPropertyTypeUInt32, "dragimage", Access::ReadWrite),
    Bound(198, kQVPropertyTypeUInt32, "statusicon", Access::ReadWrite, QVInterfaceGetStatusIcon, QVInterfaceSetStatusIcon),
    Bound(622, kQVPropertyTypeUInt32, "stacklimit", Access::ReadWrite, QVEngineGetStackLimit, QVEngineSetStackLimit, nullptr, Form::PlainOfEffective),
    Bound(622, kQVPropertyTypeUInt32, "stacklimit", Access::ReadOnly, QVEngineGetEffectiveStackLimit, nullptr, nullptr, Form::Effective),
    Bound(210, kQVPropertyTypeUInt32, "imagecachelimit", Access::ReadWrite, QVInterfaceGetImageCacheLimit, QVInterfaceSetImageCacheLimit),
    Pending(211, kQVPropertyTypeUInt32, "imagecacheusage", Access::ReadOnly),
    Bound(473, kQVPropertyTypeUInt32, "icon", Access::ReadWrite, QVInterfaceGetIcon, QVInterfaceSetIcon),
    Pending(22, kQVPropertyTypeUInt32, "defaultcursor", Access::ReadWrite),
    Bound(50, kQVPropertyTypeUInt32, "recursionlimit", Access::ReadWrite, QVEngineGetRecursionLimit, QVEngineSetRecursionLimit),
    Pending(276, kQVPropertyTypeUInt32, "brush", Access::ReadWrite),
    Pending(281, kQVPropertyTypeUInt32, "eraser", Access::ReadWrite),
    Pending(294, kQVPropertyTypeUInt32, "spray", Access::ReadWrite),
    Pending(101, kQVPropertyTypeDouble, "printpaperscale", Access::ReadWrite),
    Pending(93, kQVPropertyTypeDouble, "printscale", Access::ReadWrite),
    Pending(179, kQVPropertyTypeDouble, "recordrate", Access::ReadWrite),
    Bound(160, kQVPropertyTypeDouble, "sockettimeoutinterval", Access::ReadWrite, QVNetworkGetSocketTimeoutInterval, QVNetworkSetSocketTimeoutInterval),
    Bound(129, kQVPropertyTypeDouble, "screengamma", Access::ReadWrite, QVInterfaceGetScreenGamma, QVInterfaceSetScreenGamma),
    Pending(638, kQVPropertyTypeDouble, "pixelscale", Access::ReadWrite),
    Pending(639, kQVPropertyTypeDouble, "systempixelscale", Access::ReadOnly),
    Pending(641, kQVPropertyTypeDouble, "screenpixelscale", Access::ReadOnly),
    Built(kRowItemDelimiter, "itemdel/itemdelimiter"),
    Built(kRowColumnDelimiter, "columndel/columndelimiter"),
    Built(kRowRowDelimiter, "rowdel/rowdelimiter"),
    Built(kRowLineDelimiter, "linedel/linedelimiter"),
    Pending(103, kQVPropertyTypeString, "printtitle", Access::ReadWrite),
    Pending(94, kQVPropertyTypeString, "printername", Access::ReadWrite),
    Pending(87, kQVPropertyTypeString, "printfonttable", Access::ReadWrite),
    Pending(86, kQVPropertyTypeString, "printcommand", Access::ReadWrite),
    Pending(85, kQVPropertyTypeString, "availableprinters", Access::ReadOnly),
    Bound(203, kQVPropertyTypeString, "sessionsavepath", Access::ReadWrite, QVServerGetSessionSavePath, QVServerSetSessionSavePath),
    Bound(205, kQVPropertyTypeString, "sessioncookiename", Access::ReadWrite, QVServerGetSessionCookieName, QVServerSetSessionCookieName),
    Bound(206, kQVPropertyTypeString, "sessionid", Access::ReadWrite, QVServerGetSessionId, QVServerSetSessionId),
    Bound(207, kQVPropertyTypeString, "scriptexecutionerrors", Access::ReadOnly, QVEngineGetScriptExecutionErrors, nullptr),
    Bound(208, kQVPropertyTypeString, "scriptparsingerrors", Access::ReadOnly, QVEngineGetScriptParsingErrors, nullptr),
    Pending(745, kQVPropertyTypeString, "keslibrarymapping", Access::ReadWrite, Form::Array),
    Bound(124, kQVPropertyTypeString, "hcimportstat", Access::ReadWrite, QVInterfaceGetHcImportStat, QVInterfaceSetHcImportStat),
    Bound(125, kQVPropertyTypeString, "scripttextfont", Access::ReadWrite, QVInterfaceGetScriptTextFont, QVInterfaceSetScriptTextFont),
    Pending(141, kQVPropertyTypeString, "filetype", Access::ReadWrite),
    Pending(182, kQVPropertyTypeString, "recordcompression", Access::ReadWrite),
    Pending(184, kQVPropertyTypeString, "recordinput", Access::ReadWrite),
    Bound(142, kQVPropertyTypeString, "stackfiletype", Access::ReadWrite, QVInterfaceGetStackFileType, QVInterfaceSetStackFileType),
    Bound(197, kQVPropertyTypeString, "iconmenu", Access::ReadWrite, QVInterfaceGetIconMenu, QVInterfaceSetIconMenu),
    Bound(200, kQVPropertyTypeString, "statusicontooltip", Access::ReadWrite, QVInterfaceGetStatusIconTooltip, QVInterfaceSetStatusIconTooltip),
    Bound(199, kQVPropertyTypeString, "statusiconmenu", Access::ReadWrite, QVInterfaceGetStatusIconMenu, QVInterfaceSetStatusIconMenu),
    Pending(329, kQVPropertyTypeString, "recentcards", Access::ReadOnly),
    Pending(330, kQVPropertyTypeString, "backlist/recentnames", Access::ReadOnly),
    Bound(27, kQVPropertyTypeString, "stackfiles", Access::ReadWrite, QVInterfaceGetStackFiles, QVInterfaceSetStackFiles),
    Bound(368, kQVPropertyTypeString, "menubar", Access::ReadWrite, QVInterfaceGetMenuBar, QVInterfaceSetMenuBar),
    Bound(131, kQVPropertyTypeString, "buffermode", Access::ReadWrite, QVInterfaceGetBufferMode, QVInterfaceSetBufferMode),
    Pending(618, kQVPropertyTypeString, "urlresponse", Access::ReadOnly),
    Pending(156, kQVPropertyTypeString, "ftpproxy", Access::ReadWrite),
    Pending(158, kQVPropertyTypeString, "httpproxy", Access::ReadWrite),
    Pending(157, kQVPropertyTypeString, "httpheaders", Access::ReadWrite),
    Pending(146, kQVPropertyTypeString, "serialcontrolstring", Access::ReadWrite),
    Pending(26, kQVPropertyTypeString, "defaultstack", Access::ReadWrite),
    Bound(67, kQVPropertyTypeString, "colormap", Access::ReadWrite, QVInterfaceGetColorMap, QVInterfaceSetColorMap),
    Bound(78, kQVPropertyTypeString, "vcplayer/videoclipplayer", Access::ReadWrite, QVInterfaceGetVideoClipPlayer, QVInterfaceSetVideoClipPlayer),
    Bound(212, kQVPropertyTypeString, "address", Access::ReadOnly, QVEngineGetAddress, nullptr),
    Pending(213, kQVPropertyTypeString, "libraries/stacksinuse", Access::ReadOnly),
    Pending(84, kQVPropertyTypeString, "shellcommand", Access::ReadWrite),
    Pending(43, kQVPropertyTypeString, "defaultfolder/directory/folder", Access::ReadWrite),
    Pending(624, kQVPropertyTypeString, "engine", Access::ReadOnly),
    Pending(628, kQVPropertyTypeString, "home", Access::ReadOnly),
    Pending(626, kQVPropertyTypeString, "documents", Access::ReadOnly),
    Pending(627, kQVPropertyTypeString, "desktop", Access::ReadOnly),
    Pending(625, kQVPropertyTypeString, "temporary", Access::ReadOnly),
    Bound(191, kQVPropertyTypeString, "sslcertificates", Access::ReadWrite, QVNetworkGetSslCertificates, QVNetworkSetSslCertificates),
    Bound(82, kQVPropertyTypeString, "tracestack", Access::ReadWrite, QVDebuggingGetTraceStack, QVDebuggingSetTraceStack),
    Bound(40, kQVPropertyTypeString, "beepsound", Access::ReadWrite, QVInterfaceGetBeepSound, QVInterfaceSetBeepSound),
    Pending(147, kQVPropertyTypeString, "tool", Access::ReadWrite),
    Bound(209, kQVPropertyTypeString, "defaultnetworkinterface", Access::ReadWrite, QVNetworkGetDefaultNetworkInterface, QVNetworkSetDefaultNetworkInterface),
    Pending(214, kQVPropertyTypeString, "networkinterfaces", Access::ReadOnly),
    Bound(186, kQVPropertyTypeString, "debugcontext", Access::ReadWrite, QVDebuggingGetDebugContext, QVDebuggingSetDebugContext),
    Bound(187, kQVPropertyTypeString, "executioncontexts", Access::ReadOnly, QVDebuggingGetExecutionContexts, nullptr),
    Bound(185, kQVPropertyTypeString, "breakpoints", Access::ReadWrite, QVDebuggingGetBreakpoints, QVDebuggingSetBreakpoints),
    Bound(189, kQVPropertyTypeString, "watchedvariables", Access::ReadWrite, QVDebuggingGetWatchedVariables, QVDebuggingSetWatchedVariables),
    Pending(95, kQVPropertyTypeData, "printersettings", Access::ReadWrite),
    Pending(102, kQVPropertyTypeRectangle, "printpaperrect/printpaperrectangle", Access::ReadOnly),
    Pending(98, kQVPropertyTypeRectangle, "printrect/printrectangle", Access::ReadOnly),
    Pending(173, kQVPropertyTypeRectangle, "windowboundingrect", Access::ReadWrite),
    Bound(128, kQVPropertyTypePoint, "screenmouseloc", Access::ReadWrite, QVInterfaceGetScreenMouseLoc, QVInterfaceSetScreenMouseLoc),
    Pending(99, kQVPropertyTypePoint32, "printpapersize", Access::ReadWrite),
    Pending(89, kQVPropertyTypePoint32, "printgutters", Access::ReadWrite),
    Pending(90, kQVPropertyTypeQuadRectangleSyntax, "printmargins", Access::ReadWrite),
    Pending(97, kQVPropertyTypeSet, "printerfeatures", Access::ReadOnly, &kPrinterFeaturesType),
    Pending(117, kQVPropertyTypeSet, "allowabledragactions", Access::ReadWrite, &kDragActionsType),
    Bound(621, kQVPropertyTypeSet, "securitycategories", Access::ReadOnly, QVEngineGetSecurityCategories, nullptr, &kSecurityCategoriesType),
    Bound(620, kQVPropertyTypeSet, "securitypermissions", Access::ReadWrite, QVEngineGetSecurityPermissions, QVEngineSetSecurityPermissions, &kSecurityCategoriesType),
    Pending(100, kQVPropertyTypeEnum, "printpaperorientation", Access::ReadWrite, &kPaperOrientationType),
    Pending(107, kQVPropertyTypeEnum, "printduplex", Access::ReadWrite, &kDuplexType),
    Bound(196, kQVPropertyTypeEnum, "errormode", Access::ReadWrite, QVServerGetErrorMode, QVServerSetErrorMode, &kErrorModeType),
    Bound(202, kQVPropertyTypeEnum, "outputlineendings", Access::ReadWrite, QVServerGetOutputLineEndings, QVServerSetOutputLineEndings, &kLineEndingsType),
    Bound(201, kQVPropertyTypeEnum, "outputtextencoding", Access::ReadWrite, QVServerGetOutputTextEncoding, QVServerSetOutputTextEncoding, &kTextEncodingType),
    Bound(127, kQVPropertyTypeEnum, "lookandfeel", Access::ReadWrite, QVInterfaceGetLookAndFeel, QVInterfaceSetLookAndFeel, &kLookAndFeelType),
    Pending(120, kQVPropertyTypeEnum, "dragaction", Access::ReadWrite, &kDragActionType),
    Bound(195, kQVPropertyTypeEnum, "processtype", Access::ReadWrite, QVInterfaceGetProcessType, QVInterfaceSetProcessType, &kProcessTypeType),
    Pending(42, kQVPropertyTypeEnum, "playdestination", Access::ReadWrite, &kPlayDestinationType),
    Pending(166, kQVPropertyTypeEnum, "paintcompression", Access::ReadWrite, &kPaintCompressionType),
    Bound(172, kQVPropertyTypeEnum, "selectionmode", Access::ReadWrite, QVInterfaceGetSelectionMode, QVInterfaceSetSelectionMode, &kSelectionModeType),
    Built(kRowNumberFormat, "numberformat"),
    Pending(96, kQVPropertyTypeCustom, "printeroutput", Access::ReadWrite),
    Pending(108, kQVPropertyTypeCustom, "printranges", Access::ReadWrite),
    Pending(133, kQVPropertyTypeCustom, "backdrop", Access::ReadWrite),
    Pending(183, kQVPropertyTypeCustom, "recordformat", Access::ReadWrite),
    Pending(277, kQVPropertyTypeCustom, "brushcolor/fillfore", Access::ReadWrite),
    Pending(288, kQVPropertyTypeCustom, "pencolor/penfore", Access::ReadWrite),
    Pending(163, kQVPropertyTypeCustom, "accentcolor", Access::ReadWrite),
    Pending(240, kQVPropertyTypeCustom, "hilitecolor/markercolor/thirdcolor", Access::ReadWrite),
    Pending(174, kQVPropertyTypeCustom, "linkcolor", Access::ReadWrite),
    Pending(175, kQVPropertyTypeCustom, "linkhilitecolor", Access::ReadWrite),
    Pending(176, kQVPropertyTypeCustom, "linkvisitedcolor", Access::ReadWrite),
    Bound(143, kQVPropertyTypeCustom, "stackfileversion", Access::ReadWrite, GetStackFileVersion, SetStackFileVersion, &kStackFileVersionType),
    Pending(171, kQVPropertyTypeCustom, "selectionhandlecolor", Access::ReadWrite),
    Pending(109, kQVPropertyTypeOptionalInt16, "printpagenumber", Access::ReadOnly),
    Pending(278, kQVPropertyTypeOptionalUInt16, "brushpattern/fillpat/pattern", Access::ReadWrite),
    Pending(289, kQVPropertyTypeOptionalUInt16, "penpat/penpattern", Access::ReadWrite),
    Pending(21, kQVPropertyTypeOptionalUInt32, "cursor", Access::ReadWrite),
    Pending(122, kQVPropertyTypeOptionalPoint, "dragimageoffset", Access::ReadWrite),
    Pending(162, kQVPropertyTypeName, "defaultmenubar", Access::ReadWrite),
    Pending(734, kQVPropertyTypeProperListByLines, "loadedextensions", Access::ReadOnly),
    Pending(215, kQVPropertyTypeStringListByLines, "fontfilesinuse", Access::ReadOnly),
    Pending(637, kQVPropertyTypeStringListByLines, "colordialogcolors", Access::ReadWrite),
    Pending(642, kQVPropertyTypeRealListByLines, "screenpixelscales", Access::ReadOnly),
    Pending(532, kQVPropertyTypeIntegerListByCommas, "dashes", Access::ReadWrite),
};

// Inclusive ranges of ids, in ascending order.
struct IdRange {
    uint32_t first;
    uint32_t last;
};

const IdRange kGlobalOnly[] = { { 9, 16 }, { 18, 24 }, { 26, 26 }, { 28, 34 }, { 37, 40 },
    { 43, 47 }, { 49, 56 }, { 58, 117 }, { 119, 122 }, { 124, 143 }, { 145, 146 }, { 149, 150 },
    { 153, 158 }, { 160, 162 }, { 164, 164 }, { 167, 169 }, { 171, 173 }, { 178, 215 },
    { 276, 276 }, { 280, 281 }, { 283, 284 }, { 286, 287 }, { 293, 294 }, { 311, 311 },
    { 317, 317 }, { 367, 367 }, { 587, 587 }, { 617, 618 }, { 620, 622 }, { 624, 628 },
    { 630, 632 }, { 637, 642 }, { 734, 734 } };

const IdRange kGlobalUnlessObject[] = { { 17, 17 }, { 25, 25 }, { 27, 27 }, { 35, 35 },
    { 41, 42 }, { 57, 57 }, { 148, 148 }, { 151, 152 }, { 159, 159 }, { 163, 163 }, { 166, 166 },
    { 170, 170 }, { 174, 177 }, { 240, 240 }, { 277, 279 }, { 282, 282 }, { 285, 285 },
    { 288, 290 }, { 292, 292 }, { 295, 299 }, { 329, 330 }, { 368, 368 }, { 473, 473 },
    { 524, 526 }, { 532, 532 }, { 660, 660 } };

const IdRange kGlobalWithKey[] = { { 118, 118 }, { 123, 123 }, { 735, 738 }, { 745, 745 } };

bool IsArrayForm(QVNameRef key)
{
    return key != nullptr && !QVNameIsEmpty(key);
}

// A row whose accessors are not built yet: the not-implemented error, with
// the property's first word as hint.
bool NotBuilt(QVExecContext& context, const QVGlobalPropertyRow& row)
{
    std::string word(row.words, strcspn(row.words, "/"));
    QVStringRef hint = nullptr;
    if (!QVStringCreateWithCString(word.c_str(), &hint)) {
        context.ThrowOutOfMemory();
        return false;
    }
    context.Throw(kQVScriptErrorNotImplemented, hint);
    QVValueRelease(hint);
    return false;
}

template<size_t kCount> bool InRanges(const IdRange (&ranges)[kCount], uint32_t id)
{
    for (const IdRange& range : ranges) {
        if (id < range.first) return false;
        if (id <= range.last) return true;
    }
    return false;
}

} // namespace

QVGlobalPropertyRows QVGlobalPropertyGetRows()
{
    return { kRows, static_cast<uint32_t>(std::size(kRows)) };
}

const QVGlobalPropertyRow* QVGlobalPropertyFindRow(uint32_t id, bool effective, bool array_form)
{
    for (const QVGlobalPropertyRow& row : kRows) {
        if (QVPropertyEntryMatches(row.entry, id, effective, array_form)) return &row;
    }
    return nullptr;
}

void QVGlobalPropertyBindAll(
    const QVGlobalPropertyBinding* bindings, size_t count, const char* binder, bool& x_bound)
{
    if (x_bound) return;
    x_bound = true;
    for (size_t index = 0; index < count; index++) {
        const QVGlobalPropertyBinding& binding = bindings[index];
        if (QVGlobalPropertyBind(binding.id, false, false, binding.getter, binding.setter)) continue;
        fprintf(stderr, "%s: ERROR no row waits for property %u\n", binder, binding.id);
        abort();
    }
}

bool QVGlobalPropertyBind(uint32_t id, bool effective, bool array_form, QVPropertyGetter getter,
    QVPropertySetter setter)
{
    for (QVGlobalPropertyRow& row : kRows) {
        if (!QVPropertyEntryMatches(row.entry, id, effective, array_form)) continue;
        if (!QVGlobalPropertyIsPending(row)) return false;
        if (setter && row.access != QVGlobalPropertyAccess::ReadWrite) return false;
        row.entry.getter = getter;
        row.entry.setter = setter;
        return true;
    }
    return false;
}

bool QVGlobalPropertyBindCustom(uint32_t id, QVPropertyGetter getter, QVPropertySetter setter,
    const QVCustomTypeDescriptor* custom)
{
    for (QVGlobalPropertyRow& row : kRows) {
        if (!QVPropertyEntryMatches(row.entry, id, false, false)) continue;
        if (row.entry.type != kQVPropertyTypeCustom || row.entry.typeDescriptor != nullptr)
            return false;
        if (!QVGlobalPropertyBind(id, false, false, getter, setter)) return false;
        row.entry.typeDescriptor = custom;
        return true;
    }
    return false;
}

const QVPropertyEntry* QVGlobalPropertyFind(uint32_t id, bool effective, bool array_form)
{
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, array_form);
    return row != nullptr ? &row->entry : nullptr;
}

QVGlobalPropertyForm QVGlobalPropertyFormOf(uint32_t id)
{
    if (InRanges(kGlobalOnly, id) || id == kQVGlobalPropertyTool)
        return QVGlobalPropertyForm::GlobalOnly;
    if (InRanges(kGlobalWithKey, id)) return QVGlobalPropertyForm::GlobalWithKey;
    if (InRanges(kGlobalUnlessObject, id)) return QVGlobalPropertyForm::GlobalUnlessObject;
    return QVGlobalPropertyForm::NotGlobal;
}

bool QVGlobalPropertyIsPending(const QVGlobalPropertyRow& row)
{
    return !row.entry.getter && !row.entry.setter;
}

bool QVGlobalPropertyGet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& r_value)
{
    QVPropertyTarget target;
    target.key = IsArrayForm(key) ? key : nullptr;
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, target.key != nullptr);
    if (row != nullptr && QVGlobalPropertyIsPending(*row)) return NotBuilt(context, *row);
    if (row == nullptr || !row->entry.getter) {
        context.Throw(kErrorNoGetter);
        return false;
    }
    return QVExecGetProperty(context, row->entry, target, r_value);
}

QVPropertySetOutcome QVGlobalPropertySet(
    QVExecContext& context, uint32_t id, bool effective, QVNameRef key, QVExecValue& x_value)
{
    QVPropertyTarget target;
    target.key = IsArrayForm(key) ? key : nullptr;
    const QVGlobalPropertyRow* row = QVGlobalPropertyFindRow(id, effective, target.key != nullptr);
    if (row != nullptr && row->access == QVGlobalPropertyAccess::ReadWrite
        && QVGlobalPropertyIsPending(*row)) {
        QVExecValueRelease(x_value);
        NotBuilt(context, *row);
        return QVPropertySetOutcome::Failed;
    }
    if (row == nullptr || !row->entry.setter) {
        QVExecValueRelease(x_value);
        context.Throw(kErrorNoSetter);
        return QVPropertySetOutcome::Failed;
    }
    return QVExecSetProperty(context, row->entry, target, x_value);
}
