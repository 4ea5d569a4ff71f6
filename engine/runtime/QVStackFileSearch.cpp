// The stack search: a name is tried as a path, as its leaf, beside the
// start-up folder and the engine, along "QVPATH" and "PATH", and under
// "HOME"; a stack name that finds no open stack and no file is tried once
// more lower-cased and cleaned, as "<name>.qv" and "<name>.kes".
#include "QVStackFile.h"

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
    QVStringRef path { nullptr };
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
    r_file.path = resolved;
    return true;
}

bool TryFormat(OpenedFile& r_file, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    QVStringRef path = nullptr;
    bool made = QVStringFormatV(&path, format, arguments);
    va_end(arguments);
    if (!made) return false;
    bool opened = TryOpen(path, r_file);
    QVValueRelease(path);
    return opened;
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
    QVStringRef name = nullptr;
    QVStringRef value = nullptr;
    if (!QVStringCreateWithCString(variable, &name)) return false;
    bool found = false;
    if (QVServicesGetEnv(name, value) && value != nullptr) {
        uint32_t length = QVStringGetLength(value);
        uint32_t start = 0;
        while (!found && start <= length) {
            uint32_t end = start;
            while (end < length && QVStringGetCharAtIndex(value, end) != ';')
                ++end;
            QVStringRef element = nullptr;
            if (end > start && QVStringCopySubstring(value, QVRange { start, end - start }, &element)) {
                found = TryFormat(r_file, "%@/%@", element, leaf);
                QVValueRelease(element);
            }
            start = end + 1;
        }
    }
    if (value != nullptr) QVValueRelease(value);
    QVValueRelease(name);
    return found;
}

bool TryHome(QVStringRef leaf, OpenedFile& r_file)
{
    QVStringRef name = nullptr;
    QVStringRef home = nullptr;
    if (!QVStringCreateWithCString("HOME", &name)) return false;
    bool found = false;
    if (QVServicesGetEnv(name, home) && home != nullptr && QVStringGetLength(home) > 0) {
        QVStringRef trimmed = nullptr;
        uint32_t length = QVStringGetLength(home);
        if (QVStringGetCharAtIndex(home, length - 1) == '/') --length;
        if (QVStringCopySubstring(home, QVRange { 0, length }, &trimmed)) {
            found = TryFormat(r_file, "%@/%@", trimmed, leaf)
                || TryFormat(r_file, "%@/stacks/%@", trimmed, leaf)
                || TryFormat(r_file, "%@/components/%@", trimmed, leaf);
            QVValueRelease(trimmed);
        }
    }
    if (home != nullptr) QVValueRelease(home);
    QVValueRelease(name);
    return found;
}

bool Locate(QVStringRef name, OpenedFile& r_file)
{
    if (TryOpen(name, r_file)) return true;
    QVStringRef leaf = CopyLeaf(name);
    if (leaf == nullptr) return false;
    bool found = TryOpen(leaf, r_file);
    if (!found && s_hasEngineFolder) {
        if (s_hasStartupFolder)
            found = TryFormat(r_file, "%s/%@", s_startupFolder.c_str(), leaf);
        if (!found) found = TryFormat(r_file, "%s/%@", s_engineFolder.c_str(), leaf);
    }
    if (!found) found = TrySearchPathVariable("QVPATH", leaf, r_file);
    if (!found) found = TrySearchPathVariable("PATH", leaf, r_file);
    if (!found) found = TryHome(leaf, r_file);
    QVValueRelease(leaf);
    return found;
}

// The characters a file name made from a stack name may not keep.
constexpr char16_t kCleanedCharacters[] = u"\r\n\t *?<>/\\()[]{}|'`\"";

// The name lower-cased in English with each unsafe character made "_".
QVStringRef CopyCleanedName(QVStringRef name)
{
    QVStringRef cleaned = nullptr;
    QVLocaleRef english = nullptr;
    QVStringRef locale_name = nullptr;
    if (!QVStringCreateWithCString("en_US", &locale_name)) return nullptr;
    bool made = QVLocaleCreateWithName(locale_name, &english) && QVStringMutableCopy(name, &cleaned)
        && QVStringLowercase(cleaned, english);
    QVValueRelease(locale_name);
    if (english != nullptr) QVLocaleRelease(english);
    for (size_t index = 0; made && kCleanedCharacters[index] != 0; ++index)
        made = QVStringFindAndReplaceChar(cleaned, kCleanedCharacters[index], '_', 0);
    if (!made) {
        QVErrorReset();
        if (cleaned != nullptr) QVValueRelease(cleaned);
        return nullptr;
    }
    return cleaned;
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
        file.path != nullptr ? file.path : kQVEmptyString, name, file.stream, r_stack);
    QVLogicalFontTableClear();
    QVByteStreamClose(&file.stream);
    if (file.path != nullptr) QVValueRelease(file.path);
    return status;
}

QVStack* QVStackFileFindStackByName(QVStringRef name)
{
    if (name == nullptr || QVStringGetLength(name) == 0) return nullptr;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher != nullptr) {
        QVNameRef key = nullptr;
        if (QVNameCreate(name, &key)) {
            QVStack* open = dispatcher->FindStackByName(key);
            QVValueRelease(key);
            if (open != nullptr) return open;
        }
    }
    // FIXME: a stack's stackFiles list is consulted here once stacks answer it.
    QVStack* stack = nullptr;
    if (QVStackFileFind(name, stack) == kQVStreamStatusNormal && stack != nullptr) return stack;

    QVStringRef cleaned = CopyCleanedName(name);
    if (cleaned == nullptr) return nullptr;
    for (const char* format : { "%@.qv", "%@.kes" }) {
        QVStringRef file_name = nullptr;
        if (!QVStringFormat(&file_name, format, cleaned)) break;
        QVStreamStatus status = QVStackFileFind(file_name, stack);
        QVValueRelease(file_name);
        if (status == kQVStreamStatusNormal && stack != nullptr) break;
        stack = nullptr;
    }
    QVValueRelease(cleaned);
    return stack;
}
