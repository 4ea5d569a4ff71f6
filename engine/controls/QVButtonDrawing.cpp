// Drawing a button in the engine's own looks (Motif, Macintosh, Windows 95):
// the background and frame by style, the default ring, the label lines with
// their alignment and mnemonic underline, the checkbox and radio marks, the
// menu indicators, the tabs of a tabbed button and the Macintosh faces.
// Icons are the image controls their ids name, drawn centred or by gravity.

#include "QVButton.h"

#include "QVField.h"
#include "QVImage.h"
#include "QVObjectDrawing.h"
#include "QVStack.h"

#include "QVFont.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Look() is compared with these values. Many branches test for one or two looks and end in a plain
// else, so a look that is none of the three often gets the Windows 95 drawing. The check and radio
// marks differ: for an unlisted look they draw nothing unless a theme draws them.
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;

// The round rectangle's fill in Draw and its outline in DrawFrame share this corner size. Changing
// one alone would let the fill show outside the outline or leave a gap within it.
constexpr uint16_t kRoundCorner = 15;
// The size of the Motif option bar, and also the label's allowance for it: DrawLabelLines moves
// centred text left by this width and right-aligned text by twice it, 24 pixels.
constexpr int32_t kOptionArrowWidth = 12;
constexpr int32_t kOptionArrowHeight = 8;
constexpr uint16_t kMacDarkGrey = 0x7070;
// One pixel on, one off: the dotted focus rectangle that DrawLabelLines draws.
constexpr uint8_t kFocusDashes[2] = { 1, 1 };
constexpr uint8_t kInkCopy = 3;
constexpr uint8_t kInkXor = 10;
// About half of the full 255. Only the Motif look fades disabled text this way; the other looks
// change its colour.
constexpr uint8_t kDisabledOpacity = 127;
// The colour index of text drawn by a theme's own parts.
constexpr uint32_t kTextForeground = 13;

uint32_t Look()
{
    return g_properties.look_and_feel;
}

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

// Shrinks the rectangle by the same amount on all four sides; a negative amount grows it. A 100 by
// 20 rectangle at (10, 10) with -4 becomes 108 by 28 at (6, 6), which is how the rings and the
// focus border get outside the button. The size stops at zero, but the origin still moves by the
// full amount.
QVRectangle Inset(const QVRectangle& rect, int32_t by)
{
    const int32_t width = std::max<int32_t>(0, int32_t(rect.width) - 2 * by);
    const int32_t height = std::max<int32_t>(0, int32_t(rect.height) - 2 * by);
    return { int16_t(rect.x + by), int16_t(rect.y + by), uint16_t(width), uint16_t(height) };
}

// Takes plain integers so that callers can subtract freely. A negative size becomes zero here;
// cast straight to an unsigned 16-bit value, -1 would turn into a width of 65535.
QVRectangle Box(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return { int16_t(x), int16_t(y), uint16_t(std::max(0, width)), uint16_t(std::max(0, height)) };
}

QVPoint P(int32_t x, int32_t y)
{
    return { int16_t(x), int16_t(y) };
}

void Slot(QVContext& context, const QVObject& object, uint32_t slot, bool reversed = false)
{
    QVObjectSetForeground(context, object, slot, reversed, true, false);
}

// A colour or a pattern in the slot counts, and the position found is thrown away. Callers use the
// answer to let the button's own setting win over a default colour, and to give up the drawn face
// when kQVDrawBackground is set.
bool HasOwnSlot(const QVObject& object, uint32_t slot)
{
    uint32_t position = 0;
    return object.GetColorSlot(slot, position) || object.GetPatternSlot(slot, position);
}

// The label's lines, split at line feeds, as strings of their own.
std::vector<QVStringRef> SplitLines(QVStringRef text)
{
    std::vector<QVStringRef> lines;
    const uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    // The loop runs one step past the last character so that the text after the last line feed is
    // added too. "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line, so
    // callers that want nothing for empty text must test for it first.
    for (uint32_t index = 0; index <= length; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != '\n') continue;
        QVStringRef line = nullptr;
        // The list owns a reference to each substring. Whoever calls SplitLines has to hand the
        // list to ReleaseLines on the way out.
        if (QVStringCopySubstring(text, QVRangeMake(start, index - start), &line))
            lines.push_back(line);
        start = index + 1;
    }
    return lines;
}

void ReleaseLines(std::vector<QVStringRef>& x_lines)
{
    for (QVStringRef line : x_lines)
        QVValueRelease(line);
    // Emptying the list keeps the released strings from being reached, or released again, through
    // it.
    x_lines.clear();
}

// A triangle pointing down (or up) filling the square's middle.
void DrawArrowIn(QVContext& context, const QVRectangle& square, bool down)
{
    // The shorter side sets the size, so the triangle keeps its shape in an oblong box. A 20 by 20
    // square at the origin gives half = 5 and the points (5, 8), (15, 8) and (10, 13) for a
    // downward arrow. No colour is set here: the caller has to choose the foreground first.
    const int32_t side = std::min<int32_t>(square.width, square.height);
    const int32_t half = std::max(1, side / 4);
    const int32_t cx = square.x + square.width / 2;
    const int32_t cy = square.y + square.height / 2;
    const QVPoint points[3] = { P(cx - half, down ? cy - half / 2 : cy + half / 2),
        P(cx + half, down ? cy - half / 2 : cy + half / 2),
        P(cx, down ? cy + half - half / 2 : cy - half + half / 2) };
    context.FillPolygon(points, 3);
}

// How far a tab of text width wt moves the next one on: the same for the
// drawing and the hit test. Under the Macintosh look m is the text height
// less 2.
int32_t TabAdvance(int32_t wt, int32_t m, bool mac)
{
    // With wt 40 and m 12 a Macintosh tab moves on by 40 + 8 + 9 = 57 pixels, and a tab of the
    // other looks by 52. DrawTabs and TabAdvances both come here, so a change moves the picture
    // and the clickable areas together.
    return mac ? wt + (2 * m) / 3 + 9 : wt + 12;
}

// A tab's text without the "(" that marks it disabled.
bool TabDisabled(QVStringRef tab)
{
    // This only tests for the mark; the callers cut it off with a substring that starts at index
    // 1. The length is tested first because an empty tab has no character 0, and such a tab counts
    // as enabled.
    return QVStringGetLength(tab) > 0 && QVStringGetCharAtIndex(tab, 0) == '(';
}

// Whether the platform theme draws the widget kind.
bool ThemeDraws(uint32_t kind)
{
    // False without a theme. Code inside an `if (ThemeDraws(...))` can therefore use
    // QVThemeGetDrawing() without testing it for null again, and the drawing methods below do so.
    QVThemeDrawing* theme = QVThemeGetDrawing();
    return theme != nullptr && theme->IsWidgetSupported(kind);
}

// Zero without a theme, so sums made with a metric simply lose that term.
int32_t ThemeMetric(uint32_t number)
{
    QVThemeDrawing* theme = QVThemeGetDrawing();
    return theme != nullptr ? theme->GetMetric(number) : 0;
}

// Fills in the fields that the theme calls here have in common. The info borrows the object's
// address, so it must not outlive the draw; DrawThemedTabs adds the attributes and the data for
// its own parts.
QVThemeWidgetInfo ThemeInfo(const QVObject& object, uint32_t kind, uint32_t state)
{
    QVThemeWidgetInfo info;
    info.type = kind;
    info.state = state;
    info.object = &object;
    return info;
}

// The theme's part for the button's face: the push button for standard
// buttons, the other push button for the rest.
uint32_t FacePart(uint32_t style)
{
    // FaceIsDrawn, Draw and DrawMacFace all choose the part here, so the part they ask the theme
    // about is the part that gets drawn.
    return style == kQVButtonStyleStandard ? kQVThemeWidgetPushButton : kQVThemeWidgetBevelButton;
}

// DrawMacFace adds this bit to the face's state for the active default button. That is why Draw
// leaves out its own ring when there is a theme.
constexpr uint32_t kThemeFaceDefault = 8;

// The object's font held for one draw.
struct FontHold {
    // CopyFont is not const, while several users of this holder are const methods that only
    // measure, hence the cast. The font can be null, and the users then reckon with an ascent,
    // descent and leading of zero.
    explicit FontHold(const QVObject& object)
        : font(const_cast<QVObject&>(object).CopyFont())
    {
    }
    ~FontHold() { QVFontRelease(font); }
    // Two holders of one font would release it twice, so copying is ruled out.
    FontHold(const FontHold&) = delete;
    FontHold& operator=(const FontHold&) = delete;
    QVFont* font;
};

} // namespace

// The part of the rectangle left for the button proper. The label width comes off the left first,
// then the shadow off the side it falls on. At x 10 and 100 by 30, a label width of 30 and a
// shadow offset of 4 leave x 40 and 66 by 26; an offset of -4 leaves the same size but moves x to
// 44 and y down by 4.
QVRectangle QVButton::ContentRect() const
{
    QVRectangle rect = m_rect;
    if (Has(kQVButtonFlagHasLabelWidth) && m_labelWidth != 0) {
        // Capped at the button's width, since the subtraction below ends in an unsigned 16-bit
        // value and would wrap for a label area wider than the button.
        const int32_t width = std::min<int32_t>(m_labelWidth, rect.width);
        rect.x = int16_t(rect.x + width);
        rect.width = uint16_t(rect.width - width);
    }
    if (Has(kQVObjectFlagShadow)) {
        const int32_t offset = GetShadowOffset();
        const int32_t size = std::abs(offset);
        rect.width = uint16_t(std::max<int32_t>(0, rect.width - size));
        rect.height = uint16_t(std::max<int32_t>(0, rect.height - size));
        if (offset < 0) {
            rect.x = int16_t(rect.x + size);
            rect.y = int16_t(rect.y + size);
        }
    }
    return rect;
}

// Tells whether DrawMacFace will draw the frame. Draw asks in order to choose the fill's inset and
// the pressed colours, and DrawFrame asks in order to choose the frame itself; both must get the
// same answer, or the fill would not fit its frame.
bool QVButton::FaceIsDrawn() const
{
    const uint32_t style = GetStyle();
    const bool themed = QVThemeGetDrawing() != nullptr;
    // A rectangle button qualifies only when the theme has the bevel part. The unthemed Macintosh
    // face is thus left to standard buttons, although the test below does not mention the style.
    const bool face_style = style == kQVButtonStyleStandard
        || (style == kQVButtonStyleRectangle && ThemeDraws(kQVThemeWidgetBevelButton));
    // An own background colour or pattern, a shadow or auto-arming turns the face off, and the
    // button falls back to the plain fill and bevel.
    return face_style && ((Look() == kLookMacintosh && !themed) || ThemeDraws(FacePart(style)))
        && Has(kQVObjectFlagShowBorder) && Has(kQVObjectFlagThreeD) && Has(kQVObjectFlagOpaque)
        && !Has(kQVButtonFlagAutoArm) && !Has(kQVObjectFlagShadow)
        && !HasOwnSlot(*this, kQVDrawBackground);
}

