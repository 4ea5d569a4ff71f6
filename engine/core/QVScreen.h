// QVScreen: the one object through which the engine reaches the window
// system. The base class is the window-less (headless) screen: it keeps the
// portable part (pending messages and timers, object moves, run-loop actions,
// colour parsing, mouse and click locations, the display cache, the beep
// sound, the default colours) and answers every platform operation with a
// harmless default. A windowed screen derives from it and overrides the
// platform operations.
//
// One screen exists. Engine start-up makes it with QVScreenCreate and keeps
// it in g_screen; everyone reaches it through QVScreenGet. Its constructor
// sets up the cross-thread notification queue (QVNotifyInitialize) and its
// destructor tears it down (QVNotifyFinalize), so the engine's life cycle is:
//
//     g_screen = QVScreenCreate();     // start-up
//     QVScreenGet()->Open();
//     // each run-loop iteration:
//     QVScreenGet()->Wait(seconds, QVWaitDispatch::Yes, QVWaitEnd::AfterDuration);
//     QVScreenGet()->Close(false);     // shutdown
//     delete QVScreenGet(); g_screen = nullptr;
//
// Everything here runs on the main thread except PingWait, which only
// signals the wake event.
//
// The class is declared here, in the engine core, so that every layer
// reaches the one screen; its portable operations are defined by the
// runtime (engine/runtime/QVScreen*.cpp) and the window system's by the
// platform layer. The few portable operations that the script engine and
// the built-in library call are virtual, so that those layers reach them
// through the screen object rather than by linking against the runtime.
#pragma once

#include "QVColor.h"
#include "QVGlobals.h"
#include "QVObjectHandle.h"
#include "QVRectangle.h"

#include "QVBase.h"

#include <stdint.h>

#include <utility>
#include <vector>

class QVExecContext;
class QVObject;
class QVParameter;
class QVPrinter;
class QVStack;
struct QVDrawable;
struct QVImageBitmap;
struct QVPlatformColors;
struct QVScriptEnvironment;

// A cursor the screen holds: a system cursor by id, or one made from a
// picture (the headless screen keeps the picture and its hot spot; a
// platform screen may keep its own handle in value as well).
struct QVCursor {
    enum Kind : uint32_t { kNone = 0, kSystem = 1, kImage = 2 };
    uint32_t kind { kNone };
    uintptr_t value { 0 }; // the system cursor id, or the platform's handle
    QVImageBitmap* bitmap { nullptr }; // owned; premultiplied when alpha is allowed
    int32_t hot_x { 0 };
    int32_t hot_y { 0 };
};

// What cursors the platform shows: the largest size in pixels, whether
// they may carry alpha and colour, and whether they must be black and
// white. A test narrows them to see the conversions.
struct QVCursorLimits {
    uint32_t max_size { 32 };
    bool alpha { true };
    bool colour { true };
    bool black_and_white { false };
};

// The standard cursor table's size, and the entries the paint tools'
// shapes replace.
constexpr uint32_t kQVStandardCursorCount = 29;
constexpr uint32_t kQVCursorEntryBrush = 2;
constexpr uint32_t kQVCursorEntrySpray = 3;
constexpr uint32_t kQVCursorEntryEraser = 4;

// Key codes of key events: a printable character below 256 is its own code;
// keys without a character use 0xFF00 to 0xFFFF; a character of 256 or more
// is 0x1000000 plus its code point.
uint32_t QVKeyCodeFoldCase(uint32_t code);

// Entry index of the 256-entry system palette; above 255 black.
void QVColorFromSystemPalette(uint32_t index, QVColor& r_color);

struct QVDisplayInfo {
    uint32_t index;
    QVRectangle viewport;
    QVRectangle work_area;
    float pixel_scale;
    bool operator==(const QVDisplayInfo&) const = default;
};

// One message waiting to be sent. The entry owns its handle (a reference to
// the object's proxy), its retained name and its parameter chain.
struct QVPendingMessage {
    QVObjectHandle object;
    QVNameRef name { nullptr };
    double due_time { 0.0 };
    QVParameter* parameters { nullptr };
    // 0 marks an engine timer, any other value a message queued with an id.
    uint32_t id { 0 };

