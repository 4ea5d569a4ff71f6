// The engine-wide settings behind the global property table: most are one
// process-wide value that the setter stores and the getter returns; the
// rates clamp, the security settings only ever restrict, and the settings
// kept for old scripts give fixed answers.

#include "QVEngineSettings.h"

#include "QVChunk.h"
#include "QVDebugger.h"
#include "QVEngineExec.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"
#include "QVExecContext.h"

#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVTheme.h"
#include "QVImageFrames.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVParentScript.h"
#include "QVRedraw.h"
#include "QVScreen.h"
#include "QVSystemServices.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>

uint32_t QVEngineRequestedStackSize = kQVEngineStackSizeInUse;
uint32_t QVEngineEffectiveStackSize = kQVEngineStackSizeInUse;
bool QVDebuggingMessageMessagesFlag = false;

namespace {

using Target = QVPropertyTarget;

// The settings that no other part of the engine holds.
uint16_t s_runtimeBehaviour = 0;

// The rates below this become one.
constexpr uint32_t kRateFloor = 2;
constexpr uint32_t kMillisecondsPerSecond = 1000;
constexpr uint32_t kTicksPerSecond = 60;

uint32_t AtLeastOne(uint32_t rate)
{
    return rate < kRateFloor ? 1 : rate;
}

// A string setting: the getter gives a new reference (empty for none), the
// setter keeps one to the value.
void GetString(QVStringRef stored, QVStringRef& r_value)
{
    r_value = QVValueRetain(stored != nullptr ? stored : kQVEmptyString);
}
void SetString(QVStringRef& r_stored, QVStringRef value)
{
    QVStringRef old = r_stored;
    r_stored = static_cast<QVStringRef>(QVValueRetain(value));
    if (old != nullptr) QVValueRelease(old);
}
void GetValue(QVValueRef stored, QVValueRef& r_value)
{
    r_value = QVValueRetain(stored != nullptr ? stored : kQVEmptyString);
}
void SetValue(QVValueRef& r_stored, QVValueRef value)
{
    QVValueRef old = r_stored;
    r_stored = QVValueRetain(value);
    if (old != nullptr) QVValueRelease(old);
}

// The object's name, or empty for none.
void GetObjectName(QVExecContext& context, QVObject* object, uint32_t form, QVStringRef& r_value)
{
    if (object == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!object->GetNameProperty(form, 0, r_value)) context.ThrowOutOfMemory();
}

// The stack of that name the dispatcher knows; error 454 when none.
QVObject* FindStack(QVExecContext& context, QVStringRef name)
{
    auto find = QVRuntimeServicesGet().find_stack_by_name;
    QVNameRef key = nullptr;
    if (!QVNameCreate(name, &key)) {
        context.ThrowOutOfMemory();
        return nullptr;
    }
    QVObject* stack = find ? find(key) : nullptr;
    QVValueRelease(key);
    if (stack == nullptr) context.Throw(kQVExecErrorNoSuchStack, name);
    return stack;
}

// A fixed text answer.
void GetFixedText(QVExecContext& context, const char* text, QVStringRef& r_value)
{
    if (!QVStringCreateWithCString(text, &r_value)) context.ThrowOutOfMemory();
}

} // namespace

// One stored value of the engine's global properties, read and written as
// the row's type.
#define QV_STORED_SETTING(Prefix, Name, Type, storage)                                           \
    void Prefix##Get##Name(QVExecContext&, const Target&, Type& r_value)                         \
    {                                                                                            \
        r_value = static_cast<Type>(storage);                                                    \
    }                                                                                            \
    void Prefix##Set##Name(QVExecContext&, const Target&, Type value)                            \
    {                                                                                            \
        storage = value;                                                                         \
    }

// ---- The engine's script settings ----

void QVEngineGetScriptExecutionErrors(QVExecContext&, const Target&, QVStringRef& r_value)
{
    // The engine carries no texts for its error numbers.
    r_value = QVValueRetain(kQVEmptyString);
}

void QVEngineGetScriptParsingErrors(QVExecContext&, const Target&, QVStringRef& r_value)
{
    r_value = QVValueRetain(kQVEmptyString);
}

QV_STORED_SETTING(QVEngine, AllowInterrupts, bool, g_properties.allow_interrupts)
QV_STORED_SETTING(QVEngine, PreserveVariables, bool, g_properties.preserve_variables)

