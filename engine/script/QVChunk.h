// A chunk expression: a stretch of text (line 2 of x, the last word of field 1)
// or an object (button "OK", this card). Statements keep lists of chunks
// linked through the chunk's own next link.
#pragma once

#include "QVExpression.h"

class QVChunk : public QVExpression {
public:
    // A chunk made for a destination of that chunk type (0 when the chunk is
    // read as a value).
    explicit QVChunk(uint32_t destination_type = 0)
        : m_destinationType(destination_type)
    {
    }

    // FIXME: chunk expressions do not parse yet; the parse records the
    // not-implemented error at the chunk's word and fails.
    QVParseResult Parse(QVScriptPoint& point, bool the_form) override;
    void Dump(std::string& r_out) const override;

    uint32_t GetDestinationType() const { return m_destinationType; }
    QVChunk* GetNext() const { return m_next; }
    void SetNext(QVChunk* next) { m_next = next; }

private:
    uint32_t m_destinationType;
    QVChunk* m_next { nullptr };
};
