// The shell's item dialogs: the open and save dialogs keep what they are
// set up with; when one is shown on a display it is a window of its own
// that the user types a path into (Return chooses, Escape cancels),
// otherwise the installed answerer chooses. A name without a folder is in
// the dialog's folder. The choice comes back as shell items of native
// paths.

#include "Win32FileDialogs.h"
#include "Win32Internal.h"

#include <QVWin32Testing.h>
#include <shobjidl.h>
#include <wingdi.h>
#include <winuser.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

QVWin32FileDialogAnswerer s_answerer = nullptr;

const HRESULT kCancelled = HRESULT_FROM_WIN32(ERROR_CANCELLED);

// A path typed without a folder is in the dialog's folder.
std::u16string InFolder(const std::u16string& folder, const std::u16string& path)
{
    bool absolute = !path.empty() && (path[0] == u'\\' || (path.size() > 1 && path[1] == u':'));
    if (absolute || folder.empty()) return path;
    return folder + (folder.back() == u'\\' ? u"" : u"\\") + path;
}

// The window a dialog shows on a display: the text typed so far, drawn as
// a row of marks on a light field, for one dialog at a time.
struct TypedPath {
    std::u16string text;
    bool done { false };
    bool chosen { false };
};
TypedPath* s_typing = nullptr;

