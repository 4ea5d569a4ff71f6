// The paint tools' settings as engine-wide properties: the pen and brush
// patterns and the shape options (filled, centred, line size, polygon
// sides, corner radius, arc angles, grid, slices, multiple copies), and
// "reset paint", which puts every paint setting back to the painting
// defaults; the tool, the brush, eraser and spray shapes, the JPEG
// quality, the paint compression, the dashes, and the pen, brush and
// interface colours with the names they were given.

#include "QVPaintSettings.h"

#include "QVGlobalProperties.h"
#include "QVPropertyIds.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVObjectProperties.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVToolChoice.h"

#include "QVData.h"
#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using Target = QVPropertyTarget;

// Script pattern numbers 1 to 164 are the built-in patterns, kept above the
// image ids of the same numbers.
constexpr uint32_t kBuiltinPatternOffset = 136;
constexpr uint32_t kLastBuiltinPattern = 164;
constexpr uint32_t kDegreesInTurn = 360;
constexpr uint32_t kFewestPolygonSides = 3;
constexpr uint32_t kFewestSlices = 2;
constexpr uint32_t kMostJpegQuality = 100;
constexpr uint32_t kMostDashLength = 255;

// The painting defaults "reset paint" puts back; the shapes are the
// built-in brush images 108, 134 and 102 (scripts name them 8, 34 and 2).
constexpr uint32_t kResetBrush = 108;
constexpr uint32_t kResetSpray = 134;
constexpr uint32_t kResetEraser = 102;
constexpr uint32_t kResetLineSize = 1;
constexpr uint32_t kResetMultiSpace = 1;
constexpr uint32_t kResetGridSize = 8;
constexpr uint32_t kResetPolySides = 4;
constexpr uint32_t kResetSlices = 16;

// A pattern slot holds one user of the cache's pattern.
struct PaintPattern {
    uint32_t id; // 0 for none
    QVPattern* pattern;
};
PaintPattern s_penPattern { 0, nullptr };
PaintPattern s_brushPattern { 0, nullptr };

// The paint tools read the patterns the slots hold.
void LendPatterns()
{
    QVImagePaintState& paint = QVImagePaintStateGet();
    paint.pen_pattern = s_penPattern.pattern;
    paint.brush_pattern = s_brushPattern.pattern;
}

void ReleasePattern(PaintPattern& x_slot)
{
    const QVObjectTreeServices& services = QVObjectTreeServicesGet();
    if (x_slot.pattern != nullptr && services.release_pattern != nullptr)
        services.release_pattern(&x_slot.pattern);
    x_slot = { 0, nullptr };
    LendPatterns();
}

// The patterns.
template<PaintPattern* kPattern>
void GetPattern(QVExecContext&, const Target&, uint16_t*& r_value)
{
    if (kPattern->id == 0) {
        r_value = nullptr;
        return;
    }
    *r_value = uint16_t(QVObjectPatternIdForScript(kPattern->id));
}

template<PaintPattern* kPattern, uint32_t kError>
void SetPattern(QVExecContext& context, const Target&, const uint16_t* value)
{
    if (value == nullptr || *value == 0) {
        ReleasePattern(*kPattern);
        return;
    }
    uint32_t id = *value <= kLastBuiltinPattern ? *value + kBuiltinPatternOffset : *value;
    const QVObjectTreeServices& services = QVObjectTreeServicesGet();
    QVPattern* pattern = services.acquire_pattern != nullptr
        ? services.acquire_pattern(id, context.GetObject())
        : nullptr;
    if (pattern == nullptr) {
        context.Throw(kError);
        return;
    }
    ReleasePattern(*kPattern);
    *kPattern = { id, pattern };
    LendPatterns();
}

// The options stored as they are set.
template<bool QVGlobalProperties::*kFlag>
void GetFlag(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.*kFlag;
}

template<bool QVGlobalProperties::*kFlag>
void SetFlag(QVExecContext&, const Target&, bool value)
{
    g_properties.*kFlag = value;
}

