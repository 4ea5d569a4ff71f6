// The colour, pixel and pattern rows of the object base: the named colour
// type, each slot's own and effective colour (the owners' colours, then the
// theme's, then the engine's black or white), the pixels, the patterns, and
// the eight-line "colors" and "patterns" lists.

#include "QVObjectProperties.h"

#include "QVExecContext.h"
#include "QVPropertyIds.h"

#include "QVObject.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <string>

namespace {

// Reads and writes the eight colour and pattern slots of an object as named colours, packed
// pixels, pattern ids or lists with one line per slot. Reads take the object's own value, or for
// an effective value climb through its owners; writes go through a switch that picks the object's
// setter for the slot. A QVNamedColor filled here holds a reference to its name, which the code
// that asked for it has to release.
constexpr uint32_t kSlotCount = 8;
// Slots are numbered as in the setter switches below: 0 foreground, 1 background, 2 hilite, 3
// border, 4 top, 5 bottom, 6 shadow and 7 focus. This one and the hilite default to white, the
// rest to black.
constexpr uint32_t kSlotBackground = 1;
constexpr uint32_t kSlotHilite = 2;

// Empty text succeeds with an empty name, which stands for no colour. That differs from a null
// name, which stands for a colour given as numbers.
bool ParseNamedColor(QVExecContext&, QVStringRef text, void* r_value)
{
    auto& color = *static_cast<QVNamedColor*>(r_value);
    color = {};
    if (QVStringGetLength(text) == 0) {
        color.name = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return true;
    }
    // Without a screen only empty text can be parsed.
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return false;
    QVStringRef name = nullptr;
    if (!screen->ParseColor(text, color.color, &name)) {
        // A failed parse may still have produced a name. It is dropped here because callers do not
        // free the value after a failure.
        if (name != nullptr) QVValueRelease(name);
        return false;
    }
    color.name = name;
    return true;
}

bool FormatNamedColor(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& color = *static_cast<const QVNamedColor*>(value);
    // A name is given back as it stands; otherwise the 16-bit components are cut to 8 bits, so
    // 65535, 32768, 0 reads as "255,128,0".
    bool made = color.name != nullptr
        ? QVStringCopy(color.name, &r_text)
        : QVStringFormat(&r_text, "%d,%d,%d", color.color.red >> 8, color.color.green >> 8,
              color.color.blue >> 8);
    if (!made) context.ThrowOutOfMemory();
    return made;
}

void FreeNamedColor(QVExecContext&, void* value)
{
    auto& color = *static_cast<QVNamedColor*>(value);
    if (color.name != nullptr) QVValueRelease(color.name);
    // Cleared so that freeing the same value twice releases the name once.
    color.name = nullptr;
}

// The slot's own colour, with a new reference to its name (null when it was
// set as numbers); false when the slot is unset.
bool OwnColor(const QVObject& object, uint32_t slot, QVNamedColor& r_color)
{
    // The object translates the slot number into a position, and the same position indexes both
    // the colours and their names.
    uint32_t position = 0;
    if (!object.GetColorSlot(slot, position)) return false;
    r_color.color = object.GetColors()[position];
    QVStringRef name = object.GetColorNames()[position];
    // Retained so that the caller can release the name without affecting the object's own
    // reference.
    r_color.name = name != nullptr ? static_cast<QVStringRef>(QVValueRetain(name)) : nullptr;
    return true;
}

// The colour the object shows in the slot: its own, an owner's, a loaded
// theme's for the object asked (without a name), else the engine's default
// by name.
void EffectiveColor(const QVObject& object, uint32_t slot, QVNamedColor& r_color)
{
    // The nearest holder wins: an owner's colour is used only when the object and every owner
    // below that one leave the slot unset.
    for (const QVObject* holder = &object; holder != nullptr; holder = holder->GetParent())
        if (OwnColor(*holder, slot, r_color)) return;
    r_color = {};
    // Adding the slot to the first property id relies on the eight colour properties having
    // consecutive ids in slot order.
    if (QVThemeColorOfObject(object, kQVPropertyForeColor + slot, false, r_color.color)) return;
    bool white = slot == kSlotBackground || slot == kSlotHilite;
    if (!QVStringCreateWithCString(white ? "white" : "black", &r_color.name)) r_color.name = nullptr;
}

// Packs the high byte of each component as red, green, blue: 0xFFFF, 0x8080, 0 becomes 0xFF8000.
uint32_t PixelOf(const QVColor& color)
{
    return (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
        | uint32_t(color.blue >> 8);
}

// The slot's own pattern id as scripts read it; false when unset.
bool OwnPattern(const QVObject& object, uint32_t slot, uint32_t& r_id)
{
    uint32_t position = 0;
    if (!object.GetPatternSlot(slot, position)) return false;
    r_id = QVObjectPatternIdForScript(object.GetPatterns()[position].image_id);
    return true;
}

// Unlike colours, patterns have no theme or built-in default, so the search can end with nothing
// found.
bool EffectivePattern(const QVObject& object, uint32_t slot, uint32_t& r_id)
{
    for (const QVObject* holder = &object; holder != nullptr; holder = holder->GetParent())
        if (OwnPattern(*holder, slot, r_id)) return true;
    return false;
}

// The default case serves slot 7 and would also take any higher number, so callers must keep the
// slot within 0 to 7.
void SetColorOfSlot(
    QVExecContext& context, QVObject& object, uint32_t part, uint32_t slot, const QVNamedColor& color)
{
    switch (slot) {
    case 0: object.SetForegroundColor(context, part, color); break;
    case 1: object.SetBackgroundColor(context, part, color); break;
    case 2: object.SetHiliteColor(context, part, color); break;
    case 3: object.SetBorderColor(context, part, color); break;
    case 4: object.SetTopColor(context, part, color); break;
    case 5: object.SetBottomColor(context, part, color); break;
    case 6: object.SetShadowColor(context, part, color); break;
    default: object.SetFocusColor(context, part, color); break;
    }
}

// The id stays a pointer because null is passed through to the object's setter, unlike a pixel,
// which must have a value.
void SetPatternOfSlot(
    QVExecContext& context, QVObject& object, uint32_t part, uint32_t slot, const uint32_t* id)
{
    switch (slot) {
    case 0: object.SetForegroundPattern(context, part, id); break;
    case 1: object.SetBackgroundPattern(context, part, id); break;
    case 2: object.SetHilitePattern(context, part, id); break;
    case 3: object.SetBorderPattern(context, part, id); break;
    case 4: object.SetTopPattern(context, part, id); break;
    case 5: object.SetBottomPattern(context, part, id); break;
    case 6: object.SetShadowPattern(context, part, id); break;
    default: object.SetFocusPattern(context, part, id); break;
    }
}

void SetPixelOfSlot(
    QVExecContext& context, QVObject& object, uint32_t part, uint32_t slot, uint32_t pixel)
{
    switch (slot) {
    case 0: object.SetForegroundPixel(context, part, pixel); break;
    case 1: object.SetBackgroundPixel(context, part, pixel); break;
    case 2: object.SetHilitePixel(context, part, pixel); break;
    case 3: object.SetBorderPixel(context, part, pixel); break;
    case 4: object.SetTopPixel(context, part, pixel); break;
    case 5: object.SetBottomPixel(context, part, pixel); break;
    case 6: object.SetShadowPixel(context, part, pixel); break;
    default: object.SetFocusPixel(context, part, pixel); break;
    }
}

// The lines of a text split at line feeds, at most eight.
uint32_t SplitLines(QVStringRef text, QVRange (&r_lines)[kSlotCount])
{
    uint32_t length = QVStringGetLength(text);
    uint32_t count = 0;
    uint32_t start = 0;
    // The second condition makes empty text count as one empty line. "red", an empty line and
    // "blue" give offset and length 0,3, then 4,0, then 5,4. A final line feed adds no line, and
    // anything after the eighth line is ignored.
    while (count < kSlotCount && (start < length || (count == 0 && length == 0))) {
        uint32_t end = start;
        while (end < length && QVStringGetCharAtIndex(text, end) != '\n') end++;
        r_lines[count++] = { start, end - start };
        start = end + 1;
    }
    return count;
}

} // namespace

// The functions take untyped pointers because the descriptor describes the value by size; all
// three must agree that it is a QVNamedColor.
const QVCustomTypeDescriptor kQVNamedColorType = { "Interface.NamedColor", sizeof(QVNamedColor),
    ParseNamedColor, FormatNamedColor, FreeNamedColor };

void QVObjectGetColorOfSlot(
    QVExecContext&, const QVPropertyTarget& target, uint32_t slot, bool effective, void* r_value)
{
    auto& color = *static_cast<QVNamedColor*>(r_value);
    if (effective) {
        EffectiveColor(*target.object, slot, color);
        return;
    }
    if (OwnColor(*target.object, slot, color)) return;
    // OwnColor leaves the value untouched when the slot is unset, so it is filled here. The empty
    // name makes it format as empty text instead of "0,0,0".
    color = {};
    color.name = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

void QVObjectSetColorOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const void* value)
{
    SetColorOfSlot(
        context, *target.object, target.partId, slot, *static_cast<const QVNamedColor*>(value));
}

void QVObjectGetPixelOfSlot(
    QVExecContext&, const QVPropertyTarget& target, uint32_t slot, bool effective, uint32_t& r_pixel)
{
    QVNamedColor color {};
    // EffectiveColor returns nothing and always fills the colour, so the comma expression counts
    // it as found.
    bool found = effective ? (EffectiveColor(*target.object, slot, color), true)
                           : OwnColor(*target.object, slot, color);
    // An unset slot reads as 0, the same number as black.
    r_pixel = found ? PixelOf(color.color) : 0;
    // Only the number is wanted, so the reference that came with the colour is given up here.
    if (color.name != nullptr) QVValueRelease(color.name);
}

void QVObjectSetPixelOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const uint32_t* pixel)
{
    // Null leaves the slot as it is; there is no pixel value that clears a colour through this
    // setter.
    if (pixel != nullptr) SetPixelOfSlot(context, *target.object, target.partId, slot, *pixel);
}

