// One entry of a card's object list: the id of a control of the card's
// stack and the card that shows it. The control is found by id when needed
// (binding), so a reference to a control that does not exist stays as read.
#pragma once

#include "QVListNode.h"
#include "QVObjectHandle.h"

#include <stdint.h>

class QVCard;
class QVObject;

class QVCardObjectRef : public QVListNode {
public:
    QVCardObjectRef(QVCard* card, uint32_t id)
        : m_card(card)
        , m_id(id)
    {
    }

    uint32_t GetId() const { return m_id; }
    void SetId(uint32_t id)
    {
        m_id = id;
        m_aside = QVObjectHandle();
    }
    QVCard* GetCard() const { return m_card; }
    void BindControl(QVCard* card)
    {
        m_card = card;
        m_aside = QVObjectHandle();
    }
    // The control, looked up by id on the card's stack when not bound yet;
    // null when the stack has no such control.
    QVObject* GetControl()
    {
        QVObject* control = m_control.GetObject();
        return control != nullptr || m_card == nullptr ? control : LookUpControl();
    }
    void SetControl(QVObject* control);
    void Unbind() { m_control.SetObject(nullptr); }

    // A closing card unbinds its references. A control its stack's id cache
    // gave is set aside rather than dropped: while no object has left a
    // cache since, the cache still gives that control for the id, so the
    // reopening card takes it back instead of looking it up again.
    void SetAside()
    {
        // The move leaves the control's handle empty.
        if (m_fromCache)
            m_aside = static_cast<QVObjectHandle&&>(m_control);
        else
            m_control.SetObject(nullptr);
        m_fromCache = false;
    }
    // Binds the control set aside when the cache's answer still holds and
    // the reference is unbound; the control is dropped otherwise. True when
    // the reference shows the control it showed at the close again.
    bool TakeBack(bool holds)
    {
        if (m_aside.GetProxy() == nullptr) return false;
        if (holds && m_control.GetProxy() == nullptr) {
            m_control = static_cast<QVObjectHandle&&>(m_aside);
            m_fromCache = true;
            return true;
        }
        m_aside = QVObjectHandle();
        return false;
    }

private:
    QVObject* LookUpControl();

    QVCard* m_card;
    uint32_t m_id;
    // Whether the control bound is the one the stack's id cache gives.
    bool m_fromCache { false };
    QVObjectHandle m_control;
    QVObjectHandle m_aside;
};
