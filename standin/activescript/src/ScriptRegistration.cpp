// Registers the "javascript" engine in the stand-in's COM class table when
// the program starts, as installing it registers it on the platform.

#include "QVWin32ComClasses.h"
#include "ScriptInternal.h"

namespace {

const QVWin32ComClass s_javaScript = { CLSID_QVJavaScript, u"javascript",
    { 0xF0B7A1A2, 0x9847, 0x11CF, { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } },
    QVActiveScriptCreateEngine };

[[maybe_unused]] const bool s_registered = QVWin32ComRegisterClass(&s_javaScript) != FALSE;

} // namespace
