// Locating the range of a chunk of a field's text among its paragraphs.

#include "QVFieldChunk.h"

#include "QVErrorNumbers.h"

// Turns the chunk a property target names into a span: the field, its card's paragraph ring, the
// first paragraph and the range. On failure the context holds an error and the span is still
// empty, so callers simply return. Marks above INT32_MAX are clamped before the signed conversion.
bool QVFieldChunkLocate(QVExecContext& context, const QVPropertyTarget& target, QVFieldChunkSpan& r_span)
{
    r_span = {};
    auto* ref = static_cast<const QVObjectChunkRef*>(target.chunk);
    QVField* field = QVFieldOf(target.object);
    if (ref == nullptr || field == nullptr) {
        context.Throw(kQVExecErrorNoTextObject);
        return false;
    }
    QVListNode* ring = field->ResolveParagraphs(target.partId);
    if (ring == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    int32_t start = int32_t(ref->mark.start > INT32_MAX ? INT32_MAX : ref->mark.start);
    int32_t finish = int32_t(ref->mark.finish > INT32_MAX ? INT32_MAX : ref->mark.finish);
    r_span.field = field;
    r_span.ring = ring;
    r_span.first = field->LocateParagraph(ring, start, finish, nullptr);
    r_span.start = start;
    r_span.finish = finish;
    return true;
}
