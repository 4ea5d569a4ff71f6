// The group control: its children ring and its record in stack files (tag
// 5: the object record, label, margins, locked bounds, property sets, the
// children's records and the end tag 6). The rest comes with the object tree.
#pragma once

#include "QVBlockPool.h"
#include "QVControl.h"
#include "QVGlobals.h"
#include "QVScrollbarServices.h"

// Group flag bits.
enum : uint32_t {
    kQVGroupFlagMargins = 1u << 19,
    kQVGroupFlagLabel = 1u << 21,
    // Set when the group does not behave as a background.
    kQVGroupFlagNoBackgroundBehavior = 1u << 24,
    kQVGroupFlagBoundsLocked = 1u << 25,
    kQVGroupFlagCantDelete = 1u << 16,
    kQVGroupFlagRadioBehavior = 1u << 14,
    // The group is one stop of the tab order; the arrow keys move among
    // its children.
    kQVGroupFlagTabGroupBehavior = 1u << 15,
};

// The control messages a card sends its groups as it opens and closes, as
// bits of a set.
enum QVControlMessage : uint8_t {
    kQVControlMessagePreOpen = 1u << 0,
    kQVControlMessageOpen = 1u << 1,
    kQVControlMessageClose = 1u << 2,
};

// What one compiled handler list of a group answered for the control
// messages: the card's walks ask each group they pass, and the answers hold
// while that list is the group's and no handler list anywhere changed (the
// lists' generation).
struct QVControlHandlerAnswers {
    const void* list { nullptr };
    uint64_t generation { 0 };
    // The messages asked of the list, and those it has a handler of.
    uint8_t asked { 0 };
    uint8_t held { 0 };
};

// Its size is a whole number of cache lines (see kQVGroupSizeLimit below),
// whatever its members come to.
class alignas(kQVCacheLineBytes) QVGroup : public QVControl {
public:
    // A new group shows no border and is not opaque. Inline: the loader
    // makes groups by the thousand.
    QVGroup()
        : QVControl(kQVObjectFlagsDefault & ~(kQVObjectFlagShowBorder | kQVObjectFlagOpaque),
              kQVMiscFlagGroup)
    {
        m_classFlags = kQVClassFlagPathOnly | kQVClassFlagHandlesOnPath;
    }
    // A group made straight from a plain record whose flags are already
    // its own. The loader holds the place's references for it.
    QVGroup(const QVPlainRecord::Fields& fields, const QVPlainRecord::Place& place)
        : QVControl(fields, place, kQVMiscFlagGroup)
    {
        m_classFlags = kQVClassFlagPathOnly | kQVClassFlagHandlesOnPath;
    }
    // A copy holds copies of the children (nested groups copied the same
    // way), all without ids until they are attached; a child that cannot be
    // copied is left out. The scroll, label, bounds and clipsToRect are
    // copied; lockUpdates is not.
    QVGroup(const QVGroup& other);
    QVGroup& operator=(const QVGroup&) = delete;
    ~QVGroup() override;
    // A copy not attached to any owner yet.
    QVControl* Clone() override;
    // Refused (error 347) with cantDelete or when a child may not go.
    bool CheckDeletable() override;
    // The children's references go with the group's.
    void RemoveReferences() override;
    // Stack files hold groups by the thousand, nested as deep as a script
    // likes.
    QV_BLOCK_POOL_ALLOCATION(QVGroup)
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // Reads the record after its tag byte, children included; a tag that
    // starts no child ends the group and, unless it is the end tag, stays in
    // the stream.
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void Open() final;
    void Close() final;
    // A group that another card shows as well is shown by one card more,
    // or one fewer, on a move: without children or scrollbars to open or
    // close with it, only its count changes, which a card's open and close
    // do here inline. False, nothing done, when there is more to do than
    // that (Open and Close do it all).
    bool OpenAgainByCount()
    {
        if (m_openCount == 0 || m_children != nullptr || HasScrollbars()) return false;
        m_openCount += 1;
        return true;
    }
    bool CloseByCount()
    {
        if (m_openCount <= 1 || m_children != nullptr || HasScrollbars()) return false;
        m_openCount -= 1;
        return true;
    }
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    // What reaches the group reaches its children first: a new tool, a
    // changed owner property, a window attached or detached, a new view
    // transform; a new rectangle gives the children the viewport it leaves
    // them; behaviours resolve and deletion is scheduled down the tree.
    void ToolChanged(uint32_t tool) override;
    void ParentPropertyChanged() override;
    void GeometryChanged(const QVRectangle& rect) override;
    void ViewportGeometryChanged(const QVRectangle& rect) override;
    void ViewTransformChanged() override;
    void AttachWindow() override;
    void DetachWindow() override;
    bool ResolveBehavior() override;
    void ScheduleDeletionUnlessKept(bool keep) override;
    // Draws the group over the dirty rectangle: among other controls through
    // a layer of its blend level and ink (with its effects), the background
    // of an opaque group, the children bottom first within the visible
    // area, the scrollbars, then the border and the name.
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    // The border, or with showName and a label or name to show, a frame
    // whose top edge leaves a gap for the text across it.
    void DrawBorderAndLabel(QVContext& context);
    // A move (or a change of the right or bottom edge) takes the children
    // along by the change of the top-left corner, their scroll kept; a
    // change of the top-left corner alone only sets the rectangle. A new
    // size sends "resizeControl" to a group with a handler for it.
    void SetRect(const QVRectangle& rect) override;
    // The border set by script refits the group and its enclosing groups.
    void SetShowBorder(QVExecContext& context, uint32_t part, bool setting) override;
    void SetBorderWidth(QVExecContext& context, uint32_t part, uint32_t width) override;
    // A new text size refits the group (a shown name is as tall as the
    // font); a new text height is the scrollbars' line increment.
    void SetTextSize(QVExecContext& context, uint32_t part, const uint32_t* size) override;
    void SetTextHeight(QVExecContext& context, uint32_t part, const uint32_t* height) override;
    // Disabling (or enabling) a group does the same to every child and to
    // the embedded scrollbars, under one screen lock.
    void SetDisabled(QVExecContext& context, uint32_t part, bool setting) override;
    // Opaque with nothing drawn around the children (no border, name or
    // scrollbar) and no effect reaching outside; plain when no border,
    // name, scrollbar or effect shows and an opaque group fills with a
    // colour of its own over bounded scrolls.
    bool IsOpaqueLayer() const override;
    bool HasPlainLayerContent() const override;
    // Fits the rectangle to the children again and, when that changed it,
    // the enclosing groups.
    void Refit();

