// The scrollbar: a control that shows a value range with a movable thumb, in
// three styles: a scrollbar (arrows, a track and a thumb whose length shows
// the visible share), a scale (a slider with a fixed thumb, ticks or a value
// label) and a progress bar (it only shows a value). Fields and groups embed
// scrollbars of this class for their own scrolling: those send no messages
// and tell their owner of every move of the thumb.
#pragma once

#include "QVControl.h"

#include <stdint.h>

// The scrollbar's meanings of the object flag word.
enum : uint32_t {
    // Bits 0-2: 0 vertical, 1 horizontal; recomputed at every draw.
    kQVScrollbarFlagOrientationMask = 0x7,
    kQVScrollbarFlagHorizontal = 1,
    // The four values have been set and are written to the stack file.
    kQVScrollbarFlagValuesSet = 0x4000,
    kQVScrollbarFlagScale = 0x8000,
    // A range other than the default, or a number format, is written.
    kQVScrollbarFlagRangeSet = 0x10000,
    // The value label; only a scale keeps it.
    kQVScrollbarFlagShowValue = 0x20000,
    kQVScrollbarFlagProgress = 0x40000,
};

// The scrollbar's meaning of the state word beside the control's: the thumb
// is being dragged (by it, or by the middle button).
constexpr uint32_t kQVScrollbarStateDragging = 1u << 13;

// The styles as scripts number them.
enum QVScrollbarStyle : uint32_t {
    kQVScrollbarStyleScrollbar = 0,
    kQVScrollbarStyleScale = 1,
    kQVScrollbarStyleProgress = 2,
};

// What a press tracks; one scrollbar is tracked at a time.
enum class QVScrollbarMode : uint16_t {
    None = 0,
    Beginning = 1,
    End = 2,
    LineDec = 3,
    LineInc = 4,
    PageDec = 5,
    PageInc = 6,
};

// The parts a point along the bar can lie in.
enum class QVScrollbarPart : uint8_t { DecArrow, IncArrow, TrackBefore, TrackAfter, Thumb };

// The defaults of a new scrollbar.
constexpr double kQVScrollbarDefaultEnd = 65535.0;
constexpr double kQVScrollbarDefaultThumbSize = 8192.0;
constexpr double kQVScrollbarDefaultLineInc = 512.0;
constexpr double kQVScrollbarDefaultPageInc = 8192.0;
constexpr uint16_t kQVScrollbarDefaultSize = 20;
// The shortest proportional thumb.
constexpr int32_t kQVScrollbarMinimumThumb = 8;

class QVScrollbar : public QVControl {
public:
    QVScrollbar();
    QVScrollbar(const QVScrollbar& other);
    ~QVScrollbar() override;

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

    void Open() override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool MouseMove(int32_t x, int32_t y) override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    bool TracksBrowseMouse() const override { return true; }
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    void SetRect(const QVRectangle& rect) override;
    uint32_t GetThemeClass() const override;

    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;

    // -- For the field or group that embeds the scrollbar.
    void SetEmbedded() { m_embedded = true; }
    bool IsEmbedded() const { return m_embedded; }
    void SetOwner(QVControl* owner) { m_owner = owner; }
    QVControl* GetOwner() const { return m_owner; }
    // Stores the four at once; the page increment becomes the thumb size
    // and the start 0. No clamp, message or redraw.
    void SetValues(double position, double thumb_size, double line_inc, double end_value);
    double GetThumbPosition() const { return m_thumbPosition; }
    // Stores a different position and redraws; no clamp, no message.
    void SetThumbPosition(double position);
    // Whether the scrollbar shows as disabled: the object is, or (outside
    // Motif, for a plain scrollbar) the thumb fills the whole range.
    bool IsDisabled() const;
    void Redraw();

