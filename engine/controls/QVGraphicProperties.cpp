// The graphic's property table: shape, line and arrow settings, markers,
// dashes, the label, the points, and the two gradients' array forms.

#include "QVGraphic.h"

#include "QVGraphicEditTool.h"

#include "QVObjectProperties.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

QVGraphic& GraphicOf(const QVPropertyTarget& target)
{
    // The cast is unchecked. It holds because the property table below is handed out by
    // QVGraphic::GetPropertyTable, so the object a target names is a graphic.
    return *static_cast<QVGraphic*>(target.object);
}

// Runs the change and redraws from the rectangle before it.
template<typename Change> void Redraw(QVGraphic& graphic, Change change)
{
    // Read before the change runs, because many changes call ComputeRectFromPoints and so may move
    // or resize the graphic. Changed needs the old rectangle to cover the area the graphic leaves
    // as well as the one it takes up.
    const QVRectangle old = graphic.GetRect();
    change();
    graphic.Changed(old);
}

// -- Enumerations.

const QVEnumEntry kStyleEntries[] = {
    { "rectangle", kQVGraphicStyleRectangle, 0 },
    { "roundrect", kQVGraphicStyleRoundRect, 0 },
    { "polygon", kQVGraphicStylePolygon, 0 },
    { "curve", kQVGraphicStyleCurve, 0 },
    { "oval", kQVGraphicStyleOval, 0 },
    { "regular", kQVGraphicStyleRegular, 0 },
    { "line", kQVGraphicStyleLine, 0 },
    { "text", kQVGraphicStyleText, 0 },
    { "arc", kQVGraphicStyleArc, 0 },
};
const QVEnumEntry kCapEntries[] = {
    { "butt", kQVGraphicCapButt, 0 },
    { "round", kQVGraphicCapRound, 0 },
    { "square", kQVGraphicCapSquare, 0 },
};
const QVEnumEntry kJoinEntries[] = {
    { "round", kQVGraphicJoinRound, 0 },
    { "miter", kQVGraphicJoinMiter, 0 },
    { "bevel", kQVGraphicJoinBevel, 0 },
};
const QVEnumEntry kFillRuleEntries[] = {
    { "none", kQVGraphicFillRuleNone, 0 },
    { "nonzero", kQVGraphicFillRuleNonZero, 0 },
    { "evenodd", kQVGraphicFillRuleEvenOdd, 0 },
};
const QVEnumEntry kEditModeEntries[] = {
    { "none", kQVGraphicEditNone, 0 },
    { "fillgradient", kQVGraphicEditFillGradient, 0 },
    { "strokegradient", kQVGraphicEditStrokeGradient, 0 },
    { "polygon", kQVGraphicEditPolygon, 0 },
};
// The entry count comes from sizeof, so 'entries' must be the name of an array in scope; a pointer
// would give a wrong count. An entry added to one of the arrays above is counted without further
// change.
#define QV_ENUM(name, entries)                                                                     \
    {                                                                                              \
        name, sizeof entries / sizeof entries[0], entries                                          \
    }
const QVEnumDescriptor kStyleType = QV_ENUM("Interface.GraphicStyle", kStyleEntries);
const QVEnumDescriptor kCapType = QV_ENUM("Interface.GraphicCapStyle", kCapEntries);
const QVEnumDescriptor kJoinType = QV_ENUM("Interface.GraphicJoinStyle", kJoinEntries);
const QVEnumDescriptor kFillRuleType = QV_ENUM("Interface.GraphicFillRule", kFillRuleEntries);
const QVEnumDescriptor kEditModeType = QV_ENUM("Interface.GraphicEditMode", kEditModeEntries);
#undef QV_ENUM

// -- Flags.

template<uint32_t Bits> void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (GraphicOf(target).GetFlags() & Bits) != 0;
}

// A flag that, set, may move the rectangle (arrows, markers) or only redraw.
template<uint32_t Bits, bool Recompute>
void SetFlag(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVGraphic& graphic = GraphicOf(target);
    // The masked bits are reduced to a bool first, so they compare properly with 'value' whatever
    // bit is tested. Setting a flag to the state it already has ends here, with no redraw.
    if (((graphic.GetFlags() & Bits) != 0) == value) return;
    Redraw(graphic, [&] {
        graphic.SetFlag(value, Bits);
        if (Recompute) graphic.ComputeRectFromPoints();
    });
}

// "filled" and "markerfilled" close the polygons they fill first.
template<bool Markers>
void SetClosingFlag(QVExecContext& context, const QVPropertyTarget& target, bool value)
{
    QVGraphic& graphic = GraphicOf(target);
    const uint32_t bit = Markers ? kQVGraphicFlagMarkerFilled : kQVGraphicFlagFilled;
    if (((graphic.GetFlags() & bit) != 0) == value) return;
    // Clearing the flag skips this block: polygons closed by an earlier fill stay closed and keep
    // their added points.
    if (value) {
        // A copy is closed, not the graphic's own list. When ClosePolygons fails, the throw comes
        // before anything is stored, so both the points and the flag stay as they were.
        std::vector<QVPoint> points = Markers ? graphic.GetMarkerPoints() : graphic.GetPoints();
        if (!graphic.ClosePolygons(points)) return context.Throw(kQVExecErrorGraphicPoints);
        // Marker points are stored back whatever closing did. The graphic's own points are stored
        // only when the count differs, which is the sign that closing added some.
        if (Markers)
            graphic.SetMarkerPointsValue(std::move(points));
        else if (points.size() != graphic.GetPointCount())
            graphic.SetPointsValue(std::move(points));
    }
    Redraw(graphic, [&] {
        graphic.SetFlag(value, bit);
        // Filling the markers leaves the rectangle alone; filling the graphic itself recomputes
        // it, as its points may just have been replaced.
        if (!Markers) graphic.ComputeRectFromPoints();
    });
}