// A theme that draws the menubar's buttons or a menu's items draws this one
// whole but for its label: true when it did.
bool QVButton::DrawThemedItem(QVContext& context, const QVRectangle& rect)
{
    QVThemeDrawing* theme = QVThemeGetDrawing();
    // Lets through menu-style buttons and those with an item kind; anything else is left to Draw
    // at once.
    if (theme == nullptr || (GetStyle() != kQVButtonStyleMenu && m_itemKind == 0)) return false;
    const QVThemeWidgetInfo info = ThemeInfo(*this, 0, GetThemeState());
    // Kinds 1 and 2 go to the theme as menu items whatever the button's menu mode. Past this line
    // only a pulldown can succeed.
    if (m_itemKind == 1 || m_itemKind == 2) return theme->DrawMenuItem(context, info, rect);
    if (m_menuMode != kQVButtonMenuPulldown) return false;
    const QVObject* owner = GetParent();
    const QVStack* stack = QVStackOf(*this);
    if (owner == nullptr || stack == nullptr || stack->GetMenubar() == nullptr) return false;
    // A pulldown counts as a menubar button when its parent bears the name of the stack's menubar,
    // compared without regard to case. The parent and the menubar name are tested for null just
    // above because both are used here.
    if (!QVNameIsEqualToCaseless(owner->GetName(), stack->GetMenubar())) return false;
    return theme->DrawMenubarItem(context, info, rect);
}

// Paints from back to front: focus border, background, default ring, frame, icon, label, mark. Two
// cases leave early, a combobox with an entry and an item the theme draws. An early return added
// after the layer has begun must end the layer as those two do, under the same test of `isolated`.
void QVButton::Draw(
    QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation, QVDrawSprite sprite)
{
    const bool isolated = isolation == QVDrawIsolation::Isolated;
    if (!isolated) {
        if (sprite == QVDrawSprite::No) {
            // Turns a percentage into an opacity of 0 to 255: 50 gives 50 * 255 / 100 = 127. The
            // cap at 100 keeps the product within the 8-bit type. A sprite skips this and the ink.
            context.SetOpacity(uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100) * 255 / 100));
            context.SetInk(GetInkValue());
        }
        if (GetBitmapEffects() != nullptr) {
            // When the effects layer does not begin, the button is not drawn, and since no layer
            // was opened none is ended.
            if (!context.BeginLayerWithEffects(GetBitmapEffects(), GetEffectiveRect())) return;
        } else {
            context.BeginLayer(kQVGLayerIfNeeded);
        }
    }
    const uint32_t look = Look();
    // Most parts are placed in this content rectangle, but the Motif focus border goes round the
    // whole of m_rect, label area included.
    const QVRectangle rect = ContentRect();
    const bool tabbed = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed;
    const bool armed = InState(kQVButtonStateArmed);
    const bool hilited = IsHilited();
    const bool focused = IsFocused();
    const uint16_t border = GetBorderWidthValue();
    // The same context serves every part, so pen and quality are set to a known state here. Parts
    // that change the pen put it back to width 0 and solid when they are done.
    context.SetLineAttributes(0, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    context.SetQuality(kQVDrawQualityNormal);

    // The focus border of the Motif look lies outside the rectangle.
    if (look == kLookMotif && focused
        && (Has(kQVObjectFlagShowBorder) || !Has(kQVButtonFlagAutoArm))
        && (GetLookFlags() & kQVLookFlagFocusBorderHidden) == 0 && !tabbed) {
        // Drawn ahead of the early exits below, so a combobox that is being edited, or a themed
        // item, can have this border as well.
        Slot(context, *this, kQVDrawFocus);
        QVObjectDrawBorderRect(context, *this, Inset(m_rect, -kQVButtonMotifFocusWidth),
            uint16_t(kQVButtonMotifFocusWidth));
    }
    const bool face = FaceIsDrawn();
    const uint32_t style = GetStyle();
    // A face the theme draws over the whole button takes no fill of its own.
    const bool theme_face = (style == kQVButtonStyleStandard || style == kQVButtonStyleRectangle)
        && ThemeDraws(FacePart(style)) && Has(kQVObjectFlagShowBorder) && !Has(kQVObjectFlagShadow)
        && !HasOwnSlot(*this, kQVDrawBackground);
    const bool themed_tabs = tabbed && ThemeDraws(kQVThemeWidgetTabPane);

    // A combobox editing its label shows the frame and its entry alone.
    if (m_comboEntry != nullptr) {
        // The frame goes first because the entry lies inside it. Returning before DrawLabelLines
        // keeps the label from being painted a second time under the entry's own text.
        DrawComboFrame(context, rect);
        m_comboEntry->Draw(context, dirty, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
        if (!isolated) context.EndLayer();
        return;
    }

    // The call draws as well as tests. When it succeeds the background, ring and frame are done,
    // and the icon, label and mark go on top in the theme's text colour.
    if (DrawThemedItem(context, rect)) {
        Slot(context, *this, kTextForeground);
        DrawIcon(context, rect, 0);
        DrawLabelLines(context, rect, dirty);
        DrawMark(context, rect, hilited);
        if (!isolated) context.EndLayer();
        return;
    }

    // The background.
    if (Has(kQVObjectFlagOpaque) && !theme_face && !themed_tabs) {
        // A checkbox or radio button without an icon shows its hilite in the box or circle, so its
        // background stays unhilited.
        const bool marks = IsMark() && !Has(kQVButtonFlagShowIcon);
        // Under Windows 95 these three-D buttons show a press by moving the icon and the label one
        // pixel down and right, not by a hilite fill. DrawIcon and DrawLabelLines apply the shift
        // with tests of their own, which have to stay in step with this one.
        const bool pressed_offset = look == kLookWindows95 && hilited && Has(kQVObjectFlagThreeD)
            && (GetStyle() == kQVButtonStyleStandard || (IsMark() && Has(kQVButtonFlagShowIcon)));
        // Three ways to a hilite fill: hilited with the hilite-fill flag, armed with the arm-fill
        // flag, or armed without a border in a look other than Motif. Marks and buttons that shift
        // when pressed are excluded from all three.
        bool use_hilite = !marks && !pressed_offset
            && ((hilited && Has(kQVButtonFlagHiliteFill)) || (armed && Has(kQVButtonFlagArmFill))
                || (armed && !Has(kQVObjectFlagShowBorder) && look != kLookMotif));
        const bool option_like = GetStyle() == kQVButtonStyleMenu
            && (m_menuMode == kQVButtonMenuOption || m_menuMode == kQVButtonMenuCombobox);
        // Focus on an option menu or combobox fills with the hilite colour even where the rules
        // above said no.
        if (focused && option_like) use_hilite = true;
        // The fill stops short of the frame: one pixel in for a drawn face, otherwise by the
        // border width, halved for a round rectangle. With a border of 2 that is 1 for the round
        // rectangle and 2 for the rest.
        QVRectangle fill = rect;
        if (face) {
            fill = Inset(rect, 1);
        } else if (Has(kQVObjectFlagShowBorder)) {
            fill = Inset(rect, GetStyle() == kQVButtonStyleRoundRect ? border / 2 : border);
        }
        if (tabbed) {
            FontHold hold(*this);
            // For a tabbed button the fill starts below the row of tabs, which colour their own
            // ground. An ascent of 12 makes the row 19 pixels high.
            const int32_t row = hold.font != nullptr ? int32_t(hold.font->GetAscent()) + 7 : 7;
            fill.y = int16_t(fill.y + row);
            fill.height = uint16_t(std::max<int32_t>(0, fill.height - row));
        }
        // A pressed face takes the button's own hilite colour if it has one, and plain grey
        // otherwise.
        if (face && hilited) {
            if (HasOwnSlot(*this, kQVDrawHilite))
                Slot(context, *this, kQVDrawHilite);
            else
                context.SetForeground(context.GetGrayColor());
        } else {
            Slot(context, *this, use_hilite ? kQVDrawHilite : kQVDrawBackground);
        }
        // The fill follows the style's outline, as a square fill would show at the corners of a
        // round rectangle or an oval. In the last case ThemeDrawsMetalBackground has already
        // painted when it returns true, so the plain fill is its fallback.
        if (GetStyle() == kQVButtonStyleRoundRect)
            context.FillRoundRect(fill, kRoundCorner, QVShapeInset::kInside);
        else if (GetStyle() == kQVButtonStyleOval)
            context.FillArc(fill, 0, 360, QVShapeInset::kInside);
        else if (!ThemeDrawsMetalBackground(context, fill))
            context.FillRect(fill, QVShapeInset::kOnEdge);
    }

    // The active default button's ring; a theme shows it in the face's state.
    if (InState(kQVButtonStateActiveDefault) && QVThemeGetDrawing() == nullptr) {
        // The ring lies outside the content rectangle by 4 pixels under Motif, 3 under Macintosh
        // and 1 otherwise. An area to repaint for a change of the default state must reach that
        // far.
        if (look == kLookMotif) {
            const QVRectangle ring = Inset(rect, -4);
            QVObjectDrawThreeDBorder(context, *this, ring, kQVBevelPressed, uint16_t(border / 2));
            QVObjectDrawBorderRect(context, *this, ring, uint16_t(border / 2));
        } else if (look == kLookMacintosh) {
            DrawMacDefaultRing(context, Inset(rect, -3));
        } else {
            QVObjectDrawBorderRect(context, *this, Inset(rect, -1), 1);
        }
    }

    // Comes after the background, so the frame's lines lie over the edges of the fill.
    DrawFrame(context, rect);

    // The text colour.
    const bool disabled = Has(kQVObjectFlagDisabled);
    bool faded = false;
    // Each look shows a disabled label its own way: Motif keeps the foreground colour and fades
    // it, Macintosh turns it grey, and the rest start from the top bevel colour. Under Windows 95
    // DrawLabelLines then sets the colours again for its embossed text.
    if (disabled) {
        if (look == kLookMotif) {
            context.SetOpacity(kDisabledOpacity);
            faded = true;
            Slot(context, *this, kQVDrawForeground);
        } else if (look == kLookMacintosh) {
            context.SetForeground(context.GetGrayColor());
        } else {
            Slot(context, *this, kQVDrawTop);
        }
    } else if ((face && hilited && QVThemeGetDrawing() == nullptr)
        || (armed && Has(kQVButtonFlagAutoArm) && !Has(kQVObjectFlagShowBorder))) {
        // Text on a pressed face, or on an armed auto-arm button without a border, takes the
        // background colour so that it stands out from the darker fill.
        Slot(context, *this, kQVDrawBackground);
    } else {
        Slot(context, *this, kQVDrawForeground);
    }
    const uint8_t opacity = context.GetOpacity();
    DrawIcon(context, rect, 0);
    const QVRectangle label_area = LabelArea(rect);
    // LabelArea is narrower than the content only where a theme draws the option menu. The dirty
    // area is then cut down as well, so that a long label is clipped and does not run over the
    // theme's arrow.
    DrawLabelLines(context, label_area,
        label_area.width == rect.width ? dirty : QVUtilRectangleIntersect(dirty, label_area));
    if (faded) context.SetOpacity(opacity);

    DrawMark(context, rect, hilited);
    if (!isolated) context.EndLayer();
}

void QVButton::DrawIcon(QVContext& context, const QVRectangle& rect, int32_t)
{
    // The handle may be empty or lead to an object that is not an image, so both are checked
    // before any image method is called.
    auto* image = static_cast<QVImage*>(m_iconImage.GetObject());
    if (image == nullptr || image->GetType() != kQVObjectTypeImage) return;
    const int32_t left = GetMargin(QVMarginSide::Left), right = GetMargin(QVMarginSide::Right);
    const int32_t top = GetMargin(QVMarginSide::Top), bottom = GetMargin(QVMarginSide::Bottom);
    const int32_t border = GetBorderWidthValue();
    // An icon with a gravity is drawn even when the show-icon flag is off, because that flag is
    // tested only after this branch returns. It is placed in the whole of m_rect, not in the
    // content rectangle.
    if (m_iconGravity != 0) {
        // Inside the margins and the border; a side whose margins cross
        // collapses to its middle.
        int32_t x0 = m_rect.x + left + border,
                x1 = m_rect.x + int32_t(m_rect.width) - right - border;
        int32_t y0 = m_rect.y + top + border,
                y1 = m_rect.y + int32_t(m_rect.height) - bottom - border;
        // With x0 at 30 and x1 at 20 both become 25 and the width 0. Without this the difference
        // would be negative and wrap to a huge unsigned width.
        if (x1 < x0) x0 = x1 = (x0 + x1) / 2;
        if (y1 < y0) y0 = y1 = (y0 + y1) / 2;
        image->DrawAligned(context, int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0),
            uint32_t(m_iconGravity));
        return;
    }
    if (!Has(kQVButtonFlagShowIcon)) return;
    const int32_t half_width = image->GetRect().width / 2;
    // This is the icon's centre, as DrawCentered expects, not its corner. A width of 100 with
    // margins of 4 puts it at 4 + 92 / 2 = 50.
    int32_t x = rect.x + left + (int32_t(rect.width) - left - right) / 2;
    int32_t y = rect.y + top + (int32_t(rect.height) - top - bottom) / 2;
    QVStringRef label = GetLabel();
    const bool named = Has(kQVButtonFlagShowName) && label != nullptr && !QVStringIsEmpty(label);
    if (named) {
        if (Has(kQVButtonFlagAlignCenter)) {
            // Above the text, which goes to the bottom.
            FontHold hold(*this);
            const double a = hold.font != nullptr ? hold.font->GetAscent() : 0.0;
            const double d = hold.font != nullptr ? hold.font->GetDescent() : 0.0;
            const double leading = hold.font != nullptr ? QVFontGetLeading(hold.font) : 0.0;
            uint32_t lines = 1;
            for (uint32_t index = 0; index < QVStringGetLength(label); index++)
                lines += QVStringGetCharAtIndex(label, index) == '\n';
            // Lifts the icon by half the height of the text block and one pixel more. Two lines of
            // 15 pixels each raise it by 15 + 1 = 16. Lines are counted as line feeds plus one.
            y -= int32_t(lines * (a + d + leading) / 2) + 1;
        } else if (Has(kQVButtonFlagAlignRight)) {
            // The icon goes to the side opposite the text: at the left for right-aligned labels,
            // at the right for left-aligned ones. Half its width is added or taken off because the
            // position is a centre.
            x = rect.x + left + half_width;
        } else {
            x = rect.x + int32_t(rect.width) - right - half_width;
        }
    }
    if (Has(kQVObjectFlagThreeD) && Look() == kLookWindows95 && IsHilited()
        && (GetStyle() == kQVButtonStyleStandard || IsMark())) {
        x += 1;
        y += 1;
    }
    image->DrawCentered(context, int16_t(x), int16_t(y));
}

