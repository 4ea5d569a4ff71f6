// The common dialogs on the headless desktop: no window shows; the
// installed answerer chooses, and the arguments are kept.

#include "Win32Internal.h"

#include <QVWin32Testing.h>
#include <commdlg.h>

namespace {

QVWin32ColorAnswerer s_answerer = nullptr;
QVWin32ColorDialogRecord s_last = {};

} // namespace

extern "C" {

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW choose)
{
    if (choose == nullptr || choose->lStructSize != sizeof(CHOOSECOLORW)
        || choose->lpCustColors == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s_last.shown = TRUE;
    s_last.owner = choose->hwndOwner;
    s_last.initial = choose->rgbResult;
    s_last.flags = choose->Flags;
    COLORREF chosen = choose->rgbResult;
    if (s_answerer == nullptr || !s_answerer(choose->rgbResult, choose->lpCustColors, &chosen))
        return FALSE;
    choose->rgbResult = chosen;
    return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void)
{
    return 0; // a cancel
}

void QVWin32SetColorAnswerer(QVWin32ColorAnswerer answerer)
{
    s_answerer = answerer;
}

QVWin32ColorDialogRecord QVWin32TakeColorDialogRecord(void)
{
    QVWin32ColorDialogRecord record = s_last;
    s_last = {};
    return record;
}

} // extern "C"
