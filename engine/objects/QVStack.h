// The stack object: its id counter, state bits, file name, cards, controls
// and substacks, its record in stack files, opening and closing it with its
// headless window record, going from card to card, card lookups under the
// card filters, edit-group mode, its view and coordinate spaces, and its
// lifecycle. Its properties are in QVStackProperties.cpp.
#pragma once

#include "QVObject.h"
#include "QVStackView.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

class QVCard;
class QVControl;
class QVExecContext;
class QVExpression;
class QVGroup;
struct QVExternalHandlerList;
struct QVObjectIdCache;
struct QVStackWindowRecord;
struct QVTileCache;
struct QVStackDrawingState;
class QVContext;
class QVRedrawSurface;
struct QVGContext;
struct QVGRegion;
struct QVStackLoadedFont;

// Record tags of the objects a stack file holds.
enum : uint8_t {
    kQVRecordTagEnd = 0,
    kQVRecordTagStack = 3,
    kQVRecordTagCard = 4,
    kQVRecordTagGroup = 5,
    kQVRecordTagGroupEnd = 6,
    kQVRecordTagObjectRef = 7,
    kQVRecordTagButton = 8,
    kQVRecordTagField = 10,
    kQVRecordTagImage = 14,
    kQVRecordTagScrollbar = 15,
    kQVRecordTagMagnifier = 16,
    kQVRecordTagColorPalette = 17,
    kQVRecordTagGraphic = 18,
    kQVRecordTagEps = 19,
    kQVRecordTagAudioClip = 20,
    kQVRecordTagVideoClip = 21,
    kQVRecordTagPlayer = 23,
    kQVRecordTagWidget = 28,
};

// Stack flag bits.
enum : uint32_t {
    kQVStackFlagStyleMask = 0x7,
    kQVStackFlagLinkAttributes = 1u << 5,
    kQVStackFlagOld = 1u << 6,
    kQVStackFlagCantDelete = 1u << 14,
    // "cantAbort": the abort key does not stop the stack's scripts.
    kQVStackFlagCantAbort = 1u << 16,
    kQVStackFlagMenubar = 1u << 17,
    kQVStackFlagCantModify = 1u << 18,
    kQVStackFlagDynamicPaths = 1u << 19,
    // "windowManagerPlace": a window made for the stack before it was moved
    // goes where the system places new windows.
    kQVStackFlagWindowManagerPlace = 1u << 20,
    kQVStackFlagDecorations = 1u << 21,
    kQVStackFlagResizable = 1u << 24,
    kQVStackFlagTitle = 1u << 25,
    kQVStackFlagFormatForPrinting = 1u << 27,
    kQVStackFlagDestroyWindow = 1u << 28,
    kQVStackFlagDestroyStack = 1u << 29,
    kQVStackFlagNeverSaved = 1u << 30,
    kQVStackFlagStackFiles = 1u << 31,
};

// Stack meanings of the object's state word.
enum : uint32_t {
    kQVStackStateActive = 1u << 4,
    kQVStackStateOpening = 1u << 15,
    kQVStackStateSuspendedFocus = 1u << 16,
    kQVStackStateMarkedFilter = 1u << 17,
    kQVStackStateIconified = 1u << 18,
    kQVStackStateClosing = 1u << 22,
    kQVStackStateTitleDirty = 1u << 26,
    kQVStackStateEditMenus = 1u << 27,
    kQVStackStateDestroying = 1u << 24,
    kQVStackStateCharset = 1u << 28,
    // The open stack was moved (by a script or by its window); a window
    // made for it now keeps its position. Cleared when the stack closes.
    kQVStackStatePositionFixed = 1u << 13,
    // The window takes its rectangle at the next redraw (the screen was
    // locked when it changed).
    kQVStackStateWindowUpdatePending = 1u << 23,
};

// Bits of the stack's state word.
enum : uint32_t {
    kQVStackStateKeepsClosedPatterns = 1u << 22,
    kQVStackStateHoldsBehavior = 1u << 23,
};

// Flag word bit: HyperCard addressing.
constexpr uint32_t kQVStackFlagHCAddressing = 1u << 22;

// The stack's extra-state word.
enum : uint32_t {
    kQVStackExtraIgnoreMouseEvents = 1u << 17,
    kQVStackExtraModifiedMark = 1u << 21,
    kQVStackExtraSubstackOpenCount = 1u << 22,
};

// The window modes of an open stack (GetMode answers these).
// The stack's cursor field before any cursor was applied.
constexpr uint32_t kQVStackNoCursor = UINT32_MAX;

enum QVStackMode : uint32_t {
    kQVStackModeClosed = 0,
    kQVStackModeEditable = 1,
    kQVStackModeToplevel = 2,
    kQVStackModeModeless = 3,
    kQVStackModePalette = 4,
    kQVStackModeModal = 5,
    kQVStackModeSheet = 6,
    kQVStackModePulldown = 7,
    kQVStackModePopup = 8,
    kQVStackModeOption = 9,
    kQVStackModeCascade = 10,
    kQVStackModeComboList = 11,
    kQVStackModeIconified = 12,
    kQVStackModeDrawer = 13,
    kQVStackModeTooltip = 14,
    kQVStackModeLast = 15,
    kQVStackModeFromStyle = 16,
};

// The ordinal codes of object lookups.
enum QVOrdinal : uint32_t {
    kQVOrdinalThis = 10,
    kQVOrdinalFirst = 11,
    kQVOrdinalTenth = 20,
    kQVOrdinalLast = 21,
    kQVOrdinalNext = 22,
    kQVOrdinalPrevious = 23,
    kQVOrdinalMiddle = 24,
    kQVOrdinalAny = 25,
    kQVOrdinalById = 27,
    kQVOrdinalByExpression = 28,
};

// What a move to another card does besides the messages.
enum QVCardMove : uint32_t {
    kQVCardMovePlain = 0,
    // The card is added to the recent-card history.
    kQVCardMoveRecord = 1u << 0,
    // The card becomes the dynamic-path card when the stack has dynamicPaths.
    kQVCardMoveDynamic = 1u << 1,
};

