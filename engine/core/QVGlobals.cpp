// Storage and defaults of the engine-wide state.

#include "QVGlobals.h"

#include "QVClipboard.h"
#include "QVEngineGlobals.h"
#include "QVHooks.h"
#include "QVLayerServices.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <initializer_list>
#include <string>

// Defines the engine-wide variables and gives them their start-up values.
// QVGlobalsInitializeDefaults puts the state back to its defaults and can run over an earlier
// state, because it releases the values g_properties holds before overwriting them.
// QVGlobalsFinalizeDefaults detaches the object handles, releases those values again and shuts the
// clipboards down. The idle reason and the command name are kept here as well, each read through a
// small accessor.
uint32_t g_quitFlag = 0;
int32_t g_exitCode = 0;
uint16_t g_iconifiedStackCount = 0;
uint16_t g_openSocketCount = 0;
uint32_t g_pendingWork = 0;
uint8_t g_interruptFlag = 0;
uint8_t g_noUserInterface = 0;
// This default, like the others above and below, is written again in QVGlobalsInitializeDefaults,
// so a change must be made in both places.
double g_maximumWait = 60.0;
uint8_t g_recursionCheckEnabled = 1;
uint8_t g_behaviorsDeferred = 0;
uint8_t g_messageLock = 0;
// Atomic, unlike the plain flags around it, so threads can set and read it without a data race.
std::atomic<bool> QVcheckkeys { false };

// A handle added to this group must also go into the lists in QVGlobalsInitializeDefaults and
// QVGlobalsFinalizeDefaults, or it keeps its object across a reset.
QVObjectHandle g_defaultStack;
QVObjectHandle g_staticDefaultStack;
QVObjectHandle g_tooltipStack;
QVObjectHandle g_tracedObject;
QVObjectHandle g_mouseObject;
QVObjectHandle g_focusObject;
QVObjectHandle g_menubarObject;
QVObjectHandle g_defaultMenubar;
QVObjectHandle g_dragSource;
QVObjectHandle g_dropTarget;
QVObjectHandle g_activeMenu;
QVObjectHandle g_menuObject;
QVObjectHandle g_mouseStack;
QVObjectHandle g_currentTarget;

QVTemplateObjects g_templates {};
QVObject* g_dispatcher = nullptr;
// Untyped here, as are the printers and the theme, so code that uses one must cast it back to the
// type that was stored.
void* g_screen = nullptr;
uint32_t g_abortPollingScreens = 0;
void* g_systemPrinter = nullptr;
void* g_currentPrinter = nullptr;
void* g_theme = nullptr;

QVGlobalProperties g_properties {};

