// Binding the security library's entry points by name.

#include "QVSecurityLibrary.h"

#include "QVWindowsInternal.h"

#include "QVUrlForms.h"

#include "QVError.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <windows.h>

#include <stdlib.h>

// Fills two tables of function addresses from a library opened at run time. Binding builds a path
// beside the executable, opens that file and resolves a group's names into its table; the group's
// held handle then records success. Each group opens and releases the library by itself, so one
// can be bound without the other. Unloading clears the handle but leaves the old addresses in the
// table, so check the handle before calling through a slot.
QVSecuritySslEntries g_qvSslEntries {};
QVSecurityCryptoEntries g_qvCryptoEntries {};

// Names and slots expand from the same list, so index n means the same entry point in both.
#define QV_SECURITY_ENTRY_NAME(name) #name,
const char* const kQVSecuritySslEntryNames[kQVSecuritySslEntryCount] = {
    QV_SECURITY_SSL_ENTRIES(QV_SECURITY_ENTRY_NAME)
};
const char* const kQVSecurityCryptoEntryNames[kQVSecurityCryptoEntryCount] = {
    QV_SECURITY_CRYPTO_ENTRIES(QV_SECURITY_ENTRY_NAME)
};
#undef QV_SECURITY_ENTRY_NAME

namespace {

QVValueRef s_sslLibrary = nullptr;
QVValueRef s_cryptoLibrary = nullptr;

void Forget(QVValueRef& x_library)
{
    QVUtilLibraryUnload(x_library);
    x_library = nullptr;
}

// Loads the library into the group's handle and stores every name's address
// in the group's slots, in order; the first missing name ends the binding.
bool BindGroup(const char* library_name, QVValueRef& x_library, const char* const* names,
    void** slots, uint32_t count)
{
    // The old library goes first, so a failed rebind leaves the group unbound.
    Forget(x_library);
    if (library_name == nullptr) return false;
    QVValueRef library = QVUtilLibraryLoadCString(library_name);
    if (library == nullptr) return false;
    for (uint32_t index = 0; index < count; ++index) {
        if (!QVWeakLinkLookupSymbol(library, names[index], &slots[index])) {
            QVUtilLibraryUnload(library);
            return false;
        }
    }
    // Stored only after the last name resolves: a non-null handle means every slot was filled.
    x_library = library;
    return true;
}

bool BindDefault(bool (*load)(const char*))
{
    char* path = QVSecurityLibraryCopyDefaultPath();
    // A null path makes the load answer false, and free accepts null.
    bool bound = load(path);
    free(path);
    return bound;
}

} // namespace

bool QVWeakLinkLookupSymbol(QVValueRef library, const char* name, void** r_pointer)
{
    void* address = QVUtilLibraryLookupSymbolCString(library, name);
    if (address == nullptr) return false;
    *r_pointer = address;
    return true;
}

char* QVSecurityLibraryCopyDefaultPath()
{
    WCHAR buffer[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
    // A truncated path returns the full buffer size, 1040 units, so that length counts as failure.
    if (length == 0 || length >= MAX_PATH * 4) return nullptr;
    std::u16string path(buffer, length);
    for (char16_t& unit : path)
        if (unit == u'\\') unit = u'/';
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos) return nullptr;
    // Keeps the slash: "C:/App/engine.exe" becomes "C:/App/", ready for the leaf.
    path.resize(slash + 1);
    for (const char* leaf = kQVSecurityLibraryLeaf; *leaf != 0; ++leaf)
        path.push_back(char16_t(*leaf));
    QVStringRef text = nullptr;
    char* utf8 = nullptr;
    if (!QVWindowsFromWide(path, text) || !QVStringConvertToUTF8String(text, &utf8)) {
        // Clears the pending error, so null is the only sign of failure.
        QVErrorReset();
        utf8 = nullptr;
    }
    if (text != nullptr) QVValueRelease(text);
    return utf8;
}

bool QVSecurityLibraryLoadSsl(const char* library_name)
{
    // The table holds nothing but void pointers, which lets it be filled as an array.
    return BindGroup(library_name, s_sslLibrary, kQVSecuritySslEntryNames,
        reinterpret_cast<void**>(&g_qvSslEntries), kQVSecuritySslEntryCount);
}

bool QVSecurityLibraryLoadCrypto(const char* library_name)
{
    return BindGroup(library_name, s_cryptoLibrary, kQVSecurityCryptoEntryNames,
        reinterpret_cast<void**>(&g_qvCryptoEntries), kQVSecurityCryptoEntryCount);
}

bool QVSecurityLibraryBindSsl()
{
    return BindDefault(QVSecurityLibraryLoadSsl);
}

bool QVSecurityLibraryBindCrypto()
{
    return BindDefault(QVSecurityLibraryLoadCrypto);
}

void QVSecurityLibraryUnloadSsl()
{
    Forget(s_sslLibrary);
}

void QVSecurityLibraryUnloadCrypto()
{
    Forget(s_cryptoLibrary);
}

QVValueRef QVSecurityLibraryGetSslHandle()
{
    return s_sslLibrary;
}

QVValueRef QVSecurityLibraryGetCryptoHandle()
{
    return s_cryptoLibrary;
}
