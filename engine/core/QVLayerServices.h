// The interfaces through which the engine core reaches the layers built on
// it. The core never includes or calls an upper layer: each layer fills its
// table here when it is installed at start-up (QVScriptEngineInstall,
// QVObjectTreeInstall, QVRuntimeInstall, QVPlatformInstall), and the core
// calls through the table. Until a table is filled its operations do
// nothing and answer "none", so the core's own tests run without the layers.
#pragma once

#include "QVBase.h"
#include "QVDirectGlobal.h"
#include "QVGlobals.h"

#include <stddef.h>
#include <stdint.h>

class QVExecContext;
class QVExpression;
class QVObject;
class QVObjectInputStream;
class QVObjectOutputStream;
struct QVExecValue;
struct QVPattern;
struct QVPropertyEntry;
struct QVPropertyTable;
struct QVPropertyTarget;
typedef uint32_t QVStreamStatus;
class QVScriptHandlerList;
class QVVariable;

// What the object base asks of the script engine.
struct QVScriptServices {
    // Deletes a handler list that no handler runs in any more.
    void (*delete_handler_list)(QVScriptHandlerList* list);
    // Appends an execution error with the object's name as its hint.
    void (*add_execution_error)(uint32_t error, QVStringRef hint);
    // The end of a script run: the debugger records errors again.
    void (*end_run)();
    // A new variable holding a copy of the value (null when memory runs out),
    // its deletion, and the name of a handler list's script local.
    QVVariable* (*make_variable)(QVNameRef name, QVValueRef initial_value);
    void (*delete_variable)(QVVariable* variable);
    QVNameRef (*get_script_local_name)(const QVScriptHandlerList& list, uint16_t index);
    uint16_t (*get_script_local_count)(const QVScriptHandlerList& list);
    QVValueRef (*get_script_local_initial_value)(const QVScriptHandlerList& list, uint16_t index);
    // The property dispatchers an object's table entries are called through:
    // the getter's value as an execution value, and the incoming value
    // (consumed) converted for the setter; false when the accessor or the
    // conversion failed, with the status left in the context.
    bool (*get_property)(QVExecContext& context, const QVPropertyEntry& entry,
        const QVPropertyTarget& target, QVExecValue& r_value);
    bool (*set_property)(QVExecContext& context, const QVPropertyEntry& entry,
        const QVPropertyTarget& target, QVExecValue& x_value);
};
void QVScriptServicesInstall(const QVScriptServices& services);
const QVScriptServices& QVScriptServicesGet();

