// The stack's visual-effect player: the queued effects played one after the
// other over a rectangle of the window, frame by frame from the picture the
// window showed before the change to the picture it shows now, timed by the
// clock.

#include "QVStack.h"

#include "QVCard.h"
#include "QVStackDrawingState.h"
#include "QVStackWindow.h"

#include "QVGraphicsContext.h"
#include "QVRegion.h"
#include "QVVisualEffectSteps.h"

#include "QVSecurity.h"

#include "QVGlobals.h"
#include "QVLayerServices.h"
#include "QVRedraw.h"
#include "QVScreen.h"
#include "QVUtil.h"
#include "QVVisualEffect.h"

#include <algorithm>
#include <cmath>

namespace {

// The stack's state bit while its effects play.
constexpr uint32_t kStateEffectsRunning = 1u << 29;

void FreeEffects(QVVisualEffect* effect)
{
    while (effect != nullptr) {
        QVVisualEffect* next = effect->next;
        QVVisualEffectFree(effect);
        effect = next;
    }
}

void Release(QVGImage*& x_image)
{
    if (x_image != nullptr) QVGImageRelease(x_image);
    x_image = nullptr;
}

QVGAffineTransform Inverse(const QVGAffineTransform& transform)
{
    QVGAffineTransform inverse = QVGAffineTransformMakeIdentity();
    QVGAffineTransformInvert(transform, inverse);
    return inverse;
}

void FillLogical(QVGContext* context, const QVRectangle& rect, float gray)
{
    QVGContextSetFillRGBA(context, gray, gray, gray, 1);
    QVGContextBeginPath(context);
    QVGContextAddRectangle(context, QVUtilRectangleToFloatRect(rect));
    QVGContextFill(context);
}

// A sound the effect names: the stack's audio clip of that name, else one
// imported from the file of that name, played by the multimedia controls. A
// file is read only while "disk" is not restricted.
bool StartEffectSound(QVObject& stack, QVStringRef sound)
{
    if (sound == nullptr) return false;
    auto start = QVObjectTreeServicesGet().start_effect_sound;
    const bool may_read_files = (QVSecurityRestrictions & (1u << kQVSecurityDisk)) == 0;
    return start != nullptr && start(stack, sound, may_read_files);
}

// Waits until the clock reaches the time (seconds) without dispatching;
// true when the wait was interrupted.
bool WaitUntil(double until, QVWaitEnd end)
{
    QVScreen* screen = QVScreenGet();
    double now = QVScreenGetCurrentTime();
    if (screen == nullptr) return false;
    if (until <= now && end == QVWaitEnd::AfterDuration) return false;
    return screen->Wait(std::max(until - now, 0.0), QVWaitDispatch::No, end);
}

} // namespace

bool QVStack::IsRunningEffects() const
{
    return (m_stateFlags & kStateEffectsRunning) != 0;
}

QVGImage* QVStack::DrawEffectImage(
    uint32_t image, const QVRectangle& device, const QVRectangle& logical)
{
    QVGContext* context = nullptr;
    if (!QVGContextCreate(device.width, device.height, kQVGHasAlpha, context)) return nullptr;
    QVGContextTranslate(context, -float(device.x), -float(device.y));
    QVGContextConcatTransform(context, GetDeviceTransform());
    QVGContextClipToRect(context, QVUtilRectangleToFloatRect(logical));
    switch (image) {
    case kQVVisualEffectImageBlack:
        FillLogical(context, logical, 0.0f);
        break;
    case kQVVisualEffectImageGray:
        FillLogical(context, logical, 0.5f);
        break;
    case kQVVisualEffectImageWhite:
        FillLogical(context, logical, 1.0f);
        break;
    default: {
        std::unique_ptr<QVGraphicsContext> drawing = QVGraphicsContext::Create(context);
        if (drawing != nullptr && m_currentCard != nullptr) Render(*drawing, logical);
        drawing.reset();
        if (image == kQVVisualEffectImageInverse) {
            QVGContextSetBlendMode(context, kQVGBlendModeDifference);
            FillLogical(context, logical, 1.0f);
            QVGContextSetBlendMode(context, kQVGBlendModeSourceOver);
        }
        break;
    }
    }
    QVGImage* result = nullptr;
    if (!QVGContextCopyImage(context, result)) result = nullptr;
    QVGContextRelease(context);
    return result;
}

