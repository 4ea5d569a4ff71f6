// The magnified view: one image at a time shows a region of its card enlarged
// in the "Magnify" stack's magnifier control, which passes the mouse back to
// the image in the image's own coordinates. The region's frame on the image
// marches as the outline phase advances.

#include "QVImage.h"
#include "QVImageEditor.h"
#include "QVPaintControls.h"

#include "QVCard.h"
#include "QVGlobals.h"
#include "QVGraphicsContext.h"
#include "QVInputEvents.h"
#include "QVLayerServices.h"
#include "QVObjectHandle.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVStack.h"

#include <QVGraphics.h>

#include <algorithm>

namespace {

constexpr uint16_t kDefaultFactor = 8;
// Image pixels shown along a side at most when the view opens: at factor 8 the window starts no
// larger than 8 × 32 = 256 pixels each way.
constexpr int32_t kLargestView = 32;
// DrawMagnifyFrame, the redraw areas and the press test in PressDragsMagnified share this width,
// so the frame that is seen is the frame that can be grabbed and repainted.
constexpr int32_t kFrameBands = 8;

// One record for the whole process, since one image is magnified at a time. An image counts as
// magnified when the handle here names it and its own kQVImageStateMagnifying flag is set; the
// factor and region outlive the view.
struct MagnifyState {
    QVObjectHandle image;
    // Its size is the magnifier window's size divided by the factor, its origin an offset from the
    // image's top left corner.
    QVRectangle region {}; // image coordinates
    uint16_t factor { kDefaultFactor };
    // Runs from 0 to 7; see DrawMagnifyFrame for how it picks the colours.
    uint8_t phase { 0 };
    // The last mouse position a drag has handled, in card coordinates; it moves along with the
    // drag, so each step adds just the latest movement.
    QVPoint drag_from {};
};

MagnifyState& State()
{
    static MagnifyState s_state;
    return s_state;
}

bool SameName(QVObject& object, const char* name)
{
    return QVNameIsEqualToCaseless(object.GetName(), QVNAME(name));
}

// The stack named "Magnify": among the image's own stack family first, then
// wherever the runtime finds one.
QVStack* FindMagnifyStack(const QVImage& image)
{
    QVStack* stack = QVStackOf(image);
    QVStack* main = stack;
    // A substack's parent is its main stack, so the climb ends at the first stack whose parent is
    // not a stack.
    while (main != nullptr && main->GetParent() != nullptr
        && main->GetParent()->GetType() == kQVObjectTypeStack)
        main = static_cast<QVStack*>(main->GetParent());
    if (main != nullptr) {
        if (SameName(*main, "Magnify")) return main;
        if (QVListNode* ring = main->SubstacksRing()) {
            QVListNode* node = ring;
            // The substacks form a circular list without an end marker: the walk stops when it is
            // back at the node it began with.
            do {
                auto* substack = static_cast<QVStack*>(node);
                if (SameName(*substack, "Magnify")) return substack;
                node = node->GetNext();
            } while (node != ring);
        }
    }
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    QVObject* found = find != nullptr ? find(QVNAME("Magnify")) : nullptr;
    // The type is checked before the cast, as the service hands back a plain object.
    return found != nullptr && found->GetType() == kQVObjectTypeStack ? static_cast<QVStack*>(found)
                                                                      : nullptr;
}

QVRectangle Grown(const QVRectangle& rect, int32_t by)
{
    return QVUtilRectangleInset(rect, -by);
}

// The magnified region in the card's coordinates.
QVRectangle RegionOnCard(const QVImage& image)
{
    // Reads the shared region, so the result has a meaning just for the image that is being
    // magnified.
    const QVRectangle& region = State().region;
    return { int16_t(image.GetRect().x + region.x), int16_t(image.GetRect().y + region.y),
        region.width, region.height };
}

} // namespace

// Asks both the handle and the image's flag, so an image that has left the view is not reported
// even if the handle still leads to it.
QVImage* QVImageGetMagnified()
{
    QVObject* object = State().image.GetObject();
    auto* image = object != nullptr ? dynamic_cast<QVImage*>(object) : nullptr;
    return image != nullptr && image->IsMagnifying() ? image : nullptr;
}

uint16_t QVImageGetMagnification()
{
    return State().factor;
}

// Changes the factor alone; the region is sized from it when StartMagnify next runs.
void QVImageResetMagnification()
{
    State().factor = kDefaultFactor;
}

QVRectangle QVImageGetMagnifiedRegion()
{
    return State().region;
}