// The decoration bits of a stack window.
enum : uint16_t {
    kQVDecorationTitle = 1u << 0,
    kQVDecorationMenu = 1u << 1,
    kQVDecorationMinimize = 1u << 2,
    kQVDecorationMaximize = 1u << 3,
    kQVDecorationClose = 1u << 4,
    kQVDecorationShape = 1u << 5,
    kQVDecorationMetal = 1u << 6,
    kQVDecorationNoShadow = 1u << 7,
    kQVDecorationSystem = 1u << 8,
    kQVDecorationLiveResizing = 1u << 9,
    kQVDecorationForceTaskbar = 1u << 10,
    kQVDecorationNumber = 1u << 15,
    // What the window properties start from when no decorations are stored.
    kQVDecorationsWindowDefault = 0x1F,
};

// Whether the stack shows invisible objects: as the global setting says, or
// fixed either way.
enum class QVStackInvisibles : uint8_t { FollowGlobal = 0, Shown = 1, Hidden = 2 };

// The three link colours of a stack's link settings.
enum class QVStackLinkSlot : uint8_t { Link, Hilite, Visited };

// The compositor types a script names; this build composites in software
// only.
enum QVCompositorType : uint32_t {
    kQVCompositorNone = 0,
    kQVCompositorSoftware = 1,
    kQVCompositorCoreGraphics = 2,
    kQVCompositorOpenGL = 3,
    kQVCompositorStaticOpenGL = 4,
    kQVCompositorDynamicOpenGL = 5,
};

// The stack's tile cache and the settings scripts read back: the
// compositor type, the tile size and the limit of the cache's memory.
struct QVStackTileCache {
    uint32_t compositor_type;
    uint32_t tile_size;
    uint32_t cache_limit;
    // The cache the window is painted through (made with these settings
    // when the record is), and the card its last frame showed.
    QVTileCache* cache;
    const void* card;
    // The final black layer's number in the last frame.
    uint32_t black_id;
};

// One entry of the stack's stackFiles list.
struct QVStackFileEntry {
    QVStringRef name;
    QVStringRef path;
};

// The stack's link colours; names are null when the colour has none.
struct QVStackLinkAttributes {
    QVColor color;
    QVStringRef color_name;
    QVColor hilite_color;
    QVStringRef hilite_name;
    QVColor visited_color;
    QVStringRef visited_name;
    uint8_t underline;
};

// What a stack tells its listeners.
enum class QVStackEvent : uint32_t {
    // The stack is about to be deleted.
    Deleting = 0,
    // The tool changed.
    ToolChanged = 3,
};

// A listener of a stack's events: its user data, the stack and the event;
// what it answers is what telling the listeners answers when it is the last.
using QVStackListener = bool (*)(void* user_data, QVStack& stack, QVStackEvent event);

class QVStack : public QVObject {
public:
    QVStack();
    ~QVStack() override;
    // A stack owns its cards, controls, substacks and window state through
    // plain pointers: a member-by-member copy would free them twice. Cloning
    // makes a new stack and copies its settings and cards into it.
    QVStack(const QVStack&) = delete;
    QVStack& operator=(const QVStack&) = delete;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    // The stack record (tag 3) and, after it, the records of the substacks.
    // Save writes the tag, the record, the cards, controls and clips and then
    // every substack; 0 or the first failing stream status.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // Always 2: a stack is read only through ReadRecord.
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    // Reads the stack's record after its tag byte (which the caller has read
    // and passes; anything but 3 answers 2): the object base, the stack's
    // fields, its property sets and its cards, controls and clips. Stops at
    // the first tag that starts no owned object and leaves it in the stream.
    // On a failure the caller deletes the stack.
    QVStreamStatus ReadRecord(QVByteStream* stream, uint32_t version, uint8_t tag);
    // Reads substack records while the next tag byte is 3; the first other
    // byte stays in the stream. The end of the stream also ends the list.
    QVStreamStatus ReadSubstacks(QVByteStream* stream, uint32_t version);
    // After a stack file was read: gives the shared-group flag to every group
    // not placed on exactly one card (this stack and its substacks).
    void MarkSharedGroups();
    void ComputeSharedGroups();
    // Resolves the behaviour of the stack, each card, each control and each
    // substack; false at the first failure.
    bool ResolveBehaviors();

    // Script-only stacks: the script becomes the stack's script, the stack is
    // marked script-only and, without a card, gets its first card.
    void InitScriptOnly(QVStringRef script);
    bool IsScriptOnly() const { return (m_stackBits & kScriptOnlyBit) != 0; }
    void SetScriptOnly(bool set);
    // A plain script file loaded as a stack: sets and compiles the script and
    // reports a parse error or a script without handlers on the standard
    // error stream; true only when it compiled with at least one handler.
    bool SetCommandLineScript(QVStringRef script);
    bool ReportScriptCompile(QVStringRef script);
    // Sets the file name (the path normalised first).
    void SetFileName(QVStringRef path);
    // Called around every write or parse of an object's script; empty.
    void BeginScriptAccess();
    void EndScriptAccess();

    // Opening and closing (the window is the headless record). OpenInMode answers 1
    // when the stack is open and usable, 0 when an open message stopped it.
    void Open() override;
    void Close() override;
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    // A look the stack's properties set redraws the whole open stack.
    void RedrawIfOpen(int32_t outset = 0) override;
    // Scaled text: formatForPrinting, or effectively full screen in a mode
    // that scales (not the empty mode, not "noScale"). A scaled stack draws
    // with the system font of its own.
    bool IsScaled() const;
    bool UsesSystemFont() const;
    // Works the stack's font out again from its owner's (forced), tells the
    // children and redraws: for a change of whether the stack is scaled.
    void RecomputeFonts();
    uint32_t OpenInMode(const QVRectangle& rect, uint32_t mode, QVStack* owner, int32_t position,
        int32_t alignment);
    // The stack's rectangle placed for an open in the mode against the
    // reference rectangle (QVStackPlacement.cpp): modal stacks and sheets
    // centred on it, pulldowns below it (above when the display has no
    // room below), option menus over it, cascades beside it, popups at the
    // mouse (or on the rectangle at position 1), drawers against the
    // owner's edge the position names; other modes stay where they are.
    void PlaceForMode(const QVRectangle& reference, uint32_t mode, QVStack* owner, int32_t position);
    // A menu kept 8 pixels inside the display that holds it, a too tall
    // one cut to the room on the larger side of its control.
    void KeepMenuOnDisplay(const QVRectangle& reference, uint32_t mode);
    // A copy's share of the source's stack settings (QVStackCopy.cpp): the
    // label, size limits, window shape, decorations, menu offset, externals,
    // stack files, link colours and menubar, and the height the source had
    // scrolled off; false when memory ran out.
    bool CopyStackSettings(const QVStack& source);
    // A clone is centred on the reference rectangle and moved 32 pixels
    // right and down.
    void PlaceAsClone(const QVRectangle& reference);
    uint32_t GetMode() const;
    uint32_t GetStyle() const { return m_flags & kQVStackFlagStyleMask; }
    bool IsCantModify() const { return (m_flags & kQVStackFlagCantModify) != 0; }
    // Whether scripts may reach the stack's scripts. A protected stack
    // keeps the debugger's views and "debugdo" out of its handlers; the
    // protection is the running engine's and is not saved with the stack.
    bool IsScriptAccessible() const { return !m_scriptsProtected; }
    void SetScriptsProtected(bool protect) { m_scriptsProtected = protect; }
    // Queues a closed main stack with destroyStack for deletion.
    void ReleaseIfUnused();
    // Sends "saveStackRequest" to the current card; unless a handler took it
    // (neither passed nor left it unhandled) the stack, or for a substack
    // its main stack, is written to the file (empty for its own) in the
    // version (UINT32_MAX the newest). False when the write failed, with
    // the reason in "the result"; true when it was written or a handler
    // took the request.
    bool RequestSave(QVStringRef path, uint32_t version);

