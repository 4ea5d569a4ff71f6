// Feeds the tile cache frames built from bytes: layers, then edits between
// frames (moves, sizes, visibility, inks, opacities, colours, order,
// scrolls, viewports) with the cache limit and tile size the input picks.
// After every frame that succeeds the composited picture must match drawing
// the scene directly within 1 per channel; nothing may crash or leak.
//
// Input: one byte of tile size (16 << (b % 3)), one byte of limit (its
// value times 4 KiB, 0 for 4 MiB), one byte of layer count (1 + b % 10),
// then per layer 8 bytes (x, y, width, height, colour, mark, ink, flags:
// bit 0 sprite), then edits of 4 bytes (operation, layer, a, b) to the end.

#include "TileScene.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

constexpr uint32_t kColors[] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0x80400000,
    0xC0C0C0C0, 0x00000000, 0xFFFFFFFF };
constexpr uint32_t kInks[] = { kQVInkSrcCopy, kQVInkBlendSrcOver, kQVInkBlend, kQVInkBlendOverlay,
    kQVInkBlendMultiply, kQVInkSrcXor, kQVInkBlendDifference, kQVInkNotSrcCopy };

struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Next()
    {
        if (size == 0) return 0;
        size -= 1;
        return *data++;
    }
};

void Check(QVTileScene& scene)
{
    if (!scene.Frame()) return;
    if (scene.LargestDifference() > 1) abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in { data, size };
    uint32_t tile = 16u << (in.Next() % 3);
    uint32_t limit = uint32_t(in.Next()) * 4096;
    if (limit == 0) limit = 4u << 20;
    uint32_t count = 1 + in.Next() % 10;
    QVTileScene scene(96, 72, tile, limit);
    for (uint32_t i = 0; i < count; ++i) {
        QVTileSceneLayer layer;
        layer.rect = { int32_t(in.Next() % 112) - 16, int32_t(in.Next() % 88) - 16,
            1 + in.Next() % 80u, 1 + in.Next() % 60u };
        layer.color = kColors[in.Next() % 8];
        layer.mark = kColors[in.Next() % 8];
        uint8_t ink = in.Next();
        uint8_t flags = in.Next();
        scene.Layers().push_back(layer);
        if ((flags & 1) != 0)
            scene.SetInk(i, kInks[ink % 8] == kQVInkSrcCopy ? uint32_t { kQVInkBlend } : kInks[ink % 8]);
    }
    Check(scene);
    while (in.size >= 4) {
        uint8_t operation = in.Next();
        size_t index = in.Next() % scene.Layers().size();
        int32_t a = int32_t(in.Next()) - 128;
        int32_t b = int32_t(in.Next()) - 128;
        switch (operation % 10) {
        case 0:
            scene.Move(index, a / 4, b / 4);
            break;
        case 1:
            scene.Resize(index, 1 + uint32_t(a + 128) % 80, 1 + uint32_t(b + 128) % 60);
            break;
        case 2:
            scene.SetVisible(index, (a & 1) != 0);
            break;
        case 3:
            scene.SetInk(index, kInks[uint32_t(a + 128) % 8]);
            break;
        case 4:
            scene.SetOpacity(index, uint8_t(a + 128));
            break;
        case 5:
            scene.SetColor(index, kColors[uint32_t(a + 128) % 8]);
            break;
        case 6:
            scene.Relayer(index);
            break;
        case 7:
            scene.Scroll(index, a * 8, b * 8);
            break;
        case 8:
            scene.SetViewport(40 + uint32_t(a + 128) % 57, 30 + uint32_t(b + 128) % 43);
            break;
        default:
            QVTileCacheCompact(scene.Cache());
            break;
        }
        Check(scene);
    }
    return 0;
}
