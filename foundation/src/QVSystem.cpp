// The system layer's start-up, the command line, native libraries, random data
// and integers in other bases.

#include "QVSystemInternal.h"

#include "QVValueInternal.h"

#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVTypeInfo.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Keeps the process-wide command line, wraps Windows module handles in reference-counted library
// values, and supplies random data and integer text in a chosen base. QVSInitialize has to come
// first: it empties the command line, starts the file and stream parts and registers the type that
// LibraryCreate needs; QVSFinalize takes this down again. Captures and setters store through
// Replace into one static record, which has no lock, and the getters read it back with empty
// defaults. Both ways of opening a library end in LibraryCreate, whose value owns one module
// reference until LibraryDestroy gives it back.
QVTypeInfoRef kQVSLibraryTypeInfo = nullptr;

namespace {

// Each non-null field owns one reference. Null means not set, which the getters answer with an
// empty string or list.
struct CommandLine {
    QVStringRef name;
    QVProperListRef arguments;
    QVStringRef filename;
};

CommandLine s_command_line;

// The slot takes a reference of its own, so a caller that created the value still releases its
// own. A null value empties the slot.
void Replace(QVValueRef* slot, QVValueRef value)
{
    // The old value is released last, so that storing the value already in the slot cannot destroy
    // it halfway.
    QVValueRef old = *slot;
    *slot = value != nullptr ? QVValueRetain(value) : nullptr;
    QVValueRelease(old);
}

// Library values hold the module handle in their payload.
HMODULE LibraryModule(QVValueRef library)
{
    return *static_cast<HMODULE*>(QVCustomValueGetPayload(library));
}

void LibraryDestroy(QVValueRef library)
{
    // Windows counts references per module, so the DLL stays mapped while another library value
    // still holds one.
    if (HMODULE module = LibraryModule(library))
        FreeLibrary(module);
}

// Nothing here changes the handle after LibraryCreate, so a copy is the same value: with release
// the caller's reference moves to it, without release it gets a new one.
bool LibraryCopy(QVValueRef library, bool release, QVValueRef* r_copy)
{
    *r_copy = release ? library : QVValueRetain(library);
    return true;
}

// Compares handles, not paths: loading one DLL twice gives the same handle, so the two values are
// equal. LibraryHash uses the same handle to agree with this.
bool LibraryEqual(QVValueRef library, QVValueRef other)
{
    return LibraryModule(library) == LibraryModule(other);
}

uint32_t LibraryHash(QVValueRef library)
{
    return QVHashPointer(LibraryModule(library));
}

const QVCustomValueCallbacks kLibraryCallbacks = {
    0, LibraryDestroy, LibraryCopy, LibraryEqual, LibraryHash, nullptr, nullptr, nullptr,
};

// Takes over the caller's module reference whatever the result: the value frees it later, or it is
// freed here on failure. Callers must not free it themselves.
bool LibraryCreate(HMODULE module, QVSLibraryRef* r_library)
{
    QVValueRef library;
    if (!QVValueCreateCustom(kQVSLibraryTypeInfo, sizeof(HMODULE), &library)) {
        FreeLibrary(module);
        return false;
    }
    *static_cast<HMODULE*>(QVCustomValueGetPayload(library)) = module;
    *r_library = library;
    return true;
}

bool StringFromWide(const WCHAR* text, size_t count, QVStringRef* r_string)
{
    return QVStringCreateWithChars(reinterpret_cast<const QVChar*>(text), uint32_t(count), r_string);
}

// Appends a new string to a mutable list, consuming it either way.
bool PushAndRelease(QVProperListRef list, QVStringRef element)
{
    bool pushed = QVProperListPushElementOntoBack(list, element);
    QVValueRelease(element);
    return pushed;
}

bool ThrowRandomFailure(const char* reason)
{
    return QVErrorThrowGeneric(QVSTR(reason));
}

// Fills the buffer from the cryptographic provider, raising the generic
// error that says which step failed.
bool FillRandom(void* buffer, uint32_t count)
{
    HCRYPTPROV provider = 0;
    // Random bytes need no stored keys, so CRYPT_VERIFYCONTEXT asks for a context without them;
    // CRYPT_SILENT keeps the provider from showing a window.
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return ThrowRandomFailure("Failed to generate random data: failed to acquire cryptographic context");
    bool generated = CryptGenRandom(provider, count, static_cast<BYTE*>(buffer)) != FALSE;
    // Released before the result is looked at, so that the failure path gives the provider back
    // too.
    CryptReleaseContext(provider, 0);
    if (!generated)
        return ThrowRandomFailure("Failed to generate random data");
    return true;
}

} // namespace