    // The key focus inside the group: the child that has it while the group
    // has it, remembered when the group loses it; keys go to that child
    // (in a tab group the arrows move among the children, Tab leaves the
    // group).
    void FocusIn() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    void FocusOut() override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool KeyUp(QVStringRef text, uint32_t key) override;
    // Whether the target is a child (or inside a nested group): the child
    // that holds it becomes the one the group gives the focus to next. A
    // group that does not hold the target loses the focus.
    bool TakeKeyFocus(QVObject* target);
    QVControl* GetKeyFocusedChild() const;
    QVControl* GetLastKeyFocusedChild() const;

    // Every child registers or unregisters its accelerator keys.
    void AddAccelerators(QVStack& stack) override;
    void RemoveAccelerators(QVStack& stack) override;

    // The mouse inside the group: the topmost child under the mouse takes
    // the moves, presses and releases; the group's own messages go out
    // when no child has the mouse.
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    void DragStart() override;
    // The children from the top down offered the point; true when one took
    // it (it becomes the mouse-focused child). In nested mode a child
    // group whose own search finds a child becomes the mouse-focused child.
    bool FindMouseFocus(int32_t x, int32_t y, bool nested);
    void ClearMouseFocus();
    QVControl* GetMouseFocusedChild() const;
    // The deepest control under the point among the children, from the top
    // down; the group itself for its own area when no child is there; null
    // when the group is hidden, disabled under the browse tool, or missed.
    QVControl* HitTestChildren(int32_t x, int32_t y);

    // The group's child controls (owned).
    QVListNode*& ChildrenRing() { return m_children; }
    QVStringRef GetLabel() const { return m_extras != nullptr ? m_extras->label : nullptr; }
    // Sets the label and its flag; false, nothing changed, when memory runs
    // out.
    bool SetLabelValue(QVStringRef label);
    // The margins flag follows the margins: set unless all four are the
    // default.
    void SetMargin(QVMarginSide side, int16_t value) override;
    QVRectangle GetBoundsValue() const
    {
        return m_extras != nullptr ? m_extras->bounds : QVRectangle { 0, 0, 0, 0 };
    }
    // False, nothing changed, when memory runs out.
    bool SetBoundsValue(const QVRectangle& bounds);
    bool ClipsToRect() const { return m_extras != nullptr && m_extras->clips_to_rect; }

