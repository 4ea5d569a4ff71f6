// The open-stack list's window order and top stack, and the list of closed
// stacks waiting for deletion.

#include "QVStackList.h"

#include "QVCard.h"
#include "QVInputEvents.h"
#include "QVPropertyIds.h"
#include "QVStack.h"
#include "QVStackWindow.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVLayerServices.h"
#include "QVScriptErrorList.h"

#include "QVName.h"
#include "QVPredefinedNames.h"
#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The modes a stack comes in front of: palettes and above while palettes
// are raised, else modal stacks and above.
constexpr uint32_t kFrontModeRaised = kQVStackModePalette;
constexpr uint32_t kFrontModeNotRaised = kQVStackModeModal;
constexpr uint32_t kLastMode = 15;

} // namespace

struct QVStackList::Node : QVListNode {
    Node(QVStack* held, QVStackList& owner)
        : stack(held)
        , list(owner)
    {
        list.m_index.emplace(stack, this);
    }
    ~Node() override
    {
        auto found = list.m_index.find(stack);
        if (found != list.m_index.end() && found->second == this) {
            list.m_index.erase(found);
            list.m_raised.erase(stack);
        }
    }
    QVStack* stack;
    QVStackList& list;
};

QVStackList::QVStackList(Restacking restack)
    : m_restack(restack)
{
}

QVStackList::~QVStackList()
{
    while (m_nodes != nullptr)
        delete m_nodes->RemoveFrom(m_nodes);
}

QVStackList::Node* QVStackList::Find(const QVStack* stack) const
{
    auto found = m_index.find(stack);
    return found != m_index.end() ? found->second : nullptr;
}

bool QVStackList::Contains(const QVStack* stack) const
{
    return Find(stack) != nullptr;
}

uint32_t QVStackList::Count() const
{
    uint32_t count = 0;
    if (m_nodes == nullptr) return 0;
    QVListNode* node = m_nodes;
    do {
        count += 1;
        node = node->GetNext();
    } while (node != m_nodes);
    return count;
}

void QVStackList::Add(QVStack* stack)
{
    if (stack == nullptr) return;
    if (Find(stack) == nullptr) {
        auto* node = new (std::nothrow) Node(stack, *this);
        if (node == nullptr) return;
        node->AppendTo(m_nodes);
    }
    Restack(stack);
}

void QVStackList::Remove(QVStack* stack)
{
    Node* node = Find(stack);
    if (node == nullptr) return;
    delete node->RemoveFrom(m_nodes);
    m_changed = 1;
    Restack(nullptr);
}

namespace {

// Whether a stays in front of b: a modal stack stays in front of a sheet,
// a sheet never in front of a modal stack, else the higher mode.
bool StaysAbove(uint32_t a, uint32_t b)
{
    if (a == kQVStackModeSheet && b == kQVStackModeModal) return false;
    if (a == kQVStackModeModal && b == kQVStackModeSheet) return true;
    return a > b;
}

} // namespace

void QVStackList::NoteMode(const QVStack* stack)
{
    if (stack == nullptr || Find(stack) == nullptr) return;
    if (stack->GetMode() >= kFrontModeRaised)
        m_raised.insert(stack);
    else
        m_raised.erase(stack);
}

void QVStackList::Restack(QVStack* stack)
{
    if (m_restack == Restacking::No) return;
    NoteMode(stack);
    if (stack != nullptr && m_nodes != nullptr) {
        Node* own = Find(stack);
        // With no other stack of a palette's mode or above, none stays in
        // front of it: it goes to the front.
        if (own != nullptr
            && (m_raised.empty() || (m_raised.size() == 1 && m_raised.count(stack) != 0))) {
            MoveToFront(own);
        } else if (own != nullptr) {
            uint32_t threshold
                = g_properties.raise_palettes ? kFrontModeRaised : kFrontModeNotRaised;
            uint32_t mode = stack->GetMode();
            Node* last_above = nullptr;
            QVListNode* node = m_nodes;
            do {
                auto* entry = static_cast<Node*>(node);
                if (entry != own && entry->stack != nullptr) {
                    uint32_t other = entry->stack->GetMode();
                    if (other >= threshold && StaysAbove(other, mode)) last_above = entry;
                }
                node = node->GetNext();
            } while (node != m_nodes);
            own->RemoveFrom(m_nodes);
            // Right after the last stack that stays in front of it, else at
            // the front.
            if (last_above != nullptr)
                own->InsertBefore(last_above->GetNext());
            else
                own->InsertFront(m_nodes);
        }
    }
    ChooseTopStack();
}

