// Shared helpers of the engine tests: small object classes, with the
// engine's value holder for the tests that keep foundation values.
#pragma once

#include "QVAutoValue.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVDeletedObjectPool.h"
#include "QVGroup.h"
#include "QVObjectVisitor.h"
#include "QVStack.h"

#include "QVValue.h"

// A control of a chosen type code.
class TestControl : public QVControl {
public:
    explicit TestControl(uint32_t type = kQVObjectTypeButton, const char* type_string = "button")
        : m_type(type)
        , m_typeString(type_string)
    {
    }
    TestControl(const TestControl& other) = default;
    uint32_t GetType() const override { return m_type; }
    const char* GetTypeString() const override { return m_typeString; }
    bool Accept(QVObjectVisitor& visitor) override
    {
        switch (m_type) {
        case kQVObjectTypeButton:
            return visitor.OnButton(*this);
        case kQVObjectTypeField:
            return visitor.OnField(*this);
        case kQVObjectTypeWidget:
            return visitor.OnWidget(*this);
        default:
            return visitor.OnControl(*this);
        }
    }
    // Draws nothing (a class without a painter would say so on the error
    // output).
    void Draw(QVContext&, const QVRectangle&, QVDrawIsolation, QVDrawSprite) override { }
    uint32_t GetMinimumFileVersion() const override { return m_minimumVersion; }
    void SetMinimumVersion(uint32_t version) { m_minimumVersion = version; }

private:
    uint32_t m_type;
    const char* m_typeString;
    uint32_t m_minimumVersion { 2400 };
};

// Schedules the object and drains the current pool, as the event loop would.
inline void Destroy(QVObject* object)
{
    object->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}