// What the object base asks of the object tree: the stack that holds an
// object answers these (the stack is passed as the object it is).
struct QVObjectTreeServices {
    uint32_t (*new_object_id)(QVObject& stack);
    QVObject* (*find_card_by_id)(QVObject& stack, uint32_t id);
    QVObject* (*find_control_by_id)(QVObject& stack, uint32_t type, uint32_t id);
    // The first control of that type and id in the open stacks, front
    // first (their substacks are not searched), or null.
    QVObject* (*find_control_in_open_stacks)(uint32_t type, uint32_t id);
    void (*uncache_object_by_id)(QVObject& stack, QVObject* object);
    bool (*shows_invisibles)(const QVObject& stack);
    bool (*is_top_level)(const QVObject& stack);
    QVObject* (*get_owner_stack)(const QVObject& stack);
    void (*begin_script_access)(QVObject& stack);
    void (*end_script_access)(QVObject& stack);
    // Whether scripts may inspect and run in the stack's scripts (false for
    // a protected stack).
    bool (*is_script_accessible)(const QVObject& stack);
    QVObject* (*get_current_card)(const QVObject& stack);
    // A menu stack picks by the mouse: the item under it reports its text
    // and number, then the menu's card has the release.
    bool (*menu_mouse_up)(QVObject& menu, uint32_t button);
    // The cascading item of a menu stack's card that the mouse is on (a
    // button in cascade menu mode) and its own menu stack; null, r_submenu
    // null, for none.
    QVObject* (*get_menu_cascade)(const QVObject& menu, QVObject*& r_submenu);
    QVStringRef (*get_file_name)(const QVObject& stack);
    bool (*uses_hc_addressing)(const QVObject& stack);
    // Whether the stack draws with the system font of its own (its text is
    // scaled).
    bool (*uses_system_font)(const QVObject& stack);
    // The pattern of the image with that id as the object sees it, from the
    // image library's cache (null when none), and giving a slot's pattern
    // back: to the cache when it knows it, else released; the slot is
    // cleared.
    QVPattern* (*acquire_pattern)(uint32_t image_id, QVObject* object);
    void (*release_pattern)(QVPattern** x_slot);
    // Marks the stack, and the main stack above a substack, as holding an
    // object used as a behaviour.
    void (*note_holds_behavior)(QVObject& stack);
    // A control's layer mode (0 to 7).
    uint8_t (*get_layer_mode)(const QVObject& control);
    void (*set_layer_mode)(QVObject& control, uint8_t mode);
    // A control's bitmap effects in the extension block: the length of
    // their stored form (0 when the control has none), writing it, and
    // reading it into the control.
    uint32_t (*measure_bitmap_effects)(const QVObject& control);
    QVStreamStatus (*write_bitmap_effects)(const QVObject& control, QVObjectOutputStream& stream);
    QVStreamStatus (*read_bitmap_effects)(QVObject& control, QVObjectInputStream& stream);
    // Takes a selected object out of the selection.
    void (*deselect_object)(QVObject& object);
    // Shows the cursor the stack's tool calls for on its window (forced:
    // even when the window shows it already).
    void (*reset_cursor)(QVObject& stack, bool force);
    // The stack's card-wide commands: sorting the cards by a key (false
    // without one, or when the key failed, its error in the context) and
    // marking or unmarking them where a condition holds (every card
    // without one).
    bool (*sort_cards)(QVObject& stack, QVExecContext& context, bool descending,
        uint32_t sort_type, QVExpression* key, bool marked_only);
    void (*mark_cards_where)(
        QVObject& stack, QVExecContext& context, QVExpression* condition, bool mark);
    // Finds the text on the stack's cards (in the field when one is given);
    // "not found" in the result when nothing matches, the field's error
    // when it names nothing.
    void (*find_text)(QVObject& stack, QVExecContext& context, uint32_t mode, QVStringRef text,
        QVExpression* field);
    // Marks or unmarks the cards on which the text is found; the field's
    // error when it names nothing.
    void (*mark_cards_by_find)(QVObject& stack, QVExecContext& context, uint32_t mode,
        QVStringRef text, QVExpression* field, bool mark);
    // The object base's property table, which every class's table chains to
    // (null until the object tree is installed).
    const QVPropertyTable* object_property_table;
    // Has every open stack work its fonts out again and redraw, after the
    // fonts' platform records were made again.
    void (*recompute_open_stack_fonts)();
    // An object's text as a container (a field's plain text on the card of
    // that id, 0 for the current one): a new string for the caller; false
    // when the object holds no text or memory runs out (r_text null).
    bool (*read_object_text)(QVObject& object, uint32_t card_id, QVStringRef& r_text);
    // Replaces the object's whole text; false when it takes none.
    bool (*set_object_text)(QVObject& object, uint32_t card_id, QVStringRef text);
    // A list's first hilited line: its text (a new string for the caller)
    // and its number from 1; false, r_text null and r_number 0, when the
    // object is no list or nothing in it is hilited.
    bool (*read_hilited_line)(QVObject& object, QVStringRef& r_text, uint32_t& r_number);
    // Replaces [start, finish) of the object's text (code units, each
    // paragraph break counting one; a start past the end appends) by the
    // text, what is around it keeping its styles; the new text takes the
    // style of the text it replaces when asked, else plain style. False
    // when the object takes no such edit or memory runs out.
    bool (*replace_object_text_range)(QVObject& object, uint32_t card_id, uint32_t start,
        uint32_t finish, QVStringRef text, bool takes_replaced_style);
    // Sorts the lines of the object's text on the card by the sort's
    // direction, type and key (null for the line itself), each line keeping
    // its styles; r_handled false when the object has no such lines. False
    // when the sort failed (the key's error in the context).
    bool (*sort_object_lines)(QVObject& object, uint32_t card_id, QVExecContext& context,
        uint32_t direction, uint32_t sort_type, QVExpression* key, bool& r_handled);
    // Plays a visual effect's sound: the stack's audio clip of that name,
    // else (when files may be read) the sound file of that name. False when
    // there is no such sound.
    bool (*start_effect_sound)(QVObject& stack, QVStringRef sound, bool may_read_files);
};
void QVObjectTreeServicesInstall(const QVObjectTreeServices& services);
const QVObjectTreeServices& QVObjectTreeServicesGet();
// Whether the stack that holds the object lets scripts reach its scripts;
// true for an object of no stack and until the object tree is installed.
bool QVObjectScriptsAccessible(const QVObject* object);

