// Walks over the rings of the text layer: a paragraph's blocks, a card's
// paragraphs. Each takes the next node before calling the action, so the
// action may unlink or destroy the node it is given; false stops the walk.
#pragma once

#include "QVBlock.h"
#include "QVParagraph.h"

#include "QVListNode.h"

template<typename Action> bool QVEachBlock(QVBlock* head, Action action)
{
    if (head == nullptr) return true;
    QVBlock* block = head;
    QVBlock* last = head->GetPrevBlock();
    for (;;) {
        QVBlock* next = block->GetNextBlock();
        const bool at_last = block == last;
        if (!action(*block)) return false;
        if (at_last) return true;
        block = next;
    }
}

template<typename Action> bool QVEachParagraph(QVListNode* ring, Action action)
{
    if (ring == nullptr) return true;
    QVListNode* node = ring;
    QVListNode* last = ring->GetPrev();
    for (;;) {
        QVListNode* next = node->GetNext();
        const bool at_last = node == last;
        if (!action(*static_cast<QVParagraph*>(node))) return false;
        if (at_last) return true;
        node = next;
    }
}
