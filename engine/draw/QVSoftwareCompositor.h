// The software compositor: the tile cache's compositor of type 1. Tiles are
// plain blocks of premultiplied pixels; a frame is drawn straight into the
// locked pixels of the window's surface with the ink combiners, one tile at a
// time, each sprite layer with its own ink, opacity and clip. It takes no
// snapshots.
#pragma once

#include "QVTileCache.h"

#include "QVRectangle.h"

// Makes the compositor's record and fills the table's slots; false, the
// table unchanged, when memory runs out.
bool QVTileCacheSoftwareCompositorInstall(QVTileCache* cache, QVTileCacheCompositor* table);

// The frame rectangle of the frame under way, limited to 16 bits (the
// offsets into the locked pixels come from the locked origin itself).
QVRectangle QVSoftwareCompositorGetFrameRect(const void* compositor);
// The solid row's fills since the compositor was made: consecutive solid
// tiles of one colour fill it once.
uint32_t QVSoftwareCompositorGetSolidFills(const void* compositor);
