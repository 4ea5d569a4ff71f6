// What the stack asks of buttons, which are built above the object tree: the
// button class fills the table when it is installed. Until then every
// operation answers "not handled".
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVObject;

struct QVButtonServices {
    // Clicks the button as its mnemonic key or the Return key does; false
    // when nothing handled it.
    bool (*activate)(QVObject& button, QVStringRef key);
    // Whether the button is hilited on the card (by id), and hiliting it or
    // not there.
    bool (*get_hilite)(const QVObject& button, uint32_t card_id);
    void (*set_hilite)(QVObject& button, uint32_t card_id, bool hilite);
};

void QVButtonServicesInstall(const QVButtonServices& services);
const QVButtonServices& QVButtonServicesGet();