// The switch finishes round rectangles, ovals and most menu modes by itself. The other styles, and
// a cascade button that auto-arms, go on to the general frame below, where three-D bevels, the
// drawn face and flat borders are told apart.
void QVButton::DrawFrame(QVContext& context, const QVRectangle& rect)
{
    const uint32_t look = Look();
    const uint16_t border = GetBorderWidthValue();
    const bool armed = InState(kQVButtonStateArmed);
    const bool hilited = IsHilited();
    const bool focused = IsFocused();
    const bool show_border = Has(kQVObjectFlagShowBorder);
    const bool arm_border = Has(kQVButtonFlagArmBorder);
    switch (GetStyle()) {
    case kQVButtonStyleRoundRect:
        if (border != 0) {
            Slot(context, *this, kQVDrawForeground);
            // The pen is one pixel thinner than the border but at least one wide. It goes back to
            // width 0 afterwards, as the icon, label and mark follow in the same context.
            context.SetLineAttributes(uint16_t(std::max(1, border - 1)), kQVLineStyleSolid,
                kQVLineCapButt, kQVLineJoinMiter);
            context.DrawRoundRect(rect, kRoundCorner, QVShapeInset::kInside);
            context.SetLineAttributes(0, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
        }
        return;
    case kQVButtonStyleMenu:
        switch (m_menuMode) {
        case kQVButtonMenuTabbed:
            DrawTabs(context, rect);
            return;
        case kQVButtonMenuOption:
            DrawOptionIndicator(context, rect);
            return;
        case kQVButtonMenuCombobox:
            DrawComboFrame(context, rect);
            return;
        case kQVButtonMenuPulldown:
            // Under Motif an armed pulldown gets its frame even when the border is switched off;
            // the other looks need the border flag.
            if (border != 0 && (show_border || (armed && look == kLookMotif))) {
                if (ThemeDraws(kQVThemeWidgetPulldownMenu))
                    QVThemeGetDrawing()->DrawWidget(context,
                        ThemeInfo(*this, kQVThemeWidgetPulldownMenu, GetThemeStateForPart(kQVThemeWidgetPulldownMenu)), rect);
                else
                    QVObjectDrawThreeDBorder(context, *this, rect, kQVBevelNormal, border);
            }
            return;
        case kQVButtonMenuCascade:
            // A cascade button that does not auto-arm gets no frame here. DrawCascadeArrow draws
            // one along with the arrow when the border is on.
            if (!Has(kQVButtonFlagAutoArm)) return;
            break;
        default:
            break;
        }
        break;
    case kQVButtonStyleOval:
        if ((hilited && Has(kQVButtonFlagHiliteBorder)) || show_border
            || ((armed || focused) && arm_border)) {
            Slot(context, *this, kQVDrawForeground);
            context.DrawArc(rect, 0, 360, QVShapeInset::kInside);
        }
        return;
    default:
        break;
    }
    // The shadow goes down first so that the frame is drawn over it. ContentRect has already made
    // room for it.
    if (Has(kQVObjectFlagShadow)) QVObjectDrawShadow(context, *this, rect, GetShadowOffset());
    // The marks carry their state in the box or circle, not in a frame.
    const bool hilite_border
        = hilited && Has(kQVButtonFlagHiliteBorder) && !(IsMark() && !Has(kQVButtonFlagShowIcon));
    const bool face = FaceIsDrawn();
    if (Has(kQVObjectFlagThreeD)) {
        if (hilite_border
            || (look == kLookMotif && armed && Has(kQVButtonFlagAutoArm) && arm_border
                && !IsMark())) {
            // The drawn face handles both states itself, so it is asked for in the hilited and in
            // the unhilited branch alike.
            if (face)
                DrawMacFace(context, rect);
            else if (InState(kQVButtonStateActiveDefault) && border == 2 && look != kLookMotif) {
                // An active default button with a border of 2 shows its press as a plain rectangle
                // in the bottom bevel colour instead of a sunken bevel, except under Motif.
                Slot(context, *this, kQVDrawBottom);
                context.DrawRect(rect, QVShapeInset::kInside);
            } else
                QVObjectDrawThreeDBorder(
                    context, *this, rect, show_border ? kQVBevelPressed : kQVBevelNormal, border);
        } else if (show_border || (look == kLookMotif && (armed || focused) && arm_border)) {
            // The raised bevel is the usual frame here, but a button no taller than its border,
            // such as height 2 with border 2, gets the pressed one even though it is not hilited.
            if (face)
                DrawMacFace(context, rect);
            else
                QVObjectDrawThreeDBorder(context, *this, rect,
                    border >= rect.height ? kQVBevelPressed : kQVBevelNormal, border);
        }
    } else if (hilite_border || show_border || ((armed || focused) && arm_border)) {
        QVObjectDrawBorderRect(context, *this, rect, border);
    }
}

// Places the label line by line: first a baseline for the whole block, then an x for each line by
// its alignment, corrected for arrows and marks. The shortcut text and the mnemonic go with the
// first line. The early return means that a button without a visible label gets none of this, the
// cascade arrow and the focus cue included.
void QVButton::DrawLabelLines(QVContext& context, const QVRectangle& rect, const QVRectangle& dirty)
{
    QVStringRef label = GetLabel();
    if (!Has(kQVButtonFlagShowName) || label == nullptr || QVStringIsEmpty(label)
        || m_itemKind == 2)
        return;
    // A closed button (a snapshot, a test) has its font made for the draw.
    FontHold hold(*this);
    QVFont* font = hold.font;
    const double a = font != nullptr ? font->GetAscent() : 0.0;
    const double d = font != nullptr ? font->GetDescent() : 0.0;
    const double leading = font != nullptr ? QVFontGetLeading(font) : 0.0;
    const double line_height = a + d + leading;
    // The list must reach ReleaseLines at the end, and the focus cue still measures lines[0] after
    // the loop, so the release has to stay last and no return may come between.
    std::vector<QVStringRef> lines = SplitLines(label);
    const int32_t n = int32_t(lines.size());
    const uint32_t look = Look();
    const int32_t left_margin = GetMargin(QVMarginSide::Left);
    const int32_t right_margin = GetMargin(QVMarginSide::Right);
    const int32_t top_margin = GetMargin(QVMarginSide::Top);
    const int32_t bottom_margin = GetMargin(QVMarginSide::Bottom);
    const int32_t border = GetBorderWidthValue();
    const double middle
        = top_margin + rect.y + (int32_t(rect.height) - top_margin - bottom_margin) / 2.0;
    // One line centres its ascent and descent: with middle 24, ascent 11 and descent 3 the
    // baseline is 28. Several lines centre the whole block: with leading 2 a line is 16 high, so
    // two lines start at 24 - 16 + 1 + 11 = 20 and the second sits at 36.
    double baseline = n == 1 ? std::round(middle + (a - d) / 2.0)
                             : middle - n * line_height / 2.0 + leading / 2.0 + a;
    const bool option = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuOption;
    const bool combo = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuCombobox;
    const bool cascade = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuCascade;
    const bool marks = IsMark() && !Has(kQVButtonFlagShowIcon);
    int32_t offset = 0;
    if (Has(kQVObjectFlagThreeD) && look == kLookWindows95 && IsHilited()
        && (GetStyle() == kQVButtonStyleStandard || (IsMark() && Has(kQVButtonFlagShowIcon))))
        offset = 1;
    if (Has(kQVButtonFlagShowIcon) && m_icons != nullptr && Has(kQVButtonFlagAlignCenter)) {
        // The text goes to the bottom, leaving the icon the space above it.
        baseline = rect.y + int32_t(rect.height) - bottom_margin - n * line_height + a - d - 1;
    }
    // The clip to the dirty area holds until Restore below, which must be reached before the focus
    // cue and the mark are drawn, as they are not meant to be bound by it.
    context.Save();
    context.ClipToRect(dirty);
    const bool embossed = Has(kQVObjectFlagDisabled) && look == kLookWindows95;
    int32_t first_x = 0;
    for (int32_t index = 0; index < n; index++) {
        QVStringRef line = lines[size_t(index)];
        const int32_t width = MeasureText(line).width;
        int32_t x = 0;
        // In left-aligned text the later lines start where the first one did, which spares them
        // the margin and mark sums.
        if (index > 0 && !Has(kQVButtonFlagAlignCenter) && !Has(kQVButtonFlagAlignRight)) {
            x = first_x;
        } else if (Has(kQVButtonFlagAlignCenter)) {
            // Centres each line by its own width between the margins and rounds down: 100 wide
            // with margins of 4 and a text of 33 gives 4 + 46 - 16.5 = 33.5, so x is 33.
            x = int32_t(std::floor(rect.x + left_margin
                + (int32_t(rect.width) - left_margin - right_margin) / 2.0 - width / 2.0));
            // Makes room for the arrow at the right. For an option menu under Macintosh or Windows
            // 95 the next step replaces this result with a centre taken over m_rect without the
            // right margin.
            if (option || combo) x -= kOptionArrowWidth;
            if (option && (look == kLookMacintosh || look == kLookWindows95))
                x = int32_t(std::floor(m_rect.x + left_margin
                    + (int32_t(m_rect.width) - left_margin) / 2.0 - width / 2.0));
            if (cascade) x -= rect.height / 2;
        } else if (Has(kQVButtonFlagAlignRight)) {
            // Margins are counted as if the border were 2: at that width the last term is zero,
            // and each further pixel of border pushes the text one pixel inwards. The left-aligned
            // case does the same from the other side.
            x = rect.x + int32_t(rect.width) - right_margin - width - (border - 2);
            if (option) x -= 2 * kOptionArrowWidth;
            if (cascade) x -= rect.height;
        } else {
            x = rect.x + left_margin + border - 2;
            if (marks) {
                // Text beside a mark starts after the mark's width and one more left margin, so
                // the margin also serves as the gap between the two.
                x += left_margin + kQVButtonMarkWidth;
                if (look == kLookWindows95) x -= 1;
            }
        }
        // Noted before the press shift and the option menu's two pixels are added. Each line adds
        // those for itself, so noting x later would shift the following lines twice.
        if (index == 0) first_x = x;
        int32_t y = int32_t(baseline + index * line_height);
        if (marks && look == kLookWindows95 && !Has(kQVButtonFlagAlignCenter)
            && !Has(kQVButtonFlagAlignRight))
            y += 1;
        x += offset;
        y += offset;
        if (option && look != kLookWindows95) x += 2;
        // Disabled text under Windows 95 looks engraved: a light copy one pixel down and right,
        // then the dark text over it. The order matters, as the light copy would otherwise cover
        // the dark one. The dark colour stays set for the lines and the shortcut text that follow.
        if (embossed) {
            Slot(context, *this, kQVDrawTop);
            QVObjectDrawText(context, int16_t(x + 1), int16_t(y + 1), line, font);
            Slot(context, *this, kQVDrawBottom);
        }
        QVObjectDrawText(context, int16_t(x), int16_t(y), line, font);
        const uint16_t style = GetEffectiveTextStyle();
        if ((style & kQVTextStyleUnderline) != 0)
            context.DrawLine(int16_t(x), int16_t(y + 1), int16_t(x + width), int16_t(y + 1));
        if ((style & kQVTextStyleStrikeout) != 0) {
            const int16_t at = int16_t(y - int32_t(a / 2));
            context.DrawLine(int16_t(x), at, int16_t(x + width), at);
        }
        if (index == 0 && m_acceleratorText != nullptr) {
            // The shortcut text ends at the right margin for menu items and for buttons with the
            // default margin. With any other margin it starts there and lies inside the margin:
            // for a right edge at 200, a margin of 60 and a text of 40, it starts at 100 in the
            // first case and at 140 in the second.
            const int32_t accel = MeasureText(m_acceleratorText).width;
            const int32_t ax = right_margin == kQVControlDefaultMargin || m_itemKind != 0
                ? rect.x + int32_t(rect.width) - right_margin - accel
                : rect.x + int32_t(rect.width) - right_margin;
            QVObjectDrawText(context, int16_t(ax), int16_t(y), m_acceleratorText, font);
        }
        // The mnemonic is underlined under the legacy theme or with alt held.
        const bool alt = (g_modifierState & (1u << 2)) != 0;
        // m_mnemonic counts characters from 1, and 0 means there is none. It is checked against
        // the first line's length, so a number that falls in a later line underlines nothing.
        if (m_mnemonic != 0 && look != kLookMacintosh
            && (alt || GetThemeValue() == kQVObjectThemeLegacy) && index == 0
            && m_mnemonic <= QVStringGetLength(line)) {
            QVStringRef before = nullptr;
            QVStringRef character = nullptr;
            // The text before the character is measured to find where the underline starts.
            // Mnemonic 3 in "Save" measures "Sa" and underlines "v". The first copy can succeed
            // while the second fails, so each string is released on its own below.
            if (QVStringCopySubstring(line, QVRangeMake(0, m_mnemonic - 1u), &before)
                && QVStringCopySubstring(line, QVRangeMake(m_mnemonic - 1u, 1), &character)) {
                const int32_t start = x + MeasureText(before).width - 1;
                const int32_t span = MeasureText(character).width;
                context.DrawLine(
                    int16_t(start), int16_t(y + 1), int16_t(start + span), int16_t(y + 1));
            }
            if (before != nullptr) QVValueRelease(before);
            if (character != nullptr) QVValueRelease(character);
        }
        if (cascade) DrawCascadeArrow(context, rect);
    }
    // The object's name goes in the label area at the far left, outside the content rectangle, on
    // the same baseline as the label's first line.
    if (Has(kQVButtonFlagHasLabelWidth) && m_labelWidth != 0 && !QVNameIsEmpty(GetName()))
        QVObjectDrawText(context, int16_t(m_rect.x + left_margin), int16_t(baseline),
            QVNameGetString(GetName()), font);
    context.Restore();
    // The focus cue of the Windows 95 look: a dotted rectangle.
    if (look == kLookWindows95 && IsFocused() && !Has(kQVButtonFlagAutoArm)) {
        // Normally the cue lies three pixels inside the button. Beside a mark with a single line
        // it hugs the text instead, one pixel out at the left, top and right.
        QVRectangle cue = Inset(rect, 3);
        if (marks && n == 1) {
            const int32_t width = MeasureText(lines[0]).width;
            const int32_t x = first_x;
            cue = Box(x - 1, int32_t(baseline - a) - 1, width + 2, int32_t(a + d) + 1);
        }
        context.SetDashes(0, kFocusDashes, 2);
        context.SetLineAttributes(1, kQVLineStyleDashed, kQVLineCapButt, kQVLineJoinMiter);
        context.SetInk(kInkXor);
        context.DrawRect(cue, QVShapeInset::kInside);
        // Ink and line style are put back because DrawMark follows in the same context and draws
        // solid lines.
        context.SetInk(kInkCopy);
        context.SetLineAttributes(0, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    }
    ReleaseLines(lines);
}

void QVButton::DrawMark(QVContext& context, const QVRectangle& rect, bool hilited)
{
    // A checkbox or radio button without an icon shows its mark, but for
    // an unhilited one whose hilite alone shows its state.
    if (!IsMark() || Has(kQVButtonFlagShowIcon) || (!hilited && Has(kQVButtonFlagShowHilite)))
        return;
    if (IsCheckbox())
        DrawCheckMark(context, rect);
    else
        DrawRadioMark(context, rect);
}

// Chooses one of several drawings: the theme's widget, the Motif square that shows its state by
// fill and bevel, the Macintosh box with a line-drawn tick, or the sunken box with a filled tick.
// Auto-arming buttons skip the theme and the Macintosh box, and in the last drawing they show the
// bare tick.
void QVButton::DrawCheckMark(QVContext& context, const QVRectangle& rect)
{
    const uint32_t look = Look();
    const bool disabled = Has(kQVObjectFlagDisabled);
    const bool hilited = IsHilited();
    const bool auto_arm = Has(kQVButtonFlagAutoArm);
    // True while a press is held over the button and the selected state is off. Moving the pointer
    // out of the button ends it, so the mark shows at the next draw whether letting go now would
    // count.
    const bool pressed_in
        = InState(kQVControlStateHeld) && !InState(kQVObjectStateSelected) && PointerInside();
    int32_t x = rect.x + GetMargin(QVMarginSide::Left) - 2;
    int32_t y = rect.y + (int32_t(rect.height) - kQVButtonMarkWidth) / 2 + 1;
    QVRectangle box = Box(x, y, kQVButtonMarkWidth, kQVButtonMarkWidth);
    if (!auto_arm && ThemeDraws(kQVThemeWidgetCheckbox)) {
        QVThemeGetDrawing()->DrawWidget(
            context, ThemeInfo(*this, kQVThemeWidgetCheckbox, GetThemeStateForPart(kQVThemeWidgetCheckbox)), box);
        return;
    }
    if (look == kLookMotif) {
        // Two pixels right and one up from the common place. There is no tick in this look: hilite
        // sinks the bevel and fills the square with the hilite colour.
        box.x = int16_t(box.x + 2);
        box.y = int16_t(box.y - 1);
        if (Has(kQVObjectFlagThreeD))
            QVObjectDrawThreeDBorder(
                context, *this, box, hilited ? kQVBevelPressed : kQVBevelNormal, 2);
        else
            QVObjectDrawBorderRect(context, *this, box, 2);
        Slot(context, *this, hilited ? kQVDrawHilite : kQVDrawBackground);
        context.FillRect(Inset(box, 2), QVShapeInset::kOnEdge);
        return;
    }
    if (look == kLookMacintosh && !auto_arm && QVThemeGetDrawing() == nullptr) {
        // Smaller than the other looks' box: 12 pixels with the outline, 10 inside. A disabled box
        // gets only a grey inner outline and shows no tick.
        box.width = box.height = 12;
        const QVRectangle inside = Inset(box, 1);
        if (disabled) {
            context.SetForeground(context.GetGrayColor());
            context.DrawRect(inside, QVShapeInset::kInside);
            return;
        }
        if (pressed_in) {
            context.SetForeground(Grey(kMacDarkGrey));
            context.FillRect(inside, QVShapeInset::kOnEdge);
            QVObjectDrawThreeDBorder(context, *this, inside, kQVBevelPressed, 1);
        } else {
            Slot(context, *this, kQVDrawBackground);
            context.FillRect(inside, QVShapeInset::kOnEdge);
            QVObjectDrawThreeDBorder(context, *this, inside, kQVBevelNormal, 1);
        }
        if (hilited) {
            x = inside.x;
            y = inside.y;
            // Points are counted from the inside corner, one pixel in from the box. The end at x +
            // 11 is thus one pixel past the box's right edge, so the tick sticks out of it, and
            // its shade lines run just below.
            const QVPoint black[6] = { P(x + 1, y + 4), P(x + 4, y + 7), P(x + 11, y), P(x + 10, y),
                P(x + 4, y + 6), P(x + 2, y + 4) };
            context.SetForeground(context.GetBlackColor());
            context.DrawLines(black, 6, QVLineClosure::kOpen);
            const QVPoint shade[4]
                = { P(x + 2, y + 6), P(x + 4, y + 8), P(x + 5, y + 8), P(x + 12, y + 1) };
            Slot(context, *this, kQVDrawShadow);
            context.DrawLines(shade, 4, QVLineClosure::kOpen);
            context.SetForeground(Grey(kMacDarkGrey));
            context.DrawLine(int16_t(x + 4), int16_t(y + 8), int16_t(x + 11), int16_t(y + 1));
        }
        // The black outline goes on last, over the fill and over the tick where the two cross.
        context.SetForeground(context.GetBlackColor());
        context.DrawRect(box, QVShapeInset::kInside);
        return;
    }
    // Looks other than these two have no drawing here. The Macintosh look gets this far when a
    // theme is present or the button auto-arms.
    if (look != kLookWindows95 && look != kLookMacintosh) return;
    const QVRectangle inside = Inset(box, 2);
    if (!auto_arm) {
        QVObjectDrawThreeDBorder(context, *this, box, kQVBevelPressed, 2);
        if (!disabled) {
            // A background colour of the button's own is kept even while the box is pressed;
            // otherwise a press turns it from white to grey. A disabled box is not filled and
            // shows the ground beneath.
            if (HasOwnSlot(*this, kQVDrawBackground))
                Slot(context, *this, kQVDrawBackground);
            else
                context.SetForeground(
                    pressed_in ? context.GetGrayColor() : context.GetWhiteColor());
            context.FillRect(inside, QVShapeInset::kOnEdge);
        }
    }
    if (hilited) {
        x = inside.x;
        y = inside.y;
        const QVPoint check[6] = { P(x + 1, y + 3), P(x + 3, y + 5), P(x + 8, y), P(x + 8, y + 3),
            P(x + 3, y + 8), P(x + 1, y + 6) };
        // On an armed auto-arm button the tick turns white, to be seen against the hilite behind
        // it.
        const bool armed_look = InState(kQVButtonStateArmed) && auto_arm;
        context.SetForeground(armed_look ? context.GetWhiteColor() : context.GetBlackColor());
        context.FillPolygon(check, 6);
    }
}

// Takes the same choices as DrawCheckMark in the same order, with a diamond for Motif, ready-made
// pictures for Macintosh, and arcs with a dot for the rest. Positions are counted from the left
// edge l and the vertical middle v.
void QVButton::DrawRadioMark(QVContext& context, const QVRectangle& rect)
{
    const uint32_t look = Look();
    const bool disabled = Has(kQVObjectFlagDisabled);
    const bool hilited = IsHilited();
    const bool auto_arm = Has(kQVButtonFlagAutoArm);
    const int32_t l = rect.x + GetMargin(QVMarginSide::Left) - 1;
    const int32_t v = rect.y + int32_t(rect.height) / 2;
    if (!auto_arm && ThemeDraws(kQVThemeWidgetRadioButton)) {
        // The check mark's box.
        const QVRectangle box = Box(rect.x + GetMargin(QVMarginSide::Left) - 2,
            rect.y + (int32_t(rect.height) - kQVButtonMarkWidth) / 2 + 1, kQVButtonMarkWidth,
            kQVButtonMarkWidth);
        QVThemeGetDrawing()->DrawWidget(
            context, ThemeInfo(*this, kQVThemeWidgetRadioButton, GetThemeStateForPart(kQVThemeWidgetRadioButton)), box);
        return;
    }
    if (look == kLookMotif) {
        const QVPoint diamond[4]
            = { P(l + 1, v - 1), P(l + 7, v - 6), P(l + 13, v - 1), P(l + 7, v + 5) };
        Slot(context, *this, hilited ? kQVDrawHilite : kQVDrawBackground);
        context.FillPolygon(diamond, 4);
        const bool three_d = Has(kQVObjectFlagThreeD);
        // Each half of the frame is a chevron two pixels thick: the outer tip is 7 from the middle
        // and the inner one 5. Swapping the top and bottom colours between the halves makes the
        // diamond look sunken when hilited; without three-D both take the border colour.
        const QVPoint upper[6] = { P(l + 1, v - 1), P(l + 7, v - 7), P(l + 13, v - 1),
            P(l + 11, v - 1), P(l + 7, v - 5), P(l + 3, v - 1) };
        const QVPoint lower[6] = { P(l + 1, v - 1), P(l + 7, v + 5), P(l + 13, v - 1),
            P(l + 11, v - 1), P(l + 7, v + 3), P(l + 3, v - 1) };
        Slot(context, *this, three_d ? (hilited ? kQVDrawBottom : kQVDrawTop) : kQVDrawBorder);
        context.FillPolygon(upper, 6);
        Slot(context, *this, three_d ? (hilited ? kQVDrawTop : kQVDrawBottom) : kQVDrawBorder);
        context.FillPolygon(lower, 6);
        return;
    }
    const QVRectangle circle = Box(l, v - 6, 12, 12);
    if (look == kLookMacintosh && !auto_arm && QVThemeGetDrawing() == nullptr) {
        if (disabled) {
            // Only the circle's two outlines, both grey.
            context.SetForeground(context.GetGrayColor());
            context.DrawArc(circle, 45, 180, QVShapeInset::kInside);
            context.DrawArc(circle, 225, 180, QVShapeInset::kInside);
            return;
        }
        // One of the look's four pictures, centred on the mark.
        const bool pressed_in
            = InState(kQVControlStateHeld) && !InState(kQVObjectStateSelected) && PointerInside();
        // The picture follows from two facts. Hilited and pressed gives OnPressed, pressed alone
        // OffPressed, hilited alone On, and neither leaves Off.
        QVButtonRadioImage which = QVButtonRadioImage::Off;
        if (hilited && pressed_in)
            which = QVButtonRadioImage::OnPressed;
        else if (pressed_in)
            which = QVButtonRadioImage::OffPressed;
        else if (hilited)
            which = QVButtonRadioImage::On;
        if (QVImage* image = QVButtonGetRadioImage(which))
            image->DrawCentered(context, int16_t(l + 5), int16_t(v));
        return;
    }
    if (look != kLookWindows95 && look != kLookMacintosh) return;
    if (!auto_arm) {
        // Two half circles, split along the diagonal, in the two bevel colours make the ring look
        // sunken. The black half one pixel inside deepens one side.
        Slot(context, *this, kQVDrawBottom);
        context.DrawArc(circle, 45, 180, QVShapeInset::kInside);
        Slot(context, *this, kQVDrawTop);
        context.DrawArc(circle, 225, 180, QVShapeInset::kInside);
        const QVRectangle inner = Inset(circle, 1);
        context.SetForeground(context.GetBlackColor());
        context.DrawArc(inner, 45, 180, QVShapeInset::kInside);
        if (!disabled) {
            const bool pressed_in = InState(kQVControlStateHeld) && PointerInside();
            if (HasOwnSlot(*this, kQVDrawBackground))
                Slot(context, *this, kQVDrawBackground);
            else
                context.SetForeground(
                    pressed_in ? context.GetGrayColor() : context.GetWhiteColor());
            context.FillArc(Inset(circle, 2), 0, 360, QVShapeInset::kInside);
        }
    }
    if (hilited) {
        // The first match wins: an own hilite colour, then the disabled colour, then white for an
        // armed auto-arm button, and black for the rest.
        if (HasOwnSlot(*this, kQVDrawHilite))
            Slot(context, *this, kQVDrawHilite);
        else if (disabled)
            Slot(context, *this, kQVDrawBottom);
        else if (InState(kQVButtonStateArmed) && auto_arm)
            context.SetForeground(context.GetWhiteColor());
        else
            context.SetForeground(context.GetBlackColor());
        // Two crossed bars, 4 by 2 and 2 by 4, make a 4 by 4 dot without its corner pixels.
        context.FillRect(Box(l + 4, v - 1, 4, 2), QVShapeInset::kOnEdge);
        context.FillRect(Box(l + 5, v - 2, 2, 4), QVShapeInset::kOnEdge);
    }
}

// Paints the background of a stack with the metal decoration and returns what the theme answers.
// False means that the caller still has to fill the rectangle itself, also when there is no theme
// or the button is in no stack.
bool QVButton::ThemeDrawsMetalBackground(QVContext& context, const QVRectangle& rect)
{
    QVThemeDrawing* theme = QVThemeGetDrawing();
    const QVStack* stack = QVStackOf(*this);
    if (theme == nullptr || stack == nullptr || (stack->GetDecorations() & kQVDecorationMetal) == 0)
        return false;
    return theme->DrawWindowBackground(context, ThemeInfo(*this, 0, GetThemeState()), rect);
}

QVRectangle QVButton::LabelArea(const QVRectangle& content) const
{
    QVRectangle area = content;
    if (GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuOption
        && ThemeDraws(kQVThemeWidgetOptionMenu))
        area.width = uint16_t(std::max<int32_t>(0, int32_t(area.width) - ThemeMetric(12)));
    return area;
}

// Draws the frame of an option menu together with its indicator, so DrawFrame returns straight
// after it. A theme does both with a single widget.
void QVButton::DrawOptionIndicator(QVContext& context, const QVRectangle& rect)
{
    const uint32_t look = Look();
    const int32_t border = GetBorderWidthValue();
    if (ThemeDraws(kQVThemeWidgetOptionMenu)) {
        QVThemeGetDrawing()->DrawWidget(
            context, ThemeInfo(*this, kQVThemeWidgetOptionMenu, GetThemeStateForPart(kQVThemeWidgetOptionMenu)), rect);
        return;
    }
    if (look == kLookMotif) {
        // The small bar is centred vertically near the right edge. In a 100 by 22 button with a
        // border of 2 it starts at x 82 and y 7 and is 12 by 8.
        const QVRectangle box
            = Box(rect.x + int32_t(rect.width) - 6 - border - kOptionArrowWidth + 2,
                rect.y + (int32_t(rect.height) - kOptionArrowHeight) / 2, kOptionArrowWidth,
                kOptionArrowHeight);
        if (Has(kQVObjectFlagThreeD)) {
            QVObjectDrawThreeDBorder(context, *this, box, kQVBevelNormal, 2);
            QVObjectDrawThreeDBorder(context, *this, rect, kQVBevelNormal, uint16_t(border));
        } else {
            QVObjectDrawBorderRect(context, *this, box, 2);
            QVObjectDrawBorderRect(context, *this, rect, uint16_t(border));
        }
        return;
    }
    if (look == kLookMacintosh) {
        // Works from m_rect, as does the label's centring for this look, and splits it into a
        // raised part and a square for the arrows. A 100 by 22 button has an inner area of 98 by
        // 20, which makes 78 for the label and 20 for the arrows.
        const QVRectangle inner = Inset(m_rect, 1);
        const int32_t side = inner.height;
        const QVRectangle left = Box(inner.x, inner.y, int32_t(inner.width) - side, inner.height);
        const QVRectangle square = Box(inner.x + int32_t(inner.width) - side, inner.y, side, side);
        if (!Has(kQVObjectFlagDisabled))
            QVObjectDrawThreeDBorder(context, *this, left,
                InState(kQVButtonStateArmed) ? kQVBevelPressed : kQVBevelNormal, 1);
        DrawMacOutline(context, m_rect);
        DrawMacPopupArrows(context, Inset(square, 1));
        return;
    }
    if (look == kLookWindows95) DrawComboFrame(context, rect);
}

// Draws the edit area's frame and an arrow square as wide as the button is high. It serves
// comboboxes with or without an entry, and option menus under Windows 95.
void QVButton::DrawComboFrame(QVContext& context, const QVRectangle& rect)
{
    const uint32_t look = Look();
    const int32_t border = GetBorderWidthValue();
    const int32_t side = rect.height;
    if (ThemeDraws(kQVThemeWidgetCombobox)) {
        QVThemeGetDrawing()->DrawWidget(
            context, ThemeInfo(*this, kQVThemeWidgetCombobox, GetThemeStateForPart(kQVThemeWidgetCombobox)), rect);
        return;
    }
    if (look == kLookMacintosh) {
        Slot(context, *this, kQVDrawBorder);
        // The frame stops two pixels before the square. ComboEntryRect counts on this: it takes
        // off those two pixels and the frame's own two edges, so a change here has to be made
        // there too.
        QVObjectDrawBorderRect(
            context, *this, Box(rect.x, rect.y, int32_t(rect.width) - side - 2, rect.height), 1);
        const QVRectangle square = Box(rect.x + int32_t(rect.width) - side, rect.y, side, side);
        Slot(context, *this, kQVDrawBackground);
        context.FillRect(square, QVShapeInset::kOnEdge);
        DrawMacOutline(context, square);
        DrawMacPopupArrows(context, Inset(square, 2));
        return;
    }
    // In these looks the square lies inside the border. At 100 by 22 with a border of 2 it is 18
    // by 18 and starts at x 80.
    const QVRectangle square = Box(rect.x + int32_t(rect.width) - side + border, rect.y + border,
        side - 2 * border, side - 2 * border);
    if (look == kLookMotif) {
        Slot(context, *this, kQVDrawBackground);
        context.FillRect(square, QVShapeInset::kOnEdge);
    } else {
        Slot(context, *this, kQVDrawBackground);
        context.FillRect(square, QVShapeInset::kOnEdge);
        QVObjectDrawThreeDBorder(context, *this, square,
            IsHilited() ? kQVBevelPressed : kQVBevelNormal, uint16_t(std::min(border, 2)));
    }
    // DrawArrowIn sets no colour of its own, so the foreground must be chosen right before it. The
    // sunken frame round the whole button comes last.
    Slot(context, *this, kQVDrawForeground);
    DrawArrowIn(context, square, true);
    QVObjectDrawThreeDBorder(context, *this, rect, kQVBevelPressed, uint16_t(border));
}

// Draws the arrow of a button that opens a submenu, at the right end of the rectangle
// DrawLabelLines passes on. Under Motif it is an outline in the bevel colours, filled only while
// armed or focused; elsewhere it is a solid triangle.
void QVButton::DrawCascadeArrow(QVContext& context, const QVRectangle& rect)
{
    const int32_t c = rect.y + int32_t(rect.height) / 2;
    if (Look() == kLookMotif) {
        // The Motif arrow grows with the button: at 100 by 24, s is 6, the tip is at x 93 and the
        // base at 84, with its corners 4 pixels above and below the middle.
        const int32_t s = int32_t(rect.height) / 4;
        const int32_t tip = rect.x + int32_t(rect.width) - s - 1;
        const int32_t base = tip - int32_t(rect.height) / 2 + 3;
        const QVPoint triangle[3] = { P(tip, c), P(base, c - s + 2), P(base, c + s - 2) };
        if (InState(kQVButtonStateArmed) || IsFocused()) {
            Slot(context, *this, kQVDrawHilite);
            context.FillPolygon(triangle, 3);
        }
        Slot(context, *this, kQVDrawTop);
        context.DrawLine(triangle[1].x, triangle[1].y, triangle[0].x, triangle[0].y);
        context.DrawLine(triangle[1].x, triangle[1].y, triangle[2].x, triangle[2].y);
        Slot(context, *this, kQVDrawBottom);
        context.DrawLine(triangle[2].x, triangle[2].y, triangle[0].x, triangle[0].y);
    } else {
        // Fixed in size, 4 wide and 8 high, with its tip 9 pixels from the right edge. No colour
        // is set, so it takes the one the label text was just drawn in.
        const int32_t tip = rect.x + int32_t(rect.width) - 9;
        const QVPoint triangle[3] = { P(tip, c), P(tip - 4, c - 4), P(tip - 4, c + 4) };
        context.FillPolygon(triangle, 3);
    }
    if (Has(kQVObjectFlagShowBorder))
        QVObjectDrawThreeDBorder(context, *this, rect, kQVBevelNormal, GetBorderWidthValue());
}

// Walks the tabs from left to right, drawing each and noting where the chosen one lies, then draws
// the panel's edge with a gap under that tab so that the two look like one piece. TabAtPoint
// repeats the same walk for the mouse, so the start offset and the advance must stay equal in
// both.
void QVButton::DrawTabs(QVContext& context, const QVRectangle& rect)
{
    QVStringRef text = GetMenuText();
    if (QVStringIsEmpty(text)) return;
    if (ThemeDrawsTabs())
        return DrawThemedTabs(context, rect);
    FontHold hold(*this);
    QVFont* font = hold.font;
    const double a = font != nullptr ? font->GetAscent() : 0.0;
    const double d = font != nullptr ? font->GetDescent() : 0.0;
    const double leading = font != nullptr ? QVFontGetLeading(font) : 0.0;
    int32_t m = int32_t(std::ceil(a + d));
    const int32_t th = m + 4;
    // With ascent 11, descent 3 and leading 1, m is 14 and the text's baseline lies 2 + 12 = 14
    // pixels below the top. It is worked out before the Macintosh look takes 2 off m, so the text
    // does not move with the tab's height.
    const int32_t baseline_top = (th - m + 1) / 2 + int32_t(std::ceil(a + leading));
    const uint32_t look = Look();
    const bool mac = look == kLookMacintosh;
    // Both the drawing and the hit test take this one advance a tab.
    if (mac && QVThemeGetDrawing() == nullptr) m -= 2;
    std::vector<QVStringRef> tabs = SplitLines(text);
    const int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    // The menu history counts from 1 and the tabs from 0. A history of 0 gives -1, which matches
    // no tab, and the panel is then drawn without a gap.
    const int32_t chosen = int32_t(m_menuHistory) - 1;
    // The tab a press went down on, while it is held over that tab.
    const int32_t pressed = InState(kQVControlStateHeld) && PointerInside()
            && TabAtPoint(g_mousePoint.x) == s_pressedTab
        ? s_pressedTab
        : -1;
    // The row starts two pixels in; TabAtPoint begins at the same place when no theme draws the
    // tabs.
    int32_t t = x + 2;
    int32_t chosen_left = -1, chosen_width = 0;
    const bool disabled_button = Has(kQVObjectFlagDisabled);
    const uint8_t opacity = context.GetOpacity();
    for (int32_t index = 0; index < int32_t(tabs.size()); index++) {
        QVStringRef tab = tabs[size_t(index)];
        const bool disabled = TabDisabled(tab);
        // `shown` borrows either the tab or its copy without the parenthesis. Only the copy is
        // released at the end of the round, as the tab belongs to the list.
        QVStringRef shown = tab;
        QVStringRef stripped = nullptr;
        if (disabled
            && QVStringCopySubstring(tab, QVRangeMake(1, QVStringGetLength(tab) - 1), &stripped))
            shown = stripped;
        const int32_t wt = MeasureText(shown).width;
        const bool is_chosen = index == chosen;
        int32_t text_x = t + 8;
        int32_t text_y = y + baseline_top;
        if (mac) {
            const int32_t s = (m - 2) / 3;
            // A trapezoid whose slanting sides are s wide at each foot; m 12 gives s 3. The fill
            // reaches two pixels below y + m, while the outline made from it ends at y + m, where
            // the panel's edge runs.
            const QVPoint shape[8] = { P(t, y + m + 2), P(t + s, y + 3), P(t + s + 2, y + 1),
                P(t + s + 4, y), P(t + s + wt + 6, y), P(t + s + wt + 8, y + 1),
                P(t + s + wt + 10, y + 3), P(t + 2 * s + wt + 10, y + m + 2) };
            if (is_chosen)
                Slot(context, *this, kQVDrawBackground);
            else if (index == pressed)
                context.SetForeground(Grey(kMacDarkGrey));
            else
                Slot(context, *this, kQVDrawShadow);
            context.FillPolygon(shape, 8);
            QVPoint outline[8];
            std::copy(std::begin(shape), std::end(shape), outline);
            outline[0].y = int16_t(y + m);
            outline[7].y = int16_t(y + m);
            context.SetForeground(context.GetBlackColor());
            context.DrawLines(outline, 8, QVLineClosure::kOpen);
            // The chosen tab goes without this inner line, which sets the others back.
            if (!is_chosen) {
                const QVPoint inner[8]
                    = { P(t + 1, y + m), P(t + s + 1, y + 3), P(t + s + 2, y + 2),
                          P(t + s + 4, y + 1), P(t + s + wt + 5, y + 1), P(t + s + wt + 7, y + 2),
                          P(t + s + wt + 9, y + 3), P(t + 2 * s + wt + 9, y + m) };
                Slot(context, *this, kQVDrawBottom);
                context.DrawLines(inner, 8, QVLineClosure::kOpen);
            }
            const QVPoint light[5] = { P(t + 2, y + m), P(t + s + 1, y + 5), P(t + s + 3, y + 3),
                P(t + s + 4, y + 2), P(t + s + wt + 6, y + 2) };
            Slot(context, *this, kQVDrawTop);
            context.DrawLines(light, 5, QVLineClosure::kOpen);
            text_x = t + m / 2 + 2;
            if (is_chosen) {
                // Kept for the panel, whose top edge is broken between these two points. The width
                // covers the full foot of the tab, both slopes included.
                chosen_left = t;
                chosen_width = 2 * s + wt + 10;
            }
        } else {
            if (is_chosen) {
                Slot(context, *this, kQVDrawBackground);
                // The chosen tab is wider than its advance of wt + 12. Its right edge reaches t +
                // wt + 14, and the next tab, drawn later, starts its fill at t + wt + 15, so the
                // edge stays visible.
                context.FillRect(Box(t + 1, y + 1, wt + 16, m + 2), QVShapeInset::kOnEdge);
                Slot(context, *this, kQVDrawTop);
                const QVPoint top[4] = { P(t, y + m), P(t, y + 2), P(t + 2, y), P(t + wt + 12, y) };
                context.DrawLines(top, 4, QVLineClosure::kOpen);
                Slot(context, *this, kQVDrawBottom);
                context.DrawLine(
                    int16_t(t + wt + 13), int16_t(y + 2), int16_t(t + wt + 13), int16_t(y + m));
                context.SetForeground(context.GetBlackColor());
                const QVPoint dark[3]
                    = { P(t + wt + 13, y + 1), P(t + wt + 14, y + 2), P(t + wt + 14, y + m) };
                context.DrawLines(dark, 3, QVLineClosure::kOpen);
                chosen_left = t;
                chosen_width = wt;
            } else {
                // Tabs not chosen sit lower and are smaller, with their text two pixels down. They
                // take the shadow colour when the button has one of its own and the background
                // colour otherwise.
                Slot(context, *this,
                    HasOwnSlot(*this, kQVDrawShadow) ? kQVDrawShadow : kQVDrawBackground);
                context.FillRect(Box(t + 3, y + 2, wt + 7, m - 3), QVShapeInset::kOnEdge);
                Slot(context, *this, kQVDrawTop);
                // The tab right after the chosen one draws only its top edge, since the chosen
                // tab's right edge already stands where its left edge would be.
                if (index == chosen + 1 && chosen >= 0) {
                    const QVPoint top[2] = { P(t + 3, y + 3), P(t + wt + 11, y + 2) };
                    context.DrawLine(top[0].x, int16_t(y + 2), top[1].x, top[1].y);
                } else {
                    const QVPoint top[4] = { P(t + 2, y + m - 1), P(t + 2, y + 4), P(t + 4, y + 2),
                        P(t + wt + 11, y + 2) };
                    context.DrawLines(top, 4, QVLineClosure::kOpen);
                }
                // The tab right before the chosen one leaves out its right edge: that edge would
                // start at t + wt + 12, exactly where the chosen tab's left edge goes.
                if (index != chosen - 1) {
                    Slot(context, *this, kQVDrawBottom);
                    context.DrawLine(int16_t(t + wt + 12), int16_t(y + 4), int16_t(t + wt + 12),
                        int16_t(y + m - 1));
                    context.SetForeground(context.GetBlackColor());
                    const QVPoint dark[3] = { P(t + wt + 12, y + 3), P(t + wt + 13, y + 4),
                        P(t + wt + 13, y + m - 1) };
                    context.DrawLines(dark, 3, QVLineClosure::kOpen);
                }
                text_y += 2;
            }
        }
        // A tab is drawn disabled for its own mark or because the whole button is disabled, in the
        // manner the look uses for labels. In the embossed case the light copy lies straight below
        // the text, not to the side as well.
        if (disabled || disabled_button) {
            if (look == kLookMotif) {
                Slot(context, *this, kQVDrawForeground);
                context.SetOpacity(kDisabledOpacity);
                QVObjectDrawText(context, int16_t(text_x), int16_t(text_y), shown, font);
                // The tabs and the panel after it draw at the full opacity.
                context.SetOpacity(opacity);
            } else if (mac) {
                context.SetForeground(context.GetGrayColor());
                QVObjectDrawText(context, int16_t(text_x), int16_t(text_y), shown, font);
            } else {
                Slot(context, *this, kQVDrawTop);
                QVObjectDrawText(context, int16_t(text_x), int16_t(text_y + 1), shown, font);
                Slot(context, *this, kQVDrawBottom);
                QVObjectDrawText(context, int16_t(text_x), int16_t(text_y), shown, font);
            }
        } else {
            Slot(context, *this, kQVDrawForeground);
            QVObjectDrawText(context, int16_t(text_x), int16_t(text_y), shown, font);
        }
        if (stripped != nullptr) QVValueRelease(stripped);
        // Uses wt as measured without the parenthesis, as TabAdvances does. Measuring the marked
        // text in one of them would push the clickable areas away from the tabs.
        t += TabAdvance(wt, m, mac);
    }
    ReleaseLines(tabs);
    if (mac) {
        // Without a chosen tab both ends of the gap fall on x, so the path closes on itself and
        // the panel has an unbroken top.
        const int32_t c = chosen_left >= 0 ? chosen_left : x;
        const int32_t cr = chosen_left >= 0 ? chosen_left + chosen_width : x;
        // The panel's outline, then the same path one and two pixels
        // inside it.
        for (int32_t in = 0; in < 3; in++) {
            const QVPoint panel[6] = { P(c + (in > 0 ? 1 : 0), y + m + in), P(x + in, y + m + in),
                P(x + in, y + h - 1 - in), P(x + w - 1 - in, y + h - 1 - in),
                P(x + w - 1 - in, y + m + in), P(cr, y + m + in) };
            if (in == 0)
                context.SetForeground(context.GetBlackColor());
            else
                Slot(context, *this, in == 1 ? kQVDrawBottom : kQVDrawTop);
            context.DrawLines(panel, 6, QVLineClosure::kOpen);
        }
        return;
    }
    const int32_t c = chosen_left >= 0 ? chosen_left : x + 2;
    // The right part of the top edge starts at c + cw + 15, just past the chosen tab. Without a
    // chosen tab, -15 cancels the constant, so that part starts at x + 2 and covers the whole
    // width.
    const int32_t cw = chosen_left >= 0 ? chosen_width : -15;
    Slot(context, *this, kQVDrawTop);
    const QVPoint top[3] = { P(x + 2, y + h - 2), P(x + 2, y + m), P(c, y + m) };
    context.DrawLines(top, 3, QVLineClosure::kOpen);
    context.DrawLine(int16_t(c + cw + 15), int16_t(y + m), int16_t(x + w - 2), int16_t(y + m));
    Slot(context, *this, kQVDrawBottom);
    const QVPoint bottom[3]
        = { P(x + 2, y + h - 2), P(x + w - 2, y + h - 2), P(x + w - 2, y + m + 1) };
    context.DrawLines(bottom, 3, QVLineClosure::kOpen);
    context.SetForeground(context.GetBlackColor());
    const QVPoint dark[3]
        = { P(x + 1, y + h - 1), P(x + w - 1, y + h - 1), P(x + w - 1, y + m + 1) };
    context.DrawLines(dark, 3, QVLineClosure::kOpen);
}

// The tabs and their pane as the theme's parts: each tab's state says
// whether it is disabled, chosen, pressed; its position whether it is next
// to the chosen one, the first or the last. The pane goes just before the
// chosen tab, with that tab's offset and width.
void QVButton::DrawThemedTabs(QVContext& context, const QVRectangle& rect)
{
    // The theme is used without a null test. DrawTabs comes here only after ThemeDrawsTabs has
    // said yes, which cannot happen without a theme, and another caller would have to ask first
    // too.
    QVThemeDrawing* theme = QVThemeGetDrawing();
    FontHold hold(*this);
    QVFont* font = hold.font;
    const double a = font != nullptr ? font->GetAscent() : 0.0;
    const double d = font != nullptr ? font->GetDescent() : 0.0;
    const double leading = font != nullptr ? QVFontGetLeading(font) : 0.0;
    const int32_t m = int32_t(std::ceil(a + d));
    // A zero metric falls back to the text height plus 4, the row height DrawTabs reckons with.
    const int32_t th = theme->GetMetric(17) != 0 ? theme->GetMetric(17) : m + 4;
    const int32_t baseline_top = (th - m + 1) / 2 + int32_t(std::ceil(a + leading));
    const int32_t unchosen_drop = theme->GetMetric(3);
    const int32_t text_inset = theme->GetMetric(2);
    const int32_t tab_extra = theme->GetMetric(1) + theme->GetMetric(2);
    const int32_t x = rect.x, y = rect.y;
    const int32_t right = rect.x + int32_t(rect.width), bottom = rect.y + int32_t(rect.height);
    std::vector<QVStringRef> tabs = SplitLines(GetMenuText());
    // The same list TabAtPoint walks, so the drawn and the clickable positions agree. It comes
    // from the same text as the tabs and normally has one entry for each.
    std::vector<int32_t> advances = TabAdvances();
    const int32_t count = int32_t(tabs.size());
    const int32_t chosen = int32_t(m_menuHistory) - 1;
    const int32_t pressed = InState(kQVControlStateHeld) && PointerInside()
            && TabAtPoint(g_mousePoint.x) == s_pressedTab
        ? s_pressedTab
        : -1;
    const int32_t hovered = HoveredTab();
    const bool disabled_button = Has(kQVObjectFlagDisabled);
    int32_t t = x + theme->GetMetric(4);
    for (int32_t index = 0; index < count; index++) {
        QVStringRef tab = tabs[size_t(index)];
        const bool disabled = TabDisabled(tab) || disabled_button;
        QVStringRef shown = tab;
        QVStringRef stripped = nullptr;
        if (TabDisabled(tab)
            && QVStringCopySubstring(tab, QVRangeMake(1, QVStringGetLength(tab) - 1), &stripped))
            shown = stripped;
        const int32_t wt = MeasureText(shown).width;
        const bool is_chosen = index == chosen;
        // The chosen tab starts at the top of the row and the others lower. Their height is cut by
        // the same amount, so all of them end at y + th + 1, one pixel into the pane.
        const int32_t u = is_chosen ? 0 : unchosen_drop;
        if (is_chosen) {
            // The tab's offset is counted from the pane's left edge, not from the window. The info
            // only points at this local array, so it is good for this one call.
            const int32_t pane[2] = { t - x, wt + tab_extra };
            QVThemeWidgetInfo info = ThemeInfo(*this, kQVThemeWidgetTabPane, GetThemeStateForPart(kQVThemeWidgetTabPane));
            info.data_kind = 2;
            info.data = pane;
            theme->DrawWidget(context, info, Box(x, y + th, right - x, bottom - y - th));
        }
        uint32_t state = disabled ? 1u : 0u;
        // Chosen wins over pressed, and pressed over hovered; the disabled bit is added
        // independently of the three.
        if (is_chosen)
            state += 4;
        else if (index == pressed)
            state += 0x12;
        else if (index == hovered)
            state += 0x10;
        uint32_t position = 0;
        // The position bits add up because a tab can be several things at once. A lone tab is both
        // first and last and gets 0x208000 + 0x400000 = 0x608000.
        if (chosen >= 0 && index == chosen + 1) position += 0x2000;
        if (chosen >= 0 && index == chosen - 1) position += 0x4000;
        if (index == 0) position += 0x208000;
        if (index == count - 1) position += 0x400000;
        QVThemeWidgetInfo info = ThemeInfo(*this, kQVThemeWidgetTab, state);
        info.attributes = position;
        // The corners belong to the tab.
        theme->DrawWidget(context, info, Box(t, y + u, wt + tab_extra + 1, th - u + 1));
        const int32_t text_x = t + text_inset;
        const int32_t text_y = y + baseline_top + u;
        if (disabled) {
            Slot(context, *this, kQVDrawTop);
            QVObjectDrawText(context, int16_t(text_x), int16_t(text_y + 1), shown, font);
            Slot(context, *this, kQVDrawBottom);
        } else {
            Slot(context, *this, kTextForeground);
        }
        QVObjectDrawText(context, int16_t(text_x), int16_t(text_y), shown, font);
        if (stripped != nullptr) QVValueRelease(stripped);
        t += index < int32_t(advances.size()) ? advances[size_t(index)] : wt;
    }
    ReleaseLines(tabs);
}

// Gives the distance from each tab's left edge to the next one's, in tab order, and an empty list
// when there is no menu text. Hit testing, the row's width and the themed drawing all rest on it;
// DrawTabs does the same sum as it goes.
std::vector<int32_t> QVButton::TabAdvances() const
{
    std::vector<int32_t> advances;
    QVStringRef text = GetMenuText();
    if (QVStringIsEmpty(text)) return advances;
    FontHold hold(*this);
    const double a = hold.font != nullptr ? hold.font->GetAscent() : 0.0;
    const double d = hold.font != nullptr ? hold.font->GetDescent() : 0.0;
    const bool themed = ThemeDrawsTabs();
    const bool mac = Look() == kLookMacintosh && !themed;
    // The 2 comes off only for the Macintosh look with no theme at all, as in DrawTabs. A theme
    // that is present but does not draw tabs leaves m whole in both.
    const int32_t m = int32_t(std::ceil(a + d)) - (mac && QVThemeGetDrawing() == nullptr ? 2 : 0);
    std::vector<QVStringRef> tabs = SplitLines(text);
    for (QVStringRef tab : tabs) {
        QVStringRef stripped = nullptr;
        if (TabDisabled(tab))
            QVStringCopySubstring(tab, QVRangeMake(1, QVStringGetLength(tab) - 1), &stripped);
        const int32_t wt = MeasureText(stripped != nullptr ? stripped : tab).width;
        if (stripped != nullptr) QVValueRelease(stripped);
        // The themed tab is drawn wt plus metrics 1 and 2 plus one pixel wide, so each tab
        // overlaps the next by metric 0 and that one pixel.
        advances.push_back(themed ? wt + ThemeMetric(1) + ThemeMetric(2) - ThemeMetric(0)
                                  : TabAdvance(wt, m, mac));
    }
    ReleaseLines(tabs);
    return advances;
}

// Both parts are needed. With a theme that has just one of them, the tabs and the pane are both
// drawn by hand, so the two styles do not mix.
bool QVButton::ThemeDrawsTabs()
{
    return ThemeDraws(kQVThemeWidgetTabPane) && ThemeDraws(kQVThemeWidgetTab);
}

// Finds a tab by x alone, so the caller has to make sure the point is in the row of tabs. The
// result counts from 0, and -1 means beside the tabs or no tabs at all. With a start at 2 and
// advances of 52 and 60, x 53 is still tab 0 and x 54 is tab 1.
int32_t QVButton::TabAtPoint(int32_t x) const
{
    if (QVStringIsEmpty(GetMenuText())) return -1;
    const bool themed = ThemeDrawsTabs();
    int32_t t = ContentRect().x + (themed ? ThemeMetric(4) : 2);
    int32_t index = 0;
    for (int32_t advance : TabAdvances()) {
        if (x >= t && x < t + advance) return index;
        t += advance;
        index++;
    }
    return -1;
}

// Returns the tab's text as written, with a leading "(" if it is disabled. An index out of range
// gives null. The caller owns the result and has to release it.
QVStringRef QVButton::CopyTab(int32_t index) const
{
    QVStringRef text = GetMenuText();
    std::vector<QVStringRef> tabs = SplitLines(text);
    // Retained before the list is released below, which would otherwise drop the reference the
    // caller is about to get.
    QVStringRef tab = index >= 0 && index < int32_t(tabs.size())
        ? QVStringRef(QVValueRetain(tabs[size_t(index)]))
        : nullptr;
    ReleaseLines(tabs);
    return tab;
}

// A one-pixel outline with its corners cut by two pixels. r and b are the last pixels inside the
// rectangle, hence the -1, and the first point is repeated at the end because the path is drawn
// open.
void QVButton::DrawMacOutline(QVContext& context, const QVRectangle& rect)
{
    const int32_t x = rect.x, y = rect.y;
    const int32_t r = rect.x + int32_t(rect.width) - 1, b = rect.y + int32_t(rect.height) - 1;
    const QVPoint outline[9] = { P(x + 2, y), P(r - 2, y), P(r, y + 2), P(r, b - 2), P(r - 2, b),
        P(x + 2, b), P(x, b - 2), P(x, y + 2), P(x + 2, y) };
    context.SetForeground(
        Has(kQVObjectFlagDisabled) ? context.GetGrayColor() : context.GetBlackColor());
    context.DrawLines(outline, 9, QVLineClosure::kOpen);
}

// Draws the frame of a standard button over the fill Draw has laid: the theme's part if it has
// one, otherwise an outline with bevel lines inside. A disabled button without a theme stops at
// the grey outline.
void QVButton::DrawMacFace(QVContext& context, const QVRectangle& rect)
{
    const uint32_t part = FacePart(GetStyle());
    if (ThemeDraws(part)) {
        uint32_t state = GetThemeStateForPart(part);
        if (InState(kQVButtonStateActiveDefault)) state |= kThemeFaceDefault;
        QVThemeGetDrawing()->DrawWidget(context, ThemeInfo(*this, part, state), rect);
        return;
    }
    DrawMacOutline(context, rect);
    if (Has(kQVObjectFlagDisabled)) return;
    const bool hilited = IsHilited();
    const int32_t x = rect.x, y = rect.y;
    const int32_t r = rect.x + int32_t(rect.width) - 1, b = rect.y + int32_t(rect.height) - 1;
    const QVPoint bevel[5]
        = { P(x + 1, b - 2), P(r - 3, b - 2), P(r - 3, b - 3), P(r - 2, b - 3), P(r - 2, y + 1) };
    // Pressing trades the colours of the two lower right lines: the inner one turns dark grey and
    // the outer one takes the bottom colour. The light line at the upper left is left out as well,
    // so the face looks flat.
    if (hilited)
        context.SetForeground(Grey(kMacDarkGrey));
    else
        Slot(context, *this, kQVDrawBottom);
    context.DrawLines(bevel, 5, QVLineClosure::kOpen);
    if (!hilited) {
        const QVPoint light[5] = { P(x + 2, b - 2), P(x + 2, y + 2), P(x + 3, y + 3),
            P(x + 2, y + 2), P(r - 2, y + 2) };
        Slot(context, *this, kQVDrawTop);
        context.DrawLines(light, 5, QVLineClosure::kOpen);
    }
    const QVPoint outer[5]
        = { P(x + 2, b - 1), P(r - 2, b - 1), P(r - 2, b - 2), P(r - 1, b - 2), P(r - 1, y + 2) };
    if (hilited)
        Slot(context, *this, kQVDrawBottom);
    else
        context.SetForeground(Grey(kMacDarkGrey));
    context.DrawLines(outer, 5, QVLineClosure::kOpen);
}

// The rectangle comes in already grown by three pixels, so the ring lies round the button. It is a
// black outline, a second outline two pixels in and a dark line at the lower right. A disabled
// button gets the outer outline alone, in grey.
void QVButton::DrawMacDefaultRing(QVContext& context, const QVRectangle& rect)
{
    const int32_t x = rect.x, y = rect.y;
    const int32_t r = rect.x + int32_t(rect.width) - 1, b = rect.y + int32_t(rect.height) - 1;
    const QVPoint ring[9] = { P(x + 3, y), P(r - 3, y), P(r, y + 3), P(r, b - 3), P(r - 3, b),
        P(x + 3, b), P(x, b - 3), P(x, y + 3), P(x + 3, y) };
    const bool disabled = Has(kQVObjectFlagDisabled);
    context.SetForeground(disabled ? context.GetGrayColor() : context.GetBlackColor());
    context.DrawLines(ring, 9, QVLineClosure::kOpen);
    if (disabled) return;
    // The inner outline two to four pixels in, with stepped corners.
    const QVPoint inner[9] = { P(x + 4, y + 2), P(r - 4, y + 2), P(r - 2, y + 4), P(r - 2, b - 4),
        P(r - 4, b - 2), P(x + 4, b - 2), P(x + 2, b - 4), P(x + 2, y + 4), P(x + 4, y + 2) };
    Slot(context, *this, kQVDrawBottom);
    context.DrawLines(inner, 9, QVLineClosure::kOpen);
    const QVPoint shade[4] = { P(x + 3, b - 1), P(r - 3, b - 1), P(r - 1, b - 3), P(r - 1, y + 3) };
    context.SetForeground(Grey(kMacDarkGrey));
    context.DrawLines(shade, 4, QVLineClosure::kOpen);
}

// Draws the up and down arrows and the raised square behind them. The dark shadow line runs at x +
// w and y + h, one pixel outside the square, so callers pass a square that is already inset from
// its frame.
void QVButton::DrawMacPopupArrows(QVContext& context, const QVRectangle& square)
{
    const int32_t x = square.x, y = square.y, w = square.width, h = square.height;
    if (Has(kQVObjectFlagDisabled)) {
        context.SetForeground(context.GetGrayColor());
        context.DrawLine(int16_t(x), int16_t(y - 1), int16_t(x), int16_t(y + h));
    } else {
        QVObjectDrawThreeDBorder(context, *this, square,
            InState(kQVButtonStateArmed) ? kQVBevelPressed : kQVBevelNormal, 1);
        const QVPoint shadow[5] = { P(x, y + h), P(x + w - 1, y + h), P(x + w - 1, y + h - 1),
            P(x + w, y + h - 1), P(x + w, y) };
        context.SetForeground(Grey(kMacDarkGrey));
        context.DrawLines(shadow, 5, QVLineClosure::kOpen);
    }
    // Each arrow gets a box three quarters of the square wide, and the two boxes overlap. For w
    // 16, q is 4 and the boxes are 12 wide; the upper arrow is centred at y + 5 and the lower one
    // at y + 11.
    const int32_t q = w / 4;
    const int32_t side = w - q;
    Slot(context, *this, kQVDrawForeground);
    DrawArrowIn(context, Box(x + q / 2, y - 1, side, side), false);
    DrawArrowIn(context, Box(x + q / 2, y + 1 + q, side, side), true);
}

// The sum of the advances, so zero without tabs. The offset at which the row starts is not
// counted.
int32_t QVButton::GetTabRowWidth() const
{
    int32_t width = 0;
    for (int32_t advance : TabAdvances())
        width += advance;
    return width;
}

// The width the content asks for, which is zero while the button is closed. A tabbed button needs
// its row of tabs; any other takes its widest line with the margins, then makes room for an icon,
// a mark or a menu indicator, the first of these that applies.
int32_t QVButton::GetFormattedWidth() const
{
    if (!IsOpen()) return 0;
    const bool tabbed = GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed;
    if (tabbed) return GetTabRowWidth();
    QVStringRef label = GetLabel();
    int32_t width = 0;
    if (!QVStringIsEmpty(label)) {
        std::vector<QVStringRef> lines = SplitLines(label);
        for (QVStringRef line : lines)
            width = std::max<int32_t>(width, MeasureText(line).width);
        ReleaseLines(lines);
        // The margins count only along with a label; an icon or a mark without text is measured
        // without this sum.
        width += GetMargin(QVMarginSide::Left) + GetMargin(QVMarginSide::Right);
    }
    QVObject* icon = GetCurrentIcon();
    if (Has(kQVButtonFlagShowIcon) && icon != nullptr) {
        // The wider of text and icon wins, the two are not added. A text of 60 with an icon of 32
        // stays 60.
        width = std::max<int32_t>(width, icon->GetRect().width);
    } else if (IsMark()) {
        width += kQVButtonMarkWidth + GetMargin(QVMarginSide::Left);
    } else if (m_menuMode == kQVButtonMenuOption) {
        width += 18;
    } else if (m_menuMode == kQVButtonMenuCascade) {
        width += m_rect.height;
    }
    return width;
}

// The height to match GetFormattedWidth, also zero while closed. Ascent 11, descent 3 and margins
// of 4 give 22, and an icon or a mark can only raise that.
int32_t QVButton::GetFormattedHeight() const
{
    if (!IsOpen()) return 0;
    FontHold hold(*this);
    const double a = hold.font != nullptr ? hold.font->GetAscent() : 0.0;
    const double d = hold.font != nullptr ? hold.font->GetDescent() : 0.0;
    int32_t height = int32_t(std::ceil(a + d)) + GetMargin(QVMarginSide::Top)
        + GetMargin(QVMarginSide::Bottom);
    QVObject* icon = GetCurrentIcon();
    if (Has(kQVButtonFlagShowIcon) && icon != nullptr)
        height = std::max<int32_t>(height, icon->GetRect().height);
    else if (IsMark())
        height = std::max(height, kQVButtonMarkWidth);
    // Added after the comparison with icon and mark, so a tabbed button gets the 8 pixels in any
    // case: 22 becomes 30.
    if (GetStyle() == kQVButtonStyleMenu && m_menuMode == kQVButtonMenuTabbed) height += 8;
    return height;
}
