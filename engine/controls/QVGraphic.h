// The graphic: a vector shape control (rectangle, rounded rectangle,
// polygon, freehand curve, oval or arc, regular polygon, line, or a label
// alone) drawn with a line size, dashes, caps, joins, arrows, markers, a
// fill and gradients. Its points follow its rectangle through a reference
// copy, so that resizing again and again never accumulates rounding.
#pragma once

#include "QVGradient.h"

#include "QVControl.h"

#include <stdint.h>

#include <memory>
#include <vector>

class QVGraphicEditTool;

// The styles kept in the flag word's bits 0-2, and the two a script names
// that are stored as others ("text" a label alone, "arc" an oval's quarter).
enum QVGraphicStyle : uint32_t {
    kQVGraphicStyleRectangle = 0,
    kQVGraphicStyleRoundRect = 1,
    kQVGraphicStylePolygon = 2,
    kQVGraphicStyleCurve = 3,
    kQVGraphicStyleOval = 4,
    kQVGraphicStyleRegular = 5,
    kQVGraphicStyleLine = 6,
    kQVGraphicStyleText = 7,
    kQVGraphicStyleArc = 8,
};

// The graphic's meanings of the object flag word.
enum : uint32_t {
    kQVGraphicFlagStyleMask = 0x7,
    kQVGraphicFlagFilled = 1u << 6,
    kQVGraphicFlagAlignCenter = 1u << 9,
    kQVGraphicFlagAlignRight = 1u << 10,
    kQVGraphicFlagRoundCap = 1u << 14,
    kQVGraphicFlagJoinShift = 15,
    kQVGraphicFlagJoinMask = 3u << 15,
    kQVGraphicFlagMarkerDrawn = 1u << 17,
    kQVGraphicFlagMarkerFilled = 1u << 18,
    kQVGraphicFlagDontResize = 1u << 19,
    kQVGraphicFlagHasDashes = 1u << 20,
    kQVGraphicFlagStartArrow = 1u << 21,
    kQVGraphicFlagEndArrow = 1u << 22,
    kQVGraphicFlagShowName = 1u << 23,
    kQVGraphicFlagAntialiased = 1u << 24,
    kQVGraphicFlagHasLabel = 1u << 25,
    kQVGraphicFlagSquareCap = 1u << 26,
    kQVGraphicFlagFillRuleShift = 28,
    kQVGraphicFlagFillRuleMask = 3u << 28,
};

// The graphic's meaning of the state word beside the control's: points are
// being added with the mouse.
constexpr uint32_t kQVGraphicStateAddingPoints = 1u << 13;
// Presses and releases go to the object base's handlers.
constexpr uint32_t kQVGraphicStateBaseHandlesMouse = 1u << 31;

// Caps, joins and fill rules as scripts number them.
enum QVGraphicCap : uint32_t {
    kQVGraphicCapButt = 1,
    kQVGraphicCapRound = 2,
    kQVGraphicCapSquare = 3
};
enum QVGraphicJoin : uint32_t {
    kQVGraphicJoinRound = 0,
    kQVGraphicJoinMiter = 1,
    kQVGraphicJoinBevel = 2
};
enum QVGraphicFillRule : uint32_t {
    kQVGraphicFillRuleNone = 0,
    kQVGraphicFillRuleNonZero = 1,
    kQVGraphicFillRuleEvenOdd = 2,
};
// The editing tools' modes.
enum QVGraphicEditMode : uint32_t {
    kQVGraphicEditNone = 0,
    kQVGraphicEditFillGradient = 1,
    kQVGraphicEditStrokeGradient = 2,
    kQVGraphicEditPolygon = 3,
};

// The defaults a new graphic starts with.
constexpr uint16_t kQVGraphicDefaultRoundRadius = 15;
constexpr uint16_t kQVGraphicDefaultArrowSize = 3;
constexpr uint16_t kQVGraphicDefaultPolySides = 4;
constexpr uint16_t kQVGraphicDefaultArcAngle = 360;
constexpr float kQVGraphicDefaultMiterLimit = 10.0f;
// The most points a graphic holds.
constexpr uint32_t kQVGraphicMostPoints = 65535;

