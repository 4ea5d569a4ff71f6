// The dispatch of a script object: its properties by name (ids count from
// 1 in the order names are first asked for), read as a property or called
// as a method with the arguments the last one first; the default member
// (DISPID_VALUE) is the object's text, or a call of the object itself.

#include "ScriptInternal.h"

namespace qvjs {

namespace {

class ObjectDispatch final : public SingleInterface<IDispatch, IID_IDispatch> {
public:
    ObjectDispatch(Engine& engine, uint32_t key)
        : m_engine(engine)
        , m_key(key)
    {
        m_engine.AddRef();
    }

    HRESULT GetTypeInfoCount(UINT* r_count) override
    {
        if (r_count == nullptr) return E_INVALIDARG;
        *r_count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* r_ids) override;
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
        VARIANT* r_result, EXCEPINFO* r_exception, UINT* r_argument_error) override;

    uint32_t Key() const { return m_key; }
    Engine& Owner() const { return m_engine; }

private:
    ~ObjectDispatch() override
    {
        m_engine.DropKept(m_key);
        m_engine.Release();
    }

    Engine& m_engine;
    uint32_t m_key;
    std::vector<std::u16string> m_names;
};

struct LookUp {
    ObjectDispatch* dispatch;
    const std::u16string* name;
    bool found;
};

duk_ret_t HasName(duk_context* context, void* data)
{
    auto& look_up = *static_cast<LookUp*>(data);
    look_up.dispatch->Owner().PushKept(look_up.dispatch->Key());
    std::string key = InternalFromUnits(look_up.name->data(), look_up.name->size());
    duk_push_lstring(context, key.data(), key.size());
    look_up.found = duk_has_prop(context, -2);
    return 0;
}

struct Invocation {
    ObjectDispatch* dispatch;
    const std::u16string* name; // null: the object itself
    WORD flags;
    DISPPARAMS* parameters;
    VARIANT* result;
    HRESULT status;
};

duk_ret_t InvokeMember(duk_context* context, void* data)
{
    auto& call = *static_cast<Invocation*>(data);
    Engine& engine = call.dispatch->Owner();
    engine.PushKept(call.dispatch->Key()); // [object]
    if (call.name != nullptr) {
        std::string key = InternalFromUnits(call.name->data(), call.name->size());
        duk_get_prop_lstring(context, -1, key.data(), key.size()); // [object value]
    } else {
        duk_dup(context, -1);
    }
    bool callable = duk_is_callable(context, -1);
    if ((call.flags & DISPATCH_METHOD) != 0 && callable) {
        // A global function runs with the global object as "this".
        duk_dup(context, -2);
        UINT count = call.parameters != nullptr ? call.parameters->cArgs : 0;
        for (UINT index = 0; index < count; ++index)
            PushVariant(context, engine, call.parameters->rgvarg[count - 1 - index]);
        duk_call_method(context, duk_idx_t(count));
    } else if ((call.flags & DISPATCH_PROPERTYGET) != 0) {
        if (call.name == nullptr) duk_to_string(context, -1);
    } else {
        call.status = DISP_E_MEMBERNOTFOUND;
        return 0;
    }
    if (call.result != nullptr) call.status = ToVariant(context, engine, -1, call.result);
    return 0;
}

HRESULT ObjectDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* r_ids)
{
    if (names == nullptr || r_ids == nullptr) return E_INVALIDARG;
    HRESULT status = S_OK;
    for (UINT index = 0; index < count; ++index) {
        r_ids[index] = DISPID_UNKNOWN;
        if (names[index] == nullptr || m_engine.Context() == nullptr) {
            status = DISP_E_UNKNOWNNAME;
            continue;
        }
        std::u16string name(names[index]);
        size_t known = 0;
        while (known < m_names.size() && m_names[known] != name)
            ++known;
        if (known == m_names.size()) {
            LookUp look_up { this, &name, false };
            if (m_engine.RunProtected(HasName, &look_up, 0, 0, nullptr, false) < 0 || !look_up.found) {
                status = DISP_E_UNKNOWNNAME;
                continue;
            }
            m_names.push_back(name);
        }
        r_ids[index] = DISPID(known + 1);
    }
    return status;
}

HRESULT ObjectDispatch::Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
    VARIANT* r_result, EXCEPINFO* r_exception, UINT*)
{
    if (m_engine.Context() == nullptr) return E_UNEXPECTED;
    if (parameters != nullptr && parameters->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
    if (member != DISPID_VALUE && (member < 1 || size_t(member) > m_names.size()))
        return DISP_E_MEMBERNOTFOUND;
    if (r_result != nullptr) VariantInit(r_result);
    Invocation call { this, member == DISPID_VALUE ? nullptr : &m_names[size_t(member - 1)], flags,
        parameters, r_result, S_OK };
    HRESULT status = m_engine.RunProtected(InvokeMember, &call, 0, 0, r_exception, false);
    if (status < 0) {
        if (r_result != nullptr) VariantClear(r_result);
        return status;
    }
    return call.status;
}

} // namespace

IDispatch* CreateObjectDispatch(duk_context* context, Engine& engine, duk_idx_t index)
{
    return new ObjectDispatch(engine, engine.KeepObject(duk_normalize_index(context, index)));
}

bool PushObjectOfDispatch(duk_context*, Engine& engine, IDispatch* dispatch)
{
    // Only our own dispatches answer the object they stand for; the
    // identity is the vtable's, which a foreign object cannot share.
    auto* ours = dynamic_cast<ObjectDispatch*>(dispatch);
    if (ours == nullptr || &ours->Owner() != &engine) return false;
    engine.PushKept(ours->Key());
    return true;
}

} // namespace qvjs
