// The tool-tip stack: the text of the control under the mouse, shown in a
// borderless window (mode 14) after the mouse rested on the control for the
// tool-tip delay and closed five seconds after the last move. Its own timers
// ("internal" shows, "internal2" closes) run on the screen's pending
// messages, so the virtual clock drives them in tests.

#include "QVTooltip.h"

#include "QVCard.h"
#include "QVPropertyIds.h"

#include "QVExecContext.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVTheme.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>

namespace {

// The property id of "backColor".
// The tip's size: a margin of 4 pixels each side of the widest line, and
// per line the ascent, the descent and 3 pixels between lines. The metrics
// are those of the tip font (12-point Helvetica) as the fixed-metric font
// stand-in measures it.
constexpr int32_t kTextMargin = 8;
constexpr int32_t kAscent = 11;
constexpr int32_t kDescent = 3;
constexpr int32_t kLineGap = 3;
constexpr int32_t kCharWidth = 7;
constexpr uint16_t kFontSize = 12;
// The anchor: a square of this size at the tip point.
constexpr int16_t kAnchorSize = 16;

void ReplaceText(QVStringRef& x_slot, QVStringRef text)
{
    if (text != nullptr) QVValueRetain(text);
    if (x_slot != nullptr) QVValueRelease(x_slot);
    x_slot = text;
}

} // namespace

QVTooltip* QVTooltipGet()
{
    return dynamic_cast<QVTooltip*>(g_tooltipStack.GetObject());
}

QVTooltip::QVTooltip()
{
    SetNameFromCString("Tool Tip");
    // Nothing a script does reaches the tip: its messages are blocked.
    SetExtraFlag(true, kQVObjectStateMessagesBlocked);
    QVCard* card = EnsureCard();
    if (card != nullptr) card->SetExtraFlag(true, kQVObjectStateMessagesBlocked);
}

QVTooltip::~QVTooltip()
{
    CancelPending();
    if (IsOpen()) Close();
    ReplaceText(m_text, nullptr);
    QVFontRelease(m_tipFont);
}

void QVTooltip::CancelPending()
{
    QVScreen* screen = QVScreenGet();
    if (screen != nullptr)
        for (uint32_t id : m_pending) screen->CancelMessageId(id);
    m_pending.clear();
}

void QVTooltip::Schedule(const char* message, uint32_t delay)
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    m_pending.push_back(screen->AddMessage(
        this, QVNAME(message), QVScreenGetCurrentTime() + delay / 1000.0, nullptr));
}

void QVTooltip::SetTip(QVStringRef text)
{
    if (text != nullptr && m_text != nullptr
        && QVStringIsEqualTo(text, m_text, kQVStringCompareExact))
        return;
    if (text == nullptr || QVStringGetLength(text) == 0) {
        Clear();
        return;
    }
    ReplaceText(m_text, text);
    m_shown = false;
    if (IsOpen()) {
        Hide();
        Show();
        return;
    }
    if (g_properties.tooltip_delay != 0) Schedule("internal", g_properties.tooltip_delay);
}

void QVTooltip::SetTarget(int16_t x, int16_t y, QVObject* control)
{
    CancelPending();
    m_point = { x, y };
    m_target.SetObject(control);
    if (m_text == nullptr || QVStringGetLength(m_text) == 0) return;
    if (IsOpen()) {
        Schedule("internal2", kHideDelay);
        return;
    }
    // A tip shows once for its text.
    if (m_shown || g_properties.tooltip_delay == 0) return;
    Schedule("internal", g_properties.tooltip_delay);
}

QVObject* QVTooltip::ClearTarget(QVObject* control)
{
    QVObject* previous = m_target.GetObject();
    if (previous == control) m_target.SetObject(nullptr);
    return previous;
}

void QVTooltip::Clear()
{
    if (m_text != nullptr && QVStringGetLength(m_text) != 0) {
        m_shown = false;
        Hide();
        CancelPending();
    }
    ReplaceText(m_text, nullptr);
}

void QVTooltip::Hide()
{
    if (IsOpen()) Close();
}