void QVStack::RunVisualEffects(const QVRectangle& rect, bool& r_aborted)
{
    r_aborted = false;
    // 1. The whole queue is this run's; without a window or a picture of
    // the area as it was, it is dropped unplayed.
    QVVisualEffect* effects = QVVisualEffectQueueTake();
    if (m_window == nullptr || GetSnapshot() == nullptr || m_currentCard == nullptr) {
        FreeEffects(effects);
        return;
    }
    // 2. No messages while the effects play.
    m_stateFlags |= kStateEffectsRunning;
    uint8_t message_lock = g_messageLock;
    g_messageLock = 1;
    // 3. The area: the card as the window shows it, within the rectangle,
    // in view coordinates, within the view.
    QVRectangle card = GetCardRect();
    int32_t scroll = std::clamp(m_verticalScroll, 0, int32_t(card.height));
    QVRectangle shown { card.x, int16_t(std::min(scroll, int32_t(INT16_MAX))), card.width,
        uint16_t(card.height - scroll) };
    QVRectangle area = QVUtilRectangleIntersect(shown, rect);
    area = QVUtilRectangleTransform(area, GetViewTransform());
    area = QVUtilRectangleIntersect(area, { 0, 0, m_window->rect.width, m_window->rect.height });
    // 4. In device pixels, and back in the card's coordinates.
    float scale = m_view.device_scale > 0 ? m_view.device_scale : 1.0f;
    QVRectangle device = QVUtilRectangleTransform(area, QVGAffineTransformMakeScale(scale, scale));
    QVRectangle logical = QVUtilRectangleTransform(device, Inverse(GetDeviceTransform()));
    // 5. The region repainted for each frame, the lock, the first picture.
    QVGRegion* region = nullptr;
    QVRegionCreate(region);
    if (region != nullptr) QVRegionSetRect(region, device);
    QVRedrawLockScreen();
    QVGImage* old_image = QVGImageRetain(GetSnapshot());
    QVStackDrawingState* state = EnsureDrawingState();
    uint8_t applied = state != nullptr ? state->applied_opacity : 100;
    uint8_t wanted = uint8_t(std::min<uint32_t>(GetBlendLevelByte(), 100));
    QVGImage* last_shown = nullptr;

    QVVisualEffect* effect = effects;
    while (effect != nullptr && region != nullptr && !device.IsEmpty()) {
        QVVisualEffect* next = effect->next;
        effect->next = nullptr;
        uint32_t duration
            = QVVisualEffectDuration(g_properties.effect_rate, effect->speed, effect->kind);
        bool plain = effect->kind == kQVVisualEffectPlain;
        QVGImage* new_image = plain ? nullptr : DrawEffectImage(effect->image, device, logical);
        QVVisualEffectFrame frame { old_image, new_image, effect->kind, effect->direction, device,
            0, duration };
        // The first frame shows the old picture.
        UpdateWindowWithCallback(region, QVVisualEffectRenderStart, &frame);
        if (effect->sound != nullptr) {
            StartEffectSound(*this, effect->sound);
            double sync = double(std::max<uint32_t>(g_properties.sync_rate, 1)) / 1000.0;
            if (WaitUntil(QVScreenGetCurrentTime() + sync, QVWaitEnd::OnAnyEvent)) {
                // Interrupted before it began: this and every later effect
                // are dropped.
                r_aborted = true;
                Release(new_image);
                QVVisualEffectFree(effect);
                FreeEffects(next);
                effect = nullptr;
                break;
            }
        }
        bool fades = applied != wanted;
        if (!plain || fades) {
            uint32_t elapsed = 0;
            // Frame times count from the start of the first frame, so that
            // the time drawing it takes is the first step.
            double start = QVScreenGetCurrentTime();
            for (;;) {
                frame.elapsed = elapsed;
                UpdateWindowWithCallback(region, QVVisualEffectRenderStep, &frame);
                bool interrupted = QVStackWindowFlushFrame(*this, *m_window);
                if (fades) {
                    float opacity = (float(int32_t(wanted) - int32_t(applied)) * 255.0f
                                            * float(elapsed) / float(duration)
                                        + float(applied) * 255.0f)
                        / 100.0f;
                    SetWindowOpacity(uint8_t(int32_t(opacity)));
                }
                double now = QVScreenGetCurrentTime();
                if (elapsed >= duration) break;
                if (interrupted) {
                    r_aborted = true;
                    elapsed = duration;
                    continue;
                }
                // Whole milliseconds since the start, rounded up; a reading a
                // rounding error past a whole millisecond counts as it.
                uint32_t k = uint32_t(std::ceil(std::max(now - start, 0.0) * 1000.0 - 1e-6));
                uint32_t next_elapsed
                    = std::min(k == elapsed ? k + 1 : std::max(k, elapsed + 1), duration);
                if (r_aborted
                    || WaitUntil(start + double(next_elapsed) / 1000.0, QVWaitEnd::AfterDuration)) {
                    r_aborted = true;
                    next_elapsed = duration;
                }
                elapsed = next_elapsed;
            }
            applied = wanted;
        }
        // The new picture is where the next effect starts.
        Release(old_image);
        old_image = new_image;
        Release(last_shown);
        last_shown = new_image != nullptr ? QVGImageRetain(new_image) : nullptr;
        QVVisualEffectFree(effect);
        effect = next;
    }
    FreeEffects(effect);

    // The end: what was shown last is the snapshot a following run starts
    // from, and the area is drawn normally.
    if (region != nullptr) QVRegionDestroy(region);
    if (state != nullptr) {
        QVGImage* keep = last_shown != nullptr
            ? last_shown
            : (old_image != nullptr ? QVGImageRetain(old_image) : nullptr);
        if (last_shown != nullptr) last_shown = nullptr;
        Release(state->snapshot);
        state->snapshot = keep;
        state->applied_opacity = applied;
    }
    Release(last_shown);
    Release(old_image);
    QVRedrawUnlockScreen();
    g_messageLock = message_lock;
    m_stateFlags &= ~kStateEffectsRunning;
    DirtyRect(rect);
}
