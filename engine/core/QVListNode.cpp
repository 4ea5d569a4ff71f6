// Ring operations of the list node; none allocates.

#include "QVListNode.h"

// Relinks nodes in place; unlinking leaves a node as a ring of one, ready to be joined elsewhere.
void QVListNode::ForgetObject(QVObject*) { }

void QVListNode::Unlink()
{
    m_next->m_prev = m_prev;
    m_prev->m_next = m_next;
    m_next = this;
    m_prev = this;
}

QVListNode* QVListNode::MoveToFront(QVListNode*& x_head)
{
    if (x_head == this) return nullptr;
    Unlink();
    if (x_head != nullptr) x_head->Splice(this);
    x_head = this;
    return this;
}

void QVListNode::InsertFront(QVListNode*& x_head)
{
    if (x_head != nullptr) x_head->Splice(this);
    x_head = this;
}

void QVListNode::InsertBefore(QVListNode* other)
{
    // Splicing at m_next moves this node's whole ring in, with this node last and so next to
    // other.
    other->Splice(m_next);
}

QVListNode* QVListNode::RemoveFrom(QVListNode*& x_head)
{
    // The head moves on before Unlink resets m_next.
    if (x_head == this) x_head = IsAlone() ? nullptr : m_next;
    Unlink();
    return this;
}