// -- Numbers.

void GetLineSize(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetLineSize();
}

void SetLineSize(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] {
        // The property is 32 bits wide but the stored size is 16. Clamping before the cast keeps a
        // large value large: 70000 is stored as 65535, where the bare cast would wrap it to 4464.
        graphic.SetLineSizeValue(uint16_t(std::min<uint32_t>(value, 65535)));
        graphic.ComputeRectFromPoints();
    });
}

void GetPolySides(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetPolySides();
}

void SetPolySides(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    // Clamped to 16 bits like the line size, but the rectangle is not recomputed from the points
    // here.
    Redraw(graphic, [&] { graphic.SetPolySidesValue(uint16_t(std::min<uint32_t>(value, 65535))); });
}

uint16_t WithinTurn(int32_t degrees)
{
    // Brings an angle into 0 to 359. The remainder in C++ keeps the sign of the dividend, so 360
    // is added and a second remainder taken: -90 gives -90, then 270, then 270; 360 gives 0, then
    // 360, then 0.
    return uint16_t(((degrees % 360) + 360) % 360);
}

void GetAngle(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    const QVGraphic& graphic = GraphicOf(target);
    // For an oval this property stands for the start angle, so it reads the same value as
    // GetStartAngle. Other styles have their own angle. SetAngle makes the same choice, and the
    // two must stay in step.
    r_value
        = graphic.GetStyle() == kQVGraphicStyleOval ? graphic.GetStartAngle() : graphic.GetAngle();
}

void SetAngle(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] {
        if (graphic.GetStyle() == kQVGraphicStyleOval)
            graphic.SetStartAngleValue(WithinTurn(value));
        else
            graphic.SetAngleValue(WithinTurn(value));
        // Cleared for both kinds of angle, so that points cached under the old angle are not used
        // for the redraw that Changed asks for next.
        graphic.ClearPointCache();
    });
}

void GetStartAngle(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = GraphicOf(target).GetStartAngle();
}

void SetStartAngle(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] { graphic.SetStartAngleValue(WithinTurn(value)); });
}

void GetArcAngle(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = GraphicOf(target).GetArcAngle();
}

void SetArcAngle(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    // Clamped, not wrapped like the other angles: 360 must remain a full turn, and WithinTurn
    // would make it 0. So 400 is stored as 360 and -10 as 0.
    Redraw(graphic, [&] { graphic.SetArcAngleValue(uint16_t(std::clamp(value, 0, 360))); });
}

void GetRoundRadius(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetRoundRadius();
}

void SetRoundRadius(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(
        graphic, [&] { graphic.SetRoundRadiusValue(uint16_t(std::min<uint32_t>(value, 65535))); });
}

void GetArrowSize(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetArrowSize();
}

void SetArrowSize(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] {
        graphic.SetArrowSizeValue(uint16_t(std::min<uint32_t>(value, 65535)));
        graphic.ComputeRectFromPoints();
    });
}

void GetMarkerLineSize(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetMarkerLineSize();
}

void SetMarkerLineSize(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] {
        graphic.SetMarkerLineSizeValue(uint16_t(std::min<uint32_t>(value, 65535)));
        graphic.ComputeRectFromPoints();
    });
}

void GetMiterLimit(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = GraphicOf(target).GetMiterLimit();
}

void SetMiterLimit(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVGraphic& graphic = GraphicOf(target);
    // Limits below 1 are raised to 1. The value is narrowed to float before the comparison, so
    // that setting 10.1 twice counts as no change the second time; as a double, 10.1 differs from
    // its stored float form.
    const float limit = float(value < 1 ? 1 : value);
    if (limit == graphic.GetMiterLimit()) return;
    Redraw(graphic, [&] {
        graphic.SetMiterLimitValue(limit);
        graphic.ComputeRectFromPoints();
    });
}

// -- Enumerated settings.

void GetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    // This reads GetScriptStyle, while the other accessors here branch on GetStyle. Keep the two
    // apart when changing how a style is reported.
    r_value = GraphicOf(target).GetScriptStyle();
}

void SetStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    Redraw(graphic, [&] {
        // There is no early return for an unchanged style, so setting the same style again still
        // recomputes the rectangle and redraws.
        graphic.SetStyleValue(value);
        graphic.ComputeRectFromPoints();
    });
}

void GetCapStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetCapStyle();
}

void SetCapStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    if (value == graphic.GetCapStyle()) return;
    Redraw(graphic, [&] {
        graphic.SetCapStyle(QVGraphicCap(value));
        graphic.ComputeRectFromPoints();
    });
}

void GetJoinStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetJoinStyle();
}

void SetJoinStyle(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    if (value == graphic.GetJoinStyle()) return;
    Redraw(graphic, [&] {
        graphic.SetJoinStyle(QVGraphicJoin(value));
        graphic.ComputeRectFromPoints();
    });
}

void GetFillRule(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetFillRule();
}

void SetFillRule(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVGraphic& graphic = GraphicOf(target);
    if (value == graphic.GetFillRule()) return;
    // The rule decides which enclosed areas are painted, not how far the shape reaches, so a
    // redraw without recomputing the rectangle is enough.
    Redraw(graphic, [&] { graphic.SetFillRule(QVGraphicFillRule(value)); });
}

