// The dispatcher: the root object "dispatch" that owns the open top-level
// stacks, the stacks used as button menus and the menu stacks. It is the
// owner of every top-level stack, so a message no object handles ends in
// its Handle, which offers it to the library stacks, the back scripts, the
// engine's externals and the loaded extensions. It also finds stacks and
// objects for the whole tree and keeps the library mapping.
#pragma once

#include "QVByteStream.h"
#include "QVGlobals.h"
#include "QVObject.h"

#include "QVBase.h"

#include <stdint.h>

#include <vector>

class QVStack;
struct QVStackWindowRecord;

// The inherited defaults that the dispatcher answers for the whole tree.
struct QVDispatcherDefaults {
    const char* text_font;
    uint16_t text_size;
    uint16_t text_align;
    uint16_t text_style;
    uint16_t text_height;
    uint32_t foreground_pixel;
    uint32_t background_pixel;
    uint32_t hilite_pixel;
    uint32_t border_pixel;
    uint32_t top_pixel;
    uint32_t bottom_pixel;
    uint32_t shadow_pixel;
    uint32_t focus_pixel;
};
extern const QVDispatcherDefaults kQVDispatcherDefaults;

struct QVExternalHandlerList;

class QVDispatcher : public QVObject {
public:
    QVDispatcher();
    ~QVDispatcher() override;

    bool Accept(QVObjectVisitor& visitor) override;
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // The last step of every message path; see the file comment.
    QVExecStatus Handle(QVHandlerKind kind, QVNameRef message, QVParameter* parameters,
        QVObject* passing_object) override;
    bool RecomputeFonts(QVFont* parent_font, bool force) override;
    // True when asked, without a user interface, or with object flag 0x4000.
    virtual bool AllowsImport(bool asked) const;

    // The ring of open top-level stacks (the head is the oldest). Appending
    // makes the dispatcher the stack's owner.
    void AppendStack(QVStack* stack);
    void RemoveStack(QVStack* stack);
    QVStack* GetFirstStack() const;
    bool IsTopLevelStack(const QVStack* stack) const;
    // The short name of every top-level stack, one per line; new reference.
    bool ListStackNames(QVStringRef& r_names) const;

    void AppendMenuStack(QVStack* stack);
    void RemoveMenuStack(QVStack* stack);
    bool IsMenuStack(const QVStack* stack) const;
    void AppendButtonMenuStack(QVStack* stack);
    void RemoveButtonMenuStack(QVStack* stack);

    // Prepares the stack (and its substacks when asked) for deletion, moves
    // the default stacks off it and deletes it with messages locked.
    void DestroyStack(QVStack* stack, bool with_substacks);
    // A stack just read from a file: a top-level stack of the same name wins
    // (the same file) or is told "reloadStack"; otherwise the stack joins
    // the ring. The stack that is now open under that name.
    QVStack* AttachLoadedStack(QVStringRef path, QVStack* stack);
    void ResolvePendingBehaviors();

    // Finding stacks and objects, top-level stacks in ring order, each with
    // its substacks.
    // The top-level stack or substack of that name among the open stacks.
    QVStack* FindStackByName(QVNameRef name) const;
    // That, else a stack loaded from a stack file found by the name
    // (QVStackFileFindStackByName).
    QVStack* FindStackByName(QVStringRef name);
    QVStack* FindStackById(uint32_t id) const;
    QVObject* FindObjectByTypeAndId(uint32_t type, uint32_t id) const;
    // Images (54) named with ":" are URLs: the image made from the URL before,
    // or one made now from what the URL fetches (only when the "network"
    // category allows it).
    QVObject* FindObjectByTypeAndName(uint32_t type, QVNameRef name);
    // The callback gets each substack (and the stack itself) whose owner is
    // that top-level stack; false at the first false.
    typedef bool (*StackCallback)(QVStack* stack, void* context);
    bool ForEachStack(StackCallback callback, void* context) const;
    bool ForEachStackAndSubstack(StackCallback callback, void* context) const;