void QVStackList::ChooseTopStack()
{
    // One walk: the first stack of the lowest mode from editable on.
    m_topStack.SetObject(nullptr);
    if (m_nodes == nullptr) return;
    QVStack* best = nullptr;
    uint32_t best_mode = kLastMode + 1;
    QVListNode* node = m_nodes;
    do {
        QVStack* stack = static_cast<Node*>(node)->stack;
        if (stack != nullptr && (stack->GetStateFlags() & kQVStackStateDestroying) == 0) {
            uint32_t mode = stack->GetMode();
            if (mode >= kQVStackModeEditable && mode < best_mode) {
                best = stack;
                best_mode = mode;
                if (mode == kQVStackModeEditable) break;
            }
        }
        node = node->GetNext();
    } while (node != m_nodes);
    m_topStack.SetObject(best);
}

QVStack* QVStackList::GetTopStack() const
{
    return static_cast<QVStack*>(m_topStack.GetObject());
}

QVStack* QVStackList::GetNthStack(uint32_t number) const
{
    if (m_nodes == nullptr || number == 0) return nullptr;
    QVListNode* node = m_nodes;
    uint32_t index = 1;
    do {
        QVStack* stack = static_cast<Node*>(node)->stack;
        if (stack != nullptr) {
            if (index == number) return stack;
            index += 1;
        }
        node = node->GetNext();
    } while (node != m_nodes);
    return nullptr;
}