void GetEditMode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = GraphicOf(target).GetEditMode();
}

void SetEditMode(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // Not wrapped in Redraw: the graphic owns the tool, and switching it is left wholly to the
    // graphic.
    GraphicOf(target).SetEditMode(value);
}

// -- The label.

template<bool Effective>
void GetLabel(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    const QVGraphic& graphic = GraphicOf(target);
    if (Effective) {
        r_value = graphic.CopyEffectiveLabel();
        return;
    }
    // The caller gets a reference of its own and must release it, as GetUnicodeLabel does; hence
    // the retain even for the shared empty string. A graphic without a label reads as empty, never
    // as null.
    r_value = QVStringRef(
        QVValueRetain(graphic.GetLabel() != nullptr ? graphic.GetLabel() : kQVEmptyString));
}

void StoreLabel(QVExecContext& context, QVGraphic& graphic, QVStringRef value)
{
    // A missing label counts as the empty string, so setting empty on a graphic that has no label
    // is no change. The comparison is exact, so a change of letter case alone does go through.
    QVStringRef current = graphic.GetLabel() != nullptr ? graphic.GetLabel() : kQVEmptyString;
    if (QVStringIsEqualTo(current, value, kQVStringCompareExact)) return;
    Redraw(graphic, [&] {
        // A failure is thrown from inside the change, but Redraw still goes on to call Changed
        // afterwards.
        if (!graphic.SetLabelValue(value)) context.ThrowOutOfMemory();
    });
}

void SetLabel(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    StoreLabel(context, GraphicOf(target), value);
}

template<bool Effective>
void GetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    QVStringRef label = nullptr;
    // The reference GetLabel returns belongs to this function. It is released below whether or not
    // the encoding succeeded.
    GetLabel<Effective>(context, target, label);
    if (!QVStringEncode(label, kQVStringEncodingUTF16, false, &r_value))
        context.SetStatus(kQVExecStatusError);
    QVValueRelease(label);
}

void SetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVStringRef text = nullptr;
    // Decoding creates a new string that this function owns. It passes through StoreLabel, so the
    // comparison with the current label is the same as for the plain property, and is released
    // here afterwards.
    if (!QVStringDecode(value, kQVStringEncodingUTF16, false, &text)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    StoreLabel(context, GraphicOf(target), text);
    QVValueRelease(text);
}

// -- Lists.

bool HandOver(QVExecContext& context, const std::vector<QVPoint>& points, uint32_t& r_count,
    QVExecPoint*& r_elements, QVPoint origin)
{
    // Both results are set before anything can fail, so an empty list and a failed allocation
    // alike leave a count of 0 and a null pointer. On success the block passes to the caller.
    r_count = 0;
    r_elements = nullptr;
    if (points.empty()) return true;
    void* block = nullptr;
    if (!QVMemoryNewArray(sizeof(QVExecPoint), uint32_t(points.size()), &block)) {
        context.ThrowOutOfMemory();
        return false;
    }
    r_elements = static_cast<QVExecPoint*>(block);
    // A point whose x is the gap marker separates polygons and is copied as it is; shifted by the
    // origin, it would turn into an ordinary point. Others become relative to the origin: with an
    // origin of 10,20, the point 15,50 is handed over as 5,30. 'r_count' serves as the write index
    // and ends as the number of points.
    for (const QVPoint& point : points)
        r_elements[r_count++] = point.x == kQVPointGapMarker
            ? QVExecPoint { point.x, point.y }
            : QVExecPoint { int16_t(point.x - origin.x), int16_t(point.y - origin.y) };
    return true;
}

// The styles whose stored points are reported as such. For other styles GetPoints returns an empty
// list, unless the effective form is asked for.
bool StyleHasPoints(uint32_t style)
{
    return style == kQVGraphicStylePolygon || style == kQVGraphicStyleCurve
        || style == kQVGraphicStyleLine;
}

template<bool Relative, bool Effective>
void GetPoints(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    QVExecPoint*& r_elements)
{
    const QVGraphic& graphic = GraphicOf(target);
    QVPoint origin { 0, 0 };
    // The relative forms measure from the top left of the inner rectangle. SetPoints takes its
    // origin in the same way, so that a list read and set back while the rectangle is unchanged
    // lands on the same points.
    if (Relative) {
        const QVRectangle inner = graphic.InnerRect(graphic.GetRect());
        origin = { inner.x, inner.y };
    }
    // Tested before the style, so that the effective form also answers for styles that have no
    // points of their own, such as a rectangle.
    if (Effective) {
        HandOver(context, graphic.GetEffectivePoints(), r_count, r_elements, origin);
        return;
    }
    if (!StyleHasPoints(graphic.GetStyle())) {
        r_count = 0;
        r_elements = nullptr;
        return;
    }
    HandOver(context, graphic.GetPoints(), r_count, r_elements, origin);
}

