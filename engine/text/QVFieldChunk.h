// The walks that read and set the attributes of a range of a field's text:
// the styled runs or the paragraphs the range covers, one value or "mixed"
// when read, the runs split at the range's ends when set. The range comes
// from the chunk the script named (QVObjectChunkRef in the target): code
// units over the card's text, each paragraph break counting one.
#pragma once

#include "QVBlock.h"
#include "QVField.h"
#include "QVParagraph.h"

#include "QVChunkMark.h"

#include "QVExecContext.h"
#include "QVPropertyTypes.h"

#include <stdint.h>

#include <vector>

// The paragraphs of the chunk's card, the paragraph holding the start, and
// start and finish relative to it.
struct QVFieldChunkSpan {
    QVField* field { nullptr };
    QVListNode* ring { nullptr };
    QVParagraph* first { nullptr };
    int32_t start { 0 };
    int32_t finish { 0 };
};

// False (out of memory, status set) when the card's paragraphs cannot be
// had.
bool QVFieldChunkLocate(QVExecContext& context, const QVPropertyTarget& target, QVFieldChunkSpan& r_span);

// A list of tab alignments as scripts read and set them ("left", "center",
// "right", "justify" joined by commas): the values 0 to 3, an array the
// type's free releases.
struct QVFieldTabAligns {
    uint32_t count { 0 };
    int32_t* aligns { nullptr };
};
extern const QVCustomTypeDescriptor kQVFieldTabAlignType;
// A copy of the alignments into the (empty) value; false when memory runs
// out.
bool QVFieldTabAlignsCopy(const int32_t* aligns, uint32_t count, QVFieldTabAligns& r_value);

// Tab stops from a list of numbers: each a width added to the stop before
// (widths), or a position unless it is below the stop before; false for a
// stop above 65535.
bool QVFieldComputeTabStops(uint32_t count, const uint32_t* values, bool widths, std::vector<uint16_t>& r_stops);

// One run's answer: whether it sets the attribute, and its value.
template<typename Value> struct QVRunAttribute {
    bool set { false };
    Value value {};
};

// Reads a run attribute over the range. Each run answers through read (a
// QVRunAttribute); the first run read is the reference and the first run
// that differs makes the answer mixed and ends the walk. A run that sets
// nothing differs from one that sets a value, unless a default is given
// (the effective form): it then stands for the default. The answer is the
// reference, else the default, else unset. An error a read leaves in the
// context ends the walk.
template<typename Value, typename Read, typename Equal>
void QVFieldReadRunAttribute(QVExecContext& context, const QVPropertyTarget& target, Read read,
    Equal equal, const Value* fallback, bool& r_mixed, QVRunAttribute<Value>& r_value)
{
    r_mixed = false;
    r_value = {};
    QVFieldChunkSpan span;
    if (!QVFieldChunkLocate(context, target, span)) return;
    QVRunAttribute<Value> reference;
    bool have_reference = false;
    auto same = [&](const QVRunAttribute<Value>& a, const QVRunAttribute<Value>& b) {
        if (a.set && b.set) return equal(a.value, b.value);
        if (!a.set && !b.set) return true;
        if (fallback == nullptr) return false;
        return equal(a.set ? a.value : *fallback, b.set ? b.value : *fallback);
    };
    QVParagraph* paragraph = span.first;
    int32_t start = span.start;
    int32_t finish = span.finish;
    for (;;) {
        QVBlock* head = paragraph->GetBlocks();
        QVBlock* last = head->GetPrevBlock();
        QVBlock* block = paragraph->FindBlock(start, false, false);
        while (block->GetSize() == 0 && block != last)
            block = block->GetNextBlock();
        for (;;) {
            QVRunAttribute<Value> answer = read(*block);
            if (context.HasError()) return;
            if (!have_reference) {
                reference = answer;
                have_reference = true;
            } else if (!same(reference, answer)) {
                r_mixed = true;
                return;
            }
            QVBlock* next = block->GetNextBlock();
            if (next == head || next->GetIndex() >= finish) break;
            block = next;
        }
        finish -= paragraph->GetLength() + 1;
        QVParagraph* next = paragraph->GetNextParagraph();
        if (finish <= 0 || next == span.ring) break;
        paragraph = next;
        if (paragraph->PeekBlocks() == nullptr) paragraph->Clear();
        start = 0;
    }
    if (reference.set)
        r_value = reference;
    else if (fallback != nullptr)
        r_value = { true, *fallback };
}