void QVTooltip::Show()
{
    QVObject* target = m_target.GetObject();
    if (m_text == nullptr || QVStringGetLength(m_text) == 0 || target == nullptr) return;
    if (!QVUtilRectangleContainsPoint(target->GetRect(), m_point.x, m_point.y)) return;
    QVStack* stack = QVStackOf(*target);
    if (stack == nullptr) return;
    bool focused = (stack->GetStateFlags() & kQVStackStateActive) != 0;
    if (stack->GetMode() != kQVStackModePalette && !focused) return;

    // 1. The anchor: a small square at the point, on the screen.
    QVPoint anchor = stack->StackToGlobalPoint(m_point);
    SetSizeLimits(1, 1, GetMaxWidth(), GetMaxHeight());
    // 2. The background: a loaded theme's tool-tip colour, else pale
    // yellow.
    QVExecContext context;
    QVColor themed {};
    if (QVThemeIsLoaded()
        && QVThemeGetSystemColor(GetThemeClass(), 0, 0, kQVThemePropertyBackground, themed)) {
        SetBackgroundColor(context, 0, QVNamedColor { themed, nullptr });
    } else {
        QVExecValue color = QVExecValueMakeNone();
        if (QVStringCreateWithCString("255,255,207", reinterpret_cast<QVStringRef*>(&color.valueRef))) {
            color.type = kQVExecValueTypeString;
            SetProp(context, 0, kQVPropertyBackColor, nullptr, false, color);
        }
    }
    // 3. The font: the theme's tool-tip font, else Helvetica 12.
    QVFontRelease(m_tipFont);
    m_tipFont = nullptr;
    if (QVThemeIsLoaded()
        && !QVThemeGetControlFont(GetThemeClass(), 0, 0, kQVThemePropertyFont, m_tipFont)) {
        QVFontRelease(m_tipFont);
        m_tipFont = nullptr;
    }
    if (m_tipFont == nullptr)
        m_tipFont = QVFont::Create(QVNAME("Helvetica"), kFontSize, kQVTextStylePlain, false);
    // 4. The size from the lines of the text, measured in the font under the
    // stack's device transform (fixed metrics when no font could be made).
    int32_t ascent = kAscent;
    int32_t descent = kDescent;
    if (m_tipFont != nullptr) {
        ascent = int32_t(std::lround(m_tipFont->GetAscent()));
        descent = int32_t(std::lround(m_tipFont->GetDescent()));
    }
    QVGAffineTransform device = stack->GetDeviceTransform();
    uint32_t length = QVStringGetLength(m_text);
    int32_t lines = 0;
    int32_t widest = 0;
    for (uint32_t start = 0; start <= length;) {
        uint32_t end = start;
        while (end < length && QVStringGetCharAtIndex(m_text, end) != '\n') end++;
        int32_t width = int32_t(end - start) * kCharWidth;
        QVStringRef line = nullptr;
        if (m_tipFont != nullptr
            && QVStringCopySubstring(m_text, QVRangeMake(start, end - start), &line)) {
            width = int32_t(std::ceil(m_tipFont->MeasureText(line, device)));
            QVValueRelease(line);
        }
        widest = std::max(widest, width);
        lines += 1;
        start = end + 1;
    }
    QVRectangle rect { anchor.x, int16_t(anchor.y + kAnchorSize),
        uint16_t(widest + kTextMargin), uint16_t(lines * (ascent + descent + kLineGap)) };
    SetRectValue(rect);
    // 5. The window.
    // The tip opens below its anchor.
    OpenInMode({ anchor.x, anchor.y, rect.width, uint16_t(kAnchorSize) }, kQVStackModeTooltip,
        nullptr, 0, 0);
    m_shown = true;
}

uint32_t QVTooltip::GetThemeClass() const
{
    uint32_t own = QVStack::GetThemeClass();
    return own != 0 ? own : kQVThemeKindTooltip;
}

QVExecStatus QVTooltip::Timer(QVNameRef message, QVParameter*)
{
    if (QVNameIsEqualToCaseless(message, QVNAME("internal")))
        Show();
    else
        Hide();
    return kQVExecStatusNormal;
}
