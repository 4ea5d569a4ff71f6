// Arbitrary point lists (with gap markers) on a graphic of the style the
// first byte picks, filled or not, then resized to arbitrary rectangles and
// back with a flip between: nothing reads out of bounds and gaps stay gaps.

#include "FuzzEngineSetup.h"

#include "QVGraphic.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 9) return 0;
    QVGraphic graphic;
    graphic.SetStyleValue(data[0] % 9);
    graphic.SetLineSizeValue(data[1] % 20);
    if ((data[2] & 1) != 0) graphic.SetFlagOn(kQVGraphicFlagFilled);
    if ((data[2] & 2) != 0) graphic.SetFlagOn(kQVGraphicFlagEndArrow);
    std::vector<QVPoint> points;
    size_t at = 9;
    for (; at + 4 <= size; at += 4) {
        const int16_t x = int16_t(data[at] << 8 | data[at + 1]);
        const int16_t y = int16_t(data[at + 2] << 8 | data[at + 3]);
        points.push_back(
            x == kQVPointGapMarker ? QVPoint { x, y } : QVPoint { int16_t(x / 4), int16_t(y / 4) });
    }
    if ((graphic.GetFlags() & kQVGraphicFlagFilled) != 0 && !graphic.ClosePolygons(points))
        return 0;
    graphic.SetPointsValue(points);
    graphic.ComputeRectFromPoints();
    const QVRectangle first = graphic.GetRect();
    const std::vector<QVPoint> before = graphic.GetPoints();
    const QVRectangle other { int16_t(data[3] - 128), int16_t(data[4] - 128),
        uint16_t(data[5] << 4 | data[6] >> 4), uint16_t((data[6] & 15) << 8 | data[7]) };
    graphic.SetRect(other);
    for (size_t index = 0; index < before.size(); index++)
        if ((before[index].x == kQVPointGapMarker)
            != (graphic.GetPoints()[index].x == kQVPointGapMarker))
            __builtin_trap();
    graphic.FlipHorizontal();
    graphic.SetRect(first);
    graphic.IntersectsRect({ int16_t(data[3]), int16_t(data[4]), 1, 1 });
    return 0;
}