// A 16-bit setting, with the adjustment its setter makes.
uint32_t Stored(uint32_t value)
{
    return value;
}
uint32_t AtLeastOne(uint32_t value)
{
    return value < 2 ? 1 : value;
}
uint32_t AtLeastTwo(uint32_t value)
{
    return std::max(value, kFewestSlices);
}
uint32_t WithinTurn(uint32_t value)
{
    return value % kDegreesInTurn;
}
uint32_t WithinFullTurn(uint32_t value)
{
    return value % (kDegreesInTurn + 1);
}
uint32_t PolygonSides(uint32_t value)
{
    QVScreen* screen = QVScreenGet();
    uint32_t most = screen != nullptr ? screen->GetMaxPoints() : value;
    return std::max(std::min(value, most), kFewestPolygonSides);
}

template<uint32_t QVGlobalProperties::*kSetting>
void GetSetting(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = uint16_t(g_properties.*kSetting);
}

template<uint32_t QVGlobalProperties::*kSetting, uint32_t (*kAdjust)(uint32_t)>
void SetSetting(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.*kSetting = kAdjust(value);
}

// The tool: its name and " tool"; set by the first three characters of a
// tool's name.
void GetTool(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    const char* name = QVToolName(g_properties.tool);
    if (!QVStringFormat(&r_value, "%s tool", name != nullptr ? name : QVToolName(0)))
        context.ThrowOutOfMemory();
}

void SetTool(QVExecContext& context, const Target&, QVStringRef value)
{
    QVUtilChooseTool(context, value, uint32_t(QVTool::Undefined));
}

// The brush, eraser and spray shapes are the built-in brush images 101 to
// 136; scripts name them 1 to 36 (0 is 100). The image must be found from
// the object whose script sets it.
constexpr uint32_t kBrushImageOffset = 100;
constexpr uint32_t kLastBrushNumber = 36;

template<uint32_t QVGlobalProperties::*kShape>
void GetShape(QVExecContext&, const Target&, uint32_t& r_value)
{
    const uint32_t id = g_properties.*kShape;
    r_value = id > kBrushImageOffset && id <= kBrushImageOffset + kLastBrushNumber
        ? id - kBrushImageOffset
        : id;
}

template<uint32_t QVGlobalProperties::*kShape, QVTool kTool>
void SetShape(QVExecContext& context, const Target&, uint32_t value)
{
    const uint32_t id = value <= kLastBrushNumber ? value + kBrushImageOffset : value;
    QVObject* object = context.GetObject();
    auto* image = object != nullptr ? dynamic_cast<QVImage*>(object->ResolveImageById(id)) : nullptr;
    if (image == nullptr) {
        context.Throw(kQVExecErrorNoBrushShape);
        return;
    }
    g_properties.*kShape = id;
    image->SetAsShape(uint32_t(kTool));
    QVObject* stack = object->GetStackObject();
    if (stack != nullptr && stack->GetType() == kQVObjectTypeStack)
        static_cast<QVStack*>(stack)->ResetCursor(true);
}

// JPEG quality is at most 100.
void GetJpegQuality(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = uint16_t(g_properties.jpeg_quality);
}

void SetJpegQuality(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.jpeg_quality = std::min<uint32_t>(value, kMostJpegQuality);
}

void GetPaintCompression(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_properties.paint_compression;
}

void SetPaintCompression(QVExecContext&, const Target&, uint32_t value)
{
    g_properties.paint_compression = value;
}

// The dashes of the paint tools' strokes: lengths of at most 255, kept as
// bytes; none when every length is 0.
void GetDashes(
    QVExecContext& context, const Target&, uint32_t& r_count, int32_t*& r_elements)
{
    r_count = 0;
    r_elements = nullptr;
    QVValueRef dashes = g_properties.dashes;
    if (dashes == nullptr || QVValueGetTypeCode(dashes) != kQVValueTypeCodeData) return;
    const uint32_t length = QVDataGetLength(QVDataRef(dashes));
    if (length == 0) return;
    void* block = nullptr;
    if (!QVMemoryNewArray(sizeof(int32_t), length, &block)) return context.ThrowOutOfMemory();
    r_elements = static_cast<int32_t*>(block);
    const uint8_t* bytes = QVDataGetBytePtr(QVDataRef(dashes));
    for (uint32_t index = 0; index < length; index++) r_elements[r_count++] = bytes[index];
}

