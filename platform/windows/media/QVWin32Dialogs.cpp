// The file and folder dialogs over the shell's item dialogs, their
// filters, and the colour chooser.

#include "QVWin32Dialogs.h"

#include "QVDialogReplies.h"
#include "QVModeHooks.h"
#include "QVNativeText.h"
#include "QVSystemDialogs.h"

#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVString.h"
#include "QVValue.h"

#include <QVWin32Testing.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <cstdio>

namespace {

// Each entry packs 8-bit channels as a COLORREF. The array lives as long as the process and is
// shared: the colour chooser edits it in place, and the getter and setter below read and fill the
// same sixteen slots, which begin as black.
COLORREF s_custom_colors[16] = {};

// Gives at least one part: an empty text gives one empty part, and "a,,b" gives "a", "" and "b".
// Callers rely on this when they read the first part without a size check and take a single empty
// part to mean nothing was given.
void Split(const std::u16string& text, char16_t separator, std::vector<std::u16string>& r_parts)
{
    r_parts.clear();
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        // With no separator left the count is npos, which takes the rest of the text; otherwise it
        // is the distance to the separator.
        r_parts.push_back(text.substr(start, at == std::u16string::npos ? at : at - start));
        if (at == std::u16string::npos) break;
        start = at + 1;
    }
}

// A null string reads as empty, so callers can pass optional arguments straight through.
std::u16string Units(QVStringRef string)
{
    if (string == nullptr) return std::u16string();
    std::u16string units(QVStringGetLength(string), u'\0');
    QVStringGetChars(string, 0, uint32_t(units.size()), units.data());
    return units;
}

// On success the caller holds the new string and has to release it, either through a QVAutoString
// or by hand.
bool MakeString(const std::u16string& units, QVStringRef& r_string)
{
    return QVStringCreateWithChars(units.data(), uint32_t(units.size()), &r_string);
}

// The folder (native form; empty for none) and name a file dialog opens
// with, from the initial path (engine form).
void InitialFolderAndName(QVStringRef initial, bool save, std::u16string& r_folder, std::u16string& r_name)
{
    r_folder.clear();
    r_name.clear();
    if (initial == nullptr || QVStringIsEmpty(initial)) return;
    std::u16string slashed = Units(initial);
    // Backslashes become slashes before the path is normalized, so an initial path may come in
    // either form and the search for the last slash below finds it.
    for (char16_t& unit : slashed)
        if (unit == u'\\') unit = u'/';
    QVAutoString given, path;
    // A path that cannot be normalized leaves both results empty, and the dialog then opens
    // without a folder or name set here.
    if (!MakeString(slashed, given.Out()) || !QVUtilPathNormalize(given.Get(), path.Out())) return;
    std::u16string text = Units(path.Get());
    auto is_folder = [](const std::u16string& candidate) {
        QVAutoString folder;
        return MakeString(candidate, folder.Out()) && QVServicesFileOrFolderExists(folder.Get(), true);
    };
    std::u16string folder;
    size_t slash = text.rfind(u'/');
    // The whole path is tried as a folder first, so a save dialog given an existing folder opens
    // in it and offers no name.
    if (is_folder(text)) {
        folder = text;
    } else if (save && slash == std::u16string::npos) {
        // A bare name such as "report.txt" is offered as the file name when saving. When opening
        // it matches no branch, so the folder stays empty and the name is dropped.
        r_name = text;
    } else if (slash != std::u16string::npos) {
        // Saving with "C:/work/report.txt" offers "report.txt" and opens in "C:/work". If that
        // folder does not exist the name is still offered, but the folder is left to the fallback
        // below.
        if (save) r_name = text.substr(slash + 1);
        if (is_folder(text.substr(0, slash))) folder = text.substr(0, slash);
    }
    // An empty folder resolves to the current one.
    QVAutoString unresolved, resolved, native;
    if (MakeString(folder, unresolved.Out()) && QVServicesResolvePath(unresolved.Get(), resolved.Out())
        && QVServicesPathToNative(resolved.Get(), native.Out()))
        r_folder = Units(native.Get());
}

