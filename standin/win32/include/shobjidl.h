/* The shell's item dialogs for choosing files and folders, and shell items
 * of file-system paths. On a display a shown dialog is a window the user
 * types a path into (Return chooses it, Escape or the close button
 * cancels; a save dialog starts with the name it offers). On the headless
 * desktop no dialog shows: the answerer the test control (or the platform)
 * installs chooses, given what the dialog was set up with; with none
 * installed every dialog is cancelled. A chosen name without a folder is in
 * the dialog's folder. The interfaces keep their methods in the system's order; the
 * ones nothing here needs answer E_NOTIMPL. */
#pragma once

#include "objbase.h"
#include "oaidl.h"
#include "unknwn.h"
#include "windows.h"

#define HRESULT_FROM_WIN32(code) \
    ((HRESULT)(code) <= 0 ? (HRESULT)(code) : (HRESULT)(((code) & 0x0000FFFF) | 0x80070000))

typedef enum SIGDN { SIGDN_FILESYSPATH = (int)0x80058000 } SIGDN;

#define FOS_OVERWRITEPROMPT 0x00000002
#define FOS_NOCHANGEDIR 0x00000008
#define FOS_PICKFOLDERS 0x00000020
#define FOS_FORCEFILESYSTEM 0x00000040
#define FOS_ALLOWMULTISELECT 0x00000200
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000
typedef DWORD FILEOPENDIALOGOPTIONS;

typedef struct _COMDLG_FILTERSPEC {
    LPCWSTR pszName;
    LPCWSTR pszSpec;
} COMDLG_FILTERSPEC;

#ifdef __cplusplus
extern "C" {
#endif

/* What a shown dialog was set up with (texts NUL-terminated; the folder,
 * name and title are empty when not set). */
typedef struct QVWin32FileDialogRecord {
    BOOL save;
    HWND owner;
    FILEOPENDIALOGOPTIONS options;
    LPCWSTR folder; /* native form */
    LPCWSTR file_name;
    LPCWSTR title;
    UINT type_count;
    const COMDLG_FILTERSPEC* types;
    UINT type_index; /* 1-based; 0 without types */
} QVWin32FileDialogRecord;
/* Chooses for a shown dialog: TRUE with the chosen native paths (each ended
 * by a NUL, the list by an empty one; kept by the answerer until its next
 * call) and the chosen type's 1-based index (0 keeps the dialog's), FALSE
 * for a cancel. */
typedef BOOL (*QVWin32FileDialogAnswerer)(
    const QVWin32FileDialogRecord* record, LPCWSTR* r_paths, UINT* r_type_index);
void QVWin32SetFileDialogAnswerer(QVWin32FileDialogAnswerer answerer);

#ifdef __cplusplus
}

inline constexpr CLSID CLSID_FileOpenDialog = { 0xDC1C5A9C, 0xE88A, 0x4DDE,
    { 0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7 } };
inline constexpr CLSID CLSID_FileSaveDialog = { 0xC0B4E2F3, 0xBA21, 0x4773,
    { 0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B } };
inline constexpr IID IID_IFileOpenDialog = { 0xD57C7288, 0xD4AD, 0x4768,
    { 0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60 } };
inline constexpr IID IID_IFileSaveDialog = { 0x84BCCD23, 0x5FDE, 0x4CDB,
    { 0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB } };
inline constexpr IID IID_IShellItem = { 0x43826D1E, 0xE718, 0x42EE,
    { 0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE } };
inline constexpr IID IID_IShellItemArray = { 0xB63EA76D, 0x1F85, 0x456F,
    { 0xA1, 0x9C, 0x48, 0x15, 0x9E, 0xFA, 0x85, 0x8B } };

struct IShellItem : IUnknown {
    virtual HRESULT BindToHandler(void* context, const GUID* handler, REFIID interface_id, void** r_object) = 0;
    virtual HRESULT GetParent(IShellItem** r_parent) = 0;
    /* The name as a CoTaskMemAlloc'ed text the caller frees. */
    virtual HRESULT GetDisplayName(SIGDN form, LPWSTR* r_name) = 0;
    virtual HRESULT GetAttributes(DWORD mask, DWORD* r_attributes) = 0;
    virtual HRESULT Compare(IShellItem* other, DWORD hint, int* r_order) = 0;

protected:
    ~IShellItem() = default;
};

struct IShellItemArray : IUnknown {
    virtual HRESULT BindToHandler(void* context, const GUID* handler, REFIID interface_id, void** r_object) = 0;
    virtual HRESULT GetPropertyStore(DWORD flags, REFIID interface_id, void** r_object) = 0;
    virtual HRESULT GetPropertyDescriptionList(const void* key, REFIID interface_id, void** r_object) = 0;
    virtual HRESULT GetAttributes(DWORD flags, DWORD mask, DWORD* r_attributes) = 0;
    virtual HRESULT GetCount(DWORD* r_count) = 0;
    virtual HRESULT GetItemAt(DWORD index, IShellItem** r_item) = 0;
    virtual HRESULT EnumItems(void** r_enumerator) = 0;

protected:
    ~IShellItemArray() = default;
};

