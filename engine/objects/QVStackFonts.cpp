// Whether a stack's text is scaled, and its fonts worked out again when
// that changes.

#include "QVStack.h"

#include "QVFont.h"

bool QVStack::IsScaled() const
{
    if ((m_flags & kQVStackFlagFormatForPrinting) != 0) return true;
    uint32_t mode = m_view.fullscreen_mode;
    return IsEffectiveFullscreen() && mode != kQVFullscreenModeResize
        && mode != kQVFullscreenModeNoScale;
}

bool QVStack::UsesSystemFont() const
{
    return IsScaled();
}

void QVStack::RecomputeFonts()
{
    QVObject* owner = GetParent();
    RecomputeFonts(owner != nullptr ? owner->GetFont() : nullptr, true);
    ParentPropertyChanged();
    DirtyAll();
}
