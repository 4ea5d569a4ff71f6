// Colours for drawing and the standard decorations of objects.

#include "QVObjectDrawing.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVPropertyIds.h"
#include "QVTheme.h"

#include "QVString.h"

namespace {

// Resolves which colour or pattern an object draws with, then paints the bevels, shadows, borders
// and focus dashes that use it. QVObjectGetEffectiveColor walks from an object up through its
// owners and ends at the theme or a fixed default; QVObjectSetForeground loads its answer into the
// context as a solid, tiled or empty fill. The shadow, bevel and border routines call that first
// and then fill or stroke, so the context's current colour and fill style are the state they
// share. The focus dashes use the context's own black and white instead, and alignment and text
// drawing stand apart.
constexpr uint16_t kFull = 0xFFFF;
constexpr uint16_t kGray = 0x8080;
constexpr uint16_t kBackgroundGray = 0xC0C0;
// "lookandfeel" values.
constexpr uint32_t kLookAppearanceManager = 1;
constexpr uint32_t kLookMotif = 2;
constexpr uint32_t kLookMacintosh = 4;
constexpr uint32_t kLookWindows95 = 5;
// Masking with both flags and comparing with the opaque flag alone tests two things at once: the
// object is opaque and it is not disabled.
constexpr uint32_t kOpaqueEnabledMask = kQVObjectFlagDisabled | kQVObjectFlagOpaque;
constexpr uint32_t kStateHilitedBackground = 1u << 6;
// Fill styles of the drawing interface.
constexpr uint16_t kFillSolid = 0;
constexpr uint16_t kFillTiled = 1;
constexpr uint16_t kFillNone = 2;
constexpr uint16_t kLineSolid = 0;
constexpr uint16_t kLineDashed = 1;
constexpr uint16_t kCapButt = 1;
constexpr uint16_t kJoinMiter = 0;
constexpr uint16_t kJoinRound = 1;
constexpr uint16_t kJoinBevel = 2;
constexpr double kBorderMiterLimit = 2.0;
// The focus dashes: four on, four off.
constexpr uint8_t kFocusDashes[] = { 4, 4 };

QVColor Grey(uint16_t level)
{
    QVColor color {};
    color.red = color.green = color.blue = level;
    return color;
}

// The last resort when no object and no theme gave a colour. Foreground and bottom are black and
// top is white; flag inverts these three. Border and shadow fall to the black default.
QVColor DefaultOfSlot(uint32_t slot, bool flag, const QVObject& asking)
{
    switch (slot) {
    case kQVDrawForeground:
    case kQVDrawBottom:
        return Grey(flag ? kFull : 0);
    case kQVDrawBackground:
        return Grey(kBackgroundGray);
    // The type tested is that of the object being drawn, not of the owner at which the search
    // ended, so a button keeps the accent colour however far up the search went.
    case kQVDrawHilite:
        return asking.GetType() == kQVObjectTypeButton ? g_properties.accent_color
                                                       : g_properties.hilite_color;
    case kQVDrawTop:
        return Grey(flag ? 0 : kFull);
    case kQVDrawFocus:
        return g_properties.accent_color;
    default:
        return Grey(0);
    }
}

// Works on the index as asked, not on its slot, so an alias may name a different property than its
// slot would.
uint32_t ThemePropertyOfIndex(uint32_t index)
{
    switch (index) {
    case 1:
    case 9:
        return kQVPropertyBackColor;
    case 2:
    case 12:
        return kQVPropertyHiliteColor;
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // Relies on the colour properties being numbered in slot order from the foreground on:
        // index 5 gives kQVPropertyForeColor + 5.
        return kQVPropertyForeColor + index;
    default:
        return kQVPropertyForeColor;
    }
}

// The dispatcher counts as no owner, so walks up the owners end before it and its colours are not
// consulted.
const QVObject* LiveParent(const QVObject& object)
{
    const QVObject* parent = object.GetParent();
    return parent != nullptr && parent != g_dispatcher ? parent : nullptr;
}

// Compares only the upper eight bits of each channel, so 0xC0C0 and 0xC0FF count as the same.
bool SameHighBytes(const QVColor& a, const QVColor& b)
{
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8)
        && (a.blue >> 8) == (b.blue >> 8);
}

