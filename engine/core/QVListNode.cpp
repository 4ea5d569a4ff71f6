// Ring operations of the list node; none allocates.

#include "QVListNode.h"

QVListNode::~QVListNode()
{
    m_next->m_prev = m_prev;
    m_prev->m_next = m_next;
}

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

void QVListNode::AppendTo(QVListNode*& x_head)
{
    if (x_head == nullptr)
        x_head = this;
    else
        x_head->Splice(this);
}

void QVListNode::InsertBefore(QVListNode* other)
{
    other->Splice(m_next);
}

void QVListNode::Splice(QVListNode* other)
{
    // Exchanging the two prev links cuts both rings open just before this
    // node and before other, and joins them into one.
    m_prev->m_next = other;
    other->m_prev->m_next = this;
    QVListNode* previous = m_prev;
    m_prev = other->m_prev;
    other->m_prev = previous;
}

QVListNode* QVListNode::RemoveFrom(QVListNode*& x_head)
{
    if (x_head == this) x_head = IsAlone() ? nullptr : m_next;
    Unlink();
    return this;
}
