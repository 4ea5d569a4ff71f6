// The card object: its object references (the controls of its stack that it
// shows, bottom layer first), its record in stack files (tag 4) and opening
// and closing it with the controls it shows.
#pragma once

#include "QVBlockPool.h"
#include "QVGroup.h"
#include "QVObject.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct QVTileCache;

class QVCardObjectRef;
class QVContext;
class QVControl;

// Card flag bits.
enum : uint32_t {
    kQVCardFlagCantDelete = 0x4000,
    kQVCardFlagMarked = 0x8000,
    kQVCardFlagDontSearch = 0x10000,
};

// The card's meaning of the object's state word: a rubber band is in
// progress.
constexpr uint32_t kQVCardStateRubberBand = 0xF00;

// How a lookup addresses the card's controls: every control, background
// controls or card controls.
enum QVAddressing : uint32_t {
    kQVAddressingNone = 0,
    kQVAddressingBackground = 45,
    kQVAddressingCard = 46,
};
constexpr uint32_t kQVChunkTypeMenu = 51;

// The layers a control search may keep to: the background groups'
// controls, or the card's own (0 is every control).
enum : uint32_t {
    kQVCardLayerBackground = 45,
    kQVCardLayerCard = 46,
};

class QVCard : public QVObject {
public:
    // A new card shows no border. Inline: the loader makes cards by the
    // thousand. Every card follows changes of the groups' background flag.
    QVCard()
        : QVObject(kQVObjectFlagsDefault & ~kQVObjectFlagShowBorder,
              kQVMiscFlagFontOnDemand)
    {
        m_classFlags = kQVClassFlagPathOnly | kQVClassFlagCard;
        QVObjectWatchFlags(kQVGroupFlagNoBackgroundBehavior);
    }
    // A card made straight from a plain record: the loader that makes them
    // registers the watched bits and holds the place's references once for
    // the whole run.
    QVCard(const QVPlainRecord::Fields& fields, const QVPlainRecord::Place& place)
        : QVObject(fields, place, kQVMiscFlagFontOnDemand)
    {
        m_classFlags = kQVClassFlagPathOnly | kQVClassFlagCard;
    }
    // A copy with the same object references (the card template's copies
    // are new cards).
    QVCard(const QVCard& other);
    QVCard& operator=(const QVCard&) = delete;
    ~QVCard() override;
    // Stack files hold cards by the thousand.
    QV_BLOCK_POOL_ALLOCATION(QVCard)
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // Reads the record after its tag byte; the first tag after the object
    // references stays in the stream.
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    // Reads the card record whose tag was just read and every card record
    // that follows it, each made, read and appended to the stack's cards, up
    // to the first tag of another record, which stays in the stream. A card
    // that fails is noted as the reader notes a failed object and deleted.
    static QVStreamStatus LoadCards(QVRecordReader& reader, uint32_t version, QVStack& stack);
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void Open() override;
    void Close() override;
    // A move of the stack from the old card (null for none) to this one:
    // this card opens, then the old one closes, as Open and Close do.
    void OpenInPlaceOf(QVCard* old_card);
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    // A look the card's properties set redraws it while it shows.
    void RedrawIfOpen(int32_t outset = 0) override;
    // A card may not go while it runs a handler, has cantDelete, is its
    // stack's only card or its stack edits a group, nor while one of its
    // own controls may not (error 347 for the card itself).
    bool CheckDeletable() override;
    // "deleteCard" to the card, which then leaves its stack (the stack
    // goes to the next card first when it was the current one) with the
    // controls only it showed; shared groups stay with the stack. The card
    // goes to deferred deletion. False, nothing changed, when refused.
    bool Delete() override;
    // A new card for the stack made from this one: with Controls, copies
    // of the controls it shows (shared groups are shown, not copied, within
    // the same stack); with Backgrounds, the background groups of the
    // stack's current card. The copy has a new id and is not yet in the
    // stack (QVStack::AddCard). Null when memory runs out.
    enum class CopyContent : uint8_t { Backgrounds, Controls };
    // Copies into another stack make one copy of each shared group for all
    // the cards copied with the same map (pairs of group and copy).
    using SharedCopies = std::vector<std::pair<const QVObject*, QVObject*>>;
    QVCard* CloneFromTemplate(
        QVStack& stack, CopyContent content, SharedCopies* shared = nullptr) const;
    // The card's own handling; a message coming up from a control then goes
    // to the card's background groups, top layer first, and to the stack.
    QVExecStatus Handle(QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
        QVObject* passing_object) override;
    // The object a message goes to straight from the card while the card
    // has nothing to run: its owner, when no background group is in the
    // way. Null otherwise, and for a card outside a stack, which hands its
    // messages to the dispatcher, and that does more with them.
    QVObject* IdleMessageOwner() const { return PassesStraightOn() ? GetParent() : nullptr; }

