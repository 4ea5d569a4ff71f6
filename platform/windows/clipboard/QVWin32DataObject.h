// The data object through which other programs read the engine's own
// clipboard item or drag: a list of type strings, each with its bytes,
// answered in global memory (text formats with their terminator added), and
// the enumerator of its formats, which reads the list as it is on each call.
//
// Both are counted COM objects made with one reference. The enumerator holds
// a reference to its data object.
#pragma once

#include "QVBase.h"

#include <objidl.h>

#include <stdint.h>

#include <string>
#include <vector>

class QVWin32DataObject final : public IDataObject {
public:
    // A new, empty data object, or null when memory runs out.
    static QVWin32DataObject* Create();

    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetData(FORMATETC* format, STGMEDIUM* r_medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* x_medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* format, FORMATETC* r_format) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** r_enumerator) override;
    HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* r_connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** r_enumerator) override;

    // Replaces the data of the type (compared caselessly; the first spelling
    // stays) or appends the pair; the data is retained.
    bool SetRepresentation(const char* type, QVDataRef data);
    // The data (lent) of the format's type, with S_OK, or the error that
    // says why there is none.
    HRESULT FindData(const FORMATETC* format, QVDataRef& r_data) const;

    uint32_t GetTypeCount() const { return uint32_t(m_types.size()); }
    const std::string& GetTypeAt(uint32_t index) const { return m_types[index]; }

private:
    QVWin32DataObject() = default;
    ~QVWin32DataObject();

    ULONG m_references { 1 };
    // Kept equal in length: the type strings and their data.
    std::vector<std::string> m_types;
    std::vector<QVDataRef> m_data;
};

class QVWin32FormatEnumerator final : public IEnumFORMATETC {
public:
    // A new enumerator over the data object (which gains a reference) at the
    // index, or null when memory runs out.
    static QVWin32FormatEnumerator* Create(QVWin32DataObject* data_object, uint32_t index);

    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Next(ULONG count, FORMATETC* r_formats, ULONG* r_fetched) override;
    HRESULT Skip(ULONG count) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumFORMATETC** r_clone) override;

private:
    QVWin32FormatEnumerator(QVWin32DataObject* data_object, uint32_t index);
    ~QVWin32FormatEnumerator();

    ULONG m_references { 1 };
    QVWin32DataObject* m_dataObject;
    uint32_t m_index;
};
