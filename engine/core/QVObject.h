// QVObject: the base of every stack, card, group, control, clip, the
// dispatcher and the styled-text carrier. It holds what they all share
// (identity, flags, rectangle, colour and pattern slots, script, custom
// property sets, font attributes, theme, behaviour, the weak-reference cell,
// the deletion-pool link, the native layer) and fixes the table of 123
// virtual operations that every object class fills, in the order below.
#pragma once

#include "QVColor.h"
#include "QVDeletedObjectPool.h"
#include "QVDirectGlobal.h"
#include "QVExecStatus.h"
#include "QVListNode.h"
#include "QVObjectHandle.h"
#include "QVRectangle.h"

#include "QVBase.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdint.h>
#include <string.h>

class QVByteStream;
class QVDeletedObjectPool;
class QVExecContext;
class QVFont;
class QVNativeLayer;
class QVObjectInputStream;
class QVObjectOutputStream;
class QVObjectProxy;
class QVObjectVisitor;
class QVParameter;
class QVParentScript;
class QVParentScriptUse;
class QVPropertySet;
class QVRecordReader;
class QVScriptHandler;
class QVScriptHandlerList;
class QVStack;
struct QVExecValue;
struct QVGImage;
struct QVPattern;
struct QVMessageSetup;
struct QVPropertyTable;
struct QVUndoRecord;

typedef uint32_t QVStreamStatus;

// The message being handled whose setup waits until something runs that
// could see it (the message path's own); null when none waits.
extern QVMessageSetup* g_waitingMessageSetup QV_DIRECT_GLOBAL;

// The longest name an object read from a stack file keeps as bytes until it
// is asked for.
constexpr uint32_t kQVObjectPendingNameLimit = 15;
// The room kept for those bytes: a whole word, which a loader copies at once.
constexpr uint32_t kQVObjectPendingNameRoom = 16;
static_assert(kQVObjectPendingNameLimit <= kQVObjectPendingNameRoom);
// How a record's name is read: kept as its bytes until it is asked for when
// it is short ASCII, or made at once (a stack's: stacks are found by name
// through the name table itself).
enum class QVObjectNameReading : uint8_t { Deferred, AtOnce };
// What an object a record is read into may hold already: one the loader has
// just made holds no name, colours or patterns to let go of.
enum class QVObjectLoadTarget : uint8_t { New, Any };

// Whether a message makes the receiver's stack the default stack (and the
// receiver the target) while it runs.
enum class QVMessageDefaults : uint8_t { Keep, Change };
// Where a message comes from. An engine event reports its own errors; a
// message sent by a script, a pending message or the debugger leaves them to
// the sender, reaches a disabled object and may keep a default stack that
// its handler changed.
enum class QVMessageOrigin : uint8_t { Event, Sent };
// Whether an engine event still reaches an object that is disabled.
enum class QVMessageDelivery : uint8_t { Normal, Forced };
// Whether a script that does not compile sends "scriptParsingError" to its
// object, or its errors are dropped.
enum class QVScriptErrorReport : uint8_t { Quiet, Report };
// Whether a script compiled already is compiled again.
enum class QVScriptRecompile : uint8_t { IfNeeded, Always };

// Object type codes (the chunk types of the script engine).
enum : uint32_t {
    kQVObjectTypeNone = 0,
    kQVObjectTypeStack = 41,
    kQVObjectTypeAudioClip = 43,
    kQVObjectTypeVideoClip = 44,
    kQVObjectTypeCard = 46,
    kQVObjectTypeGroup = 48,
    kQVObjectTypeButton = 50,
    kQVObjectTypeScrollbar = 52,
    kQVObjectTypePlayer = 53,
    kQVObjectTypeImage = 54,
    kQVObjectTypeGraphic = 55,
    kQVObjectTypeEps = 56,
    kQVObjectTypeMagnifier = 57,
    kQVObjectTypeColorPalette = 58,
    kQVObjectTypeWidget = 59,
    kQVObjectTypeField = 60,
};

// Bits of the persistent flag word that the base knows.
enum : uint32_t {
    kQVObjectFlagFontPair = 0x08,
    kQVObjectFlagHasScript = 0x10,
    kQVObjectFlagShowBorder = 0x20,
    kQVObjectFlagOpaque = 0x40,
    kQVObjectFlagShadow = 0x80,
    kQVObjectFlagThreeD = 0x100,
    kQVObjectFlagAlignment = 0x600,
    kQVObjectFlagVisible = 0x800,
    kQVObjectFlagDisabled = 0x1000,
    kQVObjectFlagTraversalOn = 0x2000,
    kQVObjectFlagSharedGroup = 0x40000000,
    kQVObjectFlagLockLocation = 0x8000000,
    kQVObjectFlagsDefault = 0x960,
};

// Run-time state flags (never saved).
enum : uint32_t {
    kQVObjectStateMessagesBlocked = 1u << 0,
    kQVObjectStateSelected = 1u << 3,
    kQVObjectStateKeyFocus = 1u << 4,
    kQVObjectStateMouseDownInMenu = 1u << 5,
    kQVObjectStateMouseFocusRefresh = 1u << 30,
    kQVObjectStateMenuOpen = 1u << 31,
};

enum : uint8_t {
    kQVLookFlagCantSelect = 1 << 0,
    kQVLookFlagKept = 1 << 1,
    kQVLookFlagFocusBorderHidden = 1 << 2,
};

enum : uint8_t {
    kQVFontFlagOwnFont = 1 << 0,
    kQVFontFlagOwnStyle = 1 << 1,
    kQVFontFlagOwnSize = 1 << 2,
    kQVFontFlagsOwnAny = 0x07,
    kQVFontFlagUnicode = 1 << 6,
    kQVFontFlagInheritsUnicode = 1 << 7,
};

// An object's theme; none takes the owners', and the native one when no
// owner sets one either.
enum QVObjectTheme : uint32_t {
    kQVObjectThemeNone = 0,
    kQVObjectThemeNative = 1,
    kQVObjectThemeLegacy = 2,
};

enum : uint8_t {
    kQVChangeFlagTracking = 1 << 0,
    kQVChangeFlagKinds = 0x7E,
    kQVChangeFlagIdCached = 1 << 7,
};

enum : uint8_t {
    kQVMiscFlagCopied = 1 << 0,
    kQVMiscFlagUsedAsBehavior = 1 << 1,
    kQVMiscFlagPoolSuspended = 1 << 2,
    // The object's references were removed: no weak-reference cell is made
    // for it until EnsureProxy gives it one again.
    kQVMiscFlagReferencesRemoved = 1 << 3,
    // The object is a stack: the first one among an object and its owners
    // is its stack, found without a virtual call for each owner (every
    // message asks).
    kQVMiscFlagStack = 1 << 4,
    // The object is a group: a card's walks over its layers tell its groups
    // without a virtual call for each control.
    kQVMiscFlagGroup = 1 << 5,
    // An opening object of this kind (a card, whose font serves only the
    // controls it shows; a stack and the dispatcher, whose fonts serve the
    // objects under them; a player, whose bar draws no text) maps its font
    // when it is first asked for it, not as it opens: a move to a card whose
    // controls are open already maps none, and a run that lays out no text
    // maps no font at all.
    kQVMiscFlagFontOnDemand = 1 << 6,
    // The open object's font is still to be mapped (see GetFont).
    kQVMiscFlagFontPending = 1 << 7,
};

// What an object's class does (set by its constructor, kept by copies).
enum : uint8_t {
    // The object's class handles a message only by passing it along its
    // path (its own script, its backgrounds, its owner), setting up the
    // message before anything runs: a message waiting to be set up may
    // reach it as it is. A class whose Handle does work of its own leaves
    // the flag off, and is reached only after the setup.
    kQVClassFlagPathOnly = 1 << 0,
    // Off the dynamic path, the class's Handle is the message path's own
    // handling: the object's script, then its owner. A subclass whose Handle
    // does more clears it, or an empty handler would answer past it.
    kQVClassFlagHandlesOnPath = 1 << 1,
    // The object is a card: with nothing to run, it hands a message
    // straight to its owner unless a background group is in the way.
    kQVClassFlagCard = 1 << 2,
};

// Colour and pattern slots.
enum : uint32_t {
    kQVColorSlotForeground = 0,
    kQVColorSlotBackground,
    kQVColorSlotHilite,
    kQVColorSlotBorder,
    kQVColorSlotTop,
    kQVColorSlotBottom,
    kQVColorSlotShadow,
    kQVColorSlotFocus,
    kQVColorSlotCount,
};

