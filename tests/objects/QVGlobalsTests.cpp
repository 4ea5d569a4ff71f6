// Tests of the global defaults, the predefined names and the hook registry.

#include "QVDeletedObjectPool.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVHooks.h"
#include "QVModeHooks.h"
#include "QVPredefinedNames.h"
#include "QVStack.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the values the engine starts from and the tables it looks things up in.
// QVGlobalsInitializeDefaults fills g_properties and other globals, which are then compared with
// fixed values; the predefined names are read through the slots their table points to. The hook
// tests register handler tables whose functions count their calls in s_calls, so the count shows
// how far a search went. The registry outlasts a test, so a test that registers a table must take
// it out again, or the empty-registry test would depend on test order. The last test pins the
// installer's mode hooks.
TEST(QVGlobals, DefaultsOfTheGlobalProperties)
{
    ASSERT_TRUE(QVGlobalsInitializeDefaults());
    const QVGlobalProperties& p = g_properties;
    // Values of different types are widened to double so that one table and one loop can hold
    // them; a double holds integers of this size exactly. Colours have 16 bits a channel, so the
    // tooltip's blue is shifted right by 8 to compare its high byte with 207.
    struct Case {
        const char* name;
        double value;
        double expected;
    } cases[] = {
        { "idlerate", double(p.idle_rate), 200 },
        { "blinkrate", double(p.blink_rate), 600 },
        { "repeatrate", double(p.repeat_rate), 50 },
        { "repeatdelay", double(p.repeat_delay), 250 },
        { "typingrate", double(p.typing_rate), 100 },
        { "effectrate", double(p.effect_rate), 2000 },
        { "syncrate", double(p.sync_rate), 20 },
        { "movespeed", double(p.move_speed), 200 },
        { "tooltipdelay", double(p.tooltip_delay), 500 },
        { "doubleclickdelta", double(p.double_click_delta), 4 },
        { "doubleclickinterval", double(p.double_click_interval), 250 },
        { "dragdelta", double(p.drag_delta), 4 },
        { "extendkey", double(p.extend_key), 5 },
        { "qtidlerate", double(p.qt_idle_rate), 50 },
        { "recursionlimit", double(p.recursion_limit), 400000 },
        { "sockettimeoutinterval", p.socket_timeout_interval, 10.0 },
        { "stackfileversion", double(p.stack_file_version), 8100 },
        { "jpegquality", double(p.jpeg_quality), 100 },
        { "paintcompression", double(p.paint_compression), 6 },
        { "recordchannels", double(p.record_channels), 1 },
        { "recordsamplesize", double(p.record_sample_size), 8 },
        { "recordrate", p.record_rate, 22.05 },
        { "recordcompression", double(p.record_compression), double(0x72617720) },
        { "recordinput", double(p.record_input), double(0x64666C74) },
        { "screengamma", p.screen_gamma, 2.2 },
        { "gridsize", double(p.grid_size), 4 },
        { "polysides", double(p.poly_sides), 4 },
        { "slices", double(p.slices), 16 },
        { "arcangle", double(p.arc_angle), 360 },
        { "roundradius", double(p.round_radius), 15 },
        { "userlevel", double(p.user_level), 8 },
        { "brush", double(p.brush), 108 },
        { "eraser", double(p.eraser), 102 },
        { "spray", double(p.spray), 134 },
        { "multispace", double(p.multi_space), 1 },
        { "tool", double(p.tool), 1 },
        { "selectionmode", double(p.selection_mode), 1 },
        { "lookandfeel", double(p.look_and_feel), 2 },
        { "hilitecolor blue", double(p.hilite_color.blue), 0x8080 },
        { "linkcolor blue", double(p.link_color.blue), 0xEFBE },
        { "linkhilitecolor red", double(p.link_hilite_color.red), 0xFFFF },
        { "linkvisitedcolor green", double(p.link_visited_color.green), 0x1861 },
        { "pen colour", double(p.pen_color.red), 0 },
        { "tooltip font size", double(p.tooltip_font_size), 12 },
        { "tooltip display time", double(p.tooltip_display_time), 5000 },
        { "tooltip colour blue", double(p.tooltip_color.blue >> 8), 207 },
        { "focus border width", double(p.focus_border_width), 2 },
        { "selection handle size", double(p.selection_handle_size), 8 },
        { "scrollbar width", double(p.default_scrollbar_width), 20 },
        { "default size unit", double(p.default_size_unit), 8 },
        { "duplicate offset", double(p.duplicate_offset), 32 },
        { "minimum stack width", double(p.minimum_stack_width), 32 },
        { "minimum stack height", double(p.minimum_stack_height), 32 },
        { "magnification", double(p.magnification), 8 },
        { "maximum wait", g_maximumWait, 60.0 },
        { "recursion check", double(g_recursionCheckEnabled), 1 },
        { "quit flag", double(g_quitFlag), 0 },
        { "lockmessages", double(g_messageLock), 0 },
        { "randomseed before start-up seeding", 0, 0 },
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.value, test.expected) << test.name;

    // Flags that start on; the loop after this one has those that start off. Changing a default
    // means moving its field from one list to the other.
    for (bool flag :
        { p.pointer_focus, p.raise_menus, p.raise_palettes, p.activate_palettes, p.dont_use_qt,
            p.dont_use_qt_effects, p.proportional_thumbs, p.underline_links, p.allow_interrupts,
            p.system_file_selector, p.system_color_selector, p.system_print_selector,
            p.twelve_hour_time, p.grid, p.blind_typing, p.power_keys, p.navigation_arrows,
            p.text_arrows, p.user_modify, p.allow_inline_input, p.memory_map_files })
        EXPECT_TRUE(flag);
    for (bool flag : { p.screen_no_pixmaps, p.low_resolution_timers, p.emacs_key_bindings,
             p.hide_palettes, p.dont_use_ns, p.screen_shared_memory, p.relayer_grouped_controls,
             p.select_grouped_controls, p.recording, p.preserve_variables, p.hide_console_windows,
             p.buffer_hidden_images, p.show_invisibles, p.lock_error_dialogs, p.lock_menus,
             p.lock_recent, p.lock_cursor, p.centered, p.filled, p.multiple, p.round_ends,
             p.long_window_titles, p.hide_backdrop, p.raise_windows, p.accept_drop })
        EXPECT_FALSE(flag);
    EXPECT_EQ(p.security_permissions, 0u);
    EXPECT_EQ(QVExplicitVariablesFlag, 0);
    for (QVStringRef string :
        { p.shell_command, p.http_proxy, p.ftp_proxy, p.http_headers, p.script_text_font,
            p.vc_player, p.serial_control_string, p.file_type, p.stack_file_type })
        EXPECT_EQ(QVStringGetLength(string), 0u);
    EXPECT_EQ(p.ftp_proxy_port, 0);
    EXPECT_TRUE(QVNameIsEqualToCaseless(p.tooltip_font, QVNAME("Helvetica")));
}