    // The searches: the group itself, then (by ordinal and name) its
    // children; by id only the group itself.
    QVControl* FindByOrdinal(uint32_t type, uint32_t& x_counter) override;
    QVControl* FindByName(uint32_t type, QVNameRef name) override;
    bool CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter) override;
    // The searches of object references among the children: an ordinal word
    // (11 to 25) or a 0-based index, an id (alternate ids allowed), a name or
    // a number (n >= 1 is the index n - 1).
    QVControl* FindChildByOrdinal(uint32_t type, uint32_t ordinal);
    QVControl* FindChildByIndex(uint32_t type, uint32_t index);
    QVControl* FindChildById(uint32_t type, uint32_t id);
    QVControl* FindChildByNameOrNumber(uint32_t type, QVNameRef name);
    // Descends into nested groups.
    QVControl* FindControlById(uint32_t type, uint32_t id);
    // The number of children of the type, nested ones included, the group
    // itself not.
    uint32_t CountChildren(uint32_t type);

    // The children, bottom first: their ids or short names one a line; with
    // nested set each nested group's line is followed by its own children's.
    bool CopyChildList(bool nested, bool names, QVStringRef& r_list);
    // The union of the visible children grown by the margins (and the border
    // with showBorder); the locked bounds when boundingRect holds them.
    QVRectangle ComputeContentBounds();
    // Recomputes the bounds (unless lockUpdates holds them) and, unless
    // lockLocation or clipsToRect holds it, makes them the rectangle with
    // both scroll values 0; true when the rectangle changed. A new
    // rectangle refits the enclosing groups and is redrawn (by the
    // outermost group that changed), so the caller need not redraw it.
    bool ComputeChildBounds();

    // Scrolling: the values say how far the content's left and top edges
    // lie beyond the visible area's. A scroll is clamped to the content
    // unless the axis is unbounded; the children move with it. With
    // redraw an open group shows it (a scrolling layer only composites its
    // cached content anew); an open group that scrolled sends
    // "scrollbarDrag" with the new value.
    int32_t GetHScroll() const { return m_extras != nullptr ? m_extras->h_scroll : 0; }
    int32_t GetVScroll() const { return m_extras != nullptr ? m_extras->v_scroll : 0; }
    bool HScrollBy(int32_t delta, bool redraw = false);
    bool VScrollBy(int32_t delta, bool redraw = false);

    // Radio behaviour: when the child button of the radio-button style is
    // hilited on the card (by id), or being pressed with the mouse inside
    // it, every other radio-style child button is unhilited there. Nothing
    // without radioBehavior or for any other child.
    void ApplyRadioBehavior(uint32_t card_id, QVObject& button);
    // The first child button hilited on the card and its 1-based place among
    // the child buttons; the button a press is going to is counted but not
    // asked. Null (place 0) when none is.
    QVObject* FirstHilitedButton(uint32_t card_id, uint32_t& r_position) const;

    // The embedded scrollbars: owned, null while the flag is off or while
    // no scrollbar can be made (QVScrollbarServices), and their thickness.
    QVControl* GetScrollbar(QVScrollbarAxis axis) const;
    uint16_t GetScrollbarWidth() const
    {
        return m_extras != nullptr ? m_extras->scrollbar_width : g_properties.default_scrollbar_width;
    }
    // Turns the flag of the scrollbar along the axis on or off; a change
    // makes or deletes the scrollbar, which an open group opens, takes its
    // thickness from and lays out. False when the flag was already so.
    bool SetScrollbarShown(QVScrollbarAxis axis, bool shown);
    // A new thickness lays the scrollbars out again; false, nothing changed,
    // when memory runs out.
    bool SetScrollbarWidth(uint16_t width);
    // Puts the scrollbars along the bottom and right edges inside the border
    // (below half the name's height when it shows), then gives them values.
    void LayoutScrollbars();
    // The scrollbars' values from the scroll, the visible area and the
    // content: the thumbs alone, or the whole range.
    void UpdateScrollbars(bool thumb_only);
    // Scrolls each axis with a scrollbar to where its thumb is.
    void SyncScrollFromScrollbars() override;
    // With a scrollbar and bounds of the children's: content that starts
    // right of (or below) the rectangle's edge moves back to it, so that a
    // scroll of 0 shows the content's start.
    void AlignContent();
    // The area the children show through: the rectangle less the shown
    // name's ascent, the scrollbars and the border.
    QVRectangle GetVisibleRect() const;

    // The control messages its own handler list answered (QVCard.cpp):
    // kept only for a group whose script has a handler list, so made on
    // first use; null when memory runs out.
    QVControlHandlerAnswers* ControlHandlerAnswers()
    {
        Extras* extras = EnsureExtras();
        return extras != nullptr ? &extras->handler_answers : nullptr;
    }

    // The group's own bits: lockUpdates and clipsToRect. A setter answers
    // false, nothing changed, when memory runs out.
    bool LocksUpdates() const { return m_extras != nullptr && m_extras->lock_updates; }
    bool SetLockUpdates(bool lock);
    bool SetClipsToRect(bool clips);