    // Deletes the parameter chain and releases the handle and the name.
    void Free();
};

// The pending-message array, kept in due-time order (equal due times keep
// arrival order).
class QVPendingMessageList {
public:
    uint32_t GetCount() const { return static_cast<uint32_t>(m_entries.size()); }
    QVPendingMessage& operator[](uint32_t index) { return m_entries[index]; }
    const QVPendingMessage& operator[](uint32_t index) const { return m_entries[index]; }
    // Inserts at the index (the entry is moved in).
    void Insert(uint32_t index, QVPendingMessage&& entry);
    // Removes the entry at the index, freeing it when asked; without free
    // the caller has taken over what the entry owned.
    void Remove(uint32_t index, bool free);
    // Moves the entry at from to the position to, shifting those between.
    void Move(uint32_t from, uint32_t to);
    // Frees and removes every entry.
    void Free();

private:
    std::vector<QVPendingMessage> m_entries;
};

// One object travelling along a point list.
struct QVMoveState {
    QVMoveState* next { nullptr };
    QVMoveState* previous { nullptr };
    QVObjectHandle object;
    QVPoint* points { nullptr }; // owned, from new[]
    uint16_t segment_count { 0 };
    uint16_t current_segment { 0 };
    int16_t target_left { 0 };
    int16_t target_top { 0 };
    double dx { 0.0 };
    double dy { 0.0 };
    double segment_start { 0.0 };
    double segment_duration { 0.0 };
    double speed { 0.0 };
    bool quiet { false };
};

typedef void (*QVRunloopCallback)(void* context);

struct QVRunloopAction {
    QVRunloopCallback callback;
    void* context;
    uint32_t use_count;
    QVRunloopAction* next;
};

typedef void (*QVQueuedCallbackFunction)(void* context);

struct QVQueuedCallback {
    QVQueuedCallbackFunction callback;
    void* context;
    QVQueuedCallback* next;
    bool done;
};

// Whether a wait dispatches the engine's event queue and sends every due
// pending message, or sends only the due messages queued without an id and
// never "idle".
enum class QVWaitDispatch : uint8_t { No, Yes };
// Whether a wait runs for its whole duration or ends once it has handled an
// event, a message or a notification.
enum class QVWaitEnd : uint8_t { AfterDuration, OnAnyEvent };

// The kinds of queued input "flushevents" discards, in the order of its
// names: all, mouseDown, mouseUp, keyDown, keyUp, autokey, disk, activate,
// highlevel, system. The last five match nothing the queue holds.
enum QVFlushEventsKind : uint32_t {
    kQVFlushEventsAll = 0,
    kQVFlushEventsMouseDown = 1,
    kQVFlushEventsMouseUp = 2,
    kQVFlushEventsKeyDown = 3,
    kQVFlushEventsKeyUp = 4,
    kQVFlushEventsAutoKey = 5,
    kQVFlushEventsDisk = 6,
    kQVFlushEventsActivate = 7,
    kQVFlushEventsHighLevel = 8,
    kQVFlushEventsSystem = 9,
    kQVFlushEventsKindCount = 10,
};

class QVScreen {
public:
    QVScreen();
    QVScreen(const QVScreen&) = delete;
    QVScreen& operator=(const QVScreen&) = delete;