void QVEngineGetExplicitVariables(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVExplicitVariablesFlag != 0;
}
void QVEngineSetExplicitVariables(QVExecContext&, const Target&, bool value)
{
    QVExplicitVariablesFlag = value ? 1 : 0;
}

QV_STORED_SETTING(QVEngine, StackLimit, uint32_t, QVEngineRequestedStackSize)

void QVEngineGetEffectiveStackLimit(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = QVEngineEffectiveStackSize;
}

void QVEngineGetRecursionLimit(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_properties.recursion_limit;
}

// A new limit leaves room for the calls already running (three times the
// depth in use) and for the engine below the deepest handler (the floor
// below the stack's end).
void QVEngineSetRecursionLimit(QVExecContext&, const Target&, uint32_t value)
{
    uint64_t limit = std::max<uint64_t>(value, 3 * QVNativeStackDepth());
    limit = std::max<uint64_t>(limit, kQVEngineRecursionLimitFloor);
    limit = std::min<uint64_t>(limit, kQVEngineStackSizeInUse - kQVEngineRecursionLimitFloor);
    g_properties.recursion_limit = static_cast<uint32_t>(limit);
}

// The restriction word has a bit set for each restricted category.
void QVEngineGetSecureMode(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVSecurityIsSecureMode();
}

// Any value turns secure mode on: there is no way back from it.
void QVEngineSetSecureMode(QVExecContext&, const Target&, bool)
{
    QVSecurityRestrictAll();
}

void QVEngineGetSecurityCategories(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = kQVEngineAllSecurityCategories;
}

void QVEngineGetSecurityPermissions(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = QVSecurityGetPermissions();
}

// Restricts every category that the value leaves out; a category once
// restricted stays so.
void QVEngineSetSecurityPermissions(QVExecContext&, const Target&, uint32_t value)
{
    QVSecuritySetPermissions(value);
}

void QVEngineGetAddress(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVSystemInterface* services = QVServicesGet();
    if (services == nullptr) {
        r_value = QVValueRetain(kQVEmptyString);
        return;
    }
    if (!services->GetAddress(r_value)) context.ThrowOutOfMemory();
}

// ---- Interface settings ----

void QVInterfaceGetIdleRate(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(g_properties.idle_rate);
}
void QVInterfaceSetIdleRate(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.idle_rate = AtLeastOne(value);
}

// The idle rate in sixtieths of a second.
void QVInterfaceGetIdleTicks(QVExecContext&, const Target&, uint16_t& r_value)
{
    r_value = static_cast<uint16_t>(g_properties.idle_rate * kTicksPerSecond / kMillisecondsPerSecond);
}
void QVInterfaceSetIdleTicks(QVExecContext&, const Target&, uint16_t value)
{
    g_properties.idle_rate = AtLeastOne(uint32_t { value } * kMillisecondsPerSecond / kTicksPerSecond);
}

#define QV_RATE_SETTING(Name, field)                                                             \
    void QVInterfaceGet##Name(QVExecContext&, const Target&, uint16_t& r_value)                  \
    {                                                                                            \
        r_value = static_cast<uint16_t>(g_properties.field);                                     \
    }                                                                                            \
    void QVInterfaceSet##Name(QVExecContext&, const Target&, uint16_t value)                     \
    {                                                                                            \
        g_properties.field = AtLeastOne(value);                                                  \
    }

QV_RATE_SETTING(BlinkRate, blink_rate)
QV_RATE_SETTING(RepeatRate, repeat_rate)
QV_RATE_SETTING(SyncRate, sync_rate)
#undef QV_RATE_SETTING

QV_STORED_SETTING(QVInterface, RepeatDelay, uint16_t, g_properties.repeat_delay)
QV_STORED_SETTING(QVInterface, TypingRate, uint16_t, g_properties.typing_rate)
QV_STORED_SETTING(QVInterface, EffectRate, uint16_t, g_properties.effect_rate)
QV_STORED_SETTING(QVInterface, DoubleClickDelta, uint16_t, g_properties.double_click_delta)
QV_STORED_SETTING(QVInterface, DoubleClickInterval, uint16_t, g_properties.double_click_interval)
QV_STORED_SETTING(QVInterface, TooltipDelay, uint16_t, g_properties.tooltip_delay)
QV_STORED_SETTING(QVInterface, DragDelta, uint16_t, g_properties.drag_delta)
QV_STORED_SETTING(QVInterface, DragSpeed, uint16_t, g_properties.drag_speed)
QV_STORED_SETTING(QVInterface, MoveSpeed, uint16_t, g_properties.move_speed)