    // The window's mouse and key input (QVObjectInput.cpp). The mouse goes
    // to the topmost control under it on the current card, else the card;
    // keys go to the card's key-focused control, else the card, and a key
    // neither takes acts on the whole stack (StackKeyDown). Focus in makes
    // the stack the focused stack (g_focusObject).
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool KeyDown(QVStringRef text, uint32_t key) override;
    bool KeyUp(QVStringRef text, uint32_t key) override;
    void FocusIn() override;
    void FocusOut() override;
    // A change of tool reaches the controls of the current card too (the
    // widgets' modules hear of it).
    void ToolChanged(uint32_t tool) override;
    // The key focus of the current card: the control (descending through
    // groups) that holds it, else null. Setting it takes it from the control
    // that held it ("focusOut") and gives it to the control ("focusIn"),
    // which must be on the current card; null only takes it away.
    QVControl* GetKeyFocusObject() const;
    void SetKeyFocusControl(QVControl* control);

    // Cards, controls and substacks the stack owns.
    uint32_t GetNextId() { return NewObjectId(); }
    void AddControl(QVObject* control);
    void RemoveControl(QVObject* control);
    // Appends a card read or made for the stack (no message); the first card
    // becomes the current card.
    void AppendCard(QVCard* card);
    void AppendSubstack(QVStack* substack);
    // Adds a new card right after the current card and goes to it (the
    // only card of a stack without cards), then sends "newCard" to it.
    // False when a message failed.
    bool AddCard(QVCard* card);
    QVListNode*& SubstacksRing() { return m_substacks; }
    QVListNode*& AudioClipsRing() { return m_audioClips; }
    QVListNode*& VideoClipsRing() { return m_videoClips; }
    bool HasSubstacks() const { return m_substacks != nullptr; }
    uint32_t CountCards() const;
    // A new card cloned from nothing (no template card exists yet) with a new
    // id; it becomes the first card when the stack has none.
    QVCard* EnsureCard();
    // A new card made from the card template with a new id, appended to the
    // cards (no message); the current card when the stack had none.
    QVCard* AppendCardFromTemplate();
    // The substack open count: a stack with substacks counts opens without
    // opening or closing its object base.
    void BeginSubstackOpenCount(bool force);
    void EndSubstackOpenCount(bool force);

    // Deleting: every substack is asked first, so that a refusal (error
    // 347) deletes nothing; then the substacks and the stack go.
    bool CheckDeletable() override;
    bool Delete() override;
    void DeleteStack();
    // A stack id below the id counter is error 557; commas in a name become
    // "_" and an empty name "Untitled".
    void SetId(QVExecContext& context, uint32_t part, uint32_t id) override;
    void SetName(QVExecContext& context, uint32_t part, QVNameRef name) override;
    // A pasted stack named like a known stack becomes "Copy of ..." or
    // "Copy (n) of ...".
    bool TakeFreeName();
    // A message that reaches the stack while the dynamic path is open and
    // the dynamic-path card lies in another stack goes to that card when it
    // is passing along the path, and is not handled otherwise; else the
    // stack's handlers run and a passed or unhandled message goes to the
    // main stack (from a substack) or the dispatcher.
    QVExecStatus Handle(QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
        QVObject* passing_object) override;
    // The stack's handlers, then its externals, then the owner: the way of a
    // stack whose externals text is set.
    QVExecStatus HandleWithExternals(
        QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object);
    // A stack with dynamicPaths makes the card the dynamic-path card.
    void TakeDynamicPath(QVCard& card);

    // Card lookups under the card filters (marked cards, a group): by
    // ordinal code with its argument text (the type must be 46), by name or
    // number, and counting. A stack without cards gets its first card first.
    QVCard* FindCardByOrdinal(uint32_t ordinal, QVStringRef text, uint32_t type);
    QVCard* FindCardByName(QVStringRef name);
    // The real card with that id, no filters, no cache.
    QVCard* FindCardByIdRaw(uint32_t id) const;
    // The cards that pass the filters; with a stop card, those up to and
    // including it (its number); r_reached tells whether it was met.
    uint32_t CountPassingCards(const QVCard* stop, bool* r_reached = nullptr) const;
    bool CardPasses(const QVCard& card) const;
    void SetMarkedFilter() { m_stateFlags |= kQVStackStateMarkedFilter; }
    void ClearMarkedFilter() { m_stateFlags &= ~kQVStackStateMarkedFilter; }
    bool HasMarkedFilter() const { return (m_stateFlags & kQVStackStateMarkedFilter) != 0; }
    void SetGroupFilter(uint32_t group_id) { m_groupFilter = group_id; }
    void ClearGroupFilter() { m_groupFilter = 0; }
    uint32_t GetGroupFilter() const { return m_groupFilter; }