// The description and pattern pairs of a filter.
std::vector<std::pair<std::u16string, std::u16string>> FilterPairs(const std::u16string& filter)
{
    // For "Text", NUL, "*.txt", NUL, NUL the name ends at 4 and the pattern at 10, so the next
    // search starts at 11, finds a NUL there at once and stops. An empty description therefore
    // ends the list, and a pair cut off before its closing NUL is dropped.
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    size_t start = 0;
    for (;;) {
        size_t name_end = filter.find(u'\0', start);
        if (name_end == std::u16string::npos || name_end == start) break;
        size_t spec_end = filter.find(u'\0', name_end + 1);
        if (spec_end == std::u16string::npos) break;
        pairs.emplace_back(filter.substr(start, name_end - start), filter.substr(name_end + 1, spec_end - name_end - 1));
        start = spec_end + 1;
    }
    return pairs;
}

// Appends the item's file-system path in engine form, after a line feed
// unless it is the first.
HRESULT AppendItemPath(IShellItem* item, std::u16string& x_paths)
{
    // The shell allocates the name and the caller must give it back with CoTaskMemFree.
    LPWSTR name = nullptr;
    HRESULT result = item->GetDisplayName(SIGDN_FILESYSPATH, &name);
    if (FAILED(result)) return result;
    QVAutoString native, path;
    bool made = MakeString(std::u16string(name), native.Out())
        && QVServicesPathFromNative(native.Get(), path.Out());
    // Freed before the outcome is looked at, so both ways out release it; the conversion above
    // worked on its own copy.
    CoTaskMemFree(name);
    if (!made) return E_OUTOFMEMORY;
    if (!x_paths.empty()) x_paths += u'\n';
    x_paths += Units(path.Get());
    return S_OK;
}

