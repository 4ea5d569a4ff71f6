// The accessors of the global properties that live in the engine's own
// settings rather than in the running handler's context: the interrupt,
// variable and security settings, the stack and recursion limits, the
// interface timing rates and locks, the settings kept for old scripts and
// the debugger's trace settings. Each is a getter and a setter in the shape
// its row's value type calls for; the global property table names them.
#pragma once

#include "QVPropertyTypes.h"

#include <stdint.h>

// The reserve of the stack the engine starts on, and the request until a
// script sets "stacklimit".
constexpr uint32_t kQVEngineStackSizeInUse = 8388608;
// A new recursion limit is never below this, and stays this far below the
// effective stack size.
constexpr uint32_t kQVEngineRecursionLimitFloor = 65536;
// The screen's beep settings, by their property ids.
enum : uint32_t {
    kQVBeepLoudness = 37,
    kQVBeepPitch = 38,
    kQVBeepDuration = 39,
};
// The security categories as a set: one bit each, ten bits.
constexpr uint32_t kQVEngineAllSecurityCategories = 1023;

#define QV_ENGINE_SETTING(Prefix, Name, Getter, Setter)                                          \
    void Prefix##Get##Name(QVExecContext&, const QVPropertyTarget&, Getter);                     \
    void Prefix##Set##Name(QVExecContext&, const QVPropertyTarget&, Setter);
#define QV_ENGINE_READ_ONLY(Prefix, Name, Getter)                                                \
    void Prefix##Get##Name(QVExecContext&, const QVPropertyTarget&, Getter);

// The engine's script settings.
QV_ENGINE_READ_ONLY(QVEngine, ScriptExecutionErrors, QVStringRef& r_value)
QV_ENGINE_READ_ONLY(QVEngine, ScriptParsingErrors, QVStringRef& r_value)
QV_ENGINE_SETTING(QVEngine, AllowInterrupts, bool& r_value, bool value)
QV_ENGINE_SETTING(QVEngine, ExplicitVariables, bool& r_value, bool value)
QV_ENGINE_SETTING(QVEngine, PreserveVariables, bool& r_value, bool value)
QV_ENGINE_SETTING(QVEngine, StackLimit, uint32_t& r_value, uint32_t value)
QV_ENGINE_READ_ONLY(QVEngine, EffectiveStackLimit, uint32_t& r_value)
QV_ENGINE_SETTING(QVEngine, RecursionLimit, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVEngine, SecureMode, bool& r_value, bool value)
QV_ENGINE_READ_ONLY(QVEngine, SecurityCategories, uint32_t& r_value)
QV_ENGINE_SETTING(QVEngine, SecurityPermissions, uint32_t& r_value, uint32_t value)
QV_ENGINE_READ_ONLY(QVEngine, Address, QVStringRef& r_value)

// Interface settings: rates, locks, window and key behaviour.
QV_ENGINE_SETTING(QVInterface, IdleRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, IdleTicks, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, BlinkRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, RepeatRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, RepeatDelay, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, TypingRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, SyncRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, EffectRate, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, DoubleClickDelta, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, DoubleClickInterval, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, TooltipDelay, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, DragDelta, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, DragSpeed, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, MoveSpeed, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, LockMenus, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LockMessages, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LockRecent, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LockMoves, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LockScreen, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ShowGroups, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, HideBackdrop, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, SystemFileSelector, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, SystemColorSelector, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, SystemPrintSelector, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, AllowInlineInput, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, NavigationArrows, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, TextArrows, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, EmacsKeyBindings, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, RaiseMenus, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ActivatePalettes, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, HidePalettes, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, RaisePalettes, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, RaiseWindows, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, SelectGroupedControls, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, RelayerGroupedControls, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, SelectionMode, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVInterface, ScreenGamma, double& r_value, double value)
QV_ENGINE_SETTING(QVInterface, DialogData, QVValueRef& r_value, QVValueRef value)
QV_ENGINE_SETTING(QVInterface, RandomSeed, int32_t& r_value, int32_t value)
QV_ENGINE_SETTING(QVInterface, StackFileType, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, ImageCacheLimit, uint32_t& r_value, uint32_t value)
void QVInterfaceGetImageCacheUsage(QVExecContext&, const QVPropertyTarget&, uint32_t& r_value);
QV_ENGINE_SETTING(QVInterface, MenuBar, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, BeepLoudness, int16_t& r_value, int16_t value)
QV_ENGINE_SETTING(QVInterface, BeepPitch, int16_t& r_value, int16_t value)
QV_ENGINE_SETTING(QVInterface, BeepDuration, int16_t& r_value, int16_t value)
QV_ENGINE_SETTING(QVInterface, ScreenMouseLoc, QVExecPoint& r_value, const QVExecPoint& value)

