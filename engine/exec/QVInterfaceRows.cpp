// The interface rows of the global property table that the library holds:
// the cursor a script sets and the default cursor, the rectangle stack
// windows are placed in, the backdrop behind the windows and the recording
// format, which this platform cannot record in.

#include "QVInterfaceRows.h"

#include "QVGlobalProperties.h"
#include "QVPropertyIds.h"

#include "QVObjectProperties.h"

#include "QVEngineUtil.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVImage.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <memory>

namespace {

using Target = QVPropertyTarget;

// Cursor ids: 0 to 28 index the standard cursors; the busy one animates
// through eight frames of its own; 29 is the one extra standard cursor an
// image of that id may stand in for.
constexpr uint32_t kLastStandardCursor = 28;
constexpr uint32_t kExtraStandardCursor = 29;
constexpr uint32_t kBusyCursor = 6;
// The busy frames 16 to 23 lie inside the standard range, so a script may also set one directly,
// such as 18, and gets that single frame, still.
constexpr uint32_t kFirstBusyFrame = 16;
constexpr uint32_t kBusyFrameCount = 8;
// Offset of the next busy frame, 0 to 7. It is shared by all animated lookups, so whichever caller
// asks next moves the same animation on.
uint32_t s_busyFrame = 0;

// The cursor the windows show when a script has set none.
void ShowScriptOrDefaultCursor(uint32_t shown)
{
    if (QVScreen* screen = QVScreenGet()) screen->ShowCursorId(shown);
}

// An image id's cursor is made from the image as the setting's custom
// cursor before it shows.
void MakeImageCursor(QVExecContext& context, uint32_t id, bool is_default)
{
    // Standard cursors need no image. Id 29 does pass this test, because an image of that id may
    // replace it; where none resolves, nothing is made.
    if (id <= kLastStandardCursor) return;
    QVObject* object = context.GetObject();
    auto* image = object != nullptr ? dynamic_cast<QVImage*>(object->ResolveImageById(id)) : nullptr;
    if (image != nullptr) image->SetAsCursor(is_default);
}

// An unset cursor is told by nulling the caller's pointer; otherwise the id is written through
// that pointer, which must then point at storage.
void GetCursor(QVExecContext&, const Target&, uint32_t*& r_value)
{
    if (!g_scriptCursorSet) {
        r_value = nullptr;
        return;
    }
    *r_value = g_scriptCursorId;
}

void SetCursor(QVExecContext& context, const Target&, const uint32_t* value)
{
    // A null value takes the script's cursor away. The default id is shown as it is held, without
    // a lookup, so the busy animation does not advance here.
    if (value == nullptr) {
        g_scriptCursorSet = false;
        g_scriptCursorId = 0;
        ShowScriptOrDefaultCursor(g_defaultCursorId);
        return;
    }
    uint32_t shown = 0;
    // The lookup comes before any state changes, so an id with no cursor leaves the previous one
    // set and showing.
    QV_TRY_EXEC(QVInterfaceLookupCursor(context, *value, QVCursorAnimation::Animate, shown));
    MakeImageCursor(context, *value, false);
    g_scriptCursorSet = true;
    // The id asked for is kept, not the frame shown: setting 6 three times from the start shows
    // 16, 17 and 18, yet the property still reads 6.
    g_scriptCursorId = *value;
    ShowScriptOrDefaultCursor(shown);
}

void GetDefaultCursor(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_defaultCursorId;
}

void SetDefaultCursor(QVExecContext& context, const Target&, uint32_t value)
{
    uint32_t shown = 0;
    QV_TRY_EXEC(QVInterfaceLookupCursor(context, value, QVCursorAnimation::Still, shown));
    MakeImageCursor(context, value, true);
    g_defaultCursorId = value;
    // While a script cursor is set the new default is only recorded; it appears once SetCursor
    // gets a null value.
    if (!g_scriptCursorSet) ShowScriptOrDefaultCursor(shown);
}

// The window bounding rectangle: once set, what was set; until then the
// working area of the main display, as the screen gives it when it opens.
bool s_boundsSet = false;
// Holds a meaningful rectangle only while s_boundsSet is true.
QVExecRectangle s_bounds {};

void GetWindowBoundingRect(QVExecContext&, const Target&, QVExecRectangle& r_value)
{
    if (s_boundsSet) {
        r_value = s_bounds;
        return;
    }
    // Cleared first, so that no screen, a failed enumeration or an empty display list answers
    // 0,0,0,0 and raises no error.
    r_value = {};
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    QVDisplayInfo* displays = nullptr;
    uint32_t count = 0;
    if (!screen->EnumerateDisplays(false, displays, count)) return;
    // The array that EnumerateDisplays hands over is owned from here on, so the returns below
    // release it. The area is a reference into it and is copied out before that happens.
    std::unique_ptr<QVDisplayInfo[]> owned(displays);
    if (count == 0 || displays == nullptr) return;
    const QVRectangle& area = displays[0].work_area;
    r_value = { area.x, area.y, area.width, area.height };
}

// Takes the rectangle unchecked. Even an empty one counts as set, so a script cannot get the
// working area back through this setter.
void SetWindowBoundingRect(QVExecContext&, const Target&, const QVExecRectangle& value)
{
    s_bounds = value;
    s_boundsSet = true;
}

// The backdrop: none, a colour (with the name it was given) or a pattern.
// Script pattern numbers 1 to 164 are the built-in patterns, kept above the
// image ids; larger numbers are image ids.
enum class BackdropKind : uint32_t { None = 0, Color = 1, Pattern = 2 };
// Added to a built-in pattern's script number: 1 is held as 137 and 164 as 300, while 1000 is held
// unchanged as an image id.
constexpr uint32_t kBuiltinPatternOffset = 136;
constexpr uint32_t kLastBuiltinPattern = 164;

// The kind decides which other field counts. A colour's name may be null, and one that is held is
// a reference this struct owns.
struct Backdrop {
    BackdropKind kind;
    QVNamedColor color;
    uint32_t pattern;
};

Backdrop s_backdrop { BackdropKind::None, {}, 0 };
// The pattern acquired for the current backdrop, null for a colour or none. It has to go back
// through release_pattern before another takes its place.
QVPattern* s_backdropPattern = nullptr;

bool ParseBackdrop(QVExecContext& context, QVStringRef text, void* r_value)
{
    auto& backdrop = *static_cast<Backdrop*>(r_value);
    // Overwrites the target without releasing anything, so the caller must not pass a backdrop
    // that still holds a name.
    backdrop = { BackdropKind::None, {}, 0 };
    if (QVStringGetLength(text) == 0 || QVStringIsEqualToCString(text, "none", kQVStringCompareCaseless))
        return true;
    uint32_t number = 0;
    bool converted = false;
    // A false return ends the parse. A text that is simply no number returns true with converted
    // false, and is then tried as a colour.
    if (!context.TryConvertToUnsignedInteger(text, number, converted)) return false;
    if (converted) {
        // Pattern numbers start at 1, so 0 means no backdrop, the same as empty text or "none".
        if (number == 0) return true;
        backdrop.kind = BackdropKind::Pattern;
        backdrop.pattern = number <= kLastBuiltinPattern ? number + kBuiltinPatternOffset : number;
        return true;
    }
    if (!kQVNamedColorType.parse(context, text, &backdrop.color)) return false;
    backdrop.kind = BackdropKind::Color;
    return true;
}

bool FormatBackdrop(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const auto& backdrop = *static_cast<const Backdrop*>(value);
    bool made = false;
    switch (backdrop.kind) {
    case BackdropKind::Color:
        return kQVNamedColorType.format(context, &backdrop.color, r_text);
    case BackdropKind::Pattern:
        // The held id is turned back into the script's numbering first, since pattern 1 is held as
        // 137.
        made = QVStringFormat(&r_text, "%u", QVObjectPatternIdForScript(backdrop.pattern));
        break;
    case BackdropKind::None:
        made = QVStringCreateWithCString("none", &r_text);
        break;
    }
    // Only the "none" and pattern texts reach this check; a colour returns above with whatever its
    // own formatter reports.
    if (!made) context.ThrowOutOfMemory();
    return made;
}

// Runs for each kind alike: a pattern or none carries the empty colour that ParseBackdrop put
// there, whose name is null.
void FreeBackdrop(QVExecContext& context, void* value)
{
    auto& backdrop = *static_cast<Backdrop*>(value);
    kQVNamedColorType.free(context, &backdrop.color);
}

const QVCustomTypeDescriptor kBackdropType
    = { "Interface.Backdrop", sizeof(Backdrop), ParseBackdrop, FormatBackdrop, FreeBackdrop };

// Two named colours compare by name alone, ignoring case, and two unnamed ones by their
// components. "Red" equals "red", but a named colour never equals an unnamed one, even with the
// same components, so setting the other form is stored and reads back as given.
bool SameBackdrop(const Backdrop& a, const Backdrop& b)
{
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case BackdropKind::None:
        return true;
    case BackdropKind::Pattern:
        return a.pattern == b.pattern;
    case BackdropKind::Color:
        if (a.color.name != nullptr && b.color.name != nullptr)
            return QVStringIsEqualTo(a.color.name, b.color.name, kQVStringCompareCaseless);
        return a.color.name == nullptr && b.color.name == nullptr
            && a.color.color.red == b.color.color.red && a.color.color.green == b.color.color.green
            && a.color.color.blue == b.color.color.blue;
    }
    return false;
}