template<bool Relative>
void SetPoints(QVExecContext& context, const QVPropertyTarget& target, uint32_t count,
    const QVExecPoint* elements)
{
    QVGraphic& graphic = GraphicOf(target);
    // Checked before any memory is reserved or any point copied, so a list that is too long leaves
    // the graphic untouched.
    if (count > kQVGraphicMostPoints) return context.Throw(kQVExecErrorGraphicPoints);
    QVPoint origin { 0, 0 };
    // The origin comes from the rectangle as it is before the change. It must be read here, since
    // ComputeRectFromPoints below may move it.
    if (Relative) {
        const QVRectangle inner = graphic.InnerRect(graphic.GetRect());
        origin = { inner.x, inner.y };
    }
    std::vector<QVPoint> points;
    points.reserve(count);
    // The reverse of HandOver: with an origin of 10,20, the relative point 5,30 is stored as
    // 15,50. Gap markers again pass through unshifted, so they still separate polygons.
    for (uint32_t index = 0; index < count; index++)
        points.push_back(elements[index].x == kQVPointGapMarker
                ? QVPoint { elements[index].x, elements[index].y }
                : QVPoint {
                    int16_t(elements[index].x + origin.x), int16_t(elements[index].y + origin.y) });
    // Keeps the rule SetClosingFlag sets up: a filled graphic holds closed polygons. The local
    // list is closed before it is stored, so a failure leaves the old points in place.
    if ((graphic.GetFlags() & kQVGraphicFlagFilled) != 0 && !graphic.ClosePolygons(points))
        return context.Throw(kQVExecErrorGraphicPoints);
    const bool editing = !Relative && graphic.GetEditMode() == kQVGraphicEditPolygon;
    // The handles can reach beyond the graphic's rectangle, which is all that Redraw deals with.
    // Their old area must be marked before the points change, because the tool's bounds cover the
    // handles where they are at the time of the call.
    if (editing) graphic.InvalidateWithHandles(graphic.GetEditTool()->GetBounds());
    Redraw(graphic, [&] {
        // The list is moved into the graphic, so 'points' must not be read after this line.
        graphic.SetPointsValue(std::move(points));
        graphic.ComputeRectFromPoints();
    });
    // Asked for again, not reused from above, because the handles now stand at the new points.
    if (editing) graphic.InvalidateWithHandles(graphic.GetEditTool()->GetBounds());
}

void GetMarkerPoints(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count,
    QVExecPoint*& r_elements)
{
    // A zero origin: marker points are handed over as stored, with no relative form.
    HandOver(context, GraphicOf(target).GetMarkerPoints(), r_count, r_elements, { 0, 0 });
}

void SetMarkerPoints(QVExecContext& context, const QVPropertyTarget& target, uint32_t count,
    const QVExecPoint* elements)
{
    QVGraphic& graphic = GraphicOf(target);
    if (count > kQVGraphicMostPoints) return context.Throw(kQVExecErrorGraphicPoints);
    std::vector<QVPoint> points;
    for (uint32_t index = 0; index < count; index++)
        points.push_back({ elements[index].x, elements[index].y });
    // An empty list is let through without closing, as it is the way to remove the markers.
    // Otherwise filled markers must be closed, under the same rule as a filled graphic's own
    // points.
    if (!points.empty() && (graphic.GetFlags() & kQVGraphicFlagMarkerFilled) != 0
        && !graphic.ClosePolygons(points))
        return context.Throw(kQVExecErrorGraphicPoints);
    Redraw(graphic, [&] {
        // Setting the points also decides whether markers are drawn: a list with points turns them
        // on, an empty one turns them off. This must come before the next line, which moves the
        // list away and leaves its emptiness meaningless.
        graphic.SetFlag(!points.empty(), kQVGraphicFlagMarkerDrawn);
        graphic.SetMarkerPointsValue(std::move(points));
        graphic.ComputeRectFromPoints();
    });
}

void GetDashes(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count, int32_t*& r_elements)
{
    const std::vector<uint8_t>& dashes = GraphicOf(target).GetDashes();
    // As in HandOver, an empty list or a failed allocation leaves a count of 0 and a null pointer.
    // The stored bytes are widened one by one to the 32-bit integers of the property's list type.
    r_count = 0;
    r_elements = nullptr;
    if (dashes.empty()) return;
    void* block = nullptr;
    if (!QVMemoryNewArray(sizeof(int32_t), uint32_t(dashes.size()), &block))
        return context.ThrowOutOfMemory();
    r_elements = static_cast<int32_t*>(block);
    for (uint8_t length : dashes)
        r_elements[r_count++] = length;
}

void SetDashes(QVExecContext& context, const QVPropertyTarget& target, uint32_t count,
    const uint32_t* elements)
{
    QVGraphic& graphic = GraphicOf(target);
    std::vector<uint8_t> dashes;
    for (uint32_t index = 0; index < count; index++) {
        // Lengths are stored as bytes, so one above 255 is refused rather than cut down. The new
        // list is built aside, so 10,300 throws at its second entry and the old dashes remain
        // whole.
        if (elements[index] > 255) return context.Throw(kQVExecErrorGraphicDashLength);
        dashes.push_back(uint8_t(elements[index]));
    }
    Redraw(graphic, [&] { graphic.SetDashesValue(std::move(dashes)); });
}

// -- Gradients.

enum GradientKey : uint32_t {
    // These values are used as indexes into kGradientKeys, so the two lists must keep the same
    // order: kKeyVia is 4, and entry 4 of the names is "via". A new key also needs a case in
    // MakeKeyValue and SetKeyValue and a place in kApplyOrder.
    kKeyType,
    kKeyRamp,
    kKeyFrom,
    kKeyTo,
    kKeyVia,
    kKeyQuality,
    kKeyMirror,
    kKeyRepeat,
    kKeyWrap
};
const char* const kGradientKeys[]
    = { "type", "ramp", "from", "to", "via", "quality", "mirror", "repeat", "wrap" };
