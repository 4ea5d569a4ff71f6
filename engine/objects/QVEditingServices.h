// What the stack's editing keys ask of the layers above the object tree:
// deleting, copying and cutting the selection (the selected area of the
// image being painted first, else the selected objects); pasting goes
// through the clipboard's object services, undoing through the undo list. The
// library fills the table when it is installed; until then each operation
// answers "nothing done" and the key goes unhandled.
#pragma once

struct QVEditingServices {
    bool (*delete_selection)();
    bool (*copy_selection)();
    bool (*cut_selection)();
};

void QVEditingServicesInstall(const QVEditingServices& services);
const QVEditingServices& QVEditingServicesGet();