void GetBackdrop(QVExecContext&, const Target&, void* r_value)
{
    auto& backdrop = *static_cast<Backdrop*>(r_value);
    backdrop = s_backdrop;
    // The struct copy duplicates only the pointer. The extra reference lets the caller free its
    // copy without taking the name from s_backdrop.
    if (backdrop.color.name != nullptr) QVValueRetain(backdrop.color.name);
}

void SetBackdrop(QVExecContext& context, const Target&, const void* value)
{
    const auto& wanted = *static_cast<const Backdrop*>(value);
    // An equal backdrop changes nothing, which spares releasing and acquiring the same pattern
    // again.
    if (SameBackdrop(wanted, s_backdrop)) return;
    QVStringRef old_name = s_backdrop.color.name;
    s_backdrop = wanted;
    // The value stays the caller's, so s_backdrop takes its own reference to the name, and does so
    // before the old name is released in case both are one string.
    if (s_backdrop.color.name != nullptr) QVValueRetain(s_backdrop.color.name);
    if (old_name != nullptr) QVValueRelease(old_name);
    if (context.HasError()) return;
    const QVObjectTreeServices& services = QVObjectTreeServicesGet();
    if (s_backdropPattern != nullptr && services.release_pattern != nullptr)
        services.release_pattern(&s_backdropPattern);
    // Cleared in every case, so a pattern already given back cannot be released a second time.
    s_backdropPattern = nullptr;
    QVScreen* screen = QVScreenGet();
    // Without a screen the setting is still held and reads back; there is just nothing to show it
    // on.
    if (screen == nullptr) return;
    switch (s_backdrop.kind) {
    case BackdropKind::None:
        screen->DisableBackdrop(false);
        break;
    case BackdropKind::Color:
        screen->ConfigureBackdrop(s_backdrop.color.color, nullptr, nullptr);
        screen->EnableBackdrop(false);
        break;
    case BackdropKind::Pattern:
        if (services.acquire_pattern != nullptr)
            s_backdropPattern = services.acquire_pattern(s_backdrop.pattern, context.GetObject());
        // Black goes along with the pattern as the colour. The pattern is null when the services
        // offer no acquire_pattern.
        screen->ConfigureBackdrop(screen->black, s_backdropPattern, nullptr);
        screen->EnableBackdrop(false);
        break;
    }
}

