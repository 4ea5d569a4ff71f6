// What the object base asks of the text layer, the selection, and what
// drawing asks of it: a font's graphics-layer font and metrics.

#include "QVText.h"

#include "QVSelectionList.h"

#include "QVContext.h"
#include "QVFont.h"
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

    QVContextServices drawing = QVContextServicesGet();
    drawing.get_platform_font
        = [](QVFont* font, QVGFont& r_font) { return font->GetGraphicsFont(r_font); };
    drawing.get_font_ascent = [](QVFont* font) { return font->GetAscent(); };
    drawing.get_font_descent = [](QVFont* font) { return font->GetDescent(); };
    QVContextServicesInstall(drawing);
}
