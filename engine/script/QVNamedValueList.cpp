// Caselessly searched declaration lists.

#include "QVNamedValueList.h"

#include "QVLiteral.h"

#include "QVName.h"
#include "QVValue.h"

#include <new>

// Keeps entries in the order they were added and owns one reference to each name and non-null
// value until destruction. Entries are only ever appended, which the name index relies on, and a
// repeated name is stored again while lookups keep finding the first.
QVNamedValueList::~QVNamedValueList()
{
    for (Entry& entry : m_entries) {
        QVValueRelease(entry.name);
        QVValueRelease(entry.value);
    }
}

int32_t QVNamedValueList::Find(QVNameRef name) const
{
    uint32_t index = m_index.Find(name, static_cast<uint32_t>(m_entries.size()),
        [this](uint32_t at) { return m_entries[at].name; });
    return index == QVNameIndex::kNotFound ? kNotFound : static_cast<int32_t>(index);
}

int32_t QVNamedValueList::Add(QVNameRef name, QVValueRef value)
{
    // Indexes are 16-bit wherever references keep them.
    if (m_entries.size() >= UINT16_MAX) return kNotFound;
    m_entries.push_back({ QVValueRetain(name), value != nullptr ? QVValueRetain(value) : nullptr });
    // Cannot truncate: the check above caps the size at 65535.
    m_count = static_cast<uint16_t>(m_entries.size());
    return static_cast<int32_t>(m_count - 1);
}

QVParseResult QVNamedValueList::FindLiteral(QVNameRef name, QVExpression*& r_node) const
{
    int32_t index = Find(name);
    if (index == kNotFound) return kQVParseNotFound;
    // The literal retains the value itself, so it does not depend on this list's lifetime.
    auto* literal = new (std::nothrow) QVLiteral(m_entries[static_cast<size_t>(index)].value);
    if (literal == nullptr) return kQVParseNotFound;
    r_node = literal;
    return kQVParseNormal;
}