    // The controls the card shows, in layer order (a ring of the controls
    // themselves, for cards built in memory before references existed).
    QVListNode*& ObjectsRing() { return m_objects; }
    // The card's object references, bottom layer first. The ring may be
    // changed through this, so the card forgets whether it shows background
    // groups; References reads it without that.
    QVListNode*& ReferencesRing()
    {
        ForgetGroupFindings();
        return m_references;
    }
    QVListNode* References() const { return m_references; }
    // The card no longer trusts its findings about its groups: that it
    // shows no background group (messages from its controls then look for
    // them again) and which control messages its groups take.
    void ForgetGroupFindings()
    {
        m_noBackgroundsStamp = 0;
        m_groupMessagesGeneration = 0;
        m_closedGroupMessagesGeneration = 0;
    }
    // Appends a reference to the control with that id at the top layer.
    QVCardObjectRef* AppendReference(uint32_t id);
    uint32_t CountReferences() const;
    bool HoldsControl(uint32_t id) const;
    void UnbindReferences();

    // The messages around opening and closing the card: for each
    // background group (bottom first) "preOpenBackground" or
    // "openBackground" to the card, then "preOpenControl" or "openControl"
    // to the group when it handles it; false as soon as a send fails. With
    // another card (the one left or gone to), the backgrounds that card
    // also shows are skipped.
    // Inline: most cards show no background group, and going to a card asks
    // three times.
    bool SendOpenBackgrounds(bool pre_open, const QVCard* other = nullptr)
    {
        return ShowsNoBackgroundGroups() || WalkOpenBackgrounds(pre_open, other);
    }
    bool SendCloseBackgrounds(const QVCard* other = nullptr)
    {
        return ShowsNoBackgroundGroups() || WalkCloseBackgrounds(other);
    }
    // The control messages alone for the card's other groups: bottom first
    // "preOpenControl" or "openControl", top first "closeControl", each to
    // the groups with a handler of it; false as soon as a send fails. A
    // card whose groups were found to have no handler of the message sends
    // it without a walk.
    // Inline (QVCardGroupMessages.h).
    inline bool SendOpenGroups(bool pre_open);
    inline bool SendCloseGroups();

    void SetMark(bool marked) { SetFlag(marked, kQVCardFlagMarked); }
    bool IsMarked() const { return (m_flags & kQVCardFlagMarked) != 0; }

    // The controls the card shows, searched in layer order, nested ones
    // included, for a type (49 any control) and a layer qualifier (45 the
    // controls of background groups, 46 the card's own, 0 all; under
    // hcAddressing an unqualified button is the card's and an unqualified
    // field the background's). The ordinal is a word of 11 to 25; a name may
    // be a number.
    QVControl* FindControlByOrdinal(uint32_t type, uint32_t ordinal, uint32_t layer);
    QVControl* FindControlByIndex(uint32_t type, uint32_t index, uint32_t layer);
    QVControl* FindControlById(uint32_t type, uint32_t id);
    QVControl* FindControlByNameOrNumber(uint32_t type, QVNameRef name, uint32_t layer);
    uint32_t CountControls(uint32_t type, uint32_t layer);
    // The control's place from 1 among the controls of the type (in the
    // layer: 0 all, or the background or card controls) the card shows,
    // nested ones in their groups' places; 0 when the card does not show it.
    uint32_t GetControlPosition(const QVControl& control, uint32_t type, uint32_t layer);
    // Calls the function with each control the card shows, bottom first,
    // until it answers false.
    bool ForEachControl(bool (*visit)(QVControl&, void*), void* context);
    // The topmost control at the point (card coordinates), descending into
    // groups: a group answers for its own area where no child of its lies
    // under the point. Null over the bare card.
    QVControl* FindControlAt(int32_t x, int32_t y);
    // The ids or short names of the controls, one a line, bottom first; with
    // nested set each group's line is followed by its children's.
    bool CopyControlList(bool nested, bool names, QVStringRef& r_list);

