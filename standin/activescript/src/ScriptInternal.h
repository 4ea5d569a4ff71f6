// What the units of the script engine stand-in share: text between UTF-16
// and the interpreter's own encoding, the heap and its limits, values
// between the interpreter and variants, dispatch objects over script
// objects, and the engine whose heap they live in.
#pragma once

#include "activscp.h"
#include "objsafe.h"

#include "duktape.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qvjs {

// UTF-16 units as the interpreter's text (every unit, surrogates too, as its
// own sequence of up to three bytes), and back (a four-byte sequence becomes
// a surrogate pair; a malformed byte becomes U+FFFD).
std::string InternalFromUnits(const char16_t* units, size_t count);
std::u16string UnitsFromInternal(const char* bytes, size_t length);
BSTR BstrFromInternal(const char* bytes, size_t length);

class Engine;

// The reference count and QueryInterface of an object that offers one
// interface besides IUnknown; it starts with one reference.
template <typename Interface, const IID& kInterfaceId>
class SingleInterface : public Interface {
public:
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        if (IsEqualIID(interface_id, &IID_IUnknown) || IsEqualIID(interface_id, &kInterfaceId)) {
            *r_object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~SingleInterface() = default;

private:
    ULONG m_references = 1;
};

// What the heap's allocator and time-out check read: the bytes in use, the
// limit (0: none), the deadline of the outermost run while one is set.
struct HeapData {
    Engine* engine = nullptr;
    uint64_t used = 0;
    uint64_t limit = 0;
    bool timed = false;
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;
};
duk_context* CreateHeap(HeapData& data);
HeapData& HeapDataOf(duk_context* context);
// The limits an untrusted script runs under.
uint64_t UntrustedHeapLimit();
uint32_t UntrustedMilliseconds();

// A variant as a script value on the stack (inside a protected call: may
// throw); a script value as a new variant.
void PushVariant(duk_context* context, Engine& engine, const VARIANT& value);
HRESULT ToVariant(duk_context* context, Engine& engine, duk_idx_t index, VARIANT* r_value);
// A method of a foreign object, or the object, as a script value.
void PushForeignMethod(duk_context* context, Engine& engine, IDispatch* dispatch, DISPID member);
void PushForeignObject(duk_context* context, Engine& engine, IDispatch* dispatch);

// The dispatch of a script object (the object at the index is kept in the
// heap until the dispatch's last release).
IDispatch* CreateObjectDispatch(duk_context* context, Engine& engine, duk_idx_t index);
// The script object behind one of ours, pushed; false for a foreign one.
bool PushObjectOfDispatch(duk_context* context, Engine& engine, IDispatch* dispatch);

class Engine final : public IActiveScript, public IActiveScriptParse32, public IObjectSafety {
public:
    Engine();

    HRESULT QueryInterface(REFIID interface_id, void** r_object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetScriptSite(IActiveScriptSite* site) override;
    HRESULT GetScriptSite(REFIID interface_id, void** r_site) override;
    HRESULT SetScriptState(SCRIPTSTATE state) override;
    HRESULT GetScriptState(SCRIPTSTATE* r_state) override;
    HRESULT Close() override;
    HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) override;
    HRESULT GetScriptDispatch(LPCOLESTR item_name, IDispatch** r_dispatch) override;

    HRESULT InitNew() override;
    HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR item_name, IUnknown* context,
        LPCOLESTR delimiter, DWORD_PTR source_cookie, ULONG starting_line, DWORD flags,
        VARIANT* r_result, EXCEPINFO* r_exception) override;

    HRESULT GetInterfaceSafetyOptions(REFIID interface_id, DWORD* r_supported,
        DWORD* r_enabled) override;
    HRESULT SetInterfaceSafetyOptions(REFIID interface_id, DWORD mask, DWORD enabled) override;

    // Null once closed.
    duk_context* Context() const { return m_context; }
    // Runs the function in a protected call, under the time limit when it is
    // the outermost run of an untrusted engine. On failure the error is
    // described in r_exception (when given) and, when report is set, told
    // to the site; the answer is then DISP_E_EXCEPTION (SCRIPT_E_REPORTED
    // when reported).
    HRESULT RunProtected(duk_safe_call_function function, void* data, duk_idx_t arguments,
        duk_idx_t results, EXCEPINFO* r_exception, bool report);

    // Objects kept for dispatches: a number, the object pushed back, dropped.
    uint32_t KeepObject(duk_idx_t index);
    void PushKept(uint32_t key);
    void DropKept(uint32_t key);
    // A foreign interface held for the heap's wrappers (a reference is
    // added); released by its wrapper's finalizer or at the close.
    uint32_t HoldForeign(IDispatch* dispatch);
    IDispatch* Foreign(uint32_t slot) const;
    void DropForeign(uint32_t slot);
    // The dispatch of a global-members item that knows the name, and the
    // member's id; null when none does.
    IDispatch* FindGlobalMember(const char16_t* name, DISPID& r_member);
    // The dispatch of the visible item of that name (lent); null when none.
    IDispatch* FindVisibleItem(const char16_t* name);

private:
    ~Engine();
    struct NamedItem {
        std::u16string name;
        DWORD flags = 0;
        IDispatch* dispatch = nullptr; // asked of the site on first use
        bool asked = false;
    };
    IDispatch* ItemDispatch(NamedItem& item);
    void Restrict();
    void ReleaseItems();

    ULONG m_references = 1;
    IActiveScriptSite* m_site = nullptr;
    SCRIPTSTATE m_state = SCRIPTSTATE_UNINITIALIZED;
    duk_context* m_context = nullptr;
    HeapData m_heap;
    DWORD m_safety = 0;
    uint32_t m_depth = 0;
    uint32_t m_nextKept = 1;
    std::vector<NamedItem> m_items;
    std::vector<IDispatch*> m_foreign;
};

} // namespace qvjs

// The class of the engine, for the registration.
HRESULT QVActiveScriptCreateEngine(REFIID interface_id, void** r_object);
extern const CLSID CLSID_QVJavaScript;
