/* The colour chooser. The headless desktop shows no dialog: the answerer
 * the test control (or the platform) installs gives the chosen colour, and
 * the chooser's arguments are kept for the test control to read. With no
 * answerer the chooser is cancelled. */
#pragma once

#include "windows.h"
#include "wingdi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002

typedef struct tagCHOOSECOLORW {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPVOID lpfnHook;
    LPCWSTR lpTemplateName;
} CHOOSECOLORW, *LPCHOOSECOLORW;

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW choose);
DWORD WINAPI CommDlgExtendedError(void);

#ifdef __cplusplus
}
#endif