// Runs the shell's item dialog: the chosen paths (engine form) and the
// chosen type's index (1-based, 0 for a folder).
HRESULT RunFileDialog(const std::u16string& filter, QVStringRef prompt, QVStringRef initial, uint32_t flags,
    std::u16string& r_paths, uint32_t& r_index)
{
    r_paths.clear();
    r_index = 0;
    bool save = (flags & kQVWin32FileDialogSave) != 0;
    bool folder_only = (flags & kQVWin32FileDialogFolder) != 0;
    // Holds either a save or an open dialog through their common base. The open form is cast back
    // further down, in the branch where save is false, because several results can be had from
    // that interface alone.
    IFileDialog* dialog = nullptr;
    HRESULT result = save ? CoCreateInstance(&CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                &IID_IFileSaveDialog, reinterpret_cast<void**>(&dialog))
                          : CoCreateInstance(&CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                &IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
    if (FAILED(result)) return result;
    // Released on every way out.
    struct Held {
        IFileDialog* dialog;
        ~Held() { dialog->Release(); }
    } held { dialog };
    // Forcing file-system items matters to AppendItemPath, which asks each item for a file-system
    // path and fails for one that has none. The no-change flag keeps the dialog from moving the
    // process's current folder.
    FILEOPENDIALOGOPTIONS options = FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
    if ((flags & kQVWin32FileDialogPlural) != 0) options |= FOS_ALLOWMULTISELECT;
    if (save) options |= FOS_OVERWRITEPROMPT;
    options |= folder_only ? FOS_PICKFOLDERS : FOS_FILEMUSTEXIST;
    if (FAILED(result = dialog->SetOptions(options))) return result;
    std::u16string folder, name;
    InitialFolderAndName(initial, save, folder, name);
    if (!folder.empty()) {
        IShellItem* item = nullptr;
        result = SHCreateItemFromParsingName(folder.c_str(), nullptr, &IID_IShellItem, reinterpret_cast<void**>(&item));
        if (FAILED(result)) return result;
        result = dialog->SetFolder(item);
        // Our reference to the item goes whether or not the folder was accepted, so it has to be
        // dropped before the result is tested.
        item->Release();
        if (FAILED(result)) return result;
    }
    if (!name.empty() && FAILED(result = dialog->SetFileName(name.c_str()))) return result;
    auto pairs = FilterPairs(filter);
    if (!pairs.empty() && !folder_only) {
        // The specs point into the strings held by the pairs, so the pairs must stay alive and
        // unchanged until the types are set. The loop binds by reference for the same reason:
        // copies would be gone after each turn.
        std::vector<COMDLG_FILTERSPEC> specs;
        for (const auto& [description, pattern] : pairs)
            specs.push_back({ description.c_str(), pattern.c_str() });
        if (FAILED(result = dialog->SetFileTypes(UINT(specs.size()), specs.data()))) return result;
        // Type indexes count from 1, as they do in QVWin32FilterDescription.
        if (FAILED(result = dialog->SetFileTypeIndex(1))) return result;
    }
    dialog->SetTitle(Units(prompt).c_str());
    // A cancel comes back from the shell as a failure code, so it leaves here like an error and
    // FinishFileDialog needs no separate case for it.
    if (FAILED(result = dialog->Show(reinterpret_cast<HWND>(QVModeGetParentWindow())))) return result;
    if (save) {
        IShellItem* item = nullptr;
        if (FAILED(result = dialog->GetResult(&item))) return result;
        result = AppendItemPath(item, r_paths);
        item->Release();
    } else {
        IShellItemArray* items = nullptr;
        if (FAILED(result = static_cast<IFileOpenDialog*>(dialog)->GetResults(&items))) return result;
        DWORD count = 0;
        result = items->GetCount(&count);
        // The first failure ends the loop with its code kept in the result. The array is released
        // after the loop and the code tested after that, so a failed item does not leak the array.
        for (DWORD index = 0; SUCCEEDED(result) && index < count; index++) {
            IShellItem* item = nullptr;
            if (SUCCEEDED(result = items->GetItemAt(index, &item))) {
                result = AppendItemPath(item, r_paths);
                item->Release();
            }
        }
        items->Release();
    }
    if (FAILED(result)) return result;
    // A folder dialog is given no types, so its index stays 0, for which the description lookup
    // answers with an empty string.
    if (!folder_only) {
        UINT index = 0;
        if (FAILED(result = dialog->GetFileTypeIndex(&index))) return result;
        r_index = index;
    }
    return S_OK;
}

// The common end of the file and folder dialogs: the mode's hook is asked first, then the shell's
// dialog is run, and its outcome is turned into the paths, the result text and the number
// returned.
uint32_t FinishFileDialog(const std::u16string& filter, QVStringRef prompt, QVStringRef initial, uint32_t flags,
    QVStringRef& r_paths, QVStringRef& r_result)
{
    r_paths = nullptr;
    r_result = nullptr;
    // The build mode may answer the dialog itself; this one never does.
    QVStringRef answered = nullptr;
    if ((flags & kQVWin32FileDialogFolder) != 0)
        QVModeFolderDialogHook(nullptr, prompt, initial, flags, answered);
    else
        QVModeFileDialogHook(nullptr, prompt, nullptr, initial, flags, answered);
    // The hook's string is passed on to the caller as the paths, with no result text and 0 for
    // success.
    if (answered != nullptr) {
        r_paths = answered;
        return 0;
    }
    std::u16string paths;
    uint32_t index = 0;
    HRESULT result = RunFileDialog(filter, prompt, initial, flags, paths, index);
    // Paths that were chosen but cannot be made into a string fall through to the cancel branch,
    // which then reports out of memory since the dialog's own result was a success.
    if (SUCCEEDED(result) && MakeString(paths, r_paths)) {
        // Without the type-name flag a success leaves the result text null.
        if ((flags & kQVWin32FileDialogTypeName) != 0) MakeString(QVWin32FilterDescription(filter, index), r_result);
        return 0;
    }
    QVStringCreateWithCString("Cancel", &r_result);
    return FAILED(result) ? uint32_t(result) : uint32_t(E_OUTOFMEMORY);
}

// Copies the entries into plain strings, one for each type and in the same order, so that a type's
// index still matches its entry when none is skipped.
std::vector<std::u16string> Entries(const QVStringRef* types, uint32_t count)
{
    std::vector<std::u16string> entries;
    for (uint32_t index = 0; index < count; index++)
        entries.push_back(Units(types[index]));
    return entries;
}

// The headless file dialog: the next reply's paths, else a cancel.
BOOL AnswerFileFromReplies(const QVWin32FileDialogRecord*, LPCWSTR* r_paths, UINT* r_type_index)
{
    // Static because the caller gets a pointer into it that must outlive this call. The next reply
    // overwrites it.
    static std::u16string s_paths;
    QVStringRef reply = nullptr;
    if (!QVDialogRepliesTake(reply)) {
        fprintf(stderr, "file dialog: no reply queued, cancelled\n");
        return FALSE;
    }
    std::u16string text = Units(reply);
    // The reply is ours once taken; its text has been copied, so it can go before the parsing.
    QVValueRelease(reply);
    std::vector<std::u16string> lines;
    Split(text, u'\n', lines);
    size_t first = 0;
    // For "2", line feed, "C:/a.txt" the type index becomes 2 and one path remains. At most five
    // digits are accepted, so the number is at most 99999 and the conversion cannot overflow. A
    // reply of digits alone is read as an index without paths, hence a cancel.
    if (!lines.empty() && !lines[0].empty()
        && lines[0].find_first_not_of(u"0123456789") == std::u16string::npos && lines[0].size() < 6) {
        *r_type_index = UINT(std::stoul(std::string(lines[0].begin(), lines[0].end())));
        first = 1;
    }
    s_paths.clear();
    for (size_t index = first; index < lines.size(); index++) {
        // Blank lines are skipped because an empty entry would read as the end of the list, which
        // is closed by a second NUL.
        if (lines[index].empty()) continue;
        s_paths += lines[index];
        s_paths += u'\0';
    }
    if (s_paths.empty()) return FALSE; // an empty reply is a cancel
    s_paths += u'\0';
    *r_paths = s_paths.c_str();
    return TRUE;
}

// The headless chooser: the next reply as "r,g,b", else a cancel.
BOOL AnswerFromReplies(COLORREF, COLORREF*, COLORREF* r_chosen)
{
    QVStringRef reply = nullptr;
    if (!QVDialogRepliesTake(reply)) {
        fprintf(stderr, "color dialog: no reply queued, cancelled\n");
        return FALSE;
    }
    std::string text;
    QVUtilNativeText(reply, text);
    QVValueRelease(reply);
    unsigned red = 0, green = 0, blue = 0;
    char rest = 0;
    // The trailing character is read to catch leftovers: "10,20,30" converts three fields and
    // passes, while "10,20,30x" converts four and is refused. The chosen colour is left untouched
    // on a refusal.
    if (sscanf(text.c_str(), "%u,%u,%u%c", &red, &green, &blue, &rest) != 3 || red > 255
        || green > 255 || blue > 255)
        return FALSE; // an empty or other reply is a cancel
    *r_chosen = RGB(red, green, blue);
    return TRUE;
}

} // namespace

