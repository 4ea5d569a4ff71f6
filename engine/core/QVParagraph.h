// Paragraphs and styled blocks of a field's text. A paragraph is a node of
// its card contents' ring and holds its text; its styled blocks, attributes
// and layout come with the fields. A paragraph record of a stack file is its
// tag, its text and (with the fields) its attributes and block records.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVListNode.h"
#include "QVStackFileVersion.h"

#include <stdint.h>

class QVObject;

class QVBlock {
public:
    uint32_t GetMinimumFileVersion() const { return m_minimumFileVersion; }
    void SetMinimumFileVersion(uint32_t version) { m_minimumFileVersion = version; }

private:
    uint32_t m_minimumFileVersion { kQVStackFileVersion2400 };
};

// Record tags of paragraphs and of the block records after them.
enum : uint8_t {
    kQVParagraphTag = 12,
    kQVParagraphTagExtended = 26,
    kQVBlockTag = 13,
    kQVBlockTagExtended = 27,
};

// The most code units a paragraph's text holds.
constexpr uint32_t kQVParagraphMaxLength = 0x7FFFFFFE;

class QVParagraph : public QVListNode {
public:
    QVParagraph();
    // A copy of the text, for the same owner.
    QVParagraph(const QVParagraph& other);
    ~QVParagraph() override;

    uint32_t GetMinimumFileVersion() const { return m_minimumFileVersion; }
    void SetMinimumFileVersion(uint32_t version) { m_minimumFileVersion = version; }

    // The object whose text the paragraph is (a field, or a styled-text
    // carrier's owner); not owned.
    QVObject* GetOwner() const { return m_owner; }
    void SetOwner(QVObject* owner) { m_owner = owner; }

    // Never null; the empty string for an empty paragraph. Lent.
    QVStringRef GetText() const { return m_text; }
    // Takes a copy of the text, cut to the length limit; false when memory
    // runs out (the text is then unchanged).
    bool SetText(QVStringRef text);

    // The record: the tag, then the text (UTF-8 behind a compact length from
    // 7000 on, a native terminated string before).
    QVStreamStatus Save(QVByteStream* stream, uint32_t version) const;
    // The record's text, after its tag. A record that carries paragraph
    // attributes (extended) is not one this paragraph can hold: it fails
    // with an error, and so does a stream that ends short.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version, bool extended);

private:
    QVObject* m_owner { nullptr };
    QVStringRef m_text { nullptr };
    uint32_t m_minimumFileVersion { kQVStackFileVersion2400 };
};

// Destroys every paragraph of a ring and empties the head.
void QVParagraphRingDestroy(QVListNode*& x_ring);
