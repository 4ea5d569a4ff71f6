// URL, path and library forms: local file URLs, URLs handed to the scripts'
// handlers, folder/leaf splits by the plain and the Windows rules, and
// library loading relative to the engine folder.

#include "QVUrlForms.h"

#include "QVAutoValue.h"
#include "QVDispatcher.h"
#include "QVEngineStartup.h"
#include "QVGlobals.h"
#include "QVNativeText.h"
#include "QVObject.h"
#include "QVSystemServices.h"

#include "QVExecContext.h"
#include "QVNetworkCommands.h"
#include "QVParameter.h"
#include "QVVariable.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

enum class UrlForm { File, BinaryFile, ResourceFile, Url, Invalid };

// Tests the characters after the first, which QVUtilIsUrl requires to be a letter. The parameter
// is unsigned because isalnum is undefined for negative values other than EOF.
bool IsSchemeCharacter(unsigned char character)
{
    return isalnum(character) || character == '+' || character == '-' || character == '.';
}

bool HasPrefix(QVStringRef url, const char* prefix)
{
    return QVStringBeginsWithCString(url, prefix, kQVStringCompareCaseless);
}

bool HasPrefixExact(QVStringRef path, const char* prefix)
{
    return QVStringBeginsWithCString(path, prefix, kQVStringCompareExact);
}

// Which form a URL takes. Getting needs more than the prefix; putting
// recognises the prefixes at any length.
UrlForm Classify(QVStringRef url, bool putting)
{
    uint32_t length = QVStringGetLength(url);
    // Getting a bare "file:" falls through to QVUtilIsUrl, which refuses it because nothing
    // follows the colon, so it ends as Invalid. Putting to it is still a File, with an empty path.
    // The prefixes compare without case, so "FILE:" works too.
    if (HasPrefix(url, "file:") && (putting || length > 5)) return UrlForm::File;
    if (HasPrefix(url, "binfile:") && (putting || length > 8)) return UrlForm::BinaryFile;
    if (HasPrefix(url, "resfile:") && (putting || length > 8)) return UrlForm::ResourceFile;
    return QVUtilIsUrl(url) ? UrlForm::Url : UrlForm::Invalid;
}

// The path after a prefix.
bool CopyRest(QVStringRef url, uint32_t prefix_length, QVStringRef& r_path)
{
    // The caller must have matched the prefix already, since the subtraction is unsigned.
    // "file:/a" has length 7 and prefix 5, which gives the range 5, 2 and the path "/a".
    uint32_t length = QVStringGetLength(url);
    return QVStringCopySubstring(url, QVRange { prefix_length, length - prefix_length }, &r_path);
}

void SetInvalidUrl(QVExecContext& context, QVStringRef url)
{
    QVAutoString message;
    if (QVStringFormat(message.Out(), "invalid URL: %@", url))
        context.SetResult(message);
    else
        QVErrorReset();
}

void GetFromHandler(QVExecContext& context, QVStringRef url, QVValueRef& r_value)
{
    QVParameter parameter;
    parameter.SetValue(url);
    // Nobody took "getURL": the library's own fetch does nothing on this
    // platform.
    QVNetworkSendUrlMessage(context, "getURL", &parameter);
    // A handler returns its data through this global variable, not through the message, so it is
    // read only after the message was sent. The variable keeps its own reference and the caller
    // gets another. With no value, r_value stays null and QVUtilUrlGet supplies the empty string.
    QVVariable* result = QVUtilUrlResultVariable();
    QVValueRef value = result != nullptr ? result->GetValueRef() : nullptr;
    if (value != nullptr) r_value = QVValueRetain(value);
}

void PutToHandler(QVExecContext& context, QVStringRef url, QVValueRef value)
{
    // "putURL" takes the value first, then the URL.
    QVParameter* first = new QVParameter;
    // Both parameters belong to this function. They must outlast the message, which walks the
    // chain from first to second, and are freed after it.
    QVParameter* second = new QVParameter;
    first->SetValue(value);
    second->SetValue(url);
    first->SetNext(second);
    // Nobody took "putURL": the library's own store does nothing on this
    // platform.
    QVNetworkSendUrlMessage(context, "putURL", first);
    delete second;
    delete first;
}

} // namespace

QVVariable* QVUtilUrlResultVariable()
{
    return QVGlobalVariableFind(QVNAME("QVurlresult"));
}