void QVObjectGetPatternOfSlot(
    QVExecContext&, const QVPropertyTarget& target, uint32_t slot, bool effective, uint32_t*& r_id)
{
    // The pointer must arrive aimed at the caller's storage: the id is written there, and the
    // pointer itself is nulled to report an unset pattern.
    bool found = effective ? EffectivePattern(*target.object, slot, *r_id)
                           : OwnPattern(*target.object, slot, *r_id);
    if (!found) r_id = nullptr;
}

void QVObjectSetPatternOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const uint32_t* id)
{
    SetPatternOfSlot(context, *target.object, target.partId, slot, id);
}

void QVObjectGetColorList(
    QVExecContext& context, const QVPropertyTarget& target, bool effective, QVStringRef& r_value)
{
    QVAutoString list;
    if (!QVStringCreateMutable(0, list.Out())) {
        context.ThrowOutOfMemory();
        return;
    }
    for (uint32_t slot = 0; slot < kSlotCount; slot++) {
        QVNamedColor color {};
        bool found = effective ? (EffectiveColor(*target.object, slot, color), true)
                               : OwnColor(*target.object, slot, color);
        // Holds the name's reference for this round, so it is released on the error return as well
        // as at the end of the loop body.
        QVAutoString name(color.name);
        QVAutoString line;
        // An unset slot counts as made and leaves the line null, which adds no text but still gets
        // its separator.
        bool made = !found || FormatNamedColor(context, &color, line.Out());
        // The line feed goes before every slot but the first, so there are always seven and a
        // line's position tells its slot.
        made = made && (slot == 0 || QVStringAppendChar(list, '\n'));
        if (made && line != nullptr) {
            uint32_t length = QVStringGetLength(line);
            for (uint32_t index = 0; made && index < length; index++)
                made = QVStringAppendChar(list, QVStringGetCharAtIndex(line, index));
        }
        if (!made) {
            context.SetStatus(kQVExecStatusError);
            return;
        }
    }
    // Handed over only once all eight lines are complete; an error return leaves the caller's
    // value unwritten.
    r_value = list.Take();
}

