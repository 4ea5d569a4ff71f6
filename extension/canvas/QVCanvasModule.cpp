// The canvas module's native side: the error types, the name tables, the
// custom types and the shared values that initialisation makes and
// finalisation releases, and the lookups through the name tables.

#include "QVCanvasInternal.h"
#include "QVCanvasTypes.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVTypeInfo.h"
#include "QVValue.h"

#include <cstring>

// Expands for each entry of QV_CANVAS_ERROR_TYPES to a global that starts null. The same list
// builds the rows of kErrorTypes below, so a new entry gains its variable and its registration
// together.
#define QV_CANVAS_DEFINE_ERROR_TYPE(NAME, MESSAGE) QVTypeInfoRef kQVCanvas##NAME##TypeInfo = nullptr;
QV_CANVAS_ERROR_TYPES(QV_CANVAS_DEFINE_ERROR_TYPE)
#undef QV_CANVAS_DEFINE_ERROR_TYPE

namespace {

struct ErrorType {
    QVTypeInfoRef* global;
    const char* name;
    const char* message;
};

// The row holds the address of the global, since the type does not exist until RegisterErrorTypes
// writes it through that pointer. NAME is pasted into the variable's name and also turned into the
// end of the registered name, so renaming an entry changes both.
#define QV_CANVAS_ERROR_ROW(NAME, MESSAGE) \
    { &kQVCanvas##NAME##TypeInfo, "com.tarnwick.canvas." #NAME, MESSAGE },
const ErrorType kErrorTypes[] = { QV_CANVAS_ERROR_TYPES(QV_CANVAS_ERROR_ROW) };
#undef QV_CANVAS_ERROR_ROW

// The names of each table in code order; a null entry is an empty slot.
const char* const kBlendModeNames[] = { "clear", "copy", "source over", "source in",
    "source out", "source atop", "destination over", "destination in", "destination out",
    "destination atop", "xor", "plus darker", "plus lighter", "multiply", "screen", "overlay",
    "darken", "lighten", "color dodge", "color burn", "soft light", "hard light", "difference",
    "exclusion", "hue", "saturation", "color", "luminosity" };
const char* const kEffectTypeNames[]
    = { "color overlay", "inner shadow", "outer shadow", "inner glow", "outer glow" };
const char* const kEffectPropertyNames[] = { "color", "blend mode", "size", "spread",
    "distance", "angle", "knockout", "source" };
const char* const kEffectSourceNames[] = { "edge", "center" };
const char* const kGradientTypeNames[]
    = { "linear", "radial", "conical", "diamond", "spiral", "xy", "sqrtxy" };
const char* const kFillRuleNames[] = { "non zero", "even odd" };
const char* const kResizeQualityNames[] = { "none", "low", "medium", "high" };
// Code 0 is the first name, so a zeroed canvas state reads back as "bevel" here and "butt" below.
// Reordering the names changes those defaults as well as the meaning of the codes.
const char* const kJoinStyleNames[] = { "bevel", "round", "miter" };
const char* const kCapStyleNames[] = { "butt", "round", "square" };

// The number of strings and the number of codes set aside for them. slots must not be less than
// named, or the names would run into the next table's part of s_names.
struct NameTableSpec {
    const char* const* names;
    uint32_t named;
    uint32_t slots;
};

// N is deduced from the array itself, so the count of names follows the initialiser. A table
// without spare codes leaves slots at N.
template<size_t N> constexpr NameTableSpec Spec(const char* const (&names)[N], uint32_t slots = N)
{
    return { names, static_cast<uint32_t>(N), slots };
}

// There are 28 blend mode names in 54 slots, so slots 28 to 53 stay null and the next table starts
// at 54.
constexpr uint32_t kBlendModeSlots = 54;
// Indexed directly by QVCanvasNameTable, so the rows must stand in the order of that enumeration.
const NameTableSpec kNameTables[kQVCanvasNameTableCount] = {
    Spec(kBlendModeNames, kBlendModeSlots),
    Spec(kEffectTypeNames),
    Spec(kEffectPropertyNames),
    Spec(kEffectSourceNames),
    Spec(kGradientTypeNames),
    Spec(kFillRuleNames),
    Spec(kResizeQualityNames),
    Spec(kJoinStyleNames),
    Spec(kCapStyleNames),
};

// Every table's slots in one array, each table at its offset.
constexpr uint32_t kTotalSlots = kBlendModeSlots + 5 + 8 + 2 + 7 + 2 + 4 + 3 + 3;
// The terms of the sum are written by hand and come to 88. They must match the slots in
// kNameTables: a longer table without a larger term here would make MakeNameTables write past the
// end of the array.
QVNameRef s_names[kTotalSlots] = {};

// Adds up the slots of the tables before this one: the fifth index after blend modes, the fill
// rules, gives 54 + 5 + 8 + 2 + 7 = 76. The callers check the range of table first.
uint32_t TableOffset(QVCanvasNameTable table)
{
    uint32_t offset = 0;
    for (QVCanvasNameTable index = 0; index < table; index++)
        offset += kNameTables[index].slots;
    return offset;
}

// paint_kind marks the types that derive from the abstract paint type; the others get
// kQVNullTypeInfo as their base.
struct CustomType {
    QVTypeInfoRef* global;
    const char* name;
    const QVCustomValueCallbacks* callbacks;
    bool paint_kind;
};

QVTypeInfoRef s_rectangle_type = nullptr;
QVTypeInfoRef s_point_type = nullptr;
QVTypeInfoRef s_color_type = nullptr;
QVTypeInfoRef s_transform_type = nullptr;
QVTypeInfoRef s_image_type = nullptr;
QVTypeInfoRef s_paint_type = nullptr;
QVTypeInfoRef s_solid_paint_type = nullptr;
QVTypeInfoRef s_pattern_type = nullptr;
QVTypeInfoRef s_gradient_type = nullptr;
QVTypeInfoRef s_gradient_stop_type = nullptr;
QVTypeInfoRef s_path_type = nullptr;
QVTypeInfoRef s_effect_type = nullptr;
QVTypeInfoRef s_font_type = nullptr;
QVTypeInfoRef s_canvas_type = nullptr;

// The abstract paint type has no callbacks at all.
const QVCustomValueCallbacks kAbstractCallbacks = {};

// The order matters: the paint type has to stand before the rows marked true, because they read
// s_paint_type when their turn comes.
const CustomType kCustomTypes[] = {
    { &s_rectangle_type, "com.tarnwick.canvas.Rectangle", &kQVCanvasRectangleCallbacks, false },
    { &s_point_type, "com.tarnwick.canvas.Point", &kQVCanvasPointCallbacks, false },
    { &s_color_type, "com.tarnwick.canvas.Color", &kQVCanvasColorCallbacks, false },
    { &s_transform_type, "com.tarnwick.canvas.Transform", &kQVCanvasTransformCallbacks, false },
    { &s_image_type, "com.tarnwick.canvas.Image", &kQVCanvasImageCallbacks, false },
    { &s_paint_type, "com.tarnwick.canvas.Paint", &kAbstractCallbacks, false },
    { &s_solid_paint_type, "com.tarnwick.canvas.SolidPaint", &kQVCanvasSolidPaintCallbacks, true },
    { &s_pattern_type, "com.tarnwick.canvas.Pattern", &kQVCanvasPatternCallbacks, true },
    { &s_gradient_type, "com.tarnwick.canvas.Gradient", &kQVCanvasGradientCallbacks, true },
    { &s_gradient_stop_type, "com.tarnwick.canvas.GradientStop",
        &kQVCanvasGradientStopCallbacks, false },
    { &s_path_type, "com.tarnwick.canvas.Path", &kQVCanvasPathCallbacks, false },
    { &s_effect_type, "com.tarnwick.canvas.Effect", &kQVCanvasEffectCallbacks, false },
    { &s_font_type, "com.tarnwick.canvas.Font", &kQVCanvasFontCallbacks, false },
    { &s_canvas_type, "com.tarnwick.canvas.Canvas", &kQVCanvasCallbacks, false },
};

QVCanvasTransformRef s_identity_transform = nullptr;
QVCanvasColorRef s_default_color = nullptr;
QVCanvasPathRef s_empty_path = nullptr;

// Stops at the first failure and leaves the types made so far in their globals, where
// QVCanvasModuleFinalize finds them.
bool RegisterErrorTypes()
{
    for (const ErrorType& type : kErrorTypes) {
        *type.global = nullptr;
        QVStringRef message = nullptr;
        if (!QVStringCreateWithCString(type.message, &message)) return false;
        bool made = QVNamedErrorTypeInfoCreate(
            QVNAME(type.name), QVNAME("canvas"), message, type.global);
        // Released before the result is tested, so that the message does not leak when the type
        // could not be made.
        QVValueRelease(message);
        if (!made) return false;
    }
    return true;
}

// Clears the slots first, so that those without a name read as null, then fills each table from
// its offset.
bool MakeNameTables()
{
    for (QVNameRef& slot : s_names)
        slot = nullptr;
    uint32_t offset = 0;
    for (const NameTableSpec& table : kNameTables) {
        for (uint32_t index = 0; index < table.named; index++) {
            QVStringRef string = nullptr;
            if (!QVStringCreateWithCString(table.names[index], &string)) return false;
            // The call consumes the string, so there is no release of it here.
            if (!QVNameCreateAndRelease(string, &s_names[offset + index])) return false;
        }
        // Advances by slots and not by named, which keeps the offsets equal to those TableOffset
        // computes.
        offset += table.slots;
    }
    return true;
}

bool RegisterCustomTypes()
{
    for (const CustomType& type : kCustomTypes) {
        // Read inside the loop, because s_paint_type is null until its own row has been
        // registered.
        QVTypeInfoRef base = type.paint_kind ? s_paint_type : kQVNullTypeInfo;
        if (!QVNamedCustomTypeInfoCreate(QVNAME(type.name), base, type.callbacks, type.global))
            return false;
    }
    return true;
}

// Needs the custom types to be registered already, since the values made here are instances of
// them. They are a transform that changes nothing, opaque black, and a path with no elements.
bool MakeSharedValues()
{
    if (!QVCanvasTransformCreateWithQVGAffineTransform(
            QVGAffineTransform { 1, 0, 0, 1, 0, 0 }, &s_identity_transform))
        return false;
    if (!QVCanvasColorCreateWithRGBA(0, 0, 0, 1, &s_default_color)) return false;
    QVGPath* path = nullptr;
    if (!QVGPathCreateMutable(path)) return QVErrorThrowOutOfMemory();
    bool made = QVCanvasPathCreateWithQVGPath(path, &s_empty_path);
    // The local reference is dropped whether or not the path value was made.
    QVGPathRelease(path);
    return made;
}

void ReleaseSlot(QVValueRef& slot)
{
    QVValueRelease(slot);
    slot = nullptr;
}

} // namespace

// The && chain runs the steps from left to right and stops at the first that fails. What earlier
// steps made is not undone here; it stays in the globals for QVCanvasModuleFinalize.
bool QVCanvasModuleInitialize(void)
{
    return RegisterErrorTypes() && MakeNameTables() && RegisterCustomTypes()
        && MakeSharedValues();
}

// Goes backwards through the dependencies: values first, then the custom types they are instances
// of, then names and error types. The globals released here are set to null again, so a later
// initialisation starts from the same state.
void QVCanvasModuleFinalize(void)
{
    ReleaseSlot(s_identity_transform);
    ReleaseSlot(s_default_color);
    ReleaseSlot(s_empty_path);
    QVCanvasReleaseDefaultFont();
    for (const CustomType& type : kCustomTypes) {
        QVValueRelease(*type.global);
        *type.global = nullptr;
    }
    for (QVNameRef& slot : s_names) {
        QVValueRelease(slot);
        slot = nullptr;
    }
    for (const ErrorType& type : kErrorTypes) {
        QVValueRelease(*type.global);
        *type.global = nullptr;
    }
}

// This getter and those after it return the global without retaining it. They give null before
// registration and after finalisation.
QVTypeInfoRef QVCanvasRectangleTypeInfo(void) { return s_rectangle_type; }
QVTypeInfoRef QVCanvasPointTypeInfo(void) { return s_point_type; }
QVTypeInfoRef QVCanvasColorTypeInfo(void) { return s_color_type; }
QVTypeInfoRef QVCanvasTransformTypeInfo(void) { return s_transform_type; }
QVTypeInfoRef QVCanvasImageTypeInfo(void) { return s_image_type; }
QVTypeInfoRef QVCanvasPaintTypeInfo(void) { return s_paint_type; }
QVTypeInfoRef QVCanvasSolidPaintTypeInfo(void) { return s_solid_paint_type; }
QVTypeInfoRef QVCanvasPatternTypeInfo(void) { return s_pattern_type; }
QVTypeInfoRef QVCanvasGradientTypeInfo(void) { return s_gradient_type; }
QVTypeInfoRef QVCanvasGradientStopTypeInfo(void) { return s_gradient_stop_type; }
QVTypeInfoRef QVCanvasPathTypeInfo(void) { return s_path_type; }
QVTypeInfoRef QVCanvasEffectTypeInfo(void) { return s_effect_type; }
QVTypeInfoRef QVCanvasFontTypeInfo(void) { return s_font_type; }
QVTypeInfoRef QVCanvasTypeInfo(void) { return s_canvas_type; }

// The shared values are lent as well: a caller that keeps one must retain it, as InitializeState
// does for the paint it builds only through the paint's own constructor.
QVCanvasTransformRef QVCanvasIdentityTransform(void) { return s_identity_transform; }
QVCanvasColorRef QVCanvasDefaultColor(void) { return s_default_color; }
QVCanvasPathRef QVCanvasEmptyPath(void) { return s_empty_path; }

// Searches the table's slots in code order and ignores case, so "Source Over" gives code 2. On a
// miss r_code is left untouched and no error is thrown.
bool QVCanvasNameLookup(QVCanvasNameTable table, QVStringRef string, uint32_t* r_code)
{
    if (table >= kQVCanvasNameTableCount) return false;
    const QVNameRef* names = s_names + TableOffset(table);
    for (uint32_t code = 0; code < kNameTables[table].slots; code++) {
        if (names[code] == nullptr) continue;
        if (QVStringIsEqualTo(QVNameGetString(names[code]), string, kQVStringCompareCaseless)) {
            *r_code = code;
            return true;
        }
    }
    return false;
}

// Fails for a code past the table's slots and for an empty slot, such as blend mode 30. On success
// the caller owns a reference to the string.
bool QVCanvasNameForCode(QVCanvasNameTable table, uint32_t code, QVStringRef* r_name)
{
    if (table >= kQVCanvasNameTableCount || code >= kNameTables[table].slots) return false;
    QVNameRef name = s_names[TableOffset(table) + code];
    if (name == nullptr) return false;
    *r_name = QVValueRetain(QVNameGetString(name));
    return true;
}

bool QVMemoryAllocateTyped(size_t size, void** r_block)
{
    return QVMemoryAllocate(size, r_block);
}

bool QVCanvasThrowError(QVTypeInfoRef error_type)
{
    return QVErrorCreateAndThrow(error_type, nullptr);
}

// Uses up the caller's reference to value; from here on the caller must work with r_unique.
bool QVCanvasValueInter(QVValueRef value, QVValueRef* r_unique)
{
    return QVValueInterAndRelease(value, r_unique);
}

// Takes over the caller's reference to replacement without retaining it, and gives up the one held
// in x_value.
void QVCanvasValueReplace(QVValueRef* x_value, QVValueRef replacement)
{
    QVValueRelease(*x_value);
    *x_value = replacement;
}

// Every canvas value is shared on copy: there is nothing to change in it.
bool QVCanvasCopyShared(QVValueRef value, bool release, QVValueRef* r_value)
{
    *r_value = release ? value : QVValueRetain(value);
    return true;
}

// For values without a destroy callback. Types that own something in their payload need a table of
// their own, as the canvas has.
const QVCustomValueCallbacks kQVCanvasSharedCallbacks
    = { 0, nullptr, QVCanvasCopyShared, nullptr, nullptr, nullptr, nullptr, nullptr };
