// Engine regions: sets of pixels built from the engine's 16-bit rectangles,
// over the graphics layer's regions. The stacks' dirty areas, visual effects
// and printing keep them. Operations on a null region answer false or do
// nothing.
#pragma once

#include "QVRectangle.h"

#include <QVGraphicsLayer.h>

#include <stdint.h>

typedef QVGRegion* QVRegionRef;

// Called for each rectangle of a region; answering false stops the walk.
typedef bool (*QVRegionRectCallback)(void* user_data, const QVRectangle& rect);

// A new empty region; false when the memory cannot be had.
bool QVRegionCreate(QVRegionRef& r_region);
// Frees the region; null is allowed.
void QVRegionDestroy(QVRegionRef region);

// True for a null or empty region.
bool QVRegionIsEmpty(QVRegionRef region);
// The bounding rectangle, its origin limited to -32768..32767 and its size to
// 65535; all zero for a null or empty region.
QVRectangle QVRegionGetBounds(QVRegionRef region);

void QVRegionSetEmpty(QVRegionRef region);
// The region becomes the rectangle (empty for a rectangle without area).
void QVRegionSetRect(QVRegionRef region, const QVRectangle& rect);
void QVRegionIncludeRect(QVRegionRef region, const QVRectangle& rect);
void QVRegionIncludeRegion(QVRegionRef region, QVRegionRef other);
// The region becomes a ∪ b; either may be the region itself.
void QVRegionSetToUnion(QVRegionRef region, QVRegionRef a, QVRegionRef b);

// A new region covering the region mapped through the transform; false on
// failure.
bool QVRegionTransform(QVRegionRef region, const QVGAffineTransform& transform, QVRegionRef& r_region);

// Calls the callback for each rectangle of the region in the graphics
// layer's order, each limited as the bounds are, until it answers false.
void QVRegionForEachRect(QVRegionRef region, QVRegionRectCallback callback, void* user_data);
