// Handler lists: compiling a script text, the handler arrays and the
// script-level lookups.

#include "QVScriptHandlerList.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVKeywordTables.h"
#include "QVNodeFactories.h"
#include "QVScriptErrorList.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVGlobals.h"
#include "QVObject.h"
#include "QVParentScript.h"

#include "QVAutoValue.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_map>

namespace {

// The handler kinds run from 1 to 6, so 7 can never index a handler array. ParseHandler takes it
// as a prefix and reads the real handler word after it.
constexpr uint32_t kPrivateId = 7;

} // namespace

// One counter serves all handler lists. Whenever any list changes its handlers the number goes up,
// so a generation noted earlier no longer matches, whichever list it was noted for.
uint64_t QVScriptHandlerList::s_generation = 1;

QVScriptHandlerList::~QVScriptHandlerList()
{
    Clear();
}

void QVScriptHandlerList::ForgetLastFound()
{
    // The slots hold plain handler pointers, so they must be emptied before a handler they may
    // name is deleted, and after an addition that could change what a lookup finds.
    s_generation++;
    for (FoundSlot& slot : m_found)
        slot = FoundSlot {};
}

void QVScriptHandlerList::NoteHandlerKey(uint32_t kind, QVNameRef name)
{
    // Bits are only ever added here, and only Clear takes them away. A clear bit therefore proves
    // that the kind has no handler of such a key, while a set bit may come from another name and
    // still needs a search.
    m_keyFilter[kind - 1] |= FilterBit(KeyOf(name));
}

void QVScriptHandlerList::Clear()
{
    // This comes before the deletions, so that no found slot is left pointing at a deleted
    // handler.
    ForgetLastFound();
    for (auto& handlers : m_handlers) {
        for (QVScriptHandler* handler : handlers)
            delete handler;
        handlers.clear();
    }
    // Empty arrays count as sorted. ParseHandler unmarks a kind when it appends to it.
    for (bool& sorted : m_sorted)
        sorted = true;
    for (QVNameIndex& index : m_handlerIndex)
        index.Clear();
    for (uint64_t& filter : m_keyFilter)
        filter = 0;
    for (QVVariable* variable : m_scriptLocals)
        delete variable;
    m_scriptLocals.clear();
    m_scriptLocalIndex.Clear();
    // Each entry is either a reference retained by AddScriptLocal or null for a local declared
    // without a value.
    for (QVValueRef value : m_scriptLocalInitialValues)
        QVValueRelease(value);
    m_scriptLocalInitialValues.clear();
    ClearDeclarations();
}

void QVScriptHandlerList::Sort()
{
    for (bool& sorted : m_sorted)
        sorted = true;
    // The order is that of the numeric keys, not of the alphabet. Being stable, the sort keeps
    // handlers of equal key in the order they were added, which AddHandler relies on when it
    // inserts after its equals.
    for (auto& handlers : m_handlers)
        std::stable_sort(
            handlers.begin(), handlers.end(), [](QVScriptHandler* a, QVScriptHandler* b) {
                return KeyOf(a->GetName()) < KeyOf(b->GetName());
            });
    // The indexes store positions, which sorting has just changed. The found slots hold pointers
    // to the handlers themselves and stay valid.
    for (QVNameIndex& index : m_handlerIndex)
        index.Clear();
}

__attribute__((noinline)) QVExecStatus QVScriptHandlerList::SearchHandler(
    uint32_t kind, uintptr_t key, FoundSlot* set, QVScriptHandler*& r_handler) const
{
    // The halving needs the kind's array sorted by key. With keys 10, 20, 30 and a search for 30,
    // the middle is first 1 (20, too small), so low becomes 2 and the next middle, 2, is the
    // match. Among equal keys it gives whichever one it meets first.
    const auto& handlers = m_handlers[kind - 1];
    size_t low = 0;
    size_t high = handlers.size();
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        uintptr_t other = KeyOf(handlers[middle]->GetName());
        if (other == key) {
            r_handler = handlers[middle];
            // The newer finding takes the first way, the older the second.
            set[1] = set[0];
            // The kind, 1 to 6, is packed into the low three bits of the key, so one comparison
            // checks both. This needs keys whose low three bits are zero. A miss is not
            // remembered.
            set[0] = FoundSlot { key | kind, r_handler };
            return kQVExecStatusNormal;
        }
        if (other < key)
            low = middle + 1;
        else
            high = middle;
    }
    r_handler = nullptr;
    return kQVExecStatusHandlerNotFound;
}

