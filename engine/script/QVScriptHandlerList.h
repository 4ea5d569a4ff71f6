// The compiled script of one object: its handlers in six arrays by kind, and
// the script-level declarations (script locals, globals and constants). The
// compiler reads a whole script text into it; the message path asks it for
// the handler of a message by kind and name.
#pragma once

#include "QVDirectGlobal.h"
#include "QVKeywordEntry.h"
#include "QVNameIndex.h"
#include "QVScriptForward.h"
#include "QVScriptScope.h"

#include "QVBase.h"
#include "QVName.h"

#include <stdint.h>

#include <vector>

// Whether a handler listing holds the private handlers too.
enum class QVPrivateHandlers : uint8_t { Skip, Include };
// Whether a handler listing names the script's object on its first line.
enum class QVHandlerListObject : uint8_t { Omit, OnFirstLine };

class QVScriptHandlerList final : public QVScriptScope {
public:
    static constexpr uint32_t kKindCount = 6;

    QVScriptHandlerList() = default;
    QVScriptHandlerList(const QVScriptHandlerList&) = delete;
    QVScriptHandlerList& operator=(const QVScriptHandlerList&) = delete;
    ~QVScriptHandlerList() override;

    // Deletes the handlers and the script locals, releases the constants and
    // forgets the globals (which live on).
    void Clear();

    // Compiles the whole script text. True when every handler and
    // declaration parsed; otherwise the list holds what was read so far.
    bool Parse(QVObject* object, QVStringRef text);
    QVObject* GetObject() const { return m_object; }

    // What the key filter and the slots of what was found lately tell of a
    // kind and name without a search: the handler, that no handler of the
    // kind has the name, or that only a search can tell.
    enum class Quick : uint8_t { Found, Absent, Unknown };
    Quick QuickFindHandler(uint32_t kind, QVNameRef name, QVScriptHandler*& r_handler) const
    {
        if (!IsValidKind(kind)) return Quick::Absent;
        uintptr_t key = KeyOf(name);
        if ((m_keyFilter[kind - 1] & FilterBit(key)) == 0) return Quick::Absent;
        const FoundSlot* set = FoundSet(key | kind);
        for (uint32_t way = 0; way < 2; way++) {
            if (set[way].key_and_kind == (key | kind)) {
                r_handler = set[way].handler;
                return Quick::Found;
            }
        }
        return Quick::Unknown;
    }
    // Normal with the handler, or HandlerNotFound (status 11) and none.
    // Inline: the message path asks every script it passes, and most
    // answers come from the key filter or the slots of what was found.
    QVExecStatus FindHandler(uint32_t kind, QVNameRef name, QVScriptHandler*& r_handler) const
    {
        Quick quick = QuickFindHandler(kind, name, r_handler);
        if (quick == Quick::Found) return kQVExecStatusNormal;
        if (quick == Quick::Absent) {
            if (IsValidKind(kind)) r_handler = nullptr;
            return kQVExecStatusHandlerNotFound;
        }
        uintptr_t key = KeyOf(name);
        return SearchHandler(kind, key, FoundSet(key | kind), r_handler);
    }
    // A count that changes whenever any handler list anywhere gains, loses
    // or reorders handlers (or is destroyed): a handler found at one
    // generation is still the one to call while the count is the same.
    static uint64_t GetGeneration() { return s_generation; }
    // A new generation with no handler changed, so that every call site
    // looks its handler up again (the engine's result variable went, which
    // a direct call relies on).
    static void NewGeneration() { s_generation++; }
    // Inline for the same reason: most names asked for have no handler.
    bool HasHandler(uint32_t kind, QVNameRef name) const
    {
        if (!IsValidKind(kind) || (m_keyFilter[kind - 1] & FilterBit(KeyOf(name))) == 0)
            return false;
        return HasIndexedHandler(kind, name);
    }

    // Puts the handler into the kind's sorted array, after those of the same
    // name; the list owns the handler.
    bool AddHandler(uint32_t kind, QVScriptHandler* handler);
    uint32_t GetHandlerCount(uint32_t kind) const;
    QVScriptHandler* GetHandler(uint32_t kind, uint32_t index) const;

    // FindConstant, AddConstant, AddGlobal and the globals come with the
    // scope. The script-level lookup of a variable: Normal with a new
    // reference, else NotFound. With the handler-only flag a script local
    // that still holds its own name is passed over.
    QVParseResult FindVariable(QVNameRef name, bool handler_only, QVVarRef*& r_reference)
    {
        return FindOwnVariable(
            name, handler_only ? QVScopeView::kFromInner : QVScopeView::kOwn, r_reference);
    }
    using QVScriptScope::FindVariable;
    // Declares a script local; when immediate it gets its value now.
    QVParseResult AddScriptLocal(
        QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference, bool immediate);
    // The parser's form: a script local with immediate effect.
    QVParseResult AddVariable(QVNameRef name, QVValueRef initial_value, QVVarRef*& r_reference)
    {
        return AddScriptLocal(name, initial_value, r_reference, true);
    }
    // A declared script local gets its value now only when it has an
    // initial value (otherwise it may take over a preserved variable); one
    // made for an undeclared name gets it at once.
    QVParseResult DeclareVariable(QVNameRef name, QVValueRef initial_value,
        QVVariableOrigin origin, QVVarRef*& r_reference) override;

    uint16_t GetVariableCount() const { return static_cast<uint16_t>(m_scriptLocals.size()); }
    QVNameRef GetVariableName(uint16_t index) const;
    // The value a script local was declared with, or null (no reference added).
    QVValueRef GetVariableInitialValue(uint16_t index) const { return m_scriptLocalInitialValues[index]; }
    QVVariable* GetScriptLocal(uint16_t index) const { return m_scriptLocals[index]; }