    // The virtual operations, in table order.
    virtual ~QVScreen();
    // "internal" or "system" (caseless); any other text gives false.
    virtual bool SetBeepSound(QVStringRef sound);
    // A new reference; "system" when none was set.
    virtual bool GetBeepSound(QVStringRef& r_sound);
    virtual bool HasFeature(uint32_t feature);
    virtual void NoOpHook4(void* argument);
    virtual bool Open();
    virtual bool Close(bool forced);
    // Lent.
    virtual QVNameRef GetDisplayName();
    virtual void ResetCursors();
    virtual void SetCursor(QVDrawable* window, QVCursor* cursor);
    virtual void GrabPointer(QVDrawable* window);
    virtual void UngrabPointer();
    virtual uint16_t GetWidthMM();
    virtual uint16_t GetHeightMM();
    virtual uint32_t GetMaxPoints();
    virtual uint32_t GetVisualClass();
    virtual uint32_t GetDepth();
    virtual uint32_t NoOpQuery17();
    virtual QVPoint& LogicalToScreenPoint(QVPoint& r_point, const QVPoint& point);
    virtual QVPoint& ScreenToLogicalPoint(QVPoint& r_point, const QVPoint& point);
    virtual QVRectangle& LogicalToScreenRect(QVRectangle& r_rect, const QVRectangle& rect);
    virtual QVRectangle& ScreenToLogicalRect(QVRectangle& r_rect, const QVRectangle& rect);
    virtual bool CanCacheDisplays();
    virtual uint32_t GetWidth();
    virtual uint32_t GetHeight();
    // The array is new[]; the caller (the display cache) owns it.
    virtual bool EnumerateDisplays(bool effective, QVDisplayInfo*& r_displays, uint32_t& r_count);
    virtual bool GetWindowGeometry(QVDrawable* window, QVRectangle& r_rect);
    virtual void ClampRectToDisplay(
        QVRectangle& x_rect, bool keep_title_bar, uint32_t window_mode, void* ignored);
    virtual void QueryMouse(int16_t& r_x, int16_t& r_y);
    virtual void SetMouse(const QVPoint& point);
    virtual QVStack* GetStackAtPoint(const QVPoint& point);
    virtual bool GetNativeDisplayHandle(void*& r_handle);
    virtual bool IsFullscreenPlatform();
    virtual QVRectangle& GetFullscreenRectForDisplay(
        QVRectangle& r_rect, const QVDisplayInfo& display);
    virtual void OpenWindow(QVDrawable* window, bool do_not_activate);
    virtual void CloseWindow(QVDrawable* window);
    virtual void DestroyWindow(QVDrawable*& x_window);
    virtual void RaiseWindow(QVDrawable* window);
    virtual void IconifyWindow(QVDrawable* window);
    virtual void UniconifyWindow(QVDrawable* window);
    virtual void SetWindowTitle(QVDrawable* window, QVStringRef title);
    virtual void NoOpWindowHook41(QVDrawable* window);
    virtual void FlushWindow(QVDrawable* window);
    virtual void NoOpWindowHook43(QVDrawable* window);
    virtual void Beep();
    virtual void SetInputFocus(QVDrawable* window);
    virtual void SetCopyAreaExposes(bool flag, void* ignored);
    virtual void CopyArea(QVDrawable* source, QVDrawable* destination, int32_t ignored,
        int16_t source_x, int16_t source_y, uint16_t width, uint16_t height,
        int16_t destination_x, int16_t destination_y, uint32_t ink);
    virtual void* CreateColorTransform(const void* color_space);
    virtual void FreeColorTransform(void* transform);
    virtual bool TransformImageColors(void* transform, QVImageBitmap* bitmap);
    virtual QVCursor* CreateCursor(QVImageBitmap* bitmap, int32_t hot_x, int32_t hot_y);
    virtual void FreeCursor(QVCursor* cursor);
    virtual uintptr_t WindowToId(QVDrawable* window);
    virtual bool IdToWindow(uintptr_t id, uintptr_t& r_window);
    virtual uintptr_t GetNativeWindowHandle(QVDrawable* window);
    virtual void GetBeepProperty(uint32_t property, int32_t& r_value);
    virtual void SetBeepProperty(uint32_t property, int32_t value);
    // Lent.
    virtual QVNameRef GetPlatformName();
    virtual uint32_t GetPreferredImageDepth();
    virtual uintptr_t GetRootWindow();
    virtual QVImageBitmap* Snapshot(
        const QVRectangle& rect, uintptr_t window, QVStringRef display_name, const QVPoint* size);
    virtual void EnableBackdrop(bool for_hide_menu_bar);
    virtual void DisableBackdrop(bool for_hide_menu_bar);
    virtual void ConfigureBackdrop(const QVColor& color, void* pattern, QVObject* image);
    virtual void NoOpModeHook65(uint32_t window_mode, QVDrawable* window);
    virtual void NoOpHook66();
    virtual void HideMenuBar();
    virtual void NoOpHook68();
    virtual void ShowMenuBar();
    virtual const QVPlatformColors* GetPlatformColors();
    virtual void DispatchPaintMessages();
    // Whether the user holds the abort key down: the screen's poll, asked
    // until the poll says this screen never sees the key, as the base one
    // (headless: never an abort) does, so that the checks every handler
    // call and loop pass make stop calling it.
    bool CheckAbortKey() { return m_pollsAbortKey && PollAbortKey(); }
    virtual bool PollAbortKey();
    virtual void NoOpWindowHook73(QVDrawable* window);
    virtual void NoOpWindowHook74(QVDrawable* window);
    virtual void NoOpHook75();
    virtual uint16_t QueryModifiers();
    virtual bool GetMouseButtonState(uint32_t button, bool& r_abort);
    virtual bool GetMouseClick(uint32_t button, bool& r_abort);
    // Queues a message for the object, due at the time (seconds on the
    // engine clock, QVScreenGetCurrentTime); the parameter chain passes to
    // the entry. Answers the new id.
    virtual uint32_t AddMessage(
        QVObject* object, QVNameRef name, double due_time, QVParameter* parameters);
    // Queues a message due now with up to two values (a second value
    // without a first is ignored). Answers the new id.
    virtual uint32_t DelayMessage(
        QVObject* object, QVNameRef name, QVValueRef first, QVValueRef second);
    // The event wait: runs the run-loop actions, the due pending messages,
    // the event queue (when dispatching) and the notification queue, and
    // sleeps on the wake event until the duration has passed (or, ending on
    // any event, until something happened). True when the quit flag ended it.
    virtual bool Wait(double duration, QVWaitDispatch dispatch, QVWaitEnd end);
    // Any thread: wakes a running wait.
    virtual void PingWait();
    // The wait's sleep between its passes: on the wake event, for at most
    // the time. A platform whose own events can wake the sleep overrides it.
    virtual void SleepUntilWoken(double seconds);
    // Asked before each sleep of the wait: true ends the wait early, for
    // the platform to take its own events first.
    virtual bool PlatformWorkWaiting() { return false; }
    // Discards queued input of a kind (QVFlushEventsKind).
    virtual void FlushEvents(uint32_t kind);
    virtual void UpdateMenubar();
    virtual bool IsDoubleClick();
    virtual bool GetKeysDown(QVStringRef& r_keys);
    virtual uint32_t GetFontCharset(QVStringRef font_name);
    virtual void CancelComposition(QVDrawable* window);
    virtual void NoOpTextInputHook89(int32_t first, int32_t second);
    virtual void NoOpHook90();
    virtual void SetTextInputFocus(bool gained);
    virtual void NoOpHook92();
    virtual void SetApplicationIcon(uint32_t icon_id);
    virtual void SetApplicationIconMenu(QVStringRef menu);
    virtual void ConfigureStatusIcon(uint32_t icon, QVStringRef menu, QVStringRef tooltip);
    virtual void NoOpHook96();
    // FIXME: the base gives a printer without effect once the printer layer
    // exists; until then there is none (null).
    virtual QVPrinter* CreatePrinter();
    virtual bool ListPrinters(QVStringRef& r_list);
    virtual uint32_t NoOpQuery99();
    virtual void NoOpHook100(void* argument);
    virtual void NoOpHook101(void* first, void* second, void* third, void* fourth);
    virtual void NoOpHook102();
    virtual uint32_t DoDragDrop(void* window, uint32_t actions, void* image, const QVPoint* offset);
    virtual QVScriptEnvironment* CreateScriptEnvironment(QVStringRef language);
    virtual uint32_t NoOpQuery105(void*, void*, void*, void*, void*, void*);
    virtual bool NoOpQuery106(void*, void*, void*, void*, void*, void*);
    virtual bool LoadFontFile(QVStringRef path, bool for_all_processes, void*& r_handle);
    virtual bool UnloadFontFile(QVStringRef path, bool for_all_processes, void* handle);
    virtual void NoOpCardHook109(QVObject* card, uint32_t number);
    virtual void NoOpCardHook110(QVObject* card, uint32_t number);
    virtual void NoOpHook111();
    // The task bar. The headless screen records whether the menu bar and
    // the task bar were last hidden or shown.
    virtual void HideTaskBar();
    virtual void ShowTaskBar();
    // Whether a user sees the windows and can answer them (a modal stack
    // then waits for the user); the headless screen has no user.
    virtual bool UserCanAnswer();
    // Whether input or a platform event can still reach the windows: false
    // only where nothing ever can (a headless desktop with no timed input,
    // timer or queued message left), so that a run ends instead of waiting.
    virtual bool InputCanArrive() { return true; }
    bool IsMenuBarHidden() const { return m_menuBarHidden; }
    bool IsTaskBarHidden() const { return m_taskBarHidden; }
    // The cursor the stacks' windows show, by cursor id (0-28 the standard
    // ones, a larger id an image's). It is recorded; when the cursor table
    // holds a cursor for the id, that cursor is set.
    void ShowCursorId(uint32_t id)
    {
        m_shownCursorId = id;
        if (QVCursor* cursor = GetCursorForId(id)) SetCursor(nullptr, cursor);
    }
    uint32_t GetShownCursorId() const { return m_shownCursorId; }
    // The cursor table: the cursors a screen made (CreateCursor, or its
    // standard ones when the cursors are reset) by cursor id. Setting one
    // takes it over and frees the one it replaces (null only removes); the
    // id shown now shows the new one at once. Clearing frees them all.
    void SetCursorForId(uint32_t id, QVCursor* cursor);
    QVCursor* GetCursorForId(uint32_t id) const;
    void ClearCursorTable();
    // Standard entries (ids below 32, one bit each) whose cursors are made
    // only when first asked for: reading a deferred entry calls the maker,
    // which sets the entries it makes and ends every deferral; setting an
    // entry or clearing the table ends its deferral without the maker.
    using DeferredCursorMaker = void (*)();
    void DeferCursors(uint32_t entries, DeferredCursorMaker maker);
    bool IsCursorDeferred(uint32_t id) const
    {
        return id < 32 && (m_deferredCursors & (uint32_t(1) << id)) != 0;
    }
    void EndCursorDeferrals() { m_deferredCursors = 0; }
    // The cursor made for the shown id (lent), null when the table has
    // none.
    QVCursor* GetShownCursor() const { return GetCursorForId(m_shownCursorId); }
    // The platform's cursor limits.
    const QVCursorLimits& GetCursorLimits() const { return m_cursorLimits; }
    void SetCursorLimits(const QVCursorLimits& limits) { m_cursorLimits = limits; }
    // The custom cursors of the "cursor" (slot 0) and "defaultcursor"
    // (slot 1) settings, kept in the table under the id of the image they
    // were made from: a new one for a slot frees the one it held.
    void SetCustomCursor(uint32_t slot, uint32_t image_id, QVCursor* cursor);
    QVCursor* GetCustomCursor(uint32_t slot) const;
    // The backdrop window as it was last configured, shown or hidden.
    struct BackdropRecord {
        bool shown { false };
        QVColor color {};
        const void* pattern { nullptr };
    };
    const BackdropRecord& GetBackdropRecord() const { return m_backdrop; }

