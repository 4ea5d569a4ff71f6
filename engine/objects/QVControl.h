// The base of every control: the margins, the layer mode kept in the
// extension block, and the searches that object references in scripts use
// (by ordinal, name and id, for a control type or 49 for any control).
#pragma once

#include "QVObject.h"
#include "QVUndoList.h"

struct QVBitmapEffects;
void QVBitmapEffectsFree(QVBitmapEffects* effects);
class QVContext;
class QVStack;

// The margins' default, on every side.
constexpr int16_t kQVControlDefaultMargin = 4;

// Where an attached control goes: where it is, centred on its card when it
// has no position yet (-1, -1), or moved right and down by the cascade step.
enum class QVPlacement : uint8_t { Keep = 0, Center = 3, Cascade = 11 };
// Whether an attached control keeps its visible flag or loses it.
enum class QVAttachVisibility : uint8_t { Keep, Hidden };

// Whether a control draws alone (a snapshot, a shape test) or among the
// other controls of its card, and whether it is drawn as a moving sprite.
enum class QVDrawIsolation : uint8_t { AmongOthers, Isolated };
enum class QVDrawSprite : uint8_t { No, Yes };

// The layer a control is drawn in: scenery cached with its neighbours, a
// sprite of its own, a group whose content scrolls as one sprite, or a
// group drawn as part of the scenery around it.
enum class QVLayerMode : uint8_t { Static = 0, Dynamic = 1, Scrolling = 2, Container = 3 };

// The sides of a control's margins, in the order the control keeps them.
enum class QVMarginSide : uint8_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// The control's meanings of the object's state word.
enum : uint32_t {
    // Made by dragging out a creation tool: "new<type>" is still owed.
    kQVControlStateCreatedByDrag = 1u << 2,
    // The mouse button went down in the control and is still held.
    kQVControlStateHeld = 1u << 5,
    // Moved with the selection by the pointer tool.
    kQVControlStateMoving = 1u << 7,
    // Resized by the pointer tool by one or two of its edges.
    kQVControlStateResizeLeft = 1u << 8,
    kQVControlStateResizeRight = 1u << 9,
    kQVControlStateResizeTop = 1u << 10,
    kQVControlStateResizeBottom = 1u << 11,
    kQVControlStateResizing = 0xF00,
    // The embedded horizontal or vertical scrollbar holds the mouse.
    kQVControlStateHScrollbarPressed = 1u << 14,
    kQVControlStateVScrollbarPressed = 1u << 15,
    // The layer attributes are kept when the control opens again.
    kQVControlStateKeepsLayer = 1u << 29,
    // The control follows the mouse.
    kQVControlStateGrabbed = 1u << 30,
};

class QVControl : public QVObject {
public:
    QVControl() = default;
    // A new control whose flag words start as 'flags' and 'misc_flags'.
    explicit QVControl(uint32_t flags, uint8_t misc_flags = 0)
        : QVObject(flags, misc_flags)
    {
    }
    // A new control made straight from a plain record (the class made
    // holds the place's references).
    QVControl(
        const QVPlainRecord::Fields& fields, const QVPlainRecord::Place& place, uint8_t misc_flags)
        : QVObject(fields, place, misc_flags)
    {
    }
    // A copy owns a copy of the effects.
    QVControl(const QVControl& other);
    QVControl& operator=(const QVControl&) = delete;
    ~QVControl() override;
    bool Accept(QVObjectVisitor& visitor) override;
    // Takes back a move, a resize, a deletion or a putting back (the undo
    // list's kinds 0-3).
    void Undo(QVUndoRecord* record) override;
    const QVPropertyTable* GetPropertyTable() const override;

    // The 3-bit layer mode and whether a record or a script set it.
    uint8_t GetLayerMode() const { return m_layerMode; }
    bool IsLayerModeSet() const { return m_layerModeSet; }
    void SetLayerModeValue(uint8_t mode)
    {
        m_layerMode = mode & 0x7;
        m_layerModeSet = true;
    }