    // Goes to the card: the close messages of the old card, the switch, the
    // pre-open and open messages of the new one, each only while the one
    // before succeeded and no handler went elsewhere. True when the move
    // completed, had nothing to do or was overtaken by another move.
    bool SetCurrentCard(QVCard* card, uint32_t move);
    // Shows that many cards in turn (those passing the marked filter when it
    // is on); a walk in which no card passes stops after one full turn.
    void ShowCards(uint16_t count);
    // Sorts the cards by the key's value (marked cards only: the unmarked
    // ones sort last). A key that fails leaves the order unchanged and ends
    // with its error. False without a key.
    bool SortCards(QVExecContext& context, bool descending, uint32_t sort_type, QVExpression* key,
        bool marked_only);
    // Marks or unmarks the cards where the condition is true, or every card
    // without one. A card whose condition cannot be evaluated gets error 298
    // and the walk goes on; the statement ends normally.
    void MarkCardsWhere(QVExecContext& context, QVExpression* condition, bool mark);
    // Marks or unmarks the cards on which the text is found (in the field
    // when one is given); a field that names nothing ends with its error and
    // marks nothing.
    void MarkCardsByFind(
        QVExecContext& context, uint32_t mode, QVStringRef text, QVExpression* field, bool mark);
    // Finds the text on the cards from the current one on (in the field
    // when one is given) and goes to the card it is on; "not found" in the
    // result otherwise. A field that names nothing ends with its error.
    void Find(QVExecContext& context, uint32_t mode, QVStringRef text, QVExpression* field);
    // Whether every word is found on the current card (in the field when
    // one is given); the first word's hit is shown with mark, continuing
    // after the last find.
    bool FindInCard(QVExecContext& context, uint32_t mode, const std::vector<QVStringRef>& words,
        QVControl* field, bool continuing, bool mark);
    // The field a find names (null for none); false with the error when it
    // names no field.
    bool ResolveFindField(QVExecContext& context, QVExpression* field, QVControl*& r_field);
    // The card-iteration depth: raised while cards are stepped through
    // without messages.
    static uint32_t CardIterationDepth();

    // The headless window: made on open, kept hidden on close unless
    // destroyWindow is set; never made without a user interface ("-u").
    // Tests and the screen read the record.
    bool HasWindow() const { return m_window != nullptr; }
    const QVStackWindowRecord* GetWindow() const { return m_window; }
    // The record the headless screen changes when the platform moves or
    // resizes the window.
    QVStackWindowRecord* GetWindow() { return m_window; }
    // The platform's window behind the record (0 when there is none).
    uintptr_t GetNativeWindowHandle() const;
    bool EnsureWindow();
    void DestroyWindow();
    // Makes the window again after a change of style or decorations.
    void RecreateWindow();
    // Recomputes the title and gives it to the window when it changed.
    void UpdateWindowTitle();
    // Sets the title to be recomputed at the end of the event. Inline:
    // every move to another card marks it. Only the recompute gives the
    // window a title, and it clears the mark first: a title already marked
    // was released then, and the moves of one event mark it once.
    void MarkTitleDirty()
    {
        if ((m_stateFlags & kQVStackStateTitleDirty) != 0) return;
        m_stateFlags |= kQVStackStateTitleDirty;
        if (m_window != nullptr) ReleaseWindowTitle();
    }
    // Run for each open stack at the end of an event: the title marked
    // dirty is recomputed.
    void EndEventUpdate();
    void Iconify();
    void Uniconify();
    // The decorations as set by a script: present or not, and the bits.
    bool HasDecorations() const { return (m_flags & kQVStackFlagDecorations) != 0; }
    // Whether a window made for the stack now goes where the system places
    // new windows: "windowManagerPlace" is set and the stack has not been
    // moved since it opened. A window made again for an open stack (a new
    // style) stays where the stack is.
    bool IsPlacedBySystem() const
    {
        return (m_flags & kQVStackFlagWindowManagerPlace) != 0
            && (m_stateFlags & kQVStackStatePositionFixed) == 0 && !IsOpen();
    }
    // The window made for the stack was placed by the system with its
    // content at the origin (in window coordinates): the stack moves there
    // with it, which does not fix its position.
    void TakeSystemPlacement(int16_t x, int16_t y);
    void SetDecorations(bool present, uint16_t decorations);
    // Sets or clears one window decoration; absent decorations start from
    // title, menu, minimize, maximize and close.
    void SetDecorationBit(uint16_t bit, bool on);
    // The number of a substack among its main stack's substacks; 0 for a
    // main stack.
    uint32_t GetSubstackNumber() const;

    // Moves the stack under the named stack as its substack, or makes it a
    // main stack when the name is its own; "mainStackChanged" tells the old
    // and the new main stack's names. Errors 565 (no such stack), 566 (the
    // target is a substack), 560 (this stack cannot move).
    bool SetMainStack(QVExecContext& context, QVStringRef name);
    // Makes the substacks those named, one a line, in that order: a substack
    // named is kept, another stack named is copied in, the substacks not
    // named are deleted. Only on a main stack (566); a name that finds no
    // stack ends the setting with error 559.
    bool SetSubstacksFromText(QVExecContext& context, QVStringRef lines);

    // Input. The events of the stack's window go to its current card; the
    // stack keeps the keys that act on the whole stack (the arrows go from
    // card to card, mnemonics click their button). Each answers false
    // unless the stack is open and not closing.
    bool FocusNext() override;
    bool FocusPrevious() override;
    // The keys of the whole stack, for a key the card and its controls did
    // not take: the arrows go from card to card, a mnemonic clicks its
    // button.
    bool StackKeyDown(QVStringRef text, uint32_t key);
    void DragStart() override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    // "mouseEnter" to the current card.
    void MouseEnter();
    // Moves the key focus to the object (a control of the current card, or
    // the group around it); nothing when the stack is not open.
    void SetKeyFocusObject(QVObject* target);
    // Mnemonics: a key (compared caselessly) that clicks a button of the
    // stack; the first entry of a key whose button is shown and enabled
    // wins.
    QVStringRef AddMnemonic(QVObject* button, QVStringRef key);
    void RemoveMnemonic(const QVObject* button);
    QVObject* FindMnemonic(QVStringRef key) const;

