// What a paragraph asks of the object whose text it is (a field; a styled-
// text carrier while the text travels alone): its font, text direction and
// the paragraph defaults it sets, the stack's transform, images by source,
// and for its card contents whether it is open and how to redraw it. The
// defaults here are those of text with no field around it; a field overrides
// what it sets.
#pragma once

#include "QVBase.h"

#include "QVColor.h"
#include "QVGraphics.h"
#include "QVRectangle.h"

#include <stdint.h>

class QVContext;
class QVFont;
class QVObject;

// The link colours an owner's stack gives.
enum class QVParagraphLinkColor : uint8_t { Normal, Hilited, Visited };

// The drawing colour indexes a paragraph selects: the owner's slots, the
// text colour (the foreground, else the theme's text colour) and the
// selected-text colours (from the foreground slot, or the background slot).
enum : uint32_t {
    kQVParagraphColorForeground = 0,
    kQVParagraphColorBackground = 1,
    kQVParagraphColorHilite = 2,
    kQVParagraphColorBorder = 3,
    kQVParagraphColorText = 8,
    kQVParagraphColorSelectedText = 10,
    kQVParagraphColorSelectedBackground = 11,
};

class QVParagraphOwner {
public:
    virtual ~QVParagraphOwner() = default;

    // The object behind the owner, or null.
    virtual QVObject* GetOwnerObject() { return nullptr; }

    // The owner's font (lent; null when it has none) and its effective font
    // members (the name lent).
    virtual QVFont* GetOwnerFont() { return nullptr; }
    virtual void GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style);

    // 0 left to right, 1 right to left, anything else from the text.
    virtual int32_t GetTextDirection() { return 0; }
    // 0 left, 1 center, 2 right, 3 justify.
    virtual uint8_t GetTextAlign() { return 0; }
    virtual bool GetVGrid() { return false; }
    virtual bool GetHGrid() { return false; }
    virtual bool GetDontWrap() { return false; }
    // Whether left and right move the cursor visually in mixed text.
    virtual bool HasVisualCursorMovement() { return false; }
    virtual bool HasFixedLineHeight() { return false; }
    virtual int16_t GetFirstIndent() { return 0; }
    virtual int16_t GetLeftMargin() { return 4; }
    // The owner's tab stops and alignments (lent; null and 0 when none).
    virtual const uint16_t* GetTabStops(uint16_t& r_count)
    {
        r_count = 0;
        return nullptr;
    }
    virtual const int32_t* GetTabAligns(uint16_t& r_count)
    {
        r_count = 0;
        return nullptr;
    }

    // The width its text wraps at.
    virtual int32_t GetTextWidth() { return INT16_MAX; }

    // The transform text is measured under.
    virtual QVGAffineTransform GetDeviceTransform() { return QVGAffineTransformMakeIdentity(); }
    // Eight spaces of the owner's font under its transform, measured in
    // pieces as text is: the tab interval and list indent when none is set
    // (0 without a font).
    float MeasureEightSpaces();

    // The image control an image run names by id or name; null when none.
    virtual QVObject* FindImage(QVStringRef source)
    {
        (void)source;
        return nullptr;
    }
    // An open image run opens the image it found (sized to its picture)
    // and closes it again when it closes.
    virtual void OpenRunImage(QVObject& image);
    virtual void CloseRunImage(QVObject& image);

    // The card contents' operations: whether the owner shows its text now,
    // and its redraw once new contents are in place.
    virtual bool IsOpen() { return false; }
    virtual void Redraw() { }

    // Drawing. Makes the colour (or pattern) of a drawing index the
    // context's colour; the hilite's pattern lines up with the owner's
    // scroll. Without an object: black text and borders on white, grey
    // hilite.
    virtual void SetDrawColor(QVContext& context, uint32_t index);
    // Whether the hilite colour is the foreground colour (selected text then
    // takes the background slot under the "Macintosh" look).
    virtual bool HiliteIsForeground() { return false; }
    // Whether the owner's object flag bit 31 is set (the label and selected
    // text keep their colours under the "Macintosh" look).
    virtual bool HasSelectedTextFlag();
    // The stack's link colour and whether links are underlined.
    virtual QVColor GetLinkColor(QVParagraphLinkColor which);
    virtual bool GetUnderlineLinks();
    // A field whose lines act as a list (its hilite spans the field), its
    // border width, right margin and 3-D hilite setting.
    virtual bool HasListBehavior() { return false; }
    virtual int16_t GetBorderWidth() { return 0; }
    virtual int16_t GetRightMargin() { return 4; }
    virtual bool GetThreeDHilite() { return false; }
    // A 3-D border of the width inside the rectangle (sunken when pressed).
    virtual void DrawThreeDBorder(
        QVContext& context, const QVRectangle& rect, uint16_t width, bool pressed);
    // Draws a found image centred on the point.
    virtual void DrawImageCentered(QVContext& context, QVObject* image, int16_t x, int16_t y)
    {
        (void)context;
        (void)image;
        (void)x;
        (void)y;
    }
};

// The owner of paragraphs that have none: every answer a default.
QVParagraphOwner& QVParagraphOwnerDefault();
