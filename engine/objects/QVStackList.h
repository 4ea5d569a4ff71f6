// A list of stacks in window order, front first: the engine keeps one of the
// open stacks (restacked as stacks open and come forward, and choosing the
// top stack) and one of the closed stacks waiting for deletion (not
// restacked), which the main loop empties. The list does not own its
// stacks; a stack that is destroyed leaves every list.
#pragma once

#include "QVListNode.h"
#include "QVObjectHandle.h"

#include "QVBase.h"

#include <stdint.h>

class QVStack;

class QVStackList {
public:
    enum class Restacking : uint8_t { No, Yes };

    explicit QVStackList(Restacking restack);
    ~QVStackList();
    QVStackList(const QVStackList&) = delete;
    QVStackList& operator=(const QVStackList&) = delete;

    // Appends the stack (once) and restacks it.
    void Add(QVStack* stack);
    void Remove(QVStack* stack);
    bool Contains(const QVStack* stack) const;
    bool IsEmpty() const { return m_nodes == nullptr; }
    uint32_t Count() const;
    // Moves the stack to its place in window order and chooses the top
    // stack; with no stack only the top stack is chosen again.
    void Restack(QVStack* stack);
    // The first stack, front first, of the lowest mode from 1 on.
    QVStack* GetTopStack() const;
    // The n-th stack from the front (1-based), or null.
    QVStack* GetNthStack(uint32_t number) const;
    // The short names (217) or file names (309) of the stacks, one a line.
    bool GetNames(uint32_t property_id, QVStringRef& r_text) const;
    // The end of an event for every stack of the list.
    void EndEventUpdateAll();
    // Closes the front stack until the list is empty.
    void CloseAll();
    // Deletes every stack of the list that agrees to go.
    void DeletePending();
    bool HasChanged() const { return m_changed != 0; }

private:
    struct Node;
    Node* Find(const QVStack* stack) const;
    void ChooseTopStack();

    QVListNode* m_nodes { nullptr };
    QVObjectHandle m_topStack;
    uint8_t m_changed { 0 };
    Restacking m_restack;
};

// The engine's two lists, made when the object tree is installed.
QVStackList& QVOpenStacks();
QVStackList& QVClosedStacks();