    // Menu stacks (QVStackMenu.cpp). A stack built as a menu of controls
    // shows them on its one card; when it is taller than its window its
    // content scrolls while the mouse is held in the bands at its top and
    // bottom edges ("internal" steps them), and a pick reports the item's
    // text and number.
    void BuildMenuStack(QVListNode* controls, uint16_t width, uint16_t height);
    bool IsScrollingMenu() const { return m_menu.scrolling; }
    // The height of the whole menu, recorded once it is laid out (0 until
    // then).
    void SetMenuNaturalHeight(int32_t height) { m_menu.natural_height = height; }
    int32_t GetMenuScrollOffset() const { return m_menu.scroll_offset; }
    enum class MenuScroll : uint8_t { None = 0, SlowUp = 3, SlowDown = 4, FastUp = 5, FastDown = 6 };
    MenuScroll GetMenuScrollState() const { return m_menu.scroll_state; }
    // The vertical centre of the n-th (1-based) button of the current card,
    // or the default without one.
    int32_t SetMenuItemOffset(uint32_t item, int32_t fallback);
    // The offset an option menu opens at: the vertical centre of the item
    // its button shows, laid over the button's centre.
    void SetMenuItemOffsetValue(int32_t offset) { m_menu.item_offset = offset; }
    // The release of a pick: the text and number of the item under the
    // mouse (else the key-focused one); then the card has the release.
    bool MenuMouseUp(uint32_t button, QVStringRef& r_text, uint32_t& r_number);
    // A key in a menu: a scrolling menu reports its key-focused item.
    bool MenuKeyDown(QVStringRef key_text, uint32_t key, QVStringRef& r_text, uint32_t& r_number);
    // The item of the controls whose accelerator is the key with the
    // modifiers held, a cascade's submenu searched too ("item|subitem"); an
    // empty text when none has it.
    void FindAcceleratorItem(uint32_t key, QVStringRef& r_text, bool& r_disabled);
    // Moves every control by delta vertically; the offset follows.
    void ScrollMenu(int32_t delta, bool redraw);
    // Brings the key-focused control of a scrolling menu into view.
    void ScrollMenuToFocus();
    // The objects that use this stack as their menu, told when it goes.
    void AddMenuUser(QVObject* object);
    void RemoveMenuUser(const QVObject* object);
    uint32_t CountMenuUsers() const { return uint32_t(m_menuUsers.size()); }
    // The first object that uses this stack as its menu (the item or button
    // a built menu belongs to), or null.
    QVObject* GetMenuOwner() const;
    // "internal" steps a menu's scroll band; "idle" also calls the idle
    // callback of a stack that has the window focus under the browse tool;
    // other messages are the object's.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // A function the stack's "idle" calls at the idle rate; setting one
    // starts the chain, null ends it.
    using IdleCallback = void (*)(QVStack& stack);
    void SetIdleCallback(IdleCallback callback);
    void CallIdleCallback();
    // The current card's controls register or unregister their
    // accelerator keys.
    void AddAccelerators();
    void RemoveAccelerators();

    // Redraw requests: they gather in the window's update region, which
    // the next paint of the window draws.
    void DirtyAll();
    // Marks a rectangle of the stack (its own coordinates) for redrawing:
    // the part the view shows (and the window mask lets through) goes, in
    // view coordinates, into the window's update region. Nothing for a
    // stack that is not open, shown and on a card.
    void DirtyRect(const QVRectangle& rect);
    // The same for a change whose tiles the caller dropped itself (a
    // control's own layer): the cache keeps every other tile.
    void DirtyRectKeepingTiles(const QVRectangle& rect);
    // The tile cache whose last frame showed the card, or null: the cache a
    // change on that card drops tiles of.
    QVTileCache* GetFrameTileCache(const QVCard* card) const;

    // Drawing (QVStackRender.cpp). Render draws the stack's rectangle (its
    // own coordinates) into the context: the current card does the work. A
    // stack class that draws otherwise (a popup over a transparent window)
    // overrides it.
    virtual void Render(QVContext& context, const QVRectangle& rect);
    // Whether the stack's window covers its whole area with opaque pixels.
    // One that does not is made a borderless popup window whose pixels
    // carry their own transparency.
    virtual bool IsOpaque() const { return true; }
    // Draws a rectangle of the view (stack coordinates less the scroll)
    // into a graphics-layer context whose transform maps the view.
    void RenderOffscreen(QVGContext* context, const QVRectangle& rect);
    // Draws a dirty rectangle of the window (window coordinates) through
    // the view transform; a full-screen stack shows black outside what it
    // shows of itself. Nothing while rendering is held off (extra bit 19).
    void RenderView(QVGContext* context, const QVRectangle& dirty);
    // Paints the region (device pixels) of the window onto the surface.
    void UpdateWindowContent(QVRedrawSurface& surface, QVGRegion* region);
    // Gives the window a surface of its size in device pixels; r_fresh when
    // it was made or resized and so holds nothing yet.
    bool EnsureWindowSurface(bool& r_fresh);
    // The tile cache (QVStackTiles.cpp): a frame of the current card built
    // and composited onto the surface over the region; false when there is
    // no cache to paint with or it failed (the caller then draws directly).
    bool PaintThroughTileCache(QVRedrawSurface& surface, QVGRegion* region);
    // Makes the cache with the tile size and limit when there is none, and
    // selects the compositor type (only the software one composites).
    void EnsureTileCache(uint32_t tile_size, uint32_t cache_limit, uint32_t type);
    // Drops the cached tiles under a device rectangle of the window, or all
    // of them.
    void InvalidateTiles(const QVRectangle& device);
    void FlushTiles();
    void FreeTileCache();
    // The picture an effect ends on over the device rectangle: the card
    // drawn, a plain colour, or the card inverted; a new reference or null.
    QVGImage* DrawEffectImage(
        uint32_t image, const QVRectangle& device, const QVRectangle& logical);
    // Paints the window's update region onto its surface and empties it;
    // false when nothing was pending or the window could not be drawn.
    bool PaintWindow();
    // Draws the region (window device pixels) of the window through the
    // callback in place of the stack's redraw: a visual effect's frames.
    // False when the window has no surface to draw on.
    typedef bool (*RedrawCallback)(QVRedrawSurface& surface, QVGRegion* region, void* context);
    bool UpdateWindowWithCallback(QVGRegion* region, RedrawCallback callback, void* context);
    // The window's opacity, 255 opaque; what the window was last given.
    void SetWindowOpacity(uint8_t alpha);
    // Plays the queued visual effects over the rectangle (stack
    // coordinates) of the window, from the snapshot to what the card shows
    // now, and empties the queue (QVStackEffects.cpp); r_aborted when the
    // user interrupted them. Without a window or a snapshot the queue is
    // dropped unplayed.
    void RunVisualEffects(const QVRectangle& rect, bool& r_aborted);
    bool IsRunningEffects() const;
    // Captures what the window shows over the rectangle (stack
    // coordinates) as the snapshot; a stack that is not open and shown has
    // none afterwards.
    void CaptureSnapshot(const QVRectangle& rect);
    // The other stack's snapshot becomes this one's.
    void TakeSnapshot(QVStack& other);
    // The last snapshot (the stack keeps the reference), or null.
    QVGImage* GetSnapshot() const;
    // A scrolling menu's border and its scroll bands (drawn when a context
    // is given): the rectangle left for the card.
    QVRectangle DrawMenuScrollBands(QVContext* context, const QVRectangle& rect);

