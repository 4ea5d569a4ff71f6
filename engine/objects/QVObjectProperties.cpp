// The object base's property rows: identity and names, the script, text
// attributes, display flags, geometry, custom property sets, theme and the
// developer queries, with the value types they define. The rows are constant
// data in lookup order; the setters that classes override are the object's
// virtual setters, so a subclass changes a row's behaviour without a table
// of its own. Rows whose operations belong to later parts of the engine
// (behaviours, layers and numbers, the script descriptions) are in the
// table with their types and no accessors yet.

#include "QVObjectProperties.h"

#include "QVChunk.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVPropertyIds.h"
#include "QVPropertySet.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVMessagePathList.h"
#include "QVObject.h"
#include "QVParentScript.h"
#include "QVRectangle.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVStack.h"

#include "QVNumber.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A script cannot be replaced while one of its handlers runs. (A layer, a
// shadow or a style that does not read is reported by the caller as a value
// that does not convert.)
// The id asked for belongs to another object of the stack.
// A layer or number asked of a card the stack does not have; a layer the
// card did not give the control.
// A behaviour that is no button or stack, or names nothing; one that would
// make a cycle; changing one whose handler runs.
// A chain longer than this is taken as going round.
constexpr uint32_t kMaxBehaviorChain = 1024;

// The layer a script names: "top" is above every other control.
constexpr uint32_t kLayerTop = 32767;
// Layers count from 1, so "bottom" is the first real place. GetLayer uses 0 for an object that is
// not a control, and 0 is therefore not a layer a control can be read at by that path.
constexpr uint32_t kLayerBottom = 1;

// The text height that goes with a text size when none is set.
constexpr uint32_t kTextHeightNumerator = 4;
// The ratio is applied in whole numbers, multiplication first: a text size of 12 gives 12 * 4 / 3
// = 16, and 14 gives 56 / 3 = 18, the remainder dropped. Dividing first would lose much more.
constexpr uint32_t kTextHeightDenominator = 3;

// Script statuses.
enum : uint32_t {
    // These numbers are answered as values of kQVScriptStatusType, so they must stay equal to the
    // values in kScriptStatusEntries.
    kScriptCompiled = 0,
    kScriptUncompiled = 1,
    // The value 2 is left out on purpose of the numbering: the entry table gives it to "warning",
    // which GetScriptStatus does not answer.
    kScriptError = 3,
};
// The handler bit of a failed parse.
constexpr uint8_t kHandlerBitParseFailed = 1u << 3;
// The font flag of text tagged as Unicode.
constexpr uint8_t kFontFlagUnicode = 1u << 6;
// Objects from this type code on (groups, cards) pass their "cantSelect" on
// to what they hold.
constexpr uint32_t kFirstCantSelectContainer = 45;

// Shorthand used by nearly every accessor below to reach the object that the property is read from
// or set on.
QVObject& Of(const QVPropertyTarget& target)
{
    // The target's object must be set: it is dereferenced with no test, so the rows of this table
    // work only for a target that names an object.
    return *target.object;
}

bool Flag(const QVPropertyTarget& target, uint32_t bits)
{
    // With several bits given, one of them being set is enough for true. A caller that needs all
    // of them has to compare the masked value itself.
    return (Of(target).GetFlags() & bits) != 0;
}