    // Mouse and click locations (stack coordinates; the stacks are weak).
    void SetMouseLocation(QVStack* stack, const QVPoint& point);
    void GetMouseLocation(QVStack*& r_stack, QVPoint& r_point);
    void SetClickLocation(QVStack* stack, const QVPoint& point);
    void GetClickLocation(QVStack*& r_stack, QVPoint& r_point);

    // The display cache; callers never free the array.
    uint32_t GetDisplays(const QVDisplayInfo*& r_displays, bool effective);
    uint32_t RefreshDisplays(bool& r_changed);
    bool GetMaxPixelScale(float& r_scale);
    const QVDisplayInfo& GetDisplayForRect(const QVRectangle& rect);

    bool QueryWindowGeometry(QVDrawable* window, QVRectangle& r_rect);
    uint32_t CallGetWidth() { return GetWidth(); }
    uint32_t CallGetHeight() { return GetHeight(); }
    void CallQueryMouse(int16_t& r_x, int16_t& r_y) { QueryMouse(r_x, r_y); }

    // Colours: three integers "r,g,b" (0-255), a palette index (1-256), a
    // "#" hexadecimal form or a colour name. The name out-parameter (may be
    // null) is released and receives the text when a name matched. False
    // when the text is no colour; the colour is then untouched.
    bool ParseColor(QVStringRef text, QVColor& r_color, QVStringRef* r_name);
    bool ParseColorNoName(QVStringRef text, QVColor& r_color);
    bool LookupColorName(QVStringRef text, QVColor& r_color);
    // Every colour name in table order, one a line; a new reference.
    bool ListColorNames(QVStringRef& r_names);
    // The colour of the pixel at (x, y); without an out colour the pen
    // colour (the brush colour with control down) becomes it.
    void PickColorAtPoint(QVDrawable* window, int16_t x, int16_t y, QVColor* r_color);

