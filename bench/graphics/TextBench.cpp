// Platform text and its cache: a run measured directly and through the
// measurement cache, a run drawn into a raster, and the cache table's
// insertions and lookups.

#include <QVGCacheTable.h>
#include <QVGPlatformText.h>
#include <QVMemory.h>
#include <QVValue.h>

#include <wingdi.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Times platform text on one shared font and one fixed run of 43 UTF-16 characters. The font comes
// from a fixture built on the first call to Shared(), whose constructor initializes the
// foundation, platform text and the measurement cache before it creates the font, so that this
// setup falls outside the timed loops. The measuring and drawing benchmarks pass the run with its
// length in bytes, 86, not in characters. The cache table benchmark uses neither the font nor the
// run.
struct Fixture {
    Fixture()
    {
        QVFoundationInitialize();
        QVGPlatformTextInitialize();
        QVGTextMeasurementCacheInitialize();
        LOGFONTW logical {};
        logical.lfWeight = FW_NORMAL;
        // sizeof counts the closing null, so the name is copied together with its terminator.
        std::memcpy(logical.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
        font = { CreateFontIndirectW(&logical), 13, 0, 0 };
    }
    QVGFont font;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

const std::u16string kRun = u"The quick brown fox jumps over the lazy dog";

void BM_MeasureDirect(benchmark::State& state)
{
    Fixture& fixture = Shared();
    QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
    for (auto _ : state)
        benchmark::DoNotOptimize(QVGContextMeasurePlatformTextWidth(
            nullptr, kRun.data(), uint32_t(kRun.size() * 2), fixture.font, identity));
}
BENCHMARK(BM_MeasureDirect);

void BM_MeasureCached(benchmark::State& state)
{
    Fixture& fixture = Shared();
    QVGAffineTransform identity = QVGAffineTransformMakeIdentity();
    for (auto _ : state)
        benchmark::DoNotOptimize(QVGContextMeasurePlatformText(
            nullptr, kRun.data(), uint32_t(kRun.size() * 2), fixture.font, identity));
}
BENCHMARK(BM_MeasureCached);

void BM_DrawRun(benchmark::State& state)
{
    Fixture& fixture = Shared();
    // The pixels are not cleared between iterations, so each draw after the first lands on text
    // already there. The raster holds a bare pointer into the vector, which must not be resized
    // while the canvas is in use.
    std::vector<uint32_t> pixels(320 * 24, 0xFFFFFFFFu);
    QVGRaster raster { kQVGRasterFormatPremultiplied, 320, 24, 320 * 4, pixels.data() };
    QVGRasterTextCanvas canvas(raster, QVGAffineTransformMakeIdentity(), 0xFF000000u, true);
    for (auto _ : state)
        QVGTextCanvasDrawPlatformText(&canvas, kRun.data(), uint32_t(kRun.size() * 2), 2, 17,
                                      fixture.font, false);
    benchmark::DoNotOptimize(pixels.data());
}
BENCHMARK(BM_DrawRun);

void BM_CacheTableInsertAndFind(benchmark::State& state)
{
    QVGCacheTable* table = nullptr;
    QVGCacheTableCreate(kQVGTextCacheCapacity, kQVGTextCacheMaximumCount, kQVGTextCacheByteBudget,
                        table);
    uint32_t counter = 0;
    for (auto _ : state) {
        // Keys repeat after 50000 iterations: counter 50000 gives "run 0" again, so a long run
        // also sets keys that were set before.
        std::string key = "run " + std::to_string(counter++ % 50000);
        void* block = nullptr;
        QVMemoryAllocateCopy(key.data(), key.size(), &block);
        float value = 1;
        QVGCacheTableSetValue(table, block, uint32_t(key.size()), &value, sizeof value);
        benchmark::DoNotOptimize(QVGCacheTableGetValue(table, key.data(), uint32_t(key.size())));
    }
    QVGCacheTableDestroy(table);
}
BENCHMARK(BM_CacheTableInsertAndFind);

}  // namespace

BENCHMARK_MAIN();