// The look and feel, the process type (699 when the platform refuses), the
// drawing of hidden objects and thumbs, the icons and the beep sound.
QV_ENGINE_SETTING(QVInterface, LookAndFeel, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVInterface, ProcessType, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVInterface, ShowInvisibles, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ProportionalThumbs, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, Icon, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVInterface, IconMenu, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, StatusIcon, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVInterface, StatusIconMenu, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, StatusIconTooltip, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, BeepSound, QVStringRef& r_value, QVStringRef value)

// The server-mode settings: without a server mode each reads its fixed
// answer and a set is accepted and changes nothing.
QV_ENGINE_SETTING(QVServer, ErrorMode, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVServer, OutputLineEndings, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVServer, OutputTextEncoding, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVServer, SessionSavePath, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVServer, SessionLifetime, uint32_t& r_value, uint32_t value)
QV_ENGINE_SETTING(QVServer, SessionCookieName, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVServer, SessionId, QVStringRef& r_value, QVStringRef value)

// Settings kept so that old scripts run: stored and read back, or a fixed
// answer whatever is set.
QV_ENGINE_SETTING(QVInterface, RuntimeBehaviour, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, ScriptTextFont, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, ScriptTextSize, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, UserLevel, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, UserModify, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LongWindowTitles, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, BlindTyping, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, PowerKeys, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ExtendKey, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, PointerFocus, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, DontUseNs, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ScreenSharedMemory, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ScreenVcSharedMemory, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, ScreenNoPixmaps, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, LowResolutionTimers, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, VideoClipPlayer, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, SoundChannel, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVInterface, HcImportStat, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, StackFiles, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, BufferMode, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, ColorMap, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVInterface, MultiEffect, bool& r_value, bool value)
QV_ENGINE_SETTING(QVInterface, EditMenus, bool& r_value, bool value)
// The global forms of the text and print text properties: always empty.
QV_ENGINE_SETTING(QVInterface, EmptyTextSetting, QVValueRef& r_value, QVValueRef value)

// The debugger's trace settings and lists.
QV_ENGINE_SETTING(QVDebugging, TraceAbort, bool& r_value, bool value)
QV_ENGINE_SETTING(QVDebugging, TraceDelay, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVDebugging, TraceReturn, bool& r_value, bool value)
QV_ENGINE_SETTING(QVDebugging, TraceUntil, uint16_t& r_value, uint16_t value)
QV_ENGINE_SETTING(QVDebugging, MessageMessages, bool& r_value, bool value)
QV_ENGINE_SETTING(QVDebugging, Breakpoints, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVDebugging, WatchedVariables, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_SETTING(QVDebugging, TraceStack, QVStringRef& r_value, QVStringRef value)
QV_ENGINE_READ_ONLY(QVDebugging, ExecutionContexts, QVStringRef& r_value)
QV_ENGINE_SETTING(QVDebugging, DebugContext, QVStringRef& r_value, QVStringRef value)

#undef QV_ENGINE_SETTING
#undef QV_ENGINE_READ_ONLY

// "messagemessages": stored for message sending to read.
extern bool QVDebuggingMessageMessagesFlag;
// The stack size asked for, used when the main loop next creates its stack.
extern uint32_t QVEngineRequestedStackSize;
// The reserve of the stack the main loop runs on now: the request that the
// last main-loop stack was made with.
extern uint32_t QVEngineEffectiveStackSize;
