// The stack's property rows: flags, window decorations and style, size
// limits, identity and files, the card and substack lists, the view, and
// the decorations value type. The settings' and the family's accessors are
// in QVStackSettingsProperties.cpp.

#include "QVObjectProperties.h"

#include "QVCard.h"
#include "QVCardHistory.h"
#include "QVCardObjectRef.h"
#include "QVErrorNumbers.h"
#include "QVExternalServices.h"
#include "QVGroup.h"
#include "QVObjectRing.h"
#include "QVPropertyIds.h"
#include "QVStack.h"
#include "QVStackFileVersion.h"
#include "QVStackList.h"
#include "QVStackSettingsProperties.h"
#include "QVStackWindow.h"

#include "QVExecContext.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstring>
#include <string>

namespace {

using T = QVPropertyType;

// Flag bits of the stack that only its properties name.
enum : uint32_t {
    // These bits share the flags word with the kQVStackFlag constants, because GetFlag and
    // ChangeFlag work on the same word. A new bit here must not collide with one of those. Two of
    // the three are plain readable and settable rows, while kFlagHcStack has a getter only.
    kFlagAlwaysBuffer = 1u << 15,
    kFlagHcStack = 1u << 23,
    kFlagStartUpIconic = 1u << 26,
};

// What a stack reports of itself that it does not keep.
constexpr uint32_t kReportedSize = 10000;
// The file version every stack needs at least, and where the count starts.
constexpr uint32_t kMinimumFileVersionFloor = 7000;

// The cast is a static_cast and checks nothing, so an accessor built on it may only be reached
// through the stack's own table, with a target whose object really is a stack.
QVStack& StackOf(const QVPropertyTarget& target)
{
    return static_cast<QVStack&>(*target.object);
}

// Answers a text that may be null. The value handed out is retained, so the receiver owns one
// reference and must release it, and a null text becomes the shared empty string rather than a
// null reference.
void AnswerString(QVStringRef text, QVStringRef& r_value)
{
    r_value = static_cast<QVStringRef>(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

// -- The decorations value type.

struct Decorations {
    // False stands for the word "default": the stack then has no decorations of its own, and the
    // formatter ignores the bits.
    bool present;
    // Holds either the bits of named decorations or a number given by the script. In the second
    // case kQVDecorationNumber is set as well, and that marker decides how the value reads back.
    uint16_t bits;
    // A word that names no decoration: the setter reports it.
    bool bad;
};

// One word and the bits it stands for, used by both tables below. They differ on purpose: parsing
// "menu" sets the title bit too, while formatting tests one decoration at a time, so "menu" reads
// back as "title,menu".
struct DecorationWord {
    const char* word;
    uint16_t bits;
};

// The words as a script gives them ("menu" brings the title bar with it).
const DecorationWord kParseWords[] = {
    { "title", kQVDecorationTitle },
    { "menu", kQVDecorationTitle | kQVDecorationMenu },
    { "minimize", kQVDecorationTitle | kQVDecorationMinimize },
    { "maximize", kQVDecorationTitle | kQVDecorationMaximize },
    { "close", kQVDecorationTitle | kQVDecorationClose },
    { "metal", kQVDecorationMetal },
    { "system", kQVDecorationSystem },
    { "noshadow", kQVDecorationNoShadow },
    { "forcetaskbar", kQVDecorationForceTaskbar },
};

// The words as the property reads, in this order.
const DecorationWord kFormatWords[] = {
    { "title", kQVDecorationTitle },
    { "menu", kQVDecorationMenu },
    { "minimize", kQVDecorationMinimize },
    { "maximize", kQVDecorationMaximize },
    { "close", kQVDecorationClose },
    { "metal", kQVDecorationMetal },
    { "system", kQVDecorationSystem },
    { "noshadow", kQVDecorationNoShadow },
    { "forcetaskbar", kQVDecorationForceTaskbar },
};

// Compares the characters from start up to, but not including, end with a word, ignoring case. The
// length test comes first, so a mere prefix such as "min" does not match "minimize".
bool WordEquals(QVStringRef text, uint32_t start, uint32_t end, const char* word)
{
    if (std::strlen(word) != end - start) return false;
    return QVStringSubstringIsEqualToCString(
        text, QVRange { start, end - start }, word, kQVStringCompareCaseless);
}

// Turns a script's text into a Decorations value. It accepts "default", an empty text, a whole
// number, or words separated by commas, tried in that order. Returning false means the text cannot
// be converted at all; an unknown word still returns true, with bad set.
bool ParseDecorations(QVExecContext&, QVStringRef text, void* r_value)
{
    auto& decorations = *static_cast<Decorations*>(r_value);
    // The starting value is present with no bits, so an empty text gives a stack whose decorations
    // are present but empty, which is not the same as "default".
    decorations = { true, 0, false };
    if (QVStringIsEqualToCString(text, "default", kQVStringCompareCaseless)) {
        decorations.present = false;
        return true;
    }
    uint32_t length = QVStringGetLength(text);
    if (length == 0) return true;
    int32_t number = 0;
    // A number is tried before the words, and must fit the 16 bits of the field: 65535 is
    // accepted, while 65536 and -1 fail the conversion. The marker bit is added so that
    // FormatDecorations prints a number again and not a list of words.
    if (QVTypeConvertStringToLongInteger(text, &number)) {
        if (number < 0 || number > 0xFFFF) return false;
        decorations.bits = uint16_t(number | kQVDecorationNumber);
        return true;
    }
    uint32_t start = 0;
    // The test is <= so that the piece after the last comma is looked at too. For "title," the
    // length is 6: the first pass reads "title" and moves start to 6, and the second finds an
    // empty word, which sets bad.
    while (start <= length) {
        uint32_t end = start;
        while (end < length && QVStringGetCharAtIndex(text, end) != ',') end++;
        // Only spaces before a word are skipped, so "title, close" is understood, while in "title
        // ,close" the first word keeps its trailing space and matches nothing.
        uint32_t first = start;
        while (first < end && QVStringGetCharAtIndex(text, first) == ' ') first++;
        bool known = false;
        for (const DecorationWord& word : kParseWords)
            if (WordEquals(text, first, end, word.word)) {
                // Bits are added up, so repeated words and words that overlap do no harm:
                // "menu,close" sets the title bit twice and ends with title, menu and close.
                decorations.bits = uint16_t(decorations.bits | word.bits);
                known = true;
                break;
            }
        // The loop goes on after an unknown word. The flag is enough, because SetDecorations
        // refuses the whole value when it is set.
        if (!known) decorations.bad = true;
        start = end + 1;
    }
    return true;
}

// The reverse of ParseDecorations. It checks for absent decorations first, then for the number
// marker, and only then builds words, since the bits of a numeric value are not to be read as
// names.
bool FormatDecorations(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& decorations = *static_cast<const Decorations*>(value);
    if (!decorations.present) return QVStringCreateWithCString("default", &r_text);
    // The marker is taken out before printing, so a script that set 12 does not see the extra bit
    // in its answer.
    if ((decorations.bits & kQVDecorationNumber) != 0)
        return QVStringFormat(&r_text, "%d", int32_t(decorations.bits & ~kQVDecorationNumber));
    std::string words;
    for (const DecorationWord& word : kFormatWords) {
        // Words come out in the order of kFormatWords, whatever order the script used:
        // "close,title" reads back as "title,close". A bit without a word in that table, such as
        // kQVDecorationLiveResizing, adds nothing to the text.
        if ((decorations.bits & word.bits) == 0) continue;
        if (!words.empty()) words += ',';
        words += word.word;
    }
    if (!QVStringCreateWithCString(words.c_str(), &r_text)) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

// A Decorations value holds only plain members and owns no reference, so there is nothing to
// release. A member that owns memory would need a real function here.
void FreeNothing(QVExecContext&, void*) { }

// The property code sees the value only as untyped memory of this size. The parser, the formatter,
// GetDecorations and SetDecorations all cast that memory to Decorations, so they must change
// together with the struct.
const QVCustomTypeDescriptor kDecorationsType = { "Interface.Decorations", sizeof(Decorations),
    ParseDecorations, FormatDecorations, FreeNothing };

void GetDecorations(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    QVStack& stack = StackOf(target);
    *static_cast<Decorations*>(r_value) = { stack.HasDecorations(), stack.GetDecorations(), false };
}

void SetDecorations(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const auto& decorations = *static_cast<const Decorations*>(value);
    // The unknown word is reported here and not in the parser, which lets the script get the
    // decoration error of its own. Nothing has been changed on the stack at this point.
    if (decorations.bad) {
        context.Throw(kQVExecErrorBadDecoration);
        return;
    }
    StackOf(target).SetDecorations(decorations.present, decorations.bits);
}

// One decoration as a boolean: true only when the decorations are present
// with the bit set.
template <uint16_t Bit> void GetDecorationBit(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    QVStack& stack = StackOf(target);
    r_value = stack.HasDecorations() && (stack.GetDecorations() & Bit) != 0;
}

// Hands one bit to the stack and leaves the others to SetDecorationBit. The close, zoom, collapse,
// metal and similar rows are all instances of this pair of templates.
template <uint16_t Bit> void SetDecorationBit(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetDecorationBit(Bit, value);
}

// The shadow is on unless the no-shadow bit is present.
void GetShadow(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    QVStack& stack = StackOf(target);
    // A stack without decorations has a shadow, because the bits count only while the decorations
    // are present.
    r_value = !(stack.HasDecorations() && (stack.GetDecorations() & kQVDecorationNoShadow) != 0);
}

void SetShadow(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    // The value is inverted, since the bit says "no shadow": setting the property to false sets
    // the bit, and true clears it.
    StackOf(target).SetDecorationBit(kQVDecorationNoShadow, !value);
}

// Draggable reads the title bar; setting it only makes the decorations
// present.
void SetDraggable(QVExecContext&, const QVPropertyTarget& target, bool)
{
    QVStack& stack = StackOf(target);
    // The value passed in is not used. Bits that are present are handed back unchanged, and a
    // stack without decorations starts from the window default, so true and false have the same
    // effect.
    stack.SetDecorations(true, stack.HasDecorations() ? stack.GetDecorations()
                                                      : uint16_t(kQVDecorationsWindowDefault));
}

// -- Flags.

template <uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // True when at least one of the bits is set; the rows below pass a single bit each.
    r_value = (target.object->GetFlags() & Bits) != 0;
}

// Changes the flag and does nothing else. A flag whose change must reach an open window or its
// text needs a setter of its own, as resizable, cantModify and formatForPrinting have.
template <uint32_t Bits> void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    target.object->ChangeFlag(value, Bits);
}

void SetResizable(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVStack& stack = StackOf(target);
    // The result of ChangeFlag is tested first, so the window is rebuilt only when that call
    // reports true and the stack is open. The flag itself is stored for a closed stack as well.
    if (stack.ChangeFlag(value, kQVStackFlagResizable) && stack.IsOpen()) stack.RecreateWindow();
}

// An open stack in a toplevel mode follows cantModify into the editable or
// the read-only mode, leaving edit-group mode and taking its place among the
// open stacks again. A stack whose scripts are closed to scripts keeps the
// setting (error 564).
void SetCantModify(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVStack& stack = StackOf(target);
    if (!stack.ChangeFlag(value, kQVStackFlagCantModify) || !stack.IsOpen()) return;
    // The flag has already been written by the ChangeFlag call above, so it must be put back
    // before the error is thrown; otherwise the refused setting would stay.
    if (!stack.IsScriptAccessible()) {
        stack.ChangeFlag(!value, kQVStackFlagCantModify);
        return context.Throw(kQVExecErrorStackProtected);
    }
    // Only these two modes are swapped: true opens the stack in toplevel mode and false in
    // editable mode, both at its present rectangle. In a mode such as modal or palette the flag
    // changes but the mode stays.
    uint32_t mode = stack.GetMode();
    if (mode == kQVStackModeEditable || mode == kQVStackModeToplevel)
        stack.OpenInMode(stack.GetRect(), value ? kQVStackModeToplevel : kQVStackModeEditable,
            nullptr, 0, 0);
    stack.StopEditingGroup();
    stack.MarkTitleDirty();
    stack.UpdateWindowTitle();
    QVOpenStacks().Restack(&stack);
}

// Together with SetNothing this serves properties that are kept for scripts but have no effect:
// they read true, and setting them is accepted without an error and without a change.
void GetAlwaysTrue(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    r_value = true;
}

void SetNothing(QVExecContext&, const QVPropertyTarget&, bool) { }

void GetIconic(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // Reads the state flags, not the ordinary flags. The present iconified state is therefore
    // separate from the startUpIconic row, which is an ordinary flag.
    r_value = (target.object->GetStateFlags() & kQVStackStateIconified) != 0;
}

void SetIconic(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVStack& stack = StackOf(target);
    // Setting iconic on a closed stack is ignored without an error.
    if (!stack.IsOpen()) return;
    if (value)
        stack.Iconify();
    else
        stack.Uniconify();
}

void GetScriptOnly(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = StackOf(target).IsScriptOnly();
}

void SetScriptOnly(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetScriptOnly(value);
}

// -- Style and mode.

const QVEnumEntry kStyleEntries[] = {
    { "toplevel", 1, 0 },
    { "modeless", 3, 0 },
    { "palette", 4, 0 },
    { "shadow", 4, 0 },
    { "roundrect", 4, 0 },
    { "modal", 5, 0 },
    { "dialog", 5, 0 },
    { "movable", 5, 0 },
    { "sheet", 6, 0 },
    { "drawer", 13, 0 },
};
// Several names share one value, so "palette", "shadow" and "roundrect" are the same choice for
// SetStyle. The values are those of kNames and of the switch in SetStyle, and the three have to
// agree.
const QVEnumDescriptor kStyleType = { "Interface.StackStyle",
    uint32_t(sizeof kStyleEntries / sizeof kStyleEntries[0]), kStyleEntries };

// The style bits as the value a script names: 0 and 5 to 7 read toplevel.
void GetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The table is indexed directly by the stack's style, without a range check, so it needs an
    // entry for each value the style bits can hold, here 0 to 7.
    static constexpr uint32_t kNames[] = { 1, 3, 4, 5, 6, 1, 1, 1 };
    r_value = kNames[StackOf(target).GetStyle()];
}

void SetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // Translates the value from kStyleEntries into the stored style: 3 becomes 1, 4 becomes 2, and
    // 5 becomes 3. Any value without a case, such as 1 for toplevel, is stored as 0.
    uint32_t style = 0;
    switch (value) {
    case 3:
        style = 1;
        break;
    case 4:
        style = 2;
        break;
    case 5:
    case 6:
        style = 3;
        break;
    default:
        break;
    }
    QVStack& stack = StackOf(target);
    // Only the bits under the style mask are replaced, and the other flags in the word are carried
    // over. The new flags must be in place before the window is recreated, so that it is built
    // with the new style.
    stack.SetFlagsValue((stack.GetFlags() & ~kQVStackFlagStyleMask) | style);
    if (stack.IsOpen()) stack.RecreateWindow();
}

