// The Windows extension of the system services: registry values and keys
// named by backslash paths, multimedia command strings and the time base.

#include "QVWindowsSystemInterface.h"

#include "QVData.h"
#include "QVList.h"
#include "QVString.h"
#include "QVValue.h"
#include "QVWindowsInternal.h"

#include <errno.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

std::u16string Wide(QVStringRef string)
{
    return QVWindowsWide(string);
}

bool FromWide(const std::u16string& text, QVStringRef& r_string)
{
    return QVWindowsFromWide(text, r_string);
}

// Sets an error message; false only when memory runs out.
bool Fail(QVStringRef& r_error, const char* message)
{
    return QVStringCreateWithCString(message, &r_error);
}

bool SameCaseless(const std::u16string& first, const char16_t* second)
{
    size_t index = 0;
    for (; index < first.size() && second[index] != 0; index++) {
        char16_t a = first[index], b = second[index];
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return false;
    }
    return index == first.size() && second[index] == 0;
}

struct Root {
    const char16_t* name;
    HKEY key;
    REGSAM view;
};

const Root kRoots[] = {
    { u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT, 0 },
    { u"HKEY_CURRENT_USER", HKEY_CURRENT_USER, 0 },
    { u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE, 0 },
    { u"HKEY_LOCAL_MACHINE_32", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY },
    { u"HKEY_LOCAL_MACHINE_64", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY },
    { u"HKEY_USERS", HKEY_USERS, 0 },
    { u"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA, 0 },
    { u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG, 0 },
    { u"HKEY_DYN_DATA", HKEY_DYN_DATA, 0 },
};

const Root* FindRoot(const std::u16string& name)
{
    for (const Root& root : kRoots)
        if (SameCaseless(name, root.name)) return &root;
    return nullptr;
}

// A registry path cut into its parts.
struct RegistryPath {
    std::u16string root;
    std::u16string subkey;
    std::u16string value_name;
    bool has_subkey = false;
    bool has_value_name = false;
};

// Root before the first backslash, subkey after it.
RegistryPath SplitKey(const std::u16string& path)
{
    RegistryPath split;
    size_t first = path.find(u'\\');
    split.root = path.substr(0, first);
    if (first != std::u16string::npos) {
        split.subkey = path.substr(first + 1);
        split.has_subkey = true;
    }
    return split;
}

// Root before the first backslash, value name after the last, subkey
// between them; a path ending in a backslash names the key's default value.
RegistryPath SplitValue(const std::u16string& path)
{
    RegistryPath split;
    size_t first = path.find(u'\\');
    split.root = path.substr(0, first);
    if (first == std::u16string::npos) return split;
    size_t last = path.rfind(u'\\');
    split.value_name = path.substr(last + 1);
    split.has_value_name = true;
    if (last != first) {
        split.subkey = path.substr(first + 1, last - first - 1);
        split.has_subkey = true;
    }
    return split;
}

struct TypeName {
    const char* name;
    DWORD type;
};

const TypeName kTypeNames[] = {
    { "binary", REG_BINARY },
    { "dword", REG_DWORD },
    { "dwordlittleendian", REG_DWORD },
    { "dwordbigendian", REG_DWORD_BIG_ENDIAN },
    { "expandsz", REG_EXPAND_SZ },
    { "link", REG_LINK },
    { "multisz", REG_MULTI_SZ },
    { "none", REG_NONE },
    { "resourcelist", REG_RESOURCE_LIST },
    { "string", REG_SZ },
    { "sz", REG_SZ },
    { "qword", REG_QWORD },
    { "qwordlittleendian", REG_QWORD },
};

struct KeyHandle {
    HKEY key = nullptr;
    ~KeyHandle()
    {
        if (key != nullptr) RegCloseKey(key);
    }
};

bool IsEmptyValue(QVValueRef value)
{
    if (value == nullptr) return true;
    switch (QVValueGetTypeCode(value)) {
    case kQVValueTypeCodeString:
        return QVStringIsEmpty(static_cast<QVStringRef>(value));
    case kQVValueTypeCodeData:
        return QVDataGetLength(static_cast<QVDataRef>(value)) == 0;
    default:
        return false;
    }
}

// The value of registry data as scripts see it.
bool ValueOfData(DWORD type, const std::vector<BYTE>& bytes, QVValueRef& r_value)
{
    const auto* units = reinterpret_cast<const char16_t*>(bytes.data());
    size_t count = bytes.size() / 2;
    switch (type) {
    case REG_NONE:
        r_value = QVValueRetain(kQVEmptyString);
        return true;
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
        std::u16string text(units, count);
        size_t kept = text.find_last_not_of(u'\0');
        kept = kept == std::u16string::npos ? 0 : kept + 1;
        bool trimmed = kept < text.size();
        text.resize(kept);
        // Every item of a multi-string, the last one too, ends with a NUL.
        if (type == REG_MULTI_SZ && trimmed) text.push_back(u'\0');
        QVStringRef string = nullptr;
        if (!FromWide(text, string)) return false;
        r_value = string;
        return true;
    }
    case REG_LINK: {
        QVStringRef string = nullptr;
        if (!FromWide(std::u16string(units, count), string)) return false;
        r_value = string;
        return true;
    }
    default: {
        QVDataRef data = nullptr;
        if (!QVDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data)) return false;
        r_value = data;
        return true;
    }
    }
}

} // namespace

