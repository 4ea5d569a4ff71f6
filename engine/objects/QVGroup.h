// The group control: its children ring and its record in stack files (tag
// 5: the object record, label, margins, locked bounds, property sets, the
// children's records and the end tag 6). The rest comes with the object tree.
#pragma once

#include "QVBlockPool.h"
#include "QVControl.h"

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

class QVGroup : public QVControl {
public:
    // A new group shows no border and is not opaque.
    QVGroup();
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
    void Open() override;
    void Close() override;
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    // Draws the children over the dirty rectangle, bottom first (within
    // the group's rectangle when it clips to it).
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    // A move (or a change of the right or bottom edge) takes the children
    // along by the change of the top-left corner, their scroll kept; a
    // change of the top-left corner alone only sets the rectangle.
    void SetRect(const QVRectangle& rect) override;
    // The border set by script refits the group and its enclosing groups.
    void SetShowBorder(QVExecContext& context, uint32_t part, bool setting) override;
    void SetBorderWidth(QVExecContext& context, uint32_t part, uint32_t width) override;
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
    QVStringRef GetLabel() const { return m_label; }
    void SetLabelValue(QVStringRef label);
    // The margins flag follows the margins: set unless all four are the
    // default.
    void SetMargin(QVMarginSide side, int16_t value) override;
    QVRectangle GetBoundsValue() const { return m_bounds; }
    void SetBoundsValue(const QVRectangle& bounds) { m_bounds = bounds; }
    bool ClipsToRect() const { return m_clipsToRect; }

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
    // both scroll values 0; true when the rectangle changed.
    bool ComputeChildBounds();

    // Scrolling: the values say how far the content's left and top edges
    // lie beyond the visible area's. A scroll is clamped to the content
    // unless the axis is unbounded; the children move with it.
    int32_t GetHScroll() const { return m_hScroll; }
    int32_t GetVScroll() const { return m_vScroll; }
    bool HScrollBy(int32_t delta);
    bool VScrollBy(int32_t delta);

    // The group's own bits: lockUpdates and clipsToRect.
    bool LocksUpdates() const { return m_lockUpdates; }
    void SetLockUpdates(bool lock) { m_lockUpdates = lock; }
    void SetClipsToRect(bool clips) { m_clipsToRect = clips; }

private:
    QVListNode* m_children { nullptr };
    QVStringRef m_label { nullptr };
    QVRectangle m_bounds { 0, 0, 0, 0 };
    bool m_clipsToRect { false };
    bool m_lockUpdates { false };
    int32_t m_hScroll { 0 };
    int32_t m_vScroll { 0 };
    // The key and mouse focus among the children (weak: a child that goes
    // is forgotten).
    QVObjectHandle m_keyFocusChild;
    QVObjectHandle m_lastKeyFocusChild;
    QVObjectHandle m_pendingKeyFocusChild;
    QVObjectHandle m_mouseFocusChild;
    bool m_childHasMouse { false };
    // Moves the key focus to the next (or previous) child that takes it,
    // wrapping; false when no other child takes it.
    bool MoveFocusAmongChildren(bool forward);
    // Tab and shift-Tab: the focus moves from the focused child (which may
    // move it on within itself) to the next (or previous) child that takes
    // it, without wrapping; false when none does.
    bool StepKeyFocus(bool forward);
};

// Group flag bits of scrolling and display.
enum : uint32_t {
    kQVGroupFlagShowName = 1u << 18,
    kQVGroupFlagUnboundedHScroll = 1u << 28,
    kQVGroupFlagUnboundedVScroll = 1u << 29,
};

// What the group template starts from, so that new groups are plain groups
// (no background behaviour) that traverse and act as radio groups.
void QVGroupSetTemplateDefaults(QVGroup& group);

// A new, empty object for a control or clip record tag: a group for tag 5,
// a record-keeping control for the classes not built yet; null for any
// other tag.
QVControl* QVControlCreateForTag(uint8_t tag);