void GetMode(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = int32_t(StackOf(target).GetMode());
}

void GetWindowId(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // A stack can be without a window, and the id then reads 0.
    const QVStackWindowRecord* window = StackOf(target).GetWindow();
    r_value = window != nullptr ? window->id : 0;
}

// Answers a fixed number for properties a stack does not keep: pixmapId and freeSize read 0, and
// size reads kReportedSize.
template <uint32_t Value> void GetConstant(QVExecContext&, const QVPropertyTarget&, uint32_t& r_value)
{
    r_value = Value;
}

// Separate from GetConstant because the layer row is a signed property and its getter needs an
// int32_t reference.
void GetZero(QVExecContext&, const QVPropertyTarget&, int32_t& r_value)
{
    r_value = 0;
}

void GetScroll(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = StackOf(target).GetVerticalScroll();
}

void GetIcon(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = StackOf(target).GetIconId();
}

// -- Size limits: a minimum above the maximum raises the maximum, and a
// maximum below the minimum lowers the minimum.

enum class Limit : uint8_t { MinWidth, MinHeight, MaxWidth, MaxHeight };

template <Limit Which> void GetLimit(QVExecContext&, const QVPropertyTarget& target, uint16_t& r_value)
{
    QVStack& stack = StackOf(target);
    switch (Which) {
    case Limit::MinWidth:
        r_value = stack.GetMinWidth();
        break;
    case Limit::MinHeight:
        r_value = stack.GetMinHeight();
        break;
    case Limit::MaxWidth:
        r_value = stack.GetMaxWidth();
        break;
    case Limit::MaxHeight:
        r_value = stack.GetMaxHeight();
        break;
    }
}

