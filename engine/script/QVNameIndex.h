// The first position of each caseless name in a list of names that grows at
// its end and is cut back or emptied as a whole: what the parser asks
// whenever it declares or looks up a handler, parameter or variable. A short
// list is scanned; once the list is longer than a few names its caseless
// keys (uniqued, so their addresses identify the classes) go into a hash
// map, filled lazily from the list, so that a lookup costs the same however
// many names there are and parsing stays linear in the script's size.
#pragma once

#include "QVName.h"

#include <stdint.h>

#include <unordered_map>

class QVNameIndex {
public:
    static constexpr uint32_t kNotFound = UINT32_MAX;
    // Up to this many names a scan is quicker than hashing.
    static constexpr uint32_t kScanLimit = 8;

    // The first of the count names name_at(0) ... name_at(count - 1) that is
    // caselessly equal to the name, or kNotFound. The names must be those of
    // the earlier calls, with new ones after them only.
    template <typename NameAt>
    uint32_t Find(QVNameRef name, uint32_t count, NameAt name_at) const
    {
        if (count <= kScanLimit) {
            for (uint32_t index = 0; index < count; index++)
                if (QVNameIsEqualToCaseless(name_at(index), name)) return index;
            return kNotFound;
        }
        for (; m_indexed < count; m_indexed++)
            m_first.try_emplace(QVNameGetCaselessSearchKey(name_at(m_indexed)), m_indexed);
        auto found = m_first.find(QVNameGetCaselessSearchKey(name));
        return found == m_first.end() ? kNotFound : found->second;
    }

    // The list kept only its first count names.
    void Truncate(uint32_t count)
    {
        if (count >= m_indexed) return;
        std::erase_if(m_first, [count](const auto& entry) { return entry.second >= count; });
        m_indexed = count;
    }
    // The list was emptied or reordered.
    void Clear()
    {
        m_first.clear();
        m_indexed = 0;
    }

private:
    mutable std::unordered_map<QVNameRef, uint32_t> m_first;
    mutable uint32_t m_indexed { 0 };
};