bool QVScriptHandlerList::HasIndexedHandler(uint32_t kind, QVNameRef name) const
{
    const auto& handlers = m_handlers[kind - 1];
    // The index works from positions and reads the names through the callback, so unlike
    // SearchHandler it does not need the array sorted and can answer while a compile is still
    // appending handlers.
    return m_handlerIndex[kind - 1].Find(name, static_cast<uint32_t>(handlers.size()),
               [&handlers](uint32_t index) { return handlers[index]->GetName(); })
        != QVNameIndex::kNotFound;
}

bool QVScriptHandlerList::AddHandler(uint32_t kind, QVScriptHandler* handler)
{
    // On false the handler has not been taken and still belongs to the caller. On true the list
    // owns it, and Clear deletes it. Unlike ParseHandler, nothing here turns away a name the kind
    // already has.
    if (!IsValidKind(kind)) return false;
    // The array stays sorted: the handler goes after those of the same key,
    // where sorting it in would put it, and only its kind's index is redone.
    if (!m_sorted[kind - 1]) Sort();
    auto& handlers = m_handlers[kind - 1];
    uintptr_t key = KeyOf(handler->GetName());
    auto place = std::upper_bound(handlers.begin(), handlers.end(), key,
        [](uintptr_t wanted, QVScriptHandler* other) { return wanted < KeyOf(other->GetName()); });
    handlers.insert(place, handler);
    handler->SetHandlerList(this);
    NoteHandlerKey(kind, handler->GetName());
    // Inserting moves every later handler up by one, so the positions in this kind's index no
    // longer hold.
    m_handlerIndex[kind - 1].Clear();
    ForgetLastFound();
    return true;
}

uint32_t QVScriptHandlerList::GetHandlerCount(uint32_t kind) const
{
    return IsValidKind(kind) ? static_cast<uint32_t>(m_handlers[kind - 1].size()) : 0;
}

QVScriptHandler* QVScriptHandlerList::GetHandler(uint32_t kind, uint32_t index) const
{
    // An index is not a lasting handle to a handler: Sort and AddHandler both move handlers within
    // the array.
    if (!IsValidKind(kind) || index >= m_handlers[kind - 1].size()) return nullptr;
    return m_handlers[kind - 1][index];
}

QVNameRef QVScriptHandlerList::GetVariableName(uint16_t index) const
{
    // The index is not checked, so it must be below the number of script locals.
    return m_scriptLocals[index]->GetName();
}

// Compiling.

QVParseResult QVScriptHandlerList::ParseHandler(QVScriptPoint& point, uint32_t id, bool is_private)
{
    if (id == kPrivateId) {
        QVTokenType type;
        const QVKeywordEntry* entry = nullptr;
        // Only a command or function handler may follow the private word. The recursive call thus
        // gets id 1 or 2 and cannot come back into this branch.
        if (point.NextToken(type) != kQVParseNormal
            || point.LookupKeyword(kQVKeywordTableHandler, entry) != kQVParseNormal
            || entry->type != kQVHandlerTypeHandler
            || (entry->id != QVScriptHandler::kCommand && entry->id != QVScriptHandler::kFunction))
            return QVCommandParseFail(point, kQVParseErrorScriptHandler);
        return ParseHandler(point, entry->id, true);
    }
    auto kind = static_cast<QVScriptHandler::Kind>(id);
    auto* handler = new (std::nothrow) QVScriptHandler(kind, is_private);
    if (handler == nullptr) return QVCommandParseFail(point, kQVParseErrorScriptHandler);
    bool is_property = kind == QVScriptHandler::kGetProp || kind == QVScriptHandler::kSetProp;
    // The handler's name is known only once it has parsed itself, so the check for a duplicate has
    // to wait until after this.
    if (handler->Parse(point, is_property) != kQVParseNormal) {
        delete handler;
        return QVCommandParseFail(point, kQVParseErrorScriptHandler);
    }
    if (HasHandler(id, handler->GetName())) {
        // The first definition of a name stays.
        delete handler;
        // The duplicate's text has been read in full, so the point stands behind it and the
        // compile goes on as after any other handler.
        return kQVParseNormal;
    }
    handler->SetHandlerList(this);
    // Appending leaves the earlier positions as they were, so the name index need not be cleared
    // here. Sorting waits for the end of Compile, which saves a sort for each handler.
    m_handlers[id - 1].push_back(handler);
    NoteHandlerKey(id, handler->GetName());
    m_sorted[id - 1] = false;
    ForgetLastFound();
    return kQVParseNormal;
}

