// The paragraph owner's defaults.

#include "QVParagraphOwner.h"

#include "QVName.h"

void QVParagraphOwner::GetEffectiveFontAttrs(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style)
{
    // The engine's font when nothing sets one.
    r_name = QVNAME("Helvetica");
    r_size = 14;
    r_style = 0;
}

QVParagraphOwner& QVParagraphOwnerDefault()
{
    static QVParagraphOwner s_owner;
    return s_owner;
}
