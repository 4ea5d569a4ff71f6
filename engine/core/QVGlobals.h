// The engine-wide state: life-cycle words, the main objects and lists, and
// the values behind the global properties, each with its default. One
// process, one main thread: plain globals. QVGlobalsInitializeDefaults gives
// every one of them its default before anything else of the engine runs.
#pragma once

#include "QVColor.h"
#include "QVDirectGlobal.h"
#include "QVObjectHandle.h"

#include "QVBase.h"

#include <atomic>
#include <stdint.h>

class QVObject;

// Bits of the pending-work word.
enum : uint32_t {
    kQVPendingWorkRedraw = 1u << 0,
    kQVPendingWorkDeletions = 1u << 2,
};

// Life-cycle globals.
extern uint32_t g_quitFlag;
extern int32_t g_exitCode;
extern uint16_t g_iconifiedStackCount;
extern uint16_t g_openSocketCount;
extern uint32_t g_pendingWork;
extern uint8_t g_interruptFlag;
extern uint8_t g_noUserInterface;
extern double g_maximumWait;
extern QV_DIRECT_GLOBAL uint8_t g_recursionCheckEnabled;
// Set while behaviour references wait to be resolved after loading.
extern uint8_t g_behaviorsDeferred;

// What last stopped the scripts of a run without a user interface (an
// uncaught error in "startUp", an "exit to top" in a progress handler ...),
// worded to follow "nothing left to run": the line the run ends with once
// nothing can happen any more. The latest note wins; empty when none.
void QVEngineNoteIdleReason(const char* why);
const char* QVEngineGetIdleReason();

// Weak handles to the engine's objects of interest.
extern QV_DIRECT_GLOBAL QVObjectHandle g_defaultStack;
extern QVObjectHandle g_staticDefaultStack;
extern QVObjectHandle g_tooltipStack;
extern QVObjectHandle g_tracedObject;
extern QVObjectHandle g_mouseObject;
extern QVObjectHandle g_focusObject;
extern QVObjectHandle g_menubarObject;
// The group named by "the defaultMenubar", shown when no stack has one.
extern QVObjectHandle g_defaultMenubar;
extern QVObjectHandle g_dragSource;
extern QVObjectHandle g_dropTarget;
extern QVObjectHandle g_activeMenu;
extern QVObjectHandle g_menuObject;
extern QVObjectHandle g_mouseStack;
// The object the message being handled was sent to ("the target"): each
// message that switches the defaults records its object for its duration.
extern QV_DIRECT_GLOBAL QVObjectHandle g_currentTarget;

// The template object of every object class (made at start-up).
struct QVTemplateObjects {
    QVObject* stack;
    QVObject* audio_clip;
    QVObject* video_clip;
    QVObject* card;
    QVObject* group;
    QVObject* button;
    QVObject* field;
    QVObject* image;
    QVObject* scrollbar;
    QVObject* player;
    QVObject* graphic;
    QVObject* eps;
    QVObject* magnifier;
    QVObject* color_palette;
    QVObject* widget;
};
extern QVTemplateObjects g_templates;

// The main objects; their types belong to later subsystems.
extern QV_DIRECT_GLOBAL QVObject* g_dispatcher;
extern QV_DIRECT_GLOBAL void* g_screen;
// How many screens still ask their abort-key poll (QVScreen::CheckAbortKey):
// while none does, no screen can answer an abort, and the checks every
// handler call and loop pass make read this one count.
extern QV_DIRECT_GLOBAL uint32_t g_abortPollingScreens;
extern void* g_systemPrinter;
extern void* g_currentPrinter;
extern void* g_theme;

// Values behind the global properties (names as the scripts spell them).
struct QVGlobalProperties {
    // Numbers.
    uint32_t idle_rate; // "idlerate", also read as "idleticks"
    uint32_t blink_rate;
    uint32_t repeat_rate;
    uint32_t repeat_delay;
    uint32_t typing_rate;
    uint32_t effect_rate;
    uint32_t sync_rate;
    uint32_t move_speed;
    uint32_t tooltip_delay;
    uint32_t double_click_delta;
    uint32_t double_click_interval;
    uint32_t drag_delta;
    uint32_t extend_key;
    uint32_t qt_idle_rate;
    uint32_t recursion_limit; // bytes of native stack
    double socket_timeout_interval;
    uint32_t stack_file_version;
    uint32_t jpeg_quality;
    uint32_t paint_compression;
    uint32_t record_channels;
    uint32_t record_sample_size;
    double record_rate;
    uint32_t record_compression; // four-character code
    uint32_t record_input; // four-character code
    double screen_gamma;
    uint32_t grid_size;
    uint32_t poly_sides;
    uint32_t slices;
    uint32_t arc_angle;
    uint32_t round_radius; // also "roundheight", "roundwidth"
    uint32_t user_level;
    uint32_t brush;
    uint32_t eraser;
    uint32_t spray;
    uint32_t multi_space;
    uint32_t tool;
    uint32_t selection_mode;
    uint32_t look_and_feel;