// Script locals of the previous compile waiting to be taken over by the
// declarations of the new one ("preservevariables"), and for a behaviour the
// map from their old indexes to the new ones (-1: not taken over).
struct QVScriptHandlerList::CompileRecord {
    // Entries become null as declarations take the variables over. Whatever is left at the end of
    // Parse is deleted there.
    std::vector<QVVariable*> waiting_locals;
    // If the old script declared a, b, c and the new one declares c, a, the map ends as 1, -1, 0:
    // a moved to 1, b is gone and c moved to 0.
    std::vector<int32_t> local_index_map;
    bool has_local_index_map = false;
    // The waiting locals of each name by caseless key, in their order, and
    // how many of them declarations took over already: a declaration takes
    // the first one left, found without walking the others.
    struct WaitingOfName {
        size_t taken = 0;
        std::vector<uint32_t> indexes;
    };
    std::unordered_map<QVNameRef, WaitingOfName> waiting_by_name;

    void IndexWaitingLocals()
    {
        waiting_by_name.clear();
        // The names are read from the variables, so this must run while all entries are still set,
        // before the first declaration takes one.
        for (size_t index = 0; index < waiting_locals.size(); index++)
            waiting_by_name[QVNameGetCaselessSearchKey(waiting_locals[index]->GetName())]
                .indexes.push_back(static_cast<uint32_t>(index));
    }

    // The index of the first waiting local of that name not yet taken over,
    // marked as taken; kNotWaiting when none is left.
    static constexpr size_t kNotWaiting = SIZE_MAX;
    size_t TakeWaitingLocal(QVNameRef name)
    {
        auto found = waiting_by_name.find(QVNameGetCaselessSearchKey(name));
        if (found == waiting_by_name.end()) return kNotWaiting;
        WaitingOfName& waiting = found->second;
        if (waiting.taken == waiting.indexes.size()) return kNotWaiting;
        // With two old locals of one name at 0 and 3, the first declaration of it gets 0, the
        // second gets 3 and a third gets kNotWaiting.
        return waiting.indexes[waiting.taken++];
    }
};

bool QVScriptHandlerList::Parse(QVObject* object, QVStringRef text)
{
    if (QVParseErrors().GetCount() != 0) QVParseErrors().Clear();
    QVScriptPoint point(object, this, text);
    bool is_behaviour
        = object != nullptr && (object->GetMiscFlags() & kQVMiscFlagUsedAsBehavior) != 0;
    auto old_count = static_cast<uint32_t>(m_scriptLocals.size());
    CompileRecord record;
    if (g_properties.preserve_variables && old_count != 0) {
        // Moving the variables out of the list keeps them alive through the Clear below, which
        // deletes every script local the list still holds.
        record.waiting_locals.swap(m_scriptLocals);
        m_scriptLocals.clear();
        record.IndexWaitingLocals();
        if (is_behaviour) {
            // Every old index starts as not taken over, and AddScriptLocal fills in the new index
            // for each variable it reuses.
            record.local_index_map.assign(old_count, -1);
            record.has_local_index_map = true;
        }
    }
    Clear();
    m_object = object;

    m_compile = &record;
    bool compiled = Compile(point);
    // The record lives on this call's stack, so the pointer must not outlast it. With it null,
    // AddScriptLocal looks for no waiting local.
    m_compile = nullptr;

    for (QVVariable* variable : record.waiting_locals)
        delete variable; // null where a declaration took the variable over
    if (is_behaviour) {
        // The behaviour's stored variables are carried over only when the compile succeeded and
        // there were old locals to preserve. In every other case they are released, since their
        // indexes would not fit the new script locals.
        if (compiled && record.has_local_index_map)
            QVParentScriptRemapVariables(object, record.local_index_map.data(), old_count,
                m_scriptLocalInitialValues.data(),
                static_cast<uint32_t>(m_scriptLocalInitialValues.size()));
        else
            QVParentScriptReleaseVariables(object);
    }
    return compiled;
}

