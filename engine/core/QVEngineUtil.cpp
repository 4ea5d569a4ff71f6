// The random generator, per-run state, number formats and conversions.

#include "QVEngineUtil.h"

#include "QVClipboard.h"
#include "QVEngineGlobals.h"
#include "QVGlobals.h"
#include "QVNumberForms.h"
#include "QVObject.h"
#include "QVRectangle.h"
#include "QVScreen.h"

#include "QVLayerServices.h"

#include "QVData.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

int32_t g_scriptParseDepth = 0;
uint8_t g_busyCursor = 0;
uint8_t g_pendingInterrupt = 0;
uint8_t g_movesPaused = 0;
uint16_t g_screenLock = 0;
uint8_t g_dynamicPath = 0;
bool g_scriptCursorSet = false;
uint32_t g_scriptCursorId = 0;
uint32_t g_defaultCursorId = 0;
bool g_browseCursorSet = false;
uint32_t g_browseCursorId = 0;

namespace {

// The 48-bit state as three 16-bit limbs, least significant first, and the
// multiplier 0x5DEECE66D and addend 0xB the same way.
uint32_t s_x[3] = { 0x330E, 0xABCD, 0x1234 };
const uint32_t kMultiplier[3] = { 0xE66D, 0xDEEC, 0x0005 };
const uint32_t kAddend = 0x000B;
const double kScale = 1.52587890625e-05; // 2^-16

QVObjectHandle s_dynamicPathCard;
QVObjectHandle s_alternateErrorTarget;
char* s_tokenPosition = nullptr;

void Seed(int32_t seed)
{
    s_x[0] = 0x330E;
    s_x[1] = uint32_t(seed) & 0xFFFF;
    s_x[2] = uint32_t(seed >> 16) & 0xFFFF;
}

} // namespace

void QVUtilInitialize()
{
    QVUtilQuarterCircleFill();
    int32_t seed;
    QVDataRef data;
    if (QVSRandomData(4, &data)) {
        uint32_t bytes = 0;
        std::memcpy(&bytes, QVDataGetBytePtr(data), 4);
        QVValueRelease(data);
        seed = int32_t(bytes);
    } else {
        seed = int32_t(uint32_t(std::time(nullptr)) + uint32_t(getpid())
            + uint32_t(reinterpret_cast<uintptr_t>(&g_properties)));
    }
    g_properties.random_seed = seed;
    Seed(seed);
}

void QVUtilRandomSeed()
{
    Seed(g_properties.random_seed);
}

double QVUtilRandomNext()
{
    uint64_t t = uint64_t(kMultiplier[0]) * s_x[0] + kAddend;
    uint32_t y0 = uint32_t(t & 0xFFFF);
    t >>= 16;
    t += uint64_t(kMultiplier[0]) * s_x[1] + uint64_t(kMultiplier[1]) * s_x[0];
    uint32_t y1 = uint32_t(t & 0xFFFF);
    t >>= 16;
    t += uint64_t(kMultiplier[0]) * s_x[2] + uint64_t(kMultiplier[1]) * s_x[1]
        + uint64_t(kMultiplier[2]) * s_x[0];
    uint32_t y2 = uint32_t(t & 0xFFFF);
    s_x[0] = y0;
    s_x[1] = y1;
    s_x[2] = y2;
    return ((s_x[0] * kScale + s_x[1]) * kScale + s_x[2]) * kScale;
}

int32_t QVUtilRandomScaled(int32_t n)
{
    return int32_t(std::trunc(QVUtilRandomNext() * n));
}

QVObject* QVUtilDynamicPathCard()
{
    return s_dynamicPathCard.GetObject();
}

void QVUtilSetDynamicPathCard(QVObject* card)
{
    s_dynamicPathCard.SetObject(card);
}

namespace {

// The stack whose window shows the cursor: the one given, else the stack
// the mouse is in, else the default stack.
QVObject* CursorStack(QVObject* stack)
{
    if (stack == nullptr) stack = g_mouseStack.GetObject();
    if (stack == nullptr) stack = g_defaultStack.GetObject();
    return stack != nullptr && stack->GetType() == kQVObjectTypeStack ? stack : nullptr;
}

void ResetStackCursor(QVObject* stack, bool force)
{
    QVObject* shown = CursorStack(stack);
    auto reset = QVObjectTreeServicesGet().reset_cursor;
    if (shown != nullptr && reset != nullptr) reset(*shown, force);
}

} // namespace