    // Stack files: reading, loading, writing, saving and the search by name.
    // One implementation serves: these forward to the QVStackFile functions,
    // which say what each status and message means.
    QVStreamStatus ReadStackFile(QVStringRef file_name, QVStringRef path, QVByteStream* stream,
        QVObject* owner, QVStack*& r_stack, const char*& r_error);
    QVStreamStatus ReadScriptOnlyStack(QVStringRef path, QVByteStream* stream, uint32_t length,
        QVObject* owner, QVStack*& r_stack, const char*& r_error);
    QVStack* ParseScriptOnlyHeader(const uint8_t* bytes, uint32_t length, uint32_t encoding);
    QVStreamStatus LoadStackFile(
        QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack);
    QVStreamStatus LoadFile(
        QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack);
    QVStreamStatus WriteStackFile(QVStack* stack, QVStringRef path, uint32_t version);
    QVStreamStatus WriteScriptOnlyStack(QVStack* stack, QVStringRef path);
    QVStreamStatus SaveStack(QVStack* stack, QVStringRef path, uint32_t version);
    QVStreamStatus FindStackFile(QVStringRef name, QVStack*& r_stack);

    // Pastes the system clipboard: its objects go onto the default stack's
    // current card (unless forced, only while the pointer tool is chosen);
    // the last object pasted. False when nothing could be pasted.
    bool PasteClipboard(QVObject*& r_object, bool forced);

    // Input for a stack given directly (simulated input, and the windows'
    // events once their stack is found): the active menu takes it while
    // one is open. A press outside a drag resets the drag settings and
    // empties the drag board first.
    bool StackMouseMove(QVStack* stack, int32_t x, int32_t y);
    bool StackMouseDown(QVStack* stack, uint32_t button);
    bool ObjectMouseUp(QVObject* object, uint32_t button);
    // Whether a drag is over an engine window, and whether the engine's own
    // drag runs.
    bool IsDragging() const { return m_dragOver; }
    bool IsEngineDragRunning() const { return m_engineDrag; }

    // The stack that owns the window, or null.
    QVStack* FindStackByWindow(const QVStackWindowRecord* window) const;
    // Events of a window, each for the stack that owns it (the active menu
    // first where a menu takes input); nothing for a window no stack owns.
    // A close request closes the stack unless its card handles
    // "closeStackRequest".
    void WindowCloseRequest(const QVStackWindowRecord* window);
    void WindowFocusIn(const QVStackWindowRecord* window);
    void WindowFocusOut(const QVStackWindowRecord* window);
    bool WindowMouseMove(const QVStackWindowRecord* window, int32_t x, int32_t y);
    bool WindowMouseDown(const QVStackWindowRecord* window, uint32_t button);
    bool WindowMouseUp(const QVStackWindowRecord* window, uint32_t button);
    void WindowMouseLeave(const QVStackWindowRecord* window);
    // A double press and its release, once the window found two clicks
    // close enough in time and place.
    bool WindowMouseDoubleDown(const QVStackWindowRecord* window, uint32_t button);
    bool WindowMouseDoubleUp(const QVStackWindowRecord* window, uint32_t button);
    // A key for the window's stack (the active menu's while one is open);
    // a key nothing took while Alt is held clicks the button whose menu
    // mnemonic it is, on any open stack. Whether it was taken.
    bool WindowKeyDown(const QVStackWindowRecord* window, QVStringRef text, uint32_t key);
    bool WindowKeyUp(const QVStackWindowRecord* window, QVStringRef text, uint32_t key);
    // The window changed its place or size: the screen lock is forced open
    // and the pending redraw runs.
    void WindowConfigure(const QVStackWindowRecord* window);
    // Whether Alt was seen held down (the windows show their mnemonics).
    bool IsAltShown() const { return m_altShown; }
    // A drag from anywhere over the window's stack: entering pulls the
    // drag's data onto the drag board; a move answers the action the drop
    // target accepts; leaving drops the outside data; the drop completes it
    // and answers the action. Nothing happens for a window no stack owns.
    void WindowDragEnter(const QVStackWindowRecord* window);
    uint32_t WindowDragMove(const QVStackWindowRecord* window, int32_t x, int32_t y);
    void WindowDragLeave(const QVStackWindowRecord* window);
    uint32_t WindowDragDrop(const QVStackWindowRecord* window);
    // The engine's own drag from the window's stack, once the mouse moved
    // far enough with a button held: the stack is told "dragStart"; when an
    // object took it and put data on the drag board, the platform's drag
    // loop runs with the allowed actions and its answer is the drag action,
    // and the drop ends. The drag's objects are forgotten at the end.
    void WindowDragStart(const QVStackWindowRecord* window);
    // Ends a drop: "dragEnd" to a source whose drag went nowhere, else
    // "dragDrop" to the drop target and "dragEnd" to the source. After the
    // engine's own drag the drop was made during the drag.
    void EndDrop(bool after_engine_drag);