QVStringRef QVWindowsRegistryTypeToName(uint32_t type)
{
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) {
            QVStringRef name = nullptr;
            return QVStringCreateWithCString(entry.name, &name) ? name : nullptr;
        }
    return nullptr;
}

uint32_t QVWindowsRegistryTypeFromName(QVStringRef name)
{
    if (name != nullptr)
        for (const TypeName& entry : kTypeNames)
            if (QVStringIsEqualToCString(name, entry.name, kQVStringCompareCaseless))
                return entry.type;
    return REG_SZ;
}

QVSystemInterfaceExtension* QVWindowsSystemInterface::QueryInterface(int32_t identifier)
{
    return identifier == kQVSystemExtensionWindows ? this : nullptr;
}

bool QVWindowsSystemInterface::QueryRegistry(
    QVStringRef key, QVValueRef& r_value, QVStringRef& r_type, QVStringRef& r_error)
{
    r_value = nullptr;
    r_type = nullptr;
    r_error = nullptr;
    RegistryPath path = SplitValue(Wide(key));
    if (!path.has_value_name) {
        r_value = QVValueRetain(kQVEmptyString);
        return Fail(r_error, "no key");
    }
    const Root* root = FindRoot(path.root);
    if (root == nullptr) return Fail(r_error, "bad key");
    REGSAM access = KEY_READ | root->view;
    KeyHandle handle;
    if (RegOpenKeyExW(root->key, path.subkey.c_str(), 0, access, &handle.key) != ERROR_SUCCESS)
        return Fail(r_error, "bad key");
    DWORD size = 0;
    LONG status
        = RegQueryValueExW(handle.key, path.value_name.c_str(), nullptr, nullptr, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        // A key of that name reads as an empty value of type "none".
        std::u16string as_key
            = path.subkey.empty() ? path.value_name : path.subkey + u"\\" + path.value_name;
        KeyHandle subkey;
        if (RegOpenKeyExW(root->key, as_key.c_str(), 0, access, &subkey.key) == ERROR_SUCCESS) {
            r_value = QVValueRetain(kQVEmptyString);
            r_type = QVWindowsRegistryTypeToName(REG_NONE);
            return r_type != nullptr;
        }
    }
    if (status != ERROR_SUCCESS) {
        SetErrno(int(status));
        return Fail(r_error, "can't find key");
    }
    std::vector<BYTE> bytes(size);
    DWORD type = REG_NONE;
    status = RegQueryValueExW(
        handle.key, path.value_name.c_str(), nullptr, &type, bytes.data(), &size);
    if (status != ERROR_SUCCESS) {
        SetErrno(int(status));
        return Fail(r_error, "can't find key");
    }
    bytes.resize(size);
    if (bytes.empty()) return true;
    r_type = QVWindowsRegistryTypeToName(type);
    return ValueOfData(type, bytes, r_value);
}