void SetDashes(QVExecContext& context, const Target&, uint32_t count, const uint32_t* elements)
{
    std::vector<uint8_t> bytes;
    bool any = false;
    for (uint32_t index = 0; index < count; index++) {
        if (elements[index] > kMostDashLength) return context.Throw(kQVExecErrorGraphicDashLength);
        bytes.push_back(uint8_t(elements[index]));
        any = any || elements[index] != 0;
    }
    QVDataRef data = nullptr;
    if (any && !QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data))
        return context.ThrowOutOfMemory();
    if (g_properties.dashes != nullptr) QVValueRelease(g_properties.dashes);
    g_properties.dashes = data;
}

// The interface's named colours: the colour in the global properties, the
// name it was given here. Setting the pen or brush colour ends its pattern.
struct ColourName {
    uint32_t id;
    QVColor QVGlobalProperties::*colour;
    QVStringRef name;
};
ColourName s_colourNames[] = {
    { kQVPropertyPenColor, &QVGlobalProperties::pen_color, nullptr },
    { kQVPropertyBrushColor, &QVGlobalProperties::brush_color, nullptr },
    { kQVPropertyAccentColor, &QVGlobalProperties::accent_color, nullptr },
    { kQVPropertyHiliteColor, &QVGlobalProperties::hilite_color, nullptr },
    { kQVPropertySelectionHandleColor, &QVGlobalProperties::selection_handle_color, nullptr },
    { kQVPropertyLinkColor, &QVGlobalProperties::link_color, nullptr },
    { kQVPropertyLinkHiliteColor, &QVGlobalProperties::link_hilite_color, nullptr },
    { kQVPropertyLinkVisitedColor, &QVGlobalProperties::link_visited_color, nullptr },
};

template<uint32_t kIndex>
void GetNamedColour(QVExecContext&, const Target&, void* r_value)
{
    auto& value = *static_cast<QVNamedColor*>(r_value);
    const ColourName& entry = s_colourNames[kIndex];
    value.color = g_properties.*entry.colour;
    // Without a name the colour reads as its numbers.
    value.name = entry.name != nullptr ? static_cast<QVStringRef>(QVValueRetain(entry.name)) : nullptr;
}

template<uint32_t kIndex>
void SetNamedColour(QVExecContext&, const Target&, const void* incoming)
{
    const auto& value = *static_cast<const QVNamedColor*>(incoming);
    ColourName& entry = s_colourNames[kIndex];
    g_properties.*entry.colour = value.color;
    if (entry.name != nullptr) QVValueRelease(entry.name);
    entry.name = value.name != nullptr && !QVStringIsEmpty(value.name)
        ? static_cast<QVStringRef>(QVValueRetain(value.name))
        : nullptr;
    if (entry.id == kQVPropertyPenColor) ReleasePattern(s_penPattern);
    if (entry.id == kQVPropertyBrushColor) ReleasePattern(s_brushPattern);
}

template<uint32_t... kIndex>
void BindNamedColours(std::integer_sequence<uint32_t, kIndex...>)
{
    (QVGlobalPropertyBindCustom(s_colourNames[kIndex].id, GetNamedColour<kIndex>,
         SetNamedColour<kIndex>, &kQVNamedColorType),
        ...);
}

// The pen's and fill's background colours read empty and take nothing.
void GetNothing(QVExecContext&, const Target&, QVValueRef& r_value)
{
    r_value = QVValueRetain(kQVEmptyString);
}

void SetNothing(QVExecContext&, const Target&, QVValueRef) { }

using P = QVGlobalProperties;