    // The object that gets the input while the menu it opened is open: it
    // passes the mouse and keys on to its menu stack.
    QVObject* SetActiveMenu(QVObject* opener);
    void ClearActiveMenu();
    void CloseActiveMenu();
    QVObject* GetActiveMenu() const { return m_activeMenu; }

    // "libraryname:path" stores the path under the name.
    bool SetLibraryMapping(QVStringRef text);
    // Stores the path under the library name.
    bool StoreLibraryMapping(QVStringRef name, QVStringRef path);
    // The stored path (new reference); false when absent or empty.
    bool LookupLibraryMapping(QVStringRef name, QVStringRef& r_path) const;
    bool HasLibraryMapping(QVStringRef name) const;

    // Loads one external library into the engine-wide list, made when
    // there is none and dropped again when it ends up holding no handler.
    bool LoadExternal(QVStringRef name);

    // "black" for property ids 238 and 241-245, "white" for 239 and 240,
    // else empty. Lent constant strings.
    static QVStringRef GetDefaultColorName(uint32_t property);

    uint32_t CountUrlImages() const { return static_cast<uint32_t>(m_urlImages.size()); }

private:
    QVExternalHandlerList* m_externals { nullptr };
    QVListNode* m_stacks { nullptr };
    [[maybe_unused]] uint8_t m_flagByte { 0 }; // set by parts of the system not built yet
    QVObject* m_activeMenu { nullptr };
    bool m_engineDrag { false };
    bool m_dragOver { false };
    bool m_dropHandled { false };
    bool m_altShown { false };
    // The last point a drag moved to, to pass on only real moves.
    int32_t m_lastDragX { INT32_MIN };
    int32_t m_lastDragY { INT32_MIN };
    uint32_t m_lastDragModifiers { 0 };
    QVListNode* m_buttonMenuStacks { nullptr };
    QVListNode* m_menuStacks { nullptr };
    QVArrayRef m_libraryMapping { nullptr };
    // Images made from URLs; each entry is the image.
    std::vector<QVObject*> m_urlImages;
    // Top-level stacks whose behaviours were resolved late.
    std::vector<QVObjectHandle> m_pendingBehaviorStacks;
};

// The one dispatcher (g_dispatcher), or null before start-up made it.
inline QVDispatcher* QVDispatcherGet()
{
    return static_cast<QVDispatcher*>(g_dispatcher);
}

// Gives the clipboard the pickles and the dispatcher's paste.
void QVDispatcherInstallClipboardServices();

// Tells a stack's listeners that the tool changed; a callback for
// QVDispatcher::ForEachStackAndSubstack (the context is not used).
bool QVDispatcherNotifyStackListeners(QVStack* stack, void* event);