// What the layers below the runtime ask of it.
struct QVRuntimeServices {
    // The stack of that name (a caseless search key) the dispatcher finds
    // among the open stacks and the stack files it knows, or null.
    QVObject* (*find_stack_by_name)(QVNameRef key);
    // The stack of that name among the loaded ones, else read from the
    // stack file the name (or the name with ".qv" or ".kes") finds; null
    // when there is none.
    QVObject* (*find_stack_file)(QVStringRef name);
    // The open top-level stack or substack with that id, or null.
    QVObject* (*find_stack_by_id)(uint32_t id);
    // The home stack: the first of the dispatcher's top-level stacks, or
    // null.
    QVObject* (*home_stack)();
    // Whether a drag and drop is over one of the engine's windows.
    bool (*is_drag_over)();
    // A stack read from the bytes of a stack file and only loaded (not
    // opened, no message sent), or null.
    QVObject* (*load_stack_from_data)(const uint8_t* bytes, uint32_t length);
    // Takes a deleted main stack out of the dispatcher's stacks and
    // schedules its deletion.
    void (*destroy_stack)(QVObject& stack);
    // Writes the stack (for a substack, its main stack) to the file (empty
    // for its own file) in the stack-file version (UINT32_MAX the newest);
    // false with the failure in "the result".
    bool (*save_stack)(QVObject& stack, QVStringRef path, uint32_t version);
    // Adds a new main stack (made by a script, no file) to the dispatcher's
    // stacks.
    void (*append_stack)(QVObject& stack);
    // Takes a main stack out of the dispatcher's list (the mainStack
    // property makes it a substack); append_stack puts one in.
    void (*detach_main_stack)(QVObject& stack);
    // The contents of a URL ("file:", "binfile:", or what a "getURL" handler
    // leaves), a new reference never null; and writing a value to a URL.
    // Failures go into "the result".
    void (*url_get)(QVExecContext& context, QVStringRef url, QVValueRef& r_value);
    void (*url_put)(QVExecContext& context, QVStringRef url, QVValueRef value);
    // Whether a text has the form of a URL.
    bool (*url_is_url)(QVStringRef text);
    // The command line the engine was started with: the program (lent, or
    // null), and the array of the other arguments keyed from 1 (lent, or
    // null).
    QVStringRef (*command_name)();
    QVArrayRef (*command_arguments)();
    // The names of the dispatcher's top-level stacks, and the long ids of
    // the objects the screen is moving, one a line (new references); false
    // when memory runs out.
    bool (*list_main_stacks)(QVStringRef& r_names);
    bool (*list_moving_controls)(QVExecContext& context, QVStringRef& r_list);
    // Queues an engine timer for the object: its timers of that name are
    // cancelled first.
    void (*add_timer)(QVObject& object, QVNameRef name, uint32_t delay_milliseconds);
    // Cancels the object's engine timers of that name.
    void (*cancel_timer)(QVObject& object, QVNameRef name);
    // Tells the listeners of every top-level stack and of each of its
    // substacks, in the dispatcher's order, that the tool changed.
    void (*notify_tool_changed)();
    // Popup stacks outside the object tree: the dispatcher finds the windows
    // of the stacks it is given (and forgets them again), and the active
    // menu (null: none) takes every mouse and key event while it is set.
    void (*append_menu_stack)(QVObject& stack);
    void (*remove_menu_stack)(QVObject& stack);
    // The object whose open menu takes the input (null when none is open).
    void (*set_active_menu)(QVObject* opener);
    // Does the engine's pending work of the mask (1: the redraw).
    uint32_t (*flush_pending)(uint32_t mask);
};
void QVRuntimeServicesInstall(const QVRuntimeServices& services);
const QVRuntimeServices& QVRuntimeServicesGet();