// DrawMagnifyFrame tests a single bit of band plus phase, so its picture repeats after four steps
// and the wrap at 8 shows no jump.
void QVImageAdvanceOutlinePhase()
{
    State().phase = uint8_t((State().phase + 1) % 8);
}

// The per-image half of the state; StartMagnify sets the flag and StopMagnify clears it.
bool QVImage::IsMagnifying() const
{
    return (m_stateFlags & kQVImageStateMagnifying) != 0;
}

// Takes the point to centre on in image coordinates. Nothing changes when no "Magnify" stack can
// be found.
void QVImage::StartMagnify(int32_t x, int32_t y)
{
    MagnifyState& state = State();
    QVStack* stack = FindMagnifyStack(*this);
    if (stack == nullptr) return;
    // The earlier image lets go without closing the stack, because the same window is about to
    // show this one.
    if (QVImage* other = QVImageGetMagnified(); other != nullptr && other != this)
        other->StopMagnify(false);
    state.image = QVObjectHandle(this);
    m_stateFlags |= kQVImageStateMagnifying;
    const int32_t factor = state.factor;
    const int32_t width = m_rect.width, height = m_rect.height;
    // The window may grow up to the whole enlarged image and no further. The products are capped
    // at 65535 to fit the 16-bit limits: a 100 × 20 image at factor 8 allows 800 × 160.
    stack->SetSizeLimits(stack->GetMinWidth(), stack->GetMinHeight(),
        uint16_t(std::min(factor * width, 65535)), uint16_t(std::min(factor * height, 65535)));
    QVRectangle window = stack->GetRect();
    window.width = uint16_t(factor * std::min(width, kLargestView));
    window.height = uint16_t(factor * std::min(height, kLargestView));
    stack->SetRect(window);
    // The region shows what the stack's window holds, centred on the point
    // and kept inside the part of the image its card shows.
    const QVRectangle shown = stack->GetRect();
    QVRectangle region {};
    region.width = uint16_t(shown.width / factor);
    region.height = uint16_t(shown.height / factor);
    QVRectangle visible { 0, 0, m_rect.width, m_rect.height };
    if (QVStack* own = QVStackOf(*this)) {
        QVRectangle card = own->GetRect();
        card.x = card.y = 0;
        // The part of the image lying on the card, then shifted to image coordinates. An image 100
        // wide at x = -10 on a card 60 wide meets it at 0 to 60, so the visible part starts at 10
        // and is 60 wide.
        QVRectangle on_card = QVUtilRectangleIntersect(m_rect, card);
        visible = { int16_t(on_card.x - m_rect.x), int16_t(on_card.y - m_rect.y), on_card.width,
            on_card.height };
    }
    // With a region 32 wide in a visible part from 0 to 100, a press at 5 gives -11 and is held at
    // 0, and a press at 95 gives 79 and is held at 68. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow, when the region is wider than
    // the visible part.
    const int32_t left = std::clamp<int32_t>(x - region.width / 2, visible.x,
        std::max<int32_t>(visible.x, visible.x + visible.width - region.width));
    const int32_t top = std::clamp<int32_t>(y - region.height / 2, visible.y,
        std::max<int32_t>(visible.y, visible.y + visible.height - region.height));
    region.x = int16_t(left);
    region.y = int16_t(top);
    state.region = region;
    if (IsOpen()) LayerChanged();
    // Opened after the region is stored, as DrawMagnified and the mouse methods read it.
    stack->OpenInMode(stack->GetRect(), kQVStackModePalette, nullptr, 0, 0);
    // Starts the timer chain that MagnifyTick keeps going by asking for the same message again.
    if (auto add_timer = QVRuntimeServicesGet().add_timer)
        add_timer(*this, QVNAME("internal2"), g_properties.move_speed);
}

// With close false the magnifier's stack is left alone, for when another image takes it over or it
// has already gone.
void QVImage::StopMagnify(bool close)
{
    if (!IsMagnifying()) return;
    // Cleared before the stack is closed, so a nested call arriving during the close returns at
    // the test above. A drag of the region ends with the view.
    m_stateFlags &= ~(kQVImageStateMagnifying | kQVImageStateDraggingMagnified);
    if (IsOpen()) LayerChanged();
    // The handle is dropped just when it still names this image, so another image's view is not
    // disturbed.
    if (State().image.GetObject() == this) State().image = QVObjectHandle();
    if (!close) return;
    if (QVStack* stack = FindMagnifyStack(*this); stack != nullptr && stack->IsOpen())
        stack->Close();
}