bool QVUtilIsUrl(QVStringRef string)
{
    // The text up to its first zero byte; text that cannot be converted is
    // no URL.
    std::string text;
    if (!QVUtilNativeText(string, text)) QVErrorReset();
    text.resize(strlen(text.c_str()));
    if (text.empty() || !isalpha(static_cast<unsigned char>(text[0]))) return false;
    size_t index = 1;
    while (index < text.size() && IsSchemeCharacter(static_cast<unsigned char>(text[index])))
        index++;
    if (index == text.size()) return true;
    return text[index] == ':' && index >= 2 && index + 1 < text.size();
}

void QVUtilUrlGet(QVExecContext& context, QVStringRef url, QVValueRef& r_value)
{
    r_value = nullptr;
    QVAutoString path;
    switch (Classify(url, false)) {
    case UrlForm::File: {
        QVStringRef text = nullptr;
        if (CopyRest(url, 5, path.Out()) && QVServicesLoadTextFile(path, text)) r_value = text;
        // A failure ("can't open file", "error reading file") is the
        // script's result; success clears it.
        context.TakeServicesResult();
        break;
    }
    case UrlForm::BinaryFile: {
        QVDataRef data = nullptr;
        if (CopyRest(url, 8, path.Out()) && QVServicesLoadBinaryFile(path, data)) r_value = data;
        context.TakeServicesResult();
        break;
    }
    case UrlForm::ResourceFile: {
        QVDataRef data = nullptr;
        if (CopyRest(url, 8, path.Out()) && QVServicesGetResourceFork(path, data)) r_value = data;
        context.TakeServicesResult();
        break;
    }
    case UrlForm::Url:
        GetFromHandler(context, url, r_value);
        break;
    case UrlForm::Invalid:
        SetInvalidUrl(context, url);
        break;
    }
    // Errors left pending by any branch are dropped here: the script learns of a failure from the
    // result, not from a thrown error.
    QVErrorReset();
    // Whatever failed above, the caller receives a value with a reference of its own to release.
    if (r_value == nullptr) r_value = QVValueRetain(kQVEmptyString);
}

void QVUtilUrlPut(QVExecContext& context, QVStringRef url, QVValueRef value)
{
    QVAutoString path;
    UrlForm form = Classify(url, true);
    switch (form) {
    case UrlForm::File: {
        QVAutoString text;
        // The value is converted before the save is called, so one that cannot become a string
        // leaves the file alone.
        if (CopyRest(url, 5, path.Out()) && context.ConvertToString(value, text.Out()))
            QVServicesSaveTextFile(path, text);
        context.TakeServicesResult();
        break;
    }
    // "binfile:" and "resfile:" are both 8 characters long, so one copy of the rest and one
    // conversion serve both forms.
    case UrlForm::BinaryFile:
    case UrlForm::ResourceFile: {
        QVAutoData data;
        if (CopyRest(url, 8, path.Out()) && context.ConvertToData(value, data.Out())) {
            if (form == UrlForm::BinaryFile)
                QVServicesSaveBinaryFile(path, data);
            else
                QVServicesSetResourceFork(path, data);
        }
        context.TakeServicesResult();
        break;
    }
    case UrlForm::Url:
        PutToHandler(context, url, value);
        break;
    case UrlForm::Invalid:
        SetInvalidUrl(context, url);
        break;
    }
    QVErrorReset();
}

namespace {

// The folder's end and the leaf's start in a path, by the plain rules.
void SplitPlain(const std::u16string& path, size_t& r_folder_end, size_t& r_leaf_start)
{
    // "/a/b" splits into "/a" and "b", and "a/" into "a" and an empty leaf. Without a slash the
    // folder is empty and the whole path is the leaf.
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos) {
        r_folder_end = 0;
        r_leaf_start = 0;
        return;
    }
    r_leaf_start = slash + 1;
    // A slash at the start is the root and stays in the folder, so "/a" gives "/" and "a".
    // Elsewhere the separator belongs to neither part, and the loop drops repeated ones: "a//b"
    // gives "a" and "b".
    r_folder_end = slash == 0 ? 1 : slash;
    while (r_folder_end > 1 && path[r_folder_end - 1] == u'/')
        r_folder_end--;
}