class QVGraphic : public QVControl {
public:
    QVGraphic();
    QVGraphic(const QVGraphic& other);
    ~QVGraphic() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;

    bool MouseMove(int32_t x, int32_t y) override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleUp(uint32_t button) override;

    void SetRect(const QVRectangle& rect) override;
    void SetForegroundColor(
        QVExecContext& context, uint32_t part, const QVNamedColor& color) override;
    void SetBackgroundColor(
        QVExecContext& context, uint32_t part, const QVNamedColor& color) override;
    void SetForegroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id) override;
    void SetBackgroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id) override;

    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;
    // Whether the rectangle (card coordinates) touches the shape: the
    // outline's band, the fill, an editing handle.
    bool ShapeTouches(const QVRectangle& rect) const override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void DrawSelection(QVContext& context, const QVRectangle& dirty) override;

    // The stored style (0-7) and the style a script reads (7 "text").
    uint32_t GetStyle() const { return m_flags & kQVGraphicFlagStyleMask; }
    uint32_t GetScriptStyle() const;
    void SetStyleValue(uint32_t style);

    uint16_t GetLineSize() const { return m_lineSize; }
    void SetLineSizeValue(uint16_t size)
    {
        m_lineSize = size;
        ClearPointCache();
    }
    uint16_t GetAngle() const { return m_angle; }
    uint16_t GetStartAngle() const { return m_startAngle; }
    uint16_t GetArcAngle() const { return m_arcAngle; }
    uint16_t GetRoundRadius() const { return m_roundRadius; }
    uint16_t GetArrowSize() const { return m_arrowSize; }
    uint16_t GetPolySides() const { return m_polySides; }
    uint16_t GetMarkerLineSize() const { return m_markerLineSize; }
    float GetMiterLimit() const { return m_miterLimit; }
    void SetAngleValue(uint16_t angle)
    {
        m_angle = angle;
        ClearPointCache();
    }
    void SetStartAngleValue(uint16_t angle) { m_startAngle = angle; }
    void SetArcAngleValue(uint16_t angle) { m_arcAngle = angle; }
    void SetRoundRadiusValue(uint16_t radius)
    {
        m_roundRadius = radius;
        ClearPointCache();
    }
    void SetArrowSizeValue(uint16_t size) { m_arrowSize = size; }
    void SetPolySidesValue(uint16_t sides)
    {
        m_polySides = sides < 3 ? 3 : sides;
        ClearPointCache();
    }
    void SetMarkerLineSizeValue(uint16_t size) { m_markerLineSize = size; }
    void SetMiterLimitValue(float limit) { m_miterLimit = limit < 1.0f ? 1.0f : limit; }

    const std::vector<QVPoint>& GetPoints() const { return m_points; }
    uint32_t GetPointCount() const { return uint32_t(m_points.size()); }
    // Replaces the points (dropping the resize reference); no other change.
    void SetPointsValue(std::vector<QVPoint> points);
    const std::vector<QVPoint>& GetMarkerPoints() const { return m_markerPoints; }
    void SetMarkerPointsValue(std::vector<QVPoint> points) { m_markerPoints = std::move(points); }
    const std::vector<uint8_t>& GetDashes() const { return m_dashes; }
    // Dashes whose lengths are all 0 are none; the flag follows the count.
    void SetDashesValue(std::vector<uint8_t> dashes);
    QVStringRef GetLabel() const { return m_label; }
    // The label, or the name when the label is empty; a new reference.
    QVStringRef CopyEffectiveLabel() const;
    // False when memory runs out.
    bool SetLabelValue(QVStringRef label);

    QVControlGradient* GetFillGradient() const { return m_fillGradient; }
    QVControlGradient* GetStrokeGradient() const { return m_strokeGradient; }
    // The gradient slot of a fill (true) or stroke (false); the graphic owns
    // what it holds.
    QVControlGradient*& GradientSlot(bool fill) { return fill ? m_fillGradient : m_strokeGradient; }
    void DeleteGradient(bool fill);

    QVGraphicCap GetCapStyle() const;
    void SetCapStyle(QVGraphicCap cap);
    QVGraphicJoin GetJoinStyle() const;
    void SetJoinStyle(QVGraphicJoin join);
    QVGraphicFillRule GetFillRule() const;
    void SetFillRule(QVGraphicFillRule rule);

    // Moves one point; with 'recompute', closes the polygons of a filled
    // graphic, recomputes the rectangle and redraws. False when closing the
    // polygons would pass the most points.
    bool SetPoint(uint32_t index, int16_t x, int16_t y, bool recompute);
    // Closes every open sub-polygon of a polygon-style point list (other
    // styles unchanged); false, nothing changed, past the most points.
    bool ClosePolygons(std::vector<QVPoint>& x_points) const;
    void ClearPointCache() { m_computedPoints.clear(); }
    // The rectangle from the points, for polygons, curves and lines.
    void ComputeRectFromPoints();
    QVRectangle OuterRectFromBounds(const QVRectangle& bounds) const;
    QVRectangle InnerRect(const QVRectangle& outer) const;
    // Redraws after a change from the rectangle 'old': the old and new
    // places, the enclosing group's bounds, the layer system.
    void Changed(const QVRectangle& old);

    // The regular polygon's outline within the rectangle (sides + 1 points).
    std::vector<QVPoint> ComputeRegularPoints(const QVRectangle& rect) const;
    // The points that describe the shape of any style.
    std::vector<QVPoint> GetEffectivePoints() const;

    QVGraphicEditTool* GetEditTool() const { return m_editTool.get(); }
    uint32_t GetEditMode() const;
    void SetEditMode(uint32_t mode);