    // -- Values.
    double GetThumbSize() const { return m_thumbSize; }
    double GetLineInc() const { return m_lineInc; }
    double GetPageInc() const { return m_pageInc; }
    double GetStartValue() const { return m_startValue; }
    double GetEndValue() const { return m_endValue; }
    QVStringRef GetStartText() const;
    QVStringRef GetEndText() const;
    bool IsScale() const { return (m_flags & kQVScrollbarFlagScale) != 0; }
    bool IsProgress() const { return (m_flags & kQVScrollbarFlagProgress) != 0; }
    bool IsPlain() const { return !IsScale() && !IsProgress(); }
    bool IsHorizontal() const { return (m_flags & kQVScrollbarFlagOrientationMask) != 0; }
    // Horizontal when the rectangle is wider than high, else vertical.
    void UpdateOrientation();
    bool IsDescending() const { return !(m_endValue > m_startValue); }
    uint32_t GetStyle() const;
    void SetStyleValue(uint32_t style);
    void SetThumbSizeValue(double size) { m_thumbSize = size; }
    void SetLineIncValue(double inc) { m_lineInc = inc; }
    void SetPageIncValue(double inc) { m_pageInc = inc; }
    // A range end from its text: empty resets the range; a number is
    // stored (the default range again empties both texts). False, nothing
    // changed, when the text is no number or memory runs out.
    bool SetRangeEnd(bool start, QVStringRef text);
    void ResetRange();
    // The number format: total width, maximum and minimum decimals.
    uint16_t GetFormatWidth() const { return m_formatWidth; }
    uint16_t GetFormatMaxDecimals() const { return m_formatMaxDecimals; }
    uint16_t GetFormatMinDecimals() const { return m_formatMinDecimals; }
    // True when any of the three changed.
    bool SetNumberFormat(uint16_t width, uint16_t max_decimals, uint16_t min_decimals);
    // The position written with the number format; a new reference, null
    // when it cannot be written.
    QVStringRef FormatPosition() const;

    // Clamps the position into the range, stores it and, when it moved (or
    // a line mode runs), redraws and sends the message with the formatted
    // position ("scrollbarDrag" after any other that was not handled), and
    // lets the owner scroll.
    void MoveThumb(double position, QVNameRef message);
    // Recomputes the room left beside a value label.
    void ComputeBarLength();
    uint16_t GetBarLength() const { return m_barLength; }
    // The bar without the value label, and the thumb for a value (card
    // coordinates; empty along the bar when there is no thumb).
    QVRectangle GetBarRect() const;
    QVRectangle ComputeThumbRect(double value) const;
    // The theme's widget kind: progress bar, scale, or a full or small
    // scrollbar by its size; the record the theme draws it from.
    uint32_t GetWidgetKind() const;
    struct QVThemeWidgetInfo GetThemeInfo(uint32_t kind) const;
    // The arrows' length along the bar: 0 for a scale.
    int32_t ArrowLength() const;
    // The part under a point along the bar (x when horizontal, y when
    // vertical).
    QVScrollbarPart HitPart(int32_t along) const;
    // After any setter: the values are stored from now on, and an open
    // scrollbar recomputes its bar and redraws.
    void AfterPropertyChange();

    // The tracking state, shared by all scrollbars.
    static QVScrollbarMode GetMode();
    static void SetMode(QVScrollbarMode mode);

private:
    // One step of the press's tracking; the message is "internal" for the
    // first and "internal2" for the repeats.
    void TrackStep(QVNameRef message);
    void DragTo(int32_t x, int32_t y);
    void MiddleButtonJump();
    QVExecStatus SendPosition(QVNameRef message, QVStringRef text);
    bool SendsMessages() const;
    void DrawOwnLook(QVContext& context, const QVRectangle& bar);
    void DrawTrack(QVContext& context, const QVRectangle& bar);
    void DrawArrows(QVContext& context, const QVRectangle& bar);
    void DrawThumb(QVContext& context, const QVRectangle& thumb);
    void DrawScaleMarks(QVContext& context, const QVRectangle& thumb);
    void DrawValueLabel(QVContext& context, const QVRectangle& thumb);
    void DrawProgress(QVContext& context, const QVRectangle& bar);
    QVStreamStatus LoadScrollbarFields(QVByteStream* stream, uint32_t version);

    double m_thumbPosition { 0.0 };
    double m_thumbSize { kQVScrollbarDefaultThumbSize };
    double m_lineInc { kQVScrollbarDefaultLineInc };
    double m_pageInc { kQVScrollbarDefaultPageInc };
    double m_startValue { 0.0 };
    double m_endValue { kQVScrollbarDefaultEnd };
    QVStringRef m_startText { nullptr };
    QVStringRef m_endText { nullptr };
    QVControl* m_owner { nullptr };
    uint16_t m_barLength { 0 };
    uint16_t m_formatWidth { 0 };
    uint16_t m_formatMaxDecimals { 0 };
    uint16_t m_formatMinDecimals { 0 };
    uint8_t m_hoveredPart { 0 };
    bool m_embedded { false };
    // The mouse position along the bar when the drag began.
    int32_t m_dragMouse { 0 };
};

// The scrollbar, or null when the object is none.
QVScrollbar* QVScrollbarOf(QVObject* object);

// Fills the object tree's scrollbar services with this class.
void QVScrollbarInstallServices();