    // The controls of a type (49 any control) the card shows under an
    // addressing mode, bottom layer first. Without a mode, a stack with
    // hcAddressing addresses fields as background and other controls as
    // card controls. Groups are counted as controls of their own here; the
    // controls inside them are reached through the groups.
    uint32_t CountObjects(
        uint32_t type, uint32_t mode, const QVObject* stop, bool* r_reached = nullptr);
    QVObject* FindObjectByNumber(int32_t number, uint32_t type, uint32_t mode);
    QVObject* FindObjectById(uint32_t id, uint32_t type, uint32_t mode);
    QVObject* FindObjectByName(QVNameRef name, uint32_t type, uint32_t mode);
    // Layering: a new reference at the top; removing one (false when the
    // card does not show the control); moving a control's reference to
    // just below another's (to the top without one); moving a control to a
    // layer (1 the bottom, past the top the top; false when the card is
    // closed or the control belongs to a group or another card).
    QVCardObjectRef* FindReference(const QVObject* control);
    QVCardObjectRef* AddObject(QVObject* control);
    bool RemoveObject(QVObject* control);
    void RelayerChild(QVObject* control, QVObject* before) override;
    bool InsertObjectAtLayer(QVObject* control, uint16_t layer);
    // The reference that holds the old id takes the new one.
    void ChangeObjectId(uint32_t old_id, uint32_t new_id);
    // Every reference takes the id of the control it is bound to.
    void RefreshReferenceIds();
    void SetSize(uint16_t width, uint16_t height);
    // The card at a new size on its stack: with a border the whole card
    // draws again, else only the strips it gained.
    void SetSizeAndInvalidate(uint16_t width, uint16_t height);

    // Drawing (QVCardDrawing.cpp), each over a dirty rectangle of the card:
    // the whole card is its background, its controls bottom first, its
    // border and the selection handles.
    void Draw(QVContext& context, const QVRectangle& dirty);
    // The card's background colour or pattern, else its stack's, else the
    // standard background grey.
    // The fill is left out where the area is hidden; the colour is set.
    void DrawBackground(QVContext& context, const QVRectangle& dirty, bool hidden = false);
    // With showBorder only, and never on a printer: a 3-D border, a plain
    // one of the border width, or the menu border of width 3.
    void DrawBorder(QVContext& context, const QVRectangle& dirty);
    void DrawSelection(QVContext& context, const QVRectangle& dirty);
    // Hands the card's layers to a tile-cache frame, front to back: its
    // border and selections, each control from the top-most down, its
    // background (QVCardFrame.cpp). The transform maps the card to device
    // pixels; visible is the part of the card the window shows.
    void RenderLayers(
        QVTileCache* cache, const QVGAffineTransform& transform, const QVRectangle& visible);
    // The layers of the card's last tile-cache frame: the number or sprite
    // id each control was given (by control id; 0 for none), whether it was
    // a sprite, and for a scrolling group's sprite (its tiles lie over its
    // content, not its rectangle) the device size of that content; and the
    // card's own front and background layers.
    struct TileLayer {
        uint32_t id;
        bool sprite;
        bool scrolling { false };
        uint32_t content_width { 0 };
        uint32_t content_height { 0 };
    };
    TileLayer GetTileLayer(const QVControl& control) const;
    void SetTileLayer(const QVControl& control, TileLayer layer);
    void ResetTileLayers();
    // A control entering or leaving the card's layer order: its area is
    // redrawn and its layer record starts again; a sprite that leaves goes
    // from the tile cache, a scenery control's tiles are dropped. below and
    // above are the references next to the control's place (null at either
    // end): a scenery control put just above a scenery layer joins that
    // layer's number, so that only the tiles it now splits are rendered
    // again.
    void LayerInsertControl(QVObject* control, QVCardObjectRef* below, QVCardObjectRef* above);
    void LayerRemoveControl(QVObject* control, QVCardObjectRef* below, QVCardObjectRef* above);
    // The same for the control of a reference in the ring, with its
    // neighbours there.
    void LayerInsertReference(QVCardObjectRef* reference);
    void LayerRemoveReference(QVCardObjectRef* reference);
    // A scenery control just above a scenery layer with a number takes
    // that number, the neighbour's tiles in its cells dropped; false when
    // either is not so.
    bool JoinLayerBelow(QVTileCache* cache, QVControl& control, QVCardObjectRef* below);
    void ForEachTileLayer(void (*visit)(TileLayer layer, void* context), void* context) const;
    // 3 for a menu window (pulldown to cascade) under the Macintosh look,
    // else the border width.
    uint16_t GetBorderDrawWidth() const;

