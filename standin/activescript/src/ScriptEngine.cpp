// The "javascript" engine: one interpreter heap per engine object. Before a
// text runs, the host's names it uses become globals: a visible item by its
// name, and the members of a global-members item as functions (so the host
// must define its functions before the texts that call them run, as the
// platform's engines require). An untrusted engine (object
// safety's untrusted caller or data) has the standard built-ins only, a
// heap of limited size and a time limit on each outermost run or call.

#include "ScriptInternal.h"

#include <cstring>

namespace qvjs {

namespace {

// This names an entry in the heap stash, which script code cannot reach, so a script can neither
// read nor replace the objects kept for dispatches.
constexpr const char* kKeptKey = "kept";
constexpr DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// The way back from a bare interpreter context to its engine runs through the allocator's user
// data, so the constructor sets that pointer before InitNew makes the heap.
Engine& EngineOf(duk_context* context)
{
    return *HeapDataOf(context).engine;
}

BSTR BstrFromAscii(const char* text)
{
    std::string bytes(text);
    return BstrFromInternal(bytes.data(), bytes.size());
}

// The error the engine reports to the site.
class ScriptError final : public SingleInterface<IActiveScriptError, IID_IActiveScriptError> {
public:
    // The description is copied because the interpreter's own text is popped before the site reads
    // this object, and a site may hold it longer than the run.
    ScriptError(const std::u16string& description, ULONG line)
        : m_description(description)
        , m_line(line)
    {
    }
    HRESULT GetExceptionInfo(EXCEPINFO* r_exception) override
    {
        // Each call allocates new strings, which the caller then owns and must free.
        if (r_exception == nullptr) return E_POINTER;
        *r_exception = {};
        r_exception->bstrSource = BstrFromAscii("JavaScript");
        r_exception->bstrDescription = SysAllocStringLen(m_description.data(), UINT(m_description.size()));
        r_exception->scode = DISP_E_EXCEPTION;
        return S_OK;
    }
    HRESULT GetSourcePosition(DWORD* r_context, ULONG* r_line, LONG* r_column) override
    {
        if (r_context != nullptr) *r_context = 0;
        if (r_line != nullptr) *r_line = m_line;
        if (r_column != nullptr) *r_column = 0;
        return S_OK;
    }
    HRESULT GetSourceLineText(BSTR*) override { return E_NOTIMPL; }

private:
    ~ScriptError() override = default;
    std::u16string m_description;
    ULONG m_line;
};

// Only ASCII letters count, so a byte of 0x80 or above ends a word and starts none.
bool IsNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsNamePart(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Gives the global object the host's names that the text uses and that it
// does not have yet: a visible item as its object, a member of a
// global-members item as a function. A word the host does not know stays
// unbound, and a word inside a string or comment that it knows only binds
// a name the host offers anyway.
void BindHostNames(duk_context* context, const std::string& code)
{
    Engine& engine = EngineOf(context);
    // The global object stays on top of the stack through the whole loop, so each pass must leave
    // the stack as it found it.
    duk_push_global_object(context);
    size_t index = 0;
    while (index < code.size()) {
        auto c = static_cast<unsigned char>(code[index]);
        if (!IsNameStart(c)) {
            // Skip a number's or another word's tail as a whole.
            ++index;
            // The first digit is already passed, and the rest goes with it: in 0x1F the 0 takes
            // x1F along, so x1F is never looked up as a name.
            while (c >= '0' && c <= '9' && index < code.size()
                && IsNamePart(static_cast<unsigned char>(code[index])))
                ++index;
            continue;
        }
        size_t start = index;
        while (index < code.size() && IsNamePart(static_cast<unsigned char>(code[index])))
            ++index;
        std::string word = code.substr(start, index - start);
        // The test also sees inherited properties, so built-ins and names bound by earlier texts
        // win over the host's, and a word that was bound once costs no second lookup.
        if (duk_has_prop_lstring(context, -1, word.data(), word.size())) continue;
        std::u16string name = UnitsFromInternal(word.data(), word.size());
        DISPID member = DISPID_UNKNOWN;
        // Visible items go first, so a name that is both an item and a global member becomes the
        // item, unless the site gave no dispatch for it.
        if (IDispatch* item = engine.FindVisibleItem(name.c_str())) {
            PushForeignObject(context, engine, item);
        } else if (IDispatch* dispatch = engine.FindGlobalMember(name.c_str(), member)) {
            PushForeignMethod(context, engine, dispatch, member);
        } else {
            // Nothing is remembered about an unknown word, so an item added later can still bind
            // it when another text uses it.
            continue;
        }
        duk_put_prop_lstring(context, -2, word.data(), word.size());
    }
    duk_pop(context);
}

// This has to run before the first KeepObject, which expects the table to be in the stash already.
duk_ret_t InstallGlobal(duk_context* context, void*)
{
    duk_push_heap_stash(context);
    duk_push_object(context);
    duk_put_prop_string(context, -2, kKeptKey);
    duk_pop(context);
    return 0;
}

duk_ret_t RemoveEngineBuiltins(duk_context* context, void*)
{
    // The interpreter's own object (its garbage collector, its internals)
    // is no standard built-in.
    duk_push_global_object(context);
    duk_del_prop_string(context, -1, "Duktape");
    return 0;
}

// An exception makes the protected call itself fail, while a failed conversion of the result
// travels back separately in status.
struct Parse {
    const std::string* code;
    bool expression;
    bool wantResult;
    VARIANT* result;
    HRESULT status;
};

duk_ret_t CompileAndRun(duk_context* context, void* data)
{
    auto& parse = *static_cast<Parse*>(data);
    // Binding happens inside the protected call because pushing host objects may throw, and before
    // the run so that the text finds its names.
    BindHostNames(context, *parse.code);
    // The compile call takes the file name from the top of the stack and leaves the compiled
    // function in its place.
    duk_push_string(context, "script");
    // Eval mode makes the call return the value of the last statement; otherwise the text runs as
    // a plain program, whose value is of no use.
    duk_compile_lstring_filename(context, parse.wantResult ? DUK_COMPILE_EVAL : 0,
        parse.code->data(), parse.code->size());
    duk_call(context, 0);
    if (parse.result != nullptr)
        parse.status = ToVariant(context, EngineOf(context), -1, parse.result);
    return 0;
}

duk_ret_t MakeGlobalDispatch(duk_context* context, void* data)
{
    duk_push_global_object(context);
    *static_cast<IDispatch**>(data) = CreateObjectDispatch(context, EngineOf(context), -1);
    return 0;
}

} // namespace

Engine::Engine()
{
    m_heap.engine = this;
}

Engine::~Engine()
{
    Close();
}

HRESULT Engine::QueryInterface(REFIID interface_id, void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    // IUnknown is always answered through the same base, since COM compares those pointers to tell
    // whether two interfaces belong to one object.
    if (IsEqualIID(interface_id, &IID_IUnknown) || IsEqualIID(interface_id, &IID_IActiveScript))
        *r_object = static_cast<IActiveScript*>(this);
    else if (IsEqualIID(interface_id, &IID_IActiveScriptParse32))
        *r_object = static_cast<IActiveScriptParse32*>(this);
    else if (IsEqualIID(interface_id, &IID_IObjectSafety))
        *r_object = static_cast<IObjectSafety*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG Engine::AddRef()
{
    // The count is a plain integer, so calls must not come from several threads at once.
    return ++m_references;
}

ULONG Engine::Release()
{
    ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
}

HRESULT Engine::SetScriptSite(IActiveScriptSite* site)
{
    if (site == nullptr) return E_POINTER;
    if (m_site != nullptr) return E_UNEXPECTED;
    site->AddRef();
    m_site = site;
    return S_OK;
}

HRESULT Engine::GetScriptSite(REFIID interface_id, void** r_site)
{
    if (r_site == nullptr) return E_POINTER;
    *r_site = nullptr;
    // S_FALSE is a success code, so a caller that tests only for failure must also check the
    // pointer for null.
    if (m_site == nullptr) return S_FALSE;
    return m_site->QueryInterface(interface_id, r_site);
}

HRESULT Engine::SetScriptState(SCRIPTSTATE state)
{
    if (state == SCRIPTSTATE_CLOSED) return Close();
    if (m_context == nullptr) return E_UNEXPECTED;
    // These states are only recorded and passed to the site; ParseScriptText runs its text at once
    // in whichever of them the engine is.
    if (state != SCRIPTSTATE_STARTED && state != SCRIPTSTATE_CONNECTED
        && state != SCRIPTSTATE_INITIALIZED)
        return E_NOTIMPL;
    m_state = state;
    if (m_site != nullptr) m_site->OnStateChange(state);
    return S_OK;
}

HRESULT Engine::GetScriptState(SCRIPTSTATE* r_state)
{
    if (r_state == nullptr) return E_POINTER;
    *r_state = m_state;
    return S_OK;
}

HRESULT Engine::Close()
{
    // The member is cleared before the heap is destroyed, so a DropKept or RunProtected reached
    // from a finalizer sees a closed engine and returns early.
    if (m_context != nullptr) {
        duk_context* context = m_context;
        m_context = nullptr;
        // The finalizers that run here may no longer reach the heap.
        m_heap.timed = false;
        duk_destroy_heap(context);
    }
    ReleaseItems();
    // This comes after the heap is gone: wrappers finalized there may already have emptied their
    // slots, and only the references still held are released here.
    for (IDispatch*& dispatch : m_foreign) {
        if (dispatch != nullptr) dispatch->Release();
        dispatch = nullptr;
    }
    if (m_site != nullptr) {
        // The member is cleared before the release, so a call back into the engine from the site's
        // last release finds no site.
        IActiveScriptSite* site = m_site;
        m_site = nullptr;
        site->Release();
    }
    m_state = SCRIPTSTATE_CLOSED;
    return S_OK;
}

void Engine::ReleaseItems()
{
    for (NamedItem& item : m_items)
        if (item.dispatch != nullptr) item.dispatch->Release();
    m_items.clear();
}

HRESULT Engine::AddNamedItem(LPCOLESTR name, DWORD flags)
{
    if (name == nullptr) return E_INVALIDARG;
    // InitNew must come first. The item is only noted here; the site is asked for its object when
    // a lookup first needs it.
    if (m_context == nullptr) return E_UNEXPECTED;
    NamedItem item;
    item.name = name;
    item.flags = flags;
    m_items.push_back(std::move(item));
    return S_OK;
}

HRESULT Engine::GetScriptDispatch(LPCOLESTR, IDispatch** r_dispatch)
{
    if (r_dispatch == nullptr) return E_POINTER;
    *r_dispatch = nullptr;
    if (m_context == nullptr) return E_UNEXPECTED;
    // The item name is ignored because there is one global object for all items. The function
    // writes the dispatch straight through r_dispatch, as RunProtected discards stack results.
    HRESULT status = RunProtected(MakeGlobalDispatch, r_dispatch, 0, 1, nullptr, false);
    if (status >= 0 && *r_dispatch == nullptr) status = E_OUTOFMEMORY;
    return status;
}

HRESULT Engine::InitNew()
{
    // A closed engine cannot be started again; the host has to create a new one.
    if (m_context != nullptr || m_state == SCRIPTSTATE_CLOSED) return E_UNEXPECTED;
    m_context = CreateHeap(m_heap);
    if (m_context == nullptr) return E_OUTOFMEMORY;
    HRESULT status = RunProtected(InstallGlobal, nullptr, 0, 1, nullptr, false);
    if (status < 0) {
        Close();
        return status;
    }
    m_state = SCRIPTSTATE_INITIALIZED;
    // The host may choose safety options before or after this call. Options set earlier had no
    // heap to act on, so they are applied now.
    if ((m_safety & kSafetyOptions) != 0) Restrict();
    return S_OK;
}

HRESULT Engine::ParseScriptText(LPCOLESTR code, LPCOLESTR, IUnknown*, LPCOLESTR, DWORD_PTR, ULONG,
    DWORD flags, VARIANT* r_result, EXCEPINFO* r_exception)
{
    // The outputs are cleared before any check, so the host can read or free them whatever the
    // answer is.
    if (r_result != nullptr) VariantInit(r_result);
    if (r_exception != nullptr) *r_exception = {};
    if (code == nullptr) return E_POINTER;
    if (m_context == nullptr) return E_UNEXPECTED;
    size_t length = 0;
    while (code[length] != 0)
        ++length;
    std::string text = InternalFromUnits(code, length);
    bool expression = (flags & SCRIPTTEXT_ISEXPRESSION) != 0;
    // A result is converted only for an expression; for other texts r_result stays the empty
    // variant set above.
    Parse parse { &text, expression, expression && r_result != nullptr,
        expression ? r_result : nullptr, S_OK };
    HRESULT status = RunProtected(CompileAndRun, &parse, 0, 1, r_exception, true);
    return status < 0 ? status : parse.status;
}

HRESULT Engine::GetInterfaceSafetyOptions(REFIID, DWORD* r_supported, DWORD* r_enabled)
{
    if (r_supported == nullptr || r_enabled == nullptr) return E_POINTER;
    *r_supported = kSafetyOptions;
    *r_enabled = m_safety;
    return S_OK;
}

HRESULT Engine::SetInterfaceSafetyOptions(REFIID, DWORD mask, DWORD enabled)
{
    // One unsupported bit in the mask refuses the whole call and changes nothing. Asking to clear
    // a supported bit succeeds but leaves it set, so the enabled options must be read back to know
    // the real state.
    if ((mask & ~kSafetyOptions) != 0) return E_FAIL;
    // Once untrusted, an engine stays so: its heap holds what ran under it.
    m_safety |= enabled & mask;
    if ((m_safety & kSafetyOptions) != 0 && m_context != nullptr) Restrict();
    return S_OK;
}

// The limit is copied into the heap here, so a later change of the global setting does not reach
// this heap until the next call, while the time limit is read anew for each outermost run. Memory
// in use is not freed; only further growth is refused.
void Engine::Restrict()
{
    m_heap.limit = UntrustedHeapLimit();
    RunProtected(RemoveEngineBuiltins, nullptr, 0, 1, nullptr, false);
}

HRESULT Engine::RunProtected(duk_safe_call_function function, void* data, duk_idx_t arguments,
    duk_idx_t results, EXCEPINFO* r_exception, bool report)
{
    if (m_context == nullptr) return E_UNEXPECTED;
    // A failed protected call puts the error in the first result slot, so there must be at least
    // one.
    if (results < 1) results = 1;
    // Nested runs, such as a host method calling back into script, share the outer deadline and
    // the outer enter and leave notices. With the default 2000 ms, a callback made after 1500 ms
    // has 500 ms left.
    bool outermost = m_depth == 0;
    if (outermost) {
        if ((m_safety & kSafetyOptions) != 0) {
            m_heap.timed = true;
            m_heap.timedOut = false;
            m_heap.deadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(UntrustedMilliseconds());
        }
        if (m_site != nullptr) m_site->OnEnterScript();
    }
    ++m_depth;
    duk_int_t outcome = duk_safe_call(m_context, function, data, arguments, results);
    --m_depth;
    HRESULT status = S_OK;
    if (outcome != DUK_EXEC_SUCCESS) {
        std::u16string description;
        if (m_heap.timedOut) {
            description = u"script ran out of time";
        } else {
            // The conversion to text replaces the value in place, so it works on a copy; the
            // original is still needed for the line number.
            duk_dup(m_context, -results);
            duk_size_t length = 0;
            const char* text = duk_safe_to_lstring(m_context, -1, &length);
            description = UnitsFromInternal(text, length);
            duk_pop(m_context);
        }
        ULONG line = 0;
        // A script may throw any value, and for one that is no object, such as a string, the line
        // stays 0.
        if (duk_is_object(m_context, -results)) {
            // Reading a property of an error runs no script unless it has a
            // getter, and a getter runs under the same limits.
            duk_dup(m_context, -results);
            // A getter that throws outside a protected call would end in the heap's fatal handler,
            // which aborts the process.
            if (duk_safe_call(m_context, [](duk_context* context, void*) -> duk_ret_t {
                    duk_get_prop_string(context, -1, "lineNumber");
                    return 1;
                }, nullptr, 1, 1) == DUK_EXEC_SUCCESS)
                line = ULONG(duk_get_uint_default(m_context, -1, 0));
            duk_pop(m_context);
        }
        if (r_exception != nullptr) {
            *r_exception = {};
            r_exception->bstrSource = BstrFromAscii("JavaScript");
            r_exception->bstrDescription = SysAllocStringLen(description.data(), UINT(description.size()));
            r_exception->scode = DISP_E_EXCEPTION;
        }
        status = DISP_E_EXCEPTION;
        if (report && m_site != nullptr) {
            // The object starts with one reference, released below; a site that wants to keep it
            // adds its own.
            auto* error = new ScriptError(description, line);
            m_site->OnScriptError(error);
            error->Release();
            status = SCRIPT_E_REPORTED;
        }
    }
    // The results are dropped on success too, so a function must hand its answer out through data,
    // as CompileAndRun does.
    duk_pop_n(m_context, results);
    if (outermost) {
        // The timing flags are cleared only now, so that reading the error above still ran under
        // the deadline.
        m_heap.timed = false;
        m_heap.timedOut = false;
        if (m_site != nullptr) m_site->OnLeaveScript();
    }
    return status;
}

// Two values are pushed before the index is used, so it must count from the bottom of the stack:
// -1 would name the table instead of the object. The calls may throw, so this belongs inside a
// protected call.
uint32_t Engine::KeepObject(duk_idx_t index)
{
    uint32_t key = m_nextKept++;
    duk_push_heap_stash(m_context);
    duk_get_prop_string(m_context, -1, kKeptKey);
    duk_dup(m_context, index);
    duk_put_prop_index(m_context, -2, key);
    duk_pop_2(m_context);
    return key;
}

void Engine::PushKept(uint32_t key)
{
    duk_push_heap_stash(m_context);
    duk_get_prop_string(m_context, -1, kKeptKey);
    duk_get_prop_index(m_context, -1, key);
    // The stack holds stash, table and object; removing the second from the top twice leaves only
    // the object. An unknown key leaves undefined.
    duk_remove(m_context, -2);
    duk_remove(m_context, -2);
}

void Engine::DropKept(uint32_t key)
{
    // Closing has already freed the kept objects with the heap, so a late drop has nothing to do.
    if (m_context == nullptr) return;
    RunProtected([](duk_context* context, void* data) -> duk_ret_t {
        duk_push_heap_stash(context);
        duk_get_prop_string(context, -1, kKeptKey);
        duk_del_prop_index(context, -1, *static_cast<uint32_t*>(data));
        return 0;
    }, &key, 0, 1, nullptr, false);
}

uint32_t Engine::HoldForeign(IDispatch* dispatch)
{
    dispatch->AddRef();
    // Freed slots are used again, and the number returned is the position plus one, so 0 never
    // names a slot. With A, null, C held, a new dispatch goes into the gap and gets 2.
    for (size_t slot = 0; slot < m_foreign.size(); ++slot) {
        if (m_foreign[slot] != nullptr) continue;
        m_foreign[slot] = dispatch;
        return uint32_t(slot + 1);
    }
    m_foreign.push_back(dispatch);
    return uint32_t(m_foreign.size());
}

// The pointer is lent without a new reference and is valid only while the slot holds it.
IDispatch* Engine::Foreign(uint32_t slot) const
{
    return slot >= 1 && slot <= m_foreign.size() ? m_foreign[slot - 1] : nullptr;
}

void Engine::DropForeign(uint32_t slot)
{
    if (slot < 1 || slot > m_foreign.size() || m_foreign[slot - 1] == nullptr) return;
    IDispatch* dispatch = m_foreign[slot - 1];
    // The slot is emptied before the release, which may run host code that comes back here; a
    // second drop of the same slot then does nothing.
    m_foreign[slot - 1] = nullptr;
    dispatch->Release();
}

IDispatch* Engine::ItemDispatch(NamedItem& item)
{
    if (item.asked || m_site == nullptr) return item.dispatch;
    // Set before the site is called, so an item the site refuses is not asked for again, and a
    // lookup made during the call does not ask twice.
    item.asked = true;
    IUnknown* unknown = nullptr;
    if (m_site->GetItemInfo(item.name.c_str(), SCRIPTINFO_IUNKNOWN, &unknown, nullptr) < 0
        || unknown == nullptr)
        return nullptr;
    void* dispatch = nullptr;
    // The reference gained here belongs to the item until ReleaseItems; callers only borrow it.
    if (unknown->QueryInterface(&IID_IDispatch, &dispatch) >= 0)
        item.dispatch = static_cast<IDispatch*>(dispatch);
    unknown->Release();
    return item.dispatch;
}

IDispatch* Engine::FindGlobalMember(const char16_t* name, DISPID& r_member)
{
    // Items are tried in the order they were added, and the first that knows the name wins. The id
    // is written only on a match.
    for (NamedItem& item : m_items) {
        if ((item.flags & SCRIPTITEM_GLOBALMEMBERS) == 0) continue;
        IDispatch* dispatch = ItemDispatch(item);
        if (dispatch == nullptr) continue;
        LPOLESTR names[] = { const_cast<LPOLESTR>(name) };
        DISPID member = DISPID_UNKNOWN;
        if (dispatch->GetIDsOfNames(&IID_NULL, names, 1, 0, &member) >= 0) {
            r_member = member;
            return dispatch;
        }
    }
    return nullptr;
}

IDispatch* Engine::FindVisibleItem(const char16_t* name)
{
    // The first visible item with exactly this name ends the search, even when the site has no
    // dispatch for it.
    for (NamedItem& item : m_items)
        if ((item.flags & SCRIPTITEM_ISVISIBLE) != 0 && item.name == name) return ItemDispatch(item);
    return nullptr;
}

} // namespace qvjs

const CLSID CLSID_QVJavaScript
    = { 0x6B1E8A70, 0x3F21, 0x4C9A, { 0x9E, 0x55, 0x2D, 0x7C, 0x0B, 0x1A, 0x4E, 0x10 } };

HRESULT QVActiveScriptCreateEngine(REFIID interface_id, void** r_object)
{
    // The new engine starts with one reference. A successful query makes it two and the release
    // brings it back to one, owned by the host; after a failed query the release deletes the
    // engine.
    auto* engine = new qvjs::Engine;
    HRESULT status = engine->QueryInterface(interface_id, r_object);
    engine->Release();
    return status;
}