// The six-point bevel shapes over (l, t, r, b) of thickness w.
// Whether a band of an edge, widened by the pixel or so its antialiased
// rim may reach, meets the dirty area (all of it does without one).
bool Meets(const QVRectangle* dirty, int l, int t, int r, int b)
{
    // Both rectangles are half-open and the band is widened by 2 on each side. With a dirty area
    // covering x from 0 up to 10, a band starting at 11 still meets it (9 < 10), while one
    // starting at 12 does not (10 < 10 fails).
    constexpr int kReach = 2;
    return dirty == nullptr
        || (l - kReach < dirty->x + int(dirty->width) && dirty->x < r + kReach
            && t - kReach < dirty->y + int(dirty->height) && dirty->y < b + kReach);
}

// Tests the two arms of the L separately, so a dirty area lying well inside the bevel meets
// neither and the fill is skipped.
bool MeetsTopLeft(const QVRectangle* dirty, int l, int t, int r, int b, int w)
{
    return Meets(dirty, l, t, r, t + w) || Meets(dirty, l, t, l + w, b);
}

bool MeetsBottomRight(const QVRectangle* dirty, int l, int t, int r, int b, int w)
{
    return Meets(dirty, l, b - w, r, b) || Meets(dirty, r - w, t, r, b);
}

void FillTopLeft(QVContext& context, int16_t l, int16_t t, int16_t r, int16_t b, int16_t w)
{
    // Both ends of this L are cut square, so it covers the whole top-right and bottom-left
    // corners. FillBottomRight must come after it to take back its half of them.
    const QVPoint points[6] = { { l, t }, { r, t }, { r, int16_t(t + w) },
        { int16_t(l + w), int16_t(t + w) }, { int16_t(l + w), b }, { l, b } };
    context.FillPolygon(points, 6);
}

void FillBottomRight(QVContext& context, int16_t l, int16_t t, int16_t r, int16_t b, int16_t w)
{
    // The ends run diagonally, from (l, b) to (l + w, b - w) and from (r - w, t + w) to (r, t).
    // Painted over the square ends of the top-left shape, they give the bevel its mitred corners.
    const QVPoint points[6] = { { r, b }, { l, b }, { int16_t(l + w), int16_t(b - w) },
        { int16_t(r - w), int16_t(b - w) }, { int16_t(r - w), int16_t(t + w) }, { r, t } };
    context.FillPolygon(points, 6);
}

} // namespace

uint32_t QVDrawSlotOfIndex(uint32_t index)
{
    switch (index) {
    case 9:
    case 11:
    case 14:
        return kQVDrawBackground;
    case 12:
        return kQVDrawHilite;
    case 8:
    case 10:
    case 13:
        return kQVDrawForeground;
    default:
        // Indexes below 8 are already slots; anything above the known aliases draws as the
        // foreground.
        return index < 8 ? index : kQVDrawForeground;
    }
}