    // The layer mode the control gets now for the one it asks for: a static
    // control with an ink other than srcCopy or blendSrcOver is a sprite, a
    // scrolling or container mode holds only for a group of plain content
    // (and a container's content must not be an opaque layer). A requested
    // value outside the four modes leaves the reset mode, static.
    QVLayerMode LayerComputeAttributes() const;
    // Whether the control covers its whole layer with opaque pixels, and
    // whether what it draws is plain enough to be cached as one image; the
    // classes that can be either say when.
    virtual bool IsOpaqueLayer() const { return false; }
    virtual bool HasPlainLayerContent() const { return false; }
    // Whether the control follows the mouse itself under the browse tool
    // (placing a selection, tracking a thumb): the stack's window then
    // hands it the press, the moves while held and the release, and the
    // control sends the messages they make.
    virtual bool TracksBrowseMouse() const { return false; }

    // Invalidation through the layers: each change drops only the tiles of
    // the layer it touches in the stack's tile cache (the control's own, or
    // that of the group on the card that holds it) and marks the window
    // where it shows. Nothing for a control that is not open.
    // The content over a rectangle (card coordinates) changed; a group on
    // the way clips it to its rectangle.
    void LayerContentChanged(const QVRectangle& rect, bool shown);
    // The effective rectangle was old: both areas are redrawn; a scenery
    // control's tiles follow it, a sprite re-renders only when its size
    // changed.
    void LayerEffectiveRectChanged(const QVRectangle& old, bool size_changed, bool shown);
    // The effective rectangle was old before a change of the control's look
    // (its bitmap effects): both areas are redrawn as a change of size.
    void InvalidateAfterRectChange(const QVRectangle& old);
    // The control was shown or hidden over its effective rectangle, old.
    void LayerVisibilityChanged(const QVRectangle& old);
    // A scrolling layer: a group on the card in the "scrolling" mode, one
    // sprite whose tiles hold its whole content (its children's bounds,
    // with its rectangle when it is opaque) and which the compositor shows
    // offset by the scroll and clipped to the group. Its content rectangle
    // is that area in card coordinates.
    bool IsScrollingLayer() const;
    QVRectangle GetLayerContentRect() const;
    // A change over a rectangle of a scrolling layer's content: its tiles
    // there go, and the part the group shows is redrawn.
    void LayerScrollingContentChanged(const QVRectangle& rect, bool shown);
    // The control's content moved within it (a scroll): a scrolling layer
    // keeps its tiles and is only composited again, any other layer is
    // rendered again.
    void LayerRedraw();
    // A scrolling layer's content stayed where it is on the card while its
    // content rectangle moved by (-dx, -dy): its tiles are shifted to match.
    void LayerScroll(int32_t dx, int32_t dy);
    // All of the content, or a part of it grown by the bitmap effects.
    void InvalidateAll();
    void InvalidateRect(const QVRectangle& rect);
    // The rectangle grown by outset on every side (and by the effects)
    // redrawn as a change of size.
    void InvalidateOutsetRect(int32_t outset);
    void RedrawIfOpen(int32_t outset = 0) override;
    void BlendLevelChanged() override;
    // Moves the control and redraws both rectangles (with the selection
    // handles of a selected control); a new width or height counts as a new
    // size.
    void SetRectAndInvalidate(const QVRectangle& rect, bool size_changed);

    // Focus: a control with traversalOn takes the key focus ("focusIn") and
    // gives it up ("focusOut").
    void FocusIn() override;
    void FocusOut() override;
    // Space, return and keypad enter click a control ("mouseUp" with "1"):
    // true when the key is one of them. The classes that are clicked by
    // keys call it after the object's key handling declines a key.
    bool ClickByKey(uint32_t key);
    // The focus border's width while focused under the Motif look with
    // showFocusBorder; else 0.
    uint32_t GetFocusBorderWidth() const override;
    bool IsFocused() const { return (m_stateFlags & kQVObjectStateKeyFocus) != 0; }
    // The mouse held down in this control starts a grab: until the button is
    // released the control follows the mouse, keeping the offset of the
    // mouse from its top-left corner. Without the mouse held in it nothing
    // happens (QVObjectInput.cpp).
    void BeginGrab();
    bool IsGrabbed() const;