std::u16string QVWin32FilterFromTypes(const std::u16string* list)
{
    // The length is spelled out because a string built from the bare literal would stop at the
    // first NUL.
    if (list == nullptr || list->empty()) return std::u16string(u"All Files (*.*)\0*.*\0\0", 22);
    std::u16string filter = *list;
    // Without a separator the text is one pattern and is doubled to serve as its own description:
    // "*.txt" gives "*.txt", NUL, "*.txt", NUL, NUL.
    if (filter.find(u'\n') == std::u16string::npos && filter.find(u',') == std::u16string::npos) {
        filter += u'\0';
        filter += *list;
    }
    filter += u'\0';
    // Both separators become NULs, so "Text,*.txt", line feed, "All,*.*" turns into four fields.
    // Since a comma splits fields, several masks in one pattern have to be joined by semicolons.
    for (char16_t& unit : filter)
        if (unit == u'\n' || unit == u',') unit = u'\0';
    filter += u'\0';
    return filter;
}

// The entry "Text|txt,md" gives the description "Text" and the pattern "*.txt;*.md".
std::u16string QVWin32FilterFromTypeList(const std::vector<std::u16string>& entries)
{
    std::u16string filter;
    bool written = false;
    std::vector<std::u16string> parts, extensions;
    for (const std::u16string& entry : entries) {
        Split(entry, u'|', parts);
        if (entry.empty() || (parts.size() == 1 && parts[0].empty())) continue;
        // The NUL that ends a pattern is written when the next entry begins. The last pattern gets
        // its own after the loop, followed by the one that ends the whole filter.
        if (written) filter += u'\0';
        written = true;
        filter += parts[0];
        Split(parts.size() > 1 ? parts[1] : std::u16string(), u',', extensions);
        // An entry such as "Text" or "Text|" names no extension and matches every file.
        if (parts.size() < 2 || (extensions.size() == 1 && extensions[0].empty())) {
            filter += std::u16string(u"\0*.*", 4);
            continue;
        }
        for (size_t index = 0; index < extensions.size(); index++) {
            filter += index == 0 ? u'\0' : u';';
            filter += u"*." + extensions[index];
        }
    }
    if (!written) return std::u16string(u"All Files\0*.*\0\0", 15);
    filter += u'\0';
    filter += u'\0';
    return filter;
}