// The Windows rules: "//server/share" roots and drive roots stay whole.
void SplitWindows(const std::u16string& path, size_t& r_folder_end, size_t& r_leaf_start)
{
    size_t slash = path.rfind(u'/');
    size_t last = slash == std::u16string::npos ? 0 : slash;
    if (path.size() >= 2 && path[0] == u'/' && path[1] == u'/') {
        size_t after_server = path.find(u'/', 2);
        size_t after_share = after_server == std::u16string::npos
            ? after_server
            : path.find(u'/', after_server + 1);
        // With nothing after the share, as in "//srv/share" or "//srv", the whole path is the
        // folder and the leaf is empty.
        if (after_share == std::u16string::npos) {
            r_folder_end = path.size();
            r_leaf_start = path.size();
            return;
        }
        size_t root = after_share;
        // In "//srv/share/dir/f" the root ends at 11 and the last slash is at 15, giving
        // "//srv/share/dir" and "f". In "//srv/share/f" both are 11, giving "//srv/share" and "f".
        if (last >= root) {
            r_folder_end = last;
            r_leaf_start = last + 1;
        } else {
            r_folder_end = root;
            r_leaf_start = root + 1;
        }
        // Trimming stops at the root's end, so extra slashes go but the share name is never cut.
        while (r_folder_end > root && path[r_folder_end - 1] == u'/')
            r_folder_end--;
        return;
    }
    if (path.size() >= 2 && path[1] == u':') {
        // A drive with no slash keeps only its two characters as the folder: "c:f" gives "c:" and
        // "f".
        if (slash == std::u16string::npos) {
            r_folder_end = 2;
            r_leaf_start = 2;
            return;
        }
        r_leaf_start = last + 1;
        // A slash right after the colon is part of the drive root, so "c:/f" gives "c:/" and "f",
        // while "c:/d/f" gives "c:/d" and "f". The loop below stops at 3 for the same reason.
        r_folder_end = last == 2 ? 3 : last;
        while (r_folder_end > 3 && path[r_folder_end - 1] == u'/')
            r_folder_end--;
        return;
    }
    SplitPlain(path, r_folder_end, r_leaf_start);
}

// Either output may be null when the caller does not want that part. Only "/" separates, under
// both sets of rules; a backslash is an ordinary character.
bool Split(QVStringRef path, bool windows, QVStringRef* r_folder, QVStringRef* r_leaf)
{
    uint32_t length = QVStringGetLength(path);
    // The offsets found in this copy are used directly as ranges in the original string, so it
    // must hold the same code units, one for one.
    std::u16string text(length, u'\0');
    if (length > 0) QVStringGetChars(path, 0, length, reinterpret_cast<QVChar*>(text.data()));
    size_t folder_end = 0;
    size_t leaf_start = 0;
    if (windows)
        SplitWindows(text, folder_end, leaf_start);
    else
        SplitPlain(text, folder_end, leaf_start);
    // The folder is held here until the leaf is copied too. If the leaf fails, the folder is
    // released and the caller's r_folder is left untouched.
    QVStringRef folder = nullptr;
    if (r_folder != nullptr
        && !QVStringCopySubstring(path, QVRange { 0, static_cast<uint32_t>(folder_end) }, &folder))
        return false;
    if (r_leaf != nullptr
        && !QVStringCopySubstring(path,
            QVRange {
                static_cast<uint32_t>(leaf_start), length - static_cast<uint32_t>(leaf_start) },
            r_leaf)) {
        if (folder != nullptr) QVValueRelease(folder);
        return false;
    }
    if (r_folder != nullptr) *r_folder = folder;
    return true;
}

} // namespace

bool QVUtilPathSplitPlain(QVStringRef path, QVStringRef* r_folder, QVStringRef* r_leaf)
{
    return Split(path, false, r_folder, r_leaf);
}

bool QVUtilPathSplitNative(QVStringRef path, QVStringRef* r_folder, QVStringRef* r_leaf)
{
    return Split(path, true, r_folder, r_leaf);
}