    // Mouse tracking: a control under the mouse takes the move, and the one
    // the mouse entered last (the engine's mouse control) gets "mouseMove",
    // then "mouseLeave" when the mouse goes.
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    void MouseEnter();
    void LeaveMouseControl();
    // "idle": "mouseWithin" while the mouse is over the control and
    // "mouseStillDown" while it is held down in it, each to a handler of
    // the control, at the idle rate; the chain ends once neither holds and
    // the control has no "idle" handler of its own.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    QVPoint GetLastMousePoint() const { return m_lastMousePoint; }
    void SetLastMousePoint(QVPoint point) { m_lastMousePoint = point; }
    bool IsMouseControl() const;

    // Editing with the pointer tool. A press on the control ("mouseDown"
    // first: a handler that takes it ends the press) selects it (shift adds
    // or removes it), and with a drag either starts moving the selection or,
    // on a selection handle, resizing the control by that handle's edges;
    // the moves are the mouse's (MouseMove). The release ends it with
    // "moveControl" after a real move, "resizeControl" after a resize or
    // "new<type>" for a control being drawn out, then "mouseUp" (or
    // "mouseRelease") when asked.
    enum class EditStart : uint8_t { Click, Drag };
    enum class EditEndMessage : uint8_t { None, MouseUp };
    void EditMouseDown(EditStart start);
    void EditMouseUp(EditEndMessage message, bool released);
    // A control a creation tool is drawing out from the point: a square of
    // the size unit on the grid there, resized by its bottom-right handle
    // while the mouse moves, "new<type>" on release.
    void BeginCreateByDrag(int32_t x, int32_t y);
    // Puts the edges being resized at the point (on the grid), keeping the
    // aspect ratio with shift or a square with option; an edge dragged past
    // the opposite one changes places with it and flips the control.
    void ResizeToPoint(int32_t x, int32_t y);
    // The edges whose handle lies under the point (0 for none; a control
    // with lockLocation has no handles); the grab offset is set from it.
    uint32_t HitTestHandles(int32_t x, int32_t y) const;
    // The eight selection handles of a rectangle, top row first.
    static void GetHandleRects(const QVRectangle& rect, QVRectangle (&r_handles)[8]);
    // Puts the control at the rectangle, marking its old and new place (with
    // room for the handles) for redraw, and refits the enclosing groups.
    void MoveAndRedraw(const QVRectangle& rect);
    // Whether the control may be moved (not lockLocation).
    bool IsMovable() const;
    // Mirroring a control whose edge was dragged past the opposite one:
    // nothing here; classes that draw a shape turn it over.
    virtual void FlipHorizontal();
    virtual void FlipVertical();
    // A control opening for the first time keeps of its state only whether
    // its messages are blocked, whether it is selected, and whether its layer
    // attributes are kept: a press, a grab or an edit left from before it
    // closed is gone.
    void Open() override;
    // A selected control loses the key focus.
    void Select() override;
    void Deselect() override;