// Sets one limit and keeps each minimum at or below its maximum by moving the partner. With a
// minimum of 200 and a maximum of 400, setting the minimum width to 500 makes both 500, and
// setting the maximum to 100 makes both 100. The value being set wins.
template <Limit Which> void SetLimit(QVExecContext&, const QVPropertyTarget& target, uint16_t value)
{
    QVStack& stack = StackOf(target);
    uint16_t min_width = stack.GetMinWidth();
    uint16_t min_height = stack.GetMinHeight();
    uint16_t max_width = stack.GetMaxWidth();
    uint16_t max_height = stack.GetMaxHeight();
    switch (Which) {
    case Limit::MinWidth:
        min_width = value;
        if (max_width < value) max_width = value;
        break;
    case Limit::MinHeight:
        min_height = value;
        if (max_height < value) max_height = value;
        break;
    case Limit::MaxWidth:
        max_width = value;
        if (min_width > value) min_width = value;
        break;
    case Limit::MaxHeight:
        max_height = value;
        if (min_height > value) min_height = value;
        break;
    }
    // All four limits go to the stack in one call, so it is never given a minimum above its
    // maximum on the way. The other dimension is passed back as it was read.
    stack.SetSizeLimits(min_width, min_height, max_width, max_height);
}

// -- Identity and files.