// The lowest native stack address the script engine's recursion may reach
// (0 while no run has marked where the stack starts): the runtime moves it
// whenever the base it measures from changes, the script engine compares the
// stack pointer with it inline at every nested parse, evaluation and block.
extern QV_DIRECT_GLOBAL uintptr_t g_nativeStackFloor;
// Bytes of native stack a parse, an evaluation or a run of nested statements
// may use below the base. The engine runs on an 8 MB stack; what is left
// above the budget holds the deepest single step below a guard (a leaf
// operation and its callees, with the larger frames of a sanitizer build).
constexpr uint64_t kQVNativeStackBudget = 6u * 1024u * 1024u;
// The budget in force: the main loop lowers it for a stack of a smaller
// reserve, so that the floor stays inside the stack that runs.
extern QV_DIRECT_GLOBAL uint64_t g_nativeStackBudget;
// The base recorded last (null when none is).
extern QV_DIRECT_GLOBAL const char* g_nativeStackBase;
// Records the base the running start-up, iteration or outermost message
// marked, and moves the floor to the budget below it (null clears both).
// Inline: every outermost message records its own.
// The recursion limit's value while "recursionlimit" was never set.
constexpr uint64_t kQVDefaultRecursionLimit = 400000;
// Bytes of native stack in use since the base (0 when none is recorded).
// Inline, as the check below is: every handler run asks it.
inline uint64_t QVNativeStackDepth()
{
    if (g_nativeStackBase == nullptr) return 0;
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    ptrdiff_t distance = g_nativeStackBase - here;
    return static_cast<uint64_t>(distance < 0 ? -distance : distance);
}
// The recursion check as one compare: the stack in use is within the limit
// while the frame's address less g_recursionLow, as an unsigned difference,
// is at most g_recursionSpan (the addresses from the limit below the base to
// the limit above it; every address while the check is off or no base is
// recorded). Worked out again whenever the base or the check's switch
// changes, and at the check whenever "recursionlimit" differs from the
// limit they were worked out for (it is set in more places than one).
extern QV_DIRECT_GLOBAL uintptr_t g_recursionLow;
extern QV_DIRECT_GLOBAL uint64_t g_recursionSpan;
extern QV_DIRECT_GLOBAL uint32_t g_recursionLimitSeen;
inline void QVNativeStackNoteRecursionCheck()
{
    uint32_t limit = g_properties.recursion_limit;
    g_recursionLimitSeen = limit;
    if (g_recursionCheckEnabled == 0 || g_nativeStackBase == nullptr) {
        g_recursionLow = 0;
        g_recursionSpan = UINT64_MAX;
        return;
    }
    uint64_t bytes = limit != 0 ? limit : kQVDefaultRecursionLimit;
    g_recursionLow = reinterpret_cast<uintptr_t>(g_nativeStackBase) - bytes;
    g_recursionSpan = 2 * bytes;
}
// True when the recursion check is on and the stack in use has grown past
// "recursionlimit" (400,000 bytes while it was never set): the caller fails
// with the recursion limit's error (2), as a handler call there does. The
// same answer as QVNativeStackDepth() > the limit: the difference wraps
// around for an address below the range.
inline bool QVNativeStackPastRecursionLimit()
{
    if (g_properties.recursion_limit != g_recursionLimitSeen) [[unlikely]]
        QVNativeStackNoteRecursionCheck();
#if defined(__x86_64__)
    // The stack pointer as it is: the frame's address would make every
    // caller keep a frame pointer, for a distance measured in kilobytes.
    uintptr_t here;
    asm("mov %%rsp, %0" : "=r"(here));
#else
    uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
    return here - g_recursionLow > g_recursionSpan;
}
// Records the base the running start-up, iteration or outermost message
// marked, and moves the floor to the budget below it (null clears both).
// Inline: every outermost message records its own.
inline void QVNativeStackSetBase(const char* base)
{
    g_nativeStackBase = base;
    uintptr_t address = reinterpret_cast<uintptr_t>(base);
    g_nativeStackFloor = address < g_nativeStackBudget ? 0 : address - g_nativeStackBudget;
    QVNativeStackNoteRecursionCheck();
}

// The "object forgotten" list: when an object goes, before its handles are
// cut, every member is told, so that nothing keeps reaching it by pointer
// (its pending messages, its place in the front-script, back-script and
// library lists, its breakpoints, its sockets). A member joins once; joining
// again changes nothing. Members are told in the order they joined.
typedef void (*QVObjectForgetter)(QVObject* object);
bool QVObjectForgettersAdd(QVObjectForgetter forgetter);
void QVObjectForgettersTell(QVObject* object);
// Told when a stack is destroyed, after its cards and controls (the event
// queue drops the window, mouse and key events that name it).
bool QVStackForgettersAdd(QVObjectForgetter forgetter);
void QVStackForgettersTell(QVObject* stack);

// A handler list whose script was replaced while one of its handlers ran:
// the running handler still reads it, so it is kept until no handler of the
// object runs, then deleted. Freeing with null deletes every kept list
// (shutdown).
void QVObjectRetireHandlerList(QVObject* object, QVScriptHandlerList* list);
void QVObjectFreeRetiredHandlerLists(QVObject* object);
// How many lists are kept and how many objects are marked below; read
// inline because every handler run asks.
extern QV_DIRECT_GLOBAL uint32_t g_retiredHandlerListCount;
extern QV_DIRECT_GLOBAL uint32_t g_changedScriptCount;
inline bool QVObjectHasRetiredHandlerLists()
{
    return g_retiredHandlerListCount != 0;
}
// The object's script was replaced while its handler list stays: the next
// parse compiles the new script into that list, even unforced. Taking the
// mark answers whether it was set and clears it.
void QVObjectMarkScriptChanged(QVObject* object);
bool QVObjectTakeMarkedScriptChange(const QVObject* object);
inline bool QVObjectTakeScriptChanged(const QVObject* object)
{
    return g_changedScriptCount != 0 && QVObjectTakeMarkedScriptChange(object);
}
