// What the object base asks of the text layer: the selection.

#include "QVText.h"

#include "QVSelectionList.h"

#include "QVLayerServices.h"

void QVTextInstall()
{
    // The one selection list lives as long as the program.
    static QVSelectionList s_selection;
    if (g_selectionList == nullptr) g_selectionList = &s_selection;
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    tree.deselect_object = [](QVObject& object) {
        if (g_selectionList != nullptr) g_selectionList->Remove(&object, true);
    };
    QVObjectTreeServicesInstall(tree);
}