    // One line per handler, "%s%s %@ %d %d": "P" for a private handler, the
    // kind's letter, the name, the first and last lines. Kinds in the order
    // command, function, getprop, setprop, before, after. With the object
    // the first line ends with the object's long id.
    bool ListHandlers(
        QVPrivateHandlers privates, QVHandlerListObject object, QVStringRef& r_lines) const;
    bool ListHandlers(QVPrivateHandlers privates, QVStringRef& r_lines) const
    {
        return ListHandlers(privates, QVHandlerListObject::Omit, r_lines);
    }

    // Comma-separated names of the script locals, the globals and the
    // constants.
    bool ListLocalNames(QVStringRef& r_list) const;
    bool ListGlobalNames(QVStringRef& r_list) const;
    bool ListConstantNames(QVStringRef& r_list) const;

    // Visitors for the description of a script; each stops at the first
    // false answer of the callback and then answers false.
    using ConstantVisitor = bool (*)(void* data, QVNameRef name, QVValueRef value);
    using HandlerVisitor = bool (*)(void* data, uint32_t kind, QVScriptHandler* handler);
    using ScriptLocalVisitor = bool (*)(void* data, QVNameRef name, QVValueRef initial_value);
    using GlobalVisitor = bool (*)(void* data, QVVariable* global);
    bool ForEachConstant(ConstantVisitor visitor, void* data) const;
    bool ForEachHandler(HandlerVisitor visitor, void* data) const;
    bool ForEachScriptLocal(ScriptLocalVisitor visitor, void* data) const;
    bool ForEachGlobal(GlobalVisitor visitor, void* data) const;

protected:
    // Script locals, then globals, then "msg" and "each", then a "$"
    // environment global.
    QVParseResult FindOwnVariable(
        QVNameRef name, QVScopeView view, QVVarRef*& r_reference) override;

private:
    // What one compile keeps while it runs (QVScriptHandlerList.cpp).
    struct CompileRecord;

    bool Compile(QVScriptPoint& point);
    QVParseResult ParseHandler(QVScriptPoint& point, uint32_t id, bool is_private);
    void Sort();

    std::vector<QVScriptHandler*> m_handlers[kKindCount];
    // The handlers of each kind by name (emptied whenever an array is
    // sorted), and the first script local of each name.
    QVNameIndex m_handlerIndex[kKindCount];
    QVNameIndex m_scriptLocalIndex;
    // False while a kind's array has handlers appended since it was sorted
    // (during a compile, and after one that failed).
    bool m_sorted[kKindCount] { true, true, true, true, true, true };
    QVObject* m_object { nullptr };
    std::vector<QVVariable*> m_scriptLocals;
    std::vector<QVValueRef> m_scriptLocalInitialValues;
    // The record of the compile under way; null between compiles.
    CompileRecord* m_compile { nullptr };
    // The handlers found lately, by the caseless key of the name asked for
    // and the kind: a message sent to the same few handlers over and over
    // (a card's open and close messages) searches once for each. The key
    // needs no hold: a handler's name holds its key, and the slots are
    // forgotten whenever the handlers change. Names are blocks aligned to
    // eight bytes at least, so the kind takes the key's three low bits.
    struct FoundSlot {
        uintptr_t key_and_kind;
        QVScriptHandler* handler;
    };
    // Handlers sort by the identity of their names' caseless keys: every
    // name of one caseless class has the same key object, so one fixed
    // order on the key pointers serves both the sort and the search.
    static uintptr_t KeyOf(QVNameRef name)
    {
        return reinterpret_cast<uintptr_t>(QVNameGetCaselessSearchKeyInline(name));
    }
    static bool IsValidKind(uint32_t kind) { return kind >= 1 && kind <= kKindCount; }
    // The key filter's bit of a caseless key: names are aligned blocks, so
    // the low bits of their addresses say nothing.
    static uint64_t FilterBit(uintptr_t key)
    {
        return uint64_t(1) << (((key >> 4) ^ (key >> 10)) & 63);
    }
    // The two slots where a key and kind would be found.
    FoundSlot* FoundSet(uintptr_t key_and_kind) const
    {
        return &m_found[2 * FoundSetOf(key_and_kind, kFoundSlots / 2)];
    }
    // The set of two slots of a key and kind.
    static uint32_t FoundSetOf(uintptr_t key_and_kind, uint32_t sets)
    {
        uint64_t mixed = uint64_t(key_and_kind) * 0x9E3779B97F4A7C15ull;
        return uint32_t(mixed >> 32) & (sets - 1);
    }
    // HasHandler's search once the key filter let the name through.
    bool HasIndexedHandler(uint32_t kind, QVNameRef name) const;
    static constexpr uint32_t kFoundSlots = 8; // sets of two
    static_assert(kKindCount < 8);
    QV_DIRECT_GLOBAL static uint64_t s_generation;
    mutable FoundSlot m_found[kFoundSlots] {};
    // One bit for each caseless key of the handlers of a kind, so that most
    // names that no handler has are answered without a search.
    uint64_t m_keyFilter[kKindCount] {};
    void NoteHandlerKey(uint32_t kind, QVNameRef name);
    // The binary search of the kind's handlers, which enters what it finds
    // in the key's set.
    QVExecStatus SearchHandler(
        uint32_t kind, uintptr_t key, FoundSlot* set, QVScriptHandler*& r_handler) const;
    void ForgetLastFound();
};
