// A container: a variable together with a key path into its value, the write
// target of put, add and the chunk operations.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVBase.h"

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <vector>

class QVContainer {
public:
    QVContainer() = default;
    QVContainer(const QVContainer&) = delete;
    QVContainer& operator=(const QVContainer&) = delete;
    ~QVContainer() { Clear(); }

    // Points the container at a variable, releasing any old path.
    void Bind(QVVariable* variable);
    // Appends a key (retained).
    bool AddKey(QVArrayKey key);
    bool AddKey(QVNameRef key) { return AddKey(QVArrayKeyFromName(key)); }
    // Copies another container's variable and path (each key retained).
    bool CopyFrom(const QVContainer& other);
    // Releases the keys.
    void Clear();

    QVVariable* GetVariable() const { return m_variable; }
    uint32_t GetKeyCount() const { return m_keyCount; }
    const QVArrayKey* GetKeys() const
    {
        if (m_keyCount == 0) return nullptr;
        return m_keyCount <= kInlineKeyCount ? m_inlineKeys : m_spilledKeys.data();
    }

    // Containers are made and deleted for every keyed access to a variable,
    // so the few in use at once are recycled rather than allocated each time.
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

    void EvalExecValue(QVExecContext& context, QVExecValue& r_value);
    QVValueRef GetValueRef(QVExecContext& context);
    bool Set(QVExecContext& context, QVValueRef value, QVVariableMode mode);
    // Consumes the typed value.
    bool SetExecValue(QVExecContext& context, QVExecValue& x_value, QVVariableMode mode);
    bool SetToEmpty(QVExecContext& context);
    bool Remove(QVExecContext& context);
    // Reading and writing with further keys after the container's own path.
    void EvalWithKeys(
        QVExecContext& context, const QVArrayKey* keys, uint32_t count, QVExecValue& r_value);
    bool SetWithKeys(QVExecContext& context, const QVArrayKey* keys, uint32_t count,
        QVValueRef value, QVVariableMode mode);

private:
    // The container's path followed by the keys, borrowed.
    void ConcatKeys(const QVArrayKey* keys, uint32_t count, std::vector<QVArrayKey>& r_path) const;

    // Most paths have one or two keys: they stay in the container itself, and
    // a longer path moves every key to the spilled list.
    static constexpr uint32_t kInlineKeyCount = 4;

    QVVariable* m_variable { nullptr };
    uint32_t m_keyCount { 0 };
    QVArrayKey m_inlineKeys[kInlineKeyCount] {};
    std::vector<QVArrayKey> m_spilledKeys;
};
