// The context's text draw before its implementation arrives: it draws
// nothing, so callers can already be written against it.

#include "QVGraphicsLayer.h"

void QVGContextDrawPlatformText(
    QVGContext*, const QVChar*, uint32_t, float, float, const QVGFont&, bool)
{
}