    virtual void RunQueuedCallbacks();
    void PushQueuedCallback(QVQueuedCallback* callback);
    void PopQueuedCallback();
    void SendPendingSignals();

    // Pending messages and timers.
    // Refuses (false) when more than 65,534 entries are pending; otherwise
    // queues through AddMessage and puts the id into the result. The chain
    // passes to the screen either way (deleted when refused).
    virtual bool ScheduleMessage(QVExecContext& context, QVObject* object, QVNameRef name,
        double due_time, QVParameter* parameters);
    // Engine timers (id 0): each first cancels the object's timers of that
    // name (and value), then queues the message after the delay.
    uint32_t AddTimer(QVObject* object, QVNameRef name, uint32_t delay_milliseconds);
    void AddTimerWithParameters(
        QVObject* object, QVValueRef value, QVNameRef name, uint32_t delay_milliseconds);
    // Removes the first entry with the id, if any (the scripts' "cancel").
    virtual void CancelMessageId(uint32_t id);
    // Removes every entry of the object (with that name, caseless, when one
    // is given, and whose first parameter is that very value when one is
    // given), and every entry whose object has died.
    void CancelMessageObject(QVObject* object, QVNameRef name, QVValueRef value);
    void CancelTimerWithParameters(QVObject* object, QVNameRef name, QVValueRef value);
    // "pendingmessages": "id,due time,name,long id" lines; timers and
    // entries of dead objects are left out. A new reference.
    virtual bool ListPendingMessages(QVExecContext& context, QVStringRef& r_list);
    void InsertPendingMessage(
        QVObject* object, QVNameRef name, double due_time, uint32_t id, QVParameter* parameters);
    uint32_t ReschedulePendingMessage(uint32_t index, double due_time);
    // Sends at most one due message; lowers the deadline to the next due
    // time. True when one was taken out (sent, or dropped for a dead object).
    bool HandlePendingMessages(double& x_now, double& x_next_deadline, bool dispatch);
    void RemovePendingMessageAt(uint32_t index, bool free);
    bool HasDuePendingMessage();
    const QVPendingMessageList& GetPendingMessages() const { return m_messages; }
    uint32_t GetLastMessageId() const { return m_lastMessageId; }

