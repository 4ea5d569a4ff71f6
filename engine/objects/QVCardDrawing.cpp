// A card drawn into a drawing context when its stack renders it: the
// background, the controls bottom first, the border and the selection
// handles of the selected controls.

#include "QVCard.h"

#include "QVControl.h"
#include "QVObjectDrawing.h"
#include "QVStack.h"

#include "QVContext.h"

#include "QVGlobals.h"

namespace {

// "lookandfeel" values.
constexpr uint32_t kLookMacintosh = 4;
// The menu windows that get the menu border: pulldown, popup, option and
// cascade.
constexpr uint32_t kFirstMenuMode = kQVStackModePulldown;
constexpr uint32_t kLastMenuMode = 10;
constexpr uint16_t kMenuBorderWidth = 3;
constexpr uint16_t kMenuBorderDarkGrey = 0x7070;

uint32_t WindowModeOf(const QVCard& card)
{
    const QVStack* stack = QVStackOf(card);
    return stack != nullptr ? stack->GetMode() : kQVStackModeClosed;
}

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

void Polyline(QVContext& context, const QVColor& color, const QVPoint (&points)[3])
{
    context.SetForeground(color);
    context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
    context.DrawLines(points, 3, QVLineClosure::kOpen);
}

// What a walk over the card's controls draws with.
struct DrawPass {
    QVContext& context;
    const QVRectangle& dirty;
};

bool s_hiddenBackgroundLeft = true;

} // namespace

void QVCardSetHiddenBackgroundLeft(bool left)
{
    s_hiddenBackgroundLeft = left;
}

void QVCard::Draw(QVContext& context, const QVRectangle& dirty)
{
    // The headless theme draws no card backgrounds, so the card always
    // draws its own, but not where a control drawn over it hides all of the
    // area (a time report redraws a strip of a player's bar).
    struct Cover {
        QVContext& context;
        const QVRectangle& dirty;
        bool hidden;
    } cover { context, dirty, false };
    if (s_hiddenBackgroundLeft)
        ForEachControl(
            [](QVControl& control, void* data) {
                auto& asked = *static_cast<Cover*>(data);
                asked.hidden = control.IsShown() && control.HidesArea(asked.context, asked.dirty);
                return !asked.hidden;
            },
            &cover);
    DrawBackground(context, dirty, cover.hidden);
    DrawPass pass { context, dirty };
    ForEachControl(
        [](QVControl& control, void* data) {
            auto& drawing = *static_cast<DrawPass*>(data);
            control.Redraw(drawing.context, drawing.dirty);
            return true;
        },
        &pass);
    context.SetOpacity(255);
    context.SetInk(kQVInkSrcCopy);
    DrawBorder(context, dirty);
    DrawSelection(context, dirty);
}

void QVCard::DrawBackground(QVContext& context, const QVRectangle& dirty, bool hidden)
{
    // The effective colour walks up to the stack and ends at the standard
    // background grey; a pattern keeps its origin. The colour is set even
    // where the fill is left out: what is drawn next starts from the same
    // context.
    QVObjectSetForeground(context, *this, kQVDrawBackground, false, false, false);
    if (!hidden) context.FillRect(dirty, QVShapeInset::kOnEdge);
}

uint16_t QVCard::GetBorderDrawWidth() const
{
    uint32_t mode = WindowModeOf(*this);
    if (g_properties.look_and_feel == kLookMacintosh && mode >= kFirstMenuMode
        && mode <= kLastMenuMode)
        return kMenuBorderWidth;
    return GetBorderWidthValue();
}

void QVCard::DrawBorder(QVContext& context, const QVRectangle& dirty)
{
    if ((m_flags & kQVObjectFlagShowBorder) == 0 || context.GetType() == kQVContextTypePrinter)
        return;
    int32_t width = GetBorderDrawWidth();
    int32_t w = m_rect.width;
    int32_t h = m_rect.height;
    // A dirty rectangle clear of the border by its width leaves it alone.
    if (dirty.x >= width && dirty.y >= width && dirty.x + int32_t(dirty.width) <= w - width
        && dirty.y + int32_t(dirty.height) <= h - width)
        return;
    QVRectangle rect { 0, 0, m_rect.width, m_rect.height };
    context.Save();
    context.ClipToRect(dirty);
    if ((m_flags & kQVObjectFlagThreeD) != 0) {
        QVObjectDrawThreeDBorder(context, *this, rect, kQVBevelNormal, uint16_t(width));
    } else if (width != kMenuBorderWidth) {
        QVObjectDrawBorderRect(context, *this, rect, uint16_t(width));
    } else {
        QVRectangle inner { 0, 0, uint16_t(w > 0 ? w - 1 : 0), uint16_t(h > 0 ? h - 1 : 0) };
        QVObjectDrawBorderRect(context, *this, inner, uint16_t(width));
        auto at = [](int32_t x, int32_t y) { return QVPoint { int16_t(x), int16_t(y) }; };
        const QVPoint light[3] = { at(1, h - 3), at(1, 1), at(w - 3, 1) };
        const QVPoint shadow[3] = { at(2, h - 3), at(w - 3, h - 3), at(w - 3, 2) };
        const QVPoint dark[3] = { at(2, h - 1), at(w - 1, h - 1), at(w - 1, 2) };
        Polyline(context, context.GetWhiteColor(), light);
        Polyline(context, context.GetGrayColor(), shadow);
        Polyline(context, Grey(kMenuBorderDarkGrey), dark);
    }
    context.Restore();
}

void QVCard::DrawSelection(QVContext& context, const QVRectangle& dirty)
{
    DrawPass pass { context, dirty };
    ForEachControl(
        [](QVControl& control, void* data) {
            auto& drawing = *static_cast<DrawPass*>(data);
            if (control.IsShown()) control.DrawSelection(drawing.context, drawing.dirty);
            return true;
        },
        &pass);
    // FIXME: a rubber band in progress is drawn last once the card keeps
    // the band's rectangle.
}