std::u16string QVWin32FilterDescription(const std::u16string& filter, uint32_t index)
{
    if (index == 0) return std::u16string();
    size_t start = 0;
    // Each type takes two fields, so index 2 skips two. In "Text", "*.txt", "All", "*.*" the start
    // moves from 0 to 5 to 11, where "All" begins. An index past the last type lands on the
    // closing empty field or runs out of fields, and both give an empty string.
    for (uint32_t field = 0; field < 2 * (index - 1); field++) {
        size_t end = filter.find(u'\0', start);
        if (end == std::u16string::npos) return std::u16string();
        start = end + 1;
    }
    if (start >= filter.size()) return std::u16string();
    return filter.substr(start, filter.find(u'\0', start) - start);
}

uint32_t QVWin32ShowFileDialog(QVStringRef, QVStringRef prompt, QVStringRef patterns, QVStringRef initial,
    uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result)
{
    std::u16string list = Units(patterns);
    // A null pattern list is kept apart from the string made of it and passed on as null, though
    // null and empty both end in the all-files filter.
    return FinishFileDialog(
        QVWin32FilterFromTypes(patterns != nullptr ? &list : nullptr), prompt, initial, flags, r_paths, r_result);
}

uint32_t QVWin32ShowSaveFileDialog(QVStringRef title, QVStringRef prompt, QVStringRef patterns, QVStringRef initial,
    uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result)
{
    return QVWin32ShowFileDialog(title, prompt, patterns, initial, flags | kQVWin32FileDialogSave, r_paths, r_result);
}

uint32_t QVWin32ShowFileDialogWithTypes(QVStringRef, QVStringRef prompt, const QVStringRef* types,
    uint32_t type_count, QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result)
{
    // The type-name flag is added here, so these dialogs report the chosen type's description
    // where the pattern form reports none.
    return FinishFileDialog(QVWin32FilterFromTypeList(Entries(types, type_count)), prompt, initial,
        flags | kQVWin32FileDialogTypeName, r_paths, r_result);
}

uint32_t QVWin32ShowSaveFileDialogWithTypes(QVStringRef title, QVStringRef prompt, const QVStringRef* types,
    uint32_t type_count, QVStringRef initial, uint32_t flags, QVStringRef& r_paths, QVStringRef& r_result)
{
    return QVWin32ShowFileDialogWithTypes(
        title, prompt, types, type_count, initial, flags | kQVWin32FileDialogSave, r_paths, r_result);
}

uint32_t QVWin32ShowFolderDialog(QVStringRef, QVStringRef prompt, QVStringRef initial, uint32_t flags,
    QVStringRef& r_path, QVStringRef& r_result)
{
    // The empty filter yields no pairs, and the folder flag selects the folder hook and the
    // folder-picking option.
    return FinishFileDialog(std::u16string(), prompt, initial, flags | kQVWin32FileDialogFolder, r_path, r_result);
}

bool QVWin32ShowColorDialog(const char16_t*, const QVColor& initial, bool& r_chosen, QVColor& r_color)
{
    CHOOSECOLORW choose = {};
    // The system refuses the structure when its size is not filled in.
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = reinterpret_cast<HWND>(QVModeGetParentWindow());
    choose.Flags = CC_RGBINIT;
    // The dialog reads the custom colours from the shared array and writes the user's edits back
    // into it, so a later QVWin32GetCustomColors sees them.
    choose.lpCustColors = s_custom_colors;
    // The high byte of each channel goes in and the choice comes back times 257, so 255 becomes
    // 65535, and an 8-bit value survives the round trip: 128 × 257 is 32896, whose high byte is
    // 128.
    choose.rgbResult = RGB(initial.red >> 8, initial.green >> 8, initial.blue >> 8);
    r_chosen = ChooseColorW(&choose) != FALSE;
    if (r_chosen) {
        // Starting from the initial colour keeps whatever else the record holds besides the three
        // channels. After a cancel the caller's colour is left as it was.
        r_color = initial;
        r_color.red = uint16_t(GetRValue(choose.rgbResult) * 257);
        r_color.green = uint16_t(GetGValue(choose.rgbResult) * 257);
        r_color.blue = uint16_t(GetBValue(choose.rgbResult) * 257);
    }
    return true;
}