void QVUtilExecStateReset(bool after_top_level_run)
{
    if (after_top_level_run) {
        if (g_busyCursor != 0 || g_scriptCursorSet) {
            g_busyCursor = 0;
            if (!g_properties.lock_cursor && g_scriptCursorSet) {
                g_scriptCursorSet = false;
                g_scriptCursorId = 0;
                // The default cursor shows again, or the window's tool's on
                // the stack the mouse is in (else the default stack).
                if (QVScreen* screen = QVScreenGet()) screen->ShowCursorId(g_defaultCursorId);
                ResetStackCursor(nullptr, true);
            }
        }
        // FIXME: the screen is unlocked (with its pending redraw), the menu bar
        // updated and the selection redrawn once the redraw module, the screen
        // and the selection list offer them.
        g_screenLock = 0;
        g_properties.lock_menus = false;
        // Errors a "traceError" silenced during the run are recorded again.
        // A nested reset (the debugger's own messages) restores the run's
        // state afterwards, so it leaves them silenced.
        if (QVScriptServicesGet().end_run != nullptr) QVScriptServicesGet().end_run();
    }
    g_scriptParseDepth = 0;
    g_properties.lock_recent = false;
    g_messageLock = 0;
    g_properties.lock_error_dialogs = false;
    g_movesPaused = 0;
    s_alternateErrorTarget.SetObject(nullptr);
    g_pendingInterrupt = 0;
    g_properties.drag_speed = 0;
    s_dynamicPathCard.SetObject(nullptr);
    g_dynamicPath = 0;
    QVExitToTopFlag = 0;
    QVClipboardReleaseScriptLocks();
}

void QVUtilExecStateSave(QVExecStateSnapshot& r_snapshot)
{
    r_snapshot.screen_lock = g_screenLock;
    r_snapshot.script_parse_depth = g_scriptParseDepth;
    r_snapshot.busy_cursor = g_busyCursor;
    r_snapshot.lock_error_dialogs = g_properties.lock_error_dialogs;
    r_snapshot.lock_messages = g_messageLock;
    r_snapshot.moves_paused = g_movesPaused;
    r_snapshot.lock_recent = g_properties.lock_recent;
    r_snapshot.pending_interrupt = g_pendingInterrupt;
    r_snapshot.drag_speed = g_properties.drag_speed;
    r_snapshot.dynamic_path_card = s_dynamicPathCard.GetObject();
    r_snapshot.error_object = QVErrorObject.GetObject();
    r_snapshot.alternate_error_target = s_alternateErrorTarget.GetObject();
    r_snapshot.exit_to_top = QVExitToTopFlag;
    g_busyCursor = 0;
}

void QVUtilExecStateRestore(const QVExecStateSnapshot& snapshot)
{
    g_screenLock = snapshot.screen_lock;
    g_scriptParseDepth = snapshot.script_parse_depth;
    g_busyCursor = snapshot.busy_cursor;
    g_properties.lock_error_dialogs = snapshot.lock_error_dialogs != 0;
    g_messageLock = snapshot.lock_messages;
    g_movesPaused = snapshot.moves_paused;
    g_properties.lock_recent = snapshot.lock_recent != 0;
    g_pendingInterrupt = snapshot.pending_interrupt;
    g_properties.drag_speed = snapshot.drag_speed;
    s_dynamicPathCard.SetObject(snapshot.dynamic_path_card);
    QVErrorObject.SetObject(snapshot.error_object);
    s_alternateErrorTarget.SetObject(snapshot.alternate_error_target);
    QVExitToTopFlag = snapshot.exit_to_top;
}

void QVUtilBusyCursorSet(QVObject* stack, bool force)
{
    if (g_properties.lock_cursor) return;
    g_busyCursor = 1;
    ResetStackCursor(stack, force);
}

void QVUtilBusyCursorClear(QVObject* stack, bool force)
{
    if (g_properties.lock_cursor) return;
    g_busyCursor = 0;
    ResetStackCursor(stack, force);
}

