// Parses the input as path instructions. A string that parses must write a
// text form that parses again to a path that its own text form gives again,
// and the path must fill into a small context; a string that fails must
// leave its error pending.

#include "QVCanvas.h"
#include "QVCanvasInternal.h"

#include "QVError.h"
#include "QVGraphicsLayer.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

bool Start()
{
    return QVFoundationInitialize() && QVGInitialize() && QVCanvasModuleInitialize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = Start();
    if (!started) abort();

    QVStringRef text = nullptr;
    if (!QVStringCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(data),
            uint32_t(size), &text))
        abort();
    QVCanvasPathRef path = nullptr;
    bool parsed = QVCanvasPathMakeWithInstructionsAsString(text, &path);
    QVValueRelease(text);
    if (!parsed) {
        if (!QVErrorIsPending()) abort();
        QVErrorReset();
        return 0;
    }

    // The text form rounds to six decimals (and a negative number that
    // rounds to nothing reads back as zero), so it is the path the text
    // form reads back as that must come back equal from its own text form.
    QVStringRef form = nullptr;
    QVCanvasPathRef again = nullptr;
    if (!QVCanvasPathGetInstructionsAsString(path, &form)) abort();
    if (!QVCanvasPathMakeWithInstructionsAsString(form, &again)) abort();
    QVStringRef form_again = nullptr;
    QVCanvasPathRef third = nullptr;
    if (!QVCanvasPathGetInstructionsAsString(again, &form_again)) abort();
    if (!QVCanvasPathMakeWithInstructionsAsString(form_again, &third)) abort();
    if (!QVValueIsEqualTo(again, third)) {
        fprintf(stderr, "text form %s\nreads back as %s\n", QVStringGetCString(form),
            QVStringGetCString(form_again));
        abort();
    }
    QVValueRelease(third);

    QVGContext* context = nullptr;
    if (QVGContextCreate(16, 16, kQVGHasAlpha, context)) {
        QVGContextAddPath(context, QVCanvasPathGetQVGPath(path));
        QVGContextFill(context);
        QVGContextRelease(context);
    }
    QVValueRelease(form_again);
    QVValueRelease(form);
    QVValueRelease(again);
    QVValueRelease(path);
    QVErrorReset();
    return 0;
}