namespace {

// Packs four characters into one number, the first in the highest byte: "raw " gives 0x72617720.
// The array size of 5 admits only four-character literals plus their terminator, and the uint8_t
// casts stop a negative char from spreading sign bits over the other bytes.
constexpr uint32_t FourCharCode(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16
        | uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

// Channels are 16 bits wide, so full intensity is 0xFFFF, not 255.
QVColor Rgb(uint16_t red, uint16_t green, uint16_t blue)
{
    return { 0, red, green, blue, 0, 0 };
}

// Accepts null, and leaves null behind so that a second release does nothing.
void ReleaseValue(QVValueRef& x_value)
{
    if (x_value != nullptr) QVValueRelease(x_value);
    x_value = nullptr;
}

// Lists the property fields that own a reference. A new field of that kind must be added here, or
// its value leaks at each reset and at shut-down.
void ReleaseProperties(QVGlobalProperties& properties)
{
    QVValueRef* values[] = {
        &properties.dashes,
        &properties.window_bounding_rect,
        &properties.color_dialog_colors,
        &properties.drag_image,
        &properties.ssl_certificates,
        &properties.default_network_interface,
        &properties.hc_import_stat,
        &properties.dialog_data,
        reinterpret_cast<QVValueRef*>(&properties.shell_command),
        reinterpret_cast<QVValueRef*>(&properties.http_proxy),
        reinterpret_cast<QVValueRef*>(&properties.ftp_proxy),
        reinterpret_cast<QVValueRef*>(&properties.http_headers),
        reinterpret_cast<QVValueRef*>(&properties.script_text_font),
        reinterpret_cast<QVValueRef*>(&properties.vc_player),
        reinterpret_cast<QVValueRef*>(&properties.serial_control_string),
        reinterpret_cast<QVValueRef*>(&properties.file_type),
        reinterpret_cast<QVValueRef*>(&properties.stack_file_type),
        reinterpret_cast<QVValueRef*>(&properties.tooltip_font),
    };
    for (QVValueRef* value : values)
        ReleaseValue(*value);
}

// Returns a new reference each time, so every field that receives one can be released on its own.
QVStringRef EmptyString()
{
    return static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// Holds a copy of the text, so the caller's buffer need not outlive the call that set it.
std::string s_idleReason;

} // namespace

// Null is stored as an empty reason.
void QVEngineNoteIdleReason(const char* why)
{
    s_idleReason = why != nullptr ? why : "";
}

// The pointer is lent, and stays valid only until the reason is next set or cleared.
const char* QVEngineGetIdleReason()
{
    return s_idleReason.c_str();
}

bool QVGlobalsInitializeDefaults()
{
    g_quitFlag = 0;
    s_idleReason.clear();
    g_exitCode = 0;
    g_iconifiedStackCount = 0;
    g_openSocketCount = 0;
    g_pendingWork = 0;
    g_interruptFlag = 0;
    g_noUserInterface = 0;
    g_maximumWait = 60.0;
    g_recursionCheckEnabled = 1;
    QVNativeStackNoteRecursionCheck();
    g_behaviorsDeferred = 0;
    g_messageLock = 0;
    QVExitToTopFlag = 0;
    QVExplicitVariablesFlag = 0;

    for (QVObjectHandle* handle : { &g_defaultStack, &g_staticDefaultStack, &g_tooltipStack,
             &g_tracedObject, &g_mouseObject, &g_focusObject, &g_menubarObject, &g_defaultMenubar, &g_dragSource,
             &g_dropTarget, &g_activeMenu, &g_menuObject, &g_mouseStack, &g_currentTarget,
             &QVErrorObject })
        handle->SetObject(nullptr);

    g_templates = {};
    // Only the pointers are cleared here and below; nothing they point to is deleted.
    g_dispatcher = nullptr;
    g_screen = nullptr;
    g_systemPrinter = nullptr;
    g_currentPrinter = nullptr;
    g_theme = nullptr;
    QVHookListClear();
    // FIXME: the global-variable list and the three result variables belong
    // to the script engine's variables, the regular-expression cache and the
    // English date record to the built-in library; they are reset here once
    // those exist.

    ReleaseProperties(g_properties);
    QVGlobalProperties& p = g_properties;
    // Overwrites the value pointers without releasing them, so ReleaseProperties has to come
    // first. Fields not assigned below keep what this gives them.
    p = {};
    p.idle_rate = 200;
    p.blink_rate = 600;
    p.repeat_rate = 50;
    p.repeat_delay = 250;
    p.typing_rate = 100;
    p.effect_rate = 2000;
    p.sync_rate = 20;
    p.move_speed = 200;
    p.tooltip_delay = 500;
    p.double_click_delta = 4;
    p.double_click_interval = 250;
    p.drag_delta = 4;
    p.extend_key = 5;
    p.qt_idle_rate = 50;
    p.recursion_limit = 400000;
    p.socket_timeout_interval = 10.0;
    p.stack_file_version = kQVStackFileVersion8100;
    p.jpeg_quality = 100;
    p.paint_compression = 6;
    p.record_channels = 1;
    p.record_sample_size = 8;
    p.record_rate = 22.05;
    p.record_compression = FourCharCode("raw ");
    p.record_input = FourCharCode("dflt");
    p.screen_gamma = 2.2;
    p.grid_size = 4;
    p.poly_sides = 4;
    p.slices = 16;
    p.arc_angle = 360;
    p.round_radius = 15;
    p.user_level = 8;
    p.brush = 108;
    p.eraser = 102;
    p.spray = 134;
    p.multi_space = 1;
    p.tool = 1;
    p.selection_mode = 1;
    p.look_and_feel = 2; // "Motif", until the theme replaces it

    p.hilite_color = Rgb(0, 0, 0x8080);
    p.link_color = Rgb(0, 0, 0xEFBE);
    p.link_hilite_color = Rgb(0xFFFF, 0, 0);
    p.link_visited_color = Rgb(0x5144, 0x1861, 0x8038);

    // Flags that start out on; one missing from this list keeps its value from the reset above.
    for (bool* flag :
        { &p.pointer_focus, &p.raise_menus, &p.raise_palettes, &p.activate_palettes, &p.dont_use_qt,
            &p.dont_use_qt_effects, &p.proportional_thumbs, &p.underline_links, &p.allow_interrupts,
            &p.system_file_selector, &p.system_color_selector, &p.system_print_selector,
            &p.twelve_hour_time, &p.grid, &p.blind_typing, &p.power_keys, &p.navigation_arrows,
            &p.text_arrows, &p.user_modify, &p.allow_inline_input, &p.memory_map_files })
        *flag = true;

    // These start as empty strings rather than null, each field with its own reference for
    // ReleaseProperties to give back.
    for (QVStringRef* string :
        { &p.shell_command, &p.http_proxy, &p.ftp_proxy, &p.http_headers, &p.script_text_font,
            &p.vc_player, &p.serial_control_string, &p.file_type, &p.stack_file_type })
        *string = EmptyString();

    // Multiplying by 257 widens an 8-bit channel to 16 bits by repeating its byte: 255 becomes
    // 65535 (0xFFFF) and 207 becomes 53199 (0xCFCF).
    p.tooltip_color = Rgb(255 * 257, 255 * 257, 207 * 257);
    // Retained because ReleaseProperties releases this field along with the strings.
    p.tooltip_font = QVNameRef(QVValueRetain(QVNAME("Helvetica")));
    p.tooltip_font_size = 12;
    p.tooltip_display_time = 5000;
    p.focus_border_width = 2;
    p.selection_handle_size = 8;
    p.default_scrollbar_width = 20;
    p.default_size_unit = 8;
    p.duplicate_offset = 32;
    p.minimum_stack_width = 32;
    p.minimum_stack_height = 32;
    p.magnification = 8;
    // The clipboards alone decide the result; when they fail, the defaults above are already in
    // place.
    return QVClipboardsInitialize();
}

// The released properties are left null, so a later QVGlobalsInitializeDefaults does not release
// them twice. Plain numbers and flags keep their last values until then.
void QVGlobalsFinalizeDefaults()
{
    for (QVObjectHandle* handle : { &g_defaultStack, &g_staticDefaultStack, &g_tooltipStack,
             &g_tracedObject, &g_mouseObject, &g_focusObject, &g_menubarObject, &g_defaultMenubar, &g_dragSource,
             &g_dropTarget, &g_activeMenu, &g_menuObject, &g_mouseStack, &g_currentTarget })
        handle->SetObject(nullptr);
    ReleaseProperties(g_properties);
    QVHookListClear();
    QVClipboardsFinalize();
}

// The pointer can be changed though the characters cannot. A replacement string must outlive its
// use, since the accessor below returns the pointer without copying.
const char* g_commandName = "kestrovian";

const char* QVMessagePathGetCommandName()
{
    return g_commandName;
}