// The channels given here run from 0 to 255, while the setter reads the high byte of 16-bit ones,
// so a caller that hands these colours back has to widen them first.
void QVWin32GetCustomColors(QVColor r_colors[16], uint32_t& r_count)
{
    for (int index = 0; index < 16; index++) {
        r_colors[index] = {};
        r_colors[index].red = GetRValue(s_custom_colors[index]);
        r_colors[index].green = GetGValue(s_custom_colors[index]);
        r_colors[index].blue = GetBValue(s_custom_colors[index]);
    }
    r_count = 16;
}

void QVWin32SetCustomColors(const QVColor colors[16])
{
    for (int index = 0; index < 16; index++)
        s_custom_colors[index] = RGB(colors[index].red >> 8, colors[index].green >> 8, colors[index].blue >> 8);
}

namespace {

void GetCustomColors(QVColor r_colors[16])
{
    uint32_t count = 0;
    QVWin32GetCustomColors(r_colors, count);
}

void ShowColor(const QVColor& initial, bool& r_chosen, QVColor& r_color)
{
    QVWin32ShowColorDialog(nullptr, initial, r_chosen, r_color);
}

// The library's file and folder dialogs: type lines choose the typed form.
bool ShowFile(const QVSystemFileDialogRequest& request, QVStringRef& r_paths, QVStringRef& r_type)
{
    // Cleared first because a null path string is how the caller recognises a cancel; the function
    // still returns true for one.
    r_paths = nullptr;
    r_type = nullptr;
    uint32_t flags = (request.plural ? uint32_t(kQVWin32FileDialogPlural) : 0u)
        | (request.sheet ? uint32_t(kQVWin32FileDialogSheet) : 0u);
    QVAutoString result;
    if (request.kind == QVSystemFileDialogRequest::kFolder) {
        // The folder dialog's result text is dropped with the local holder, so no type is
        // reported.
        QVWin32ShowFolderDialog(request.title, request.prompt, request.initial, flags, r_paths, result.Out());
        return true;
    }
    bool save = request.kind == QVSystemFileDialogRequest::kSave;
    if (request.types == nullptr || QVStringIsEmpty(request.types)) {
        (save ? QVWin32ShowSaveFileDialog : QVWin32ShowFileDialog)(
            request.title, request.prompt, request.filter, request.initial, flags, r_paths, result.Out());
        return true;
    }
    std::vector<std::u16string> lines;
    Split(Units(request.types), u'\n', lines);
    std::vector<QVStringRef> types;
    bool made = true;
    for (const std::u16string& line : lines) {
        QVStringRef type = nullptr;
        // After one failure no further strings are made, while those already made stay in the list
        // to be released below.
        made = made && MakeString(line, type);
        if (type != nullptr) types.push_back(type);
    }
    if (made)
        (save ? QVWin32ShowSaveFileDialogWithTypes : QVWin32ShowFileDialogWithTypes)(request.title, request.prompt,
            types.data(), uint32_t(types.size()), request.initial, flags, r_paths, result.Out());
    // Released after the dialog has returned, since the array lends it these references.
    for (QVStringRef type : types) QVValueRelease(type);
    // The text is handed over when something was chosen. After a cancel it holds "Cancel", which
    // the holder releases instead of passing it off as a type.
    if (r_paths != nullptr) r_type = result.Take();
    return made;
}

// The table is installed by address, so it has static lifetime. Its entries are positional and
// must follow the order of the fields in QVSystemDialogServices.
const QVSystemDialogServices kServices = { GetCustomColors, QVWin32SetCustomColors, ShowColor, ShowFile };

} // namespace

void QVWin32DialogsInstall()
{
    QVWin32SetColorAnswerer(AnswerFromReplies);
    QVWin32SetFileDialogAnswerer(AnswerFileFromReplies);
    QVSystemDialogServicesInstall(&kServices);
}