// Name forms: the property ids of the name and id variants.
enum : uint32_t {
    kQVNameFormName = 216,
    kQVNameFormShortName = 217,
    kQVNameFormAbbreviatedName = 218,
    kQVNameFormLongName = 219,
    kQVNameFormId = 220,
    kQVNameFormShortId = 221,
    kQVNameFormAbbreviatedId = 222,
    kQVNameFormLongId = 223,
    kQVNameFormLongNameWithoutFile = 742,
};

// The handler bits: what the compiled script responds to, and the mark of
// a script that failed to parse.
enum : uint8_t {
    kQVHandlerBitIdle = 1 << 0,
    kQVHandlerBitMouseWithin = 1 << 1,
    kQVHandlerBitMouseStillDown = 1 << 2,
    kQVHandlerBitParseFailed = 1 << 3,
    kQVHandlerBitOpenControl = 1 << 4,
    kQVHandlerBitPreOpenControl = 1 << 5,
    kQVHandlerBitResizeControl = 1 << 6,
    kQVHandlerBitCloseControl = 1 << 7,
};

// Handler kinds of a message.
enum QVHandlerKind : uint32_t {
    kQVHandlerKindMessage = 1,
    kQVHandlerKindFunction = 2,
    kQVHandlerKindGetProp = 3,
    kQVHandlerKindSetProp = 4,
    kQVHandlerKindBefore = 5,
    kQVHandlerKindAfter = 6,
};

// A colour as a property sets it: the colour with the name it was given
// (null when it was given as numbers).
struct QVNamedColor {
    QVColor color;
    QVStringRef name;
};

// The "shadow" property: a flag or an offset.
struct QVObjectShadow {
    bool is_flag;
    int16_t value;
};

// A pattern slot's stored id as scripts read it: the built-in patterns are
// kept above the image ids of the same numbers.
uint32_t QVObjectPatternIdForScript(uint32_t stored);

// Caches of upper layers that depend on some flag bits of objects (which
// groups a card passes messages to) name those bits here; every change of a
// watched bit of an object with an owner through SetFlag, ChangeFlag or
// SetFlagsValue advances the count, so a cache stamped with an older count
// is stale. The count starts at 1: a stamp of 0 never matches.
// Inline: every card made registers its bits.
extern QV_DIRECT_GLOBAL uint32_t g_objectWatchedFlags;
inline void QVObjectWatchFlags(uint32_t bits)
{
    g_objectWatchedFlags |= bits;
}
// Inline: the cards compare their stamp with it on every message.
extern QV_DIRECT_GLOBAL uint64_t g_objectWatchedFlagChanges;
inline uint64_t QVObjectWatchedFlagChanges()
{
    return g_objectWatchedFlagChanges;
}

// Caches of upper layers that depend on which handlers objects have (the
// control messages a card's groups take) compare a stamp with this count,
// advanced whenever an object's script is replaced or marked for a
// recompile and whenever an object is destroyed: each can change what a
// handler lookup finds without any compiled handler list changing. It
// starts at 1: a stamp of 0 never matches.
extern QV_DIRECT_GLOBAL uint64_t g_objectScriptChanges;

// What else an object's deletion must tell, as bits of one word, so that a
// deletion with nothing to tell reads one word: an open socket (whose
// messages may go to the object) and an object's index of its property
// sets. The socket table and the property sets keep their bits.
enum : uint32_t {
    kQVObjectDeletionWatchSockets = 1u << 0,
    kQVObjectDeletionWatchPropertySetIndexes = 1u << 1,
};
extern QV_DIRECT_GLOBAL uint32_t g_objectDeletionWatches;
inline void QVObjectSetDeletionWatch(uint32_t bit, bool watching)
{
    if (watching)
        g_objectDeletionWatches |= bit;
    else
        g_objectDeletionWatches &= ~bit;
}

struct QVObjectFontAttributes {
    QVNameRef text_font;
    int16_t text_style;
    int16_t text_size;
};

// What few objects have, kept apart so that the many that have none of it
// are smaller (a group of a stack file fits four cache lines): the tooltip,
// the native layer, and the theme and its class. Made on first need (null
// until then, which reads as none of them), owned, and kept until the object
// goes.
struct QVObjectRareFields {
    QVStringRef tooltip { nullptr };
    QVNativeLayer* native_layer { nullptr };
    uint32_t theme { 0 };
    uint32_t theme_class { 0 };
};

struct QVObjectPatternSlot {
    uint32_t image_id;
    QVPattern* pattern;
};

// A shape's own pixels: 32-bit words with the alpha in the top byte, whose
// first pixel is at the origin (stack coordinates), the scale pixels to a
// unit (0 read as 1).
struct QVObjectShapeMask {
    const void* pixels;
    uint32_t width;
    uint32_t height;
    uint32_t stride;
    int16_t x;
    int16_t y;
    float scale;
};

// The shape an object presents to hit tests and intersection: nothing, an
// opaque rectangle, a mask, or the object's rectangle whose pixels are
// found by drawing it.
struct QVObjectShape {
    uint32_t kind;
    QVRectangle rectangle;
    QVObjectShapeMask mask;
};

constexpr uint32_t kQVObjectShapeEmpty = 0;
constexpr uint32_t kQVObjectShapeOpaque = 1;
constexpr uint32_t kQVObjectShapeMask = 2;
constexpr uint32_t kQVObjectShapeRectangle = 3;

// What a snapshot of one object draws: the area within an optional clip, an
// optional output size the area is stretched to, the pixels per unit, and
// whether a control's bitmap effects are drawn too.
enum class QVSnapshotEffects : uint8_t { Without, With };
struct QVSnapshotSize {
    uint32_t width;
    uint32_t height;
};
struct QVSnapshotRequest {
    const QVRectangle* clip;
    const QVSnapshotSize* size;
    float scale;
    QVSnapshotEffects effects;
};

// Added to x and y of every rectangle an object record writes: the stack
// writer resets it, a group adds its scroll while writing its children.
extern QVPoint g_objectSaveOffset;
// The font index that the last stack record read named; the stack reader
// applies it once the stack's font table is read.
extern uint32_t g_stackRecordFontIndex;

namespace QVPlainRecord {

// The fields of a plain record (QVObjectPlainRecord.h) as a loader reads
// them in place, before it makes the object they describe.
struct Fields {
    uint32_t id;
    uint32_t flags;
    // The rectangle's bytes as the rectangle holds them, as one word.
    uint64_t rect;
    uint32_t name_count;
    // The name's bytes, then the record's that follow them: taken before
    // the object is made, so that nothing read from the file is read
    // between the object's stores.
    char name[kQVObjectPendingNameRoom];
};
static_assert(sizeof(QVRectangle) == sizeof(uint64_t));

// What a loader gives every object it makes from a plain record: the
// owner, which holds the object in a ring it deletes, the deleted-object
// pool it joins and the font flags it starts with. The same for a whole run
// of objects, so the loader finds them once.
struct Place {
    QVObject* parent;
    QVDeletedObjectPool* pool;
    uint8_t font_flags;
};

} // namespace QVPlainRecord

// An object's link to its owner. An object in one of the rings its owner
// deletes with itself (a group's children, a stack's cards) goes before the
// owner does, so its link points at the owner directly, with no cell: a
// stack file's load links thousands of objects so, and most of their owners
// are never named by a handle. Any other link is a weak handle through the
// owner's cell (the low bit set), which reads null once the owner is gone:
// an object that leaves its owner's ring and may outlive it (deleted into an
// undo record or a deletion pool, handed to another ring) takes that form
// first. Either form reads null while the owner's references are removed.
class QVParentLink {
public:
    QVParentLink() = default;
    // The direct link of an object made into its owner's ring.
    explicit QVParentLink(QVObject* owner)
        : m_bits(reinterpret_cast<uintptr_t>(owner))
    {
    }
    QVParentLink(const QVParentLink&) = delete;
    QVParentLink& operator=(const QVParentLink&) = delete;
    ~QVParentLink()
    {
        if ((m_bits & kThroughCell) != 0) Cell()->Release();
    }