// The per-run locks: the execution-state reset after each top-level run
// clears them.
QV_STORED_SETTING(QVInterface, LockMenus, bool, g_properties.lock_menus)
QV_STORED_SETTING(QVInterface, LockRecent, bool, g_properties.lock_recent)
// The show-groups flag shares its storage with "underlinelinks".
QV_STORED_SETTING(QVInterface, ShowGroups, bool, g_properties.underline_links)

void QVInterfaceGetLockMoves(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVScreenGet() != nullptr && QVScreenGet()->GetLockMoves();
}
void QVInterfaceSetLockMoves(QVExecContext&, const Target&, bool value)
{
    if (QVScreenGet() != nullptr) QVScreenGet()->SetLockMoves(value);
}

// Each true locks the screen once more and each false unlocks it once,
// playing the queued effects when the count reaches 0.
void QVInterfaceGetLockScreen(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVRedrawIsScreenLocked();
}
void QVInterfaceSetLockScreen(QVExecContext&, const Target&, bool value)
{
    if (value)
        QVRedrawLockScreen();
    else
        QVRedrawUnlockScreenWithEffects();
}

void QVInterfaceGetLockMessages(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_messageLock != 0;
}
void QVInterfaceSetLockMessages(QVExecContext&, const Target&, bool value)
{
    g_messageLock = value ? 1 : 0;
}

QV_STORED_SETTING(QVInterface, HideBackdrop, bool, g_properties.hide_backdrop)
QV_STORED_SETTING(QVInterface, SystemFileSelector, bool, g_properties.system_file_selector)
QV_STORED_SETTING(QVInterface, SystemColorSelector, bool, g_properties.system_color_selector)
QV_STORED_SETTING(QVInterface, SystemPrintSelector, bool, g_properties.system_print_selector)
QV_STORED_SETTING(QVInterface, AllowInlineInput, bool, g_properties.allow_inline_input)
QV_STORED_SETTING(QVInterface, NavigationArrows, bool, g_properties.navigation_arrows)
QV_STORED_SETTING(QVInterface, TextArrows, bool, g_properties.text_arrows)
QV_STORED_SETTING(QVInterface, EmacsKeyBindings, bool, g_properties.emacs_key_bindings)
QV_STORED_SETTING(QVInterface, RaiseMenus, bool, g_properties.raise_menus)
QV_STORED_SETTING(QVInterface, ActivatePalettes, bool, g_properties.activate_palettes)
QV_STORED_SETTING(QVInterface, HidePalettes, bool, g_properties.hide_palettes)
QV_STORED_SETTING(QVInterface, RaisePalettes, bool, g_properties.raise_palettes)
QV_STORED_SETTING(QVInterface, RaiseWindows, bool, g_properties.raise_windows)
QV_STORED_SETTING(QVInterface, SelectGroupedControls, bool, g_properties.select_grouped_controls)
QV_STORED_SETTING(QVInterface, RelayerGroupedControls, bool, g_properties.relayer_grouped_controls)
QV_STORED_SETTING(QVInterface, SelectionMode, uint32_t, g_properties.selection_mode)
QV_STORED_SETTING(QVInterface, ScreenGamma, double, g_properties.screen_gamma)

// The decoded images' budget is the image library's.
void QVInterfaceGetImageCacheLimit(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = QVImageCacheGetLimit();
}

void QVInterfaceSetImageCacheLimit(QVExecContext&, const Target&, uint32_t value)
{
    QVImageCacheSetLimit(value);
}

void QVInterfaceGetImageCacheUsage(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = QVImageCacheGetUsage();
}

void QVInterfaceGetDialogData(QVExecContext&, const Target&, QVValueRef& r_value)
{
    GetValue(g_properties.dialog_data, r_value);
}
void QVInterfaceSetDialogData(QVExecContext&, const Target&, QVValueRef value)
{
    SetValue(g_properties.dialog_data, value);
}

void QVInterfaceGetRandomSeed(QVExecContext&, const Target&, int32_t& r_value)
{
    r_value = g_properties.random_seed;
}
// A new seed starts the generator afresh from it.
void QVInterfaceSetRandomSeed(QVExecContext&, const Target&, int32_t value)
{
    g_properties.random_seed = value;
    QVUtilRandomSeed();
}

