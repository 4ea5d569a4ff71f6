// Walking a ring of objects (a stack's cards or controls, a group's
// children, a card's references): the function may unlink the node it is
// given, and a false answer stops the walk.
#pragma once

#include "QVListNode.h"

// Inline with the function, so that a walk in a hot path calls nothing.
template<typename Node, typename Function>
[[gnu::always_inline]] inline bool QVRingForEach(QVListNode* ring, Function function)
{
    if (ring == nullptr) return true;
    QVListNode* node = ring;
    do {
        QVListNode* next = node->GetNext();
        if (!function(*static_cast<Node*>(node))) return false;
        node = next;
    } while (node != ring);
    return true;
}
