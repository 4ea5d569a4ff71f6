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
    void SetId(uint32_t id) { m_id = id; }
    QVCard* GetCard() const { return m_card; }
    void BindControl(QVCard* card) { m_card = card; }
    // The control, looked up by id on the card's stack when not bound yet;
    // null when the stack has no such control.
    QVObject* GetControl()
    {
        QVObject* control = m_control.GetObject();
        return control != nullptr || m_card == nullptr ? control : LookUpControl();
    }
    void SetControl(QVObject* control);
    void Unbind() { m_control.SetObject(nullptr); }

private:
    QVObject* LookUpControl();

    QVCard* m_card;
    uint32_t m_id;
    QVObjectHandle m_control;
};