void QVInterfaceGetStackFileType(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(g_properties.stack_file_type, r_value);
}
void QVInterfaceSetStackFileType(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(g_properties.stack_file_type, value);
}

// The group serving as the menu bar.
void QVInterfaceGetMenuBar(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    GetObjectName(context, g_menubarObject.GetObject(), kQVNameFormLongName, r_value);
}
void QVInterfaceSetMenuBar(QVExecContext&, const Target&, QVStringRef) { }

namespace {

// The beep settings belong to the screen; without one they read 0.
void GetBeep(uint32_t property, int16_t& r_value)
{
    int32_t value = 0;
    if (QVScreen* screen = QVScreenGet()) screen->GetBeepProperty(property, value);
    r_value = static_cast<int16_t>(value);
}
void SetBeep(uint32_t property, int16_t value)
{
    if (QVScreen* screen = QVScreenGet()) screen->SetBeepProperty(property, value);
}

} // namespace

void QVInterfaceGetBeepLoudness(QVExecContext&, const Target&, int16_t& r_value)
{
    GetBeep(kQVBeepLoudness, r_value);
}
void QVInterfaceSetBeepLoudness(QVExecContext&, const Target&, int16_t value)
{
    SetBeep(kQVBeepLoudness, value);
}
void QVInterfaceGetBeepPitch(QVExecContext&, const Target&, int16_t& r_value)
{
    GetBeep(kQVBeepPitch, r_value);
}
void QVInterfaceSetBeepPitch(QVExecContext&, const Target&, int16_t value)
{
    SetBeep(kQVBeepPitch, value);
}
void QVInterfaceGetBeepDuration(QVExecContext&, const Target&, int16_t& r_value)
{
    GetBeep(kQVBeepDuration, r_value);
}
void QVInterfaceSetBeepDuration(QVExecContext&, const Target&, int16_t value)
{
    SetBeep(kQVBeepDuration, value);
}

void QVInterfaceGetScreenMouseLoc(QVExecContext&, const Target&, QVExecPoint& r_value)
{
    int16_t x = 0;
    int16_t y = 0;
    if (QVScreen* screen = QVScreenGet()) screen->QueryMouse(x, y);
    r_value = { x, y };
}
void QVInterfaceSetScreenMouseLoc(QVExecContext&, const Target&, const QVExecPoint& value)
{
    if (QVScreen* screen = QVScreenGet()) screen->SetMouse(QVPoint { value.x, value.y });
}

// ---- Settings kept for old scripts ----

QV_STORED_SETTING(QVInterface, RuntimeBehaviour, uint16_t, s_runtimeBehaviour)
QV_STORED_SETTING(QVInterface, ScriptTextSize, uint16_t, g_properties.script_text_size)
QV_STORED_SETTING(QVInterface, UserLevel, uint16_t, g_properties.user_level)
QV_STORED_SETTING(QVInterface, LongWindowTitles, bool, g_properties.long_window_titles)
QV_STORED_SETTING(QVInterface, BlindTyping, bool, g_properties.blind_typing)
QV_STORED_SETTING(QVInterface, PowerKeys, bool, g_properties.power_keys)
QV_STORED_SETTING(QVInterface, ExtendKey, uint16_t, g_properties.extend_key)
QV_STORED_SETTING(QVInterface, PointerFocus, bool, g_properties.pointer_focus)
QV_STORED_SETTING(QVInterface, DontUseNs, bool, g_properties.dont_use_ns)
QV_STORED_SETTING(QVInterface, ScreenSharedMemory, bool, g_properties.screen_shared_memory)
QV_STORED_SETTING(QVInterface, ScreenVcSharedMemory, bool, g_properties.screen_vc_shared_memory)
QV_STORED_SETTING(QVInterface, ScreenNoPixmaps, bool, g_properties.screen_no_pixmaps)
QV_STORED_SETTING(QVInterface, LowResolutionTimers, bool, g_properties.low_resolution_timers)
QV_STORED_SETTING(QVInterface, SoundChannel, uint16_t, g_properties.sound_channel)

namespace {

// The fixed answers of the server-mode settings.
constexpr uint32_t kServerErrorModeNone = 0;
constexpr uint32_t kLineEndingsCrLf = 2;
constexpr uint32_t kTextEncodingWindows1252 = 0;

} // namespace

void QVServerGetErrorMode(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = kServerErrorModeNone;
}
void QVServerSetErrorMode(QVExecContext&, const Target&, uint32_t) { }

