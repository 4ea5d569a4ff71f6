// What the object base asks of the text layer: the selection.

#include "QVText.h"

#include "QVSelectionList.h"

#include "QVLayerServices.h"

void QVTextInstall()
{
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    tree.deselect_object = [](QVObject& object) {
        if (g_selectionList != nullptr) g_selectionList->Remove(&object, true);
    };
    QVObjectTreeServicesInstall(tree);
}
