/* The Pango side of the text layout benchmark: a font map and context of
 * its own, a layout for each paragraph with its attributes, wrapped at word
 * boundaries to the width, freed once its lines are counted. */

#include "PangoLayoutPeer.h"

#include <pango/pangocairo.h>

#include <stdlib.h>

struct PeerPango {
    PangoFontMap* map;
    PangoContext* context;
};

PeerPango* PeerPangoCreate(void)
{
    PeerPango* pango = calloc(1, sizeof *pango);
    if (pango == NULL) return NULL;
    pango->map = pango_cairo_font_map_new();
    pango->context = pango->map != NULL ? pango_font_map_create_context(pango->map) : NULL;
    if (pango->context == NULL) {
        PeerPangoDestroy(pango);
        return NULL;
    }
    return pango;
}

void PeerPangoDestroy(PeerPango* pango)
{
    if (pango == NULL) return;
    if (pango->context != NULL) g_object_unref(pango->context);
    if (pango->map != NULL) g_object_unref(pango->map);
    free(pango);
}

int PeerLayOutParagraphs(PeerPango* pango, const PeerParagraph* paragraphs, int count,
    const char* face, int pixel_size, int width)
{
    PangoContext* context = pango->context;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face);
    pango_font_description_set_absolute_size(description, (double)pixel_size * PANGO_SCALE);
    int lines = 0;
    for (int index = 0; index < count; index++) {
        const PeerParagraph* paragraph = &paragraphs[index];
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, description);
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, paragraph->text, paragraph->length);
        PangoAttrList* attributes = pango_attr_list_new();
        for (int run = 0; run < paragraph->run_count; run++) {
            const PeerRun* styled = &paragraph->runs[run];
            PangoAttribute* attribute = styled->bold ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                                                     : pango_attr_style_new(PANGO_STYLE_ITALIC);
            attribute->start_index = (guint)styled->start;
            attribute->end_index = (guint)styled->end;
            pango_attr_list_insert(attributes, attribute);
        }
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        lines += pango_layout_get_line_count(layout);
        g_object_unref(layout);
    }
    pango_font_description_free(description);
    return lines;
}