LRESULT CALLBACK TypingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CHAR:
        if (s_typing == nullptr) return 0;
        if (wparam == VK_RETURN || wparam == VK_ESCAPE) {
            s_typing->done = true;
            s_typing->chosen = wparam == VK_RETURN && !s_typing->text.empty();
        } else if (wparam == VK_BACK) {
            if (!s_typing->text.empty()) s_typing->text.pop_back();
        } else if (wparam >= 0x20) {
            s_typing->text += char16_t(wparam);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_CLOSE:
        if (s_typing != nullptr) s_typing->done = true;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        RECT client = {};
        GetClientRect(window, &client);
        HBRUSH field = CreateSolidBrush(RGB(244, 244, 240));
        HBRUSH mark = CreateSolidBrush(RGB(40, 40, 48));
        FillRect(context, &client, field);
        size_t count = s_typing != nullptr ? s_typing->text.size() : 0;
        for (size_t index = 0; index < count; index++) {
            RECT box = { LONG(12 + 9 * index), 40, LONG(19 + 9 * index), 54 };
            if (box.right < client.right - 8) FillRect(context, &box, mark);
        }
        DeleteObject(field);
        DeleteObject(mark);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Shows the dialog's window until the user chooses or cancels: the typed
// path, or empty for a cancel.
std::u16string TypeOnDisplay(const QVWin32FileDialogRecord& record)
{
    static const bool s_registered = [] {
        WNDCLASSW info = {};
        info.lpfnWndProc = TypingProcedure;
        info.lpszClassName = u"QVWin32FileDialog";
        return RegisterClassW(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!s_registered || s_typing != nullptr) return std::u16string();
    TypedPath typed;
    typed.text = record.file_name;
    HWND window = CreateWindowExW(WS_EX_TOPMOST, u"QVWin32FileDialog", record.title,
        WS_POPUP | WS_CAPTION | WS_VISIBLE, 160, 160, 480, 96, record.owner, nullptr, nullptr, nullptr);
    if (window == nullptr) return std::u16string();
    s_typing = &typed;
    SetForegroundWindow(window);
    SetFocus(window);
    MSG message;
    while (!typed.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    s_typing = nullptr;
    DestroyWindow(window);
    return typed.chosen ? typed.text : std::u16string();
}

HRESULT CopyText(const std::u16string& text, LPWSTR* r_text)
{
    if (r_text == nullptr) return E_POINTER;
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *r_text = copy;
    return S_OK;
}

template<typename Base> class Counted : public Base {
public:
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        ULONG left = --m_count;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> m_count { 1 };
};

class ShellItem final : public Counted<IShellItem> {
public:
    explicit ShellItem(std::u16string path)
        : m_path(std::move(path))
    {
    }
    const std::u16string& Path() const { return m_path; }
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IShellItem)) {
            *r_object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *r_object = static_cast<IShellItem*>(this);
        return S_OK;
    }
    HRESULT BindToHandler(void*, const GUID*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetParent(IShellItem**) override { return E_NOTIMPL; }
    HRESULT GetDisplayName(SIGDN form, LPWSTR* r_name) override
    {
        if (form != SIGDN_FILESYSPATH) return E_INVALIDARG;
        return CopyText(m_path, r_name);
    }
    HRESULT GetAttributes(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT Compare(IShellItem*, DWORD, int*) override { return E_NOTIMPL; }

private:
    std::u16string m_path;
};

class ShellItemArray final : public Counted<IShellItemArray> {
public:
    explicit ShellItemArray(std::vector<std::u16string> paths)
        : m_paths(std::move(paths))
    {
    }
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IShellItemArray)) {
            *r_object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *r_object = static_cast<IShellItemArray*>(this);
        return S_OK;
    }
    HRESULT BindToHandler(void*, const GUID*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetPropertyStore(DWORD, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetPropertyDescriptionList(const void*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT GetAttributes(DWORD, DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT GetCount(DWORD* r_count) override
    {
        if (r_count == nullptr) return E_POINTER;
        *r_count = DWORD(m_paths.size());
        return S_OK;
    }
    HRESULT GetItemAt(DWORD index, IShellItem** r_item) override
    {
        if (r_item == nullptr) return E_POINTER;
        *r_item = nullptr;
        if (index >= m_paths.size()) return E_INVALIDARG;
        *r_item = new ShellItem(m_paths[index]);
        return S_OK;
    }
    HRESULT EnumItems(void**) override { return E_NOTIMPL; }

private:
    std::vector<std::u16string> m_paths;
};

// One class serves both dialogs: the save dialog answers one item.
class FileDialog final : public Counted<IFileSaveDialog> {
public:
    explicit FileDialog(bool save)
        : m_save(save)
    {
    }

    // The open dialog's own interface, over the same state.
    class Open final : public IFileOpenDialog {
    public:
        explicit Open(FileDialog& dialog)
            : m_dialog(dialog)
        {
        }
        HRESULT QueryInterface(REFIID id, void** r_object) override { return m_dialog.QueryInterface(id, r_object); }
        ULONG AddRef() override { return m_dialog.AddRef(); }
        ULONG Release() override { return m_dialog.Release(); }
        HRESULT Show(HWND owner) override { return m_dialog.Show(owner); }
        HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override
        {
            return m_dialog.SetFileTypes(count, types);
        }
        HRESULT SetFileTypeIndex(UINT index) override { return m_dialog.SetFileTypeIndex(index); }
        HRESULT GetFileTypeIndex(UINT* r_index) override { return m_dialog.GetFileTypeIndex(r_index); }
        HRESULT Advise(void* events, DWORD* r_cookie) override { return m_dialog.Advise(events, r_cookie); }
        HRESULT Unadvise(DWORD cookie) override { return m_dialog.Unadvise(cookie); }
        HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) override { return m_dialog.SetOptions(options); }
        HRESULT GetOptions(FILEOPENDIALOGOPTIONS* r_options) override { return m_dialog.GetOptions(r_options); }
        HRESULT SetDefaultFolder(IShellItem* folder) override { return m_dialog.SetDefaultFolder(folder); }
        HRESULT SetFolder(IShellItem* folder) override { return m_dialog.SetFolder(folder); }
        HRESULT GetFolder(IShellItem** r_folder) override { return m_dialog.GetFolder(r_folder); }
        HRESULT GetCurrentSelection(IShellItem** r_item) override { return m_dialog.GetCurrentSelection(r_item); }
        HRESULT SetFileName(LPCWSTR name) override { return m_dialog.SetFileName(name); }
        HRESULT GetFileName(LPWSTR* r_name) override { return m_dialog.GetFileName(r_name); }
        HRESULT SetTitle(LPCWSTR title) override { return m_dialog.SetTitle(title); }
        HRESULT SetOkButtonLabel(LPCWSTR text) override { return m_dialog.SetOkButtonLabel(text); }
        HRESULT SetFileNameLabel(LPCWSTR text) override { return m_dialog.SetFileNameLabel(text); }
        HRESULT GetResult(IShellItem** r_item) override { return m_dialog.GetResult(r_item); }
        HRESULT AddPlace(IShellItem* item, int place) override { return m_dialog.AddPlace(item, place); }
        HRESULT SetDefaultExtension(LPCWSTR extension) override { return m_dialog.SetDefaultExtension(extension); }
        HRESULT Close(HRESULT result) override { return m_dialog.Close(result); }
        HRESULT SetClientGuid(const GUID* guid) override { return m_dialog.SetClientGuid(guid); }
        HRESULT ClearClientData() override { return m_dialog.ClearClientData(); }
        HRESULT SetFilter(void* filter) override { return m_dialog.SetFilter(filter); }
        HRESULT GetResults(IShellItemArray** r_items) override { return m_dialog.GetResults(r_items); }
        HRESULT GetSelectedItems(IShellItemArray**) override { return E_NOTIMPL; }

    private:
        FileDialog& m_dialog;
    };

    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        *r_object = nullptr;
        if (IsEqualIID(interface_id, &IID_IUnknown) || (m_save && IsEqualIID(interface_id, &IID_IFileSaveDialog)))
            *r_object = static_cast<IFileSaveDialog*>(this);
        else if (!m_save && IsEqualIID(interface_id, &IID_IFileOpenDialog))
            *r_object = static_cast<IFileOpenDialog*>(&m_open);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT Show(HWND owner) override
    {
        if (m_shown) return E_UNEXPECTED_RESULT;
        m_shown = true;
        std::vector<COMDLG_FILTERSPEC> specs;
        for (const auto& [name, spec] : m_types)
            specs.push_back({ name.c_str(), spec.c_str() });
        QVWin32FileDialogRecord record = {};
        record.save = m_save;
        record.owner = owner;
        record.options = m_options;
        record.folder = m_folder.c_str();
        record.file_name = m_fileName.c_str();
        record.title = m_title.c_str();
        record.type_count = UINT(specs.size());
        record.types = specs.empty() ? nullptr : specs.data();
        record.type_index = m_types.empty() ? 0 : m_typeIndex;
        UINT index = 0;
        if (QVWin32DesktopShown()) {
            std::u16string typed = TypeOnDisplay(record);
            if (typed.empty()) return kCancelled;
            m_results.push_back(InFolder(m_folder, typed));
        } else {
            LPCWSTR paths = nullptr;
            if (s_answerer == nullptr || !s_answerer(&record, &paths, &index) || paths == nullptr || paths[0] == 0)
                return kCancelled;
            for (LPCWSTR path = paths; *path != 0; path += win32::WideLength(path) + 1)
                m_results.push_back(InFolder(m_folder, path));
        }
        // One item for a save dialog or a single choice.
        if (m_save || (m_options & FOS_ALLOWMULTISELECT) == 0) m_results.resize(1);
        if (index != 0 && index <= m_types.size()) m_typeIndex = index;
        return S_OK;
    }
    HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override
    {
        if (count == 0 || types == nullptr || !m_types.empty()) return E_UNEXPECTED_RESULT;
        for (UINT index = 0; index < count; index++) {
            if (types[index].pszName == nullptr || types[index].pszSpec == nullptr) return E_INVALIDARG;
            m_types.emplace_back(types[index].pszName, types[index].pszSpec);
        }
        return S_OK;
    }
    HRESULT SetFileTypeIndex(UINT index) override
    {
        m_typeIndex = index;
        return S_OK;
    }
    HRESULT GetFileTypeIndex(UINT* r_index) override
    {
        if (r_index == nullptr) return E_POINTER;
        *r_index = m_types.empty() ? 0 : m_typeIndex;
        return S_OK;
    }
    HRESULT Advise(void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) override
    {
        m_options = options;
        return S_OK;
    }
    HRESULT GetOptions(FILEOPENDIALOGOPTIONS* r_options) override
    {
        if (r_options == nullptr) return E_POINTER;
        *r_options = m_options;
        return S_OK;
    }
    HRESULT SetDefaultFolder(IShellItem*) override { return E_NOTIMPL; }
    HRESULT SetFolder(IShellItem* folder) override
    {
        if (folder == nullptr) return E_INVALIDARG;
        m_folder = static_cast<ShellItem*>(folder)->Path();
        return S_OK;
    }
    HRESULT GetFolder(IShellItem**) override { return E_NOTIMPL; }
    HRESULT GetCurrentSelection(IShellItem**) override { return E_NOTIMPL; }
    HRESULT SetFileName(LPCWSTR name) override
    {
        m_fileName = name != nullptr ? name : u"";
        return S_OK;
    }
    HRESULT GetFileName(LPWSTR* r_name) override { return CopyText(m_fileName, r_name); }
    HRESULT SetTitle(LPCWSTR title) override
    {
        m_title = title != nullptr ? title : u"";
        return S_OK;
    }
    HRESULT SetOkButtonLabel(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT SetFileNameLabel(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT GetResult(IShellItem** r_item) override
    {
        if (r_item == nullptr) return E_POINTER;
        *r_item = nullptr;
        if (m_results.empty()) return E_UNEXPECTED_RESULT;
        *r_item = new ShellItem(m_results.front());
        return S_OK;
    }
    HRESULT AddPlace(IShellItem*, int) override { return E_NOTIMPL; }
    HRESULT SetDefaultExtension(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT Close(HRESULT) override { return E_NOTIMPL; }
    HRESULT SetClientGuid(const GUID*) override { return E_NOTIMPL; }
    HRESULT ClearClientData() override { return E_NOTIMPL; }
    HRESULT SetFilter(void*) override { return E_NOTIMPL; }
    HRESULT SetSaveAsItem(IShellItem*) override { return E_NOTIMPL; }
    HRESULT SetProperties(void*) override { return E_NOTIMPL; }
    HRESULT SetCollectedProperties(void*, BOOL) override { return E_NOTIMPL; }
    HRESULT GetProperties(void**) override { return E_NOTIMPL; }
    HRESULT ApplyProperties(IShellItem*, void*, HWND, void*) override { return E_NOTIMPL; }

    HRESULT GetResults(IShellItemArray** r_items)
    {
        if (r_items == nullptr) return E_POINTER;
        *r_items = nullptr;
        if (m_results.empty()) return E_UNEXPECTED_RESULT;
        *r_items = new ShellItemArray(m_results);
        return S_OK;
    }

private:
    // What a call made out of turn answers.
    static constexpr HRESULT E_UNEXPECTED_RESULT = HRESULT(0x8000FFFF);

    bool m_save;
    Open m_open { *this };
    bool m_shown { false };
    FILEOPENDIALOGOPTIONS m_options { 0 };
    std::u16string m_folder;
    std::u16string m_fileName;
    std::u16string m_title;
    std::vector<std::pair<std::u16string, std::u16string>> m_types;
    UINT m_typeIndex { 1 };
    std::vector<std::u16string> m_results;
};

} // namespace

namespace win32 {

bool CreateFileDialog(REFCLSID class_id, REFIID interface_id, void** r_object, HRESULT& r_result)
{
    bool save = IsEqualIID(class_id, &CLSID_FileSaveDialog);
    if (!save && !IsEqualIID(class_id, &CLSID_FileOpenDialog)) return false;
    auto* dialog = new FileDialog(save);
    r_result = dialog->QueryInterface(interface_id, r_object);
    dialog->Release();
    return true;
}

} // namespace win32

extern "C" {

HRESULT WINAPI SHCreateItemFromParsingName(LPCWSTR path, void*, REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (path == nullptr || path[0] == 0) return E_INVALIDARG;
    struct stat status {};
    if (stat(win32::PosixPath(path).c_str(), &status) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto* item = new ShellItem(path);
    HRESULT result = item->QueryInterface(interface_id, r_object);
    item->Release();
    return result;
}

void QVWin32SetFileDialogAnswerer(QVWin32FileDialogAnswerer answerer)
{
    s_answerer = answerer;
}

} // extern "C"