bool QVScriptHandlerList::Compile(QVScriptPoint& point)
{
    // The first failure ends the compile without undoing what was already added. Those handlers
    // and locals stay in the list until the next Clear.
    for (;;) {
        QVTokenType type;
        QVParseResult result = point.NextToken(type);
        if (result == kQVParseError) {
            QVParseErrors().AddAtPoint(kQVParseErrorLineStart, point);
            return false;
        }
        if (result == kQVParseEndOfScript) break;
        const QVKeywordEntry* entry = nullptr;
        if (result == kQVParseNormal
            && point.LookupKeyword(kQVKeywordTableHandler, entry) == kQVParseNormal) {
            if (entry->type == kQVHandlerTypeHandler) {
                if (ParseHandler(point, entry->id, false) != kQVParseNormal) return false;
                continue;
            }
            // The statement serves only as a parser here and is never run. What lasts is what its
            // Parse leaves behind, as the object itself is deleted at once, whether parsing worked
            // or not.
            QVStatement* declaration = QVStatementCreate(entry->id);
            bool parsed = declaration != nullptr && declaration->Parse(point) == kQVParseNormal;
            delete declaration;
            if (!parsed) {
                QVParseErrors().AddAtPoint(kQVParseErrorScriptDeclaration, point);
                return false;
            }
            continue;
        }
        // Anything else at script level is skipped to the end of its line.
        QVParseResult next = point.NextLine();
        // A last line without a line end is a normal end of the script, not an error.
        if (next == kQVParseEndOfScript) break;
        if (next != kQVParseNormal) {
            QVParseErrors().AddAtPoint(kQVParseErrorLineEnd, point);
            return false;
        }
    }
    Sort();
    ForgetLastFound();
    return true;
}

// Script-level names.

QVParseResult QVScriptHandlerList::FindOwnVariable(
    QVNameRef name, QVScopeView view, QVVarRef*& r_reference)
{
    // The order of the steps decides which name hides which: script locals, declared globals, the
    // engine's "msg" and "each", then environment globals. A script local called "msg" therefore
    // hides the engine's variable.
    QVVarRef* reference = nullptr;
    // The index gives the first local of the name; the scan goes on from
    // there only past a local passed over or one that cannot be referred to.
    auto count = static_cast<uint32_t>(m_scriptLocals.size());
    uint32_t first = m_scriptLocalIndex.Find(
        name, count, [this](uint32_t index) { return m_scriptLocals[index]->GetName(); });
    for (size_t index = first == QVNameIndex::kNotFound ? count : first;
         index < count && reference == nullptr; index++) {
        QVVariable* variable = m_scriptLocals[index];
        // A literal local holds just its own name. A lookup coming from an inner scope passes it
        // over, so that a later local or one of the steps below can supply the variable.
        if (view == QVScopeView::kFromInner && variable->IsLiteral()) continue;
        if (QVNameIsEqualToCaseless(variable->GetName(), name))
            reference = new (std::nothrow)
                QVVarRef(variable, static_cast<uint16_t>(index), variable->GetName());
    }
    if (reference == nullptr) reference = FindDeclaredGlobal(name);
    if (reference == nullptr) {
        QVVariable* engine_variable = nullptr;
        if (QVNameIsEqualToCaseless(name, QVNAME("msg")))
            engine_variable = QVExecMessageBoxVariable();
        else if (QVNameIsEqualToCaseless(name, QVNAME("each")))
            engine_variable = QVExecEachVariable();
        if (engine_variable != nullptr) reference = engine_variable->CreateVarRef();
    }
    if (reference == nullptr) reference = FindEnvironmentGlobal(name);
    if (reference == nullptr) return kQVParseNotFound;
    // The caller receives the reference only on success. When nothing is found, r_reference is
    // left as it was.
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandlerList::AddScriptLocal(
    QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference, bool immediate)
{
    // The count before the append is the position the new local will get: with two locals present,
    // it becomes 2.
    auto index = static_cast<uint16_t>(m_scriptLocals.size());
    // A variable of the previous compile with this name keeps its value.
    QVVariable* variable = nullptr;
    constexpr size_t kNotWaiting = CompileRecord::kNotWaiting;
    size_t waiting
        = immediate || m_compile == nullptr ? kNotWaiting : m_compile->TakeWaitingLocal(name);
    if (waiting != kNotWaiting) variable = m_compile->waiting_locals[waiting];
    bool taken_over = variable != nullptr;
    if (variable == nullptr) variable = QVVariable::Create(name);
    if (variable == nullptr) return kQVParseNotFound;
    auto* reference = new (std::nothrow) QVVarRef(variable, index, name);
    if (reference == nullptr) {
        // A variable that was taken over still stands in waiting_locals at this point, and Parse
        // deletes it from there. Deleting it here as well would free it twice.
        if (!taken_over) delete variable;
        return kQVParseNotFound;
    }
    if (taken_over) {
        // From here on the list owns the variable. Emptying the entry keeps Parse from deleting it
        // with the leftovers.
        m_compile->waiting_locals[waiting] = nullptr;
        variable->SetNext(nullptr);
        if (m_compile->has_local_index_map) m_compile->local_index_map[waiting] = index;
    } else if (initial_value != nullptr) {
        variable->SetValue(initial_value);
    } else if (immediate) {
        // Only a local added while a script runs starts as its own name;
        // a declared one starts empty, so that the script's handlers find it.
        variable->MakeLiteral();
    }
    m_scriptLocals.push_back(variable);
    // This array grows in step with m_scriptLocals, null included, because ForEachScriptLocal
    // reads both with one index.
    m_scriptLocalInitialValues.push_back(
        initial_value != nullptr ? QVValueRetain(initial_value) : nullptr);
    r_reference = reference;
    return kQVParseNormal;
}

QVParseResult QVScriptHandlerList::DeclareVariable(QVNameRef name, QVValueRef initial_value,
    QVVariableOrigin origin, QVVarRef*& r_reference)
{
    // A declaration with an initial value counts as immediate and so never takes over a preserved
    // variable. A local declared with 5 that had reached 9 starts at 5 again after a recompile.
    bool immediate = origin == QVVariableOrigin::kImplicit || initial_value != nullptr;
    return AddScriptLocal(name, initial_value, r_reference, immediate);
}

bool QVScriptHandlerList::ListHandlers(
    QVPrivateHandlers privates, QVHandlerListObject object, QVStringRef& r_lines) const
{
    bool include_private = privates == QVPrivateHandlers::Include;
    bool add_object = object == QVHandlerListObject::OnFirstLine;
    static constexpr const char* kKindLetters[kKindCount] = { "M", "F", "G", "S", "B", "A" };
    QVAutoString long_id;
    if (add_object && m_object != nullptr
        && !m_object->GetNameProperty(kQVNameFormLongId, 0, long_id.Out()))
        return false;
    QVAutoString lines;
    if (!QVStringCreateMutable(0, lines.Out())) return false;
    bool first = true;
    bool done = true;
    for (uint32_t kind = 0; done && kind < kKindCount; kind++) {
        for (QVScriptHandler* handler : m_handlers[kind]) {
            // Skipped handlers leave `first` set, so the object's long id lands on the first line
            // actually listed, whatever its kind.
            if (handler->IsPrivate() && !include_private) continue;
            const char* prefix = handler->IsPrivate() ? "P" : "";
            QVAutoString line;
            done = first && long_id != nullptr
                ? QVStringFormat(line.Out(), "%s%s %@ %d %d %@", prefix, kKindLetters[kind],
                    handler->GetName(), handler->GetFirstLine(), handler->GetLastLine(),
                    long_id.Get())
                : QVStringFormat(line.Out(), "%s%s %@ %d %d", prefix, kKindLetters[kind],
                    handler->GetName(), handler->GetFirstLine(), handler->GetLastLine());
            done = done && QVScriptAppendLine(lines, line, first);
            if (!done) break;
            first = false;
        }
    }
    if (!done) return false;
    // The result is handed over only once every line was built, so a failure leaves r_lines
    // untouched.
    r_lines = lines.Take();
    return true;
}

bool QVScriptHandlerList::ListLocalNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(QVScriptNamesOf(m_scriptLocals), r_list);
}

