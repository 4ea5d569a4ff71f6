// A list of names with an optional value each, looked up caselessly (through
// a name index): the declarations (locals, constants) that handlers and
// scripts keep.
#pragma once

#include "QVKeywordEntry.h"
#include "QVNameIndex.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

#include <vector>

class QVNamedValueList {
public:
    static constexpr int32_t kNotFound = -1;

    QVNamedValueList() = default;
    QVNamedValueList(const QVNamedValueList&) = delete;
    QVNamedValueList& operator=(const QVNamedValueList&) = delete;
    // Releases every name and value.
    ~QVNamedValueList();

    // The index of the entry whose name equals the name ignoring case.
    int32_t Find(QVNameRef name) const;
    // Appends an entry, retaining the name and the value (which may be null);
    // answers its index, or kNotFound when the list is full.
    int32_t Add(QVNameRef name, QVValueRef value);

    // A literal node of the value of the entry of that name: Normal, or
    // NotFound when there is none (or no memory for the node).
    QVParseResult FindLiteral(QVNameRef name, QVExpression*& r_node) const;

    uint16_t GetCount() const { return m_count; }
    QVNameRef GetName(uint16_t index) const { return m_entries[index].name; }
    QVValueRef GetValue(uint16_t index) const { return m_entries[index].value; }

private:
    struct Entry {
        QVNameRef name;
        QVValueRef value;
    };

    std::vector<Entry> m_entries;
    // m_entries.size(), which every handler call reads twice.
    uint16_t m_count { 0 };
    // The first entry of each name, so that a lookup in a long list of
    // declarations costs the same as in a short one.
    QVNameIndex m_index;
};