void QVServerGetOutputLineEndings(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = kLineEndingsCrLf;
}
void QVServerSetOutputLineEndings(QVExecContext&, const Target&, uint32_t) { }

void QVServerGetOutputTextEncoding(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = kTextEncodingWindows1252;
}
void QVServerSetOutputTextEncoding(QVExecContext&, const Target&, uint32_t) { }

void QVServerGetSessionLifetime(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = 0;
}
void QVServerSetSessionLifetime(QVExecContext&, const Target&, uint32_t) { }

#define QV_SERVER_EMPTY_TEXT(Name)                                                               \
    void QVServerGet##Name(QVExecContext&, const Target&, QVStringRef& r_value)                 \
    {                                                                                            \
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));                       \
    }                                                                                            \
    void QVServerSet##Name(QVExecContext&, const Target&, QVStringRef) { }

QV_SERVER_EMPTY_TEXT(SessionSavePath)
QV_SERVER_EMPTY_TEXT(SessionCookieName)
QV_SERVER_EMPTY_TEXT(SessionId)

#undef QV_SERVER_EMPTY_TEXT

void QVInterfaceGetScriptTextFont(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(g_properties.script_text_font, r_value);
}
void QVInterfaceSetScriptTextFont(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(g_properties.script_text_font, value);
}

void QVInterfaceGetVideoClipPlayer(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(g_properties.vc_player, r_value);
}
void QVInterfaceSetVideoClipPlayer(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(g_properties.vc_player, value);
}

// The importer's status text; scripts may read or replace it.
void QVInterfaceGetHcImportStat(QVExecContext&, const Target&, QVStringRef& r_value)
{
    QVValueRef stored = g_properties.hc_import_stat;
    r_value = static_cast<QVStringRef>(QVValueRetain(
        stored != nullptr && QVValueGetTypeCode(stored) == kQVValueTypeCodeString
            ? stored
            : kQVEmptyString));
}
void QVInterfaceSetHcImportStat(QVExecContext&, const Target&, QVStringRef value)
{
    SetValue(g_properties.hc_import_stat, value);
}

void QVInterfaceGetUserModify(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.user_modify;
}
// Whatever is set, the stored value becomes true.
void QVInterfaceSetUserModify(QVExecContext&, const Target&, bool)
{
    g_properties.user_modify = true;
}

// Fixed answers: setting is accepted and changes nothing.
void QVInterfaceGetStackFiles(QVExecContext&, const Target&, QVStringRef& r_value)
{
    r_value = QVValueRetain(kQVEmptyString);
}
void QVInterfaceSetStackFiles(QVExecContext&, const Target&, QVStringRef) { }

void QVInterfaceGetBufferMode(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    GetFixedText(context, "millions", r_value);
}
void QVInterfaceSetBufferMode(QVExecContext&, const Target&, QVStringRef) { }

void QVInterfaceGetColorMap(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    GetFixedText(context, "fixed", r_value);
}
void QVInterfaceSetColorMap(QVExecContext&, const Target&, QVStringRef) { }

void QVInterfaceGetMultiEffect(QVExecContext&, const Target&, bool& r_value)
{
    r_value = false;
}
void QVInterfaceSetMultiEffect(QVExecContext&, const Target&, bool) { }

void QVInterfaceGetEditMenus(QVExecContext&, const Target&, bool& r_value)
{
    r_value = true;
}
void QVInterfaceSetEditMenus(QVExecContext&, const Target&, bool) { }

void QVInterfaceGetEmptyTextSetting(QVExecContext&, const Target&, QVValueRef& r_value)
{
    r_value = QVValueRetain(kQVEmptyString);
}
void QVInterfaceSetEmptyTextSetting(QVExecContext&, const Target&, QVValueRef) { }

// ---- The debugger's settings ----

void QVDebuggingGetTraceAbort(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVDebuggerTraceAbort != 0;
}
void QVDebuggingSetTraceAbort(QVExecContext&, const Target&, bool value)
{
    QVDebuggerTraceAbort = value ? 1 : 0;
}

void QVDebuggingGetTraceReturn(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVDebuggerTraceReturn != 0;
}
void QVDebuggingSetTraceReturn(QVExecContext&, const Target&, bool value)
{
    QVDebuggerTraceReturn = value ? 1 : 0;
}