bool QVScriptHandlerList::ListGlobalNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(CollectGlobalNames(), r_list);
}

bool QVScriptHandlerList::ListConstantNames(QVStringRef& r_list) const
{
    return QVScriptJoinNames(CollectConstantNames(), r_list);
}

bool QVScriptHandlerList::ForEachConstant(ConstantVisitor visitor, void* data) const
{
    // As in the other walks below, a visitor that returns false stops the walk and makes it return
    // false. An empty list gives true.
    for (uint16_t index = 0; index < m_constants.GetCount(); index++)
        if (!visitor(data, m_constants.GetName(index), m_constants.GetValue(index))) return false;
    return true;
}

bool QVScriptHandlerList::ForEachHandler(HandlerVisitor visitor, void* data) const
{
    // The visitor gets the kind counted from 1, as GetHandler expects it. It must not add handlers
    // to this list, since that would change the array being walked.
    for (uint32_t kind = 1; kind <= kKindCount; kind++)
        for (QVScriptHandler* handler : m_handlers[kind - 1])
            if (!visitor(data, kind, handler)) return false;
    return true;
}

bool QVScriptHandlerList::ForEachScriptLocal(ScriptLocalVisitor visitor, void* data) const
{
    // The value passed is the one from the declaration, not what the local holds now, and it is
    // null for a local declared without one.
    for (size_t index = 0; index < m_scriptLocals.size(); index++)
        if (!visitor(data, m_scriptLocals[index]->GetName(), m_scriptLocalInitialValues[index]))
            return false;
    return true;
}

bool QVScriptHandlerList::ForEachGlobal(GlobalVisitor visitor, void* data) const
{
    for (QVVariable* global : m_globals)
        if (!visitor(data, global)) return false;
    return true;
}
