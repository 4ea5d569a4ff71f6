// The measurement cache of platform text: widths keyed by the text, its
// font and the scale and rotation it is drawn under.

#include "QVGCacheTable.h"
#include "QVGPlatformText.h"

#include <QVMemory.h>

#include <cstring>

namespace {

QVGCacheTable* s_cache = nullptr;

// Runs this long or longer are measured without the cache.
constexpr uint32_t kLongestCachedRun = 65535;
// The key: the text, its byte length, the font handle, the size with style
// bits, the transform's a, b, c and d.
constexpr uint32_t kKeyTailSize = 4 + 4 + 2 + 16;
constexpr uint16_t kKeySizeMask = 0x3FFF;
constexpr uint16_t kKeyFirstStyleBit = 0x8000;
constexpr uint16_t kKeySecondStyleBit = 0x4000;

}  // namespace

bool QVGTextMeasurementCacheInitialize()
{
    if (s_cache != nullptr) return true;
    QVGCacheTableSeedRandom();
    return QVGCacheTableCreate(kQVGTextCacheCapacity, kQVGTextCacheMaximumCount,
                               kQVGTextCacheByteBudget, s_cache);
}

void QVGTextMeasurementCacheFinalize()
{
    QVGCacheTableDestroy(s_cache);
    s_cache = nullptr;
}

void QVGTextMeasurementCacheFlush()
{
    QVGCacheTableClear(s_cache);
    QVGPlatformTextFlushShapes();
}

float QVGContextMeasurePlatformText(QVGContext* context, const QVChar* text, uint32_t byte_length,
                                    const QVGFont& font, const QVGAffineTransform& transform)
{
    if (text == nullptr || byte_length == 0) return 0;
    if (byte_length > kLongestCachedRun)
        return QVGContextMeasurePlatformTextWidth(context, text, byte_length, font, transform);
    if (s_cache == nullptr) return 0;

    uint32_t key_length = byte_length + kKeyTailSize;
    void* block = nullptr;
    if (!QVMemoryAllocate(key_length, &block)) return 0;
    auto key = static_cast<uint8_t*>(block);
    std::memcpy(key, text, byte_length);
    uint8_t* tail = key + byte_length;
    // The handle's low 32 bits, as the key records a 32-bit handle.
    auto handle = uint32_t(reinterpret_cast<uintptr_t>(font.handle));
    uint16_t size = uint16_t(font.size & kKeySizeMask);
    if (font.style & kQVGFontStyleBold) size |= kKeyFirstStyleBit;
    if (font.style & kQVGFontStyleItalic) size |= kKeySecondStyleBit;
    float linear[4] = { transform.a, transform.b, transform.c, transform.d };
    std::memcpy(tail, &byte_length, 4);
    std::memcpy(tail + 4, &handle, 4);
    std::memcpy(tail + 8, &size, 2);
    std::memcpy(tail + 10, linear, 16);

    if (void* cached = QVGCacheTableGetValue(s_cache, key, key_length)) {
        float width;
        std::memcpy(&width, cached, sizeof width);
        QVMemoryDeallocate(block);
        return width;
    }
    float width = QVGContextMeasurePlatformTextWidth(context, text, byte_length, font, transform);
    QVGCacheTableSetValue(s_cache, key, key_length, &width, sizeof width);
    return width;
}