    // Input. The key focus and the mouse focus are controls the card shows,
    // held weakly so that a control that goes leaves no focus behind; what
    // no control takes becomes the card's own message ("mouseDown",
    // "mouseMove", "focusIn" ...).
    void FocusIn() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    void FocusOut() override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool KeyUp(QVStringRef text, uint32_t key) override;
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    void DragStart() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    // "idle": while the mouse is held down on the card itself,
    // "mouseStillDown" at the idle rate; the card's own "idle" handler too.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // Moves the key focus to the next (previous) control that takes it,
    // starting past the focused one, or at the bottom (top) when asked.
    enum class FocusStart : uint8_t { AfterFocus, AtEnd };
    bool FocusNextFrom(FocusStart start);
    bool FocusPreviousFrom(FocusStart start);
    // Gives the key focus to the control that holds the target (the target
    // or a group around it); the focused control loses it first.
    void SetKeyFocusObject(QVObject* target);
    // The control with the key focus, down through the groups that hold it.
    QVObject* GetKeyFocusObject() const;
    QVObject* GetMouseFocusObject() const;
    bool IsMouseGrabbed() const { return m_mouseGrabbed; }
    bool IsMouseInside() const { return m_mouseInside; }
    // The buttons Return and Enter click: the default button, else the
    // initial default button (the one that is default when the card opens).
    // Buttons set and clear them; held weakly.
    void SetDefaultButton(QVObject* button) { Hold(&Focus::default_button, button); }
    void SetInitialDefaultButton(QVObject* button) { Hold(&Focus::initial_default_button, button); }
    QVObject* GetDefaultButton() const { return Held(&Focus::default_button); }
    QVObject* GetInitialDefaultButton() const { return Held(&Focus::initial_default_button); }
    // Forgets the button as either default button.
    void ClearDefaultButton(const QVObject* button);
    // Every control the card shows registers or unregisters its
    // accelerator keys for the stack.
    void AddAccelerators(QVStack& stack);
    void RemoveAccelerators(QVStack& stack);
    // The topmost control under the point, else the card.
    QVObject* HitTest(int32_t x, int32_t y);

    // The editing tools on the card's empty area. A pointer-tool press that
    // no "mouseDown" handler takes starts a rubber band from the mouse
    // position (clearing the selection unless shift is held); while the
    // mouse drags it, each control the band comes to hold (by the
    // selectionMode: intersecting or surrounded) joins the selection and
    // each it no longer holds leaves it, "objectSelectionStarted" going to
    // the card at the band's first change and "objectSelectionEnded" at
    // its release.
    bool IsRubberBandInProgress() const { return (m_stateFlags & kQVCardStateRubberBand) != 0; }
    // Passes one control of the card (and in selectGroupedControls mode the
    // children of a group) from the old band to the new one; the rectangle
    // of each control that changed is added to the accumulated one.
    void UpdateRubberBandSelection(
        QVObject& control, const QVRectangle& old_band, const QVRectangle& new_band, QVRectangle& x_changed);
    // A paint tool's press on a card without an image: a new image from the
    // image template covering the card, on top and under the mouse; false
    // when none is made.
    bool CreatePaintImage();