// Each line sets its slot as the colour setter does; an empty line removes
// the slot's colour. The components are always replaced with the name, so a
// closed object never keeps a name that disagrees with its colour.
void QVObjectSetColorList(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVRange lines[kSlotCount];
    uint32_t count = SplitLines(value, lines);
    // Slots past the last line keep their colours: a list of three lines touches slots 0 to 2
    // only.
    for (uint32_t slot = 0; slot < count; slot++) {
        QVStringRef line = nullptr;
        if (!QVStringMutableCopySubstring(value, lines[slot], &line)) {
            context.ThrowOutOfMemory();
            return;
        }
        QVNamedColor color {};
        bool parsed = ParseNamedColor(context, line, &color);
        // Released before the result is tested, so success and failure share the one release.
        QVValueRelease(line);
        if (!parsed) {
            // The slots of earlier lines have already been set and stay so; this slot and the
            // later ones are unchanged.
            context.SetStatus(kQVExecStatusError);
            return;
        }
        SetColorOfSlot(context, *target.object, target.partId, slot, color);
        // The name is freed before the error check so that a setter that fails does not leak it.
        FreeNamedColor(context, &color);
        if (context.HasError()) return;
    }
}

void QVObjectGetPatternList(
    QVExecContext& context, const QVPropertyTarget& target, bool effective, QVStringRef& r_value)
{
    std::string text;
    for (uint32_t slot = 0; slot < kSlotCount; slot++) {
        if (slot != 0) text += '\n';
        uint32_t id = 0;
        bool found = effective ? EffectivePattern(*target.object, slot, id)
                               : OwnPattern(*target.object, slot, id);
        // An unset slot leaves its line empty, so an unset pattern can be told from an id of 0.
        if (found) text += std::to_string(id);
    }
    if (!QVStringCreateWithCString(text.c_str(), &r_value)) context.ThrowOutOfMemory();
}

// An empty line keeps its slot; a line that is no whole number stops the
// setter after the lines before it were applied.
void QVObjectSetPatternList(
    QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVRange lines[kSlotCount];
    uint32_t count = SplitLines(value, lines);
    for (uint32_t slot = 0; slot < count; slot++) {
        if (lines[slot].length == 0) continue;
        uint32_t id = 0;
        for (uint32_t index = 0; index < lines[slot].length; index++) {
            QVChar c = QVStringGetCharAtIndex(value, lines[slot].offset + index);
            // The bound is tested before multiplying, so the id cannot wrap: 429496728 may still
            // take a digit, which makes 4294967289 the largest id accepted. Signs and spaces are
            // refused too.
            if (c < '0' || c > '9' || id > (UINT32_MAX - 9) / 10) {
                context.SetStatus(kQVExecStatusError);
                return;
            }
            id = id * 10 + uint32_t(c - '0');
        }
        // Reached only after the whole line has been read as digits, so a bad line never sets its
        // slot to a partial number.
        SetPatternOfSlot(context, *target.object, target.partId, slot, &id);
        if (context.HasError()) return;
    }
}
