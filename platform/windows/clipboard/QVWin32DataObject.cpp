// The engine's data object and its format enumerator.

#include "QVWin32DataObject.h"

#include "QVWin32ClipboardFormats.h"

#include "QVData.h"
#include "QVValue.h"

#include <string.h>
#include <strings.h>

#include <new>

QVWin32DataObject* QVWin32DataObject::Create()
{
    return new (std::nothrow) QVWin32DataObject;
}

QVWin32DataObject::~QVWin32DataObject()
{
    for (QVDataRef data : m_data) QVValueRelease(data);
}

HRESULT QVWin32DataObject::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IDataObject))
        return E_NOINTERFACE;
    *r_object = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

// The count is not answered: callers of these objects take none from them.
ULONG QVWin32DataObject::AddRef()
{
    m_references++;
    return 0;
}

ULONG QVWin32DataObject::Release()
{
    if (--m_references == 0) delete this;
    return 0;
}

bool QVWin32DataObject::SetRepresentation(const char* type, QVDataRef data)
{
    if (type == nullptr || data == nullptr) return false;
    for (size_t index = 0; index < m_types.size(); index++) {
        if (strcasecmp(m_types[index].c_str(), type) != 0) continue;
        QVValueRelease(m_data[index]);
        m_data[index] = QVDataRef(QVValueRetain(data));
        return true;
    }
    try {
        m_types.reserve(m_types.size() + 1);
        m_data.reserve(m_data.size() + 1);
        m_types.emplace_back(type);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_data.push_back(QVDataRef(QVValueRetain(data)));
    return true;
}

HRESULT QVWin32DataObject::FindData(const FORMATETC* format, QVDataRef& r_data) const
{
    r_data = nullptr;
    if (format == nullptr) return E_INVALIDARG;
    if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
    if (format->lindex != -1) return DV_E_LINDEX;
    std::string type;
    if (!QVWin32ClipboardTypeFromFormat(format->cfFormat, type)) return DV_E_FORMATETC;
    for (size_t index = 0; index < m_types.size(); index++) {
        if (strcasecmp(m_types[index].c_str(), type.c_str()) != 0 || m_data[index] == nullptr) continue;
        r_data = m_data[index];
        return S_OK;
    }
    return DV_E_FORMATETC;
}

HRESULT QVWin32DataObject::GetData(FORMATETC* format, STGMEDIUM* r_medium)
{
    QVDataRef data = nullptr;
    const HRESULT found = FindData(format, data);
    if (found != S_OK) return found;
    if (r_medium == nullptr) return E_INVALIDARG;
    // Text is handed out with its terminator, one unit of its width.
    const uint32_t length = QVDataGetLength(data);
    SIZE_T terminator = 0;
    if (format->cfFormat == CF_TEXT || format->cfFormat == CF_OEMTEXT) terminator = 1;
    if (format->cfFormat == CF_UNICODETEXT) terminator = 2;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + terminator);
    if (memory == nullptr) return E_OUTOFMEMORY;
    void* bytes = GlobalLock(memory);
    if (bytes == nullptr) {
        GlobalFree(memory);
        return E_OUTOFMEMORY;
    }
    if (length != 0) memcpy(bytes, QVDataGetBytePtr(data), length);
    GlobalUnlock(memory);
    r_medium->tymed = TYMED_HGLOBAL;
    r_medium->hGlobal = memory;
    r_medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT QVWin32DataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return DV_E_TYMED;
}

HRESULT QVWin32DataObject::QueryGetData(FORMATETC* format)
{
    QVDataRef data = nullptr;
    return FindData(format, data);
}

HRESULT QVWin32DataObject::GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* r_format)
{
    if (format == nullptr || r_format == nullptr) return E_INVALIDARG;
    *r_format = *format;
    r_format->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT QVWin32DataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT QVWin32DataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** r_enumerator)
{
    if (r_enumerator == nullptr) return E_INVALIDARG;
    *r_enumerator = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *r_enumerator = QVWin32FormatEnumerator::Create(this, 0);
    return *r_enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT QVWin32DataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT QVWin32DataObject::DUnadvise(DWORD)
{
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT QVWin32DataObject::EnumDAdvise(IEnumSTATDATA** r_enumerator)
{
    if (r_enumerator != nullptr) *r_enumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---- the format enumerator -------------------------------------------------

QVWin32FormatEnumerator* QVWin32FormatEnumerator::Create(QVWin32DataObject* data_object, uint32_t index)
{
    return new (std::nothrow) QVWin32FormatEnumerator(data_object, index);
}

QVWin32FormatEnumerator::QVWin32FormatEnumerator(QVWin32DataObject* data_object, uint32_t index)
    : m_dataObject(data_object)
    , m_index(index)
{
    m_dataObject->AddRef();
}

QVWin32FormatEnumerator::~QVWin32FormatEnumerator()
{
    m_dataObject->Release();
}

HRESULT QVWin32FormatEnumerator::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (!IsEqualIID(interface_id, &IID_IUnknown) && !IsEqualIID(interface_id, &IID_IEnumFORMATETC))
        return E_NOINTERFACE;
    *r_object = static_cast<IEnumFORMATETC*>(this);
    AddRef();
    return S_OK;
}

ULONG QVWin32FormatEnumerator::AddRef()
{
    m_references++;
    return 0;
}

ULONG QVWin32FormatEnumerator::Release()
{
    if (--m_references == 0) delete this;
    return 0;
}

HRESULT QVWin32FormatEnumerator::Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched)
{
    if (r_formats == nullptr || (count > 1 && r_fetched == nullptr)) return S_FALSE;
    // The data object's list as it is now: types added since are offered.
    const uint32_t total = m_dataObject->GetTypeCount();
    if (m_index >= total) return S_FALSE;
    const uint32_t left = total - m_index;
    const uint32_t handed = count < left ? uint32_t(count) : left;
    for (uint32_t entry = 0; entry < handed; entry++) {
        FORMATETC& format = r_formats[entry];
        format.cfFormat = CLIPFORMAT(QVWin32ClipboardFormatFromType(m_dataObject->GetTypeAt(m_index + entry).c_str()));
        format.ptd = nullptr;
        format.dwAspect = DVASPECT_CONTENT;
        format.lindex = -1;
        format.tymed = TYMED_HGLOBAL;
    }
    if (r_fetched != nullptr) *r_fetched = handed;
    m_index += handed;
    return S_OK;
}

HRESULT QVWin32FormatEnumerator::Skip(ULONG count)
{
    const uint32_t total = m_dataObject->GetTypeCount();
    if (m_index > total || count > total - m_index) return S_FALSE;
    m_index += uint32_t(count);
    return S_OK;
}

HRESULT QVWin32FormatEnumerator::Reset()
{
    m_index = 0;
    return S_OK;
}

HRESULT QVWin32FormatEnumerator::Clone(IEnumFORMATETC** r_clone)
{
    if (r_clone == nullptr) return E_INVALIDARG;
    *r_clone = Create(m_dataObject, m_index);
    return *r_clone != nullptr ? S_OK : E_OUTOFMEMORY;
}
