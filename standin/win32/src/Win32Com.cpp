// COM for the stand-in: the class table that stand-ins register their
// in-process servers in, class creation and the ProgID look-ups over it, the
// task allocator, and the component categories manager that lists the
// classes of a category.

#include "QVWin32ComClasses.h"
#include "Win32DragImage.h"
#include "Win32FileDialogs.h"
#include "objbase.h"
#include "unknwn.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Keeps one process-wide table of class entries and answers class creation, ProgID look-ups and
// category listings from it. Registration stores the caller's pointer, not a copy, so an entry
// must stay alive until it is unregistered. CoCreateInstance tries the categories manager first,
// then the built-in file dialog and drag helper, and the table last. The table is read and changed
// under s_lock, which is not recursive, so nothing that holds it may call FindClass.
std::mutex s_lock;

// A function-local static is built on first use, so a registration made while other globals are
// still being constructed finds a ready vector. Callers hold s_lock while they use the reference.
std::vector<const QVWin32ComClass*>& Classes()
{
    static std::vector<const QVWin32ComClass*> s_classes;
    return s_classes;
}

bool SameGuid(const GUID& left, const GUID& right)
{
    return IsEqualIID(&left, &right);
}

// The lock is released on return, so the pointer stays good only as long as the registrant keeps
// the entry.
const QVWin32ComClass* FindClass(const CLSID& class_id)
{
    std::lock_guard<std::mutex> guard(s_lock);
    for (const QVWin32ComClass* entry : Classes())
        if (SameGuid(entry->class_id, class_id)) return entry;
    return nullptr;
}

size_t TextLength(const WCHAR* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

// The classes of one category, handed out one at a time.
class ClassEnumerator final : public IEnumCLSID {
public:
    explicit ClassEnumerator(std::vector<CLSID> ids)
        : m_ids(std::move(ids))
    {
    }
    // Continues from m_next, so calls walk the list in pieces. With 3 ids and a count of 2, the
    // first call hands out 2 and returns S_OK, the second hands out 1 and returns 1 (a short
    // read). r_ids needs room for count ids.
    HRESULT Next(ULONG count, CLSID* r_ids, ULONG* r_fetched) override
    {
        ULONG fetched = 0;
        while (fetched < count && m_next < m_ids.size())
            r_ids[fetched++] = m_ids[m_next++];
        if (r_fetched != nullptr) *r_fetched = fetched;
        return fetched == count ? S_OK : S_FALSE_RESULT;
    }
    // There is no reference count: the first Release destroys the object.
    ULONG Release() override
    {
        delete this;
        return 0;
    }

private:
    static constexpr HRESULT S_FALSE_RESULT = 1;
    std::vector<CLSID> m_ids;
    size_t m_next = 0;
};

// The categories manager: every registered class that implements all the
// asked categories (the required ones are not recorded, so they never
// narrow the list).
class CategoriesManager final : public ICatInformation {
public:
    HRESULT EnumClassesOfCategories(ULONG implemented_count, const CATID* implemented, ULONG,
        const CATID*, IEnumCLSID** r_enumerator) override
    {
        if (r_enumerator == nullptr) return E_POINTER;
        std::vector<CLSID> ids;
        {
            // The ids are copied under the lock, so later registrations do not disturb an
            // enumerator already handed out.
            std::lock_guard<std::mutex> guard(s_lock);
            for (const QVWin32ComClass* entry : Classes()) {
                bool matches = implemented_count != ULONG(-1);
                // An entry records a single category, so asking for two different ones matches
                // nothing, while a count of zero matches every entry.
                for (ULONG index = 0; matches && index < implemented_count; ++index)
                    matches = SameGuid(entry->category, implemented[index]);
                if (matches) ids.push_back(entry->class_id);
            }
        }
        *r_enumerator = new ClassEnumerator(std::move(ids));
        return S_OK;
    }
    ULONG Release() override
    {
        delete this;
        return 0;
    }
};

} // namespace

