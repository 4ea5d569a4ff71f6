// What finding text on a stack's cards asks of its fields: the object tree
// declares it, the text layer fills it at install. Until then no field holds
// any text.
#pragma once

#include "QVBase.h"

#include <stdint.h>

class QVControl;
class QVExecContext;

struct QVFieldSearchServices {
    // Finds the word in the field's text on the card by the find mode;
    // continuing starts after what the field found last; with mark the
    // field shows what it found.
    bool (*find)(QVControl& field, QVExecContext& context, uint32_t card_id, uint32_t mode,
        QVStringRef word, bool continuing, bool mark);
    // The field showing the last find, or null; and dropping what it shows.
    QVControl* (*found_field)();
    void (*clear_found)();
};
void QVFieldSearchInstall(const QVFieldSearchServices& services);
const QVFieldSearchServices& QVFieldSearchGet();