    // The owner; null for none, once the owner is gone, and while its
    // references are removed.
    inline QVObject* GetObject() const;
    bool IsValid() const { return GetObject() != nullptr; }
    // The weak form tested first: most links that are asked are weak.
    bool IsDirect() const { return (m_bits & kThroughCell) == 0 && m_bits != 0; }
    bool IsWeak() const { return (m_bits & kThroughCell) != 0; }
    // A weak link through the cell (none for null), which it retains; the
    // cell it held is released after.
    void SetCell(QVObjectProxy* proxy)
    {
        const uintptr_t held = m_bits;
        if (proxy != nullptr) {
            const uintptr_t bits = reinterpret_cast<uintptr_t>(proxy) | kThroughCell;
            if (bits == held) return;
            proxy->Retain();
            m_bits = bits;
        } else
            m_bits = 0;
        if ((held & kThroughCell) != 0)
            reinterpret_cast<QVObjectProxy*>(held - kThroughCell)->Release();
    }
    // A direct link to an owner that holds the object in a ring it deletes.
    void SetDirect(QVObject* owner)
    {
        Drop();
        m_bits = reinterpret_cast<uintptr_t>(owner);
    }
    // A direct link turned into a weak one through the owner's cell (made
    // now if the owner has none; none while its references are removed), so
    // that the object may outlive its owner. The turning is out of line: a
    // deletion asks for it of every object, and most links are weak already.
    void MakeWeak()
    {
        if (IsDirect()) [[unlikely]]
            TurnWeak();
    }

private:
    static constexpr uintptr_t kThroughCell = 1;

    void TurnWeak();
    static_assert(alignof(QVObjectProxy) > kThroughCell);

    QVObjectProxy* Cell() const { return reinterpret_cast<QVObjectProxy*>(m_bits - kThroughCell); }
    void Drop()
    {
        if ((m_bits & kThroughCell) != 0) Cell()->Release();
        m_bits = 0;
    }

    uintptr_t m_bits { 0 };
};

class QVObject : public QVListNode {
public:
    QVObject()
        : QVObject(kQVObjectFlagsDefault)
    {
    }
    QVObject(const QVObject& other);
    QVObject& operator=(const QVObject&) = delete;