extern "C" {

const CLSID CLSID_StdComponentCategoriesMgr
    = { 0x0002E005, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
const IID IID_ICatInformation = { 0x0002E013, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
const CATID CATID_ActiveScriptParse
    = { 0xF0B7A1A2, 0x9847, 0x11CF, { 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64 } };

BOOL QVWin32ComRegisterClass(const QVWin32ComClass* entry)
{
    // FindClass takes s_lock itself, so it has to run before the guard below. A second entry with
    // the same class id is refused.
    if (entry == nullptr || entry->create == nullptr || FindClass(entry->class_id) != nullptr)
        return FALSE;
    std::lock_guard<std::mutex> guard(s_lock);
    Classes().push_back(entry);
    return TRUE;
}

void QVWin32ComUnregisterClass(const QVWin32ComClass* entry)
{
    std::lock_guard<std::mutex> guard(s_lock);
    auto& classes = Classes();
    for (auto at = classes.begin(); at != classes.end(); ++at) {
        // Entries are matched by address, not by class id, so a different entry with an equal id
        // stays. A pointer that is not in the table changes nothing.
        if (*at != entry) continue;
        classes.erase(at);
        return;
    }
}

HRESULT WINAPI CoCreateInstance(REFCLSID class_id, void* outer, DWORD context, REFIID interface_id,
    void** r_object)
{
    if (r_object == nullptr) return E_POINTER;
    *r_object = nullptr;
    if (class_id == nullptr || interface_id == nullptr) return E_INVALIDARG;
    if (SameGuid(*class_id, CLSID_StdComponentCategoriesMgr)) {
        if (!IsEqualIID(interface_id, &IID_ICatInformation)) return E_NOINTERFACE;
        *r_object = static_cast<ICatInformation*>(new CategoriesManager);
        return S_OK;
    }
    HRESULT made = S_OK;
    // A true return from either helper ends the search with whatever it left in made, a failure
    // included.
    if ((context & CLSCTX_INPROC_SERVER) != 0 && outer == nullptr
        && (win32::CreateFileDialog(class_id, interface_id, r_object, made)
            || win32::CreateDragDropHelper(class_id, interface_id, r_object, made)))
        return made;
    const QVWin32ComClass* entry = FindClass(*class_id);
    // Every server here is in-process and none can be aggregated.
    if (entry == nullptr || (context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    // Tested after the look-up, so an unknown class reports REGDB_E_CLASSNOTREG even when an outer
    // object is given.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return entry->create(interface_id, r_object);
}

HRESULT WINAPI ProgIDFromCLSID(REFCLSID class_id, LPOLESTR* r_prog_id)
{
    if (r_prog_id == nullptr) return E_INVALIDARG;
    *r_prog_id = nullptr;
    const QVWin32ComClass* entry = class_id != nullptr ? FindClass(*class_id) : nullptr;
    if (entry == nullptr || entry->prog_id == nullptr) return REGDB_E_CLASSNOTREG;
    // The terminating zero is copied too: a ProgID of 4 characters takes 5 units, 10 bytes. The
    // caller owns the copy and frees it with CoTaskMemFree.
    size_t bytes = (TextLength(entry->prog_id) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (copy == nullptr) return E_OUTOFMEMORY;
    std::memcpy(copy, entry->prog_id, bytes);
    *r_prog_id = copy;
    return S_OK;
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR prog_id, CLSID* r_class_id)
{
    if (prog_id == nullptr || r_class_id == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(s_lock);
    size_t length = TextLength(prog_id);
    for (const QVWin32ComClass* entry : Classes()) {
        // Equal lengths are required first, which keeps memcmp inside both texts. The comparison
        // is exact, case included.
        if (entry->prog_id == nullptr || TextLength(entry->prog_id) != length) continue;
        if (std::memcmp(entry->prog_id, prog_id, length * sizeof(WCHAR)) != 0) continue;
        *r_class_id = entry->class_id;
        return S_OK;
    }
    std::memset(r_class_id, 0, sizeof *r_class_id);
    return CO_E_CLASSSTRING;
}

void* WINAPI CoTaskMemAlloc(SIZE_T size)
{
    // A request for zero bytes still gets a block, so null means only that memory ran out.
    return std::malloc(size != 0 ? size : 1);
}

void WINAPI CoTaskMemFree(void* memory)
{
    std::free(memory);
}

} // extern "C"