// The recording format: every text reads as the one format there is (0),
// which reads as empty.
bool ParseRecordFormat(QVExecContext&, QVStringRef, void* r_value)
{
    *static_cast<uint32_t*>(r_value) = 0;
    // Parsing cannot fail, so no text a script sets here is refused.
    return true;
}

bool FormatRecordFormat(QVExecContext&, const void*, QVStringRef& r_text)
{
    // The caller receives a reference of its own, so the shared empty string is retained first.
    r_text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    return true;
}

void FreeRecordFormat(QVExecContext&, void*) { }

const QVCustomTypeDescriptor kRecordFormatType = { "Multimedia.RecordFormat", sizeof(uint32_t),
    ParseRecordFormat, FormatRecordFormat, FreeRecordFormat };

void GetRecordFormat(QVExecContext&, const Target&, void* r_value)
{
    *static_cast<uint32_t*>(r_value) = g_properties.record_format;
}

void SetRecordFormat(QVExecContext&, const Target&, const void* value)
{
    g_properties.record_format = *static_cast<const uint32_t*>(value);
}

// Only the rows with plain value types. The backdrop and the record format need a type descriptor
// to parse, format and free them, so QVInterfaceRowsBind binds those two separately.
const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyCursor, GetCursor, SetCursor },
    { kQVPropertyDefaultCursor, GetDefaultCursor, SetDefaultCursor },
    { kQVPropertyWindowBoundingRect, GetWindowBoundingRect, SetWindowBoundingRect },
};

} // namespace