    // 1-2: the list node's operations.
    [[gnu::always_inline]] inline ~QVObject() override;
    void ForgetObject(QVObject* object) override;
    // 3-9: identity, tables, visiting.
    virtual uint32_t GetType() const;
    virtual const char* GetTypeString() const;
    virtual const QVPropertyTable* GetPropertyTable() const;
    virtual const QVPropertyTable* GetSecondaryPropertyTable() const;
    virtual bool Visit(uint32_t options, uint32_t part, QVObjectVisitor& visitor);
    virtual bool Accept(QVObjectVisitor& visitor) = 0;
    virtual bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor);
    // 10-13: the stack-file record.
    virtual QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version);
    virtual QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version);
    // A record is read through the reader of the records around it, which
    // every class hands on to its parts and children, so that a file read
    // into memory is read in place from its first record to its last.
    virtual QVStreamStatus Load(QVRecordReader& reader, uint32_t version);
    // The same from the stream's position, through a reader of its own.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version);
    virtual QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length);
    // 14-15
    virtual void Open();
    virtual void Close();
    // Open's work, inline for a subclass's Open: a card that a move shows.
    inline void OpenOwn();
    // Close's work when the last open count goes, for a subclass's Close
    // that counts down itself: a card that a move leaves.
    void CloseLastCount();
    // 16-30: focus, keys, mouse, timers.
    virtual void FocusIn();
    virtual bool FocusNext();
    virtual bool FocusPrevious();
    virtual void FocusOut();
    virtual bool KeyDown(QVStringRef text, uint32_t key);
    virtual bool KeyUp(QVStringRef text, uint32_t key);
    virtual bool MouseMove(int32_t x, int32_t y);
    virtual bool TakeMouseFocus();
    virtual void MouseLeave();
    virtual void DragStart();
    virtual bool MouseDown(uint32_t button);
    virtual bool MouseUp(uint32_t button, bool release);
    virtual bool MouseDoubleDown(uint32_t button);
    virtual bool MouseDoubleUp(uint32_t button);
    virtual QVExecStatus Timer(QVNameRef message, QVParameter* parameters);
    // 31-40: geometry, selection, editing, references.
    virtual uint32_t GetFocusBorderWidth() const;
    virtual void SetRect(const QVRectangle& rect);
    virtual void Select();
    virtual void Deselect();
    virtual bool Delete();
    virtual void Paste();
    virtual void Undo(QVUndoRecord* record);
    virtual void FreeUndo(QVUndoRecord* record);
    virtual void RemoveReferences();
    // The stack the object is in: itself for a stack, else the first stack
    // among its owners; the default stack for an object no stack holds.
    virtual QVObjectHandle GetStack() const;
    // The same found by the stack flag without a call or a reference; null
    // for an object no stack holds.
    const QVObject* FindOwnStack() const
    {
        const QVObject* walk = this;
        while ((walk->m_miscFlags & kQVMiscFlagStack) == 0) {
            walk = walk->m_parent.GetObject();
            if (walk == nullptr) return nullptr;
        }
        return walk;
    }
    // 41-43
    virtual QVExecStatus Handle(
        QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object);
    virtual void CloseMenu(bool kill, bool reopen);
    // Opens a stack as this object's menu: the object then takes the mouse
    // and keys for it until it closes. False, changing nothing, when a menu
    // is open already.
    // A key while this object's menu is open: Escape closes it; space,
    // Return and Enter pick the menu's highlighted item, a mnemonic its
    // item, each closing the menu and clicking this object. False for a key
    // the menu does not take.
    bool OpenMenuTakesKey(QVStringRef text, uint32_t key);
    bool OpenMenu(QVObject& menu);
    // The object whose menu OpenMenu opened, while it is open, and that menu.
    static QVObject* GetMenuOpener();
    static QVObject* GetOpenMenu();
    virtual void ParentPropertyChanged();
    // 44-53: forwarded to the native layer.
    virtual void ToolChanged(uint32_t tool);
    virtual void LayerChanged();
    virtual void VisibilityChanged(bool visible);
    virtual void GeometryChanged(const QVRectangle& rect);
    virtual void ViewportGeometryChanged(const QVRectangle& rect);
    virtual void ViewTransformChanged();
    virtual void DidOpen();
    virtual void WillClose();
    virtual void AttachWindow();
    virtual void DetachWindow();
    // 54-60: shapes, fonts, properties.
    virtual bool LockShape(QVObjectShape& r_shape);
    virtual void UnlockShape(QVObjectShape& shape);
    virtual bool RecomputeFonts(QVFont* parent_font, bool force);
    // A built-in property through the class's tables: the key (null or empty
    // for none) selects the array form. False after error 348 (no getter) or
    // 361 (no setter), recorded without a position, or when the accessor
    // failed; the incoming value is consumed.
    virtual bool GetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
        bool effective, QVExecValue& r_value);
    virtual bool SetProp(QVExecContext& context, uint32_t part, uint32_t property, QVNameRef key,
        bool effective, QVExecValue& x_value);
    // A custom property by set and property name (the empty set name is the
    // default set), offered first to the scripts as a "getprop" or "setprop"
    // message; the incoming value is consumed.
    virtual bool GetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
        QVNameRef property, QVExecValue& r_value);
    virtual bool SetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
        QVNameRef property, QVExecValue& value);
    // 61-70: children, layers, deletion, versions.
    virtual QVRectangle GetRectangle(bool effective) const;
    virtual void RelayerChild(QVObject* child, QVObject* before);
    virtual void RemoveChild(QVObject* child);
    virtual void InsertChild(QVObject* child, QVObject* before);
    virtual QVRectangle MapRectangleToLayer(const QVRectangle& rect) const;
    virtual bool ResolveBehavior();
    virtual void ScheduleDeletionUnlessKept(bool keep);
    virtual bool CheckDeletable();
    virtual bool ImageChanged(QVObject* image, bool deleting);
    virtual uint32_t GetMinimumFileVersion() const;
    // 71-120: the property setters.
    virtual void SetId(QVExecContext& context, uint32_t part, uint32_t id);
    virtual void SetName(QVExecContext& context, uint32_t part, QVNameRef name);
    virtual void SetForegroundPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetBackgroundPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetHilitePixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetBorderPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetTopPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetBottomPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetShadowPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetFocusPixel(QVExecContext& context, uint32_t part, uint32_t pixel);
    virtual void SetForegroundColor(
        QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetBackgroundColor(
        QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetHiliteColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetBorderColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetTopColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetBottomColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetShadowColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetFocusColor(QVExecContext& context, uint32_t part, const QVNamedColor& color);
    virtual void SetForegroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetBackgroundPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetHilitePattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetBorderPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetTopPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetBottomPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetShadowPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetFocusPattern(QVExecContext& context, uint32_t part, const uint32_t* id);
    virtual void SetTextHeight(QVExecContext& context, uint32_t part, const uint32_t* height);
    virtual void SetTextFont(QVExecContext& context, uint32_t part, QVStringRef font);
    virtual void SetTextSize(QVExecContext& context, uint32_t part, const uint32_t* size);
    virtual void SetTextStyle(QVExecContext& context, uint32_t part, const uint16_t* style);
    virtual void SetShowBorder(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetShowFocusBorder(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetBorderWidth(QVExecContext& context, uint32_t part, uint32_t width);
    virtual void SetOpaque(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetShadow(QVExecContext& context, uint32_t part, const QVObjectShadow& setting);
    virtual void SetThreeD(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetVisible(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetInvisible(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetEnabled(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetDisabled(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetInk(QVExecContext& context, uint32_t part, uint32_t ink);
    virtual void SetCantSelect(QVExecContext& context, uint32_t part, bool setting);
    virtual void SetBlendLevel(QVExecContext& context, uint32_t part, uint32_t level);
    virtual void SetWidth(QVExecContext& context, uint32_t part, uint32_t width);
    virtual void SetEffectiveWidth(QVExecContext& context, uint32_t part, uint32_t width);
    virtual void SetHeight(QVExecContext& context, uint32_t part, uint32_t height);
    virtual void SetEffectiveHeight(QVExecContext& context, uint32_t part, uint32_t height);
    virtual void SetRectangle(QVExecContext& context, uint32_t part, const QVRectangle& rect);
    virtual void SetEffectiveRectangle(
        QVExecContext& context, uint32_t part, const QVRectangle& rect);
    virtual void SetTheme(QVExecContext& context, uint32_t part, uint32_t theme);
    // 121-123: theme queries.
    virtual uint32_t GetThemeClass() const;
    virtual uint32_t GetThemeQuery() const;
    virtual uint32_t GetThemeState() const;
    // Past the table of operations above (whose order is fixed):
    // After a property setter changed how the object looks: an open control
    // redraws itself (its rectangle grown by outset); other objects do
    // nothing.
    virtual void RedrawIfOpen(int32_t outset = 0);
    // After the blend level changed: a control composited as a layer of its
    // own is only composited again; any other redraws.
    virtual void BlendLevelChanged();

    // Open and close nest by count; only 0 -> 1 and 1 -> 0 act.
    int32_t GetOpenCount() const { return m_openCount; }
    bool IsOpen() const { return m_openCount > 0; }

    uint32_t GetId() const { return m_id; }
    // Stores the id without the setter's checks; a cached object leaves the
    // id cache first, which keys it by the id it had.
    void SetIdValue(uint32_t id)
    {
        if (id != m_id && (m_changeFlags & kQVChangeFlagIdCached) != 0) UncacheId();
        m_id = id;
    }
    QVObject* GetParent() const { return m_parent.GetObject(); }
    // A weak link to the owner, through its cell. Inline: a stack file's
    // load attaches every object it reads.
    void SetParent(QVObject* parent)
    {
        m_parent.SetCell(parent != nullptr ? parent->GetProxy() : nullptr);
    }
    // The direct link of an object the loader has just made, which goes
    // into a ring of 'parent' that 'parent' deletes with itself (the
    // loader deletes it first when it fails).
    void SetParentOfNew(QVObject& parent) { m_parent.SetDirect(&parent); }
    // The object leaves its owner's ring and may outlive the owner: its
    // link becomes a weak one (see QVParentLink).
    void MakeParentLinkWeak() { m_parent.MakeWeak(); }
    // A fresh object holds no name, script or tooltip of its own (null
    // members, read as the empty constants), so making one takes no
    // reference on the shared constants.
    QVNameRef GetName() const
    {
        if (m_pendingNameLength != 0) return MakePendingName();
        return m_name != nullptr ? m_name : kQVEmptyName;
    }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetStateFlags() const { return m_stateFlags; }
    uint8_t GetLookFlags() const { return m_lookFlags; }
    uint8_t GetChangeFlags() const { return m_changeFlags; }
    uint8_t GetMiscFlags() const { return m_miscFlags; }
    uint8_t GetClassFlags() const { return m_classFlags; }
    // No script, compiled or to compile, and no behaviour: no message can
    // run anything here. A script read from a file or never set is null,
    // tested first; a cleared one is the shared empty string.
    bool HasNothingToRun() const
    {
        return m_behavior == nullptr && m_handlerList == nullptr
            && (m_script == nullptr || m_script == kQVEmptyString);
    }
    uint8_t GetFontFlags() const { return m_fontFlags; }
    uint8_t GetBorderWidthValue() const { return m_borderWidth; }
    int8_t GetShadowOffset() const { return m_shadowOffset; }
    uint8_t GetInkValue() const { return m_ink; }
    // Opacity in percent: 100 minus the script's blend level.
    uint8_t GetBlendLevelByte() const { return m_blendLevel; }
    uint16_t GetTextHeightValue() const { return m_textHeight; }
    uint16_t GetAltId() const { return m_altId; }
    uint32_t GetThemeValue() const { return m_rare != nullptr ? m_rare->theme : 0; }
    QVStringRef GetScript() const { return m_script != nullptr ? m_script : kQVEmptyString; }
    QVStringRef GetTooltip() const
    {
        return m_rare != nullptr && m_rare->tooltip != nullptr ? m_rare->tooltip : kQVEmptyString;
    }
    int32_t GetScriptDepth() const { return m_scriptDepth; }
    void SetScriptDepth(int32_t depth) { m_scriptDepth = depth; }
    QVScriptHandlerList* GetHandlerList() const { return m_handlerList; }
    void SetHandlerList(QVScriptHandlerList* list) { m_handlerList = list; }
    // An open object that maps its font on demand maps it here first.
    QVFont* GetFont() const
    {
        if ((m_miscFlags & kQVMiscFlagFontPending) != 0) return const_cast<QVObject*>(this)->MapPendingFont();
        return m_font;
    }
    const QVObjectFontAttributes* GetFontAttributes() const { return m_fontAttributes; }
    uint16_t GetColorMask() const { return m_colorMask; }
    uint16_t GetColorCount() const { return m_colorCount; }
    uint16_t GetPatternCount() const { return m_patternCount; }
    const QVColor* GetColors() const { return m_colors; }
    const QVStringRef* GetColorNames() const { return m_colorNames; }
    QVObjectPatternSlot* GetPatterns() const { return m_patterns; }
    // The object's weak-reference cell, made when a handle or a cache first
    // asks for one (most objects a stack file holds are never named by a
    // handle); null once the object's references were removed, or when
    // memory runs out.
    QVObjectProxy* GetProxy() const { return m_proxy != nullptr ? m_proxy : MakeProxy(); }
    QVParentScriptUse* GetBehavior() const { return m_behavior; }
    void SetBehavior(QVParentScriptUse* use) { m_behavior = use; }
    QVPropertySet* GetPropertySets() const { return m_propertySets; }

    bool HasName(QVNameRef name) const;
    void SetNameValue(QVNameRef name);
    bool SetNameFromCString(const char* chars);
    bool ChangeFlag(bool set, uint32_t bits);
    bool ChangeStateFlag(bool set, uint8_t bits);
    bool ChangeExtraFlag(bool set, uint32_t bits);
    void SetFlag(bool set, uint32_t bits);
    // SetFlag with the choice named at the call site.
    void SetFlagOn(uint32_t bits) { SetFlag(true, bits); }
    void SetFlagOff(uint32_t bits) { SetFlag(false, bits); }
    void SetStateFlag(bool set, uint8_t bits);
    void SetExtraFlag(bool set, uint32_t bits);
    void SetChangeFlag(bool set, uint8_t bits);
    void SetMiscFlag(bool set, uint8_t bits);
    void AllowMessages(bool allow);
    QVRectangle GetRect() const { return m_rect; }
    void ChangeRect(const QVRectangle& rect);
    QVNativeLayer* GetNativeLayer() const
    {
        return m_rare != nullptr ? m_rare->native_layer : nullptr;
    }
    bool IsVisible(bool effective) const;
    bool IsSelectable(bool own_only) const;
    bool StackShowsInvisibles() const;
    QVObject* GetCard(uint32_t id) const;
    void NoteChange(uint8_t kind);
    void MarkStackEdited(uint32_t property_id);
    bool GetNativeView(void*& r_view) const;
    bool GetColorSlot(uint32_t slot, uint32_t& r_position) const;
    // False when memory runs out.
    bool AddColorSlot(uint32_t slot, uint32_t& r_position);
    void RemoveColorSlot(uint32_t slot, uint32_t position);
    bool GetPatternSlot(uint32_t slot, uint32_t& r_position) const;
    bool AddPatternSlot(uint32_t slot, uint32_t& r_position);
    void RemovePatternSlot(uint32_t slot, uint32_t position);
    void SetScriptValue(QVStringRef script);
    // Null or empty for none; false, nothing changed, when memory runs out.
    bool SetTooltipValue(QVStringRef tooltip);
    QVParentScript* GetBehaviorParentScript() const;
    bool SetBehaviorReference(uint32_t id, QVNameRef stack_name);
    // Makes the button or stack this object's behaviour, bound at once with
    // its chain, and rebuilds the chains of this object's own users; false
    // when memory runs out. ClearBehavior drops the behaviour.
    bool SetBehaviorObject(QVObject& behavior);
    void ClearBehavior();
    // Replaces the object's native layer by a new one over the view (none
    // when create is false), told the object's state; false when the
    // platform makes none.
    bool SetNativeLayer(bool create, void* view = nullptr);
    // A layer over the given view in place of the present one (none for a
    // null view); false, nothing changed, when no layer can be made.
    bool SetNativeLayerOverView(void* view);
    // The name or id in one of the name forms; false for any other form or
    // when memory runs out.

    // The message path: the entry every engine event and script message goes
    // through, the object's own handling step and script execution.
    QVExecStatus Message(QVNameRef name, QVParameter* parameters, QVMessageDefaults defaults,
        QVMessageOrigin origin, QVMessageDelivery delivery);
    QVExecStatus MessageWithValue(QVNameRef name, QVValueRef value);
    QVExecStatus MessageWithInteger(QVNameRef name, int32_t value);
    QVExecStatus HandleSelf(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    // The object base's Handle, inline for the classes whose own Handle
    // ends in it.
    QVExecStatus HandleOnPath(QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
        QVObject* passing_object);
    // A command or function called from a handler of the object's: the
    // front scripts see it first, then it goes along the object's message
    // path from the object itself.
    QVExecStatus CallHandler(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    // What follows the object's own handler of a call that status left
    // going on (or failed): its owners, or the dispatcher, as the call's
    // path would go on from the object.
    QVExecStatus PassCallOn(
        QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVExecStatus status);
    bool HasHandler(QVHandlerKind kind, QVNameRef name);
    bool ParseScript(QVScriptErrorReport report, QVScriptRecompile recompile);
    QVExecStatus ExecuteHandler(QVScriptHandler* handler, QVParameter* parameters);
    QVExecStatus ExecuteBehaviourHandler(
        QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use);
    QVExecStatus RunBehaviourHandlers(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    // Queues "errorDialog" with the execution and parse errors for the
    // error object (or the alternate error target), then clears them.
    void SendErrorDialog();
    // Runs text as the body of a command handler in this object ("do");
    // true when it ran normally. Text that does not parse gives false and
    // reports nothing.
    bool ExecuteScriptText(QVStringRef text, QVParameter* parameters, bool clear_errors);
    // Evaluates an expression in this object; on failure the value is
    // "Error parsing expression\n" and the context's status 0. r_value is a
    // new reference.
    void EvaluateExpression(QVExecContext& context, QVStringRef text, QVValueRef& r_value);
    uint8_t GetHandlerBits() const { return m_handlerBits; }
    bool GetNameProperty(uint32_t form, uint32_t part, QVStringRef& r_string) const;
    bool GetNamePropertyDefault(uint32_t form, QVStringRef& r_string) const;

    // Draws the object alone into a new image (the object tree defines it,
    // in engine/objects/QVObjectSnapshot.cpp): a card whole, another object
    // over its rectangle grown by its focus border. A closed object is
    // opened for the drawing and closed again. A new reference; null for a
    // stack, an area the clip misses, or a failure.
    QVGImage* Snapshot(const QVSnapshotRequest& request);
    // Whether the two objects overlap on the screen: their rectangles for a
    // threshold of 0; else their shapes, pixels with an alpha above the
    // threshold against an opaque shape, at or above it where two drawn
    // shapes meet. Never for a threshold of 256 or more. Defined with
    // Snapshot.
    bool Intersects(QVObject& other, uint32_t threshold);

    // The image control that a pattern or icon id names for this object: on
    // the stacks of its behaviours first, then on its own stack, then on the
    // open stacks, front first.
    QVObject* ResolveImageById(uint32_t id) const;

    // The stack an object belongs to, resolved; null when there is none.
    // The stack that holds the object (the object itself for a stack), as
    // the object it is: the object tree's QVStackOf gives it as a stack.
    QVObject* GetStackObject() const;

    // Custom property sets.
    QVNameRef GetPropertySetName() const;
    bool FindPropertySet(QVNameRef name, bool empty_means_current, QVPropertySet*& r_set) const;
    bool EnsurePropertySet(QVNameRef name, bool empty_means_current, QVPropertySet*& r_set);
    bool CopyPropertySets(QVPropertySet*& r_list) const;
    void FreePropertySets();
    QVStreamStatus SavePropertySets(QVByteStream* stream, uint32_t version) const;
    QVStreamStatus LoadPropertySets(QVByteStream* stream, uint32_t version);
    // The same at a record reader's position, looked for in place first.
    QVStreamStatus LoadPropertySets(QVRecordReader& reader, uint32_t version);
    QVPropertySet*& PropertySetsSlot() { return m_propertySets; }

    // The object record's helpers. Classes without extended data of their
    // own frame the base extension record with an empty class record.
    QVStreamStatus SaveExtendedEmptyBlock(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version);
    QVStreamStatus LoadExtendedSkipBlock(
        QVObjectInputStream& stream, uint32_t version, uint32_t length);
    // Whether the record carries the font index and text height.
    bool NeedsFontRecord() const;
    // The logical-font-table index of the effective font, added when new.
    uint32_t GetFontIndex() const;
    // Takes the members of the table entry that the font flags mark as own.
    void ApplyFontIndex(uint32_t index);
    // Sets the own font members (a null font keeps the current one).
    void SetFontAttributesValue(QVNameRef font, uint16_t style, uint16_t size);
    void SetFontFlagsValue(uint8_t flags) { m_fontFlags = flags; }
    void SetTextHeightValue(uint16_t height) { m_textHeight = height; }
    // False, nothing changed, when memory runs out.
    bool SetThemeValues(uint32_t theme, uint32_t theme_class);
    uint32_t GetThemeClassValue() const { return m_rare != nullptr ? m_rare->theme_class : 0; }
    void SetLookFlagsValue(uint8_t flags) { m_lookFlags = flags; }
    void SetInkValue(uint8_t ink) { m_ink = ink; }
    void SetBlendLevelByte(uint8_t level) { m_blendLevel = level; }
    void SetBorderWidthValue(uint8_t width) { m_borderWidth = width; }
    void SetShadowOffsetValue(int8_t offset) { m_shadowOffset = offset; }
    void SetAltIdValue(uint16_t id) { m_altId = id; }
    void SetFlagsValue(uint32_t flags)
    {
        NoteFlagChange(m_flags, flags);
        m_flags = flags;
    }
    void SetRectValue(const QVRectangle& rect) { m_rect = rect; }

    // Own font attributes. A null or empty name, a size of 0 and a style of
    // 0 each clear that member; the block goes once no member is own. False
    // when the block cannot be allocated (nothing changes then).
    bool SetFontAttributes(QVNameRef name, uint16_t size, uint16_t style);
    // The same for the members mask names (kQVFontFlagOwnFont, ...OwnStyle,
    // ...OwnSize); mask 0 frees the block and clears every own member.
    bool SetFontAttributesMasked(uint8_t mask, QVNameRef name, uint16_t size, uint16_t style);
    bool HasFontAttributes() const { return (m_fontFlags & kQVFontFlagsOwnAny) != 0; }
    // The effective text font, size and style: the own members over what
    // the owners (or, without one, the default stack) give, with "Helvetica",
    // 14 and style 0 where nothing sets them. The name is lent. Answers the
    // members the ancestors set or'ed with the own ones (font flag bits).
    uint8_t GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const;
    QVNameRef GetEffectiveTextFont() const;
    uint16_t GetEffectiveTextStyle() const;
    uint16_t GetEffectiveTextSize() const;
    // A new font of the effective font, size and style, Unicode when the
    // object's font is (a reference for the caller; null when memory runs
    // out).
    QVFont* CreateEffectiveFont() const;
    // Whether the object's font is its own rather than its owner's: it has
    // own font attributes or an own theme, or the theme it takes from its
    // owners is not the legacy one.
    bool DefinesOwnFont() const;
    // Whether the object is a stack that draws with the system font of its
    // own (its text is scaled): its font is then its own, made with the
    // ideal-layout flag.
    bool UsesSystemFont() const;
    // No own attributes, the legacy theme from an owner and no own theme.
    bool InheritsParentFont() const { return !DefinesOwnFont(); }
    // Gives the object its font: its owner's, shared, unless it defines its
    // own; the owners are mapped first. A temporary mapping (for an object
    // about to be measured, say) makes no platform control font. Images get
    // none. True when the object has a font of its own or shares a mapped
    // owner's.
    bool MapFont(bool temporary);
    void ReleaseFont();
    // A closing object that shares its owner's font keeps it aside; the
    // next open takes it back when mapping would share that same font
    // again (the owner still has it, the object still defines none of its
    // own and no theme is loaded), and maps anew otherwise.
    void KeepFontWhileClosed();
    void MapFontOnOpen();
    // Maps the font an opening object left to be mapped when asked.
    QVFont* MapPendingFont();
    void TakeIdOnOpen();
    void AcquirePatternsOnOpen();
    // The object's font retained (a reference for the caller; null when it
    // has none and none can be mapped); a closed object's font is mapped
    // for the call and released again.
    QVFont* CopyFont();
    // The text's rectangle in the object's font: x 0, y minus the font's
    // ascent, the text's width (whole pixels, rounded up; 0 for an empty
    // text) and the ascent plus the descent as height. An object without a
    // font of its own measures in a font made for the call.
    QVRectangle MeasureText(QVStringRef text) const;

    // The tree visitor's minimum stack-file version of this object and its
    // descendants.
    uint32_t ComputeMinimumFileVersion();

    // Deferred deletion.
    void JoinDeletedObjectPool();
    void ScheduleDeletion();
    void LeaveDeletedObjectPool();
    void SuspendDeletedObjectPool(QVDeletedObjectPool*& r_saved);
    void RestoreDeletedObjectPool(QVDeletedObjectPool* saved);
    QVDeletedObjectPool* GetDeletedObjectPool() const { return m_pool; }
    bool IsScheduledForDeletion() const { return m_pool == nullptr; }
    // Gives an object whose references were removed a new weak-reference
    // cell, so that handles reach it again (a deleted control put back).
    // False when memory runs out.
    bool EnsureProxy();

protected:
    // A new object whose flag word starts as 'flags': a class with other
    // defaults gives them here rather than changing the word after.
    // A new object whose flag words start as 'flags' and 'misc_flags'.
    explicit QVObject(uint32_t flags, uint8_t misc_flags = 0);
    // A new object made straight into the state a plain record gives it,
    // with 'place''s owner, pool and font flags: no default is written
    // first and overwritten. The references such an object holds, on its
    // owner's cell and in its pool, are taken after it is made (by the
    // constructor of the class made, last, or by the loader for a whole run
    // of them at once), so that the stores that make the object are one run,
    // which no count's change in between can alias.
    QVObject(const QVPlainRecord::Fields& fields, const QVPlainRecord::Place& place,
        uint8_t misc_flags);
    // Those references for 'objects' objects made in 'place' (their owner
    // is linked directly, which takes none).
    static void HoldPlaceReferences(const QVPlainRecord::Place& place, uint32_t objects)
    {
        if (place.pool != nullptr) place.pool->count += objects;
    }
    // Load's reading of the object's own record, the name read as 'names'
    // says.
    QVStreamStatus LoadRecord(QVRecordReader& reader, uint32_t version, QVObjectNameReading names);
    // A plain record (QVObjectPlainRecord.h, inline in the readers of the
    // classes that have many) checked once and taken in place; false, with
    // the reader and the object as they were, for any other record, which
    // LoadRecordInParts then reads field by field.
    bool LoadPlainRecord(QVRecordReader& reader, uint32_t version, QVObjectNameReading names);
    // The same for an object the loader has just made under 'parent', its
    // name deferred.
    bool LoadPlainRecordOfNew(QVRecordReader& reader, uint32_t version, const QVObject& parent);
    QVStreamStatus LoadRecordInParts(
        QVRecordReader& reader, uint32_t version, QVObjectNameReading names);
    // Clears the proxy so that every handle now reads null.
    void InvalidateProxy();
    void ReleasePatterns();
    // Whether the record's colour table is a plain list that the class
    // takes over at once (an image's palette) rather than colour slots
    // found through the mask: then its count need not match the mask.
    virtual bool ReadsColorTableAsList() const { return false; }

    // The members are in the order that lets a new object's defaults be
    // stored in few wide stores: the flag word, rectangle and id (which a
    // plain record gives) first, then every member that starts at zero,
    // the pointers in one run (stored two at a time) and the small ones in
    // whole words, then the owner and the pools, then the bytes that start
    // as constants in one word, then the pending name.
    uint32_t m_flags { kQVObjectFlagsDefault };
    QVRectangle m_rect { 0, 0, 0, 0 };
    uint32_t m_id { 0 };
    // Read through GetName(): a name a stack file gave may still be pending,
    // and null stands for the empty name.
    mutable QVNameRef m_name { nullptr };
    QVColor* m_colors { nullptr };
    QVStringRef* m_colorNames { nullptr };
    // Null stands for the empty script (read through GetScript()).
    QVStringRef m_script { nullptr };
    QVObjectPatternSlot* m_patterns { nullptr };
    QVScriptHandlerList* m_handlerList { nullptr };
    QVPropertySet* m_propertySets { nullptr };
    // Made on demand by GetProxy.
    mutable QVObjectProxy* m_proxy { nullptr };
    // Null stands for none of its fields (read through their getters).
    QVObjectRareFields* m_rare { nullptr };
    QVParentScriptUse* m_behavior { nullptr };
    QVFont* m_font { nullptr };
    // The owner's font a closed object kept (see KeepFontWhileClosed).
    QVFont* m_keptFont { nullptr };
    QVObjectFontAttributes* m_fontAttributes { nullptr };
    uint32_t m_stateFlags { 0 };
    int32_t m_scriptDepth { 0 };
    int32_t m_openCount { 0 };
    uint16_t m_textHeight { 0 };
    uint16_t m_colorMask { 0 };
    uint16_t m_colorCount { 0 };
    uint16_t m_patternCount { 0 };
    uint16_t m_altId { 0 };
    uint8_t m_handlerBits { 0 };
    uint8_t m_lookFlags { 0 };
    // Beside the pools: a loader sets the three.
    QVParentLink m_parent;
    // The pool that destroys the object once it is scheduled; while a message
    // suspends it, the next older pool.
    QVDeletedObjectPool* m_pool { nullptr };
    // The pool holding the object's counted reference: the one it joined.
    // The reference is released there, whatever pool it is routed to.
    QVDeletedObjectPool* m_joinedPool { nullptr };
    uint8_t m_borderWidth { 2 };
    int8_t m_shadowOffset { 4 };
    uint8_t m_ink { 3 };
    uint8_t m_blendLevel { 100 };
    uint8_t m_classFlags { 0 };
    uint8_t m_miscFlags { 0 };
    uint8_t m_changeFlags { 0 };
    uint8_t m_fontFlags { 0 };
    // A short ASCII name read from a stack file is kept as its bytes until it
    // is first asked for (m_name is null meanwhile): most names of
    // a large stack are never used, and making each one as it was read was
    // most of a load's work. 0: no name is pending.
    mutable uint8_t m_pendingNameLength { 0 };
    char m_pendingNameBytes[kQVObjectPendingNameRoom];

private:
    // Takes the layer (null for none) in place of the present one and tells
    // it the object's state.
    bool AdoptNativeLayer(QVNativeLayer* layer);
    // Makes the pending name: the empty name, still pending, when memory runs out.
    QVNameRef MakePendingName() const;
    // Makes the weak-reference cell GetProxy answers (none once the
    // references were removed); NewProxy is its inline body.
    QVObjectProxy* MakeProxy() const;
    QVObjectProxy* NewProxy() const
    {
        if ((m_miscFlags & kQVMiscFlagReferencesRemoved) != 0) return nullptr;
        m_proxy = new (std::nothrow) QVObjectProxy(const_cast<QVObject*>(this));
        return m_proxy;
    }
    // ScheduleDeletion for an object whose link to its owner is not weak,
    // and the move into the pool both make.
    void ScheduleDeletionOfLinked();
    void MoveIntoDeletedObjectPool();
    // The parts of Load: the name when it is not taken in place, and the
    // fields after it when the record is not plain.
    QVStreamStatus LoadName(QVRecordReader& reader, bool unicode);
    QVStreamStatus LoadRecordFields(QVRecordReader& reader, uint32_t version);
    // The flag word and rectangle of a plain record, with what they bring
    // about. 'parent' is the object's, 'target' what it may hold already.
    void TakePlainRecordFields(
        uint32_t flags, const QVRectangle& rect, const QVObject* parent, QVObjectLoadTarget target);
    bool TakePlainRecord(QVRecordReader& reader, uint32_t version, QVObjectNameReading names,
        const QVObject* parent, QVObjectLoadTarget target);
    // Advances the watched flags' count when a watched bit changes. An
    // object without an owner (a template, a new object not yet placed) is
    // in no cache, so its changes leave the count alone.
    void NoteFlagChange(uint32_t old_flags, uint32_t new_flags) const
    {
        if (((old_flags ^ new_flags) & g_objectWatchedFlags) != 0 && GetParent() != nullptr)
            g_objectWatchedFlagChanges++;
    }
    // Out of line: what a plain record's reading rarely needs.
    void FreeColorsAndPatterns();
    void ResetNameToEmpty();
    // Reads the rest of a record of version 2700 or later after its name
    // when it is in place and has nothing but its fixed fields; false, with
    // the reader and the object as they were, for any other.
    bool LoadPlainRecordTail(QVRecordReader& reader);
    // The fields of a record between its rectangle and its blend level,
    // which the second flag word announces.
    QVStreamStatus LoadAnnouncedFields(QVRecordReader& reader, uint16_t second, uint32_t version);
    // The mapping once the owner's walk is done: whether the owner's font
    // was mapped for the call only and whether the owner is mapped.
    bool MapFontOverParent(bool temporary, bool parent_temporary, bool parent_mapped);

    QVExecStatus HandleOwnAndBehaviours(
        QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    QVExecStatus HandleOwnAndBehavioursInUse(
        QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    QVExecStatus RunHandlerOf(QVObject& holder, QVScriptHandler* handler, QVParameter* parameters,
        QVParentScriptUse* use);
    // The parts of the message path's handling at one object that the
    // common answer, an empty handler's, does without.
    QVExecStatus RunOwnAndPassOn(QVScriptHandler* handler, QVHandlerKind kind, QVNameRef name,
        QVParameter* parameters, QVObject* passing_object);
    QVExecStatus HandleAndPassOn(
        QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVObject* passing_object);
    QVExecStatus PassOn(QVHandlerKind kind, QVNameRef name, QVParameter* parameters,
        QVObject* passing_object, QVExecStatus status);

    bool GetLongName(uint32_t form, uint32_t part, QVStringRef& r_string) const;
    bool CopyTypeString(QVStringRef& r_string) const;

public:
    // The message path's operations (Message, Handle, Timer, the key
    // defaults, script parsing and running) are defined by the runtime, which
    // installs them at start-up (InstallMessagePath, in QVMessagePath.cpp);
    // the object's own functions above call through this table, so that
    // nothing below the runtime links against it. Until the table is filled
    // a message is not handled and no script runs.
    struct MessagePath {
        // The two every message takes are plain functions of the object:
        // a call through one needs no test for a virtual member.
        QVExecStatus (*message)(QVObject& object, QVNameRef name, QVParameter* parameters,
            QVMessageDefaults defaults, QVMessageOrigin origin, QVMessageDelivery delivery);
        QVExecStatus (QVObject::*message_with_value)(QVNameRef name, QVValueRef value);
        QVExecStatus (QVObject::*message_with_integer)(QVNameRef name, int32_t value);
        QVExecStatus (*handle)(QVObject& object, QVHandlerKind kind, QVNameRef message,
            QVParameter* parameters, QVObject* passing_object);
        QVExecStatus (QVObject::*handle_self)(
            QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
        bool (QVObject::*has_handler)(QVHandlerKind kind, QVNameRef name);
        bool (QVObject::*parse_script)(QVScriptErrorReport report, QVScriptRecompile recompile);
        QVExecStatus (QVObject::*execute_handler)(
            QVScriptHandler* handler, QVParameter* parameters);
        QVExecStatus (QVObject::*execute_behaviour_handler)(
            QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use);
        QVExecStatus (QVObject::*run_behaviour_handlers)(
            QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
        void (QVObject::*send_error_dialog)();
        bool (QVObject::*execute_script_text)(
            QVStringRef text, QVParameter* parameters, bool clear_errors);
        void (QVObject::*evaluate_expression)(
            QVExecContext& context, QVStringRef text, QVValueRef& r_value);
        QVExecStatus (QVObject::*timer)(QVNameRef message, QVParameter* parameters);
        bool (QVObject::*key_down)(QVStringRef text, uint32_t key);
        bool (QVObject::*key_up)(QVStringRef text, uint32_t key);
        bool (QVObject::*get_custom_prop)(QVExecContext& context, uint32_t part, QVNameRef set,
            QVNameRef property, QVExecValue& r_value);
        bool (QVObject::*set_custom_prop)(QVExecContext& context, uint32_t part, QVNameRef set,
            QVNameRef property, QVExecValue& x_value);
        QVExecStatus (QVObject::*call_handler)(
            QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
        void (*ready_message)();
        QVExecStatus (QVObject::*pass_on)(QVHandlerKind kind, QVNameRef name,
            QVParameter* parameters, QVObject* passing_object, QVExecStatus status);
    };
    // The message whose setup waits for something to run is set up now
    // (nothing when none waits): before a script, an engine default or
    // anything else that could see the target or the default stack runs.
    static void ReadyMessage()
    {
        if (g_waitingMessageSetup != nullptr) s_messagePath.ready_message();
    }
    // The same before the message passes to an object whose class may do
    // more than pass it along its path.
    static void ReadyMessageBefore(const QVObject& next)
    {
        if (g_waitingMessageSetup != nullptr && (next.m_classFlags & kQVClassFlagPathOnly) == 0)
            s_messagePath.ready_message();
    }
    static void InstallMessagePath();

private:
    QV_DIRECT_GLOBAL static MessagePath s_messagePath;
    QVExecStatus PathMessage(QVNameRef name, QVParameter* parameters, QVMessageDefaults defaults,
        QVMessageOrigin origin, QVMessageDelivery delivery);
    QVExecStatus PathMessageWithValue(QVNameRef name, QVValueRef value);
    QVExecStatus PathMessageWithInteger(QVNameRef name, int32_t value);
    QVExecStatus PathHandle(
        QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object);
    QVExecStatus PathHandleSelf(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    QVObject* EmptyAnswerer(QVNameRef name);
    QVExecStatus PathCallHandler(QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    bool PathHasHandler(QVHandlerKind kind, QVNameRef name);
    bool PathParseScript(QVScriptErrorReport report, QVScriptRecompile recompile);
    QVExecStatus PathExecuteHandler(QVScriptHandler* handler, QVParameter* parameters);
    QVExecStatus PathExecuteBehaviourHandler(
        QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use);
    QVExecStatus PathRunBehaviourHandlers(
        QVHandlerKind kind, QVNameRef name, QVParameter* parameters);
    void PathSendErrorDialog();
    bool PathExecuteScriptText(QVStringRef text, QVParameter* parameters, bool clear_errors);
    void PathEvaluateExpression(QVExecContext& context, QVStringRef text, QVValueRef& r_value);
    QVExecStatus PathTimer(QVNameRef message, QVParameter* parameters);
    bool PathKeyDown(QVStringRef text, uint32_t key);
    bool PathKeyUp(QVStringRef text, uint32_t key);
    bool PathGetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
        QVNameRef property, QVExecValue& r_value);
    bool PathSetCustomProp(QVExecContext& context, uint32_t part, QVNameRef set,
        QVNameRef property, QVExecValue& x_value);

    // The colour and pattern slots (0 to 7) as the setters change them.
    void ReleaseSlotPattern(uint32_t position);
    void RemoveSlotPattern(uint32_t slot);
    void RemoveSlotColor(uint32_t slot);
    bool StoreSlotColor(uint32_t slot, const QVNamedColor& color);
    void SetSlotColor(QVExecContext& context, uint32_t slot, const QVNamedColor& color);
    void SetSlotPixel(QVExecContext& context, uint32_t slot, uint32_t pixel);
    void SetSlotPattern(QVExecContext& context, uint32_t slot, const uint32_t* id);
    void SetOwnFontMember(
        QVExecContext& context, uint8_t member, QVNameRef font, uint16_t size, uint16_t style);
    // Through the object tree's and the script engine's interfaces.
    void UncacheId();
    static QVObject* FindControlInStack(QVObject* stack, uint32_t type, uint32_t id);
    void DeleteHandlerList();
    // The rare fields' record, made now if the object has none; null when
    // memory runs out.
    QVObjectRareFields* EnsureRare();
    // The destructor's parts: whether the object owns nothing but its name,
    // cell and pool reference; the error object's handle cleared when it
    // names the object (or an object gone); the release of all it owns.
    inline bool OwnsNothingToRelease() const;
    void ClearErrorObjectIfThis();
    void ReleaseOwned();
    // The error object's handle, the sockets and the property set indexes
    // told of the deletion of an object that owns nothing else.
    void TellDeletionWatchers();
};

// A stack file makes its objects by the thousand: a fresh object takes no
// reference on the empty constants, makes its weak-reference cell only when
// one is asked for, and joins the current deleted-object pool in place.
// Inline, so that a loader's objects are made without a call a level.
inline QVObject::QVObject(uint32_t flags, uint8_t misc_flags)
    : m_flags(flags)
    , m_pool(g_currentDeletedObjectPool)
    , m_joinedPool(m_pool)
    , m_miscFlags(misc_flags)
{
    if (m_pool != nullptr) m_pool->count += 1;
}

// Every member not named here starts as a new object's does.
inline QVObject::QVObject(
    const QVPlainRecord::Fields& fields, const QVPlainRecord::Place& place, uint8_t misc_flags)
    : m_flags(fields.flags)
    , m_id(fields.id)
    , m_parent(place.parent)
    , m_pool(place.pool)
    , m_joinedPool(place.pool)
    , m_miscFlags(misc_flags)
    , m_fontFlags(place.font_flags)
    , m_pendingNameLength(uint8_t(fields.name_count))
{
    memcpy(&m_rect, &fields.rect, sizeof m_rect);
    memcpy(m_pendingNameBytes, fields.name, sizeof m_pendingNameBytes);
}

// Whether the object owns nothing its deletion must release or tell: no
// open count, no selection, no behaviour use, and every owning pointer null
// (its name, cell and pool are released by the destructor either way).
inline bool QVObject::OwnsNothingToRelease() const
{
    const uintptr_t owned = reinterpret_cast<uintptr_t>(m_colors)
        | reinterpret_cast<uintptr_t>(m_colorNames) | reinterpret_cast<uintptr_t>(m_script)
        | reinterpret_cast<uintptr_t>(m_patterns) | reinterpret_cast<uintptr_t>(m_handlerList)
        | reinterpret_cast<uintptr_t>(m_propertySets) | reinterpret_cast<uintptr_t>(m_rare)
        | reinterpret_cast<uintptr_t>(m_behavior) | reinterpret_cast<uintptr_t>(m_font)
        | reinterpret_cast<uintptr_t>(m_keptFont) | reinterpret_cast<uintptr_t>(m_fontAttributes);
    return (owned | uintptr_t(m_openCount) | (m_stateFlags & kQVObjectStateSelected)
               | (m_miscFlags & kQVMiscFlagUsedAsBehavior))
        == 0;
}

// Inline, so that a class's destructor holds the whole of its object's
// deletion: a stack's deletion takes its objects by the thousand, and most
// of them own nothing but their name, cell and pool reference, which one
// test over the owning members passes by without a call for each.
inline QVObject::~QVObject()
{
    if (!OwnsNothingToRelease()) [[unlikely]]
        ReleaseOwned();
    else if ((reinterpret_cast<uintptr_t>(QVErrorObject.GetProxy()) | g_objectDeletionWatches)
        != 0) [[unlikely]]
        TellDeletionWatchers();
    g_objectScriptChanges++;
    // The object's cell is cut and its pool reference dropped, both inline
    // while neither has more to do. Nothing runs in the object from here on
    // (the cell and the pool are not told of it), so the members that held
    // them are left as they are.
    if (QVObjectProxy* proxy = m_proxy) {
        if (proxy->IsValid()) {
            proxy->Invalidate();
            proxy->Release();
        }
    }
    if (QVDeletedObjectPool* pool = m_joinedPool) {
        if (--pool->count == 0 && pool->IsFinished()) [[unlikely]] {
            pool->count = 1;
            QVDeletedObjectPoolRelease(pool);
        }
    }
    if (m_name != nullptr) QVValueRelease(m_name);
}

inline QVObject* QVParentLink::GetObject() const
{
    // A cell is cut as the owner's references are removed.
    if ((m_bits & kThroughCell) != 0) return Cell()->GetObject();
    QVObject* owner = reinterpret_cast<QVObject*>(m_bits);
    if (owner == nullptr || (owner->GetMiscFlags() & kQVMiscFlagReferencesRemoved) != 0)
        return nullptr;
    return owner;
}

// Most objects have an id and no patterns: both are out of line.
inline void QVObject::OpenOwn()
{
    if (++m_openCount != 1) return;
    if (m_id == 0 && m_parent.GetObject() != nullptr) TakeIdOnOpen();
    if ((m_miscFlags & kQVMiscFlagFontOnDemand) != 0)
        m_miscFlags |= kQVMiscFlagFontPending;
    else
        MapFontOnOpen();
    if (m_patternCount != 0) AcquirePatternsOnOpen();
    DidOpen();
}

// The message-path operations that are not virtual call the runtime's
// through its table here, inline, so that the table costs one indirect call.
inline QVExecStatus QVObject::Message(QVNameRef name, QVParameter* parameters,
    QVMessageDefaults defaults, QVMessageOrigin origin, QVMessageDelivery delivery)
{
    auto operation = s_messagePath.message;
    return operation != nullptr ? operation(*this, name, parameters, defaults, origin, delivery)
                                : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::MessageWithValue(QVNameRef name, QVValueRef value)
{
    auto operation = s_messagePath.message_with_value;
    return operation != nullptr ? (this->*operation)(name, value) : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::MessageWithInteger(QVNameRef name, int32_t value)
{
    auto operation = s_messagePath.message_with_integer;
    return operation != nullptr ? (this->*operation)(name, value) : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::HandleOnPath(
    QVHandlerKind kind, QVNameRef message, QVParameter* parameters, QVObject* passing_object)
{
    auto operation = s_messagePath.handle;
    return operation != nullptr ? operation(*this, kind, message, parameters, passing_object)
                                : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::HandleSelf(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.handle_self;
    if (operation == nullptr) return kQVExecStatusNotHandled;
    // Most objects a message passes have no script: they answer here, as
    // the message path's own handling answers for them, without the call.
    if (HasNothingToRun()) {
        m_handlerBits = 0;
        return kQVExecStatusNotHandled;
    }
    return (this->*operation)(kind, name, parameters);
}

inline QVExecStatus QVObject::CallHandler(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.call_handler;
    return operation != nullptr ? (this->*operation)(kind, name, parameters)
                                : Handle(kind, name, parameters, this);
}

inline QVExecStatus QVObject::PassCallOn(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters, QVExecStatus status)
{
    auto operation = s_messagePath.pass_on;
    return operation != nullptr ? (this->*operation)(kind, name, parameters, this, status) : status;
}

inline bool QVObject::HasHandler(QVHandlerKind kind, QVNameRef name)
{
    auto operation = s_messagePath.has_handler;
    return operation != nullptr ? (this->*operation)(kind, name) : false;
}

inline bool QVObject::ParseScript(QVScriptErrorReport report, QVScriptRecompile recompile)
{
    auto operation = s_messagePath.parse_script;
    return operation != nullptr ? (this->*operation)(report, recompile) : false;
}

inline QVExecStatus QVObject::ExecuteHandler(QVScriptHandler* handler, QVParameter* parameters)
{
    auto operation = s_messagePath.execute_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters) : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::ExecuteBehaviourHandler(
    QVScriptHandler* handler, QVParameter* parameters, QVParentScriptUse* use)
{
    auto operation = s_messagePath.execute_behaviour_handler;
    return operation != nullptr ? (this->*operation)(handler, parameters, use)
                                : kQVExecStatusNotHandled;
}

inline QVExecStatus QVObject::RunBehaviourHandlers(
    QVHandlerKind kind, QVNameRef name, QVParameter* parameters)
{
    auto operation = s_messagePath.run_behaviour_handlers;
    return operation != nullptr ? (this->*operation)(kind, name, parameters)
                                : kQVExecStatusNotHandled;
}

inline void QVObject::SendErrorDialog()
{
    if (s_messagePath.send_error_dialog != nullptr) (this->*s_messagePath.send_error_dialog)();
}

inline bool QVObject::ExecuteScriptText(
    QVStringRef text, QVParameter* parameters, bool clear_errors)
{
    auto operation = s_messagePath.execute_script_text;
    return operation != nullptr ? (this->*operation)(text, parameters, clear_errors) : false;
}

inline void QVObject::EvaluateExpression(
    QVExecContext& context, QVStringRef text, QVValueRef& r_value)
{
    if (s_messagePath.evaluate_expression != nullptr)
        (this->*s_messagePath.evaluate_expression)(context, text, r_value);
}