QV_STORED_SETTING(QVDebugging, TraceDelay, uint16_t, QVDebuggerTraceDelay)
QV_STORED_SETTING(QVDebugging, TraceUntil, uint16_t, QVDebuggerTraceUntil)
QV_STORED_SETTING(QVDebugging, MessageMessages, bool, QVDebuggingMessageMessagesFlag)

void QVDebuggingGetBreakpoints(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    if (!QVDebuggerGetBreakpoints(context, r_value) && !context.HasError())
        context.ThrowOutOfMemory();
}
void QVDebuggingSetBreakpoints(QVExecContext& context, const Target&, QVStringRef value)
{
    QVDebuggerSetBreakpoints(context, value);
}

void QVDebuggingGetWatchedVariables(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    if (!QVDebuggerGetWatchedVariables(context, r_value) && !context.HasError())
        context.ThrowOutOfMemory();
}
void QVDebuggingSetWatchedVariables(QVExecContext& context, const Target&, QVStringRef value)
{
    QVDebuggerSetWatchedVariables(context, value);
}

// The stack whose handlers are traced; empty text stops tracing one.
void QVDebuggingGetTraceStack(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    GetObjectName(context, QVDebuggerTraceStack.GetObject(), kQVNameFormName, r_value);
}
void QVDebuggingSetTraceStack(QVExecContext& context, const Target&, QVStringRef value)
{
    if (QVStringGetLength(value) == 0) {
        QVDebuggerSetTraceStack(nullptr);
        return;
    }
    QVObject* stack = FindStack(context, value);
    if (stack != nullptr) QVDebuggerSetTraceStack(stack);
}

namespace {

// One line of the context list: the object's long id, the handler's name
// and the current line, then the behaviour's long id when the handler is a
// behaviour's. An object whose stack does not let its scripts be inspected
// shows as its long id, "<protected>" and 0.
bool AppendContextLine(QVStringRef text, QVExecContext& context)
{
    QVObject* object = context.GetObject();
    if (object == nullptr) return false;
    QVStringRef id = nullptr;
    if (!object->GetNameProperty(kQVNameFormLongId, 0, id)) return false;
    if (!QVObjectScriptsAccessible(object)) {
        bool shown = QVStringAppend(text, id) && QVStringAppendFormat(text, ",<protected>,0");
        QVValueRelease(id);
        return shown;
    }
    const QVScriptHandler* handler = context.GetHandler();
    bool appended = QVStringAppend(text, id) && QVStringAppendChar(text, u',')
        && (handler == nullptr || QVStringAppend(text, QVNameGetString(handler->GetName())))
        && QVStringAppendFormat(text, ",%u", static_cast<uint32_t>(context.GetLine()));
    QVValueRelease(id);
    auto* use = static_cast<QVParentScriptUse*>(context.GetParentScript());
    QVObject* behaviour
        = use != nullptr && use->GetParent() != nullptr ? use->GetParent()->GetObject() : nullptr;
    if (appended && behaviour != nullptr) {
        QVStringRef behaviour_id = nullptr;
        appended = behaviour->GetNameProperty(kQVNameFormLongId, 0, behaviour_id)
            && QVStringAppendChar(text, u',') && QVStringAppend(text, behaviour_id);
        if (behaviour_id != nullptr) QVValueRelease(behaviour_id);
    }
    return appended;
}

} // namespace

// The contexts of the calls in progress, outermost first, with the one
// asking last; any failure gives the empty text.
void QVDebuggingGetExecutionContexts(QVExecContext& context, const Target&, QVStringRef& r_value)
{
    QVEngineContextPush(context);
    QVStringRef text = nullptr;
    bool built = QVStringCreateMutable(0, &text);
    for (uint16_t index = 0; built && index < QVEngineContextDepth(); index++) {
        built = (index == 0 || QVStringAppendChar(text, u'\n'))
            && AppendContextLine(text, *QVEngineContextAt(index));
    }
    QVEngineContextPop();
    if (!built) {
        if (text != nullptr) QVValueRelease(text);
        QVErrorReset();
        text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    }
    r_value = text;
}

void QVDebuggingGetDebugContext(QVExecContext&, const Target&, QVStringRef& r_value)
{
    QVExecContext* selected = QVDebuggerDebugContext != kQVDebuggerNoContext
        ? QVEngineContextAt(QVDebuggerDebugContext)
        : nullptr;
    QVStringRef text = nullptr;
    if (selected == nullptr || !QVStringCreateMutable(0, &text)
        || !AppendContextLine(text, *selected)) {
        if (text != nullptr) QVValueRelease(text);
        QVErrorReset();
        text = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
    }
    r_value = text;
}