// Sets a run attribute over the range: the runs at its ends are split so
// that only the range's text changes (an empty range gets an empty run of
// its own), and apply is called on each run of the range. An open field
// lays the changed text out again and redraws; a closed one lays it out
// when it opens. An error apply leaves ends the walk after that paragraph.
template<typename Apply>
void QVFieldWriteRunAttribute(QVExecContext& context, const QVPropertyTarget& target, Apply apply)
{
    QVFieldChunkSpan span;
    if (!QVFieldChunkLocate(context, target, span)) return;
    QVParagraph* paragraph = span.first;
    int32_t start = span.start;
    int32_t finish = span.finish;
    QVFont* font = span.field->GetOwnerFont();
    for (;;) {
        const int32_t length = paragraph->GetLength();
        if (start <= length) {
            paragraph->SetOwner(span.field);
            const int32_t end = finish < length ? finish : length;
            paragraph->MergeBlocks();
            QVBlock* head = paragraph->GetBlocks();
            QVBlock* block = paragraph->FindBlock(start, false, false);
            for (;;) {
                // A split copy is opened as its run is.
                if (block->GetIndex() < start) block = block->Split(start);
                if (block->GetEnd() > end) block->Split(end);
                const uint16_t opens = block->GetOpenCount();
                for (uint16_t count = 0; count < opens; count++)
                    block->Close();
                apply(*block);
                for (uint16_t count = 0; count < opens; count++)
                    block->Open(font);
                QVBlock* next = block->GetNextBlock();
                if (context.HasError() || next == head || next->GetIndex() >= end) break;
                block = next;
            }
            paragraph->SetNeedsLayout();
        }
        if (context.HasError()) break;
        finish -= length + 1;
        QVParagraph* next = paragraph->GetNextParagraph();
        if (finish <= 0 || next == span.ring) break;
        paragraph = next;
        if (paragraph->PeekBlocks() == nullptr) paragraph->Clear();
        start = 0;
    }
    if (span.field->IsOpen() && span.ring == span.field->GetShownParagraphs()) {
        span.field->Reflow(true);
        span.field->Redraw();
    }
}

// Reads a paragraph attribute over the range: the paragraph holding the
// start is the reference, and each later paragraph the range reaches (the
// break before it inside the range) is compared with it; the first that
// differs makes the answer mixed. A paragraph that sets nothing equals only
// another that sets nothing.
template<typename Value, typename Read, typename Equal>
void QVFieldReadParagraphAttribute(QVExecContext& context, const QVPropertyTarget& target,
    Read read, Equal equal, bool& r_mixed, QVRunAttribute<Value>& r_value)
{
    r_mixed = false;
    r_value = {};
    QVFieldChunkSpan span;
    if (!QVFieldChunkLocate(context, target, span)) return;
    QVParagraph* paragraph = span.first;
    const QVRunAttribute<Value> reference = read(*paragraph);
    if (context.HasError()) return;
    int32_t finish = span.finish - (paragraph->GetLength() + 1);
    while (finish > 0) {
        paragraph = paragraph->GetNextParagraph();
        if (paragraph == span.ring) break;
        const QVRunAttribute<Value> answer = read(*paragraph);
        if (context.HasError()) return;
        const bool same = reference.set == answer.set
            && (!reference.set || equal(reference.value, answer.value));
        if (!same) {
            r_mixed = true;
            return;
        }
        finish -= paragraph->GetLength() + 1;
    }
    r_value = reference;
}

// Sets a paragraph attribute on every paragraph the range touches (a range
// that ends with a paragraph's break touches the next one). The change is
// laid out and shown even when a set fails part way.
template<typename Apply>
void QVFieldWriteParagraphAttribute(
    QVExecContext& context, const QVPropertyTarget& target, Apply apply)
{
    QVFieldChunkSpan span;
    if (!QVFieldChunkLocate(context, target, span)) return;
    QVParagraph* paragraph = span.first;
    int32_t finish = span.finish;
    for (;;) {
        paragraph->SetOwner(span.field);
        paragraph->MergeBlocks();
        apply(*paragraph);
        paragraph->CleanAttributes();
        paragraph->SetNeedsLayout();
        if (context.HasError()) break;
        finish -= paragraph->GetLength() + 1;
        paragraph = paragraph->GetNextParagraph();
        if (finish < 0 || paragraph == span.ring) break;
    }
    if (span.field->IsOpen() && span.ring == span.field->GetShownParagraphs()) {
        span.field->Reflow(true);
        span.field->Redraw();
    }
}

// The chunk-level rows of the field's property table: the runs' rows,
// chained to the paragraphs' rows, chained to the control's table.
extern const QVPropertyTable kQVFieldChunkPropertyTable;
extern const QVPropertyTable kQVFieldParagraphPropertyTable;