private:
    // Deletes every child, nested groups' children first.
    void DeleteChildren();
    // The label, margins and locked bounds a record's flags announce, which
    // most groups leave out.
    QVStreamStatus LoadAnnouncedGroupFields(QVRecordReader& reader, uint32_t version);
    // The group's own record and the fields and property sets after it.
    QVStreamStatus LoadOwnFields(QVRecordReader& reader, uint32_t version, const QVGroup* parent);
    // What few groups have, kept apart so that the many that have none of
    // it (most of a stack file's) are four cache lines: the label, the
    // embedded scrollbars and their thickness, the key and mouse focus among
    // the children once keys or the mouse reach them, the scroll, the
    // children's bounds once they are computed, the two bits, and the
    // answers of the group's handler list. Made on first need (null until
    // then, which reads as every one of them at its default), owned, and
    // kept until the group goes.
    struct Extras {
        Extras() = default;
        Extras(const Extras&) = delete;
        Extras& operator=(const Extras&) = delete;
        // The scrollbars go, and the label's reference.
        ~Extras();
        QVControl*& ScrollbarSlot(QVScrollbarAxis axis)
        {
            return axis == QVScrollbarAxis::Horizontal ? h_scrollbar : v_scrollbar;
        }
        QVControl* h_scrollbar { nullptr };
        QVControl* v_scrollbar { nullptr };
        QVStringRef label { nullptr };
        // The key and mouse focus among the children (weak: a child that
        // goes is forgotten).
        QVObjectHandle key_focus_child;
        QVObjectHandle last_key_focus_child;
        QVObjectHandle pending_key_focus_child;
        QVObjectHandle mouse_focus_child;
        QVControlHandlerAnswers handler_answers;
        QVRectangle bounds { 0, 0, 0, 0 };
        int32_t h_scroll { 0 };
        int32_t v_scroll { 0 };
        uint16_t scrollbar_width { g_properties.default_scrollbar_width };
        // The mouse went down in the mouse-focused child and is held.
        bool child_has_mouse { false };
        bool clips_to_rect { false };
        bool lock_updates { false };
    };
    // The block, made now if the group has none; null when memory runs out.
    Extras* EnsureExtras();
    // Takes over the label's reference (none for null); false, the label
    // released and the group's kept, when memory runs out.
    bool AdoptLabel(QVStringRef label);
    // A focus child read (null without the block) and set (nothing to do
    // for null without the block; a child is not remembered when the block
    // cannot be made).
    QVObject* FocusChild(QVObjectHandle Extras::*slot) const
    {
        return m_extras != nullptr ? (m_extras->*slot).GetObject() : nullptr;
    }
    void SetFocusChild(QVObjectHandle Extras::*slot, QVObject* child);
    QVObject* KeyFocusChild() const { return FocusChild(&Extras::key_focus_child); }
    QVObject* LastKeyFocusChild() const { return FocusChild(&Extras::last_key_focus_child); }
    QVObject* PendingKeyFocusChild() const { return FocusChild(&Extras::pending_key_focus_child); }
    QVObject* MouseFocusChild() const { return FocusChild(&Extras::mouse_focus_child); }
    void SetKeyFocusChild(QVObject* child) { SetFocusChild(&Extras::key_focus_child, child); }
    void SetLastKeyFocusChild(QVObject* child)
    {
        SetFocusChild(&Extras::last_key_focus_child, child);
    }
    void SetPendingKeyFocusChild(QVObject* child)
    {
        SetFocusChild(&Extras::pending_key_focus_child, child);
    }
    void SetMouseFocusChild(QVObject* child) { SetFocusChild(&Extras::mouse_focus_child, child); }
    // Only a group with a mouse-focused child (and so the block) holds the
    // mouse in a child.
    bool ChildHasMouse() const { return m_extras != nullptr && m_extras->child_has_mouse; }
    void SetChildHasMouse(bool held)
    {
        if (m_extras != nullptr) m_extras->child_has_mouse = held;
    }
    QVControl* HScrollbar() const { return m_extras != nullptr ? m_extras->h_scrollbar : nullptr; }
    QVControl* VScrollbar() const { return m_extras != nullptr ? m_extras->v_scrollbar : nullptr; }

    // Two pointers, in one run with the control's last (their zeros are
    // stored two at a time).
    QVListNode* m_children { nullptr };
    Extras* m_extras { nullptr };
    // The bounds kept when they change (none made for bounds left at 0);
    // when memory runs out they stay as they were.
    void StoreBounds(const QVRectangle& bounds);
    // Moves the key focus to the next (or previous) child that takes it,
    // wrapping; false when no other child takes it.
    bool MoveFocusAmongChildren(bool forward);
    // Tab and shift-Tab: the focus moves from the focused child (which may
    // move it on within itself) to the next (or previous) child that takes
    // it, without wrapping; false when none does.
    bool StepKeyFocus(bool forward);
    // Takes the rectangle, moving the children along unless it is a resize
    // by the handles or a move of the top-left corner alone.
    void PlaceRect(const QVRectangle& rect);
    // Scrolls along one axis; an open group that scrolled sends
    // "scrollbarDrag" with the new value when announce is set.
    bool ScrollAlong(bool horizontal, int32_t delta, bool redraw, bool announce);
    // Redraws what lies in one of the two rectangles and not in the other.
    void RedrawUncovered(const QVRectangle& before, const QVRectangle& after);
    // A scrollbar made for the group: owned by it, its messages blocked.
    bool AdoptScrollbar(QVScrollbarAxis axis);
    void OpenScrollbars();
    // The children's opens and the scrollbars' of an opening group.
    void OpenChildrenAndScrollbars();
    void CloseScrollbars();
    // Most groups have none: their open and close skip the scrollbars'
    // calls (a group shared by the cards opens and closes at every move).
    bool HasScrollbars() const
    {
        return m_extras != nullptr
            && (m_extras->h_scrollbar != nullptr || m_extras->v_scrollbar != nullptr);
    }
};

