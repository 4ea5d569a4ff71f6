// Paragraphs and styled blocks of a field's text: so far only what the tree
// visitor asks of them, the lowest stack-file version able to store them.
// Their text, runs and layout come with the fields.
#pragma once

#include "QVStackFileVersion.h"

#include <stdint.h>

class QVBlock {
public:
    uint32_t GetMinimumFileVersion() const { return m_minimumFileVersion; }
    void SetMinimumFileVersion(uint32_t version) { m_minimumFileVersion = version; }

private:
    uint32_t m_minimumFileVersion { kQVStackFileVersion2400 };
};

class QVParagraph {
public:
    uint32_t GetMinimumFileVersion() const { return m_minimumFileVersion; }
    void SetMinimumFileVersion(uint32_t version) { m_minimumFileVersion = version; }

private:
    uint32_t m_minimumFileVersion { kQVStackFileVersion2400 };
};
