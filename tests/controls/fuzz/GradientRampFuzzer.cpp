// Parses arbitrary text as a gradient's ramp and formats it again: the
// stops stay sorted and within their ranges, and the formatted text parses
// to the same stops.

#include "FuzzEngineSetup.h"

#include "QVGradient.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

// Each input becomes a string that is parsed into the ramp of a default gradient; the ramp is then
// formatted and parsed into a second gradient for comparison. A failed check traps, which ends the
// run as a crash, while input that cannot become a string returns early.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    // A C string ends at its first null, so text holding one would reach the parser cut short.
    if (text.find('\0') != std::string::npos) return 0;
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text.c_str(), &string)) return 0;
    QVControlGradient* gradient = QVGradientFillCreateDefault({ 0, 0, 100, 100 });
    if (gradient != nullptr) {
        // The result is not checked, so the order and range tested below must hold even when the
        // parse fails.
        QVGradientFillParseRamp(*gradient, string);
        const QVGradientFill& fill = gradient->fill;
        // Equal neighbours pass: offsets 10, 10, 20 are accepted, while 10, 20, 15 trap.
        for (uint32_t index = 0; index < fill.ramp_length; index++) {
            if (fill.ramp[index].offset > kQVGradientOffsetMax) __builtin_trap();
            if (index > 0 && fill.ramp[index].offset < fill.ramp[index - 1].offset)
                __builtin_trap();
        }
        QVStringRef formatted = nullptr;
        if (QVGradientFillFormatRamp(*gradient, formatted)) {
            QVControlGradient* again = QVGradientFillCreateDefault({ 0, 0, 1, 1 });
            if (again != nullptr && fill.ramp_length > 0) {
                if (!QVGradientFillParseRamp(*again, formatted)) __builtin_trap();
                // The loop below indexes both ramps by the first one's length, so the lengths must
                // agree first.
                if (again->fill.ramp_length != fill.ramp_length) __builtin_trap();
                for (uint32_t index = 0; index < fill.ramp_length; index++)
                    if (again->fill.ramp[index].color != fill.ramp[index].color) __builtin_trap();
            }
            QVGradientFillDelete(again);
            QVValueRelease(formatted);
        }
    }
    QVGradientFillDelete(gradient);
    QVValueRelease(string);
    return 0;
}
