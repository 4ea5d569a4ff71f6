// The registry of the Windows stand-in: keys and values kept in one file,
// read on every call and rewritten whole (through a temporary file and a
// rename) on every change, so that separate processes see each other's
// changes. Also the multimedia command strings, which this host lacks.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

// Stores a hierarchy of named keys with typed values in one text file. Each query loads the file
// into a vector of keys and searches that copy; each change edits the copy and saves it whole. A
// handle holds just a magic number and a full path, so PathOf first turns it, or a predefined
// root, into a path, Joined appends the subkey, and Find looks up the result. A key deleted by
// another process is therefore noticed at the next call on its handle. Roots count as existing
// even without a record of their own.
struct QVWin32RegistryKey {
    uint32_t magic;
    std::u16string path; // "HKEY_...\a\b", as the key was first created
};

namespace {

// Held by a handle while it is open; RegCloseKey sets the field to 0 before freeing it.
constexpr uint32_t kKeyMagic = 0x5245474B;

std::string s_registry_file; // empty: the default place

// The data is kept as the raw bytes given by the caller. The type is stored beside it and never
// interpreted here.
struct Value {
    std::u16string name;
    DWORD type;
    std::string data;
};

// Keys form a flat list with full paths and no links between parent and child; what lies below a
// key is found by comparing path prefixes.
struct Key {
    std::u16string path;
    std::vector<Value> values;
};

// The order must follow the predefined handle values, as PathOf uses the distance from 0x80000000
// as the index: 0x80000002 gives HKEY_LOCAL_MACHINE.
const char16_t* const kRootNames[]
    = { u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE", u"HKEY_USERS",
          u"HKEY_PERFORMANCE_DATA", u"HKEY_CURRENT_CONFIG", u"HKEY_DYN_DATA" };

// Worked out anew for each load and save, so a changed setting takes effect at the next call. The
// explicitly set file comes first, then the environment variable, then the home folder.
std::string RegistryFile()
{
    if (!s_registry_file.empty()) return s_registry_file;
    const char* named = getenv("QV_WIN32_REGISTRY");
    if (named != nullptr && *named != 0) return named;
    const char* home = getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/share/qv-win32/registry";
}

// Keys and value names compare ignoring case, as on the platform.
std::u16string Folded(const std::u16string& text)
{
    std::u16string folded = text;
    // Only the letters a to z are folded, so "é" and "É" stay different. Each unit is replaced by
    // one unit and the length never changes, which ChildNames relies on.
    for (char16_t& unit : folded)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return folded;
}

bool SameText(const std::u16string& first, const std::u16string& second)
{
    return Folded(first) == Folded(second);
}

std::string Hex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // Taken as unsigned so that the shift gives 0 to 15 for bytes from 128 up as well.
    for (unsigned char byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 15]);
    }
    // Load reads tokens separated by white space, so an empty text would vanish and shift the
    // fields after it. "-" holds the place, and it cannot be mistaken for hex digits.
    return text.empty() ? "-" : text;
}