private:
    // What the outline adds to the points' bounds on every side, and the
    // marker shape's reach (false when no markers widen the rectangle).
    int32_t OutlineMargin() const;
    bool MarkerExtent(QVRectangle& r_extent) const;
    void MoveAllPoints(int32_t dx, int32_t dy);
    void FollowRectWithPoints(const QVRectangle& rect);
    void DrawOutline(QVContext& context, const QVRectangle& rect);
    void DrawFill(QVContext& context, const QVRectangle& rect);
    void DrawMarkers(QVContext& context);
    void DrawLabel(QVContext& context, const QVRectangle& rect);
    void StrokePolylines(QVContext& context, const QVPoint* points, uint32_t count) const;
    void FillPolygons(QVContext& context, const QVPoint* points, uint32_t count) const;
    void DrawArrow(QVContext& context, QVPoint from, QVPoint to) const;
    void InvalidateToolHandles();
    void TrackCreation(int32_t x, int32_t y);
    QVStreamStatus LoadGraphicFields(QVByteStream* stream, uint32_t version);
    uint32_t ExtensionFlags() const;

    uint16_t m_lineSize { 1 };
    uint16_t m_angle { 0 };
    uint16_t m_startAngle { 0 };
    uint16_t m_arcAngle { kQVGraphicDefaultArcAngle };
    uint16_t m_roundRadius { kQVGraphicDefaultRoundRadius };
    uint16_t m_arrowSize { kQVGraphicDefaultArrowSize };
    uint16_t m_polySides { kQVGraphicDefaultPolySides };
    uint16_t m_markerLineSize { 1 };
    float m_miterLimit { kQVGraphicDefaultMiterLimit };
    std::vector<uint8_t> m_dashes;
    std::vector<QVPoint> m_computedPoints;
    std::vector<QVPoint> m_points;
    std::vector<QVPoint> m_markerPoints;
    std::vector<QVPoint> m_referencePoints;
    QVRectangle m_referenceRect { 0, 0, 0, 0 };
    QVStringRef m_label { nullptr };
    QVControlGradient* m_fillGradient { nullptr };
    QVControlGradient* m_strokeGradient { nullptr };
    std::unique_ptr<QVGraphicEditTool> m_editTool;
    // The creation origin that shift constrains the next point around, and
    // the most points the creation takes.
    QVPoint m_constrainOrigin { 0, 0 };
    uint32_t m_creationCapacity { 0 };
};

// The graphic, or null when the object is none.
QVGraphic* QVGraphicOf(QVObject* object);