void GetNumber(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = StackOf(target).GetSubstackNumber();
}

// Answers the owner of a substack, or the stack itself when it has no owner, so the result is
// never null. It goes up one step only.
QVStack& MainStackOf(QVStack& stack)
{
    QVStack* owner = stack.GetOwnerStack();
    return owner != nullptr ? *owner : stack;
}

void GetFileName(QVExecContext&, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    QVStringRef name = StackOf(target).GetFileName();
    // For an optional property r_value points at a slot the caller provides. Setting the pointer
    // to null reports that there is no value; otherwise the slot is filled with a retained
    // reference. The other optional getters here follow the same rule.
    if (name == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = static_cast<QVStringRef>(QVValueRetain(name));
}

void GetEffectiveFileName(QVExecContext&, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    // A substack answers with the file of its main stack, where GetFileName would answer only with
    // its own.
    QVStringRef name = MainStackOf(StackOf(target)).GetFileName();
    if (name == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = static_cast<QVStringRef>(QVValueRetain(name));
}

void SetFileName(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value)
{
    QVStack& stack = StackOf(target);
    // The check comes before any change, so a stack that is not top level keeps its file name and
    // the script gets an error.
    if (!stack.IsTopLevel()) {
        context.Throw(kQVExecErrorNotMainStack);
        return;
    }
    // No value clears the file name, since null is passed on to the stack.
    stack.SetFileNameValue(value != nullptr ? *value : nullptr);
}

// Puts the object's short name into r_value as a reference the caller must release, as
// GetSubstacks does. The callers treat false as running out of memory.
bool ShortNameOf(const QVObject& object, QVStringRef& r_value)
{
    return object.GetNameProperty(kQVNameFormShortName, 0, r_value);
}

void GetMainStack(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    if (!ShortNameOf(MainStackOf(StackOf(target)), r_value)) context.ThrowOutOfMemory();
}

void GetSubstacks(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    QVStack& stack = StackOf(target);
    // A stack without substacks answers with no value, not with an empty string.
    if (!stack.HasSubstacks()) {
        r_value = nullptr;
        return;
    }
    QVStringRef lines = nullptr;
    // Every later step is chained to ok, so after a failure nothing more is appended. If this
    // first creation fails, the walk ends at the first substack without touching the null text.
    bool ok = QVStringCreateMutable(0, &lines);
    bool first = true;
    QVRingForEach<QVStack>(stack.SubstacksRing(), [&](QVStack& substack) {
        QVStringRef name = nullptr;
        ok = ok && ShortNameOf(substack, name);
        // The separator goes before each name but the first, so two substacks A and B give A, a
        // line break and B, with none at the end.
        if (ok && !first) ok = QVStringAppendNativeChar(lines, '\n');
        ok = ok && QVStringAppend(lines, name);
        // The name was made for this step and is released whether or not the append succeeded; the
        // null test covers the case where it was never made.
        if (name != nullptr) QVValueRelease(name);
        first = false;
        return ok;
    });
    if (!ok) {
        // On failure the partial list is released here, because r_value is cleared and nobody else
        // would hold it.
        if (lines != nullptr) QVValueRelease(lines);
        context.ThrowOutOfMemory();
        r_value = nullptr;
        return;
    }
    *r_value = lines;
}

void GetMinStackFileVersion(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    uint32_t version = StackOf(target).ComputeMinimumFileVersion();
    // Raises a lower result to the floor: a computed 6000 is reported as version 7000, while 8000
    // stays as it is.
    if (version < kMinimumFileVersionFloor) version = kMinimumFileVersionFloor;
    if (!QVStackFileVersionFormat(version, r_value)) context.ThrowOutOfMemory();
}

const QVEnumEntry kCharsetEntries[] = { { "ISO", 0, 0 }, { "MacOS", 1, 0 } };
// The count is written out by hand, so it must be changed together with kCharsetEntries.
const QVEnumDescriptor kCharsetType = { "Interface.Charset", 2, kCharsetEntries };

void GetCharset(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // The state bit is turned into the value of an entry in kCharsetEntries: set gives 1, MacOS,
    // and clear gives 0, ISO.
    r_value = (target.object->GetStateFlags() & kQVStackStateCharset) != 0 ? 1 : 0;
}

// -- Text fields of the stack.

void GetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    AnswerString(StackOf(target).GetTitle(), r_value);
}

void SetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    QVStack& stack = StackOf(target);
    // An empty label is stored as null, so the stack has no title at all; GetLabel turns that null
    // back into an empty string. The title is marked dirty before the window title is updated.
    stack.SetTitleValue(QVStringGetLength(value) != 0 ? value : nullptr);
    stack.MarkTitleDirty();
    stack.UpdateWindowTitle();
}

