// Engine-wide utilities with state of their own: the 48-bit linear
// congruential generator behind random numbers and "any" chunks, the
// per-run interface state reset after every top-level run and saved around
// nested runs, the busy cursor, number-format strings and a few numeric and
// text conversions.
#pragma once

#include "QVDirectGlobal.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

// Fills the quarter-circle table and seeds the generator from system random
// data (or the time, the process id and an address when there is none).
void QVUtilInitialize();
// Seeds the generator from the "randomseed" value.
void QVUtilRandomSeed();
// The next value in [0, 1).
double QVUtilRandomNext();
// trunc(next * n), toward zero.
int32_t QVUtilRandomScaled(int32_t n);

// The per-run interface state saved around a nested run.
struct QVExecStateSnapshot {
    uint16_t screen_lock;
    int32_t script_parse_depth;
    uint8_t busy_cursor;
    uint8_t lock_error_dialogs;
    uint8_t lock_messages;
    uint8_t moves_paused;
    uint8_t lock_recent;
    uint8_t pending_interrupt;
    uint16_t drag_speed;
    QVObject* dynamic_path_card;
    QVObject* error_object;
    QVObject* alternate_error_target;
    uint8_t exit_to_top;
};

// The engine-wide state these utilities keep.
extern int32_t g_scriptParseDepth;
extern uint8_t g_busyCursor;
extern uint8_t g_pendingInterrupt;
extern uint8_t g_movesPaused;
extern uint16_t g_screenLock;
// Set while a message may take the dynamic path: front scripts handling it,
// or a dispatched message reaching its target, while a dynamic-path card
// exists.
extern QV_DIRECT_GLOBAL uint8_t g_dynamicPath;
// The cursor a script set ("the cursor", an id of QVInterfaceLookupCursor's),
// kept for one run unless "the lockCursor" is true, and the one shown when
// none is set ("the defaultCursor").
extern bool g_scriptCursorSet;
extern uint32_t g_scriptCursorId;
extern uint32_t g_defaultCursorId;
// The cursor the browse tool shows in place of its own, when one is set.
extern bool g_browseCursorSet;
extern uint32_t g_browseCursorId;

// The current card of the last opened stack with dynamicPaths (null when
// none or when it was deleted); setting it replaces the one before.
QVObject* QVUtilDynamicPathCard();
void QVUtilSetDynamicPathCard(QVObject* card);

void QVUtilExecStateReset(bool after_top_level_run);
void QVUtilExecStateSave(QVExecStateSnapshot& r_snapshot);
void QVUtilExecStateRestore(const QVExecStateSnapshot& snapshot);
// Shows the busy cursor (or stops showing it) on the stack's window, the
// mouse stack's or else the default stack's when the stack is null; nothing
// while the cursor is locked.
void QVUtilBusyCursorSet(QVObject* stack, bool force);
void QVUtilBusyCursorClear(QVObject* stack, bool force);

// "0" characters, then "." with forced "0"s and the remaining "#"s.
bool QVUtilNumberFormatBuild(
    uint32_t total, uint32_t decimals, uint32_t forced, QVStringRef& r_string);
void QVUtilNumberFormatParse(
    QVStringRef format, uint32_t& r_length, uint32_t& r_decimals, uint32_t& r_forced);

// A big-endian 80-bit IEEE extended value (AIFF sample rates).
double QVUtilReadExtended80(const uint8_t bytes[10]);
double QVUtilUnitFromUInt16(uint16_t n);
int32_t QVUtilUnitToUInt16(double x);
// The scripting language's "wrap".
double QVUtilWrapOneBased(double x, double m);
// A native copy of the string (a new reference) and the range of its
// characters; false when memory runs out.
bool QVUtilStringCopyNativeRange(
    QVStringRef string, QVStringRef& r_native, struct QVCharRange& r_range);
// The integer at the start of the string's native text (text after a space
// may follow); false when none can be read.
bool QVUtilStringToIntegerLoose(QVStringRef string, int32_t& r_value);
// Splits a writable zero-terminated string in place (strtok without skipping
// leading delimiters).
char* QVUtilCStringToken(char* string, const char* delimiters);