    // The window mask: the shape the window shape image gives the window.
    // It limits redraws and snapshots. Rebuilt from the image with the
    // window shape id at the view's scale (nothing for id 0).
    void UpdateWindowMaskFromShape();
    // Takes over the mask (null for none) and redraws everything.
    void SetWindowMask(QVGImage* mask);
    QVGImage* GetWindowMask() const;
    // The part of the view (stack coordinates less the scroll) the mask
    // covers; the whole 16-bit plane without a mask.
    QVRectangle GetWindowMaskBounds() const;

    // The tool and the cursor. The tool in force for one of the stack's
    // objects: the help tool always holds; a stack not in the editable mode
    // browses; the pointer tool browses over an object that cannot be
    // selected.
    uint32_t GetTool(const QVObject* object) const;
    // The standard cursor of the current tool (busy while the busy count is
    // not 0 under the browse tool).
    uint32_t GetToolCursor() const;
    // Applies a cursor to the window, unless the script's locked cursor or
    // the default cursor takes its place; only a change (or a forced one)
    // reaches the window.
    void SetCursor(uint32_t cursor, bool force);
    void ResetCursor(bool force) { SetCursor(GetToolCursor(), force); }
    // Whether the mouse is in this stack's window over its current card.
    bool IsMouseOverCard() const;
    // The control of the current card the window's mouse is over (or that
    // keeps the mouse, as an item whose submenu is open); null for none.
    QVObject* GetMouseControl() const;
    // An open stack counts one more (one less, never below 0) busy request
    // and shows the tool cursor again.
    void BeginBusyCursor();
    void UpdateCursor();
    // The standard cursors are about to be remade: a stack showing one of
    // them forgets it.
    void ForgetStandardCursor();
    // The cursor last applied to the window (kQVStackNoCursor when none).
    uint32_t GetAppliedCursor() const { return m_cursor; }

    // Link settings: the stack's own, or null; the effective ones fall back
    // on the engine's defaults. Setting any makes the record from those
    // defaults first; an empty colour or underline setting drops the whole
    // record.
    bool GetLinkColor(QVStackLinkSlot slot, bool effective, QVColor& r_color, QVStringRef& r_name) const;
    bool SetLinkColor(QVStackLinkSlot slot, const QVColor& color, QVStringRef name);
    bool GetUnderlineLinks(bool effective, bool& r_underline) const;
    bool SetUnderlineLinks(const bool* underline);
    void ClearLinkAttributes();

    QVStackInvisibles GetShowInvisiblesMode() const { return m_showInvisibles; }
    void SetShowInvisiblesMode(QVStackInvisibles mode);

    // The tile cache (null without one). Accelerated rendering and a
    // compositor type other than none make a cache; the limit and the tile
    // size change an existing one only.
    const QVStackTileCache* GetTileCache() const { return m_tileCache; }
    // The cache's viewport: the window's area in device pixels.
    void UpdateTileCacheViewport();
    // A frame of the current card in the cache (an invalid cache starts
    // from nothing): its layers, then the opaque black layer outside it.
    void RenderTileCacheFrame();
    // The last frame's pixels over a rectangle of the stack, read back from
    // the cache: a new image, or null without a compositor that reads back
    // (the software one does not).
    QVGImage* SnapshotTileCache(const QVRectangle& rect);
    void SetAcceleratedRendering(bool on);
    void SetCompositorType(uint32_t type);
    void SetCompositorCacheLimit(uint32_t limit);
    void SetCompositorTileSize(uint32_t size);
    static bool IsValidTileSize(uint32_t size);
    bool GetDeferScreenUpdates() const { return m_deferScreenUpdates; }
    void SetDeferScreenUpdates(bool defer) { m_deferScreenUpdates = defer; }

    // The menubar group's name: flag bit 17 tells whether it has one. The
    // engine's menubar is the stack's group of that name while the stack
    // has the window focus and is not editing menus.
    void SetMenubar(QVNameRef name);
    void UpdateMenubar();
    // Sets or clears editMenus; an open stack updates the menubar.
    void SetEditMenus(bool edit);
    // The image id the window takes its shape from (0: none).
    void SetWindowShape(uint32_t image_id);
    void SetIgnoreMouseEvents(bool ignore);
    // 1 + the display that holds the stack's rectangle, 0 when none does.
    int32_t GetScreenNumber() const;
    QVStringRef GetDocumentFilename() const { return m_documentFilename; }
    void SetDocumentFilename(QVStringRef path);

    // Edit-group mode: the stack shows a temporary card with only the
    // group's children, which go back into the group in the card's layer
    // order when editing stops. Closing, going to another card, sorting,
    // saving and deleting leave the mode first. 0 when the stack is not
    // open.
    bool StartEditingGroup(QVGroup* group);
    void StopEditingGroup();
    bool IsEditingGroup() const { return m_editedGroup != nullptr; }
    QVGroup* GetEditedGroup() const { return m_editedGroup; }
    // Background ids (333) or names (334), or shared group ids (406) or
    // names (407), one a line.
    bool ListBackgrounds(uint32_t property_id, QVStringRef& r_text) const;

    // The view: the scale factor and full-screen mode map the stack's own
    // rectangle to its window (on the display the headless screen reports).
    const QVStackView& GetView() const { return m_view; }
    bool IsEffectiveFullscreen() const { return m_view.fullscreen; }
    void SetFullscreen(bool fullscreen);
    void SetFullscreenMode(uint32_t mode);
    void SetScaleFactor(float scale);
    // Computes the view from the stack's rectangle: a new transform or
    // visible area redraws the stack (and a new transform reaches its cards
    // and controls); with the display constraint the window rectangle is
    // moved inside its display; then the window rectangle is set.
    void UpdateView(bool constrain_to_display = false);
    float GetDeviceScale() const { return m_view.device_scale; }
    void SetDeviceScale(float scale);