    // Whether the card passes the card filters: marked (when asked) and
    // holding the group (when one is given).
    bool MatchesFilter(uint32_t group_id, bool marked_only) const;
    uint32_t EffectiveAddressing(uint32_t type, uint32_t mode) const;
    static bool TakesPart(const QVObject& control, uint32_t type, uint32_t mode);

private:
    // Made when the card's first control gets a tile layer: most cards never
    // draw through tiles, and an empty map still costs its clearing when the
    // card is deleted.
    std::unique_ptr<std::unordered_map<uint32_t, TileLayer>> m_tileLayers;
    uint32_t m_frontLayerId { 0 };
    uint32_t m_backLayerId { 0 };
    // Load's reading; 'stack' is the stack the loader has just made this
    // card in, null for any other card.
    QVStreamStatus LoadOwn(QVRecordReader& reader, uint32_t version, const QVStack* stack);
    static bool LoadPlainCards(QVRecordReader& reader, QVStack& stack, QVStreamStatus& r_status);
    // The bodies of Open and Close, which OpenInPlaceOf shares.
    [[gnu::always_inline]] inline void OpenWithReferences();
    [[gnu::always_inline]] inline void CloseWithReferences();
    // Which groups a walk visits: those without a background behaviour, or
    // those with one.
    enum class GroupKind : uint8_t { Groups, Backgrounds };
    // The order of a walk over the card's layers.
    enum class LayerOrder : uint8_t { BottomUp, TopDown };
    // Visits the groups of the kind in that order while the visit answers
    // true; false when a visit answered false.
    template <typename Visitor> bool ForEachGroup(GroupKind kind, LayerOrder order, Visitor visit);
    // The walks behind SendOpenBackgrounds, SendCloseBackgrounds and
    // Handle, out of line: most cards show no background group, and their
    // callers then answer without setting up for a walk.
    bool WalkOpenBackgrounds(bool pre_open, const QVCard* other);
    bool WalkCloseBackgrounds(const QVCard* other);
    // Which control messages the card's groups take, backgrounds included
    // (a group's background flag may change: the finding still holds for
    // the walks over the other groups, which it only lets skip), found as
    // the card opens or at the first walk that needs it: the finding holds
    // while the card stays open with the same references, no script waits
    // to be compiled, no handler list changed, and no script was replaced
    // nor object destroyed.
    inline bool GroupMessagesKnown() const;
    // Keeps the messages found and the group alone that takes them (null
    // when none or several do), stamped with the counts as they are now.
    void NoteGroupMessages(uint8_t messages, QVObject* group_alone);
    // Finds them now; false, the finding still unknown, while a reference
    // has no control or a group with a script has no compiled list.
    bool FindGroupMessages();
    // The walks, and the sends that find the messages first.
    bool WalkOpenGroups(QVControlMessage message);
    bool WalkCloseGroups();
    bool SendOpenGroupsWalking(QVControlMessage message);
    bool SendCloseGroupsWalking();
    // While the finding holds, the message to the one group that takes
    // control messages, without a walk.
    bool SendToGroupAlone(QVControlMessage message);
    // The message offered to the card's own script and background groups
    // before its owner; Handle's way when the card has either.
    QVExecStatus HandleOwnAndBackgrounds(QVHandlerKind kind, QVNameRef message,
        QVParameter* parameters, QVObject* passing_object);
    QVExecStatus HandleInBackgrounds(QVHandlerKind kind, QVNameRef message,
        QVParameter* parameters, QVObject* passing_object, QVExecStatus status);

    template <typename Function> void ForEachCandidate(uint32_t type, uint32_t mode, Function visit);

    // Whether a walk for background groups can be skipped: the open card
    // was last found to show none when the watched flag changes stood at
    // m_noBackgroundsStamp (0 when unknown). A closed card's references are
    // found again by id on each walk, so it always walks.
    bool ShowsNoBackgroundGroups() const
    {
        return IsOpen() && m_noBackgroundsStamp == QVObjectWatchedFlagChanges();
    }
    // Whether a message the card does not handle goes straight to its
    // owner, with no background group to offer it to on the way.
    bool PassesStraightOn() const { return m_references == nullptr || ShowsNoBackgroundGroups(); }