bool QVObjectGetEffectiveColor(const QVObject& object, uint32_t index, bool flag, bool use_theme,
    QVColor& r_color, QVPattern*& r_pattern, int16_t& r_x, int16_t& r_y, const QVObject& asking,
    bool selected)
{
    uint32_t slot = QVDrawSlotOfIndex(index);
    uint32_t position = 0;
    // An own colour wins over an own pattern, and both win over the disabled grey and the theme
    // below.
    if (object.GetColorSlot(slot, position)) {
        r_color = object.GetColors()[position];
        return true;
    }
    if (object.GetPatternSlot(slot, position)) {
        r_pattern = object.GetPatterns()[position].pattern;
        // Tiles are anchored at the corner of the object that owns the pattern, so a child that
        // inherits it continues its owner's tiling. A stack anchors them at its origin, not at its
        // rectangle's position.
        bool stack = object.GetType() == kQVObjectTypeStack;
        r_x = stack ? 0 : object.GetRect().x;
        r_y = stack ? 0 : object.GetRect().y;
        return false;
    }
    // Tested on each object of the walk, so a disabled owner also greys the foreground of a child
    // that has no foreground colour or pattern of its own.
    if (slot == kQVDrawForeground && (object.GetFlags() & kQVObjectFlagDisabled) != 0) {
        r_color = Grey(kGray);
        return true;
    }
    const QVObject* parent = LiveParent(object);
    bool themed = g_properties.look_and_feel != kLookMotif && use_theme
        && (object.GetFlags() & kOpaqueEnabledMask) == kQVObjectFlagOpaque;
    // Compares the index, not the slot: the aliases 9, 11 and 14 pass by here and go on to the
    // owners.
    if (themed && index == kQVDrawBackground) {
        // An opaque themed object paints the theme's background of the
        // asking object's class.
        if (!QVThemeColorOfObject(asking, kQVPropertyBackColor, selected, r_color))
            r_color = Grey(kFull);
        return true;
    }
    // The owner is asked with the original index and asking object, so aliases keep their meaning
    // and the theme still answers for the object being drawn.
    if (parent != nullptr)
        return QVObjectGetEffectiveColor(
            *parent, index, flag, use_theme, r_color, r_pattern, r_x, r_y, asking, selected);
    // At the top the theme answers for the index as asked, then the slot's
    // default.
    if (QVThemeColorOfObject(asking, ThemePropertyOfIndex(index),
            selected || index == 10 || index == 11 || index == 14, r_color))
        return true;
    r_color = DefaultOfSlot(slot, flag, asking);
    return true;
}

uint32_t QVObjectGetEffectivePixel(const QVObject& object, uint32_t slot)
{
    // A plainer search than QVObjectGetEffectiveColor: it looks for own colours only and passes
    // over patterns, the disabled grey and the theme. It takes a slot, not an alias.
    for (const QVObject* holder = &object; holder != nullptr; holder = LiveParent(*holder)) {
        uint32_t position = 0;
        if (!holder->GetColorSlot(slot, position)) continue;
        const QVColor& color = holder->GetColors()[position];
        // Each channel keeps its high byte under a full alpha byte, so the standard background
        // 0xC0C0 comes out as 0xFFC0C0C0. The plain 0 returned for slots without a standard colour
        // therefore differs from opaque black, 0xFF000000.
        return 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
            | uint32_t(color.blue >> 8);
    }
    QVColor color {};
    if (slot == kQVDrawBackground)
        color = Grey(kBackgroundGray);
    else if (slot == kQVDrawHilite)
        color = g_properties.hilite_color;
    else if (slot == kQVDrawFocus)
        color = g_properties.accent_color;
    else
        return 0;
    return 0xFF000000u | (uint32_t(color.red >> 8) << 16) | (uint32_t(color.green >> 8) << 8)
        | uint32_t(color.blue >> 8);
}

