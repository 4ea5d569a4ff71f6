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

#include <unordered_map>
#include <unordered_set>
#include <vector>

class QVStack;
struct QVStackWindowRecord;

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
    // Told when a listed stack's mode may have changed without a restack
    // (iconified, its window made again for a new style).
    void NoteMode(const QVStack* stack);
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
    // Enables or disables every shown window: one behind a modal stack, a
    // stack owned by a modal stack's window, or a sheet whose owners lead
    // to it is disabled; the front stack never is. The closing stack (or
    // null) no longer counts. A stack just opened (or null) that keeps no
    // window from input changes nothing for the others: when it is the
    // front, or when the closing one kept none from input, only the
    // change is made, not a walk of every stack.
    void UpdateWindowEnabling(const QVStack* closing, const QVStack* opened = nullptr);
    // Deletes every stack of the list that agrees to go.
    void DeletePending();
    // While palettes are raised and the activated stack (or none) is no
    // palette or above, brings every shown stack of palette mode and above
    // to the front, keeping their order; the window to raise (the first
    // moved, or the front palette's), or null.
    QVStackWindowRecord* RaisePalettes(const QVStack* activated);
    // Every listed stack and its current card with an "idle" queued take it
    // again after the idle rate.
    void RestartIdle();
    // Every listed stack recomputes its fonts, lays itself out again and
    // redraws.
    void RecomputeFontsAll();
    bool HasChanged() const { return m_changed != 0; }

    // Keyboard access to buttons of the listed stacks. Accelerators: a key
    // with its modifier bits (shift, control, option) clicks the button.
    void AddAccelerator(QVObject* button, QVStack* stack, uint32_t key, uint8_t modifiers);
    // Every entry of the button, or only those for the stack when one is
    // given.
    void RemoveAccelerator(const QVObject* button, const QVStack* stack);
    // The button's first entry takes the key and modifiers; without one a
    // new entry is added for the button's stack.
    void ChangeAccelerator(QVObject* button, uint32_t key, uint8_t modifiers);
    uint32_t CountAccelerators() const { return uint32_t(m_accelerators.size()); }
    // Activates the button of the first entry for the key (letters and
    // keys without a character compare shift too) and the modifiers held:
    // one in the active menu bar first, which hears "mouseDown" before;
    // else one of a listed stack. False when none matches.
    bool HandleAccelerator(uint32_t key);
    // Menu mnemonics (keys compared with their case folded): the control of
    // the front-most listed stack with an entry for the key, or null.
    void AddMnemonic(QVObject* control, uint32_t key);
    void RemoveMnemonic(const QVObject* control);
    QVObject* FindAccelerator(uint32_t key) const;

private:
    struct Node;
    Node* Find(const QVStack* stack) const;
    void ChooseTopStack();
    void MoveToFront(Node* node);

    QVListNode* m_nodes { nullptr };
    // Each listed stack's node, kept by the nodes themselves as they are
    // made and deleted: finding a stack's place costs no walk of the list.
    std::unordered_map<const QVStack*, Node*> m_index;
    // The listed stacks whose mode was a palette's or above when last told
    // (at least every one that is): while no other is, a restack has no
    // stack to stay behind and goes to the front without a walk.
    std::unordered_set<const QVStack*> m_raised;
    QVObjectHandle m_topStack;
    uint8_t m_changed { 0 };
    Restacking m_restack;
    struct Accelerator {
        uint32_t key;
        uint8_t modifiers;
        QVObjectHandle button;
        QVObjectHandle stack;
    };
    std::vector<Accelerator> m_accelerators;
    struct MenuMnemonic {
        uint32_t key;
        QVObjectHandle control;
    };
    std::vector<MenuMnemonic> m_mnemonics;
};

// The engine's two lists, made when the object tree is installed.
QVStackList& QVOpenStacks();
QVStackList& QVClosedStacks();