    // Drawing is each class's own (QVControlDrawing.cpp): the control
    // draws the dirty rectangle (card coordinates) into the context; the
    // base draws nothing, so a class without a painter shows nothing.
    virtual void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite);
    // Draws the control over the rectangle, clipped to its effective
    // rectangle, when it is open and shown (visible, or invisible objects
    // shown); the context's state comes back as it was.
    void Redraw(QVContext& context, const QVRectangle& dirty);
    // The selection handles of a selected control, filled circles in the
    // selection handle colour (stippled when its location is locked).
    virtual void DrawSelection(QVContext& context, const QVRectangle& dirty);
    // Open, and visible or shown as invisible.
    bool IsShown() const;
    // Redraws a rectangle of the card that may carry selection handles: it
    // grows by half the handle size and a pixel on every side.
    void InvalidateWithHandles(const QVRectangle& rect);
    // Cloning is each class's own too: the base reports it and makes
    // nothing.
    virtual QVControl* Clone();
    // Puts a new, cloned or restored control into the owner: a group takes
    // it as its top child, a card (or a stack, for its current card) as its
    // top layer, with the stack owning it. A control without an id gets the
    // stack's next one (a group's children too); then "new<type>" is sent
    // ("newBackground" after it for a group). False when it could not be
    // attached, nothing changed.
    bool AttachToOwner(QVObject& owner, QVPlacement placement, QVAttachVisibility visibility);
    void SendNewMessage();
    // Takes the control out of its owner after the "delete<type>" message:
    // from its group, or from every card of its stack that shows it and
    // from the stack's controls. The caller owns it afterwards. False, with
    // nothing changed, when it may not be deleted.
    bool DeleteFromOwner();
    // DeleteFromOwner, then the control goes to deferred deletion.
    bool Delete() override;
    // Puts a control DeleteFromOwner took out back: into the group it came
    // from, or onto the card (the stack's current card when the card is
    // null) at the layer (1 the bottom). False when its stack is gone or it
    // could not be attached.
    bool Restore(QVObject* owner, uint16_t layer);
    // The control's layer on its card (1 the bottom), 0 when it is inside a
    // group or on no card.
    uint16_t GetLayerOnCard(uint32_t part) const;

    // Visible (or shown as invisible), overlapping the rectangle with some
    // area, and touching its shape there.
    bool IntersectsRect(const QVRectangle& rect) const;
    // Whether the rectangle, which overlaps the control's, touches what it
    // draws: all of its rectangle here; a class that draws a shape says.
    virtual bool ShapeTouches(const QVRectangle&) const { return true; }
    // Whether drawing the control among the others into the context covers
    // every pixel of the area, which lies within the rectangle it is drawn
    // into, with an opaque one of its own: what lies under it there need
    // not be drawn. None says so unless its class does.
    virtual bool HidesArea(QVContext&, const QVRectangle&) const { return false; }
    // The control when the point lies in it, else null.
    QVControl* HitTestPoint(int32_t x, int32_t y) const;
    // The rectangle grown by the focus border and by the effects' reach.
    QVRectangle GetEffectiveRect() const;
    // A rectangle set by script also refits the enclosing groups.
    void SetRectangle(QVExecContext& context, uint32_t part, const QVRectangle& rect) override;
    void SetEffectiveRectangle(
        QVExecContext& context, uint32_t part, const QVRectangle& rect) override;
    // Shown or hidden, the control refits the enclosing groups.
    void SetVisible(QVExecContext& context, uint32_t part, bool setting) override;
    // When the control is open on the stack under the mouse and the mouse
    // lies in its rectangle, the stack works out again which control the
    // mouse is over (after a relayer, say, that put another above it).
    void RecheckMouseOver();
    // Refits the enclosing group to its children, and its own enclosing
    // group when that changed its rectangle; false when the owner is no
    // group or nothing changed.
    bool UpdateParentGroupBounds();

    // The searches a card or group runs over its controls. FindByOrdinal
    // takes the control when the type fits and the counter, counted down
    // here, was 0; a group goes on into its children.
    virtual QVControl* FindByOrdinal(uint32_t type, uint32_t& x_counter);
    virtual QVControl* FindByName(uint32_t type, QVNameRef name);
    virtual QVControl* FindById(uint32_t type, uint32_t id, bool alternate);
    // Counts the controls of the type up to the target; true once it is met.
    virtual bool CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter);
    // Whether the control is of the type (49 any control).
    bool IsOfType(uint32_t type) const;

    int16_t GetMargin(QVMarginSide side) const { return m_margins[uint8_t(side)]; }
    // The margin setters; a group recomputes its flag from them.
    virtual void SetMargin(QVMarginSide side, int16_t value);
    // Left, right, top, bottom.
    void SetMargins(int16_t left, int16_t right, int16_t top, int16_t bottom)
    {
        SetMargin(QVMarginSide::Left, left);
        SetMargin(QVMarginSide::Right, right);
        SetMargin(QVMarginSide::Top, top);
        SetMargin(QVMarginSide::Bottom, bottom);
    }
    bool HasDefaultMargins() const;

    // The bitmap effects (null for none), owned.
    QVBitmapEffects* GetBitmapEffects() const { return m_effects; }
    QVBitmapEffects*& BitmapEffectsHolder() { return m_effects; }
    // A copy of the effects (none for null); false when it cannot be made.
    bool SetBitmapEffects(const QVBitmapEffects* effects);

    // The mouse over a control that embeds scrollbars (either may be null):
    // a press on a shown scrollbar holds it, its moves and the release go to
    // it, and the control scrolls after its thumbs; a move over a shown
    // scrollbar is the control's. Each is true when a scrollbar took the
    // event.
    bool ScrollbarMouseMove(int32_t x, int32_t y, QVControl* horizontal, QVControl* vertical);
    bool ScrollbarMouseDown(uint32_t button, QVControl* horizontal, QVControl* vertical);
    bool ScrollbarMouseUp(uint32_t button, QVControl* horizontal, QVControl* vertical);
    bool ScrollbarDoubleDown(uint32_t button, QVControl* horizontal, QVControl* vertical);
    bool ScrollbarDoubleUp(uint32_t button, QVControl* horizontal, QVControl* vertical);
    // Scrolls the content to where the scrollbars' thumbs say: nothing here.
    virtual void SyncScrollFromScrollbars();

    // Registers (or unregisters) the control's accelerator keys with the
    // open stacks for the stack: nothing here; buttons have keys of their
    // own and groups pass it to their children.
    virtual void AddAccelerators(QVStack& stack);
    virtual void RemoveAccelerators(QVStack& stack);

    // A control kept as its unread record answers no lookup and no list.
    virtual bool IsKeptRecord() const { return false; }

    // A drag over the control that no "dragEnter" or "dragMove" handler
    // took: the drop action the control takes at the point (kQVDragAction
    // values), showing where it would drop; none here. The feedback goes
    // again as the drag leaves.
    virtual uint32_t AcceptDrop(int32_t x, int32_t y);
    virtual void EndDropFeedback() { }

    // The aspect ratio a resize keeps: height over width, a width of 0
    // counting as 1 so that the ratio stays finite.
    static double AspectRatioOf(const QVRectangle& rect);

