// The paragraph owner's defaults.

#include "QVParagraphOwner.h"

#include "QVFont.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

void QVParagraphOwner::GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style)
{
    // The engine's font when nothing sets one.
    r_name = QVNAME("Helvetica");
    r_size = 14;
    r_style = 0;
}

float QVParagraphOwner::MeasureEightSpaces()
{
    QVFont* font = GetOwnerFont();
    if (font == nullptr) return 0;
    const QVChar space = u' ';
    QVStringRef text = nullptr;
    if (!QVStringCreateWithChars(&space, 1, &text)) return 0;
    const float width = QVFontMeasureTextFloat(font, text, GetDeviceTransform());
    QVValueRelease(text);
    return 8 * width;
}

QVParagraphOwner& QVParagraphOwnerDefault()
{
    static QVParagraphOwner s_owner;
    return s_owner;
}
