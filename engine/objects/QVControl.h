// The base of every control: so far what the object base, the visitor and
// the stack-file records need (the layer mode kept in the extension block).
// The shared virtual operations of controls come with the object tree.
#pragma once

#include "QVObject.h"

class QVControl : public QVObject {
public:
    QVControl() = default;
    QVControl(const QVControl& other) = default;
    bool Accept(QVObjectVisitor& visitor) override;

    // The 3-bit layer mode and whether a record or a script set it.
    uint8_t GetLayerMode() const { return m_layerMode; }
    bool IsLayerModeSet() const { return m_layerModeSet; }
    void SetLayerModeValue(uint8_t mode)
    {
        m_layerMode = mode & 0x7;
        m_layerModeSet = true;
    }

private:
    uint8_t m_layerMode { 0 };
    bool m_layerModeSet { false };
};
