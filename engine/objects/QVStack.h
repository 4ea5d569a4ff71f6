// The stack object: its id counter, state bits, file name, cards, controls
// and substacks, its record in stack files, and opening and closing it
// (headless: the stack never has a window of its own here). The window, view
// and property parts of the stack come with the rest of the object tree.
#pragma once

#include "QVObject.h"

#include <stdint.h>

class QVCard;
struct QVObjectIdCache;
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
    kQVStackFlagMenubar = 1u << 17,
    kQVStackFlagCantModify = 1u << 18,
    kQVStackFlagDynamicPaths = 1u << 19,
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
    kQVStackStateIconified = 1u << 18,
    kQVStackStateClosing = 1u << 22,
    kQVStackStateDestroying = 1u << 24,
    kQVStackStateCharset = 1u << 28,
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
    kQVStackExtraSubstackOpenCount = 1u << 22,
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

class QVStack : public QVObject {
public:
    QVStack();
    ~QVStack() override;

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;
    QVObjectHandle GetStack() const override;

    // The stack record (tag 3) and, after it, the records of the substacks.
    // Save writes the tag, the record, the cards, controls and clips and then
    // every substack; 0 or the first failing stream status.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // Always 2: a stack is read only through ReadRecord.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version) override;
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

    // Opening and closing (headless: no window is made). OpenInMode answers 1
    // when the stack is open and usable, 0 when an open message stopped it.
    void Open() override;
    void Close() override;
    uint32_t OpenInMode(const QVRectangle& rect, uint32_t mode, QVStack* owner, int32_t position,
        int32_t alignment);
    uint32_t GetMode() const;
    uint32_t GetStyle() const { return m_flags & kQVStackFlagStyleMask; }
    bool IsCantModify() const { return (m_flags & kQVStackFlagCantModify) != 0; }
    // Queues a closed main stack with destroyStack for deletion.
    void ReleaseIfUnused();

    // Cards, controls and substacks the stack owns.
    uint32_t GetNextId() { return NewObjectId(); }
    void AddControl(QVObject* control);
    void RemoveControl(QVObject* control);
    // Appends a card read or made for the stack (no message); the first card
    // becomes the current card.
    void AppendCard(QVCard* card);
    void AppendSubstack(QVStack* substack);
    QVListNode*& SubstacksRing() { return m_substacks; }
    QVListNode*& AudioClipsRing() { return m_audioClips; }
    QVListNode*& VideoClipsRing() { return m_videoClips; }
    bool HasSubstacks() const { return m_substacks != nullptr; }
    uint32_t CountCards() const;
    // A new card cloned from nothing (no template card exists yet) with a new
    // id; it becomes the first card when the stack has none.
    QVCard* EnsureCard();
    // The substack open count: a stack with substacks counts opens without
    // opening or closing its object base.
    void BeginSubstackOpenCount(bool force);
    void EndSubstackOpenCount(bool force);

    // Stack fields kept by the record.
    QVStringRef GetTitle() const { return m_title; }
    void SetTitleValue(QVStringRef title);
    QVStringRef GetExternals() const { return m_externals; }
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
    // The open (or pre-open) messages to the current card; false when one
    // failed or the current card changed.
    bool SendOpenMessages(bool pre_open);
    void SendCloseMessages();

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
    QVNameRef m_menubar { nullptr };
    uint32_t m_extraState { 0 };
    int32_t m_verticalScroll { 0 };
    QVRectangle m_savedRect { 0, 0, 0, 0 };
    uint8_t m_stackBits { 0 };
    // The logical font table as the stack's file had it: written first again
    // so that the indices inside records kept unread stay right.
    QVStackLoadedFont* m_loadedFonts { nullptr };
    uint32_t m_loadedFontCount { 0 };
};

constexpr uint32_t kQVObjectTypeAnyControl = 49;

// The stack that holds the object (the object itself for a stack), or null.
inline QVStack* QVStackOf(const QVObject& object)
{
    return static_cast<QVStack*>(object.GetStackObject());
}