// Bounds the loops in FindKey and GetGradient, so it must equal the number of names above. Too
// large, and they would read past the array; too small, and the last keys could be neither found
// nor listed.
constexpr uint32_t kGradientKeyCount = 9;
// The order a whole array is applied in.
constexpr GradientKey kApplyOrder[] = { kKeyWrap, kKeyRepeat, kKeyMirror, kKeyQuality, kKeyVia,
    kKeyTo, kKeyFrom, kKeyRamp, kKeyType };

// "0" is a hidden second spelling of "none". FindKind accepts it on input, while KindName skips
// hidden entries, so a kind set as "0" reads back as "none".
const QVEnumEntry kKindEntries[] = {
    { "none", kQVGradientKindNone, 0 },
    { "0", kQVGradientKindNone, 1 },
    { "linear", kQVGradientKindLinear, 0 },
    { "radial", kQVGradientKindRadial, 0 },
    { "conical", kQVGradientKindConical, 0 },
    { "diamond", kQVGradientKindDiamond, 0 },
    { "spiral", kQVGradientKindSpiral, 0 },
    { "xy", kQVGradientKindXY, 0 },
    { "sqrtxy", kQVGradientKindSqrtXY, 0 },
};

const char* KindName(uint8_t kind)
{
    for (const QVEnumEntry& entry : kKindEntries)
        if (entry.value == kind && entry.hidden == 0) return entry.name;
    return "none";
}

bool FindKind(const char* name, uint8_t& r_kind)
{
    // Case is ignored, so "Linear" finds the linear kind. When nothing matches, 'r_kind' keeps the
    // value it had.
    for (const QVEnumEntry& entry : kKindEntries)
        if (strcasecmp(entry.name, name) == 0) {
            r_kind = uint8_t(entry.value);
            return true;
        }
    return false;
}

bool FindKey(QVNameRef key, GradientKey& r_key)
{
    const char* name = QVStringGetCString(QVNameGetString(key));
    // A key with no C string form gives a null name; the loop then does not run, and the key
    // counts as unknown.
    for (uint32_t index = 0; name != nullptr && index < kGradientKeyCount; index++)
        if (strcasecmp(kGradientKeys[index], name) == 0) {
            r_key = GradientKey(index);
            return true;
        }
    return false;
}

bool MakeText(const char* text, QVValueRef& r_value)
{
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text, &string)) return false;
    r_value = string;
    return true;
}

// Builds the value of one key, for both GetGradientKey and GetGradient. On success the caller owns
// a reference and must release it or pass it on; both callers treat false as running out of
// memory.
bool MakeKeyValue(const QVControlGradient& gradient, GradientKey key, QVValueRef& r_value)
{
    // Room enough for two integers and a comma: even two full 32-bit values take 23 characters and
    // the terminator.
    char text[48];
    const QVGradientFill& fill = gradient.fill;
    auto point = [&](QVPoint at) {
        snprintf(text, sizeof text, "%d,%d", at.x, at.y);
        return MakeText(text, r_value);
    };
    switch (key) {
    case kKeyType:
        return MakeText(KindName(gradient.GetKind()), r_value);
    case kKeyRamp: {
        QVStringRef ramp = nullptr;
        if (!QVGradientFillFormatRamp(gradient, ramp)) return false;
        r_value = ramp;
        return true;
    }
    case kKeyFrom:
        return point(fill.from);
    case kKeyTo:
        return point(fill.to);
    case kKeyVia:
        return point(fill.via);
    case kKeyQuality:
        return MakeText(
            gradient.GetQuality() == kQVGradientQualityGood ? "good" : "normal", r_value);
    case kKeyMirror:
        // The boolean strings are shared constants. They are retained so that the caller can
        // release the result just like the freshly created strings and numbers of the other keys.
        r_value = QVValueRetain(gradient.GetMirror() ? kQVTrueString : kQVFalseString);
        return true;
    case kKeyWrap:
        r_value = QVValueRetain(gradient.GetWrap() ? kQVTrueString : kQVFalseString);
        return true;
    case kKeyRepeat: {
        QVNumberRef number = nullptr;
        if (!QVNumberCreateWithUnsignedInteger(fill.repeat, &number)) return false;
        r_value = number;
        return true;
    }
    }
    return false;
}

