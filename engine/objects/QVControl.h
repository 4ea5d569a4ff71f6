// The base of every control: so far only what the object base and the
// visitor need. The shared virtual operations of controls come with the
// object tree.
#pragma once

#include "QVObject.h"

class QVControl : public QVObject {
public:
    QVControl() = default;
    QVControl(const QVControl& other) = default;
    bool Accept(QVObjectVisitor& visitor) override;
};