void QVImage::StopMagnifying()
{
    StopMagnify(true);
}

void QVImage::Close()
{
    StopMagnify(true);
    // The count is read before QVControl::Close runs, so 1 means that this call closes the last
    // opening.
    if (GetOpenCount() == 1 && m_repUses != 0) EndRepUpdate();
    QVControl::Close();
}

// Eight one-pixel rectangles around the region, the first just outside it,
// each next one further out, in the first or second standard colour by the
// phase, so that the bands march.
void QVImage::DrawMagnifyFrame(QVContext& context)
{
    if (!IsMagnifying()) return;
    const QVRectangle on_card = RegionOnCard(*this);
    context.SetLineAttributes(0, kQVLineStyleSolid, kQVLineCapButt, kQVLineJoinMiter);
    context.SetFillStyle(kQVFillStyleSolid, nullptr, 0, 0);
    // With phase 0 the bands 3, 4, 7 and 8 are black and the others white; with phase 1 black
    // falls on 2, 3, 6 and 7. The stripes therefore move one pixel inwards per step.
    for (int32_t band = kFrameBands; band >= 1; band--) {
        const bool first = ((band + State().phase - 1) & 2) != 0;
        context.SetForeground(first ? context.GetBlackColor() : context.GetWhiteColor());
        context.DrawRect(Grown(on_card, band), QVShapeInset::kOnEdge);
    }
}

// Takes a changed rectangle of the card and redraws its enlarged place in the magnifier. With the
// image at (100, 50), the region at (16, 8) and factor 8, a 4 × 4 change at (120, 60) is (4, 2) in
// the region and a 32 × 32 square at (32, 16) in the lens.
void QVImage::InvalidateMagnified(const QVRectangle& rect)
{
    QVMagnifier* magnifier = QVMagnifier::Current();
    if (!IsMagnifying() || magnifier == nullptr) return;
    const MagnifyState& state = State();
    const int32_t factor = state.factor;
    QVRectangle relative { int16_t(rect.x - m_rect.x - state.region.x),
        int16_t(rect.y - m_rect.y - state.region.y), rect.width, rect.height };
    relative
        = QVUtilRectangleIntersect(relative, { 0, 0, state.region.width, state.region.height });
    // A change outside the region leaves the magnifier as it is.
    if (relative.width == 0 || relative.height == 0) return;
    const QVRectangle& lens = magnifier->GetRect();
    magnifier->InvalidateRect(
        { int16_t(lens.x + relative.x * factor), int16_t(lens.y + relative.y * factor),
            uint16_t(relative.width * factor), uint16_t(relative.height * factor) });
}

// The card under the region, drawn at its size and shown factor times larger,
// each pixel a square; whole bands of factor rows are redrawn.
void QVImage::DrawMagnified(QVContext& context, const QVRectangle& dirty)
{
    // With no magnifier left to draw into, the view is ended instead, without trying to close its
    // stack.
    QVMagnifier* magnifier = QVMagnifier::Current();
    if (magnifier == nullptr) {
        StopMagnify(false);
        return;
    }
    const MagnifyState& state = State();
    const QVRectangle& region = state.region;
    QVStack* stack = QVStackOf(*this);
    QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
    if (card == nullptr || region.width == 0 || region.height == 0) return;
    auto raster = QVGraphicsContext::CreateWithRaster(region.width, region.height, kQVGHasAlpha);
    if (raster == nullptr) return;
    const QVRectangle on_card = RegionOnCard(*this);
    // Moves the region's corner to the raster's (0, 0), so the card can draw itself in its own
    // coordinates.
    raster->SetOrigin(int16_t(-on_card.x), int16_t(-on_card.y));
    raster->ClipToRect(on_card);
    // The whole card is drawn and not just the image, so other controls over the region show in
    // the magnifier too.
    card->Draw(*raster, on_card);
    QVGImage* picture = nullptr;
    if (!QVGContextCopyImage(raster->GetGContext(), picture)) return;
    const int32_t factor = state.factor;
    const QVRectangle& lens = magnifier->GetRect();
    // Rounded down to a whole enlarged pixel: at factor 8 a dirty top 13 rows into the lens starts
    // at row 8. The clip height below rounds up the same way, so an end at row 30 gives (30 - 8 +
    // 7) / 8 × 8 = 24 rows, down to row 32.
    const int32_t first_row = std::max<int32_t>(0, (dirty.y - lens.y) / factor * factor);
    const int32_t last_row
        = std::min<int32_t>(region.height * factor, dirty.y + dirty.height - lens.y);
    context.Save();
    context.ClipToRect({ lens.x, int16_t(lens.y + first_row), uint16_t(region.width * factor),
        uint16_t(std::max(0, last_row - first_row + factor - 1) / factor * factor) });
    QVImageDescriptor descriptor {};
    descriptor.flags = kQVImageDescriptorHasTransform;
    descriptor.transform = QVGAffineTransformMakeScale(float(factor), float(factor));
    // Without a filter the enlarged pixels keep hard edges.
    descriptor.filter = kQVGImageFilterNone;
    descriptor.scale_x = descriptor.scale_y = 1;
    descriptor.image = picture;
    context.DrawImage(descriptor, 0, 0, uint16_t(region.width * factor),
        uint16_t(region.height * factor), lens.x, lens.y);
    context.Restore();
    // The copied picture is owned here and has to be released once it is drawn.
    QVGImageRelease(picture);
}

