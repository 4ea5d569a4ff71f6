// The display properties over the screen's display cache.

#include "QVDisplayProperties.h"

#include "QVGlobalProperties.h"

#include "QVExecContext.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"

#include "QVMemory.h"

namespace {

// The errors of the pixel-scale settings.
enum : uint32_t {
    kErrorPixelScaleNotPositive = 801,
    kErrorPixelScaleFixed = 803,
    kErrorPixelScalingFixed = 804,
};

// The scale the engine draws at: pixel scaling is never in use here.
constexpr double kPixelScale = 1.0;

void QVInterfaceGetPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    r_value = kPixelScale;
}

void QVInterfaceSetPixelScale(QVExecContext& context, const QVPropertyTarget&, double value)
{
    context.Throw(value <= 0 ? kErrorPixelScaleNotPositive : kErrorPixelScaleFixed);
}

void QVInterfaceGetUsePixelScaling(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    r_value = false;
}

void QVInterfaceSetUsePixelScaling(QVExecContext& context, const QVPropertyTarget&, bool)
{
    context.Throw(kErrorPixelScalingFixed);
}

void QVInterfaceGetSystemPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    float scale = 1.0f;
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || !screen->GetMaxPixelScale(scale)) scale = 1.0f;
    r_value = scale;
}

void QVInterfaceGetScreenPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    const QVDisplayInfo* displays = nullptr;
    QVScreen* screen = QVScreenGet();
    uint32_t count = screen != nullptr ? screen->GetDisplays(displays, false) : 0;
    r_value = count != 0 ? displays[0].pixel_scale : 1.0;
}

void QVInterfaceGetScreenPixelScales(
    QVExecContext& context, const QVPropertyTarget&, uint32_t& r_count, double*& r_elements)
{
    r_count = 0;
    r_elements = nullptr;
    const QVDisplayInfo* displays = nullptr;
    QVScreen* screen = QVScreenGet();
    uint32_t count = screen != nullptr ? screen->GetDisplays(displays, false) : 0;
    if (count == 0) return;
    if (!QVMemoryNewArray(count, sizeof(double), reinterpret_cast<void**>(&r_elements))) {
        context.ThrowOutOfMemory();
        return;
    }
    for (; r_count < count; r_count++)
        r_elements[r_count] = displays[r_count].pixel_scale;
}

// The global property ids of these rows.
enum : uint32_t {
    kPropertyPixelScale = 638,
    kPropertySystemPixelScale = 639,
    kPropertyUsePixelScaling = 640,
    kPropertyScreenPixelScale = 641,
    kPropertyScreenPixelScales = 642,
};

const QVGlobalPropertyBinding kBindings[] = {
    { kPropertyPixelScale, QVInterfaceGetPixelScale, QVInterfaceSetPixelScale },
    { kPropertySystemPixelScale, QVInterfaceGetSystemPixelScale, nullptr },
    { kPropertyUsePixelScaling, QVInterfaceGetUsePixelScaling, QVInterfaceSetUsePixelScaling },
    { kPropertyScreenPixelScale, QVInterfaceGetScreenPixelScale, nullptr },
    { kPropertyScreenPixelScales, QVInterfaceGetScreenPixelScales, nullptr },
};

} // namespace

void QVDisplayPropertiesBind()
{
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVDisplayProperties", s_bound);
}