    // Moves. AddMove takes over the point list (new[]), count >= 2; a zero
    // duration is replaced by the one the "movespeed" gives.
    virtual void AddMove(
        QVObject* object, QVPoint* points, uint16_t count, double& x_duration, bool quiet);
    virtual void StopMove(QVObject* object, bool put_at_end);
    bool ListMovingControls(QVExecContext& context, QVStringRef& r_list);
    void HandleMoves(double now, double& r_next_deadline);
    virtual void SetLockMoves(bool lock);
    bool GetLockMoves() const { return m_movesLocked; }

    // Run-loop actions: called on every pass of the wait, newest first. A
    // callback may add or remove any action.
    bool AddRunloopAction(QVRunloopCallback callback, void* context, QVRunloopAction*& r_action);
    void RemoveRunloopAction(QVRunloopAction* action);
    void DoRunloopActions();
    bool FindRunloopAction(
        QVRunloopCallback callback, void* context, QVRunloopAction*& r_action);
    bool HasRunloopActions() const;

    bool GetModifierOverride() const { return m_modifierOverride; }
    void SetModifierOverride(bool set) { m_modifierOverride = set; }
    // Set while a script's click, drag or type runs: the mouse and key state
    // is then synthetic.
    bool IsSimulatingInput() const { return m_simulatingInput; }
    void SetSimulatingInput(bool set) { m_simulatingInput = set; }