    // Colours.
    QVColor hilite_color;
    QVColor link_color;
    QVColor link_hilite_color;
    QVColor link_visited_color;
    QVColor pen_color;
    QVColor brush_color;
    QVColor accent_color;
    QVColor selection_handle_color;

    // True by default.
    bool pointer_focus;
    bool raise_menus;
    bool raise_palettes;
    bool activate_palettes;
    bool dont_use_qt;
    bool dont_use_qt_effects;
    bool proportional_thumbs;
    bool underline_links; // also "showgroups"
    bool allow_interrupts;
    bool system_file_selector;
    bool system_color_selector;
    bool system_print_selector;
    bool twelve_hour_time;
    bool grid;
    bool blind_typing;
    bool power_keys;
    bool navigation_arrows;
    bool text_arrows;
    bool user_modify;
    bool allow_inline_input;
    bool memory_map_files; // option "-m"

    // Zero, false or empty by default.
    uint32_t security_permissions;
    bool screen_no_pixmaps;
    bool low_resolution_timers;
    bool emacs_key_bindings;
    bool hide_palettes;
    bool dont_use_ns;
    bool screen_shared_memory;
    bool screen_vc_shared_memory;
    bool relayer_grouped_controls;
    bool select_grouped_controls;
    uint32_t lzw_key;
    uint32_t record_format;
    bool recording;
    uint16_t drag_speed;
    bool preserve_variables;
    bool hide_console_windows;
    bool buffer_hidden_images;
    bool show_invisibles;
    int32_t random_seed;
    bool lock_error_dialogs;
    bool lock_menus;
    bool lock_recent;
    bool lock_cursor;
    bool centered;
    bool filled;
    bool multiple;
    bool round_ends;
    bool long_window_titles;
    uint32_t line_size;
    QVValueRef dashes;
    uint32_t start_angle;
    uint32_t sound_channel;
    bool hide_backdrop;
    bool raise_windows;
    QVValueRef window_bounding_rect;
    uint32_t script_text_size;
    QVValueRef color_dialog_colors;
    bool accept_drop;
    uint32_t allowable_drag_actions;
    QVValueRef drag_image;
    QVValueRef ssl_certificates;
    QVValueRef default_network_interface;
    QVValueRef hc_import_stat;
    QVValueRef dialog_data;
    QVStringRef shell_command;
    QVStringRef http_proxy;
    QVStringRef ftp_proxy;
    uint16_t ftp_proxy_port;
    QVStringRef http_headers;
    QVStringRef script_text_font;
    QVStringRef vc_player;
    QVStringRef serial_control_string;
    QVStringRef file_type;
    QVStringRef stack_file_type;

    // Other engine defaults.
    QVColor tooltip_color;
    QVNameRef tooltip_font;
    uint16_t tooltip_font_size;
    uint32_t tooltip_display_time;
    uint16_t focus_border_width;
    uint16_t selection_handle_size;
    uint16_t default_scrollbar_width;
    uint16_t default_size_unit;
    uint16_t duplicate_offset;
    uint16_t minimum_stack_width;
    uint16_t minimum_stack_height;
    uint16_t magnification;
};
extern QV_DIRECT_GLOBAL QVGlobalProperties g_properties;

// "lockmessages": while set, objects send no messages.
extern QV_DIRECT_GLOBAL uint8_t g_messageLock;

// The alarm flag: the system services' periodic alarm timer sets it on the
// timer's own thread; the main thread tests and clears it (the screen's
// abort-key check). One atomic value, so neither side needs a lock.
extern std::atomic<bool> QVcheckkeys;

// Resets every global above to its default (handles that are still set are
// released first) and empties the hook list and the front-script and
// back-script lists. False when memory runs out.
bool QVGlobalsInitializeDefaults();
// Releases what the defaults hold.
void QVGlobalsFinalizeDefaults();

// The engine's command name, which the unhandled-error and parse-failure
// lines start with.
extern const char* g_commandName;
const char* QVMessagePathGetCommandName();