bool QVUtilLibraryResolvePath(QVStringRef path, QVStringRef& r_path)
{
    // Any path that does not begin with "./" comes back as it is, with a new reference, and
    // neither the mappings nor the engine folder are consulted.
    if (!HasPrefixExact(path, "./")) {
        r_path = static_cast<QVStringRef>(QVValueRetain(path));
        return true;
    }
    QVAutoString name;
    QVAutoString mapped;
    if (!CopyRest(path, 2, name.Out())) return false;
    // This borrows from path, mapped or relative without a reference of its own, so those holders
    // must live until the final resolve.
    QVStringRef chosen = path;
    QVDispatcher* dispatcher = QVDispatcherGet();
    if (dispatcher != nullptr && dispatcher->LookupLibraryMapping(name, mapped.Out()))
        chosen = mapped;
    QVAutoString relative;
    // Tested again because a mapping may itself begin with "./"; an unmapped path always does.
    // With the engine folder "/app", "./x" becomes "/app/./x" before it is resolved, while a
    // mapping to "/opt/x" skips the folder.
    if (HasPrefixExact(chosen, "./")) {
        QVStringRef folder = QVEngineGetFolder();
        if (!QVStringFormat(
                relative.Out(), "%@/%@", folder != nullptr ? folder : kQVEmptyString, chosen))
            return false;
        chosen = relative;
    }
    return QVServicesResolvePath(chosen, r_path);
}

namespace {

// Failure is reported by null alone and the pending error is cleared, so that a caller can go on
// to try another path.
QVValueRef LoadLibraryQuietly(QVStringRef path)
{
    QVSLibraryRef library = nullptr;
    if (!QVSLibraryCreateWithPath(path, &library)) {
        QVErrorReset();
        return nullptr;
    }
    return library;
}

} // namespace

QVValueRef QVUtilLibraryLoad(QVStringRef path)
{
    QVAutoString resolved;
    if (!QVUtilLibraryResolvePath(path, resolved.Out())) {
        QVErrorReset();
        return nullptr;
    }
    // Only the leaf is searched for a dot, so one in a folder name does not count: "/app.d/x" is
    // loaded as "/app.d/x.dll". Any dot in the leaf, as in "x.1", means the path is used
    // unchanged.
    QVAutoString leaf;
    if (!QVUtilPathSplitPlain(resolved, nullptr, leaf.Out())) {
        QVErrorReset();
        return nullptr;
    }
    uint32_t dot = 0;
    if (QVStringFirstIndexOfChar(leaf, '.', 0, kQVStringCompareExact, &dot))
        return LoadLibraryQuietly(resolved);
    QVAutoString with_extension;
    if (!QVStringFormat(with_extension.Out(), "%@.%s", resolved.Get(), "dll")) {
        QVErrorReset();
        return nullptr;
    }
    return LoadLibraryQuietly(with_extension);
}

QVValueRef QVUtilLibraryLoadCString(const char* name)
{
    QVAutoString path;
    if (!QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name),
            static_cast<uint32_t>(strlen(name)), kQVStringEncodingUTF8, false, path.Out())) {
        QVErrorReset();
        return nullptr;
    }
    // The name is tried as given first. Only when that fails is it tried as "./name", which brings
    // in the library mappings and the engine folder.
    QVValueRef library = QVUtilLibraryLoad(path);
    if (library != nullptr) return library;
    QVAutoString relative;
    if (!QVStringFormat(relative.Out(), "./%@", path.Get())) {
        QVErrorReset();
        return nullptr;
    }
    return QVUtilLibraryLoad(relative);
}

// Gives back the reference a load returned; null is accepted, so the result of a failed load can
// be passed in.
void QVUtilLibraryUnload(QVValueRef library)
{
    if (library != nullptr) QVValueRelease(library);
}

void* QVUtilLibraryLookupSymbol(QVValueRef library, QVStringRef name)
{
    return library != nullptr ? QVSLibraryLookupSymbol(library, name) : nullptr;
}

void* QVUtilLibraryLookupSymbolCString(QVValueRef library, const char* name)
{
    QVAutoString symbol;
    // The library is tested first, so no symbol string is created without one. The name itself
    // must not be null, since its length is taken.
    if (library == nullptr
        || !QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name),
            static_cast<uint32_t>(strlen(name)), kQVStringEncodingUTF8, false, symbol.Out())) {
        QVErrorReset();
        return nullptr;
    }
    return QVSLibraryLookupSymbol(library, symbol);
}

char* QVUtilLibraryCopyPath(QVValueRef library)
{
    QVAutoString path;
    char* text = nullptr;
    // The steps run in order and stop at the first failure, so text is returned only when all
    // succeeded. The characters then pass to the caller, independent of the path string released
    // here.
    if (library == nullptr || !QVSLibraryCopyNativePath(library, path.Out())
        || !QVStringConvertToUTF8String(path, &text)) {
        QVErrorReset();
        return nullptr;
    }
    return text;
}