// Sets one key; false after a failure left in the context. 'r_changed'
// says whether the gradient changed.
bool SetKeyValue(QVExecContext& context, QVControlGradient& gradient, GradientKey key,
    QVValueRef value, bool& r_changed)
{
    // 'r_changed' is set to true on a change and never back to false. SetGradient relies on this
    // to gather the outcome of several keys in one variable, and SetGradientKey to start it as
    // true for a new gradient.
    QVGradientFill& fill = gradient.fill;
    switch (key) {
    case kKeyType:
    case kKeyQuality: {
        QVStringRef text = nullptr;
        if (!context.ConvertToString(value, text)) return false;
        const char* name = QVStringGetCString(text);
        // Text without a C string form is treated like an unknown name and ends in the same error.
        bool ok = name != nullptr;
        if (ok && key == kKeyType) {
            uint8_t kind = 0;
            ok = FindKind(name, kind);
            if (ok && kind != gradient.GetKind()) gradient.SetKind(kind), r_changed = true;
        } else if (ok) {
            const bool good = strcasecmp(name, "good") == 0;
            ok = good || strcasecmp(name, "normal") == 0;
            const uint8_t quality
                = good ? uint8_t(kQVGradientQualityGood) : uint8_t(kQVGradientQualityNormal);
            if (ok && quality != gradient.GetQuality())
                gradient.SetQuality(quality), r_changed = true;
        }
        // Released before the error is thrown, so that the failing and the succeeding paths both
        // let go of the converted text.
        QVValueRelease(text);
        if (!ok) context.Throw(kQVExecErrorBadEnum);
        return ok;
    }
    case kKeyRamp: {
        QVStringRef text = nullptr;
        if (!context.ConvertToString(value, text)) return false;
        const bool parsed = QVGradientFillParseRamp(gradient, text);
        QVValueRelease(text);
        // The ramp is not compared with the old one. The parser works on the gradient itself, so
        // setting a ramp counts as a change even when it turns out equal or does not parse.
        r_changed = true;
        if (!parsed) context.Throw(kQVExecErrorGradientRamp);
        return parsed;
    }
    case kKeyFrom:
    case kKeyTo:
    case kKeyVia: {
        // A point set by script, or one that does not convert, ends the
        // reference: the next resize scales from the points as they are
        // then, rather than undoing the set.
        gradient.DropReference();
        QVExecPoint point {};
        if (!context.ConvertToPoint(value, point)) return false;
        QVPoint& slot = key == kKeyFrom ? fill.from : key == kKeyTo ? fill.to : fill.via;
        if (!(slot == QVPoint { point.x, point.y })) slot = { point.x, point.y }, r_changed = true;
        return true;
    }
    case kKeyMirror:
    case kKeyWrap: {
        bool on = false;
        if (!context.ConvertToBool(value, on)) return false;
        const bool was = key == kKeyMirror ? gradient.GetMirror() : gradient.GetWrap();
        if (on != was) {
            if (key == kKeyMirror)
                gradient.SetMirror(on);
            else
                gradient.SetWrap(on);
            r_changed = true;
        }
        return true;
    }
    case kKeyRepeat: {
        int32_t repeat = 0;
        if (!context.ConvertToInteger(value, repeat)) return false;
        // Clamped as a 32-bit integer before being narrowed to a byte: 0 becomes 1 and 1000
        // becomes 255. A bare cast would turn 256 into 0, below the least count allowed here.
        const uint8_t stored = uint8_t(std::clamp(repeat, 1, 255));
        if (stored != fill.repeat) fill.repeat = stored, r_changed = true;
        return true;
    }
    }
    return false;
}

// After a change that left a gradient, the colour and pattern it stands
// for are cleared; the graphic is redrawn.
void AfterGradientChange(QVExecContext& context, QVGraphic& graphic, bool fill)
{
    QVControlGradient* kept = graphic.GradientSlot(fill);
    // The colour setters delete the gradient: hold it aside meanwhile.
    graphic.GradientSlot(fill) = nullptr;
    const QVNamedColor none { {}, kQVEmptyString };
    // The fill gradient replaces the background colour and pattern, the stroke gradient the
    // foreground ones. The qualified calls run QVControl's versions directly and bypass an
    // override in the graphic.
    if (fill) {
        graphic.QVControl::SetBackgroundColor(context, 0, none);
        graphic.QVControl::SetBackgroundPattern(context, 0, nullptr);
    } else {
        graphic.QVControl::SetForegroundColor(context, 0, none);
        graphic.QVControl::SetForegroundPattern(context, 0, nullptr);
    }
    // Clearing the colour and pattern is a side effect, so a failure it leaves in the context must
    // not make setting the gradient fail.
    context.SetStatus(kQVExecStatusNormal);
    // Must come before Changed, so that the graphic has its gradient again by the time it is told
    // of the change.
    graphic.GradientSlot(fill) = kept;
    graphic.Changed(graphic.GetRect());
}

template<bool Fill>
void GetGradientKey(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    GradientKey key;
    if (!FindKey(target.key, key))
        return context.Throw(kQVExecErrorGradientKey, QVNameGetString(target.key));
    const QVControlGradient* gradient = GraphicOf(target).GradientSlot(Fill);
    // With no gradient, a known key reads as empty. An unknown key has already thrown above,
    // whether or not there is a gradient.
    if (gradient == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!MakeKeyValue(*gradient, key, r_value)) context.ThrowOutOfMemory();
}

template<bool Fill>
void GetGradient(QVExecContext& context, const QVPropertyTarget& target, QVValueRef& r_value)
{
    const QVControlGradient* gradient = GraphicOf(target).GradientSlot(Fill);
    QVArrayRef array = nullptr;
    if (!QVArrayCreateMutable(&array)) return context.ThrowOutOfMemory();
    // Without a gradient the loop does not run and the result is an empty array. SetGradient takes
    // an empty array as removal, so reading this property and setting it back keeps the graphic
    // without one.
    for (uint32_t index = 0; gradient != nullptr && index < kGradientKeyCount; index++) {
        QVValueRef value = nullptr;
        QVNameRef name = nullptr;
        // The chain stops at the first step that fails. Both references start as null, so the
        // releases below let go of just what was created, whether or not the store succeeded.
        const bool made = MakeKeyValue(*gradient, GradientKey(index), value)
            && QVNameCreate(QVSTR(kGradientKeys[index]), &name)
            && QVArrayStoreValue(array, false, name, value);
        if (value != nullptr) QVValueRelease(value);
        if (name != nullptr) QVValueRelease(name);
        if (!made) {
            // A partly filled array is released and not returned, so the caller gets either the
            // whole gradient or an error.
            QVValueRelease(array);
            return context.ThrowOutOfMemory();
        }
    }
    r_value = array;
}