    // Window geometry (QVStackGeometry.cpp). A stack's rectangle set by a
    // script goes through the view to the window, at once or, while the
    // screen is locked, at the next redraw; the current card takes the new
    // size with "resizeStack".
    void SetRect(const QVRectangle& rect) override;
    void ViewTransformChanged() override;
    // A new window rectangle: kept, and given to the window now or, while
    // the screen is locked and the stack shown, when updates are flushed.
    void SetWindowRect(const QVRectangle& rect);
    void ApplyPendingWindowRect();
    // Applies a pending window rectangle before a redraw.
    void FlushPendingUpdates();
    // After the platform moved or resized the window: the view follows the
    // window's rectangle and the card its size.
    void SyncWindowRect(bool reshape);
    // The stack's rectangle from its window's; a move sends "moveStack" to
    // the current card when asked.
    void SyncRectFromWindow(bool send_message);
    // The current card takes the stack's content size; a change sends
    // "resizeStack" with the new and the old size.
    void SyncCardSize(uint16_t old_width, uint16_t old_height);
    // The current card always has the content size (the stack's width, its
    // height plus the vertical scroll): a card gone to or opened takes it,
    // redrawn when it changed.
    void UpdateCardRect();
    // Whether the card has the content size already (a move to a card
    // then asks for no update).
    bool HasContentSize(const QVObject& card) const
    {
        const QVRectangle& rect = card.GetRect();
        // Unscrolled, the content is the stack's own size: one test of both
        // sides for each move.
        if (m_verticalScroll == 0) {
            static_assert(offsetof(QVRectangle, height) == offsetof(QVRectangle, width) + 2);
            uint32_t card_size = 0;
            uint32_t stack_size = 0;
            memcpy(&card_size, &rect.width, sizeof card_size);
            memcpy(&stack_size, &m_rect.width, sizeof stack_size);
            return card_size == stack_size;
        }
        return rect.width == m_rect.width && rect.height == ContentHeight();
    }
    uint16_t ContentHeight() const
    {
        int32_t height = int32_t(m_rect.height) + m_verticalScroll;
        return uint16_t(height < 0 ? 0 : height > int32_t(UINT16_MAX) ? int32_t(UINT16_MAX) : height);
    }

    // The coordinate spaces: the stack's own (the card area), the view (the
    // window's content), device pixels and the screen. Mapped points are
    // clamped to 16 bits and truncated toward zero.
    QVGAffineTransform GetScrollTransform() const;
    QVGAffineTransform GetViewTransform() const;
    QVGAffineTransform GetDeviceTransform() const;
    QVGAffineTransform GetGlobalTransform() const;
    QVPoint StackToViewPoint(const QVPoint& point) const;
    QVPoint ViewToStackPoint(const QVPoint& point) const;
    QVPoint StackToGlobalPoint(const QVPoint& point) const;
    QVPoint GlobalToStackPoint(const QVPoint& point) const;
    // (0, 0, width, height plus the vertical scroll): the current card's
    // size.
    QVRectangle GetCardRect() const;

    // Stack fields kept by the record.
    QVStringRef GetTitle() const { return m_title; }
    void SetTitleValue(QVStringRef title);
    QVStringRef GetExternals() const { return m_externals; }
    // Replaces the externals text; a list already built stays until the
    // stack goes.
    void SetExternals(QVStringRef externals);
    // Builds the external list from the externals text when the stack has
    // none yet and loading externals is allowed; a list that would hold no
    // handler is not kept, so a later realising tries again.
    void LoadExternals();
    const QVExternalHandlerList* GetExternalList() const { return m_externalList; }
    QVNameRef GetMenubar() const { return m_menubar; }
    uint32_t GetIconId() const { return m_iconId; }
    uint16_t GetDecorations() const { return m_decorations; }
    uint32_t GetWindowShape() const { return m_windowShape; }
    uint16_t GetMinWidth() const { return m_minWidth; }
    uint16_t GetMinHeight() const { return m_minHeight; }
    uint16_t GetMaxWidth() const { return m_maxWidth; }
    uint16_t GetMaxHeight() const { return m_maxHeight; }
    void SetSizeLimits(
        uint16_t min_width, uint16_t min_height, uint16_t max_width, uint16_t max_height)
    {
        m_minWidth = min_width;
        m_minHeight = min_height;
        m_maxWidth = max_width;
        m_maxHeight = max_height;
    }
    uint32_t GetStackFileCount() const { return m_stackFileCount; }
    const QVStackFileEntry* GetStackFiles() const { return m_stackFiles; }
    // Replaces the stackFiles entries from lines "name,path".
    bool SetStackFilesFromText(QVStringRef text);
    bool CopyStackFilesText(QVStringRef& r_text) const;
    const QVStackLinkAttributes* GetLinkAttributes() const { return m_linkAttributes; }
    uint32_t GetExtraState() const { return m_extraState; }
    bool SetExtraState(bool set, uint32_t bits);
    int32_t GetVerticalScroll() const { return m_verticalScroll; }
    QVRectangle GetSavedRect() const { return m_savedRect; }

    // Adds one to the id counter and answers it.
    uint32_t NewObjectId();
    uint32_t GetIdCounter() const { return m_idCounter; }
    void SetIdCounter(uint32_t counter) { m_idCounter = counter; }

    uint32_t GetStackState() const { return m_stackState; }
    void SetStackStateBits(bool set, uint32_t bits);

    bool IsHCAddressing() const { return (m_flags & kQVStackFlagHCAddressing) != 0; }
    bool ShowsInvisibles() const;
    // One of the dispatcher's top-level stacks (not a substack).
    bool IsTopLevel() const;
    // The stack that owns a substack; null for a top-level stack.
    QVStack* GetOwnerStack() const;

    QVStringRef GetFileName() const { return m_fileName; }
    void SetFileNameValue(QVStringRef path);