void GetExternals(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    AnswerString(StackOf(target).GetExternals(), r_value);
}

void SetExternals(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    StackOf(target).SetExternals(value);
}

// The external list's commands, functions or libraries, one per line;
// empty for a stack without a list.
template<QVExternalListing kWhat>
void GetExternalListing(
    QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVExternalHandlerList* list = StackOf(target).GetExternalList();
    const QVExternalServices* services = QVExternalServicesGet();
    // Without external services there is nothing that could read the list, so this case also
    // answers with an empty string and not with an error.
    if (list == nullptr || services == nullptr) {
        AnswerString(nullptr, r_value);
        return;
    }
    if (!services->list(list, kWhat, r_value)) context.ThrowOutOfMemory();
}

void GetStackFiles(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    if (!StackOf(target).CopyStackFilesText(r_value)) context.ThrowOutOfMemory();
}

void SetStackFiles(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    if (!StackOf(target).SetStackFilesFromText(value)) context.ThrowOutOfMemory();
}

// -- Cards.

void GetCardIds(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    int32_t*& r_elements)
{
    QVStack& stack = StackOf(target);
    // Both results are cleared first, so an empty stack or a failed allocation leaves an empty
    // list.
    r_count = 0;
    r_elements = nullptr;
    uint32_t count = stack.CountCards();
    if (count == 0) return;
    // The array has exactly one element for each card counted and is handed to the caller through
    // r_elements.
    if (!QVMemoryNewArray(count, sizeof(int32_t), reinterpret_cast<void**>(&r_elements))) {
        context.ThrowOutOfMemory();
        return;
    }
    // The walk writes without checking the bound, so CountCards and the cards ring must agree on
    // the number of cards. Elements follow the order of the ring.
    QVRingForEach<QVCard>(stack.CardsRing(), [&](QVCard& card) {
        r_elements[r_count++] = int32_t(card.GetId());
        return true;
    });
}

void GetCardNames(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    QVStringRef*& r_elements)
{
    QVStack& stack = StackOf(target);
    r_count = 0;
    r_elements = nullptr;
    uint32_t count = stack.CountCards();
    if (count == 0) return;
    if (!QVMemoryNewArray(count, sizeof(QVStringRef), reinterpret_cast<void**>(&r_elements))) {
        context.ThrowOutOfMemory();
        return;
    }
    bool ok = true;
    QVRingForEach<QVCard>(stack.CardsRing(), [&](QVCard& card) {
        // The count goes up only after a name has been stored. If the third name fails, r_count is
        // 2 and covers just the elements that hold a name; the walk stops there and the error is
        // thrown afterwards.
        ok = ShortNameOf(card, r_elements[r_count]);
        if (ok) r_count += 1;
        return ok;
    });
    if (!ok) context.ThrowOutOfMemory();
}

void GetCurrentCard(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    QVCard* card = StackOf(target).GetCurrentCard();
    if (card == nullptr) {
        r_value = nullptr;
        return;
    }
    if (!ShortNameOf(*card, *r_value)) context.ThrowOutOfMemory();
}

void SetCurrentCard(QVExecContext&, const QVPropertyTarget& target, const QVStringRef* value)
{
    // Setting no value leaves the current card as it is.
    if (value == nullptr) return;
    QVStack& stack = StackOf(target);
    QVCard* card = stack.FindCardByOrdinal(kQVOrdinalByExpression, *value, kQVObjectTypeCard);
    // A text that matches no card is ignored without an error, and the stack stays where it is.
    if (card != nullptr) stack.SetCurrentCard(card, kQVCardMoveRecord);
}

// The recent cards of this stack, newest first.
template <uint32_t Form> void GetRecent(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    // The form decides what is listed: the recentNames row asks for short names and the
    // recentCards row for long ids. The list of recent cards is shared, so the stack is passed to
    // pick out its own.
    if (!QVRecentCards().GetNamesOrIds(&StackOf(target), Form, r_value)) context.ThrowOutOfMemory();
}

void GetEditBackground(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = StackOf(target).IsEditingGroup();
}

// The first group of the current card, bottom layer first, else the
// stack's first background.
QVGroup* GroupToEdit(QVStack& stack)
{
    // While this stays null the walks below go on. Each callback returns true to continue and
    // false to stop, so the first group met is kept.
    QVGroup* found = nullptr;
    QVCard* card = stack.GetCurrentCard();
    if (card != nullptr)
        QVRingForEach<QVCardObjectRef>(card->References(), [&](QVCardObjectRef& reference) {
            // A reference may have no control, so null is tested before its type is asked for.
            // Groups on the card are taken whatever their background flag says.
            QVObject* control = reference.GetControl();
            if (control != nullptr && control->GetType() == kQVObjectTypeGroup)
                found = static_cast<QVGroup*>(control);
            return found == nullptr;
        });
    if (found != nullptr) return found;
    // Reached only when the card has no group, or there is no current card. Here groups with the
    // no-background flag are passed over, and null is returned if no other group is left.
    QVRingForEach<QVObject>(stack.ControlsRing(), [&](QVObject& control) {
        if (control.GetType() == kQVObjectTypeGroup
            && (control.GetFlags() & kQVGroupFlagNoBackgroundBehavior) == 0)
            found = static_cast<QVGroup*>(&control);
        return found == nullptr;
    });
    return found;
}

