// The ring node under every engine object: a circular doubly linked list
// that needs no allocation, so an object can sit in a stack's control ring or
// a deletion pool's ring at no extra cost. A node alone is a ring of one; a
// list is a head pointer to one node of a ring, null when empty.
#pragma once

class QVObject;

class QVListNode {
public:
    QVListNode()
        : m_next(this)
        , m_prev(this)
    {
    }
    QVListNode(const QVListNode&)
        : QVListNode()
    {
    }
    QVListNode& operator=(const QVListNode&) = delete;
    // Unlinks the node from its ring. Inline: every object's deletion ends
    // here, most of them alone in their ring by then.
    virtual ~QVListNode()
    {
        m_next->m_prev = m_prev;
        m_prev->m_next = m_next;
    }
    virtual void ForgetObject(QVObject* object);

    QVListNode* GetNext() const { return m_next; }
    QVListNode* GetPrev() const { return m_prev; }
    bool IsAlone() const { return m_next == this; }

    // Makes the node the head of the list; null (and nothing changes) when it
    // already is the head.
    QVListNode* MoveToFront(QVListNode*& x_head);
    // Splices the node's ring in before the head and makes the node the head.
    void InsertFront(QVListNode*& x_head);
    // Splices the node's ring in at the tail of the list, the node first.
    void AppendTo(QVListNode*& x_head);
    // Joins the two rings so that this node directly precedes other.
    void InsertBefore(QVListNode* other);
    // Puts this node, alone, between two neighbours of a ring, 'prev'
    // before 'next' (the tail and the head to append it): a loader that
    // holds both appends a run of nodes without reading the ring.
    void InsertAloneBetween(QVListNode* prev, QVListNode* next)
    {
        m_prev = prev;
        m_next = next;
        prev->m_next = this;
        next->m_prev = this;
    }
    // Joins other's ring in directly before this node.
    void Splice(QVListNode* other);
    // Takes the node out of the list (moving the head on when it was the
    // head) and answers it as a ring of one.
    QVListNode* RemoveFrom(QVListNode*& x_head);
    // The same for the head of a list that is not empty, inline: a stack's
    // or a group's deletion takes every node of its rings off the front.
    static QVListNode* TakeHead(QVListNode*& x_head)
    {
        QVListNode* node = x_head;
        QVListNode* next = node->m_next;
        if (next == node) {
            x_head = nullptr;
            return node;
        }
        x_head = next;
        QVListNode* prev = node->m_prev;
        next->m_prev = prev;
        prev->m_next = next;
        node->m_next = node;
        node->m_prev = node;
        return node;
    }

private:
    void Unlink();

    QVListNode* m_next;
    QVListNode* m_prev;
};

// Inline: a stack file's load appends every object it reads to a ring.
inline void QVListNode::AppendTo(QVListNode*& x_head)
{
    if (x_head == nullptr)
        x_head = this;
    else
        x_head->Splice(this);
}

inline void QVListNode::Splice(QVListNode* other)
{
    // Exchanging the two prev links cuts both rings open just before this
    // node and before other, and joins them into one.
    m_prev->m_next = other;
    other->m_prev->m_next = this;
    QVListNode* previous = m_prev;
    m_prev = other->m_prev;
    other->m_prev = previous;
}