int HexDigit(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// False for text that is no even run of hex digits (a damaged file).
bool Unhex(const char* text, std::string& r_bytes)
{
    r_bytes.clear();
    if (strcmp(text, "-") == 0) return true;
    size_t length = strlen(text);
    if (length % 2 != 0) return false;
    for (size_t index = 0; index < length; index += 2) {
        int high = HexDigit(text[index]);
        int low = HexDigit(text[index + 1]);
        if (high < 0 || low < 0) return false;
        // "4a" gives 4 * 16 + 10 = 74, the letter J.
        r_bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string Utf8(const std::u16string& text)
{
    return win32::Utf16ToUtf8(text.data(), text.size());
}

std::u16string Utf16(const std::string& text)
{
    return win32::Utf8ToUtf16(text.data(), text.size());
}

// The file's keys, sorted by folded path. A missing file is an empty
// registry; a damaged file is read up to its first damaged line.
std::vector<Key> Load()
{
    std::vector<Key> keys;
    FILE* file = fopen(RegistryFile().c_str(), "r");
    if (file == nullptr) return keys;
    // Room for the three characters that %3s admits and the terminating zero.
    char kind[4];
    char* first = nullptr;
    char* third = nullptr;
    unsigned long type = 0;
    std::string name, data;
    while (fscanf(file, "%3s", kind) == 1) {
        // A line is "K path" or "V name type data", with path, name and data in hex. A value
        // belongs to the latest key read before it, so one that comes before any key stops the
        // reading.
        if (strcmp(kind, "K") == 0 && fscanf(file, "%ms", &first) == 1 && Unhex(first, name)) {
            keys.push_back(Key { Utf16(name), {} });
        } else if (strcmp(kind, "V") == 0 && !keys.empty()
            && fscanf(file, "%ms %lu %ms", &first, &type, &third) == 3 && Unhex(first, name)
            && Unhex(third, data)) {
            keys.back().values.push_back(Value { Utf16(name), static_cast<DWORD>(type), data });
        } else {
            break;
        }
        // %ms allocates each token. The pointers are reset after being freed, so the frees after
        // the loop release what a broken-off line left behind and nothing twice.
        free(first);
        free(third);
        first = third = nullptr;
    }
    free(first);
    free(third);
    fclose(file);
    return keys;
}

void MakeParentFolders(const std::string& path)
{
    // Starting at 1 skips the leading slash: for "/a/b/file" it makes "/a" and "/a/b" but not the
    // file. Results are ignored, since an existing folder also gives an error; a folder that is
    // really missing shows when the file is opened.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

bool Save(std::vector<Key>& keys)
{
    // Sorts the caller's vector in place, so pointers gained from Find or FindValue no longer lead
    // to the same entries after a save.
    std::sort(keys.begin(), keys.end(),
        [](const Key& a, const Key& b) { return Folded(a.path) < Folded(b.path); });
    std::string path = RegistryFile();
    MakeParentFolders(path);
    std::string temporary = path + ".new";
    FILE* file = fopen(temporary.c_str(), "w");
    if (file == nullptr) return false;
    // Once false it stays false, and the remaining lines are skipped.
    bool written = true;
    for (const Key& key : keys) {
        written = written && fprintf(file, "K %s\n", Hex(Utf8(key.path)).c_str()) > 0;
        for (const Value& value : key.values)
            written = written
                && fprintf(file, "V %s %lu %s\n", Hex(Utf8(value.name)).c_str(),
                       static_cast<unsigned long>(value.type), Hex(value.data).c_str())
                    > 0;
    }
    // fclose stands first so that it runs even after a failed write. It also reports errors that
    // appear only when the buffer is written out.
    written = fclose(file) == 0 && written;
    // The rename replaces the old file in one step, so a reader opens either the old registry or
    // the complete new one. On failure the old file stays as it was.
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The path of a handle's key, or empty for a handle that is neither a root
// nor an open key.
std::u16string PathOf(HKEY key)
{
    auto value = reinterpret_cast<ULONG_PTR>(key);
    // Roots must be recognized first: they are plain numbers, and reading a magic from them would
    // touch memory that is no handle.
    if (value >= 0x80000000u && value <= 0x80000006u) return kRootNames[value - 0x80000000u];
    if (key == nullptr || key->magic != kKeyMagic) return std::u16string();
    return key->path;
}

// Stored paths begin with a root's name, so one without a backslash is the root itself. An empty
// path would pass as well, which is why callers reject it beforehand.
bool IsRoot(const std::u16string& path)
{
    return path.find(u'\\') == std::u16string::npos;
}

// The key's path with the subkey's components appended (empty ones skipped).
std::u16string Joined(const std::u16string& base, LPCWSTR subkey)
{
    std::u16string path = base;
    if (subkey == nullptr) return path;
    std::u16string rest(subkey, win32::WideLength(subkey));
    size_t start = 0;
    // With HKEY_USERS and "a\\b\" the result is HKEY_USERS\a\b: the doubled and the trailing
    // separator yield empty parts. The last round may start at the very end of the text, finds
    // nothing to add and ends the loop.
    while (start <= rest.size()) {
        size_t end = rest.find(u'\\', start);
        if (end == std::u16string::npos) end = rest.size();
        if (end > start) path += u"\\" + rest.substr(start, end - start);
        start = end + 1;
    }
    return path;
}

// The result points into the vector and holds only until keys are added, erased or sorted.
Key* Find(std::vector<Key>& keys, const std::u16string& path)
{
    for (Key& key : keys)
        if (SameText(key.path, path)) return &key;
    return nullptr;
}

bool Exists(std::vector<Key>& keys, const std::u16string& path)
{
    return IsRoot(path) || Find(keys, path) != nullptr;
}

// Subkeys directly below the path, in folded-name order.
std::vector<std::u16string> ChildNames(const std::vector<Key>& keys, const std::u16string& path)
{
    // The closing backslash limits the match to whole components: below HKEY_USERS\a it keeps out
    // HKEY_USERS\ab.
    std::u16string prefix = Folded(path) + u"\\";
    std::vector<std::u16string> names;
    for (const Key& key : keys) {
        std::u16string folded = Folded(key.path);
        if (folded.compare(0, prefix.size(), prefix) != 0) continue;
        // Cuts the name from the original spelling using the folded prefix's length, which fits
        // because folding keeps lengths.
        std::u16string rest = key.path.substr(prefix.size());
        // A rest that still contains a backslash lies deeper than one level and is skipped.
        if (rest.find(u'\\') == std::u16string::npos) names.push_back(rest);
    }
    std::sort(names.begin(), names.end(),
        [](const std::u16string& a, const std::u16string& b) { return Folded(a) < Folded(b); });
    return names;
}

// The caller owns the result and releases it with RegCloseKey.
HKEY NewHandle(const std::u16string& path)
{
    return new QVWin32RegistryKey { kKeyMagic, path };
}

// A null name gives the empty name, which stands for the key's default value.
std::u16string NameOf(LPCWSTR name)
{
    return name != nullptr ? std::u16string(name, win32::WideLength(name)) : std::u16string();
}

Value* FindValue(Key* key, const std::u16string& name)
{
    // Accepting null lets callers pass the result of Find straight on, also for a root that has no
    // record.
    if (key == nullptr) return nullptr;
    for (Value& value : key->values)
        if (SameText(value.name, name)) return &value;
    return nullptr;
}

// Copies data into an optional caller buffer the way the query functions
// do: the size is always answered, a short buffer gives ERROR_MORE_DATA.
LONG CopyData(const std::string& data, LPBYTE buffer, LPDWORD r_size)
{
    if (r_size == nullptr) return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    // The caller's capacity has to be read before the needed size overwrites it. For 8 bytes of
    // data and a capacity of 4, the size becomes 8 and the buffer stays untouched.
    DWORD available = *r_size;
    *r_size = static_cast<DWORD>(data.size());
    if (buffer == nullptr) return ERROR_SUCCESS;
    if (available < data.size()) return ERROR_MORE_DATA;
    memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

// A name into a caller's buffer of *r_size units; the answered size leaves
// out the terminating zero.
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD r_size)
{
    if (buffer == nullptr || r_size == nullptr) return ERROR_INVALID_PARAMETER;
    // The capacity must include the terminating zero: "abc" needs 4 units and answers 3. When it
    // is too small, *r_size is left as it was, unlike in CopyData.
    if (*r_size < name.size() + 1) return ERROR_MORE_DATA;
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *r_size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LONG Saved(std::vector<Key>& keys)
{
    return Save(keys) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Deletes a key that has no subkeys, or with tree set the key and
// everything below it. Roots are never deleted.
LONG DeleteKey(HKEY key, LPCWSTR subkey, bool tree)
{
    std::u16string base = PathOf(key);
    if (base.empty()) return ERROR_INVALID_HANDLE;
    // A null or empty subkey leaves the path as it is, so the call then deletes the handle's own
    // key.
    std::u16string path = Joined(base, subkey);
    if (IsRoot(path)) return ERROR_ACCESS_DENIED;
    std::vector<Key> keys = Load();
    if (Find(keys, path) == nullptr) return ERROR_FILE_NOT_FOUND;
    if (!tree && !ChildNames(keys, path).empty()) return ERROR_ACCESS_DENIED;
    std::u16string folded = Folded(path);
    std::u16string prefix = folded + u"\\";
    // Removes the key and all paths below it in one pass. Without tree, the check above has made
    // sure that no subkeys exist.
    std::erase_if(keys, [&](const Key& each) {
        std::u16string name = Folded(each.path);
        return name == folded || name.compare(0, prefix.size(), prefix) == 0;
    });
    return Saved(keys);
}

} // namespace

extern "C" {

void QVWin32SetRegistryFile(const char* path)
{
    // Null goes back to the default place.
    s_registry_file = path != nullptr ? path : "";
}

LONG WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD, REGSAM, PHKEY r_key)
{
    std::u16string base = PathOf(key);
    if (base.empty() || r_key == nullptr) return ERROR_INVALID_HANDLE;
    std::u16string path = Joined(base, subkey);
    std::vector<Key> keys = Load();
    if (!Exists(keys, path)) return ERROR_FILE_NOT_FOUND;
    // The new handle takes the stored spelling, not the caller's. Only a root without a record
    // gives null here, and then the path itself is used.
    Key* found = Find(keys, path);
    *r_key = NewHandle(found != nullptr ? found->path : path);
    return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD, LPWSTR, DWORD, REGSAM,
    LPSECURITY_ATTRIBUTES, PHKEY r_key, LPDWORD r_disposition)
{
    std::u16string base = PathOf(key);
    if (base.empty() || r_key == nullptr) return ERROR_INVALID_HANDLE;
    std::u16string path = Joined(base, subkey);
    std::vector<Key> keys = Load();
    bool created = false;
    // Every missing key on the way is created, as the platform does.
    for (size_t slash = path.find(u'\\'); slash != std::u16string::npos;) {
        // For HKEY_CURRENT_USER\a\b the steps are HKEY_CURRENT_USER\a and then the whole path, as
        // npos makes substr take everything. The root alone is never a step and gets no record
        // here.
        size_t next = path.find(u'\\', slash + 1);
        std::u16string step = path.substr(0, next);
        if (Find(keys, step) == nullptr) {
            keys.push_back(Key { step, {} });
            created = true;
        }
        slash = next;
    }
    // The file is written only when something was added; opening existing keys leaves it alone.
    if (created && Saved(keys) != ERROR_SUCCESS) return ERROR_ACCESS_DENIED;
    if (r_disposition != nullptr)
        *r_disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    Key* found = Find(keys, path);
    *r_key = NewHandle(found != nullptr ? found->path : path);
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key)
{
    auto value = reinterpret_cast<ULONG_PTR>(key);
    // Roots were never allocated, so closing one succeeds and does nothing.
    if (value >= 0x80000000u && value <= 0x80000006u) return ERROR_SUCCESS;
    if (key == nullptr || key->magic != kKeyMagic) return ERROR_INVALID_HANDLE;
    key->magic = 0;
    delete key;
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExW(
    HKEY key, LPCWSTR name, LPDWORD, LPDWORD r_type, LPBYTE data, LPDWORD r_size)
{
    std::u16string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::vector<Key> keys = Load();
    // Separates a key deleted since the handle was opened from a key that merely lacks the value,
    // which gives ERROR_FILE_NOT_FOUND below.
    if (!Exists(keys, path)) return ERROR_KEY_DELETED;
    Value* value = FindValue(Find(keys, path), NameOf(name));
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (r_type != nullptr) *r_type = value->type;
    return CopyData(value->data, data, r_size);
}

LONG WINAPI RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, LPCBYTE data, DWORD size)
{
    std::u16string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    // Null data is allowed only with size 0 and stores an empty value.
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    std::vector<Key> keys = Load();
    if (!Exists(keys, path)) return ERROR_KEY_DELETED;
    Key* found = Find(keys, path);
    if (found == nullptr) { // values directly under a root
        // push_back may move the whole vector, so found is taken from it afterwards.
        keys.push_back(Key { path, {} });
        found = &keys.back();
    }
    std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    if (Value* value = FindValue(found, NameOf(name))) {
        // Replacing keeps the value's place in the list and the spelling of its name from when it
        // was first set.
        value->type = type;
        value->data = bytes;
    } else {
        found->values.push_back(Value { NameOf(name), type, bytes });
    }
    return Saved(keys);
}

LONG WINAPI RegDeleteKeyW(HKEY key, LPCWSTR subkey)
{
    return DeleteKey(key, subkey, false);
}

LONG WINAPI SHDeleteKeyW(HKEY key, LPCWSTR subkey)
{
    return DeleteKey(key, subkey, true);
}

LONG WINAPI RegDeleteValueW(HKEY key, LPCWSTR name)
{
    std::u16string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::vector<Key> keys = Load();
    Key* found = Find(keys, path);
    // This also covers a key without a record, so found can be used below without another check.
    if (FindValue(found, NameOf(name)) == nullptr) return ERROR_FILE_NOT_FOUND;
    std::erase_if(
        found->values, [&](const Value& value) { return SameText(value.name, NameOf(name)); });
    return Saved(keys);
}

LONG WINAPI RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD r_name_size, LPDWORD, LPWSTR,
    LPDWORD r_class_size, PFILETIME r_last_write)
{
    std::u16string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::vector<Key> keys = Load();
    std::vector<std::u16string> names = ChildNames(keys, path);
    // The index counts in folded-name order over a list built anew for each call. Deleting a
    // subkey during an enumeration moves the later ones down: once number 0 is gone, the former
    // number 1 answers to 0.
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    if (r_class_size != nullptr) *r_class_size = 0;
    // No write times are kept, so the answer is zero.
    if (r_last_write != nullptr) *r_last_write = FILETIME { 0, 0 };
    return CopyName(names[index], name, r_name_size);
}

LONG WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD r_name_size, LPDWORD,
    LPDWORD r_type, LPBYTE data, LPDWORD r_data_size)
{
    std::u16string path = PathOf(key);
    if (path.empty()) return ERROR_INVALID_HANDLE;
    std::vector<Key> keys = Load();
    Key* found = Find(keys, path);
    if (found == nullptr || index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    // Values come in stored order, the order in which they were first set, not sorted by name.
    const Value& value = found->values[index];
    LONG status = CopyName(value.name, name, r_name_size);
    // A name buffer that is too small ends the call here, before the type, data or data size is
    // touched.
    if (status != ERROR_SUCCESS) return status;
    if (r_type != nullptr) *r_type = value.type;
    return CopyData(value.data, data, r_data_size);
}

} // extern "C"
