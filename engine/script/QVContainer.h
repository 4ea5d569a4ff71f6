// A container: a variable together with a key path into its value, the write
// target of put, add and the chunk operations.
#pragma once

#include "QVExecValue.h"
#include "QVScriptForward.h"
#include "QVVariable.h"

#include "QVBase.h"

#include <stdint.h>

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
    bool AddKey(QVNameRef key);
    // Copies another container's variable and path (each key retained).
    bool CopyFrom(const QVContainer& other);
    // Releases the keys.
    void Clear();

    QVVariable* GetVariable() const { return m_variable; }
    uint32_t GetKeyCount() const { return static_cast<uint32_t>(m_keys.size()); }
    const QVNameRef* GetKeys() const { return m_keys.empty() ? nullptr : m_keys.data(); }

    void EvalExecValue(QVExecContext& context, QVExecValue& r_value);
    QVValueRef GetValueRef(QVExecContext& context);
    bool Set(QVExecContext& context, QVValueRef value, QVVariableMode mode);
    // Consumes the typed value.
    bool SetExecValue(QVExecContext& context, QVExecValue& x_value, QVVariableMode mode);
    bool SetToEmpty(QVExecContext& context);
    bool Remove(QVExecContext& context);
    // Reading and writing with further keys after the container's own path.
    void EvalWithKeys(
        QVExecContext& context, const QVNameRef* keys, uint32_t count, QVExecValue& r_value);
    bool SetWithKeys(QVExecContext& context, const QVNameRef* keys, uint32_t count,
        QVValueRef value, QVVariableMode mode);

private:
    // The container's path followed by the keys, borrowed.
    void ConcatKeys(const QVNameRef* keys, uint32_t count, std::vector<QVNameRef>& r_path) const;

    QVVariable* m_variable { nullptr };
    std::vector<QVNameRef> m_keys;
};