template<bool Fill>
void SetGradientKey(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    GradientKey key;
    if (!FindKey(target.key, key))
        return context.Throw(kQVExecErrorGradientKey, QVNameGetString(target.key));
    QVGraphic& graphic = GraphicOf(target);
    // A reference to the graphic's own pointer: assigning to it below installs the new gradient in
    // the graphic at once.
    QVControlGradient*& slot = graphic.GradientSlot(Fill);
    const bool made = slot == nullptr;
    if (made && (slot = QVGradientFillCreateDefault(graphic.GetRect())) == nullptr)
        return context.ThrowOutOfMemory();
    // A gradient created here counts as a change by itself. Setting a key to the value the default
    // already has must still clear the colour and redraw, since the graphic had no gradient
    // before.
    bool changed = made;
    if (!SetKeyValue(context, *slot, key, value, changed)) {
        // Removes the gradient only if this call created it, so a bad value does not leave a
        // default gradient behind. One that existed before stays.
        if (made) graphic.DeleteGradient(Fill);
        return;
    }
    if (changed) AfterGradientChange(context, graphic, Fill);
}

template<bool Fill>
void SetGradient(QVExecContext& context, const QVPropertyTarget& target, QVValueRef value)
{
    QVGraphic& graphic = GraphicOf(target);
    const bool is_array = value != nullptr && QVValueGetTypeCode(value) == kQVValueTypeCodeArray;
    // Null, a value that is not an array, and an empty array all remove the gradient. With none to
    // remove, nothing happens and nothing is redrawn.
    if (!is_array || QVArrayIsEmpty(static_cast<QVArrayRef>(value))) {
        if (graphic.GradientSlot(Fill) != nullptr) {
            graphic.DeleteGradient(Fill);
            graphic.Changed(graphic.GetRect());
        }
        return;
    }
    auto array = static_cast<QVArrayRef>(value);
    QVControlGradient*& slot = graphic.GradientSlot(Fill);
    const bool made = slot == nullptr;
    if (made && (slot = QVGradientFillCreateDefault(graphic.GetRect())) == nullptr)
        return context.ThrowOutOfMemory();
    // Starts as false even for a new gradient, unlike in SetGradientKey. An array holding just
    // unknown keys, set on a graphic with no gradient, therefore creates a default one and deletes
    // it again below.
    bool changed = false;
    // Walks the known keys and looks each up in the array, not the other way round. The order is
    // thus fixed whatever the array's own, and keys it holds beyond these are ignored without an
    // error.
    for (GradientKey key : kApplyOrder) {
        QVNameRef name = nullptr;
        if (!QVNameCreate(QVSTR(kGradientKeys[key]), &name)) return context.ThrowOutOfMemory();
        QVValueRef entry = nullptr;
        const bool present = QVArrayFetchValue(array, false, name, &entry) && entry != nullptr;
        // The name was created for this lookup and is released before the test, so that skipping
        // an absent key does not leak it. The entry is used without being released here.
        QVValueRelease(name);
        if (!present) continue;
        // A key that fails is passed over.
        SetKeyValue(context, *slot, key, entry, changed);
        // The failure of one key is wiped from both the context and the error state. Left there,
        // it would make the whole set fail although the other keys were applied.
        context.SetStatus(kQVExecStatusNormal);
        QVErrorReset();
    }
    if (!changed) {
        if (made) graphic.DeleteGradient(Fill);
        return;
    }
    AfterGradientChange(context, graphic, Fill);
}

// -- The table.

constexpr auto kNoEffective = QVPropertyEffectiveForm::No;
constexpr auto kLevel = kQVPropertyLevelObject;

// A row for a property with a single form: no effective variant and no array keys. The descriptor
// is needed for the enumerated types, whose names it lists.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, kNoEffective, QVPropertyArrayForm::No,
        kLevel };
}

// Effective properties come in pairs under one id: the row with 0 reads and sets the graphic's own
// value, and the row with 1 reads the effective one. The latter have a null setter, so they cannot
// be set.
constexpr QVPropertyEntry RowE(uint32_t id, uint32_t effective, QVPropertyType type,
    QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, effective, type, nullptr, getter, setter, QVPropertyEffectiveForm::Yes,
        QVPropertyArrayForm::No, kLevel };
}

// A row for access by array key, where the accessors take the key from the target. The gradients
// pair it with a plain row under the same id for the whole array.
constexpr QVPropertyEntry RowA(uint32_t id, QVPropertyGetter getter, QVPropertySetter setter)
{
    return { id, 0, kQVPropertyTypeAny, nullptr, getter, setter, kNoEffective,
        QVPropertyArrayForm::Yes, kLevel };
}