bool QVInterfaceGetSetWindowBoundingRect(QVRectangle& r_rect)
{
    // On false the caller's rectangle is left untouched.
    if (!s_boundsSet) return false;
    r_rect = { s_bounds.left, s_bounds.top, s_bounds.width, s_bounds.height };
    return true;
}

void QVInterfaceSetWindowBoundingRectForTesting(const QVRectangle* rect)
{
    s_boundsSet = rect != nullptr;
    s_bounds = rect != nullptr ? QVExecRectangle { rect->x, rect->y, rect->width, rect->height }
                               : QVExecRectangle {};
}

bool QVInterfaceLookupCursor(
    QVExecContext& context, uint32_t id, QVCursorAnimation animation, uint32_t& r_shown)
{
    if (id > kLastStandardCursor) {
        QVObject* object = context.GetObject();
        // An image is looked for first, so it wins for id 29 as well; without one, 29 is still
        // accepted while 30 is an error.
        if ((object != nullptr && object->ResolveImageById(id) != nullptr)
            || id == kExtraStandardCursor) {
            r_shown = id;
            return true;
        }
        context.Throw(kQVExecErrorNoCursorImage);
        return false;
    }
    if (id == kBusyCursor && animation == QVCursorAnimation::Animate) {
        // With the offset at 7 this shows 23, and the next animated lookup wraps round to 16. A
        // still lookup skips this branch and shows 6 itself.
        r_shown = kFirstBusyFrame + s_busyFrame;
        s_busyFrame = (s_busyFrame + 1) % kBusyFrameCount;
        return true;
    }
    r_shown = id;
    return true;
}

void QVInterfaceRowsBind()
{
    static bool s_bound = false;
    if (s_bound) return;
    QVGlobalPropertyBindAll(kBindings, "QVInterfaceRows", s_bound);
    QVGlobalPropertyBindCustom(kQVPropertyBackdrop, GetBackdrop, SetBackdrop, &kBackdropType);
    QVGlobalPropertyBindCustom(
        kQVPropertyRecordFormat, GetRecordFormat, SetRecordFormat, &kRecordFormatType);
}