void QVObjectSetForeground(QVContext& context, const QVObject& object, uint32_t index,
    bool reversed, bool use_theme, bool selected)
{
    // The swap happens before the lookup, so a pressed bevel asking for the top colour gets the
    // object's own bottom colour, or its owner's.
    if (reversed) {
        if (index == kQVDrawBackground || index == 14)
            index = kQVDrawHilite;
        else if (index == kQVDrawTop)
            index = kQVDrawBottom;
        else if (index == kQVDrawBottom)
            index = kQVDrawTop;
    }
    QVColor color {};
    QVPattern* pattern = nullptr;
    int16_t x = 0;
    int16_t y = 0;
    if (QVObjectGetEffectiveColor(
            object, index, false, use_theme, color, pattern, x, y, object, selected)) {
        // The background itself is exempt, since it would always match itself. A background that
        // resolves to a pattern gives no colour to compare with, and the colour stays as it is.
        if (context.GetDepth() == 1 && index != kQVDrawBackground) {
            // On a one-bit surface a colour that matches the background would
            // vanish: draw its inverse.
            bool hilited = (object.GetStateFlags() & kStateHilitedBackground) != 0
                && (object.GetFlags() & kQVObjectFlagOpaque) != 0;
            QVColor background {};
            QVPattern* ignored = nullptr;
            int16_t bx = 0;
            int16_t by = 0;
            if (QVObjectGetEffectiveColor(object, hilited ? kQVDrawHilite : kQVDrawBackground,
                    false, use_theme, background, ignored, bx, by, object, selected)
                && SameHighBytes(color, background)) {
                color.red = uint16_t(~color.red);
                color.green = uint16_t(~color.green);
                color.blue = uint16_t(~color.blue);
            }
        }
        context.SetForeground(color);
        context.SetFillStyle(kFillSolid, nullptr, 0, 0);
        return;
    }
    // A pattern slot may be set without a pattern. The fill style becomes none and the context's
    // foreground colour is left unchanged.
    if (pattern == nullptr) {
        context.SetFillStyle(kFillNone, nullptr, 0, 0);
        return;
    }
    // The service pointer may be null, in which case the owner's tile origin stands. Otherwise, if
    // the object or a group around it has a layer mode, the tiles start at the drawn object's own
    // corner.
    auto layer_mode = QVObjectTreeServicesGet().get_layer_mode;
    for (const QVObject* holder = &object;
         holder != nullptr && holder->GetType() >= kQVObjectTypeGroup; holder = holder->GetParent())
        if (layer_mode != nullptr && layer_mode(*holder) != 0) {
            x = object.GetRect().x;
            y = object.GetRect().y;
            break;
        }
    context.SetFillStyle(kFillTiled, pattern, x, y);
}

// The shadow is painted inside rect, as two strips. A positive offset puts them at the bottom and
// right, a negative one at the top and left. The sizes are cast to unsigned, so the rectangle must
// be at least as large as the offsets taken from it.
void QVObjectDrawShadow(
    QVContext& context, const QVObject& object, const QVRectangle& rect, int16_t offset)
{
    QVObjectSetForeground(context, object, kQVDrawShadow, false, false, false);
    int16_t right = int16_t(rect.x + rect.width);
    int16_t bottom = int16_t(rect.y + rect.height);
    if (offset >= 0) {
        // For a 100 by 50 rectangle at (0, 0) and offset 4, this strip starts at (4, 46) and is 96
        // by 4; the one below starts at (96, 4) and is 4 by 46.
        context.FillRect({ int16_t(rect.x + offset), int16_t(bottom - offset),
                             uint16_t(rect.width - offset), uint16_t(offset) },
            QVShapeInset::kOnEdge);
        context.FillRect({ int16_t(right - offset), int16_t(rect.y + offset), uint16_t(offset),
                             uint16_t(rect.height - offset) },
            QVShapeInset::kOnEdge);
        return;
    }
    int16_t depth = int16_t(-offset);
    context.FillRect({ rect.x, rect.y, uint16_t(rect.width - depth), uint16_t(depth) },
        QVShapeInset::kOnEdge);
    // The height loses the depth twice: once for the top strip already drawn and once for the gap
    // at the bottom. With height 50 and depth 4 it runs from y 4 to 46.
    context.FillRect({ rect.x, int16_t(rect.y + depth), uint16_t(depth),
                         uint16_t(rect.height - 2 * depth) },
        QVShapeInset::kOnEdge);
}