// While magnifying: a tool that does not paint ends the view; otherwise the
// region's frame marches (unless a selection's outline is marching).
void QVImage::MagnifyTick()
{
    if (!IsMagnifying()) return;
    switch (QVTool(g_properties.tool)) {
    case QVTool::Button:
    case QVTool::Field:
    case QVTool::Graphic:
    case QVTool::Help:
    case QVTool::Scrollbar:
    case QVTool::Player:
    case QVTool::Browser:
        StopMagnify(true);
        return;
    default:
        // Relies on the order of the tool values: those outside Browse to Text end the view as
        // well.
        if (g_properties.tool < uint32_t(QVTool::Browse)
            || g_properties.tool > uint32_t(QVTool::Text)) {
            StopMagnify(true);
            return;
        }
        break;
    }
    const QVImageEditor* editor = GetEditor();
    if (editor == nullptr || !editor->HasSelection()) {
        QVImageAdvanceOutlinePhase();
        // The area takes in all the bands, since a phase step recolours them throughout.
        LayerContentChanged(Grown(RegionOnCard(*this), kFrameBands), true);
    }
    // Asked for again on this path alone, so the ticking dies out once the view has ended.
    if (auto add_timer = QVRuntimeServicesGet().add_timer)
        add_timer(*this, QVNAME("internal2"), g_properties.move_speed);
}

// Starts a drag when the press falls on the frame: outside the region but within its eight bands.
// For a 32 × 32 region at (100, 100), a press at (95, 110) drags while (110, 110) is left to the
// paint tools.
bool QVImage::PressDragsMagnified(int32_t x, int32_t y)
{
    if (!IsMagnifying()) return false;
    const QVRectangle region = RegionOnCard(*this);
    if (QVUtilRectangleContainsPoint(region, x, y)
        || !QVUtilRectangleContainsPoint(Grown(region, kFrameBands), x, y))
        return false;
    m_stateFlags |= kQVImageStateDraggingMagnified;
    State().drag_from = { int16_t(x), int16_t(y) };
    LayerContentChanged(Grown(region, kFrameBands), true);
    return true;
}

// The region follows the mouse, kept inside the image.
void QVImage::DragMagnified(int32_t x, int32_t y)
{
    MagnifyState& state = State();
    const QVRectangle before = RegionOnCard(*this);
    // Here the limit is the whole image, not the part on the card. A region 32 wide at 10 in an
    // image 100 wide, dragged 90 to the right, stops at 68.
    const int32_t left = std::clamp<int32_t>(state.region.x + x - state.drag_from.x, 0,
        std::max<int32_t>(0, m_rect.width - state.region.width));
    const int32_t top = std::clamp<int32_t>(state.region.y + y - state.drag_from.y, 0,
        std::max<int32_t>(0, m_rect.height - state.region.height));
    // Updated even when the region is stopped at an edge, so it starts back as soon as the mouse
    // turns round.
    state.drag_from = { int16_t(x), int16_t(y) };
    if (left == state.region.x && top == state.region.y) return;
    state.region.x = int16_t(left);
    state.region.y = int16_t(top);
    // The old frame must be repainted as well as the new one, or its bands would stay on the card.
    LayerContentChanged(Grown(before, kFrameBands), true);
    LayerContentChanged(Grown(RegionOnCard(*this), kFrameBands), true);
    if (QVMagnifier* magnifier = QVMagnifier::Current()) magnifier->InvalidateAll();
}