namespace {

// The number the leading digits of the text from the offset make (saturated
// above the context limit); r_digits counts them.
uint32_t LeadingNumber(QVStringRef text, uint32_t offset, uint32_t& r_digits)
{
    uint32_t number = 0;
    uint32_t length = QVStringGetLength(text);
    uint32_t index = offset;
    for (; index < length; index++) {
        QVChar unit = QVStringGetCharAtIndex(text, index);
        if (unit < u'0' || unit > u'9') break;
        number = number > kQVDebuggerNoContext ? number : number * 10 + (unit - u'0');
    }
    r_digits = index - offset;
    return number;
}

// The object an object reference ("button 1 of card 2") names in the
// running context, or null with the reference's error (564 when it names
// nothing).
QVObject* ObjectOfReference(QVExecContext& context, QVStringRef text)
{
    QVScriptPoint point(context, text);
    auto* chunk = new (std::nothrow) QVChunk;
    if (chunk == nullptr) {
        context.ThrowOutOfMemory();
        return nullptr;
    }
    QVObject* object = nullptr;
    uint32_t part = 0;
    QVTokenType type;
    bool parsed = false;
    {
        QVSpeculativeParse quiet;
        parsed = chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal
            && point.NextToken(type) == kQVParseEndOfScript;
    }
    if (!parsed || !chunk->ResolveObject(context, object, part)) object = nullptr;
    QVExpressionDelete(chunk);
    if (object == nullptr && !context.HasError()) context.Throw(kQVExecErrorStackProtected, text);
    return object;
}

} // namespace

// A number n from 1 to the number of held contexts selects context n; any
// other value selects none. An object reference, a comma and a line
// ("button 1,12") select the first held context, outermost first, of that
// object at that line, and leave the selection alone when none is; error
// 564 for an object whose stack keeps its scripts from being inspected.
void QVDebuggingSetDebugContext(QVExecContext& context, const Target&, QVStringRef value)
{
    uint32_t comma = 0;
    if (QVStringLastIndexOfChar(value, ',', QVStringGetLength(value), kQVStringCompareExact, &comma)) {
        QVStringRef reference = nullptr;
        if (!QVStringCopySubstring(value, QVRangeMake(0, comma), &reference)) {
            context.ThrowOutOfMemory();
            return;
        }
        QVObject* object = ObjectOfReference(context, reference);
        QVValueRelease(reference);
        if (object == nullptr) return;
        if (!QVObjectScriptsAccessible(object)) {
            context.Throw(kQVExecErrorStackProtected);
            return;
        }
        uint32_t digits = 0;
        uint32_t line = LeadingNumber(value, comma + 1, digits);
        for (uint16_t index = 0; index < QVEngineContextDepth(); index++) {
            QVExecContext* held = QVEngineContextAt(index);
            if (held->GetObject() != object || held->GetLine() != line) continue;
            QVDebuggerDebugContext = index;
            return;
        }
        return;
    }
    uint32_t index = 0;
    uint32_t number = LeadingNumber(value, 0, index);
    bool selects = index > 0 && number >= 1 && number <= QVEngineContextDepth();
    QVDebuggerDebugContext
        = selects ? static_cast<uint16_t>(number - 1) : kQVDebuggerNoContext;
}

// The interface settings that reach the screen or the platform: the look and
// feel, the process type, the display of hidden objects and of scroll-bar
// thumbs, the application and status-bar icons and the beep sound.
namespace {

// "lookandfeel" values.
constexpr uint32_t kLookAppearanceManager = 1;
constexpr uint32_t kLookPlatform = 5;

// Everything the screen draws depends on these settings: a change redraws
// every stack.
void RedrawAllStacks()
{
    g_pendingWork |= kQVPendingWorkRedraw;
}

// The icon texts kept for the screen, which takes them together.
struct IconSettings {
    uint32_t icon { 0 };
    uint32_t statusIcon { 0 };
    QVStringRef iconMenu { nullptr };
    QVStringRef statusIconMenu { nullptr };
    QVStringRef statusIconTooltip { nullptr };
};

IconSettings& Icons()
{
    static IconSettings s_icons;
    return s_icons;
}

QVStringRef TextOrEmpty(QVStringRef text)
{
    return text != nullptr ? text : kQVEmptyString;
}

void ConfigureStatusIcon()
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    const IconSettings& icons = Icons();
    screen->ConfigureStatusIcon(icons.statusIcon, TextOrEmpty(icons.statusIconMenu),
        TextOrEmpty(icons.statusIconTooltip));
}

} // namespace