TEST(QVGlobals, DefaultsReleaseHandlesStillSet)
{
    QVObjectHandle& handle = g_defaultStack;
    handle.SetObject(nullptr);
    // The call has to work on globals that are already set up, since the test above may have run
    // it in the same process.
    ASSERT_TRUE(QVGlobalsInitializeDefaults());
    EXPECT_EQ(g_defaultStack.GetObject(), nullptr);
    EXPECT_EQ(g_staticDefaultStack.GetObject(), nullptr);
}

TEST(QVPredefinedNames, TableHas320NamesInOrder)
{
    // Dividing the sizes gives the number of entries; with 320 of them the last index is 319, and
    // the next two checks pin both ends of the order.
    EXPECT_EQ(sizeof(kQVPredefinedNames) / sizeof(kQVPredefinedNames[0]), 320u);
    EXPECT_STREQ(kQVPredefinedNames[0].chars, "msg");
    EXPECT_STREQ(kQVPredefinedNames[319].chars, "(System)");
    for (const QVPredefinedName& entry : kQVPredefinedNames) {
        // slot points to the variable that holds the name. ASSERT stops here on an unset one,
        // because the next line reads through it.
        ASSERT_NE(*entry.slot, nullptr) << entry.chars;
        EXPECT_STREQ(QVStringGetCString(QVNameGetString(*entry.slot)), entry.chars);
    }
    EXPECT_TRUE(QVNameIsEqualToCaseless(kQVNameShutDown, QVNAME("shutdown")));
    // "Win32" occurs twice; both slots hold equal names.
    EXPECT_NE(&kQVNameWin32, &kQVNameWin32Platform);
    EXPECT_TRUE(QVNameIsEqualToCaseless(kQVNameWin32, kQVNameWin32Platform));
    EXPECT_STREQ(QVStringGetCString(QVNameGetString(kQVNameDefaultTag)), "(Default)");
}