    // The control under the point that takes the move, top layer first,
    // after a first walk that gives a group with a child under the point,
    // or a selected control with a handle there, the mouse before the
    // controls above it; false when none does.
    bool UpdateMouseFocus(int32_t x, int32_t y);
    // The control of the card that holds the key focus (a group for a
    // child of it).
    QVObject* KeyFocusReference() const;
    void LeaveMouseFocus();
    bool Shows(const QVObject* control) const;
    // The tools' presses and the band (QVCardTools.cpp).
    void StartRubberBand();
    void FollowRubberBand(int32_t x, int32_t y);
    void EndRubberBand();
    bool CreateControlWithTool(uint32_t tool);
    bool PickColor();
    bool ShowsImage() const;
    void SelectItself();

    QVListNode* m_objects { nullptr };
    QVListNode* m_references { nullptr };
    // The controls a card holds once keys, the mouse or default buttons
    // reach it: kept apart, so that the many cards none reaches (most of a
    // stack file's) neither carry nor release them. Made on first need (null
    // until then, which reads as none of them) and kept until the card goes.
    struct Focus {
        QVObjectHandle key_focus;
        QVObjectHandle old_key_focus;
        QVObjectHandle mouse_focus;
        QVObjectHandle default_button;
        QVObjectHandle initial_default_button;
    };
    QVObject* Held(QVObjectHandle Focus::*slot) const
    {
        return m_focus != nullptr ? (m_focus->*slot).GetObject() : nullptr;
    }
    bool HoldsValid(QVObjectHandle Focus::*slot) const { return Held(slot) != nullptr; }
    // Holds the object in the slot (null clears it); a card whose first
    // focus finds no memory holds nothing.
    void Hold(QVObjectHandle Focus::*slot, QVObject* object);
    Focus* m_focus { nullptr };
    uint64_t m_noBackgroundsStamp { 0 };
    // The control messages the groups take and the counts that finding was
    // made at (a generation of 0 while it is unknown).
    uint64_t m_groupMessagesGeneration { 0 };
    uint64_t m_groupMessagesScripts { 0 };
    // A closing card keeps the generation of a finding that still held:
    // opening with every reference showing the control it showed then,
    // the finding holds again on the same terms.
    uint64_t m_closedGroupMessagesGeneration { 0 };
    // The group that alone takes the messages found, or null: while the
    // finding holds, the group is shown with the same handlers and no
    // object was destroyed.
    QVObject* m_groupMessagesGroup { nullptr };
    uint8_t m_groupMessages { 0 };
    // The stack the card had when it closed and the id cache removals then:
    // its references' controls set aside hold while both are unchanged.
    const QVObject* m_asideStack { nullptr };
    uint64_t m_asideStamp { 0 };
    // After the words, so that a new card's zeros are one run of wide stores.
    bool m_mouseGrabbed { false };
    bool m_mouseInside { false };
    // A band of the rubber band changed the selection since it began.
    bool m_bandChangedSelection { false };
};

// Where the rubber band in progress lies (its start point and rectangle,
// edges included, in card coordinates).
QVPoint QVRubberBandStart();
QVRectangle QVRubberBandRect();

// Whether a card leaves out its background where a control drawn over it
// hides all of the area drawn (the default), or fills it always; the second
// is what the first must match.
void QVCardSetHiddenBackgroundLeft(bool left);

// A message to the object, with the group id as its parameter when given;
// false when it failed (status 0 or 6). Inline: going to a card sends four
// or more.
inline bool QVCardSendMessage(QVObject& object, QVNameRef message, uint32_t id)
{
    QVExecStatus status = id != 0 ? object.MessageWithInteger(message, int32_t(id))
                                  : object.Message(message, nullptr, QVMessageDefaults::Change,
                                      QVMessageOrigin::Event, QVMessageDelivery::Normal);
    return status != kQVExecStatusError && status != kQVExecStatusExitToTop;
}
