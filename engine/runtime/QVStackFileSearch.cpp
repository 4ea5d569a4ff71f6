// The stack search: a name is tried as a path, as its leaf, beside the
// start-up folder and the engine, along "QVPATH" and "PATH", and under
// "HOME"; a stack name that finds no open stack and no file is tried once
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
    // FIXME: a stack's stackFiles list is consulted here once stacks answer it.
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