struct IModalWindow : IUnknown {
    /* Runs the dialog to its end: S_OK when chosen, the cancel as
     * HRESULT_FROM_WIN32(ERROR_CANCELLED). */
    virtual HRESULT Show(HWND owner) = 0;

protected:
    ~IModalWindow() = default;
};

struct IFileDialog : IModalWindow {
    virtual HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) = 0;
    virtual HRESULT SetFileTypeIndex(UINT index) = 0;
    virtual HRESULT GetFileTypeIndex(UINT* r_index) = 0;
    virtual HRESULT Advise(void* events, DWORD* r_cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) = 0;
    virtual HRESULT GetOptions(FILEOPENDIALOGOPTIONS* r_options) = 0;
    virtual HRESULT SetDefaultFolder(IShellItem* folder) = 0;
    virtual HRESULT SetFolder(IShellItem* folder) = 0;
    virtual HRESULT GetFolder(IShellItem** r_folder) = 0;
    virtual HRESULT GetCurrentSelection(IShellItem** r_item) = 0;
    virtual HRESULT SetFileName(LPCWSTR name) = 0;
    virtual HRESULT GetFileName(LPWSTR* r_name) = 0;
    virtual HRESULT SetTitle(LPCWSTR title) = 0;
    virtual HRESULT SetOkButtonLabel(LPCWSTR text) = 0;
    virtual HRESULT SetFileNameLabel(LPCWSTR text) = 0;
    virtual HRESULT GetResult(IShellItem** r_item) = 0;
    virtual HRESULT AddPlace(IShellItem* item, int place) = 0;
    virtual HRESULT SetDefaultExtension(LPCWSTR extension) = 0;
    virtual HRESULT Close(HRESULT result) = 0;
    virtual HRESULT SetClientGuid(const GUID* guid) = 0;
    virtual HRESULT ClearClientData() = 0;
    virtual HRESULT SetFilter(void* filter) = 0;

protected:
    ~IFileDialog() = default;
};

struct IFileOpenDialog : IFileDialog {
    virtual HRESULT GetResults(IShellItemArray** r_items) = 0;
    virtual HRESULT GetSelectedItems(IShellItemArray** r_items) = 0;

protected:
    ~IFileOpenDialog() = default;
};

struct IFileSaveDialog : IFileDialog {
    virtual HRESULT SetSaveAsItem(IShellItem* item) = 0;
    virtual HRESULT SetProperties(void* store) = 0;
    virtual HRESULT SetCollectedProperties(void* list, BOOL append_default) = 0;
    virtual HRESULT GetProperties(void** r_store) = 0;
    virtual HRESULT ApplyProperties(IShellItem* item, void* store, HWND owner, void* sink) = 0;

protected:
    ~IFileSaveDialog() = default;
};

/* The drag image the shell shows under the pointer while a drag runs. The
 * drag-source helper (CLSID_DragDropHelper) takes a bitmap: on success it
 * owns it (and deletes it); on failure the caller keeps it. The helper
 * keeps a copy of the image as the drag's, which the test control reads
 * back (and, on a display, shows under the pointer while the drag runs). */
typedef struct SHDRAGIMAGE {
    SIZE sizeDragImage;
    POINT ptOffset;
    HBITMAP hbmpDragImage;
    COLORREF crColorKey;
} SHDRAGIMAGE, *LPSHDRAGIMAGE;

inline constexpr CLSID CLSID_DragDropHelper = { 0x4657278A, 0x411B, 0x11D2,
    { 0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };
inline constexpr IID IID_IDragSourceHelper = { 0xDE5BF786, 0x477A, 0x11D2,
    { 0x83, 0x9D, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };

struct IDataObject;

struct IDragSourceHelper : IUnknown {
    /* E_INVALIDARG for a null record, bitmap or data object, or a size that
     * is not the bitmap's. */
    virtual HRESULT InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data_object) = 0;
    /* E_NOTIMPL: images are taken from bitmaps only. */
    virtual HRESULT InitializeFromWindow(HWND window, POINT* point, IDataObject* data_object) = 0;

protected:
    ~IDragSourceHelper() = default;
};

/* The drop-target helper (CLSID_DragDropHelper too) shows the shell's drag
 * image over a target window; here it records what it is told, for the test
 * control (QVWin32TakeDropTargetHelperCalls). */
inline constexpr IID IID_IDropTargetHelper = { 0x4657278B, 0x411B, 0x11D2,
    { 0x83, 0x9A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0xD0 } };

struct IDropTargetHelper : IUnknown {
    virtual HRESULT DragEnter(HWND target, IDataObject* data_object, POINT* point, DWORD effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT DragOver(POINT* point, DWORD effect) = 0;
    virtual HRESULT Drop(IDataObject* data_object, POINT* point, DWORD effect) = 0;
    virtual HRESULT Show(BOOL show) = 0;

protected:
    ~IDropTargetHelper() = default;
};

extern "C" {
#endif

/* A shell item of an existing file or folder (a native path);
 * HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for one that does not exist. */
HRESULT WINAPI SHCreateItemFromParsingName(LPCWSTR path, void* context, REFIID interface_id, void** r_object);

#ifdef __cplusplus
}
#endif