// While a native theme is active the look reads as "Appearance Manager".
void QVInterfaceGetLookAndFeel(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = g_theme != nullptr ? kLookAppearanceManager : g_properties.look_and_feel;
}

// "Appearance Manager" keeps a native theme that is loaded, else asks the
// platform for one: when none loads the look stays as it was. Any other look
// drops the theme.
void QVInterfaceSetLookAndFeel(QVExecContext&, const Target&, uint32_t value)
{
    if (value == kLookAppearanceManager) {
        if (g_theme != nullptr || !QVThemeLoad()) return;
        g_properties.look_and_feel = kLookPlatform;
        RedrawAllStacks();
        return;
    }
    bool changed = g_theme != nullptr || g_properties.look_and_feel != value;
    QVThemeUnload();
    g_properties.look_and_feel = value;
    if (changed) RedrawAllStacks();
}

void QVInterfaceGetProcessType(QVExecContext&, const Target&, uint32_t& r_value)
{
    uint32_t type = 0;
    r_value = QVServicesGetProcessType(type) ? type : 0;
}

void QVInterfaceSetProcessType(QVExecContext& context, const Target&, uint32_t value)
{
    if (!QVServicesSetProcessType(value)) context.Throw(kQVExecErrorProcessTypeRefused);
}

void QVInterfaceGetShowInvisibles(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.show_invisibles;
}

void QVInterfaceSetShowInvisibles(QVExecContext&, const Target&, bool value)
{
    if (g_properties.show_invisibles == value) return;
    g_properties.show_invisibles = value;
    RedrawAllStacks();
}

void QVInterfaceGetProportionalThumbs(QVExecContext&, const Target&, bool& r_value)
{
    r_value = g_properties.proportional_thumbs;
}

void QVInterfaceSetProportionalThumbs(QVExecContext&, const Target&, bool value)
{
    if (g_properties.proportional_thumbs == value) return;
    g_properties.proportional_thumbs = value;
    RedrawAllStacks();
}

void QVInterfaceGetIcon(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = Icons().icon;
}

void QVInterfaceSetIcon(QVExecContext&, const Target&, uint32_t value)
{
    Icons().icon = value;
    if (QVScreen* screen = QVScreenGet()) screen->SetApplicationIcon(value);
}

void QVInterfaceGetIconMenu(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(Icons().iconMenu, r_value);
}

void QVInterfaceSetIconMenu(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(Icons().iconMenu, value);
    if (QVScreen* screen = QVScreenGet()) screen->SetApplicationIconMenu(value);
}

void QVInterfaceGetStatusIcon(QVExecContext&, const Target&, uint32_t& r_value)
{
    r_value = Icons().statusIcon;
}

void QVInterfaceSetStatusIcon(QVExecContext&, const Target&, uint32_t value)
{
    Icons().statusIcon = value;
    ConfigureStatusIcon();
}

void QVInterfaceGetStatusIconMenu(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(Icons().statusIconMenu, r_value);
}

void QVInterfaceSetStatusIconMenu(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(Icons().statusIconMenu, value);
    ConfigureStatusIcon();
}

void QVInterfaceGetStatusIconTooltip(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetString(Icons().statusIconTooltip, r_value);
}

void QVInterfaceSetStatusIconTooltip(QVExecContext&, const Target&, QVStringRef value)
{
    SetString(Icons().statusIconTooltip, value);
    ConfigureStatusIcon();
}

// The screen's beep sound; empty when it has none.
void QVInterfaceGetBeepSound(QVExecContext&, const Target&, QVStringRef& r_value)
{
    QVScreen* screen = QVScreenGet();
    QVStringRef sound = nullptr;
    if (screen != nullptr && screen->GetBeepSound(sound) && sound != nullptr) {
        r_value = sound;
        return;
    }
    r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// A sound the screen does not take sets the error status, without a number.
void QVInterfaceSetBeepSound(QVExecContext& context, const Target&, QVStringRef value)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || !screen->SetBeepSound(value)) context.SetStatus(kQVExecStatusError);
}

#undef QV_STORED_SETTING