// Drops any command line stored earlier, so captures belong after this call. It stops at the first
// part that fails and does not undo the parts already started.
bool QVSInitialize()
{
    QVValueRelease(s_command_line.name);
    QVValueRelease(s_command_line.arguments);
    QVValueRelease(s_command_line.filename);
    s_command_line = CommandLine {};

    if (!QVSFileInitialize())
        return false;
    QVSStreamClearStandardStreams();
    if (!QVSStreamInitialize())
        return false;
    return QVNamedCustomTypeInfoCreate(QVNAME("tarnwick.system.Library"), kQVNullTypeInfo, &kLibraryCallbacks,
                                       &kQVSLibraryTypeInfo);
}

void QVSFinalize()
{
    QVValueRelease(kQVSLibraryTypeInfo);
    // Cleared after the release, like the command line below, so that a second finalize does not
    // release the same object again.
    kQVSLibraryTypeInfo = nullptr;
    QVSStreamFinalize();
    QVSFileFinalize();
    QVValueRelease(s_command_line.arguments);
    QVValueRelease(s_command_line.name);
    QVValueRelease(s_command_line.filename);
    s_command_line = CommandLine {};
}

// Expects UTF-8 with the program name first: a count of 3 gives the name and a list of two
// arguments. A count of 0 gives an empty name and an empty list.
bool QVSCommandLineCapture(uint32_t count, const char* const* arguments)
{
    QVStringRef name;
    if (count == 0)
        name = QVValueRetain(kQVEmptyString);
    else if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(arguments[0]), uint32_t(std::strlen(arguments[0])),
                                      kQVStringEncodingUTF8, false, &name))
        return false;
    Replace(reinterpret_cast<QVValueRef*>(&s_command_line.name), name);
    QVValueRelease(name);

    QVProperListRef list;
    if (!QVProperListCreateMutable(&list))
        return false;
    for (uint32_t i = 1; i < count; ++i) {
        QVStringRef argument;
        if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(arguments[i]), uint32_t(std::strlen(arguments[i])),
                                     kQVStringEncodingUTF8, false, &argument)
            || !PushAndRelease(list, argument)) {
            QVValueRelease(list);
            return false;
        }
    }
    QVProperListRef immutable;
    if (!QVProperListCopyAndRelease(list, &immutable))
        return false;
    Replace(reinterpret_cast<QVValueRef*>(&s_command_line.arguments), immutable);
    QVValueRelease(immutable);
    return true;
}

// Takes the UTF-16 command line from Windows itself, so that no narrow code page can lose
// characters on the way.
bool QVSCommandLineCaptureWindows()
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr)
        return QVErrorThrowOutOfMemory();
    bool ok = true;
    QVStringRef name = nullptr;
    QVProperListRef list = nullptr;
    if (!StringFromWide(arguments[0], std::char_traits<char16_t>::length(arguments[0]), &name)
        || !QVProperListCreateMutable(&list))
        ok = false;
    for (int i = 1; ok && i < count; ++i) {
        QVStringRef argument;
        ok = StringFromWide(arguments[i], std::char_traits<char16_t>::length(arguments[i]), &argument)
            && PushAndRelease(list, argument);
    }
    LocalFree(arguments);
    QVProperListRef immutable = nullptr;
    // The copying call uses up the mutable list, so the list is released here only when that call
    // is skipped.
    if (ok)
        ok = QVProperListCopyAndRelease(list, &immutable);
    else
        QVValueRelease(list);
    // Both slots change together once everything has been built, so a failure leaves the former
    // command line in place.
    if (ok) {
        Replace(reinterpret_cast<QVValueRef*>(&s_command_line.name), name);
        Replace(reinterpret_cast<QVValueRef*>(&s_command_line.arguments), immutable);
    }
    QVValueRelease(name);
    QVValueRelease(immutable);
    return ok;
}

