// The owning pointer of one expression tree: it deletes the tree through
// QVExpressionDelete (so a deep tree is freed in constant stack) when it goes
// out of scope or is reset.
//
// Ownership: a holder owns the tree it points to (or none). Get(), the
// implicit conversion and -> lend the node; Take() hands the tree on and
// leaves the holder empty; Out() is the slot a parser writes a new tree into
// (the held tree is deleted first); Reset() deletes it and adopts another.
// Holders move and never copy, so each tree has one owner. A statement's
// operand members are holders, so its destructor and its failure paths
// need no deletions of their own.
#pragma once

#include "QVAutoHolder.h"

#include <stdint.h>

class QVExpression;
void QVExpressionDelete(QVExpression* expression);

// The policy of a holder of a tree whose root is a Node (QVExpression or a
// class derived from it): the tree goes through QVExpressionDelete.
template<typename Node> struct QVAutoNodePolicy {
    using Held = Node*;
    static Node* Empty() { return nullptr; }
    static void Release(Node*& x_held)
    {
        if (x_held != nullptr) QVExpressionDelete(x_held);
    }
};

// The owning pointer of a tree whose root is a Node: a chunk, a variable
// reference, or any expression.
template<typename Node> class QVAutoNode : public QVAutoHolder<QVAutoNodePolicy<Node>> {
    using Base = QVAutoHolder<QVAutoNodePolicy<Node>>;

public:
    using Base::Base;

    operator Node*() const { return this->Get(); }
    Node* operator->() const { return this->Get(); }

    // The slot a parser writes a new tree into. The held tree is deleted
    // first, so the slot starts null.
    [[nodiscard]] Node*& Out() { return this->EmptySlot(); }
};

using QVAutoExpression = QVAutoNode<QVExpression>;

// The owning slots of a node's fixed operands: each slot holds a tree or
// null, and the trees go with the holder. Slots() is the array that the
// operand readers fill and a library operation reads.
template<uint32_t kCount> class QVAutoExpressions {
public:
    QVAutoExpressions() = default;
    ~QVAutoExpressions()
    {
        for (QVExpression*& slot : m_slots)
            QVAutoNodePolicy<QVExpression>::Release(slot);
    }

    QVAutoExpressions(const QVAutoExpressions&) = delete;
    QVAutoExpressions& operator=(const QVAutoExpressions&) = delete;

    // Lends the operand of a slot (null when absent).
    QVExpression* operator[](uint32_t index) const { return m_slots[index]; }

    QVExpression** Slots() { return m_slots; }
    QVExpression* const* Slots() const { return m_slots; }

    QVExpression* const* begin() const { return m_slots; }
    QVExpression* const* end() const { return m_slots + kCount; }

private:
    QVExpression* m_slots[kCount] {};
};