bool QVStackList::GetNames(uint32_t property_id, QVStringRef& r_text) const
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    bool ok = true;
    bool first = true;
    if (m_nodes != nullptr) {
        QVListNode* node = m_nodes;
        do {
            QVStack* stack = static_cast<Node*>(node)->stack;
            if (stack != nullptr) {
                QVStringRef name = nullptr;
                if (property_id == kQVPropertyFileName) {
                    name = stack->GetFileName() != nullptr
                        ? static_cast<QVStringRef>(QVValueRetain(stack->GetFileName()))
                        : static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
                } else if (property_id == kQVPropertyShortName) {
                    ok = stack->GetNameProperty(kQVNameFormShortName, 0, name);
                }
                if (ok && !first) ok = QVStringAppendNativeChar(text, '\n');
                if (ok && name != nullptr) ok = QVStringAppend(text, name);
                if (name != nullptr) QVValueRelease(name);
                first = false;
            }
            node = node->GetNext();
        } while (ok && node != m_nodes);
    }
    if (!ok) {
        QVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

void QVStackList::EndEventUpdateAll()
{
    for (uint32_t number = 1;; number++) {
        QVStack* stack = GetNthStack(number);
        if (stack == nullptr) break;
        stack->EndEventUpdate();
    }
}

void QVStackList::CloseAll()
{
    while (m_nodes != nullptr) {
        QVListNode* front = m_nodes;
        QVStack* stack = static_cast<Node*>(front)->stack;
        if (stack != nullptr) stack->Close();
        // A stack that did not leave the list on its close leaves it now.
        if (m_nodes == front) delete front->RemoveFrom(m_nodes);
    }
}

namespace {

bool IsShown(const QVStack* stack)
{
    const QVStackWindowRecord* window = stack != nullptr ? stack->GetWindow() : nullptr;
    return window != nullptr && window->visible;
}

// What the stacks in front of the one being looked at keep from input: every
// stack behind a modal stack (or a stack a modal stack owns), and the stacks
// a sheet's owners lead to (the walk stops at a window owned by nothing, or
// going round). One pass front to back gathers it, so enabling the windows
// costs one look at each stack however many are open.
struct InputBlockers {
    bool all { false };
    std::unordered_set<const QVStack*> owners;

    bool Blocks(const QVStack& behind) const { return all || owners.count(&behind) != 0; }

    // Whether the stack in front keeps any window from input.
    static bool KeepsOthers(const QVStack& front)
    {
        uint32_t mode = front.GetMode();
        const QVStackWindowRecord* window = front.GetWindow();
        const QVStack* owner = window != nullptr ? window->owner : nullptr;
        return mode == kQVStackModeModal || mode == kQVStackModeSheet
            || (owner != nullptr && owner->GetMode() == kQVStackModeModal);
    }

    void Add(const QVStack& front)
    {
        uint32_t mode = front.GetMode();
        const QVStack* owner = front.GetWindow()->owner;
        if (mode == kQVStackModeModal
            || (owner != nullptr && owner->GetMode() == kQVStackModeModal)) {
            all = true;
            return;
        }
        if (mode != kQVStackModeSheet) return;
        for (uint32_t step = 0; owner != nullptr && step < 64; step++) {
            owners.insert(owner);
            const QVStackWindowRecord* window = owner->GetWindow();
            owner = window != nullptr ? window->owner : nullptr;
        }
    }
};

} // namespace

void QVStackList::UpdateWindowEnabling(const QVStack* closing, const QVStack* opened)
{
    if (m_nodes == nullptr) return;
    if (closing != nullptr && closing->GetWindow() != nullptr && !Contains(closing)
        && !InputBlockers::KeepsOthers(*closing))
        return;
    if (opened != nullptr && static_cast<Node*>(m_nodes)->stack == opened && IsShown(opened)
        && !InputBlockers::KeepsOthers(*opened)) {
        static_cast<Node*>(m_nodes)->stack->GetWindow()->enabled = true;
        return;
    }
    InputBlockers blockers;
    QVListNode* node = m_nodes;
    do {
        QVStack* stack = static_cast<Node*>(node)->stack;
        if (IsShown(stack)) {
            stack->GetWindow()->enabled = !blockers.Blocks(*stack);
            if (stack != closing && !blockers.all) blockers.Add(*stack);
        }
        node = node->GetNext();
    } while (node != m_nodes);
}

void QVStackList::DeletePending()
{
    uint8_t saved_lock = g_messageLock;
    g_messageLock = 1;
    // A stack that may not be deleted (cantDelete, a running handler) stays;
    // its refusal is nobody's error, so the error list is put back.
    QVScriptErrorList& errors = QVExecutionErrors();
    QVStringRef saved_errors = nullptr;
    if (!errors.CopyText(&saved_errors)) saved_errors = nullptr;
    bool refused = false;
    while (m_nodes != nullptr) {
        auto* node = static_cast<Node*>(m_nodes->RemoveFrom(m_nodes));
        QVStack* stack = node->stack;
        delete node;
        if (stack == nullptr || stack->IsOpen()) continue;
        if (!stack->CheckDeletable()) {
            refused = true;
            continue;
        }
        delete stack;
    }
    if (refused && saved_errors != nullptr) {
        if (QVStringIsEmpty(saved_errors))
            errors.Clear();
        else
            errors.SetText(saved_errors, false);
    }
    if (saved_errors != nullptr) QVValueRelease(saved_errors);
    g_messageLock = saved_lock;
}

void QVStackList::MoveToFront(Node* node)
{
    if (node == m_nodes) return;
    node->RemoveFrom(m_nodes);
    node->InsertFront(m_nodes);
}

QVStackWindowRecord* QVStackList::RaisePalettes(const QVStack* activated)
{
    if (m_nodes == nullptr || !g_properties.raise_palettes) return nullptr;
    if (activated != nullptr && activated->GetMode() > kQVStackModeModeless) return nullptr;
    // Walking from the back and bringing each palette to the front keeps
    // their order among themselves.
    std::vector<Node*> palettes;
    QVListNode* node = m_nodes;
    do {
        auto* entry = static_cast<Node*>(node);
        if (IsShown(entry->stack) && entry->stack->GetMode() > kQVStackModeModeless)
            palettes.push_back(entry);
        node = node->GetNext();
    } while (node != m_nodes);
    for (size_t index = palettes.size(); index-- > 0;)
        MoveToFront(palettes[index]);
    QVStack* front = static_cast<Node*>(m_nodes)->stack;
    bool front_palette = IsShown(front) && front->GetMode() == kQVStackModePalette;
    if (front_palette) MoveToFront(static_cast<Node*>(m_nodes));
    ChooseTopStack();
    if (!palettes.empty()) return palettes.back()->stack->GetWindow();
    return front_palette ? front->GetWindow() : nullptr;
}

void QVStackList::RestartIdle()
{
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr || m_nodes == nullptr) return;
    auto restart = [screen](QVObject* object) {
        if (object == nullptr) return;
        const QVPendingMessageList& pending = screen->GetPendingMessages();
        for (uint32_t index = 0; index < pending.GetCount(); index++) {
            const QVPendingMessage& entry = pending[index];
            if (entry.id == 0 && entry.object.GetObject() == object
                && QVNameIsEqualToCaseless(entry.name, kQVNameIdle)) {
                QVObjectAddTimer(*object, kQVNameIdle, g_properties.idle_rate);
                return;
            }
        }
    };
    QVListNode* node = m_nodes;
    do {
        QVStack* stack = static_cast<Node*>(node)->stack;
        if (stack != nullptr) {
            restart(stack);
            restart(stack->GetCurrentCard());
        }
        node = node->GetNext();
    } while (node != m_nodes);
}

void QVStackList::RecomputeFontsAll()
{
    for (uint32_t number = 1;; number++) {
        QVStack* stack = GetNthStack(number);
        if (stack == nullptr) break;
        stack->RecomputeFonts();
    }
}

// The lists live as long as the process: a stack destroyed at any time
// still finds them.
QVStackList& QVOpenStacks()
{
    static QVStackList* list = new QVStackList(QVStackList::Restacking::Yes);
    return *list;
}

QVStackList& QVClosedStacks()
{
    static QVStackList* list = new QVStackList(QVStackList::Restacking::No);
    return *list;
}

QVObject* QVStackList::FindAccelerator(uint32_t key) const
{
    if (m_nodes == nullptr) return nullptr;
    QVListNode* node = m_nodes;
    do {
        QVStack* stack = static_cast<Node*>(node)->stack;
        for (const MenuMnemonic& entry : m_mnemonics) {
            QVObject* control = entry.control.GetObject();
            if (entry.key == QVKeyCodeFoldCase(key) && control != nullptr && control->GetStackObject() == stack)
                return control;
        }
        node = node->GetNext();
    } while (node != m_nodes);
    return nullptr;
}
