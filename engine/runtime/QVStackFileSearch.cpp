// The stack search: a name is tried as a path, as its leaf, beside the
// start-up folder and the engine, along "QVPATH" and "PATH", and under
// "HOME"; a stack name that finds no open stack is looked up in the open
// stacks' stackFiles lists, and one that finds no file either is tried once
// more lower-cased and cleaned, as "<name>.qv" and "<name>.kes".
#include "QVStackFile.h"

#include "QVAutoValue.h"
#include "QVDispatcher.h"
#include "QVLogicalFontTable.h"
#include "QVSystemServices.h"

#include "QVStack.h"

#include "QVError.h"
#include "QVLocale.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stdarg.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string s_startupFolder;
bool s_hasStartupFolder = false;
std::string s_engineFolder;
bool s_hasEngineFolder = false;

// A found file: its stream and resolved path.
struct OpenedFile {
    QVByteStream* stream { nullptr };
    QVAutoString path;
};

bool TryOpen(QVStringRef path, OpenedFile& r_file)
{
    if (path == nullptr || QVStringGetLength(path) == 0) return false;
    QVByteStream* stream
        = QVByteStreamOpenFile(path, kQVOpenModeRead, QVFileMapping::Off, QVOpenTarget::File, 0);
    if (stream == nullptr) return false;
    QVStringRef resolved = nullptr;
    if (!QVServicesResolvePath(path, resolved)) {
        QVErrorReset();
        resolved = nullptr;
    }
    r_file.stream = stream;
    r_file.path.Reset(resolved);
    return true;
}

bool TryFormat(OpenedFile& r_file, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QVAutoString path;
    bool made = QVStringFormatV(path.Out(), format, arguments);
    va_end(arguments);
    return made && TryOpen(path, r_file);
}

// The part after the last "/", or the whole name.
QVStringRef CopyLeaf(QVStringRef name)
{
    uint32_t length = QVStringGetLength(name);
    uint32_t start = 0;
    for (uint32_t index = length; index > 0; --index) {
        if (QVStringGetCharAtIndex(name, index - 1) == '/') {
            start = index;
            break;
        }
    }
    QVStringRef leaf = nullptr;
    if (!QVStringCopySubstring(name, QVRange { start, length - start }, &leaf)) return nullptr;
    return leaf;
}

bool TrySearchPathVariable(const char* variable, QVStringRef leaf, OpenedFile& r_file)
{
    QVAutoString name;
    QVAutoString value;
    if (!QVStringCreateWithCString(variable, name.Out())) return false;
    bool found = false;
    if (QVServicesGetEnv(name, value.Out()) && value != nullptr) {
        uint32_t length = QVStringGetLength(value);
        uint32_t start = 0;
        while (!found && start <= length) {
            uint32_t end = start;
            while (end < length && QVStringGetCharAtIndex(value, end) != ';')
                ++end;
            QVAutoString element;
            if (end > start
                && QVStringCopySubstring(value, QVRange { start, end - start }, element.Out()))
                found = TryFormat(r_file, "%@/%@", element.Get(), leaf);
            start = end + 1;
        }
    }
    return found;
}

bool TryHome(QVStringRef leaf, OpenedFile& r_file)
{
    QVAutoString name;
    QVAutoString home;
    if (!QVStringCreateWithCString("HOME", name.Out())) return false;
    bool found = false;
    if (QVServicesGetEnv(name, home.Out()) && home != nullptr && QVStringGetLength(home) > 0) {
        QVAutoString trimmed;
        uint32_t length = QVStringGetLength(home);
        if (QVStringGetCharAtIndex(home, length - 1) == '/') --length;
        if (QVStringCopySubstring(home, QVRange { 0, length }, trimmed.Out()))
            found = TryFormat(r_file, "%@/%@", trimmed.Get(), leaf)
                || TryFormat(r_file, "%@/stacks/%@", trimmed.Get(), leaf)
                || TryFormat(r_file, "%@/components/%@", trimmed.Get(), leaf);
    }
    return found;
}