const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyBrushPattern, GetPattern<&s_brushPattern>,
        SetPattern<&s_brushPattern, kQVExecErrorNoBrushPattern> },
    { kQVPropertyPenPattern, GetPattern<&s_penPattern>,
        SetPattern<&s_penPattern, kQVExecErrorNoPenPattern> },
    { kQVPropertyPenBack, GetNothing, SetNothing },
    { kQVPropertyFillBack, GetNothing, SetNothing },
    { kQVPropertyFilled, GetFlag<&P::filled>, SetFlag<&P::filled> },
    { kQVPropertyCentered, GetFlag<&P::centered>, SetFlag<&P::centered> },
    { kQVPropertyGrid, GetFlag<&P::grid>, SetFlag<&P::grid> },
    { kQVPropertyMultiple, GetFlag<&P::multiple>, SetFlag<&P::multiple> },
    { kQVPropertyRoundEnds, GetFlag<&P::round_ends>, SetFlag<&P::round_ends> },
    { kQVPropertyLineSize, GetSetting<&P::line_size>, SetSetting<&P::line_size, Stored> },
    { kQVPropertyPenWidth, GetSetting<&P::line_size>, SetSetting<&P::line_size, Stored> },
    { kQVPropertyPenHeight, GetSetting<&P::line_size>, SetSetting<&P::line_size, Stored> },
    { kQVPropertyPolySides, GetSetting<&P::poly_sides>, SetSetting<&P::poly_sides, PolygonSides> },
    { kQVPropertyRoundRadius, GetSetting<&P::round_radius>, SetSetting<&P::round_radius, Stored> },
    { kQVPropertyStartAngle, GetSetting<&P::start_angle>, SetSetting<&P::start_angle, WithinTurn> },
    { kQVPropertyArcAngle, GetSetting<&P::arc_angle>, SetSetting<&P::arc_angle, WithinFullTurn> },
    { kQVPropertyGridSize, GetSetting<&P::grid_size>, SetSetting<&P::grid_size, AtLeastOne> },
    { kQVPropertySlices, GetSetting<&P::slices>, SetSetting<&P::slices, AtLeastTwo> },
    { kQVPropertyMultiSpace, GetSetting<&P::multi_space>, SetSetting<&P::multi_space, Stored> },
    { kQVPropertyTool, GetTool, SetTool },
    { kQVPropertyBrush, GetShape<&P::brush>, SetShape<&P::brush, QVTool::Brush> },
    { kQVPropertyEraser, GetShape<&P::eraser>, SetShape<&P::eraser, QVTool::Eraser> },
    { kQVPropertySpray, GetShape<&P::spray>, SetShape<&P::spray, QVTool::Spray> },
    { kQVPropertyJpegQuality, GetJpegQuality, SetJpegQuality },
    { kQVPropertyPaintCompression, GetPaintCompression, SetPaintCompression },
    { kQVPropertyDashes, GetDashes, SetDashes },
};

} // namespace

void QVInterfaceResetPaint(QVExecContext&)
{
    ReleasePattern(s_penPattern);
    ReleasePattern(s_brushPattern);
    // The shapes are the built-in brush images, which every engine has, so
    // they are put back without looking the images up.
    g_properties.brush = kResetBrush;
    g_properties.spray = kResetSpray;
    g_properties.eraser = kResetEraser;
    QVImagePaintShapesInitialize();
    g_properties.centered = false;
    g_properties.line_size = kResetLineSize;
    g_properties.multi_space = kResetMultiSpace;
    g_properties.grid_size = kResetGridSize;
    g_properties.poly_sides = kResetPolySides;
    g_properties.filled = false;
    g_properties.grid = false;
    g_properties.multiple = false;
    g_properties.round_ends = false;
    g_properties.slices = kResetSlices;
    // The colours go back to black and white; the names they were given
    // stay.
    if (QVScreen* screen = QVScreenGet()) {
        g_properties.pen_color = screen->black;
        g_properties.brush_color = screen->white;
    }
}

void QVPaintSettingsBind()
{
    static bool s_bound = false;
    if (s_bound) return;
    QVGlobalPropertyBindAll(kBindings, "QVPaintSettings", s_bound);
    BindNamedColours(std::make_integer_sequence<uint32_t, std::size(s_colourNames)>());
}