// ---- the magnifier's events ----------------------------------------------------

bool QVImage::MagnifierMouseMove(int32_t x, int32_t y)
{
    const MagnifyState& state = State();
    // Without a magnifier an empty rectangle at (0, 0) is used, so the arithmetic below still
    // works.
    const QVRectangle& lens
        = QVMagnifier::Current() != nullptr ? QVMagnifier::Current()->GetRect() : QVRectangle {};
    // Integer division maps a whole enlarged square to one pixel: 37 into the lens at factor 8 is
    // pixel 4 of the region, which is then moved to card coordinates, the form the editor expects.
    const QVPoint point { int16_t((x - lens.x) / state.factor + m_rect.x + state.region.x),
        int16_t((y - lens.y) / state.factor + m_rect.y + state.region.y) };
    // Kept because the press carries no position: MagnifierMouseDown and PickMagnifiedColour work
    // from this point.
    SetLastMousePoint(point);
    if (QVImageEditor* editor = GetEditor()) return editor->MouseMove(point.x, point.y);
    return false;
}

bool QVImage::MagnifierMouseDown(uint32_t button)
{
    if ((m_stateFlags & kQVControlStateHeld) != 0) return false;
    if (QVTool(g_properties.tool) == QVTool::Dropper) {
        PickMagnifiedColour();
        return true;
    }
    // A Control-press leaves the view, as it does on the image itself.
    if ((g_modifierState & kQVModifierControl) != 0) {
        StopMagnify(true);
        return false;
    }
    if (QVImageToolEditsInMagnifier(g_properties.tool)) {
        BeginEditing();
        if (QVImageEditor* editor = GetEditor()) {
            // The editor starts its gesture where its last move put it, so the move has to precede
            // the press.
            editor->MouseMove(GetLastMousePoint().x, GetLastMousePoint().y);
            if (editor->MouseDown(button)) return true;
        }
    }
    // Reached when the editor did not take the press; further presses are then refused until
    // MagnifierMouseUp clears the flag.
    m_stateFlags |= kQVControlStateHeld;
    return button != 2;
}

// The dropper in the magnifier takes the screen's colour under the point
// as the magnifier's window shows it (factor times its place in the
// region), and the image's card hears "colorChanged".
void QVImage::PickMagnifiedColour()
{
    const MagnifyState& state = State();
    const QVPoint point = GetLastMousePoint();
    int32_t x = (point.x - state.region.x) * int32_t(state.factor);
    int32_t y = (point.y - state.region.y) * int32_t(state.factor);
    // The window's place on the screen (its stack's rectangle).
    if (QVStack* lens = FindMagnifyStack(*this)) {
        x += lens->GetRect().x;
        y += lens->GetRect().y;
    }
    if (QVScreen* screen = QVScreenGet())
        screen->PickColorAtPoint(nullptr, int16_t(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX)),
            int16_t(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)), nullptr);
    QVStack* stack = QVStackOf(*this);
    // Without a current card no message is sent, though the colour has been picked by then.
    if (QVCard* card = stack != nullptr ? stack->GetCurrentCard() : nullptr)
        card->Message(kQVNameColorChanged, nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

bool QVImage::MagnifierMouseUp(uint32_t)
{
    // Cleared whether or not there is an editor, to undo what MagnifierMouseDown may have set.
    m_stateFlags &= ~kQVControlStateHeld;
    QVImageEditor* editor = GetEditor();
    return editor != nullptr && editor->MouseUp();
}

bool QVImage::MagnifierMouseDoubleDown(uint32_t button)
{
    QVImageEditor* editor = GetEditor();
    return editor != nullptr && editor->MouseDoubleDown(button);
}

bool QVImage::MagnifierMouseDoubleUp(uint32_t button)
{
    QVImageEditor* editor = GetEditor();
    return editor != nullptr && editor->MouseDoubleUp(button);
}

// Decides whether a press in the magnifier reaches the editor. Line, rectangle, oval and regular
// polygon are not listed, so with them a press just marks the image as held.
bool QVImageToolEditsInMagnifier(uint32_t tool)
{
    switch (QVTool(tool)) {
    case QVTool::Brush:
    case QVTool::Bucket:
    case QVTool::Curve:
    case QVTool::Eraser:
    case QVTool::Pencil:
    case QVTool::Polygon:
    case QVTool::Select:
    case QVTool::Spray:
        return true;
    default:
        return false;
    }
}