bool QVWindowsSystemInterface::SetRegistry(
    QVStringRef key, QVValueRef value, uint32_t type, QVStringRef& r_error)
{
    r_error = nullptr;
    RegistryPath path = SplitValue(Wide(key));
    const Root* root = FindRoot(path.root);
    if (root == nullptr) return Fail(r_error, "bad key");
    if (!path.has_subkey) return Fail(r_error, "bad key specified");
    KeyHandle handle;
    LONG status = RegCreateKeyExW(root->key, path.subkey.c_str(), 0, nullptr,
        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &handle.key, nullptr);
    if (status != ERROR_SUCCESS) {
        SetErrno(int(status));
        return Fail(r_error, "can't create key");
    }
    const char16_t* name = path.value_name.c_str();
    if (IsEmptyValue(value)) {
        status = RegDeleteValueW(handle.key, name);
        errno = int(status);
        if (status != ERROR_SUCCESS) {
            SetErrno(int(status));
            return Fail(r_error, "can't delete value");
        }
        return true;
    }
    if (type == REG_NONE) {
        status = RegSetValueExW(handle.key, name, 0, REG_NONE, nullptr, 0);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_LINK
        || type == REG_MULTI_SZ) {
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeString) return false;
        std::u16string text = Wide(static_cast<QVStringRef>(value));
        status = RegSetValueExW(handle.key, name, 0, type,
            reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size() * 2 + 2));
    } else {
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeData) return false;
        auto data = static_cast<QVDataRef>(value);
        status = RegSetValueExW(
            handle.key, name, 0, type, QVDataGetBytePtr(data), QVDataGetLength(data));
    }
    if (status != ERROR_SUCCESS) {
        SetErrno(int(status));
        return Fail(r_error, "can't set value");
    }
    return true;
}

bool QVWindowsSystemInterface::DeleteRegistry(QVStringRef key, QVStringRef& r_error)
{
    r_error = nullptr;
    RegistryPath path = SplitKey(Wide(key));
    if (path.subkey.empty()) return Fail(r_error, "no key");
    const Root* root = FindRoot(path.root);
    if (root == nullptr) return Fail(r_error, "bad key");
    if (SHDeleteKeyW(root->key, path.subkey.c_str()) != ERROR_SUCCESS)
        return Fail(r_error, "could not delete key");
    return true;
}

bool QVWindowsSystemInterface::ListRegistry(
    QVStringRef key, QVStringRef& r_list, QVStringRef& r_error)
{
    r_list = nullptr;
    r_error = nullptr;
    RegistryPath path = SplitKey(Wide(key));
    const Root* root = FindRoot(path.root);
    KeyHandle handle;
    if (root == nullptr
        || RegOpenKeyExW(root->key, path.subkey.c_str(), 0, KEY_READ, &handle.key) != ERROR_SUCCESS)
        return Fail(r_error, "bad key");
    QVListRef list = nullptr;
    if (!QVListCreateMutable('\n', &list)) return false;
    std::u16string name(256, u'\0');
    for (DWORD index = 0;; index++) {
        DWORD size = DWORD(name.size());
        LONG status = RegEnumKeyExW(
            handle.key, index, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            name.resize(name.size() * 2);
            index--;
            continue;
        }
        QVStringRef item = nullptr;
        bool appended = status == ERROR_SUCCESS && FromWide(std::u16string(name.data(), size), item)
            && QVListAppend(list, item);
        if (item != nullptr) QVValueRelease(item);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (!appended) {
            QVValueRelease(list);
            return false;
        }
    }
    return QVListCopyAsStringAndRelease(list, &r_list);
}

bool QVWindowsSystemInterface::MultimediaCommand(
    QVStringRef command, QVStringRef& r_result, bool& r_error)
{
    r_result = nullptr;
    char16_t reply[256] = {};
    MCIERROR error = mciSendStringW(Wide(command).c_str(), reply, 255, nullptr);
    r_error = error != 0;
    if (r_error && !mciGetErrorStringW(error, reply, 255)) return false;
    return FromWide(std::u16string(reply), r_result);
}

void QVWindowsSystemInterface::ResetTimeBase()
{
    // The clock reads the real-time clock on every call; there is no base to
    // move after the machine sleeps.
}