// A string getter's result: the text retained.
void AnswerString(QVStringRef text, QVStringRef& r_value)
{
    // The caller receives a reference of its own, which is why even the shared empty string is
    // retained. A null text is answered as the empty string, so getters can pass on a field that
    // was not set.
    r_value = static_cast<QVStringRef>(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

// On success the caller owns the name and must release it, as SetCustomPropertySet and
// SetCustomPropertySets do.
bool SimpleStringToName(QVStringRef text, QVNameRef& r_name)
{
    return QVNameCreate(text, &r_name);
}

// -- Custom types: layer, shadow, text style.

bool ParseLayer(QVExecContext& context, QVStringRef text, void* r_value)
{
    // The value is written through an untyped pointer, so the storage must be the uint32_t that
    // kQVLayerType declares. The two words are tried first, whatever their case, and only then is
    // the text read as a number.
    auto& layer = *static_cast<uint32_t*>(r_value);
    QVStringRef top = nullptr;
    if (QVStringCreateWithCString("top", &top)) {
        bool is_top = QVStringIsEqualTo(text, top, kQVStringCompareCaseless);
        // The word was created just for this comparison and is released before the result is
        // looked at, so both the matching and the non-matching path leave nothing behind.
        QVValueRelease(top);
        if (is_top) {
            layer = kLayerTop;
            return true;
        }
    }
    QVStringRef bottom = nullptr;
    if (QVStringCreateWithCString("bottom", &bottom)) {
        bool is_bottom = QVStringIsEqualTo(text, bottom, kQVStringCompareCaseless);
        QVValueRelease(bottom);
        if (is_bottom) {
            layer = kLayerBottom;
            return true;
        }
    }
    // Neither word matched, so the text has to be an unsigned number. Large numbers pass here:
    // SetLayer is where they are limited to the top layer.
    return context.ConvertToUnsignedInteger(text, layer);
}

bool FormatUnsigned(QVExecContext&, const void* value, QVStringRef& r_text)
{
    return QVStringFormat(&r_text, "%d", *static_cast<const uint32_t*>(value));
}

// The three custom types below hold plain numbers or a small struct with no references, so there
// is nothing to give back when a value is dropped.
void FreeNothing(QVExecContext&, void*) { }

bool ParseShadow(QVExecContext& context, QVStringRef text, void* r_value)
{
    auto& shadow = *static_cast<QVObjectShadow*>(r_value);
    bool flag = false;
    // A boolean is tried before a number, and is_flag records which one it was. The object's
    // SetShadow receives that distinction and can treat "true" differently from the number 1.
    if (context.ConvertToBool(text, flag)) {
        shadow = { true, int16_t(flag ? 1 : 0) };
        return true;
    }
    double number = 0;
    // The range is tested before the conversion, because converting a real outside the range of
    // int16_t to that type has no defined result.
    if (context.ConvertToReal(text, number) && number >= INT16_MIN && number <= INT16_MAX) {
        // Adding or subtracting a half before the cast, which cuts towards zero, rounds to the
        // nearest whole number with halves going away from zero: 2.5 becomes 3.0 and reads 3, and
        // -2.5 becomes -3.0 and reads -3.
        shadow = { false, int16_t(number < 0 ? number - 0.5 : number + 0.5) };
        return true;
    }
    // No error is thrown here, unlike in ParseTextStyle: the false answer alone tells the caller
    // that the text does not convert.
    return false;
}

bool FormatShadow(QVExecContext&, const void* value, QVStringRef& r_text)
{
    const auto& shadow = *static_cast<const QVObjectShadow*>(value);
    // The text follows the kind of the value, so a flag comes out as a word and an offset as a
    // number, and both forms can be read back by ParseShadow.
    if (shadow.is_flag) return QVStringCreateWithCString(shadow.value != 0 ? "true" : "false", &r_text);
    return QVStringFormat(&r_text, "%d", int32_t(shadow.value));
}

// A text that is no style is error 346, the text its hint.
bool ParseTextStyle(QVExecContext& context, QVStringRef text, void* r_value)
{
    if (QVTextStyleParse(text, *static_cast<QVTextStyle*>(r_value))) return true;
    context.Throw(kQVExecErrorBadTextStyle, text);
    return false;
}

bool FormatTextStyle(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    // The style is read as uint16_t while ParseTextStyle writes it as QVTextStyle, so the two
    // types must keep the same size, which is also the size given in kQVTextStyleType.
    if (QVTextStyleFormat(*static_cast<const uint16_t*>(value), r_text)) return true;
    context.ThrowOutOfMemory();
    return false;
}

} // namespace

// Each descriptor ties a value size to the functions that write, format and free a value of that
// size. A change to the stored type has to be made in the size, in the parse and format functions,
// and in the getter and setter that cast the untyped pointer.
const QVCustomTypeDescriptor kQVLayerType
    = { "Interface.Layer", sizeof(uint32_t), ParseLayer, FormatUnsigned, FreeNothing };
const QVCustomTypeDescriptor kQVShadowType
    = { "Interface.Shadow", sizeof(QVObjectShadow), ParseShadow, FormatShadow, FreeNothing };
const QVCustomTypeDescriptor kQVTextStyleType
    = { "Interface.TextStyle", sizeof(uint16_t), ParseTextStyle, FormatTextStyle, FreeNothing };

namespace {

// The values are the alignment bits themselves, in the place they have in the object's flags: 1536
// is 512 + 1024. GetTextAlign and SetTextAlign can therefore mask and store them without any
// translation. Both "left" and the empty text stand for no bits set.
const QVEnumEntry kTextAlignEntries[] = {
    { "left", 0, 0 },
    { "", 0, 0 },
    { "center", 512, 0 },
    { "right", 1024, 0 },
    { "justify", 1536, 0 },
};
// Here each value equals the entry's position, from 0 to 49. The value is what SetInk hands to the
// object and GetInk reads back, so a new entry must not shift the existing numbers.
const QVEnumEntry kInkEntries[] = {
    { "clear", 0, 0 },
    { "srcAnd", 1, 0 },
    { "srcAndReverse", 2, 0 },
    { "srcCopy", 3, 0 },
    { "notSrcAnd", 4, 0 },
    { "noop", 5, 0 },
    { "srcXor", 6, 0 },
    { "srcOr", 7, 0 },
    { "notSrcAndReverse", 8, 0 },
    { "notSrcXor", 9, 0 },
    { "reverse", 10, 0 },
    { "srcOrReverse", 11, 0 },
    { "notSrcCopy", 12, 0 },
    { "notSrcOr", 13, 0 },
    { "notSrcOrReverse", 14, 0 },
    { "set", 15, 0 },
    { "srcBic", 16, 0 },
    { "notSrcBic", 17, 0 },
    { "blend", 18, 0 },
    { "addpin", 19, 0 },
    { "addOver", 20, 0 },
    { "subPin", 21, 0 },
    { "transparent", 22, 0 },
    { "addMax", 23, 0 },
    { "subOver", 24, 0 },
    { "adMin", 25, 0 },
    { "blendClear", 26, 0 },
    { "blendSrc", 27, 0 },
    { "blendDst", 28, 0 },
    { "blendSrcOver", 29, 0 },
    { "blendDstOver", 30, 0 },
    { "blendSrcIn", 31, 0 },
    { "blendDstIn", 32, 0 },
    { "blendSrcOut", 33, 0 },
    { "blendDstOut", 34, 0 },
    { "blendSrcAtop", 35, 0 },
    { "blendDstAtop", 36, 0 },
    { "blendXor", 37, 0 },
    { "blendPlus", 38, 0 },
    { "blendMultiply", 39, 0 },
    { "blendScreen", 40, 0 },
    { "blendOverlay", 41, 0 },
    { "blendDarken", 42, 0 },
    { "blendLighten", 43, 0 },
    { "blendDodge", 44, 0 },
    { "blendBurn", 45, 0 },
    { "blendHardLight", 46, 0 },
    { "blendSoftLight", 47, 0 },
    { "blendDifference", 48, 0 },
    { "blendExclusion", 49, 0 },
};
const QVEnumEntry kEncodingEntries[] = {
    { "native", 0, 1 },
    { "unicode", 1, 1 },
};
// The value 0, written as empty text, means that the object sets no theme of its own.
// GetEffectiveTheme passes over such objects, and falls back to 1, "native", when no owner sets
// one either.
const QVEnumEntry kThemeEntries[] = {
    { "", 0, 0 },
    { "native", 1, 0 },
    { "legacy", 2, 0 },
};
// The position of an entry is not its value: "scrollbar" is the seventeenth entry, at index 16,
// but has the value 17, and "richtext" with 16 comes near the end. Code that uses this table has
// to search it by value and cannot index it.
const QVEnumEntry kControlTypeEntries[] = {
    { "", 0, 0 },
    { "button", 1, 0 },
    { "checkbox", 2, 0 },
    { "radiobutton", 3, 0 },
    { "tabbutton", 4, 0 },
    { "tabpane", 5, 0 },
    { "label", 6, 0 },
    { "inputfield", 7, 0 },
    { "list", 8, 0 },
    { "menu", 9, 0 },
    { "menuitem", 10, 0 },
    { "optionmenu", 11, 0 },
    { "pulldownmenu", 12, 0 },
    { "combobox", 13, 0 },
    { "popupmenu", 14, 0 },
    { "progressbar", 15, 0 },
    { "scrollbar", 17, 0 },
    { "slider", 18, 0 },
    { "spinarrows", 19, 0 },
    { "window", 21, 0 },
    { "messagebox", 22, 0 },
    { "richtext", 16, 0 },
    { "tooltip", 20, 0 },
};
// The first, second and fourth values are the ones GetScriptStatus answers, through the constants
// near the top.
const QVEnumEntry kScriptStatusEntries[] = {
    { "compiled", 0, 0 },
    { "uncompiled", 1, 0 },
    { "warning", 2, 0 },
    { "error", 3, 0 },
};

// The length is taken from the array's type, so a descriptor's count follows its table when an
// entry is added, and passing a pointer in place of an array does not compile.
template <size_t N> constexpr uint32_t CountOf(const QVEnumEntry (&)[N])
{
    return uint32_t(N);
}

} // namespace

const QVEnumDescriptor kQVTextAlignType
    = { "Interface.TextAlign", CountOf(kTextAlignEntries), kTextAlignEntries };
const QVEnumDescriptor kQVInkNamesType
    = { "Interface.InkNames", CountOf(kInkEntries), kInkEntries };
const QVEnumDescriptor kQVEncodingType
    = { "Interface.Encoding", CountOf(kEncodingEntries), kEncodingEntries };
const QVEnumDescriptor kQVThemeType = { "Interface.Theme", CountOf(kThemeEntries), kThemeEntries };
const QVEnumDescriptor kQVControlTypeType
    = { "Interface.ControlType", CountOf(kControlTypeEntries), kControlTypeEntries };
const QVEnumDescriptor kQVScriptStatusType
    = { "Interface.ScriptStatus", CountOf(kScriptStatusEntries), kScriptStatusEntries };

namespace {

// -- Identity and names.

// A stack's id is its id counter: the id its newest object took.
void GetId(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The shortId row shares this getter and SetId with the id row, so both behave the same.
    QVObject& object = Of(target);
    r_value = object.GetType() == kQVObjectTypeStack ? static_cast<QVStack&>(object).GetIdCounter()
                                                     : object.GetId();
}

// A new id must be free in the stack; the stack's counter moves past it.
void SetId(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    QVObject& object = Of(target);
    uint32_t old_id = object.GetId();
    // Three cases end quietly, with no error and no message: the id is already the object's, the
    // id is 0, or the object has no owner and so no stack in which the id could be checked.
    if (value == old_id || value == 0 || object.GetParent() == nullptr) return;
    auto* stack = static_cast<QVStack*>(object.GetStackObject());
    if (stack != nullptr) {
        // The counter is treated as the highest id in use, so a value above it is free without a
        // search and just becomes the new counter. With the counter at 1010, asking for 1020 moves
        // it to 1020, while asking for 1005 goes through the search for a control or card that has
        // it.
        if (value > stack->GetIdCounter()) {
            stack->SetIdCounter(value);
        } else if (stack->FindControlById(kQVObjectTypeAnyControl, value) != nullptr
            || stack->FindCardById(value) != nullptr) {
            // The error is thrown before anything about the object has changed, so a refused id
            // leaves the old one in place.
            context.ThrowWithNumber(kQVExecErrorIdInUse, value);
            return;
        }
    }
    // FIXME: the references cards keep to their objects' ids follow the id
    // with the cards' object lists.
    object.SetId(context, target.partId, value);
    // Both slots start as null so that the failure path below can release just the numbers that
    // were made, whichever of the two creations failed.
    QVNumberRef numbers[2] = { nullptr, nullptr };
    if (!QVNumberCreateWithUnsignedInteger(old_id, &numbers[0])
        || !QVNumberCreateWithUnsignedInteger(value, &numbers[1])) {
        for (QVNumberRef number : numbers)
            if (number != nullptr) QVValueRelease(number);
        // By this point the new id is already set, so running out of memory here costs the
        // idChanged message and not the change itself.
        context.ThrowOutOfMemory();
        return;
    }
    // The message takes the old id first and the new id second, as a chain of two parameters built
    // in local storage.
    QVParameter parameters[2];
    parameters[0].SetValue(numbers[0]);
    parameters[0].SetNext(&parameters[1]);
    parameters[1].SetValue(numbers[1]);
    object.Message(QVNAME("idChanged"), &parameters[0], QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    // The parameters are local to this function, so the link between them is undone before they go
    // out of scope. The numbers are released after the message, since the parameters refer to them
    // while it is handled.
    parameters[0].SetNext(nullptr);
    for (QVNumberRef number : numbers) QVValueRelease(number);
}

template <uint32_t Form>
void GetNameForm(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The long forms name the card the part id selects.
    bool with_part = Form == kQVNameFormLongName || Form == kQVNameFormLongId;
    // The short, abbreviated and plain forms are asked for with part 0, so they read the same
    // whichever card the target selects.
    if (!Of(target).GetNameProperty(Form, with_part ? target.partId : 0, r_value))
        context.ThrowOutOfMemory();
}

// A name keeps one line: each line feed becomes "_".
void SetName(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    // The caller's string is not touched: the replacement is made in a mutable copy, which is then
    // given up to the new name. A value of "a", a line feed and "b" becomes the name "a_b".
    QVAutoString text;
    QVAutoName name;
    if (!QVStringMutableCopy(value, text.Out())
        || !QVStringFindAndReplaceChar(text, '\n', '_', kQVStringCompareExact)
        || !QVNameCreateAndRelease(text.Take(), name.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    QVObject& object = Of(target);
    // An object without a name holds null, which is compared and reported as the empty name.
    // Setting an empty name on such an object is therefore no change and sends no message.
    QVNameRef lent_name = object.GetName() != nullptr ? object.GetName() : kQVEmptyName;
    // The comparison is exact, so changing only the case, from "Total" to "total", counts as a new
    // name and sends nameChanged.
    if (QVNameIsEqualTo(lent_name, name, kQVStringCompareExact)) return;
    // The old name is retained here because the object may drop its own reference to it in
    // SetName, while the message sent afterwards still has to carry it.
    QVAutoName old_name = QVAutoName::Retained(lent_name);
    // The name goes through the object's own setter, so a class can override what is stored. The
    // message is sent after that call and carries the cleaned name made above.
    object.SetName(context, target.partId, name);
    QVParameter parameters[2];
    parameters[0].SetValue(old_name);
    parameters[0].SetNext(&parameters[1]);
    parameters[1].SetValue(name);
    object.Message(QVNAME("nameChanged"), &parameters[0], QVMessageDefaults::Change,
        QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    parameters[0].SetNext(nullptr);
}

void GetAltId(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = Of(target).GetAltId();
}

void SetAltId(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    Of(target).SetAltIdValue(uint16_t(value));
}

// -- The script.

void GetScript(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    AnswerString(Of(target).GetScript(), r_value);
}

void SetScript(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVObject& object = Of(target);
    // Replacing the script frees what was compiled from the old one, so this test has to come
    // before the first change. It also covers a script that tries to replace itself.
    if (object.GetScriptDepth() > 0) {
        context.Throw(kQVExecErrorScriptRunning);
        return;
    }
    uint32_t length = QVStringGetLength(value);
    // An empty script is stored as it is and nothing is parsed. The early return also keeps the
    // length - 1 below from going under zero.
    if (length == 0) {
        object.SetScriptValue(kQVEmptyString);
        return;
    }
    // The stored script ends with a line feed: one is added to the copy when the value has none,
    // so a script whose last line is "end x" without a line feed is stored with one. The value
    // passed in stays as it was.
    QVAutoString text;
    if (!QVStringMutableCopy(value, text.Out())
        || (QVStringGetCharAtIndex(value, length - 1) != '\n' && !QVStringAppendChar(text, '\n'))) {
        context.ThrowOutOfMemory();
        return;
    }
    object.SetScriptValue(text);
    // The local reference is given up before the parse, as the object now has the text.
    text.Reset();
    // An object whose id is 0 keeps its new script but is not parsed now.
    if (object.GetId() == 0) return;
    // The parse is forced, because a handler list left from the old script would otherwise count
    // as good enough. Errors are collected quietly in the shared list from QVParseErrors rather
    // than thrown.
    object.ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::Always);
    // A script that does not parse is still stored, and the setting succeeds. The errors reach the
    // caller through the result, and an empty result tells it that the parse went well.
    if (QVParseErrors().GetCount() == 0) {
        context.ClearResult();
        return;
    }
    QVAutoString errors;
    if (QVParseErrors().CopyText(errors.Out())) context.SetResult(errors);
    // The error list is shared by all parses, so it is emptied once its text has been taken.
    // Errors left in it would be counted against the next script that is set.
    QVParseErrors().Clear();
}

void GetScriptStatus(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    const QVObject& object = Of(target);
    // The failed-parse bit is asked first, so a script that did not parse reads as an error and
    // not as uncompiled even when it has no handler list. An object with no script at all falls
    // through to the last case and reads as compiled.
    if ((object.GetHandlerBits() & kHandlerBitParseFailed) != 0)
        r_value = kScriptError;
    else if (object.GetHandlerList() == nullptr && Flag(target, kQVObjectFlagHasScript))
        r_value = kScriptUncompiled;
    else
        r_value = kScriptCompiled;
}

// -- Layer and number: a control's place on a card, the stack's current
// card or the card the part id names.

QVCard* CardOfPart(const QVObject& object, uint32_t part)
{
    // Null means that the object belongs to no stack, or that the stack has no current card.
    // GetLayer and SetLayer turn that into an error, and so does GetNumber.
    QVStack* stack = QVStackOf(object);
    if (stack == nullptr) return nullptr;
    // A part of 0 means that no card was named. An id that matches no card of the stack is not an
    // error either: the search falls through to the current card.
    if (part != 0) {
        if (QVCard* card = stack->FindCardById(part)) return card;
    }
    return stack->GetCurrentCard();
}

void GetLayer(QVExecContext& context, const QVPropertyTarget& target, void* r_value)
{
    // The answer is the control's position on the card with no limit on type or card layer, which
    // is what the "any" type and the 0 passed below ask for. GetNumber makes the same call with
    // narrower limits.
    QVObject& object = Of(target);
    QVCard* card = CardOfPart(object, target.partId);
    QVControl* control = QVControlOf(&object);
    if (card == nullptr) {
        context.Throw(kQVExecErrorNoCard);
        return;
    }
    *static_cast<uint32_t*>(r_value)
        = control != nullptr ? card->GetControlPosition(*control, kQVObjectTypeAnyControl, 0) : 0;
}

void SetLayer(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    QVObject& object = Of(target);
    QVCard* card = CardOfPart(object, target.partId);
    // The layer arrives as 32 bits and is limited to the top layer before it is cut to 16. With
    // 70000 the limit gives 32767, the top, while cutting alone would give 70000 - 65536 = 4464, a
    // place somewhere in the middle.
    uint32_t layer = *static_cast<const uint32_t*>(value);
    if (card == nullptr || object.GetParent() == nullptr
        || !card->InsertObjectAtLayer(&object, uint16_t(std::min<uint32_t>(layer, kLayerTop)))) {
        // One error covers the three ways to fail: no card to place the object on, an object with
        // no owner, and a card that refused the insertion.
        context.Throw(kQVExecErrorLayerRefused);
        return;
    }
    // The area is redrawn together with the handles, since a selected control may have handles
    // drawn outside its own rectangle.
    if (QVControl* control = QVControlOf(&object)) control->InvalidateWithHandles(control->GetRect());
}

// The control's place among the card's controls of its own type; with the
// stack's card and background addressing, among the card's or the
// background's only.
void GetNumber(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value)
{
    QVObject& object = Of(target);
    QVCard* card = CardOfPart(object, target.partId);
    QVControl* control = QVControlOf(&object);
    // Set before the tests because both early exits leave it as the answer. An object that is not
    // a control reads 0 with no error, and only a missing card throws.
    r_value = 0;
    if (card == nullptr || control == nullptr) {
        if (card == nullptr) context.Throw(kQVExecErrorNoCard);
        return;
    }
    QVStack* stack = QVStackOf(object);
    // With 0 the card counts all of its controls of this type. The addressing mode below replaces
    // it by the card's or the background's layer, chosen by whether the control's owner is a card.
    uint32_t layer = 0;
    if (stack != nullptr && stack->IsHCAddressing()) {
        const QVObject* owner = object.GetParent();
        layer = owner != nullptr && owner->GetType() == kQVObjectTypeCard ? kQVCardLayerCard : kQVCardLayerBackground;
    }
    r_value = card->GetControlPosition(*control, object.GetType(), layer);
}

// -- The behaviour: a button or stack whose script handles messages for the
// object after its own.

void GetBehavior(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    // For an optional property the getter receives a pointer to storage: writing through it gives
    // a value, and setting the pointer itself to null says that the property is unset.
    QVParentScript* entry = Of(target).GetBehaviorParentScript();
    if (entry == nullptr) {
        r_value = nullptr;
        return;
    }
    // The text is built from the stack name and object id kept in the entry, so the behaviour
    // object itself is not needed for it. An id of 0 stands for the stack as a whole. Id 1003 in a
    // stack "Lib" reads as: button id 1003 of stack "Lib".
    QVStringRef stack = QVNameGetString(entry->GetStackName());
    bool made = entry->GetObjectId() != 0
        ? QVStringFormat(r_value, "button id %u of stack \"%@\"", entry->GetObjectId(), stack)
        : QVStringFormat(r_value, "stack \"%@\"", stack);
    if (!made) context.ThrowOutOfMemory();
}

// The object a reference's text names, or null when it is no reference or
// names nothing.
QVObject* ObjectOfReference(QVExecContext& context, QVStringRef text)
{
    // Both outputs start empty, and the object is answered only when the text was resolved, so a
    // half-finished lookup does not get through.
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    QVChunk reference;
    bool found = QVChunk::ResolveObjectText(context, text, reference, object, part_id);
    // A lookup that fails may leave an error status behind. It is put back to normal so that the
    // caller can decide what an unresolved reference means, and throw an error of its own.
    context.SetStatus(kQVExecStatusNormal);
    return found ? object : nullptr;
}

// Whether the object is the candidate or lies on the candidate's chain of
// behaviours.
bool InBehaviorChain(const QVObject& object, const QVObject* candidate)
{
    // The walk starts at the candidate and follows each object's behaviour. If B already has A as
    // its behaviour, asking about A with candidate B finds B at step 0 and A at step 1, so giving
    // B to A would close a circle. The object itself as candidate is found at step 0. The step
    // limit makes the walk end even on links that loop.
    for (uint32_t step = 0; candidate != nullptr && step < kMaxBehaviorChain; step++) {
        if (candidate == &object) return true;
        QVParentScript* entry = candidate->GetBehaviorParentScript();
        candidate = entry != nullptr ? entry->GetObject() : nullptr;
    }
    return false;
}

void SetBehavior(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value)
{
    QVObject& object = Of(target);
    // An entry can exist while its object cannot be reached, so the current behaviour may be null
    // in both cases, and the running test has to allow for that.
    QVParentScript* entry = object.GetBehaviorParentScript();
    QVObject* current = entry != nullptr ? entry->GetObject() : nullptr;
    // It is the behaviour's script that matters here and not the object's own: its handlers may be
    // running for this very object.
    bool running = current != nullptr && current->GetScriptDepth() > 0;
    // An unset value and an empty text both mean to remove the behaviour, which is refused while
    // one of its handlers runs.
    if (value == nullptr || QVStringGetLength(*value) == 0) {
        if (running) return context.Throw(kQVExecErrorBehaviorRunning);
        object.ClearBehavior();
        return;
    }
    QVObject* behavior = ObjectOfReference(context, *value);
    // Setting the behaviour that is already in place changes nothing. This is asked before the
    // running test, so it is accepted even while the behaviour's handlers run.
    if (behavior == current) return;
    if (running) return context.Throw(kQVExecErrorBehaviorRunning);
    if (behavior == nullptr
        || (behavior->GetType() != kQVObjectTypeButton && behavior->GetType() != kQVObjectTypeStack))
        return context.Throw(kQVExecErrorBadBehavior);
    // This needs a behaviour that resolved and has an allowed type, so it comes last of the
    // checks. Without it a message passed up the chain of behaviours could come back to the object
    // without end.
    if (InBehaviorChain(object, behavior)) return context.Throw(kQVExecErrorBehaviorCycle);
    // All checks are done by now, so a failure here comes from storing the behaviour, and only the
    // status is marked.
    if (!object.SetBehaviorObject(*behavior)) context.SetStatus(kQVExecStatusError);
}

// The long ids of the objects that use this one as their behaviour,
// indexed from 1; an empty array when none does.
void GetBehaviorUses(QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value)
{
    // The lookup goes from the behaviour to its shared entry, the reverse of GetBehavior. No entry
    // for this object means that no object uses it, which is a normal answer.
    QVParentScript* entry = QVParentScriptFindByObject(&Of(target));
    bool made = entry != nullptr ? entry->ListUsers(r_value) : QVArrayCreateMutable(&r_value);
    if (!made) context.ThrowOutOfMemory();
}

// -- The handlers available to an object.

// Appends the object's handler descriptions, a line each, to the lines.
bool AppendHandlerLines(const QVObject& object, QVPrivateHandlers privates, QVHandlerListObject name,
    std::vector<QVStringRef>& r_lines)
{
    const QVScriptHandlerList* handlers = object.GetHandlerList();
    // No handler list means that the script is not parsed or there is none. The object then adds
    // nothing, which is a success, so the walk over a message path goes on.
    if (handlers == nullptr) return true;
    QVStringRef text = nullptr;
    if (!handlers->ListHandlers(privates, name, text)) return false;
    uint32_t length = QVStringGetLength(text);
    bool ok = true;
    // The text is cut at its line feeds. For "a", a line feed and "bc", length 4, the first pass
    // takes 0 to 1, the next starts at 2, finds no line feed and takes the rest up to 4, and start
    // becomes 5, which ends the loop. A line feed at the very end adds no empty line.
    for (uint32_t start = 0; ok && start < length;) {
        uint32_t end = length;
        if (!QVStringFirstIndexOfChar(text, '\n', start, kQVStringCompareExact, &end)) end = length;
        QVStringRef line = nullptr;
        ok = QVStringCopySubstring(text, QVRangeMake(start, end - start), &line);
        // The vector now owns this reference. Lines added before a failure stay in it, and the
        // caller releases them.
        if (ok) r_lines.push_back(line);
        start = end + 1;
    }
    QVValueRelease(text);
    return ok;
}

// The object's own handlers, its private ones too; the effective form's,
// those of every object on its message path whose script is parsed, each
// object's first line ending with its long id (private handlers only the
// object's own).
template <bool Effective>
void GetAvailableHandlers(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    QVStringRef*& r_elements)
{
    QVObject& object = Of(target);
    std::vector<QVStringRef> lines;
    bool ok = true;
    if (!Effective) {
        // The object's own script is brought up to date first, so the plain form can answer even
        // for a script that was not used yet. The effective form below reads the handler lists as
        // they stand.
        object.ParseScript(QVScriptErrorReport::Quiet, QVScriptRecompile::IfNeeded);
        ok = AppendHandlerLines(object, QVPrivateHandlers::Include, QVHandlerListObject::Omit, lines);
    } else {
        QVMessagePathList path;
        QVObjectBuildMessagePath(object, path);
        for (QVObject* step : path.GetObjects()) {
            if (!ok) break;
            // The steps of the path are compared by address: only the object asked about shows its
            // private handlers, as handlers private to other scripts cannot be called from here.
            QVPrivateHandlers privates = step == &object ? QVPrivateHandlers::Include : QVPrivateHandlers::Skip;
            ok = AppendHandlerLines(*step, privates, QVHandlerListObject::OnFirstLine, lines);
        }
    }
    // The outputs are cleared before the allocation, so an object without handlers answers zero
    // lines and a null array, and a failure leaves the same.
    r_count = 0;
    r_elements = nullptr;
    if (ok && !lines.empty()
        && !QVMemoryNewArray(uint32_t(lines.size()), sizeof(QVStringRef), reinterpret_cast<void**>(&r_elements)))
        ok = false;
    if (!ok) {
        // Nothing was handed over yet, so every line collected so far is released here.
        for (QVStringRef line : lines) QVValueRelease(line);
        context.ThrowOutOfMemory();
        return;
    }
    // The references move from the vector into the array without another retain. From here on they
    // belong to the answer, so they must not be released in this function.
    for (QVStringRef line : lines) r_elements[r_count++] = line;
}

// The handler kind a variables key's first letter names.
uint32_t HandlerKindOfLetter(QVChar letter)
{
    // Only this one letter counts, in either case, so "g", "get" and "getProp" all mean the same
    // kind. A letter that is not listed, "m" among them, means a message handler.
    switch (letter) {
    case 'A': case 'a': return kQVHandlerKindAfter;
    case 'B': case 'b': return kQVHandlerKindBefore;
    case 'F': case 'f': return kQVHandlerKindFunction;
    case 'G': case 'g': return kQVHandlerKindGetProp;
    case 'S': case 's': return kQVHandlerKindSetProp;
    default: return kQVHandlerKindMessage;
    }
}

// Joins the lists with line feeds into the answer.
bool JoinLines(std::initializer_list<QVStringRef> lists, QVStringRef& r_value)
{
    QVStringRef text = nullptr;
    // The lists are joined in a string of its own, and the answer is written only once all of them
    // are in. On failure the partial text is released and r_value is left alone.
    if (!QVStringCreateMutable(0, &text)) return false;
    bool first = true;
    for (QVStringRef list : lists) {
        if (!QVScriptAppendLine(text, list, first)) {
            QVValueRelease(text);
            return false;
        }
        // The flag tells QVScriptAppendLine that this is the opening line, so it has to be cleared
        // after the first list.
        first = false;
    }
    r_value = text;
    return true;
}

// Without a key, the script's locals and the globals it declares, a line
// each; with "kind,handler", that handler's parameters, locals and
// globals. Empty while the script is not compiled, and for a key without a
// comma or naming no handler.
void GetAvailableVariables(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVScriptHandlerList* handlers = Of(target).GetHandlerList();
    QVAutoString lists[3];
    // Two results are tracked: ok turns false when memory runs out, and answered tells whether
    // r_value was filled. A key that matches nothing leaves ok true and answered false, and gets
    // the empty string at the end.
    bool ok = true;
    bool answered = false;
    if (handlers != nullptr && target.key == nullptr) {
        ok = handlers->ListLocalNames(lists[0].Out()) && handlers->ListGlobalNames(lists[1].Out())
            && JoinLines({ lists[0], lists[1] }, r_value);
        answered = ok;
    } else if (handlers != nullptr) {
        QVStringRef key = QVNameGetString(target.key);
        uint32_t comma = 0;
        QVScriptHandler* handler = nullptr;
        // The search for the comma runs only on a key that has text, which also means that
        // character 0, read below for the kind, exists.
        if (QVStringGetLength(key) > 0
            && QVStringFirstIndexOfChar(key, ',', 0, kQVStringCompareExact, &comma)) {
            QVAutoString text;
            QVAutoName name;
            // The name is what follows the comma. In "m,mouseUp", 9 characters with the comma at
            // 1, the range starts at 2 and has 9 - 1 - 1 = 7 characters, "mouseUp". The kind comes
            // from the first letter, here a message.
            ok = QVStringCopySubstring(
                     key, QVRangeMake(comma + 1, QVStringGetLength(key) - comma - 1), text.Out())
                && QVNameCreate(text, name.Out());
            if (ok)
                handlers->FindHandler(
                    HandlerKindOfLetter(QVStringGetCharAtIndex(key, 0)), name, handler);
        }
        // The lookup's own answer is not used: a handler pointer that is still null is what stands
        // for a handler that was not found.
        if (ok && handler != nullptr) {
            ok = handler->ListParameterNames(lists[0].Out())
                && handler->ListLocalNames(lists[1].Out())
                && handler->ListGlobalNames(lists[2].Out())
                && JoinLines({ lists[0], lists[1], lists[2] }, r_value);
            answered = ok;
        }
    }
    if (!ok) {
        context.ThrowOutOfMemory();
        return;
    }
    if (!answered) AnswerString(kQVEmptyString, r_value);
}

// -- Owner names: unset once the owner is gone.

template <uint32_t Form>
void GetOwnerForm(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    // An object that is not placed has no owner. Nulling the pointer reports the property as
    // unset, which a script can tell from an owner with an empty name.
    QVObject* owner = Of(target).GetParent();
    if (owner == nullptr) {
        r_value = nullptr;
        return;
    }
    // Only the long form gets the part id, as it is the one that spells out the card.
    uint32_t part = Form == kQVNameFormLongName ? target.partId : 0;
    if (!owner->GetNameProperty(Form, part, *r_value)) context.ThrowOutOfMemory();
}

// -- Flags.

template <uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = Flag(target, Bits);
}

template <uint32_t Bits> void GetNotFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // Used where the flag stores the opposite of the property: "enabled" is read from the disabled
    // flag.
    r_value = !Flag(target, Bits);
}

void SetLockLocation(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    // This flag is changed directly on the object, with no overridable setter and no part id in
    // between.
    Of(target).ChangeFlag(value, kQVObjectFlagLockLocation);
}

// Each use makes an accessor with the signature the table needs that passes the value and part id
// on to the object's setter of the same name. The setters are the object's virtual ones, so a
// class changes the behaviour of a row by overriding its setter.
#define QV_BOOL_SETTER(Name)                                                                       \
    void Set##Name(QVExecContext& context, const QVPropertyTarget& target, bool value)             \
    {                                                                                              \
        Of(target).Set##Name(context, target.partId, value);                                       \
    }
QV_BOOL_SETTER(ShowBorder)
QV_BOOL_SETTER(ShowFocusBorder)
QV_BOOL_SETTER(Opaque)
QV_BOOL_SETTER(ThreeD)
QV_BOOL_SETTER(Visible)
QV_BOOL_SETTER(Invisible)
QV_BOOL_SETTER(Enabled)
QV_BOOL_SETTER(Disabled)
QV_BOOL_SETTER(CantSelect)
#undef QV_BOOL_SETTER

void GetShowFocusBorder(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // The look flag stores that the border is hidden, so the property is true while the bit is
    // clear, and an object with no look flags set shows its focus border.
    r_value = (Of(target).GetLookFlags() & kQVLookFlagFocusBorderHidden) == 0;
}

void GetVisible(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // The argument picks between the object's own setting and the effective state. The invisible
    // rows make the same two calls and turn the answer round.
    r_value = Of(target).IsVisible(false);
}

void GetEffectiveVisible(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = Of(target).IsVisible(true);
}

void GetInvisible(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = !Of(target).IsVisible(false);
}

void GetEffectiveInvisible(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = !Of(target).IsVisible(true);
}

void GetSelected(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (Of(target).GetStateFlags() & kQVObjectStateSelected) != 0;
}

void SetTraversalOn(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVObject& object = Of(target);
    // A false answer from ChangeFlag ends the work here. Otherwise turning traversal off also
    // drops the key-focus bit, so an object that can no longer take the focus does not go on
    // claiming it. Turning it on gives no focus.
    if (!object.ChangeFlag(value, kQVObjectFlagTraversalOn)) return;
    // The key-focus bit lives in the state word; the look flags are not
    // touched (their bit 0x10 is another thing).
    if (!value) object.SetExtraFlag(false, kQVObjectStateKeyFocus);
}

void GetCantSelect(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (Of(target).GetLookFlags() & kQVLookFlagCantSelect) != 0;
}

void GetEffectiveCantSelect(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // The object's own flag counts whatever its type is. Owners count only from the first
    // container type on, and an owner with a lower type is stepped over while the climb goes on
    // above it.
    for (const QVObject* object = &Of(target); object != nullptr; object = object->GetParent()) {
        bool counts = object == &Of(target) || object->GetType() >= kFirstCantSelectContainer;
        if (counts && (object->GetLookFlags() & kQVLookFlagCantSelect) != 0) {
            r_value = true;
            return;
        }
    }
    r_value = false;
}

// -- Small fields.

void GetBorderWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    // The lineSize, penWidth and penHeight rows use this getter and SetBorderWidth too, so the
    // four properties share one stored value, and setting one of them changes them all.
    r_value = Of(target).GetBorderWidthValue();
}

void SetBorderWidth(QVExecContext& context, const QVPropertyTarget& target, uint16_t value)
{
    Of(target).SetBorderWidth(context, target.partId, value);
}

// The shadow reads as a flag even after it was set to a number. The distance is a property of its
// own, shadowOffset.
void GetShadow(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    *static_cast<QVObjectShadow*>(r_value) = { true, int16_t(Flag(target, kQVObjectFlagShadow)) };
}

void SetShadow(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    Of(target).SetShadow(context, target.partId, *static_cast<const QVObjectShadow*>(value));
}

void GetShadowOffset(QVExecContext&, const QVPropertyTarget& target, int16_t& r_value)
{
    r_value = Of(target).GetShadowOffset();
}

void SetShadowOffset(QVExecContext&, const QVPropertyTarget& target, int16_t value)
{
    Of(target).SetShadowOffsetValue(int8_t(value));
}

void GetInk(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = Of(target).GetInkValue();
}

void SetInk(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    Of(target).SetInk(context, target.partId, value);
}

void GetBlendLevel(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    // The object stores the opposite of what scripts see: a stored 30 reads as 70, and a stored 0
    // as 100. The setter passes the script's value on, so turning it round is left to the object.
    r_value = uint16_t(100 - Of(target).GetBlendLevelByte());
}

void SetBlendLevel(QVExecContext& context, const QVPropertyTarget& target, uint16_t value)
{
    Of(target).SetBlendLevel(context, target.partId, value);
}

void GetEncoding(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The two results are the values of "native" and "unicode" in kEncodingEntries.
    r_value = (Of(target).GetFontFlags() & kFontFlagUnicode) != 0 ? 1 : 0;
}

// -- Text attributes.

void GetTextHeight(QVExecContext&, const QVPropertyTarget& target, uint16_t*& r_value)
{
    uint16_t height = Of(target).GetTextHeightValue();
    // A stored height of 0 means that none was set, so it is reported as unset and not as the
    // number 0.
    if (height == 0)
        r_value = nullptr;
    else
        *r_value = height;
}

void GetEffectiveTextHeight(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    // A set height wins. Otherwise the height follows the effective text size, so it changes with
    // a size inherited from an owner: size 12 gives a height of 16.
    uint16_t height = Of(target).GetTextHeightValue();
    r_value = height != 0
        ? height
        : uint16_t(Of(target).GetEffectiveTextSize() * kTextHeightNumerator / kTextHeightDenominator);
}

void SetTextHeight(QVExecContext& context, const QVPropertyTarget& target, const uint16_t* value)
{
    // The object's setter takes a pointer to 32 bits while the property holds 16, so the value is
    // widened into a local first. Null is passed on as null, which removes the height, and 0 is
    // just a filler in that case.
    uint32_t height = value != nullptr ? *value : 0;
    Of(target).SetTextHeight(context, target.partId, value != nullptr ? &height : nullptr);
}

// The property is optional, but it does not read as unset: without alignment bits the value is 0,
// which is "left".
void GetTextAlign(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    *r_value = Of(target).GetFlags() & kQVObjectFlagAlignment;
}

void GetEffectiveTextAlign(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = Of(target).GetFlags() & kQVObjectFlagAlignment;
}

void SetTextAlign(QVExecContext&, const QVPropertyTarget& target, const uint32_t* value)
{
    QVObject& object = Of(target);
    // The old bits must go first, because the values share bits. Setting right, 1024, over a
    // centre of 512 without clearing would leave 1536, which is "justify". An unset value stops
    // after the clearing and so means left.
    object.SetFlagOff(kQVObjectFlagAlignment);
    if (value != nullptr) object.SetFlagOn(*value & kQVObjectFlagAlignment);
}

// These bits say which text attributes the object sets itself. An attribute whose bit is clear
// counts as unset, even when the attribute record holds something in that field.
constexpr uint8_t kFontFlagOwnFont = 1u << 0;
constexpr uint8_t kFontFlagOwnStyle = 1u << 1;
constexpr uint8_t kFontFlagOwnSize = 1u << 2;

bool HasOwn(const QVPropertyTarget& target, uint8_t bit)
{
    // Both tests are needed: the callers read through the attribute record as soon as this is
    // true, so a bit without a record must not count.
    return (Of(target).GetFontFlags() & bit) != 0 && Of(target).GetFontAttributes() != nullptr;
}

void GetTextFont(QVExecContext&, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    if (!HasOwn(target, kFontFlagOwnFont)) {
        r_value = nullptr;
        return;
    }
    AnswerString(QVNameGetString(Of(target).GetFontAttributes()->text_font), *r_value);
}

void GetEffectiveTextFont(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The climb through the owners happens inside the object's own GetEffectiveTextFont. A null
    // from it is answered as empty text.
    QVNameRef font = Of(target).GetEffectiveTextFont();
    AnswerString(font != nullptr ? QVNameGetString(font) : kQVEmptyString, r_value);
}

void SetTextFont(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value)
{
    // An unset value reaches the object as a null string, which is different from an empty font
    // name.
    Of(target).SetTextFont(context, target.partId, value != nullptr ? *value : nullptr);
}

void GetTextSize(QVExecContext&, const QVPropertyTarget& target, uint16_t*& r_value)
{
    if (!HasOwn(target, kFontFlagOwnSize)) {
        r_value = nullptr;
        return;
    }
    *r_value = uint16_t(Of(target).GetFontAttributes()->text_size);
}

void GetEffectiveTextSize(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = Of(target).GetEffectiveTextSize();
}

void SetTextSize(QVExecContext& context, const QVPropertyTarget& target, const uint16_t* value)
{
    uint32_t size = value != nullptr ? *value : 0;
    Of(target).SetTextSize(context, target.partId, value != nullptr ? &size : nullptr);
}

uint16_t OwnStyle(const QVPropertyTarget& target)
{
    // A result of 0 stands for no style of its own. Plain text is kQVTextStylePlain, and
    // OwnStyleOrPlain turns the one into the other.
    return HasOwn(target, kFontFlagOwnStyle) ? uint16_t(Of(target).GetFontAttributes()->text_style) : 0;
}

void GetTextStyle(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    *static_cast<uint16_t*>(r_value) = OwnStyle(target);
}

void GetEffectiveTextStyle(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    // The nearest object that sets a style decides the whole word, and styles of different levels
    // are not merged. If neither the object nor an owner sets one, the text is plain.
    for (const QVObject* object = &Of(target); object != nullptr; object = object->GetParent())
        if ((object->GetFontFlags() & kFontFlagOwnStyle) != 0 && object->GetFontAttributes() != nullptr) {
            *static_cast<uint16_t*>(r_value) = uint16_t(object->GetFontAttributes()->text_style);
            return;
        }
    *static_cast<uint16_t*>(r_value) = kQVTextStylePlain;
}

void SetTextStyle(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    uint16_t style = *static_cast<const uint16_t*>(value);
    // A style word of 0 is turned into null, which removes the object's own style so that it takes
    // its owner's again.
    Of(target).SetTextStyle(context, target.partId, style != 0 ? &style : nullptr);
}

// The array form: one style word by its code; a key that is none is error
// 346, the key its hint.
bool StyleWordOfKey(QVExecContext& context, const QVPropertyTarget& target, QVTextStyleWord& r_code)
{
    // A missing key is looked up as empty text, so the same error path deals with it.
    QVStringRef key = target.key != nullptr ? QVNameGetString(target.key) : kQVEmptyString;
    if (QVTextStyleParseWord(key, r_code)) return true;
    context.Throw(kQVExecErrorBadTextStyle, key);
    return false;
}

// The own style word, plain when the object sets none.
QVTextStyle OwnStyleOrPlain(const QVPropertyTarget& target)
{
    // Gives the element accessors a real style to start from, since a word of 0 would mean unset
    // and not plain.
    QVTextStyle style = OwnStyle(target);
    return style != 0 ? style : QVTextStyle(kQVTextStylePlain);
}

void GetTextStyleElement(QVExecContext& context, const QVPropertyTarget& target, bool& r_value)
{
    QVTextStyleWord code = QVTextStyleWord::kNone;
    QV_TRY_EXEC(StyleWordOfKey(context, target, code));
    r_value = QVTextStyleHasWord(OwnStyleOrPlain(target), code);
}

void SetTextStyleElement(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVTextStyleWord code = QVTextStyleWord::kNone;
    QV_TRY_EXEC(StyleWordOfKey(context, target, code));
    // One word is changed in a copy of the object's own style and the whole is stored again. An
    // object without a style starts from plain and not from what it inherits, so adding bold to it
    // gives bold alone, even when its owner is italic.
    QVTextStyle style = OwnStyleOrPlain(target);
    QVTextStyleSetWord(style, code, value);
    Of(target).SetTextStyle(context, target.partId, &style);
}

// -- Geometry.

QVRectangle RectOf(const QVPropertyTarget& target, bool effective)
{
    // All geometry getters read through here, and the edge and corner setters too, so they agree
    // on what plain and effective mean for a class.
    return Of(target).GetRectangle(effective);
}

template <bool Effective>
void GetRect(QVExecContext&, const QVPropertyTarget& target, QVExecRectangle& r_value)
{
    QVRectangle rect = RectOf(target, Effective);
    r_value = { rect.x, rect.y, rect.width, rect.height };
}

template <bool Effective>
void PutRect(QVExecContext& context, const QVPropertyTarget& target, const QVRectangle& rect)
{
    // Every setter that moves the object ends here. A rectangle that was read as effective must be
    // written back as effective, or the difference between the two forms would be added to the
    // position.
    if (Effective)
        Of(target).SetEffectiveRectangle(context, target.partId, rect);
    else
        Of(target).SetRectangle(context, target.partId, rect);
}

template <bool Effective>
void SetRect(QVExecContext& context, const QVPropertyTarget& target, const QVExecRectangle& value)
{
    PutRect<Effective>(context, target, { value.left, value.top, value.width, value.height });
}

enum class Edge { Left, Top, Right, Bottom };

template <Edge Which, bool Effective>
void GetEdge(QVExecContext&, const QVPropertyTarget& target, int16_t& r_value)
{
    // Right and bottom are the first coordinates outside the object: with x 10 and width 100,
    // right is 110. The sums are made as int and cut back to 16 bits.
    QVRectangle rect = RectOf(target, Effective);
    switch (Which) {
    case Edge::Left: r_value = rect.x; break;
    case Edge::Top: r_value = rect.y; break;
    case Edge::Right: r_value = int16_t(rect.x + rect.width); break;
    case Edge::Bottom: r_value = int16_t(rect.y + rect.height); break;
    }
}

template <Edge Which, bool Effective>
void SetEdge(QVExecContext& context, const QVPropertyTarget& target, int16_t value)
{
    // Setting an edge moves the object and does not resize it. With a width of 100, setting right
    // to 200 gives x = 200 - 100 = 100, and the width stays.
    QVRectangle rect = RectOf(target, Effective);
    switch (Which) {
    case Edge::Left: rect.x = value; break;
    case Edge::Top: rect.y = value; break;
    case Edge::Right: rect.x = int16_t(value - rect.width); break;
    case Edge::Bottom: rect.y = int16_t(value - rect.height); break;
    }
    PutRect<Effective>(context, target, rect);
}

template <bool Effective>
void GetWidth(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = RectOf(target, Effective).width;
}

template <bool Effective>
void GetHeight(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    r_value = RectOf(target, Effective).height;
}

template <bool Effective>
void SetWidth(QVExecContext& context, const QVPropertyTarget& target, uint16_t value)
{
    // Sizes go to setters of their own and not through PutRect, so the object decides how its
    // position follows a new size.
    if (Effective)
        Of(target).SetEffectiveWidth(context, target.partId, value);
    else
        Of(target).SetWidth(context, target.partId, value);
}

template <bool Effective>
void SetHeight(QVExecContext& context, const QVPropertyTarget& target, uint16_t value)
{
    if (Effective)
        Of(target).SetEffectiveHeight(context, target.partId, value);
    else
        Of(target).SetHeight(context, target.partId, value);
}

enum class Corner { Center, TopLeft, TopRight, BottomLeft, BottomRight };

template <Corner Which, bool Effective>
void GetCorner(QVExecContext&, const QVPropertyTarget& target, QVExecPoint& r_value)
{
    QVRectangle rect = RectOf(target, Effective);
    switch (Which) {
    case Corner::Center:
        // The shift halves the size and rounds down: x 10 and width 25 give 10 + 12 = 22.
        r_value = { int16_t(rect.x + (rect.width >> 1)), int16_t(rect.y + (rect.height >> 1)) };
        break;
    case Corner::TopLeft: r_value = { rect.x, rect.y }; break;
    case Corner::TopRight: r_value = { int16_t(rect.x + rect.width), rect.y }; break;
    case Corner::BottomLeft: r_value = { rect.x, int16_t(rect.y + rect.height) }; break;
    case Corner::BottomRight:
        r_value = { int16_t(rect.x + rect.width), int16_t(rect.y + rect.height) };
        break;
    }
}

template <Corner Which, bool Effective>
void SetCorner(QVExecContext& context, const QVPropertyTarget& target, const QVExecPoint& value)
{
    QVRectangle rect = RectOf(target, Effective);
    switch (Which) {
    case Corner::Center:
        // The half is cut in the same way as in GetCorner, so setting the centre to the value just
        // read leaves the object in place: 22 - 12 = 10. Another rounding would make objects with
        // odd sizes creep.
        rect.x = int16_t(value.x - (rect.width >> 1));
        rect.y = int16_t(value.y - (rect.height >> 1));
        break;
    case Corner::TopLeft:
        rect.x = value.x;
        rect.y = value.y;
        break;
    case Corner::TopRight:
        // The size is taken off on each side where the corner is a far edge, so the named corner
        // lands on the point and the size stays the same.
        rect.x = int16_t(value.x - rect.width);
        rect.y = value.y;
        break;
    case Corner::BottomLeft:
        rect.x = value.x;
        rect.y = int16_t(value.y - rect.height);
        break;
    case Corner::BottomRight:
        rect.x = int16_t(value.x - rect.width);
        rect.y = int16_t(value.y - rect.height);
        break;
    }
    PutRect<Effective>(context, target, rect);
}

// -- Custom property sets through the table: no key means the current set.

void GetCustomKeys(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVPropertySet* set = nullptr;
    QVNameRef name = target.key != nullptr ? target.key : kQVEmptyName;
    // Reading does not create a set: one that does not exist has no keys and answers empty text,
    // with no error.
    if (!Of(target).FindPropertySet(name, true, set)) {
        AnswerString(kQVEmptyString, r_value);
        return;
    }
    if (!set->ListKeys(r_value)) context.ThrowOutOfMemory();
}

void SetCustomKeys(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVObject& object = Of(target);
    QVNameRef name = target.key != nullptr ? target.key : kQVEmptyName;
    QVPropertySet* set = nullptr;
    // An empty list of keys empties the set. A set that does not exist is not created just to be
    // empty.
    if (QVStringGetLength(value) == 0) {
        if (object.FindPropertySet(name, true, set)) set->Clear();
        return;
    }
    // Only a list with keys in it makes the set when it is missing. Both steps can fail only for
    // lack of memory as far as the caller is told, so they share one error.
    if (!object.EnsurePropertySet(name, true, set) || !set->SetKeys(value)) context.ThrowOutOfMemory();
}

void GetCustomProperties(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    QVPropertySet* set = nullptr;
    QVNameRef name = target.key != nullptr ? target.key : kQVEmptyName;
    // A missing set reads as empty text, while an existing one reads as an array, even if it holds
    // nothing.
    if (!Of(target).FindPropertySet(name, true, set)) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    QVArrayRef array = nullptr;
    if (!set->CopyProperties(array)) {
        context.ThrowOutOfMemory();
        return;
    }
    // The array that CopyProperties made is handed over as it is, so the caller owns it and no
    // retain is needed.
    r_value = array;
}

void SetCustomProperties(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    QVObject& object = Of(target);
    QVNameRef name = target.key != nullptr ? target.key : kQVEmptyName;
    QVPropertySet* set = nullptr;
    // A value that is not an array, empty text for one, empties the set if there is one.
    if (QVValueGetTypeCode(value) != kQVValueTypeCodeArray) {
        if (object.FindPropertySet(name, true, set)) set->Clear();
        return;
    }
    if (!object.EnsurePropertySet(name, true, set)
        || !set->SetProperties(static_cast<QVArrayRef>(value)))
        context.ThrowOutOfMemory();
}

void GetCustomPropertySet(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The name of the current set, which is the one at the front of the list.
    AnswerString(QVNameGetString(Of(target).GetPropertySetName()), r_value);
}

void SetCustomPropertySet(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVObject& object = Of(target);
    QVNameRef name = nullptr;
    if (!SimpleStringToName(value, name)) {
        context.ThrowOutOfMemory();
        return;
    }
    // The slot is taken by reference, since the current set is simply the first of the list:
    // choosing a set means putting it in front. With the sets default, a and b, choosing "b" gives
    // b, default, a.
    QVPropertySet*& list = object.PropertySetsSlot();
    // An object with no sets first gets the default one, so that the list has a front to compare
    // with and the default set still exists behind the new one.
    bool made = list != nullptr || QVPropertySetCreate(kQVEmptyName, list);
    // When the wanted set is in front already, in any case of letters, nothing is done.
    if (made && !QVNameIsEqualToCaseless(list->GetName(), name)) {
        // Move the named set to the front, or make it there; whether there
        // is one is asked of the object, which indexes a long list.
        QVPropertySet* set = nullptr;
        if (object.FindPropertySet(name, false, set)) {
            // The walk keeps the address of the link to change, so taking the set out is one
            // assignment wherever it stands. It begins after the front set, whose name is already
            // known to differ.
            QVPropertySet** link = &list->NextSlot();
            while (*link != nullptr && *link != set)
                link = &(*link)->NextSlot();
            if (*link == set) *link = set->GetNext();
        } else if ((made = QVPropertySetCreate(name, set))) {
            // The index that FindPropertySet relies on has to learn about the new set, or a later
            // search could miss it.
            QVPropertySetIndexAdd(&object, set);
        }
        // Both paths meet here with a set that is in no list: one just taken out of its place, or
        // one just created.
        if (made) {
            set->NextSlot() = list;
            list = set;
        }
    }
    // The name was created for this call and is released on success and on failure alike.
    QVValueRelease(name);
    if (!made) context.ThrowOutOfMemory();
}

void GetCustomPropertySets(QVExecContext& context, const QVPropertyTarget& target,
    uint32_t& r_count, QVStringRef*& r_elements)
{
    // The sets are walked twice: once to count the named ones, so that the array has the exact
    // size, and once to fill it. Both walks must use the same test, or the array would be overrun.
    // The default set, whose name is empty, is left out.
    uint32_t count = 0;
    for (QVPropertySet* set = Of(target).GetPropertySets(); set != nullptr; set = set->GetNext())
        if (!QVNameIsEmpty(set->GetName())) count++;
    r_count = 0;
    r_elements = nullptr;
    // No named sets answer a count of 0 with a null array, and nothing is allocated.
    if (count == 0) return;
    if (!QVMemoryNewArray(count, sizeof(QVStringRef), reinterpret_cast<void**>(&r_elements))) {
        context.ThrowOutOfMemory();
        return;
    }
    for (QVPropertySet* set = Of(target).GetPropertySets(); set != nullptr; set = set->GetNext())
        if (!QVNameIsEmpty(set->GetName()))
            r_elements[r_count++]
                = static_cast<QVStringRef>(QVValueRetain(QVNameGetString(set->GetName())));
}

void SetCustomPropertySets(QVExecContext& context, const QVPropertyTarget& target, uint32_t count,
    const QVStringRef* elements)
{
    QVObject& object = Of(target);
    // The index goes first, since the list it describes is about to be taken apart and some of the
    // sets freed.
    QVPropertySetIndexDrop(&object);
    QVPropertySet*& list = object.PropertySetsSlot();
    // Take the old list apart; the default set keeps its place in front.
    QVPropertySet* old = list;
    // From here the object has no sets until the list is built up again, and the old chain is
    // reachable only through this local.
    list = nullptr;
    QVPropertySet* kept_default = nullptr;
    // Working with the address of the link lets the default set be taken out from the front or the
    // middle in the same way. Afterwards old holds only the sets that have to be named again to
    // survive.
    QVPropertySet** old_link = &old;
    while (*old_link != nullptr) {
        if (QVNameIsEmpty((*old_link)->GetName())) {
            kept_default = *old_link;
            *old_link = kept_default->GetNext();
            kept_default->NextSlot() = nullptr;
            break;
        }
        old_link = &(*old_link)->NextSlot();
    }
    bool ok = true;
    // A default set is made only when there are names to put behind it. Setting an empty list on
    // an object without one leaves it with no sets at all.
    if (kept_default == nullptr && count != 0) ok = QVPropertySetCreate(kQVEmptyName, kept_default);
    list = kept_default;
    // The tail is the link that the next set goes into, so the sets keep the order in which they
    // were named. As the default set is in front, it is the current set after this.
    QVPropertySet** tail = list != nullptr ? &list->NextSlot() : &list;
    for (uint32_t index = 0; ok && index < count; index++) {
        QVNameRef name = nullptr;
        if (!SimpleStringToName(elements[index], name)) {
            ok = false;
            break;
        }
        QVPropertySet* set = nullptr;
        // A set of the same name is taken over with its contents and removed from the old chain,
        // so it is not freed below. From default, a and b, the names "b" and "c" give default, b
        // with its properties, and a new c, while a is lost.
        for (QVPropertySet** link = &old; *link != nullptr; link = &(*link)->NextSlot())
            if (QVNameIsEqualToCaseless((*link)->GetName(), name)) {
                set = *link;
                *link = set->GetNext();
                set->NextSlot() = nullptr;
                break;
            }
        if (set == nullptr && !QVPropertySetCreate(name, set)) ok = false;
        QVValueRelease(name);
        // Null here means that the creation failed. The loop ends before the tail would be written
        // with it.
        if (set == nullptr) break;
        *tail = set;
        tail = &set->NextSlot();
    }
    // What is left in the old chain was not named, so it is freed together with its properties.
    QVPropertySetFreeList(old);
    if (!ok) context.ThrowOutOfMemory();
}

// -- Theme.

void GetTheme(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = Of(target).GetThemeValue();
}

void GetEffectiveTheme(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The nearest object with a theme decides, starting with the object itself, and a theme of 0
    // passes the question on to the owner.
    for (const QVObject* object = &Of(target); object != nullptr; object = object->GetParent())
        if (object->GetThemeValue() != 0) {
            r_value = object->GetThemeValue();
            return;
        }
    // No object up to the top sets a theme, so the answer is "native" in kThemeEntries.
    r_value = 1;
}

void SetTheme(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    Of(target).SetTheme(context, target.partId, value);
}

void GetThemeClass(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The plain and the effective themeClass rows share this getter and neither has a setter.
    r_value = Of(target).GetThemeClass();
}

// Rows that read nothing and take anything: the back pen and fill.
void GetNothing(QVExecContext&, const QVPropertyTarget&, QVValueRef& r_value)
{
    // A null value is how these rows say that there is nothing to read.
    r_value = nullptr;
}

// The value is accepted and dropped, so a script that sets one of these properties gets no error.
void SetNothing(QVExecContext&, const QVPropertyTarget&, QVValueRef) { }

// -- Colours, pixels and patterns by slot.

template <uint32_t Slot, bool Effective>
void GetColor(QVExecContext& context, const QVPropertyTarget& target, void* r_value)
{
    // The slot is a template argument so that each row gets a plain function pointer, while the
    // work for the eight slots stays in one function.
    QVObjectGetColorOfSlot(context, target, Slot, Effective, r_value);
}

template <uint32_t Slot>
void SetColor(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    QVObjectSetColorOfSlot(context, target, Slot, value);
}

template <uint32_t Slot>
void GetPixel(QVExecContext& context, const QVPropertyTarget& target, uint32_t*& r_value)
{
    // The plain pixel passes the storage behind the optional pointer, and the pointer itself stays
    // set, so this property does not read as unset here.
    QVObjectGetPixelOfSlot(context, target, Slot, false, *r_value);
}

template <uint32_t Slot>
void GetEffectivePixel(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value)
{
    QVObjectGetPixelOfSlot(context, target, Slot, true, r_value);
}

template <uint32_t Slot>
void SetPixel(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    // The pointer goes on as it came, so an unset value arrives at the slot function as null.
    QVObjectSetPixelOfSlot(context, target, Slot, value);
}

template <uint32_t Slot>
void SetEffectivePixel(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    // The effective row has a value that is not optional, so its address is passed to the same
    // function. Setting the effective pixel sets the object's own one.
    QVObjectSetPixelOfSlot(context, target, Slot, &value);
}

template <uint32_t Slot, bool Effective>
void GetPattern(QVExecContext& context, const QVPropertyTarget& target, uint32_t*& r_value)
{
    // The pointer is passed by reference, so the slot function can null it to report a pattern
    // that is not set.
    QVObjectGetPatternOfSlot(context, target, Slot, Effective, r_value);
}

template <uint32_t Slot>
void SetPattern(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    QVObjectSetPatternOfSlot(context, target, Slot, value);
}

// The pen and brush patterns read 0.
void GetZeroPattern(QVExecContext&, const QVPropertyTarget&, uint32_t*& r_value)
{
    *r_value = 0;
}

template <bool Effective>
void GetColors(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The list getters have an effective form, but both rows of each list use one setter, as only
    // the object's own values can be set.
    QVObjectGetColorList(context, target, Effective, r_value);
}

template <bool Effective>
void GetPatterns(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVObjectGetPatternList(context, target, Effective, r_value);
}

// -- The rows.

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
// Named short forms that keep the rows below readable. The effective and array forms are part of
// what tells two rows of the same property apart.
constexpr auto kHasEffective = QVPropertyEffectiveForm::Yes;
constexpr auto kPlain = QVPropertyArrayForm::No;
constexpr auto kArray = QVPropertyArrayForm::Yes;
constexpr auto kLevel = kQVPropertyLevelObject;

// The base form: a property with one row, which is neither effective nor read with a key. The
// descriptor is needed only for enum and custom types and is null otherwise.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, kPlain, kLevel };
}

// A row of a property with plain and effective rows: 0 the plain, 1 the
// effective one.
constexpr QVPropertyEntry RowE(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter, const void* descriptor = nullptr)
{
    // Both rows of a pair say that an effective form exists, so the plain row alone shows that
    // there is another one to look for.
    return { id, effective, type, descriptor, getter, setter, kHasEffective, kPlain, kLevel };
}

// A row for the form with a key, as in a text style word or a named property set. The same
// property can have a row without a key as well, with the same accessors or other ones.
constexpr QVPropertyEntry RowA(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter)
{
    return { id, 0, type, nullptr, getter, setter, kNoEffective, kArray, kLevel };
}

// A row whose operations come later: its place, type and no accessors.
constexpr QVPropertyEntry Pending(uint32_t id, QVPropertyType type, uint32_t effective = 0,
    QVPropertyEffectiveForm has_effective = kNoEffective, const void* descriptor = nullptr)
{
    // Both accessors are null, so code that finds such a row has to test them before calling.
    return { id, effective, type, descriptor, nullptr, nullptr, has_effective, kPlain, kLevel };
}

using T = QVPropertyType;

// The accessors are passed as templates and filled in here, so the two rows of a pair cannot end
// up with accessors for different forms by a slip in one of them.
#define QV_GEOMETRY_ROWS(Id, Type, Getter, Setter)                                                 \
    RowE(Id, 0, Type, Getter<false>, Setter<false>), RowE(Id, 1, Type, Getter<true>, Setter<true>)
// Expands to two rows, the plain one first, which the position ranges in the table's comments
// count on.
#define QV_EDGE_ROWS(Id, Which)                                                                    \
    RowE(Id, 0, T::kQVPropertyTypeInt16, GetEdge<Which, false>, SetEdge<Which, false>),            \
        RowE(Id, 1, T::kQVPropertyTypeInt16, GetEdge<Which, true>, SetEdge<Which, true>)
#define QV_CORNER_ROWS(Id, Which)                                                                  \
    RowE(Id, 0, T::kQVPropertyTypePoint, GetCorner<Which, false>, SetCorner<Which, false>),        \
        RowE(Id, 1, T::kQVPropertyTypePoint, GetCorner<Which, true>, SetCorner<Which, true>)

// The pixel, colour and pattern rows: plain and effective rows of the eight
// pixels, then the colours and patterns with their lists (the colour and
// pattern properties come with the colour tables).
#define QV_PIXEL_ROWS(Index)                                                                       \
    RowE(kQVPropertyFirstPixel + Index, 0, T::kQVPropertyTypeOptionalUInt32, GetPixel<Index>,      \
        SetPixel<Index>),                                                                          \
        RowE(kQVPropertyFirstPixel + Index, 1, T::kQVPropertyTypeUInt32, GetEffectivePixel<Index>, \
            SetEffectivePixel<Index>)
// The property ids of the eight colours must follow each other from the fore colour in slot order,
// since the id is found by adding the slot. Both rows share the setter, so setting the effective
// colour sets the object's own.
#define QV_COLOR_ROWS(Index)                                                                       \
    RowE(kQVPropertyForeColor + Index, 0, T::kQVPropertyTypeCustom, GetColor<Index, false>,        \
        SetColor<Index>, &kQVNamedColorType),                                                      \
        RowE(kQVPropertyForeColor + Index, 1, T::kQVPropertyTypeCustom, GetColor<Index, true>,     \
            SetColor<Index>, &kQVNamedColorType)
// The same rule holds here: the pattern ids run on from the first one in slot order. The effective
// row is optional too, as there may be no pattern even after looking at the owners.
#define QV_PATTERN_ROWS(Index)                                                                     \
    RowE(kQVPropertyFirstPattern + Index, 0, T::kQVPropertyTypeOptionalUInt32,                     \
        GetPattern<Index, false>, SetPattern<Index>),                                              \
        RowE(kQVPropertyFirstPattern + Index, 1, T::kQVPropertyTypeOptionalUInt32,                 \
            GetPattern<Index, true>, SetPattern<Index>)

// The rows are found by their order, so a new one belongs in its place and the ranges in the
// comments after it move along. A null setter makes a property read-only. The pair of a property
// may differ in that: the effective textFont, textSize, textStyle and textAlign can only be read,
// while the effective textHeight can be set.
const QVPropertyEntry kObjectRows[] = {
    // 0-12: identity, names, the script.
    Row(kQVPropertyId, T::kQVPropertyTypeUInt32, GetId, SetId),
    Row(kQVPropertyShortId, T::kQVPropertyTypeUInt32, GetId, SetId),
    Row(kQVPropertyAbbreviatedId, T::kQVPropertyTypeString, GetNameForm<kQVNameFormAbbreviatedId>,
        nullptr),
    Row(kQVPropertyLongId, T::kQVPropertyTypeString, GetNameForm<kQVNameFormLongId>, nullptr),
    Row(kQVPropertyName, T::kQVPropertyTypeString, GetNameForm<kQVNameFormName>, SetName),
    Row(kQVPropertyAbbreviatedName, T::kQVPropertyTypeString,
        GetNameForm<kQVNameFormAbbreviatedName>, nullptr),
    Row(kQVPropertyShortName, T::kQVPropertyTypeString, GetNameForm<kQVNameFormShortName>, nullptr),
    Row(kQVPropertyLongName, T::kQVPropertyTypeString, GetNameForm<kQVNameFormLongName>, nullptr),
    Row(kQVPropertyAltId, T::kQVPropertyTypeUInt32, GetAltId, SetAltId),
    Row(kQVPropertyLayer, T::kQVPropertyTypeCustom, GetLayer, SetLayer, &kQVLayerType),
    Row(kQVPropertyScript, T::kQVPropertyTypeString, GetScript, SetScript),
    Row(kQVPropertyBehavior, T::kQVPropertyTypeOptionalString, GetBehavior, SetBehavior),
    Row(kQVPropertyNumber, T::kQVPropertyTypeUInt32, GetNumber, nullptr),
    // 13-28: the eight pixels.
    QV_PIXEL_ROWS(0),
    QV_PIXEL_ROWS(1),
    QV_PIXEL_ROWS(2),
    QV_PIXEL_ROWS(3),
    QV_PIXEL_ROWS(4),
    QV_PIXEL_ROWS(5),
    QV_PIXEL_ROWS(6),
    QV_PIXEL_ROWS(7),
    // 29-36: the pen and brush.
    Row(kQVPropertyPenBack, T::kQVPropertyTypeAny, GetNothing, SetNothing),
    Row(kQVPropertyFillBack, T::kQVPropertyTypeAny, GetNothing, SetNothing),
    Row(kQVPropertyPenPattern, T::kQVPropertyTypeOptionalUInt32, GetZeroPattern, SetPattern<0>),
    Row(kQVPropertyBrushPattern, T::kQVPropertyTypeOptionalUInt32, GetZeroPattern, SetPattern<0>),
    RowE(kQVPropertyPenColor, 0, T::kQVPropertyTypeCustom, GetColor<0, false>, SetColor<0>,
        &kQVNamedColorType),
    RowE(kQVPropertyPenColor, 1, T::kQVPropertyTypeCustom, GetColor<0, true>, SetColor<0>,
        &kQVNamedColorType),
    RowE(kQVPropertyBrushColor, 0, T::kQVPropertyTypeCustom, GetColor<1, false>, SetColor<1>,
        &kQVNamedColorType),
    RowE(kQVPropertyBrushColor, 1, T::kQVPropertyTypeCustom, GetColor<1, true>, SetColor<1>,
        &kQVNamedColorType),
    // 37-72: the colours, the patterns and their lists.
    QV_COLOR_ROWS(0),
    QV_COLOR_ROWS(1),
    QV_COLOR_ROWS(2),
    QV_COLOR_ROWS(3),
    QV_COLOR_ROWS(4),
    QV_COLOR_ROWS(5),
    QV_COLOR_ROWS(6),
    QV_COLOR_ROWS(7),
    QV_PATTERN_ROWS(0),
    QV_PATTERN_ROWS(1),
    QV_PATTERN_ROWS(2),
    QV_PATTERN_ROWS(3),
    QV_PATTERN_ROWS(4),
    QV_PATTERN_ROWS(5),
    QV_PATTERN_ROWS(6),
    QV_PATTERN_ROWS(7),
    RowE(kQVPropertyColors, 0, T::kQVPropertyTypeString, GetColors<false>, QVObjectSetColorList),
    RowE(kQVPropertyColors, 1, T::kQVPropertyTypeString, GetColors<true>, QVObjectSetColorList),
    RowE(kQVPropertyPatterns, 0, T::kQVPropertyTypeString, GetPatterns<false>,
        QVObjectSetPatternList),
    RowE(kQVPropertyPatterns, 1, T::kQVPropertyTypeString, GetPatterns<true>,
        QVObjectSetPatternList),
    // 73-83: text attributes.
    Row(kQVPropertyLockLocation, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagLockLocation>,
        SetLockLocation),
    RowE(kQVPropertyTextHeight, 0, T::kQVPropertyTypeOptionalUInt16, GetTextHeight, SetTextHeight),
    RowE(kQVPropertyTextHeight, 1, T::kQVPropertyTypeUInt16, GetEffectiveTextHeight, SetTextHeight),
    RowE(kQVPropertyTextAlign, 0, T::kQVPropertyTypeOptionalEnum, GetTextAlign, SetTextAlign,
        &kQVTextAlignType),
    RowE(kQVPropertyTextAlign, 1, T::kQVPropertyTypeEnum, GetEffectiveTextAlign, nullptr,
        &kQVTextAlignType),
    RowE(kQVPropertyTextFont, 0, T::kQVPropertyTypeOptionalString, GetTextFont, SetTextFont),
    RowE(kQVPropertyTextFont, 1, T::kQVPropertyTypeString, GetEffectiveTextFont, nullptr),
    RowE(kQVPropertyTextSize, 0, T::kQVPropertyTypeOptionalUInt16, GetTextSize, SetTextSize),
    RowE(kQVPropertyTextSize, 1, T::kQVPropertyTypeUInt16, GetEffectiveTextSize, nullptr),
    RowE(kQVPropertyTextStyle, 0, T::kQVPropertyTypeCustom, GetTextStyle, SetTextStyle,
        &kQVTextStyleType),
    RowE(kQVPropertyTextStyle, 1, T::kQVPropertyTypeCustom, GetEffectiveTextStyle, nullptr,
        &kQVTextStyleType),
    // 84-102: display flags and small fields.
    Row(kQVPropertyShowBorder, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagShowBorder>,
        SetShowBorder),
    Row(kQVPropertyShowFocusBorder, T::kQVPropertyTypeBool, GetShowFocusBorder, SetShowFocusBorder),
    Row(kQVPropertyBorderWidth, T::kQVPropertyTypeUInt16, GetBorderWidth, SetBorderWidth),
    Row(kQVPropertyLineSize, T::kQVPropertyTypeUInt16, GetBorderWidth, SetBorderWidth),
    Row(kQVPropertyPenWidth, T::kQVPropertyTypeUInt16, GetBorderWidth, SetBorderWidth),
    Row(kQVPropertyPenHeight, T::kQVPropertyTypeUInt16, GetBorderWidth, SetBorderWidth),
    Row(kQVPropertyOpaque, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagOpaque>, SetOpaque),
    Row(kQVPropertyFilled, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagOpaque>, SetOpaque),
    Row(kQVPropertyShadow, T::kQVPropertyTypeCustom, GetShadow, SetShadow, &kQVShadowType),
    Row(kQVPropertyShadowOffset, T::kQVPropertyTypeInt16, GetShadowOffset, SetShadowOffset),
    Row(kQVPropertyThreeD, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagThreeD>, SetThreeD),
    RowE(kQVPropertyVisible, 0, T::kQVPropertyTypeBool, GetVisible, SetVisible),
    RowE(kQVPropertyVisible, 1, T::kQVPropertyTypeBool, GetEffectiveVisible, SetVisible),
    RowE(kQVPropertyInvisible, 0, T::kQVPropertyTypeBool, GetInvisible, SetInvisible),
    RowE(kQVPropertyInvisible, 1, T::kQVPropertyTypeBool, GetEffectiveInvisible, SetInvisible),
    Row(kQVPropertyEnabled, T::kQVPropertyTypeBool, GetNotFlag<kQVObjectFlagDisabled>, SetEnabled),
    Row(kQVPropertyDisabled, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagDisabled>, SetDisabled),
    Row(kQVPropertySelected, T::kQVPropertyTypeBool, GetSelected, nullptr),
    Row(kQVPropertyTraversalOn, T::kQVPropertyTypeBool, GetFlag<kQVObjectFlagTraversalOn>,
        SetTraversalOn),
    // 103-110: owners, the properties array, custom property sets.
    Row(kQVPropertyOwner, T::kQVPropertyTypeOptionalString, GetOwnerForm<kQVNameFormName>, nullptr),
    Row(kQVPropertyShortOwner, T::kQVPropertyTypeOptionalString, GetOwnerForm<kQVNameFormShortName>,
        nullptr),
    Row(kQVPropertyAbbreviatedOwner, T::kQVPropertyTypeOptionalString,
        GetOwnerForm<kQVNameFormAbbreviatedName>, nullptr),
    Row(kQVPropertyLongOwner, T::kQVPropertyTypeOptionalString, GetOwnerForm<kQVNameFormLongName>,
        nullptr),
    RowE(kQVPropertyProperties, 0, T::kQVPropertyTypeArray, QVObjectGetPropertiesArray,
        QVObjectSetPropertiesArray),
    RowE(kQVPropertyProperties, 1, T::kQVPropertyTypeArray, QVObjectGetEffectivePropertiesArray,
        QVObjectSetPropertiesArray),
    Row(kQVPropertyCustomPropertySet, T::kQVPropertyTypeString, GetCustomPropertySet,
        SetCustomPropertySet),
    Row(kQVPropertyCustomPropertySets, T::kQVPropertyTypeStringListByLines, GetCustomPropertySets,
        SetCustomPropertySets),
    // 111-114: ink, selection, blending.
    Row(kQVPropertyInk, T::kQVPropertyTypeEnum, GetInk, SetInk, &kQVInkNamesType),
    RowE(kQVPropertyCantSelect, 0, T::kQVPropertyTypeBool, GetCantSelect, SetCantSelect),
    RowE(kQVPropertyCantSelect, 1, T::kQVPropertyTypeBool, GetEffectiveCantSelect, SetCantSelect),
    Row(kQVPropertyBlendLevel, T::kQVPropertyTypeUInt16, GetBlendLevel, SetBlendLevel),
    // 115-138: geometry, plain and effective.
    QV_CORNER_ROWS(kQVPropertyLocation, Corner::Center),
    QV_GEOMETRY_ROWS(kQVPropertyRectangle, T::kQVPropertyTypeRectangle, GetRect, SetRect),
    QV_GEOMETRY_ROWS(kQVPropertyWidth, T::kQVPropertyTypeUInt16, GetWidth, SetWidth),
    QV_GEOMETRY_ROWS(kQVPropertyHeight, T::kQVPropertyTypeUInt16, GetHeight, SetHeight),
    QV_EDGE_ROWS(kQVPropertyLeft, Edge::Left),
    QV_EDGE_ROWS(kQVPropertyRight, Edge::Right),
    QV_EDGE_ROWS(kQVPropertyBottom, Edge::Bottom),
    QV_EDGE_ROWS(kQVPropertyTop, Edge::Top),
    QV_CORNER_ROWS(kQVPropertyTopLeft, Corner::TopLeft),
    QV_CORNER_ROWS(kQVPropertyTopRight, Corner::TopRight),
    QV_CORNER_ROWS(kQVPropertyBottomLeft, Corner::BottomLeft),
    QV_CORNER_ROWS(kQVPropertyBottomRight, Corner::BottomRight),
    // 139-144: encoding, the style array row, the custom arrays.
    Row(kQVPropertyEncoding, T::kQVPropertyTypeEnum, GetEncoding, nullptr, &kQVEncodingType),
    RowA(kQVPropertyTextStyle, T::kQVPropertyTypeBool, GetTextStyleElement, SetTextStyleElement),
    RowA(kQVPropertyCustomKeys, T::kQVPropertyTypeString, GetCustomKeys, SetCustomKeys),
    RowA(kQVPropertyCustomProperties, T::kQVPropertyTypeAny, GetCustomProperties,
        SetCustomProperties),
    Row(kQVPropertyCustomProperties, T::kQVPropertyTypeAny, GetCustomProperties,
        SetCustomProperties),
    Row(kQVPropertyCustomKeys, T::kQVPropertyTypeString, GetCustomKeys, SetCustomKeys),
    // 145-156: theme, script status, developer queries.
    RowE(kQVPropertyTheme, 0, T::kQVPropertyTypeEnum, GetTheme, SetTheme, &kQVThemeType),
    RowE(kQVPropertyTheme, 1, T::kQVPropertyTypeEnum, GetEffectiveTheme, SetTheme, &kQVThemeType),
    RowE(kQVPropertyThemeClass, 0, T::kQVPropertyTypeEnum, GetThemeClass, nullptr,
        &kQVControlTypeType),
    RowE(kQVPropertyThemeClass, 1, T::kQVPropertyTypeEnum, GetThemeClass, nullptr,
        &kQVControlTypeType),
    Row(kQVPropertyScriptStatus, T::kQVPropertyTypeEnum, GetScriptStatus, nullptr,
        &kQVScriptStatusType),
    RowE(kQVPropertyAvailableHandlers, 0, T::kQVPropertyTypeStringListByLines,
        GetAvailableHandlers<false>, nullptr),
    RowE(kQVPropertyAvailableHandlers, 1, T::kQVPropertyTypeStringListByLines,
        GetAvailableHandlers<true>, nullptr),
    RowA(kQVPropertyAvailableVariables, T::kQVPropertyTypeString, GetAvailableVariables, nullptr),
    Row(kQVPropertyAvailableVariables, T::kQVPropertyTypeString, GetAvailableVariables, nullptr),
    Pending(kQVPropertyScriptDescription, T::kQVPropertyTypeAny, 0, kHasEffective),
    Pending(kQVPropertyScriptDescription, T::kQVPropertyTypeAny, 1, kHasEffective),
    Row(kQVPropertyBehaviorUses, T::kQVPropertyTypeArray, GetBehaviorUses, nullptr),
};

// A row added or removed without changing the count in the header stops the build here. Only the
// number is checked, so a row in the wrong place has to be caught by reading.
static_assert(sizeof kObjectRows / sizeof kObjectRows[0] == kQVObjectPropertyRowCount);

} // namespace

const QVPropertyTable kQVObjectPropertyTable
    = { nullptr, kQVObjectPropertyRowCount, kObjectRows };