void SetEditBackground(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVStack& stack = StackOf(target);
    // Editing a group needs an open stack; on a closed one the setting is ignored.
    if (!stack.IsOpen()) return;
    if (!value) {
        stack.StopEditingGroup();
    } else if (!stack.IsEditingGroup()) {
        // Reached only when no group is being edited, so setting true twice does not switch to
        // another group. When there is no group to edit, editing does not start and no error is
        // raised.
        QVGroup* group = GroupToEdit(stack);
        if (group != nullptr) stack.StartEditingGroup(group);
    }
    stack.MarkTitleDirty();
}

// One template serves four rows. The property id is passed on to ListBackgrounds to choose between
// backgrounds and shared groups, and between names and ids. A failure sets the error status rather
// than throwing.
template <uint32_t Property> void GetBackgrounds(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    if (!StackOf(target).ListBackgrounds(Property, r_value)) context.SetStatus(kQVExecStatusError);
}

// Printing layout scales the stack's text: an open stack's fonts follow.
void SetFormatForPrinting(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVStack& stack = StackOf(target);
    // The old state must be read before the flag changes, or there would be nothing to compare
    // with. Fonts are recomputed only for an open stack whose scaling really changed.
    const bool was_scaled = stack.IsScaled();
    stack.ChangeFlag(value, kQVStackFlagFormatForPrinting);
    if (stack.IsOpen() && stack.IsScaled() != was_scaled) stack.RecomputeFonts();
}

// -- The view.

void GetFullscreen(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // Reads the effective state, while the setter passes on the script's wish, so the two need not
    // agree.
    r_value = StackOf(target).IsEffectiveFullscreen();
}

void SetFullscreen(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetFullscreen(value);
}

const QVEnumEntry kFullscreenModeEntries[] = {
    { "", kQVFullscreenModeResize, 0 },
    { "exactfit", kQVFullscreenModeExactFit, 0 },
    { "letterbox", kQVFullscreenModeLetterbox, 0 },
    { "noborder", kQVFullscreenModeNoBorder, 0 },
    { "noscale", kQVFullscreenModeNoScale, 0 },
    { "showAll", kQVFullscreenModeShowAll, 0 },
};
const QVEnumDescriptor kFullscreenModeType = { "Interface.FullscreenMode",
    uint32_t(sizeof kFullscreenModeEntries / sizeof kFullscreenModeEntries[0]),
    kFullscreenModeEntries };

void GetFullscreenMode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = StackOf(target).GetView().fullscreen_mode;
}

void SetFullscreenMode(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    StackOf(target).SetFullscreenMode(value);
}

void GetScaleFactor(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = StackOf(target).GetView().scale_factor;
}

void SetScaleFactor(QVExecContext& context, const QVPropertyTarget& target, double value)
{
    // Zero and negative factors are refused before the stack is touched.
    if (value <= 0) {
        context.Throw(kQVExecErrorBadScaleFactor);
        return;
    }
    // The stack takes a float, so digits beyond its precision are lost: 1.1 is passed on as about
    // 1.10000002.
    StackOf(target).SetScaleFactor(float(value));
}

// -- The rows.

using namespace qv_stack_rows;

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kHasEffective = QVPropertyEffectiveForm::Yes;
constexpr auto kPlain = QVPropertyArrayForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// Builds a row for a property without an effective form. The type must fit the getter and setter:
// bool goes with a bool reference, an optional string with a pointer to a slot, and a custom type
// with untyped memory and a descriptor. A null setter is used for rows that only read.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, kPlain, kLevel };
}

// Builds one half of a pair that shares an id: effective 0 is the stack's own value and 1 the
// effective one. Both halves are marked as having an effective form, and the rows with 1 in this
// table have no setter.
constexpr QVPropertyEntry RowE(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, effective, type, descriptor, getter, setter, kHasEffective, kPlain, kLevel };
}

// For flags with no side effect beyond the bit itself.
#define QV_FLAG_ROW(Id, Bits) Row(Id, T::kQVPropertyTypeBool, GetFlag<Bits>, SetFlag<Bits>)
// Expands to two rows, the link colour set on the stack and its effective, read-only form. The
// slot number picks which of the three link colours is meant.
#define QV_LINK_ROWS(Id, Slot)                                                                     \
    RowE(Id, 0, T::kQVPropertyTypeCustom, GetLinkColor<Slot, false>, SetLinkColor<Slot>,          \
        &kQVNamedColorType),                                                                       \
        RowE(Id, 1, T::kQVPropertyTypeCustom, GetLinkColor<Slot, true>, nullptr, &kQVNamedColorType)
// For decorations that map to a single bit. Two names may share one: zoomBox and maximizeBox both
// use the maximize bit, and collapseBox and minimizeBox the minimize bit, so setting one of a pair
// changes the other.
#define QV_DECORATION_ROW(Id, Bit)                                                                 \
    Row(Id, T::kQVPropertyTypeBool, GetDecorationBit<Bit>, SetDecorationBit<Bit>)