// Several ids share accessors and so one stored value. Line size, pen width and pen height are the
// same number: setting the pen height to 5 makes the pen width read 5 too. In the same way
// "opaque" follows "filled", and the text properties follow the label.
const QVPropertyEntry kGraphicRows[] = {
    Row(kQVPropertyAntialiased, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagAntialiased>,
        SetFlag<kQVGraphicFlagAntialiased, false>),
    Row(kQVPropertyFillRule, kQVPropertyTypeEnum, GetFillRule, SetFillRule, &kFillRuleType),
    Row(kQVPropertyEditMode, kQVPropertyTypeEnum, GetEditMode, SetEditMode, &kEditModeType),
    Row(kQVPropertyCapStyle, kQVPropertyTypeEnum, GetCapStyle, SetCapStyle, &kCapType),
    Row(kQVPropertyJoinStyle, kQVPropertyTypeEnum, GetJoinStyle, SetJoinStyle, &kJoinType),
    Row(kQVPropertyMiterLimit, kQVPropertyTypeDouble, GetMiterLimit, SetMiterLimit),
    Row(kQVPropertyLineSize, kQVPropertyTypeUInt32, GetLineSize, SetLineSize),
    Row(kQVPropertyPenWidth, kQVPropertyTypeUInt32, GetLineSize, SetLineSize),
    Row(kQVPropertyPenHeight, kQVPropertyTypeUInt32, GetLineSize, SetLineSize),
    Row(kQVPropertyPolySides, kQVPropertyTypeUInt32, GetPolySides, SetPolySides),
    Row(kQVPropertyAngle, kQVPropertyTypeInt32, GetAngle, SetAngle),
    Row(kQVPropertyStartAngle, kQVPropertyTypeInt32, GetStartAngle, SetStartAngle),
    Row(kQVPropertyArcAngle, kQVPropertyTypeInt32, GetArcAngle, SetArcAngle),
    Row(kQVPropertyRoundRadius, kQVPropertyTypeUInt32, GetRoundRadius, SetRoundRadius),
    Row(kQVPropertyArrowSize, kQVPropertyTypeUInt32, GetArrowSize, SetArrowSize),
    Row(kQVPropertyStartArrow, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagStartArrow>,
        SetFlag<kQVGraphicFlagStartArrow, true>),
    Row(kQVPropertyEndArrow, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagEndArrow>,
        SetFlag<kQVGraphicFlagEndArrow, true>),
    Row(kQVPropertyMarkerLineSize, kQVPropertyTypeUInt32, GetMarkerLineSize, SetMarkerLineSize),
    Row(kQVPropertyMarkerDrawn, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagMarkerDrawn>,
        SetFlag<kQVGraphicFlagMarkerDrawn, true>),
    Row(kQVPropertyMarkerFilled, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagMarkerFilled>,
        SetClosingFlag<true>),
    Row(kQVPropertyRoundEnds, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagRoundCap>,
        SetFlag<kQVGraphicFlagRoundCap, false>),
    Row(kQVPropertyDontResize, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagDontResize>,
        SetFlag<kQVGraphicFlagDontResize, false>),
    Row(kQVPropertyStyle, kQVPropertyTypeEnum, GetStyle, SetStyle, &kStyleType),
    Row(kQVPropertyShowName, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagShowName>,
        SetFlag<kQVGraphicFlagShowName, false>),
    RowE(kQVPropertyLabel, 0, kQVPropertyTypeString, GetLabel<false>, SetLabel),
    RowE(kQVPropertyLabel, 1, kQVPropertyTypeString, GetLabel<true>, nullptr),
    RowE(kQVPropertyUnicodeLabel, 0, kQVPropertyTypeData, GetUnicodeLabel<false>, SetUnicodeLabel),
    RowE(kQVPropertyUnicodeLabel, 1, kQVPropertyTypeData, GetUnicodeLabel<true>, nullptr),
    RowE(kQVPropertyText, 0, kQVPropertyTypeString, GetLabel<false>, SetLabel),
    RowE(kQVPropertyText, 1, kQVPropertyTypeString, GetLabel<true>, nullptr),
    RowE(kQVPropertyUnicodeText, 0, kQVPropertyTypeData, GetUnicodeLabel<false>, SetUnicodeLabel),
    RowE(kQVPropertyUnicodeText, 1, kQVPropertyTypeData, GetUnicodeLabel<true>, nullptr),
    Row(kQVPropertyFilled, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagFilled>,
        SetClosingFlag<false>),
    Row(kQVPropertyOpaque, kQVPropertyTypeBool, GetFlag<kQVGraphicFlagFilled>,
        SetClosingFlag<false>),
    RowA(kQVPropertyFillGradient, GetGradientKey<true>, SetGradientKey<true>),
    Row(kQVPropertyFillGradient, kQVPropertyTypeAny, GetGradient<true>, SetGradient<true>),
    RowA(kQVPropertyStrokeGradient, GetGradientKey<false>, SetGradientKey<false>),
    Row(kQVPropertyStrokeGradient, kQVPropertyTypeAny, GetGradient<false>, SetGradient<false>),
    Row(kQVPropertyMarkerPoints, kQVPropertyTypePointListLenient, GetMarkerPoints, SetMarkerPoints),
    Row(kQVPropertyDashes, kQVPropertyTypeIntegerListByCommas, GetDashes, SetDashes),
    RowE(kQVPropertyPoints, 0, kQVPropertyTypePointListLenient, GetPoints<false, false>,
        SetPoints<false>),
    RowE(kQVPropertyPoints, 1, kQVPropertyTypePointListLenient, GetPoints<false, true>, nullptr),
    RowE(kQVPropertyRelativePoints, 0, kQVPropertyTypePointListLenient, GetPoints<true, false>,
        SetPoints<true>),
    RowE(kQVPropertyRelativePoints, 1, kQVPropertyTypePointListLenient, GetPoints<true, true>,
        nullptr),
};

// The row count is derived from the array, so a row can be added above without touching this. The
// control's own table is linked in first.
const QVPropertyTable kGraphicPropertyTable
    = { &kQVControlPropertyTable, sizeof kGraphicRows / sizeof kGraphicRows[0], kGraphicRows };

} // namespace

const QVPropertyTable* QVGraphic::GetPropertyTable() const
{
    // The table is constant and shared by the graphics; what differs between them is reached
    // through the target passed to each accessor.
    return &kGraphicPropertyTable;
}
