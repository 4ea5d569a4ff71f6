/* OLE automation strings (BSTR): a length-prefixed, zero-terminated UTF-16 text. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef WCHAR OLECHAR;
typedef OLECHAR* BSTR;

BSTR WINAPI SysAllocString(const OLECHAR* text);
BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT count);
UINT WINAPI SysStringLen(BSTR text);
void WINAPI SysFreeString(BSTR text);

#ifdef __cplusplus
}
#endif