    QVCard* GetCurrentCard() const { return m_currentCard; }
    void SetCurrentCard(QVCard* card) { m_currentCard = card; }
    // The rings the stack owns: cards and controls.
    QVListNode*& CardsRing() { return m_cards; }
    QVListNode*& ControlsRing() { return m_controls; }
    // The card with that id in the card ring, through the id cache first.
    QVCard* FindCardById(uint32_t id);
    // A control of the type (49 any control) with that id, through the id
    // cache first.
    QVObject* FindControlById(uint32_t type, uint32_t id);
    // The same lookup for any control, telling whether the id cache now
    // gives the control found for the id (it answered, or took it).
    QVObject* FindAnyControlById(uint32_t id, bool& r_cached);

    // The stack's listeners, told in the order they were added; the same
    // callback and user data are added once.
    void AddListener(QVStackListener callback, void* user_data);
    void RemoveListener(QVStackListener callback, void* user_data);
    // Tells every listener; the last one's answer (true without any).
    bool NotifyListeners(QVStackEvent event);

    // The object-id cache.
    void CacheObjectById(QVObject* object);
    void UncacheObjectById(QVObject* object);
    QVObject* FindCachedObjectById(uint32_t id);
    void FreeObjectIdCache();
    QVObjectIdCache* GetObjectIdCache() const { return m_idCache; }

private:
    static constexpr uint8_t kScriptOnlyBit = 1 << 1;

    QVStreamStatus ReadFields(QVByteStream* stream, uint32_t version);
    QVStreamStatus ReadObjects(QVByteStream* stream, uint32_t version);
    QVStreamStatus WriteFields(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version);
    void FreeStackFiles();
    void FreeLinkAttributes();
    // The end of DirtyRect and DirtyAll: what the view shows of the
    // rectangle (view coordinates, before the mask) joins the update region.
    void DirtyShown(QVRectangle shown, bool drop_tiles = true);
    // The open (or pre-open) messages to the current card; false when one
    // failed or the current card changed.
    bool SendOpenMessages(bool pre_open);
    void SendCloseMessages();
    // Waits for events while the stack stays open as a modal stack or sheet;
    // 0 when the user aborted (the stack is then closed).
    uint32_t RunModalLoop();
    // Sends the open messages after a card change; false when one failed or
    // the current card changed.
    bool SendCardOpenMessages(QVCard& target, QVCard* old_card);
    // The window's title is given up, to be made again (MarkTitleDirty).
    void ReleaseWindowTitle();
    QVCard* FindCardByIndex(uint32_t index) const;
    // The real cards, also while a group is edited.
    QVListNode* CardsForLookup() const { return m_editedGroup != nullptr ? m_savedCards : m_cards; }

    uint32_t m_idCounter { 1001 };
    uint32_t m_stackState { 0 };
    QVStringRef m_fileName { nullptr };
    QVCard* m_currentCard { nullptr };
    QVListNode* m_cards { nullptr };
    QVListNode* m_controls { nullptr };
    QVObjectIdCache* m_idCache { nullptr };
    QVListNode* m_substacks { nullptr };
    QVListNode* m_audioClips { nullptr };
    QVListNode* m_videoClips { nullptr };
    int32_t m_mode { 0 };
    QVStringRef m_title { nullptr };
    uint32_t m_iconId { 0 };
    uint32_t m_windowShape { 0 };
    uint16_t m_minWidth { 32 };
    uint16_t m_minHeight { 32 };
    uint16_t m_maxWidth { 65535 };
    uint16_t m_maxHeight { 65535 };
    uint16_t m_decorations { 0x21F };
    uint32_t m_stackFileCount { 0 };
    QVStackFileEntry* m_stackFiles { nullptr };
    QVStackLinkAttributes* m_linkAttributes { nullptr };
    QVStringRef m_externals { nullptr };
    QVExternalHandlerList* m_externalList { nullptr };
    // Set once the stack is realised (its window made, or tried for without
    // a user interface) and its externals loaded or tried.
    bool m_externalsRealised { false };
    QVNameRef m_menubar { nullptr };
    uint32_t m_extraState { 0 };
    int32_t m_verticalScroll { 0 };
    QVRectangle m_savedRect { 0, 0, 0, 0 };
    uint8_t m_stackBits { 0 };
    // The logical font table as the stack's file had it: written first again
    // so that the indices inside records kept unread stay right.
    QVStackLoadedFont* m_loadedFonts { nullptr };
    uint32_t m_loadedFontCount { 0 };
    uint32_t m_groupFilter { 0 };
    QVStackWindowRecord* m_window { nullptr };
    uint32_t m_cursor { kQVStackNoCursor };
    QVStackView m_view;
    QVGroup* m_editedGroup { nullptr };
    QVCard* m_savedCard { nullptr };
    // Whether the stack takes input events now: open and not closing.
    bool TakesInput() const;
    bool ActivateMnemonic(QVStringRef key);

    struct Mnemonic {
        QVStringRef key;
        QVObjectHandle button;
    };
    std::vector<Mnemonic> m_mnemonics;
    // Menu state: the scrolling-menu bit, the menu's natural height, how far
    // its controls are scrolled up (0 or negative), the band being held.
    struct MenuState {
        bool scrolling { false };
        int32_t natural_height { 0 };
        int32_t scroll_offset { 0 };
        int32_t item_offset { 0 };
        MenuScroll scroll_state { MenuScroll::None };
    };
    MenuState m_menu;
    IdleCallback m_idleCallback { nullptr };
    std::vector<QVObjectHandle> m_menuUsers;
    // The menu's scroll bands for a move at the point; true when a band
    // holds the mouse (the card then sees the move outside every control).
    bool TrackMenuScroll(int32_t x, int32_t y);
    QVStackInvisibles m_showInvisibles { QVStackInvisibles::FollowGlobal };
    bool m_deferScreenUpdates { false };
    QVStackTileCache* m_tileCache { nullptr };
    // The snapshot and the window mask, made on first use.
    QVStackDrawingState* m_drawing { nullptr };
    QVStackDrawingState* EnsureDrawingState();
    void FreeDrawingState();
    QVStringRef m_documentFilename { nullptr };
    QVListNode* m_savedCards { nullptr };
    QVListNode* m_savedControls { nullptr };
    bool m_scriptsProtected { false };
    struct Listener {
        QVStackListener callback;
        void* user_data;
    };
    std::vector<Listener> m_listeners;
};

constexpr uint32_t kQVObjectTypeAnyControl = 49;

// The stack that holds the object (the object itself for a stack), or null.
inline QVStack* QVStackOf(const QVObject& object)
{
    return static_cast<QVStack*>(object.GetStackObject());
}