protected:
    int16_t m_margins[4] { kQVControlDefaultMargin, kQVControlDefaultMargin,
        kQVControlDefaultMargin, kQVControlDefaultMargin };

private:
    enum class PressKind : uint8_t { Single, Double };
    QVControl* PressedScrollbar(QVControl* horizontal, QVControl* vertical) const;
    bool ScrollbarPress(uint32_t button, QVControl* horizontal, QVControl* vertical, PressKind kind);
    bool ScrollbarRelease(uint32_t button, QVControl* horizontal, QVControl* vertical, PressKind kind);

    // The small members first, so that the effects' pointer is beside a
    // derived class's pointers and their zeros are stored in pairs.
    QVPoint m_lastMousePoint { 0, 0 };
    uint8_t m_layerMode { 0 };
    bool m_layerModeSet { false };
    QVBitmapEffects* m_effects { nullptr };
};

// Inline, with the object's own: a group's deletion takes its nested groups
// by the thousand, each in one call. Most controls have no effects.
inline QVControl::~QVControl()
{
    QVUndoListRemoveObject(*this);
    if (m_effects != nullptr) QVBitmapEffectsFree(m_effects);
}

class QVStack;
// Gives the control and, in a group, every control inside it that has no id
// the stack's next ids.
void QVControlAssignMissingIds(QVControl& control, QVStack& stack);

// The control, or null when the object is none.
QVControl* QVControlOf(QVObject* object);

// The 0-based index an ordinal word (11 to 20 first to tenth, 21 last, 24
// middle, 25 any) gives among count objects; false when it names none.
bool QVObjectOrdinalToIndex(uint32_t ordinal, uint32_t count, uint32_t& r_index);
// Whether the name is a whole number (an object addressed by its number).
bool QVObjectNameIsNumber(QVNameRef name, uint32_t& r_number);