bool Locate(QVStringRef name, OpenedFile& r_file)
{
    if (TryOpen(name, r_file)) return true;
    QVAutoString leaf(CopyLeaf(name));
    if (leaf == nullptr) return false;
    bool found = TryOpen(leaf, r_file);
    if (!found && s_hasEngineFolder) {
        if (s_hasStartupFolder)
            found = TryFormat(r_file, "%s/%@", s_startupFolder.c_str(), leaf.Get());
        if (!found) found = TryFormat(r_file, "%s/%@", s_engineFolder.c_str(), leaf.Get());
    }
    if (!found) found = TrySearchPathVariable("QVPATH", leaf, r_file);
    if (!found) found = TrySearchPathVariable("PATH", leaf, r_file);
    if (!found) found = TryHome(leaf, r_file);
    return found;
}

// The characters a file name made from a stack name may not keep.
constexpr char16_t kCleanedCharacters[] = u"\r\n\t *?<>/\\()[]{}|'`\"";

// The name lower-cased in English with each unsafe character made "_".
QVStringRef CopyCleanedName(QVStringRef name)
{
    QVAutoString cleaned;
    QVLocaleRef english = nullptr;
    QVAutoString locale_name;
    if (!QVStringCreateWithCString("en_US", locale_name.Out())) return nullptr;
    bool made = QVLocaleCreateWithName(locale_name, &english)
        && QVStringMutableCopy(name, cleaned.Out()) && QVStringLowercase(cleaned, english);
    if (english != nullptr) QVLocaleRelease(english);
    for (size_t index = 0; made && kCleanedCharacters[index] != 0; ++index)
        made = QVStringFindAndReplaceChar(cleaned, kCleanedCharacters[index], '_', 0);
    if (!made) {
        QVErrorReset();
        return nullptr;
    }
    return cleaned.Take();
}

// Whether the path is absolute: it begins with "/" or with a drive letter
// and ":".
bool IsAbsolutePath(QVStringRef path)
{
    uint32_t length = QVStringGetLength(path);
    return (length > 0 && QVStringGetCharAtIndex(path, 0) == '/')
        || (length > 1 && QVStringGetCharAtIndex(path, 1) == ':');
}

// The file the stack's stackFiles list gives for the name: the path of the
// first entry of that name (caseless), a relative one taken from the folder
// of the stack's own file. Null when no entry has the name.
QVStringRef CopyStackFilePath(const QVStack& stack, QVStringRef name)
{
    const QVStackFileEntry* entries = stack.GetStackFiles();
    const QVStackFileEntry* entry = nullptr;
    for (uint32_t index = 0; entries != nullptr && index < stack.GetStackFileCount(); index++) {
        if (entries[index].name == nullptr || entries[index].path == nullptr) continue;
        if (!QVStringIsEqualTo(entries[index].name, name, kQVStringCompareCaseless)) continue;
        entry = &entries[index];
        break;
    }
    if (entry == nullptr || QVStringGetLength(entry->path) == 0) return nullptr;
    QVStringRef file_name = stack.GetFileName();
    uint32_t folder_length = 0;
    for (uint32_t index = file_name != nullptr ? QVStringGetLength(file_name) : 0; index > 0; index--) {
        if (QVStringGetCharAtIndex(file_name, index - 1) != '/') continue;
        folder_length = index;
        break;
    }
    QVStringRef path = nullptr;
    if (folder_length == 0 || IsAbsolutePath(entry->path))
        return QVStringCopy(entry->path, &path) ? path : nullptr;
    QVAutoString folder;
    if (!QVStringCopySubstring(file_name, QVRange { 0, folder_length }, folder.Out())) return nullptr;
    return QVStringFormat(&path, "%@%@", folder.Get(), entry->path) ? path : nullptr;
}

