// The queue of visual effects: each "visual effect" statement appends one
// node; the next card change, an unlock of the screen with effects, or a
// hide or show with an effect plays the whole queue and empties it.
#pragma once

#include "QVRectangle.h"

#include "QVBase.h"

#include <stdint.h>

class QVExecContext;

// The kinds: the id of the first word of the effect's name in the visual
// effect keyword table (0 when it begins with none).
enum QVVisualEffectKind : uint32_t {
    kQVVisualEffectNone = 0,
    kQVVisualEffectBarnDoor = 14,
    kQVVisualEffectDoor = 15,
    kQVVisualEffectCheckerboard = 16,
    kQVVisualEffectDissolve = 17,
    kQVVisualEffectIris = 18,
    kQVVisualEffectPlain = 19,
    kQVVisualEffectPush = 20,
    kQVVisualEffectReveal = 21,
    kQVVisualEffectScroll = 22,
    kQVVisualEffectShrink = 23,
    kQVVisualEffectStretch = 24,
    kQVVisualEffectVenetianBlinds = 25,
    kQVVisualEffectBlinds = 26,
    kQVVisualEffectWipe = 27,
    kQVVisualEffectZoom = 28,
    kQVVisualEffectCurl = 47,
    kQVVisualEffectFlip = 48,
};

enum QVVisualEffectDirection : uint32_t {
    kQVVisualEffectDirectionNone = 0,
    kQVVisualEffectDirectionClose = 3,
    kQVVisualEffectDirectionOpen = 4,
    kQVVisualEffectDirectionIn = 5,
    kQVVisualEffectDirectionOut = 6,
    kQVVisualEffectDirectionDown = 7,
    kQVVisualEffectDirectionLeft = 8,
    kQVVisualEffectDirectionRight = 9,
    kQVVisualEffectDirectionUp = 10,
    kQVVisualEffectDirectionBottom = 11,
    kQVVisualEffectDirectionCenter = 12,
    kQVVisualEffectDirectionTop = 13,
};

// The player divides by the distance of a speed from the one below very
// slow, so only these five are ever stored.
enum QVVisualEffectSpeed : uint32_t {
    kQVVisualEffectSpeedVerySlow = 30,
    kQVVisualEffectSpeedSlow = 31,
    kQVVisualEffectSpeedNormal = 32,
    kQVVisualEffectSpeedFast = 33,
    kQVVisualEffectSpeedVeryFast = 34,
};

// The image the transition ends on.
enum QVVisualEffectImage : uint32_t {
    kQVVisualEffectImageBlack = 37,
    kQVVisualEffectImageCard = 38,
    kQVVisualEffectImageGray = 39,
    kQVVisualEffectImageInverse = 40,
    kQVVisualEffectImageWhite = 41,
};

// One "with" option of an effect; both texts are retained.
struct QVVisualEffectParameter {
    QVVisualEffectParameter* next;
    QVStringRef name;
    QVStringRef value;
};

struct QVVisualEffect {
    QVVisualEffect* next;
    QVStringRef name;
    // Null when the statement gave an empty sound.
    QVStringRef sound;
    // The options in the reverse of their given order (each is pushed at
    // the front).
    QVVisualEffectParameter* parameters;
    uint32_t kind;
    uint32_t direction;
    uint32_t speed;
    uint32_t image;
};

// Appends an effect at the tail of the queue: the name and sound retained
// (an empty sound is dropped), each option pair (names[i], values[i])
// retained, the speed brought into very slow to very fast. False, with the
// context's status an error, when memory runs out; the queue is then
// unchanged.
bool QVInterfaceQueueVisualEffect(QVExecContext& context, QVStringRef name, QVStringRef sound,
    const QVStringRef* names, const QVStringRef* values, uint32_t count, uint32_t kind,
    uint32_t direction, uint32_t speed, uint32_t image);

// The first queued effect (null when none) and the number queued.
const QVVisualEffect* QVVisualEffectQueueHead();
uint32_t QVVisualEffectQueueCount();
// Plays the queue over the rectangle and empties it. Without the graphics
// layer's effect driver the effects are only taken off the queue.
void QVVisualEffectQueuePlay(const QVRectangle& rect);
// Frees every queued effect.
void QVVisualEffectQueueClear();