// Null clears the name, after which QVSCommandLineGetName gives the empty string. The other two
// setters treat null the same way.
bool QVSCommandLineSetName(QVStringRef name)
{
    Replace(reinterpret_cast<QVValueRef*>(&s_command_line.name), name);
    return true;
}

bool QVSCommandLineSetArguments(QVProperListRef arguments)
{
    Replace(reinterpret_cast<QVValueRef*>(&s_command_line.arguments), arguments);
    return true;
}

bool QVSCommandLineSetFilename(QVStringRef filename)
{
    Replace(reinterpret_cast<QVValueRef*>(&s_command_line.filename), filename);
    return true;
}

bool QVSCommandLineGetName(QVStringRef* r_name)
{
    return QVStringCopy(s_command_line.name != nullptr ? s_command_line.name : kQVEmptyString, r_name);
}

bool QVSCommandLineGetFilename(QVStringRef* r_filename)
{
    return QVStringCopy(s_command_line.filename != nullptr ? s_command_line.filename : kQVEmptyString, r_filename);
}

bool QVSCommandLineGetArguments(QVProperListRef* r_arguments)
{
    return QVProperListCopy(s_command_line.arguments != nullptr ? s_command_line.arguments : kQVEmptyProperList,
                            r_arguments);
}

bool QVSLibraryCreateWithPath(QVStringRef path, QVSLibraryRef* r_library)
{
    QVStringRef native;
    if (!QVSPathToNative(path, &native))
        return false;
    const QVChar* wide = QVStringGetCharPtr(native);
    // Given a full path, the altered search order looks for the DLL's own dependencies in its
    // folder instead of the program's. The pointer belongs to native, so the load must end before
    // the release.
    HMODULE module = wide != nullptr ? LoadLibraryExW(reinterpret_cast<LPCWSTR>(wide), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                     : nullptr;
    bool converted = wide != nullptr;
    QVValueRelease(native);
    if (!converted)
        return false;
    if (module == nullptr)
        return false; // a library that does not load raises nothing
    return LibraryCreate(module, r_library);
}

bool QVSLibraryCreateWithAddress(void* address, QVSLibraryRef* r_library)
{
    HMODULE module = nullptr;
    // Finds the module whose image contains the address. With this flag alone the call also adds a
    // module reference, which the FreeLibrary in LibraryDestroy balances.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(address), &module))
        return false;
    return LibraryCreate(module, r_library);
}

bool QVSLibraryCopyNativePath(QVSLibraryRef library, QVStringRef* r_path)
{
    // Ask with 261 characters, then 521, growing by 260 until the name fits.
    for (DWORD size = 261;; size += 260) {
        std::vector<WCHAR> buffer(size);
        DWORD length = GetModuleFileNameW(LibraryModule(library), buffer.data(), size);
        if (length == 0)
            return QVErrorThrowGeneric(QVSTR("Failed to get library path"));
        // A name cut short returns the buffer size itself, so only a smaller length means the
        // whole name. A path of 300 characters fails with 261 and fits with 521.
        if (length < size)
            return StringFromWide(buffer.data(), length, r_path);
        // Ends the growth: the sizes run 261, 521 and on to 32761, and 33021 is the last one
        // tried.
        if (size > 32768)
            return QVErrorThrowGeneric(QVSTR("Failed to get library path"));
    }
}

bool QVSLibraryCopyPath(QVSLibraryRef library, QVStringRef* r_path)
{
    QVStringRef native;
    if (!QVSLibraryCopyNativePath(library, &native))
        return false;
    bool ok = QVSPathFromNative(native, r_path);
    QVValueRelease(native);
    return ok;
}

// A name that cannot be converted and a symbol that is not exported both give null with no error
// raised here. The address holds only while the module stays loaded, so the library value must
// outlive its use.
void* QVSLibraryLookupSymbol(QVSLibraryRef library, QVStringRef name)
{
    char* native_name = nullptr;
    uint32_t length = 0;
    if (!QVStringConvertToNative(name, reinterpret_cast<QVNativeChar**>(&native_name), &length)) {
        QVErrorReset();
        return nullptr;
    }
    void* symbol = reinterpret_cast<void*>(GetProcAddress(LibraryModule(library), native_name));
    QVMemoryDeallocate(native_name);
    return symbol;
}

bool QVSRandomData(uint32_t count, QVDataRef* r_data)
{
    void* bytes;
    if (!QVMemoryAllocate(count, &bytes))
        return false;
    // The data value owns the bytes once it has been created; until then a failure has to free
    // them here.
    if (!FillRandom(bytes, count) || !QVDataCreateWithBytesAndRelease(static_cast<uint8_t*>(bytes), count, r_data)) {
        QVMemoryDeallocate(bytes);
        return false;
    }
    return true;
}

// Only the mantissa counts: 3.0 is 0.75 times 4, so frexp gives 0.75 and the result is 0.5. If no
// random bytes can be had, the result is NaN.
double QVSRandomReal()
{
    // Keep drawing until the bytes form a finite, non-zero double, so that the
    // result stays in [0, 1): a zero mantissa reading would give -1.
    for (;;) {
        double drawn;
        if (!FillRandom(&drawn, sizeof drawn))
            return std::nan("");
        if (!std::isfinite(drawn) || drawn == 0.0)
            continue;
        int exponent;
        double mantissa = std::frexp(std::fabs(drawn), &exponent); // in [0.5, 1)
        return 2.0 * mantissa - 1.0;
    }
}

// Writes digits from the right end of the buffer: 255 in base 16 gives F, then F, and a minus sign
// in front when negative. value is the magnitude alone, and the base must lie from 2 to 36.
bool QVNumberFormatInBase(uint32_t value, bool negative, uint32_t base, QVStringRef* r_string)
{
    // Base 2 needs the most room: 32 digits, a sign and the terminator make 34 characters.
    char digits[40];
    size_t position = sizeof digits;
    digits[--position] = 0;
    // The body runs before the test, so that 0 gives one digit and not an empty string.
    do {
        uint32_t digit = value % base;
        digits[--position] = char(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value != 0);
    if (negative)
        digits[--position] = '-';
    return QVStringCreateWithCString(digits + position, r_string);
}

// Returns sign and magnitude apart: "-ff" in base 16 goes from 15 to 15 * 16 + 15 = 255 with
// r_negative set. Malformed or too large text sets r_invalid and returns false.
bool QVNumberParseInBase(QVStringRef string, uint32_t base, bool* r_negative, uint32_t* r_value, bool* r_invalid)
{
    QVStringRef native;
    if (!QVStringNativeCopy(string, &native))
        return false;
    uint32_t length = QVStringGetLength(native);
    const QVNativeChar* chars = QVStringGetNativeCharPtr(native);
    *r_negative = false;
    *r_invalid = false;
    *r_value = 0;
    uint32_t index = 0;
    if (length == 0) {
        *r_invalid = true;
        QVValueRelease(native);
        return false;
    }
    if (chars[0] == '+' || chars[0] == '-') {
        *r_negative = chars[0] == '-';
        index = 1;
    }
    uint64_t value = 0;
    for (; index < length; ++index) {
        unsigned char c = (unsigned char)QVNativeCharUppercase(chars[index]);
        uint32_t digit;
        if (c >= '0' && c <= '9' && uint32_t(c - '0') < base)
            digit = c - '0';
        else if (c >= 'A' && c < base + 55)
            digit = c - 'A' + 10;
        else {
            *r_invalid = true;
            QVValueRelease(native);
            return false;
        }
        // value fits 32 bits before this step, so the 64-bit product and sum cannot wrap before
        // the test below sees them.
        value = value * base + digit;
        // A value that no longer fits 32 bits is reported, not wrapped.
        if (value > UINT32_MAX) {
            *r_invalid = true;
            QVValueRelease(native);
            return false;
        }
    }
    QVValueRelease(native);
    *r_value = uint32_t(value);
    return true;
}
