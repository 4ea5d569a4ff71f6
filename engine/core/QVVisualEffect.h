// The queue of visual effects: each "visual effect" statement appends one
// node; the next card change, an unlock of the screen with effects, or a
// hide or show with an effect takes the whole queue, plays it and frees its
// nodes. The queue is the core's so that the library that fills it and the
// object tree that plays it share one owner.
#pragma once

#include "QVBase.h"

#include <stdint.h>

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

// Appends a node at the tail; the queue owns it afterwards.
void QVVisualEffectQueueAppend(QVVisualEffect* effect);
// The first queued effect (null when none) and the number queued.
const QVVisualEffect* QVVisualEffectQueueHead();
uint32_t QVVisualEffectQueueCount();
// Takes the whole queue (the caller frees each node with
// QVVisualEffectFree); the queue is empty afterwards.
QVVisualEffect* QVVisualEffectQueueTake();
// Frees a node and the texts and options it holds.
void QVVisualEffectFree(QVVisualEffect* effect);
// Frees every queued effect.
void QVVisualEffectQueueClear();
