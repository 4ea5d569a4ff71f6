// The one check of a paragraph's invariants, for the tests and the fuzz
// targets alike: its blocks cover its text in order without gaps, each knows
// its paragraph, and the insertion point, selection and anchor lie inside
// the text.
#pragma once

#include "QVParagraph.h"

#include <string>

// Empty when the paragraph is sound; else what is wrong.
inline std::string QVTextParagraphFault(QVParagraph& paragraph)
{
    QVBlock* head = paragraph.PeekBlocks();
    const int32_t length = paragraph.GetLength();
    if (head != nullptr) {
        int32_t expected = 0;
        QVBlock* block = head;
        do {
            if (block->GetParagraph() != &paragraph) return "a block of another paragraph";
            if (block->GetIndex() != expected || block->GetSize() < 0)
                return "block at " + std::to_string(block->GetIndex()) + " size "
                    + std::to_string(block->GetSize()) + " where " + std::to_string(expected)
                    + " was due";
            expected = block->GetEnd();
            block = block->GetNextBlock();
        } while (block != head);
        if (expected != length)
            return "blocks end at " + std::to_string(expected) + " of " + std::to_string(length);
    }
    auto inside = [&](int32_t index) {
        return index == kQVParagraphNoIndex || (index >= 0 && index <= length);
    };
    if (paragraph.GetFocusedIndex() < 0 || paragraph.GetFocusedIndex() > length)
        return "focus at " + std::to_string(paragraph.GetFocusedIndex()) + " of "
            + std::to_string(length);
    if (!inside(paragraph.GetStartIndex()) || !inside(paragraph.GetEndIndex()))
        return "selection outside the text";
    if (!inside(paragraph.GetAnchorIndex())) return "anchor outside the text";
    return "";
}