void QVObjectDrawThreeDBorder(QVContext& context, const QVObject& object, const QVRectangle& rect,
    uint32_t state, uint16_t width, const QVRectangle* dirty)
{
    // The thickness is limited to half the height so that top and bottom bands do not cross: a
    // height of 5 allows 2, and a height of 1 leaves nothing to draw.
    uint16_t w = width < rect.height / 2 ? width : uint16_t(rect.height / 2);
    if (w == 0) return;
    uint32_t look = g_properties.look_and_feel;
    bool pressed = state == kQVBevelPressed || state == kQVBevelPressedHilited;
    int16_t l = rect.x;
    int16_t t = rect.y;
    int16_t r = int16_t(rect.x + rect.width);
    int16_t b = int16_t(rect.y + rect.height);
    bool classic
        = look == kLookAppearanceManager || look == kLookMacintosh || look == kLookWindows95;
    // Motif at any thickness, and the other known looks at any but 2, get a plain two-colour
    // bevel. Hilited then looks like normal, and pressed hilited like pressed. A thickness of 2
    // gets the four separate lines further down.
    if (look == kLookMotif || (classic && w != 2)) {
        // The colours are set either way: the context is left as a full
        // drawing leaves it.
        QVObjectSetForeground(context, object, kQVDrawTop, pressed, false, false);
        if (MeetsTopLeft(dirty, l, t, r, b, w)) FillTopLeft(context, l, t, r, b, int16_t(w));
        QVObjectSetForeground(context, object, kQVDrawBottom, pressed, false, false);
        if (MeetsBottomRight(dirty, l, t, r, b, w)) FillBottomRight(context, l, t, r, b, int16_t(w));
        return;
    }
    // Any other look draws no bevel and leaves the context untouched.
    if (!classic) return;
    auto slot = [&](uint32_t index, bool reversed) {
        QVObjectSetForeground(context, object, index, reversed, false, false);
    };
    auto black = [&] { context.SetForeground(context.GetBlackColor()); };
    // The bottom of a pressed field takes its owner's background.
    auto owner_background = [&] {
        // With the owner's background, the edge of a pressed field blends into what surrounds the
        // field rather than into its own fill.
        const QVObject* owner = object.GetParent();
        bool field = object.GetType() == kQVObjectTypeField && owner != nullptr;
        QVObjectSetForeground(context, field ? *owner : object, kQVDrawBackground, false, false, false);
    };
    // Outer top-left.
    switch (state) {
    case kQVBevelNormal: slot(kQVDrawTop, false); break;
    case kQVBevelHilited:
        if ((object.GetFlags() & kQVObjectFlagOpaque) != 0)
            context.SetForeground(context.GetGrayColor());
        else
            slot(kQVDrawBackground, false);
        break;
    // Reversed top means the bottom colour. Pressed draws it outside with black inside; pressed
    // hilited has the two the other way round.
    case kQVBevelPressed: slot(kQVDrawTop, true); break;
    default: black(); break;
    }
    if (MeetsTopLeft(dirty, l + 1, t + 1, r, b, 1))
        FillTopLeft(context, int16_t(l + 1), int16_t(t + 1), r, b, 1);
    // Inner top-left.
    switch (state) {
    case kQVBevelNormal: slot(kQVDrawBackground, false); break;
    case kQVBevelHilited: slot(kQVDrawTop, false); break;
    case kQVBevelPressed: black(); break;
    default: slot(kQVDrawTop, true); break;
    }
    if (MeetsTopLeft(dirty, l + 2, t + 2, r - 1, b - 1, 1))
        FillTopLeft(context, int16_t(l + 2), int16_t(t + 2), int16_t(r - 1), int16_t(b - 1), 1);
    // Inner bottom-right.
    if (state == kQVBevelNormal || state == kQVBevelHilited)
        slot(kQVDrawBottom, false);
    else if (state == kQVBevelPressedHilited || look == kLookWindows95)
        owner_background();
    // A pressed bevel outside the Windows 95 look chose no colour just above, so this band is
    // still black from the inner top-left one. That is why colours are set even when a band is not
    // drawn.
    if (MeetsBottomRight(dirty, l + 1, t + 1, r - 1, b - 1, 1))
        FillBottomRight(context, int16_t(l + 1), int16_t(t + 1), int16_t(r - 1), int16_t(b - 1), 1);
    // Outer bottom-right.
    if (state == kQVBevelNormal || state == kQVBevelHilited)
        black();
    else
        slot(kQVDrawTop, false);
    // This band comes last so that its diagonal ends lie over the ends of the outer top-left line.
    if (MeetsBottomRight(dirty, l, t, r, b, 1)) FillBottomRight(context, l, t, r, b, 1);
}

