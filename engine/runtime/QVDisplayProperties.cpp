// The display properties over the screen's display cache.

#include "QVDisplayProperties.h"

#include "QVGlobalProperties.h"
#include "QVPropertyIds.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVPropertyTypes.h"
#include "QVScreen.h"

#include "QVMemory.h"

namespace {

// The scale the engine draws at: pixel scaling is never in use here.
constexpr double kPixelScale = 1.0;

void QVInterfaceGetPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    r_value = kPixelScale;
}

void QVInterfaceSetPixelScale(QVExecContext& context, const QVPropertyTarget&, double value)
{
    // Every assignment throws and nothing is stored: 0 or -1 gives the not-positive error, while
    // 2.0, and even the current 1.0, gives the fixed one.
    context.Throw(value <= 0 ? kQVExecErrorPixelScaleNotPositive : kQVExecErrorPixelScaleFixed);
}

void QVInterfaceGetUsePixelScaling(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    r_value = false;
}

void QVInterfaceSetUsePixelScaling(QVExecContext& context, const QVPropertyTarget&, bool)
{
    // The value is ignored, so setting false throws too, although false is what the getter
    // reports.
    context.Throw(kQVExecErrorPixelScalingFixed);
}

void QVInterfaceGetSystemPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    float scale = 1.0f;
    QVScreen* screen = QVScreenGet();
    // The second assignment matters when the query fails: whatever it may have left in scale is
    // replaced by 1.0.
    if (screen == nullptr || !screen->GetMaxPixelScale(scale)) scale = 1.0f;
    r_value = scale;
}

void QVInterfaceGetScreenPixelScale(QVExecContext&, const QVPropertyTarget&, double& r_value)
{
    const QVDisplayInfo* displays = nullptr;
    QVScreen* screen = QVScreenGet();
    uint32_t count = screen != nullptr ? screen->GetDisplays(displays, false) : 0;
    // With no screen, displays is still null, so the count must be tested before the first entry
    // is read.
    r_value = count != 0 ? displays[0].pixel_scale : 1.0;
}

void QVInterfaceGetScreenPixelScales(
    QVExecContext& context, const QVPropertyTarget&, uint32_t& r_count, double*& r_elements)
{
    // Both results are set before any return, so having no displays yields a count of zero and a
    // null array.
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
    // The result count doubles as the index: two displays fill elements 0 and 1 and leave it at 2.
    for (; r_count < count; r_count++)
        r_elements[r_count] = displays[r_count].pixel_scale;
}

// A null third entry means that the row supplies no setter.
const QVGlobalPropertyBinding kBindings[] = {
    { kQVPropertyPixelScale, QVInterfaceGetPixelScale, QVInterfaceSetPixelScale },
    { kQVPropertySystemPixelScale, QVInterfaceGetSystemPixelScale, nullptr },
    { kQVPropertyUsePixelScaling, QVInterfaceGetUsePixelScaling, QVInterfaceSetUsePixelScaling },
    { kQVPropertyScreenPixelScale, QVInterfaceGetScreenPixelScale, nullptr },
    { kQVPropertyScreenPixelScales, QVInterfaceGetScreenPixelScales, nullptr },
};

} // namespace

void QVDisplayPropertiesBind()
{
    // Static, so the flag keeps its value between calls instead of starting as false each time.
    static bool s_bound = false;
    QVGlobalPropertyBindAll(kBindings, "QVDisplayProperties", s_bound);
}