// The stack of that name in the family of a stack just loaded, else the
// loaded stack itself.
QVStack* StackOfFamily(QVStack* loaded, QVStringRef name)
{
    QVAutoName key;
    if (!QVNameCreate(name, key.Out())) return loaded;
    if (loaded->HasName(key)) return loaded;
    QVListNode* ring = loaded->SubstacksRing();
    QVListNode* node = ring;
    QVStack* found = nullptr;
    while (node != nullptr && found == nullptr) {
        auto* substack = static_cast<QVStack*>(static_cast<QVObject*>(node));
        if (substack->HasName(key)) found = substack;
        node = node->GetNext();
        if (node == ring) break;
    }
    return found != nullptr ? found : loaded;
}

// The name looked for and the files the open stacks' lists give for it.
struct StackFilesSearch {
    QVStringRef name;
    std::vector<QVAutoString> paths;
};

bool CollectStackFilePath(QVStack* stack, void* context)
{
    auto* search = static_cast<StackFilesSearch*>(context);
    QVAutoString path(CopyStackFilePath(*stack, search->name));
    if (path != nullptr) search->paths.push_back(std::move(path));
    return true;
}

// A stack loaded from the file that an open stack's stackFiles list gives
// for the name, trying the open stacks in the dispatcher's order.
QVStack* FindInStackFiles(QVDispatcher& dispatcher, QVStringRef name)
{
    // The paths are gathered first: a load adds to the stacks walked.
    StackFilesSearch search;
    search.name = name;
    dispatcher.ForEachStackAndSubstack(CollectStackFilePath, &search);
    for (const QVAutoString& path : search.paths) {
        QVStack* loaded = nullptr;
        if (QVStackFileFind(path, loaded) == kQVStreamStatusNormal && loaded != nullptr)
            return StackOfFamily(loaded, name);
    }
    return nullptr;
}

} // namespace

void QVStackFileSetSearchFolders(const char* startup_folder, const char* engine_folder)
{
    s_hasStartupFolder = startup_folder != nullptr && *startup_folder != 0;
    s_startupFolder = s_hasStartupFolder ? startup_folder : "";
    s_hasEngineFolder = engine_folder != nullptr;
    s_engineFolder = s_hasEngineFolder ? engine_folder : "";
}

QVStreamStatus QVStackFileFind(QVStringRef name, QVStack*& r_stack)
{
    r_stack = nullptr;
    OpenedFile file;
    if (name == nullptr || !Locate(name, file)) return kQVStreamStatusError;
    QVStreamStatus status = QVStackFileLoad(
        file.path != nullptr ? file.path.Get() : kQVEmptyString, name, file.stream, r_stack);
    QVLogicalFontTableClear();
    QVByteStreamClose(&file.stream);
    return status;
}

QVStack* QVStackFileFindStackByName(QVStringRef name)
{
    if (name == nullptr || QVStringGetLength(name) == 0) return nullptr;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher != nullptr) {
        QVAutoName key;
        if (QVNameCreate(name, key.Out())) {
            QVStack* open = dispatcher->FindStackByName(key);
            if (open != nullptr) return open;
        }
    }
    if (dispatcher != nullptr) {
        QVStack* listed = FindInStackFiles(*dispatcher, name);
        if (listed != nullptr) return listed;
    }
    QVStack* stack = nullptr;
    if (QVStackFileFind(name, stack) == kQVStreamStatusNormal && stack != nullptr) return stack;

    QVAutoString cleaned(CopyCleanedName(name));
    if (cleaned == nullptr) return nullptr;
    for (const char* format : { "%@.qv", "%@.kes" }) {
        QVAutoString file_name;
        if (!QVStringFormat(file_name.Out(), format, cleaned.Get())) break;
        if (QVStackFileFind(file_name, stack) == kQVStreamStatusNormal && stack != nullptr) break;
        stack = nullptr;
    }
    return stack;
}