    QVColor white;
    QVColor black;
    QVColor gray;
    QVColor background;

protected:
    QVPendingMessageList m_messages;
    QVMoveState* m_moves { nullptr };
    bool m_movesLocked { false };
    double m_lockTime { 0.0 };
    uint32_t m_lastMessageId { 0 };
    bool m_modifierOverride { false };
    bool m_menuBarHidden { false };
    bool m_taskBarHidden { false };
    uint32_t m_shownCursorId { 0 };
    std::vector<std::pair<uint32_t, QVCursor*>> m_cursors;
    QVCursorLimits m_cursorLimits;
    uint32_t m_customCursorIds[2] {};
    uint32_t m_deferredCursors { 0 };
    DeferredCursorMaker m_deferredCursorMaker { nullptr };
    BackdropRecord m_backdrop;
    bool m_simulatingInput { false };
    QVStringRef m_beepSound { nullptr };
    QVQueuedCallback* m_queuedCallbacks { nullptr };
    QVRunloopAction* m_runloopActions { nullptr };
    // Nested walks of the run-loop actions in progress.
    uint32_t m_runloopDepth { 0 };

private:
    // Cleared by the base PollAbortKey, which counts the screen out of
    // g_abortPollingScreens (the constructor counted it in).
    bool m_pollsAbortKey { true };
    void UnlinkMove(QVMoveState* move);
    // False when the object already stands there.
    bool PlaceObject(QVObject* object, int16_t left, int16_t top);
};

// The screen of this engine: the platform's windowed one (the factory the
// platform installs) when there is a user interface, else the headless
// base. Not yet opened.
QVScreen* QVScreenCreate();
// The platform's windowed screen; null makes the headless base in every
// run.
typedef QVScreen* (*QVScreenFactory)();
void QVScreenSetFactory(QVScreenFactory factory);
// What makes the script environments of installed languages: the platform
// installs it, and the base screen's CreateScriptEnvironment uses it, so
// that a run without windows has the languages too; null makes none.
typedef QVScriptEnvironment* (*QVScriptEnvironmentFactory)(QVStringRef language);
void QVScreenSetScriptEnvironmentFactory(QVScriptEnvironmentFactory factory);

inline QVScreen* QVScreenGet()
{
    return static_cast<QVScreen*>(g_screen);
}

// The engine clock as the screen reads it: seconds from the system
// services, or from the test clock while one is set.
double QVScreenGetCurrentTime();

// Test control: a virtual clock. While it is set, QVScreenGetCurrentTime
// answers it and a wait never sleeps: it moves the clock on to its deadline.
void QVScreenSetTestClock(double now);
void QVScreenAdvanceTestClock(double seconds);
void QVScreenClearTestClock();
bool QVScreenHasTestClock();
// The time a drawn frame takes on the test clock (0 by default): each frame
// a window flushes moves the clock on by the step, so that timed animations
// (visual effects) show frames at 0, step, 2 step ... under test.
void QVScreenSetTestClockStep(double seconds);
// Moves the test clock on by the step, when a test clock is set.
void QVScreenTestClockFrameDrawn();

// The engine state the screen keeps for the mouse and the keyboard (main
// thread): the recorded modifier state (bit 0 shift, 1 control, 2 option),
// the mouse-button state (bit n for button n), the time of the current
// event and the triple-click flag.
extern uint16_t g_modifierState;
// The mouse point and the click stack and point (the mouse stack is
// g_mouseStack).
extern QVPoint g_mousePoint;
extern QVObjectHandle g_clickStack;
extern QVPoint g_clickPoint;
extern uint16_t g_mouseButtonState;
// The signal counters ("signal" "1" and "2"); nothing raises them.
extern uint16_t g_signalCount1;
extern uint16_t g_signalCount2;
// The depth of nested waits.
extern uint32_t g_waitDepth;