void QVObjectDrawBorderRect(
    QVContext& context, const QVObject& object, const QVRectangle& rect, uint16_t width)
{
    // A zero width returns before the colour is set, so the context is not changed at all.
    if (width == 0) return;
    QVObjectSetForeground(context, object, kQVDrawBorder, false, false, false);
    uint16_t saved_width = 0;
    uint16_t style = 0;
    uint16_t cap = 0;
    uint16_t join = 0;
    // Line attributes and miter limit are put back after the stroke, and the caller's style and
    // cap are used for it. The foreground is not put back: it stays the border colour.
    context.GetLineAttributes(saved_width, style, cap, join);
    double saved_limit = context.GetMiterLimit();
    context.SetLineAttributes(width, style, cap, kJoinRound);
    context.SetMiterLimit(kBorderMiterLimit);
    context.DrawRect(rect, QVShapeInset::kInside);
    context.SetLineAttributes(saved_width, style, cap, join);
    context.SetMiterLimit(saved_limit);
}

void QVObjectDrawFocusDashes(QVContext& context, const QVRectangle& rect)
{
    context.SetForeground(context.GetBlackColor());
    context.SetLineAttributes(0, kLineDashed, kCapButt, kJoinMiter);
    context.SetDashes(0, kFocusDashes, 2);
    context.DrawRect(rect, QVShapeInset::kOnEdge);
    context.SetForeground(context.GetWhiteColor());
    // The second pass starts its pattern 4 units on, so white falls into the gaps of the black:
    // black covers 0 to 4 and 8 to 12 along the line, white 4 to 8 and 12 to 16. The outline shows
    // on light and dark alike.
    context.SetDashes(kFocusDashes[0], kFocusDashes, 2);
    context.DrawRect(rect, QVShapeInset::kOnEdge);
    // Sets fixed attributes rather than the caller's earlier ones, so later lines are solid again.
    // The foreground stays white.
    context.SetLineAttributes(0, kLineSolid, kCapButt, kJoinBevel);
}

QVRectangle QVObjectAlignRectangle(
    const QVRectangle& rect, const QVRectangle& reference, uint32_t horizontal, uint32_t vertical)
{
    QVRectangle result = rect;
    // The shift rounds down, also for negative differences. A width of 31 centred on a reference
    // 100 wide at x 10 gives -69 >> 1 = -35, so x becomes 45, with 35 units free on the left and
    // 34 on the right.
    int32_t dx = (int32_t(rect.width) - int32_t(reference.width)) >> 1;
    int32_t dy = (int32_t(rect.height) - int32_t(reference.height)) >> 1;
    switch (horizontal) {
    case 1: result.x = int16_t(reference.x - rect.width); break;
    case 2: result.x = reference.x; break;
    case 3: result.x = int16_t(reference.x - dx); break;
    case 4: result.x = int16_t(reference.x + reference.width - rect.width); break;
    case 5: result.x = int16_t(reference.x + reference.width); break;
    default: break;
    }
    // The vertical modes have their own numbers, so a horizontal mode passed here leaves y alone.
    // The size is never changed.
    switch (vertical) {
    case 6: result.y = int16_t(reference.y - rect.height); break;
    case 7: result.y = reference.y; break;
    case 8: result.y = int16_t(reference.y - dy); break;
    case 9: result.y = int16_t(reference.y + reference.height - rect.height); break;
    case 10: result.y = int16_t(reference.y + reference.height); break;
    default: break;
    }
    return result;
}

void QVObjectDrawText(QVContext& context, int16_t x, int16_t y, QVStringRef text, QVFont* font)
{
    // A null text draws nothing; an empty one still goes on to the context.
    if (text == nullptr) return;
    // The direction is settled once from the whole text and handed over with it, so mixed text is
    // laid out under a single base direction.
    const QVTextDirection direction = QVStringResolvesLeftToRight(text)
        ? QVTextDirection::kLeftToRight
        : QVTextDirection::kRightToLeft;
    context.DrawTextWithFont(float(x), y, text, 0, QVStringGetLength(text), font,
        QVTextBackdrop::kNone, QVTextBreaking::kWhole, direction);
}