// Ties each property id to the accessors above and to those from the settings header. A row
// carries its own type, so changing an accessor's value type means changing the row with it.
const QVPropertyEntry kStackRows[] = {
    Row(kQVPropertyFullscreen, T::kQVPropertyTypeBool, GetFullscreen, SetFullscreen),
    Row(kQVPropertyNumber, T::kQVPropertyTypeUInt32, GetNumber, nullptr),
    Row(kQVPropertyLayer, T::kQVPropertyTypeInt32, GetZero, nullptr),
    RowE(kQVPropertyFileName, 0, T::kQVPropertyTypeOptionalString, GetFileName, SetFileName),
    RowE(kQVPropertyFileName, 1, T::kQVPropertyTypeOptionalString, GetEffectiveFileName, nullptr),
    Row(kQVPropertySaveCompressed, T::kQVPropertyTypeBool, GetAlwaysTrue, SetNothing),
    QV_FLAG_ROW(kQVPropertyCantAbort, kQVStackFlagCantAbort),
    QV_FLAG_ROW(kQVPropertyCantDelete, kQVStackFlagCantDelete),
    Row(kQVPropertyStyle, T::kQVPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQVPropertyCantModify, T::kQVPropertyTypeBool, GetFlag<kQVStackFlagCantModify>,
        SetCantModify),
    Row(kQVPropertyAlwaysTrue, T::kQVPropertyTypeBool, GetAlwaysTrue, SetNothing),
    QV_FLAG_ROW(kQVPropertyDestroyStack, kQVStackFlagDestroyStack),
    QV_FLAG_ROW(kQVPropertyDestroyWindow, kQVStackFlagDestroyWindow),
    QV_FLAG_ROW(kQVPropertyDynamicPaths, kQVStackFlagDynamicPaths),
    QV_FLAG_ROW(kQVPropertyAlwaysBuffer, kFlagAlwaysBuffer),
    Row(kQVPropertyLabel, T::kQVPropertyTypeString, GetLabel, SetLabel),
    Row(kQVPropertyUnicodeLabel, T::kQVPropertyTypeData, GetUnicodeLabel, SetUnicodeLabel),
    QV_DECORATION_ROW(kQVPropertyCloseBox, kQVDecorationClose),
    QV_DECORATION_ROW(kQVPropertyZoomBox, kQVDecorationMaximize),
    Row(kQVPropertyDraggable, T::kQVPropertyTypeBool, GetDecorationBit<kQVDecorationTitle>,
        SetDraggable),
    QV_DECORATION_ROW(kQVPropertyCollapseBox, kQVDecorationMinimize),
    QV_DECORATION_ROW(kQVPropertyLiveResizing, kQVDecorationLiveResizing),
    QV_DECORATION_ROW(kQVPropertySystemWindow, kQVDecorationSystem),
    QV_DECORATION_ROW(kQVPropertyMetal, kQVDecorationMetal),
    Row(kQVPropertyShadow, T::kQVPropertyTypeBool, GetShadow, SetShadow),
    Row(kQVPropertyResizable, T::kQVPropertyTypeBool, GetFlag<kQVStackFlagResizable>, SetResizable),
    QV_DECORATION_ROW(kQVPropertyMaximizeBox, kQVDecorationMaximize),
    QV_DECORATION_ROW(kQVPropertyMinimizeBox, kQVDecorationMinimize),
    Row(kQVPropertyMinWidth, T::kQVPropertyTypeUInt16, GetLimit<Limit::MinWidth>,
        SetLimit<Limit::MinWidth>),
    Row(kQVPropertyMaxWidth, T::kQVPropertyTypeUInt16, GetLimit<Limit::MaxWidth>,
        SetLimit<Limit::MaxWidth>),
    Row(kQVPropertyMinHeight, T::kQVPropertyTypeUInt16, GetLimit<Limit::MinHeight>,
        SetLimit<Limit::MinHeight>),
    Row(kQVPropertyMaxHeight, T::kQVPropertyTypeUInt16, GetLimit<Limit::MaxHeight>,
        SetLimit<Limit::MaxHeight>),
    Row(kQVPropertyRecentNames, T::kQVPropertyTypeString, GetRecent<kQVNameFormShortName>, nullptr),
    Row(kQVPropertyRecentCards, T::kQVPropertyTypeString, GetRecent<kQVNameFormLongId>, nullptr),
    Row(kQVPropertyIconic, T::kQVPropertyTypeBool, GetIconic, SetIconic),
    QV_FLAG_ROW(kQVPropertyStartUpIconic, kFlagStartUpIconic),
    Row(kQVPropertyIcon, T::kQVPropertyTypeUInt32, GetIcon, nullptr),
    Row(kQVPropertyOwner, T::kQVPropertyTypeOptionalString, GetMainStackLongId, nullptr),
    Row(kQVPropertyMainStack, T::kQVPropertyTypeString, GetMainStack, SetMainStack),
    Row(kQVPropertySubstacks, T::kQVPropertyTypeOptionalString, GetSubstacks, SetSubstacks),
    Row(kQVPropertyBackgroundNames, T::kQVPropertyTypeString,
        GetBackgrounds<kQVPropertyBackgroundNames>, nullptr),
    Row(kQVPropertyBackgroundIds, T::kQVPropertyTypeString,
        GetBackgrounds<kQVPropertyBackgroundIds>, nullptr),
    Row(kQVPropertySharedGroupNames, T::kQVPropertyTypeString,
        GetBackgrounds<kQVPropertySharedGroupNames>, nullptr),
    Row(kQVPropertySharedGroupIds, T::kQVPropertyTypeString,
        GetBackgrounds<kQVPropertySharedGroupIds>, nullptr),
    Row(kQVPropertyCardIds, T::kQVPropertyTypeIntegerListByLines, GetCardIds, nullptr),
    Row(kQVPropertyCardNames, T::kQVPropertyTypeStringListByLines, GetCardNames, nullptr),
    Row(kQVPropertyEditBackground, T::kQVPropertyTypeBool, GetEditBackground, SetEditBackground),
    Row(kQVPropertyExternals, T::kQVPropertyTypeString, GetExternals, SetExternals),
    Row(kQVPropertyExternalCommands, T::kQVPropertyTypeString,
        GetExternalListing<kQVExternalListCommands>, nullptr),
    Row(kQVPropertyExternalFunctions, T::kQVPropertyTypeString,
        GetExternalListing<kQVExternalListFunctions>, nullptr),
    Row(kQVPropertyExternalPackages, T::kQVPropertyTypeString,
        GetExternalListing<kQVExternalListPackages>, nullptr),
    Row(kQVPropertyMode, T::kQVPropertyTypeInt32, GetMode, nullptr),
    QV_FLAG_ROW(kQVPropertyWindowManagerPlace, kQVStackFlagWindowManagerPlace),
    Row(kQVPropertyWindowId, T::kQVPropertyTypeUInt32, GetWindowId, nullptr),
    Row(kQVPropertyPixmapId, T::kQVPropertyTypeUInt32, GetConstant<0>, nullptr),
    QV_FLAG_ROW(kQVPropertyHcAddressing, kQVStackFlagHCAddressing),
    Row(kQVPropertyHcStack, T::kQVPropertyTypeBool, GetFlag<kFlagHcStack>, nullptr),
    Row(kQVPropertySize, T::kQVPropertyTypeUInt32, GetConstant<kReportedSize>, nullptr),
    Row(kQVPropertyFreeSize, T::kQVPropertyTypeUInt32, GetConstant<0>, nullptr),
    Row(kQVPropertyLockScreen, T::kQVPropertyTypeBool, GetLockScreen, SetLockScreen),
    Row(kQVPropertyStackFiles, T::kQVPropertyTypeString, GetStackFiles, SetStackFiles),
    Row(kQVPropertyMenubar, T::kQVPropertyTypeString, GetMenubar, SetMenubar),
    Row(kQVPropertyEditMenus, T::kQVPropertyTypeBool, GetEditMenus, SetEditMenus),
    Row(kQVPropertyVScroll, T::kQVPropertyTypeInt32, GetScroll, nullptr),
    Row(kQVPropertyCharset, T::kQVPropertyTypeEnum, GetCharset, nullptr, &kCharsetType),
    Row(kQVPropertyFormatForPrinting, T::kQVPropertyTypeBool,
        GetFlag<kQVStackFlagFormatForPrinting>, SetFormatForPrinting),
    QV_LINK_ROWS(kQVPropertyLinkColor, 0),
    QV_LINK_ROWS(kQVPropertyLinkHiliteColor, 1),
    QV_LINK_ROWS(kQVPropertyLinkVisitedColor, 2),
    RowE(kQVPropertyUnderlineLinks, 0, T::kQVPropertyTypeOptionalBool, GetUnderlineLinks,
        SetUnderlineLinks),
    RowE(kQVPropertyUnderlineLinks, 1, T::kQVPropertyTypeBool, GetEffectiveUnderlineLinks, nullptr),
    Row(kQVPropertyWindowShape, T::kQVPropertyTypeUInt32, GetWindowShape, SetWindowShape),
    Row(kQVPropertyScreen, T::kQVPropertyTypeInt32, GetScreen, nullptr),
    Row(kQVPropertyCurrentCard, T::kQVPropertyTypeOptionalString, GetCurrentCard, SetCurrentCard),
    Row(kQVPropertyModifiedMark, T::kQVPropertyTypeBool, GetModifiedMark, SetModifiedMark),
    Row(kQVPropertyAcceleratedRendering, T::kQVPropertyTypeBool, GetAcceleratedRendering,
        SetAcceleratedRendering),
    Row(kQVPropertyCompositorType, T::kQVPropertyTypeEnum, GetCompositorType, SetCompositorType,
        &kCompositorTypeType),
    Row(kQVPropertyCompositorCacheLimit, T::kQVPropertyTypeOptionalUInt32, GetCompositorCacheLimit,
        SetCompositorCacheLimit),
    Row(kQVPropertyCompositorTileSize, T::kQVPropertyTypeOptionalUInt32, GetCompositorTileSize,
        SetCompositorTileSize),
    RowE(kQVPropertyDeferScreenUpdates, 0, T::kQVPropertyTypeBool, GetDeferScreenUpdates,
        SetDeferScreenUpdates),
    RowE(kQVPropertyDeferScreenUpdates, 1, T::kQVPropertyTypeBool, GetEffectiveDeferScreenUpdates,
        nullptr),
    Row(kQVPropertyIgnoreMouseEvents, T::kQVPropertyTypeBool, GetIgnoreMouseEvents,
        SetIgnoreMouseEvents),
    Row(kQVPropertyDecorations, T::kQVPropertyTypeCustom, GetDecorations, SetDecorations,
        &kDecorationsType),
    Row(kQVPropertyFullscreenMode, T::kQVPropertyTypeEnum, GetFullscreenMode, SetFullscreenMode,
        &kFullscreenModeType),
    Row(kQVPropertyScaleFactor, T::kQVPropertyTypeDouble, GetScaleFactor, SetScaleFactor),
    Row(kQVPropertyScriptOnly, T::kQVPropertyTypeBool, GetScriptOnly, SetScriptOnly),
    Row(kQVPropertyDocumentFilename, T::kQVPropertyTypeString, GetDocumentFilename,
        SetDocumentFilename),
    RowE(kQVPropertyShowInvisibles, 0, T::kQVPropertyTypeOptionalBool, GetShowInvisibles,
        SetShowInvisibles),
    RowE(kQVPropertyShowInvisibles, 1, T::kQVPropertyTypeBool, GetEffectiveShowInvisibles, nullptr),
    Row(kQVPropertyMinStackFileVersion, T::kQVPropertyTypeString, GetMinStackFileVersion, nullptr),
};

#undef QV_FLAG_ROW
#undef QV_DECORATION_ROW
#undef QV_LINK_ROWS

} // namespace

// Joins the stack's rows to the table shared by all objects. The row count is computed from the
// array, so a row can be added without changing anything here.
const QVPropertyTable kQVStackPropertyTable
    = { &kQVObjectPropertyTable, uint32_t(sizeof kStackRows / sizeof kStackRows[0]), kStackRows };