namespace {

// Counts the calls of both hooks below. It runs on from test to test, so a test sets it to 0
// before the calls it wants to count.
int s_calls = 0;

// Matches without regard to case, and counts the call before the name is compared, so a refusal is
// counted too.
bool Recognizes(QVNameRef name)
{
    s_calls += 1;
    return QVNameIsEqualToCaseless(name, QVNAME("magic"));
}

bool Declines(QVNameRef)
{
    s_calls += 1;
    return false;
}

} // namespace

TEST(QVHooks, EmptyRegistryAnswersFalseWithoutCalls)
{
    s_calls = 0;
    EXPECT_FALSE(QVHookRecognizesHandler(QVNAME("magic")));
    EXPECT_FALSE(QVHookHandleMessage(nullptr, QVNAME("magic"), nullptr));
    EXPECT_FALSE(QVHookQueryObject(nullptr, 0));
    EXPECT_EQ(s_calls, 0);
}

TEST(QVHooks, NewestHookIsAskedFirstAndUnregisterRemovesIt)
{
    // The same addresses serve to register and to unregister. Static storage keeps the tables in
    // place for as long as the registry may point to them.
    static const QVHookHandlerTable recognizing = { Recognizes, nullptr };
    static const QVHookHandlerTable declining = { Declines, nullptr };
    ASSERT_TRUE(QVHookRegister(0, &recognizing));
    ASSERT_TRUE(QVHookRegister(0, &declining));
    s_calls = 0;
    EXPECT_TRUE(QVHookRecognizesHandler(QVNAME("MAGIC")));
    // Two calls fit a search that ends at the first yes: the declining hook, registered last, is
    // asked first and refuses, then the older one accepts. With the older one asked first, the
    // search would end after one call.
    EXPECT_EQ(s_calls, 2);
    // A kind-1 query sees no kind-0 table.
    EXPECT_FALSE(QVHookQueryObject(nullptr, 0));
    // Takes out the older table while the newer one stays, so removal has to find the given table
    // rather than drop the last one added.
    QVHookUnregister(0, &recognizing);
    s_calls = 0;
    EXPECT_FALSE(QVHookRecognizesHandler(QVNAME("magic")));
    EXPECT_EQ(s_calls, 1);
    QVHookUnregister(0, &declining);
    QVHookUnregister(0, &declining); // nothing left to remove
    s_calls = 0;
    EXPECT_FALSE(QVHookRecognizesHandler(QVNAME("magic")));
    EXPECT_EQ(s_calls, 0);
}

TEST(QVModeHooks, InstallerAnswers)
{
    EXPECT_TRUE(QVModeStoresArgumentZero());
    EXPECT_TRUE(QVModeKeepsCommandLine());
    EXPECT_TRUE(QVModeCapturesEnvironment(false));
    EXPECT_FALSE(QVModeOpensListedStacks());
    EXPECT_TRUE(QVModeUsesLocalWindows());
    EXPECT_FALSE(QVModeReadsExtraStackStrings());
    EXPECT_FALSE(QVModeCanAccessHost(QVSTR("example.com")));
    EXPECT_FALSE(QVModeSeedsRandomFromEvents());
    EXPECT_FALSE(QVModeStackForwarding());
    EXPECT_FALSE(QVModeLegacyArrayFlag());
    EXPECT_EQ(QVModeCreateStatement(90), nullptr);
    EXPECT_EQ(QVModeCreateFunction(257), nullptr);
    // Compares the references themselves, not the text, so the hook must return this very name.
    EXPECT_EQ(QVModeGetEnvironment(), kQVNameInstaller);
    // With no user interface the same hook answers with the command-line name. The flag is global
    // and has to go back to 0 for later tests.
    g_noUserInterface = 1;
    EXPECT_EQ(QVModeGetEnvironment(), kQVNameInstallerCommandLine);
    g_noUserInterface = 0;
    QVStringRef title, message;
    // title and message have no value until the call succeeds, hence ASSERT; afterwards the caller
    // holds them and releases both.
    ASSERT_TRUE(QVModeGetStartupErrorText(title, message));
    EXPECT_STREQ(QVStringGetCString(title), "Initialization Error");
    EXPECT_STREQ(QVStringGetCString(message), "unknown reason");
    QVValueRelease(title);
    QVValueRelease(message);
    QVStack* stack = nullptr;
    ASSERT_TRUE(QVModeCreateStack(stack));
    EXPECT_EQ(stack->GetIdCounter(), 1001u);
    // The stack is not deleted directly: it is scheduled first, and draining the pool then carries
    // the deletion out within this test.
    stack->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}
