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
    // A menu item's text: the button's name when it shows its name and has
    // one, else its label (a new reference; null for none).
    QVStringRef (*copy_menu_text)(const QVObject& button);
    // The menu of a cascading item (menu mode 10), a stack; null for any
    // other button.
    QVObject* (*get_cascade_menu)(const QVObject& button);
    bool (*is_cascade)(const QVObject& button);
    // The button's accelerator key and modifier bits; false without one.
    bool (*get_accelerator)(const QVObject& button, uint32_t& r_key, uint8_t& r_modifiers);
    // Whether the button has the radio-button style (the buttons a radio
    // group keeps to one hilite).
    bool (*is_radio_style)(const QVObject& button);
};

void QVButtonServicesInstall(const QVButtonServices& services);
const QVButtonServices& QVButtonServicesGet();