bool QVUtilNumberFormatBuild(
    uint32_t total, uint32_t decimals, uint32_t forced, QVStringRef& r_string)
{
    // The width counts the point only when there are decimals to follow it.
    int64_t zeros = decimals != 0 ? int64_t(total) - int64_t(decimals) - 1 : int64_t(total);
    std::string format(size_t(zeros > 0 ? zeros : 0), '0');
    if (decimals != 0) {
        format += '.';
        format.append(forced, '0');
        format.append(decimals - forced, '#');
    }
    return QVStringCreateWithNativeChars(
        reinterpret_cast<const QVNativeChar*>(format.data()), uint32_t(format.size()), &r_string);
}

void QVUtilNumberFormatParse(
    QVStringRef format, uint32_t& r_length, uint32_t& r_decimals, uint32_t& r_forced)
{
    uint32_t length = QVStringGetLength(format);
    r_length = length;
    r_decimals = 0;
    r_forced = 0;
    uint32_t point;
    if (!QVStringFirstIndexOfChar(format, '.', 0, kQVStringCompareExact, &point)) return;
    uint32_t index = point + 1;
    while (index < length && QVStringGetCharAtIndex(format, index) != '#') {
        r_forced += 1;
        index += 1;
    }
    r_decimals = r_forced;
    while (index < length && QVStringGetCharAtIndex(format, index) == '#') {
        r_decimals += 1;
        index += 1;
    }
    if (point + 1 == length) r_length -= 1;
}

double QVUtilReadExtended80(const uint8_t bytes[10])
{
    bool negative = (bytes[0] & 0x80) != 0;
    int32_t exponent = int32_t(bytes[0] & 0x7F) << 8 | bytes[1];
    uint32_t high
        = uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 8 | bytes[5];
    uint32_t low
        = uint32_t(bytes[6]) << 24 | uint32_t(bytes[7]) << 16 | uint32_t(bytes[8]) << 8 | bytes[9];
    double value;
    if (exponent == 0 && high == 0 && low == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = HUGE_VAL;
    else
        value = std::ldexp(double(high), exponent - 16414)
            + std::ldexp(double(low), exponent - 16446);
    return negative ? -value : value;
}

double QVUtilUnitFromUInt16(uint16_t n)
{
    return n / 65535.0;
}

int32_t QVUtilUnitToUInt16(double x)
{
    return int32_t(std::trunc(x * 65535.0));
}

double QVUtilWrapOneBased(double x, double m)
{
    double modulus = std::fabs(m);
    if (x >= 0) return std::fmod(x - 1, modulus) + 1;
    return -(std::fmod(-x - 1, modulus) + 1);
}

char* QVUtilCStringToken(char* string, const char* delimiters)
{
    if (string == nullptr) {
        string = s_tokenPosition;
        if (string == nullptr) return nullptr;
    }
    if (*string == 0) {
        s_tokenPosition = nullptr;
        return nullptr;
    }
    char* delimiter = std::strpbrk(string, delimiters);
    if (delimiter != nullptr) {
        *delimiter = 0;
        s_tokenPosition = delimiter + 1;
    } else {
        s_tokenPosition = nullptr;
    }
    return string;
}

bool QVUtilStringCopyNativeRange(QVStringRef string, QVStringRef& r_native, QVCharRange& r_range)
{
    if (!QVStringNativeCopy(string, &r_native)) return false;
    uint32_t length;
    auto* chars
        = reinterpret_cast<const char*>(QVStringGetNativeCharPtrAndLength(r_native, &length));
    r_range = QVCharRange(chars, length);
    return true;
}

bool QVUtilStringToIntegerLoose(QVStringRef string, int32_t& r_value)
{
    QVStringRef native;
    QVCharRange cursor;
    if (!QVUtilStringCopyNativeRange(string, native, cursor)) return false;
    bool done;
    int32_t value
        = QVUtilParseInteger(cursor, 0, done, QVIntegerFraction::ZerosOnly, QVLeadingZero::Decimal);
    QVValueRelease(native);
    if (done) r_value = value;
    return done;
}