// A group fills four cache lines, and its pool's blocks start on line
// boundaries (QVBlockPool.h), so that a new group writes four lines, not
// five: a load of nested groups is bound by the lines its new groups write.
// A member that a freshly loaded group never sets belongs in the extras
// (and a control's in its object's rare fields).
constexpr size_t kQVGroupSizeLimit = 4 * kQVCacheLineBytes;
static_assert(sizeof(QVControl) + 2 * sizeof(void*) <= kQVGroupSizeLimit,
    "a control leaves a group no room for its two pointers in four cache lines");
static_assert(sizeof(QVGroup) <= kQVGroupSizeLimit, "a group outgrows four cache lines");
static_assert(QVBlockPool<sizeof(QVGroup)>::kAlignment == kQVCacheLineBytes,
    "a group's blocks are no longer line-aligned: its size is no whole number of lines");

// The group's own state bit: "resizeControl" is being sent.
enum : uint32_t { kQVGroupStateResizeNotifying = 1u << 16 };

// Group flag bits of scrolling and display.
enum : uint32_t {
    kQVGroupFlagShowName = 1u << 18,
    // The group shows an embedded horizontal or vertical scrollbar.
    kQVGroupFlagHScrollbar = 1u << 22,
    kQVGroupFlagVScrollbar = 1u << 23,
    kQVGroupFlagUnboundedHScroll = 1u << 28,
    kQVGroupFlagUnboundedVScroll = 1u << 29,
};

// What the group template starts from, so that new groups are plain groups
// (no background behaviour) that traverse and act as radio groups.
void QVGroupSetTemplateDefaults(QVGroup& group);

// A new, empty object for a control or clip record tag: a group for tag 5,
// the registered class's object (QVControlClasses.h), a record-keeping
// control for a tag no class registered; null for any other tag.
QVControl* QVControlCreateForTag(uint8_t tag);
