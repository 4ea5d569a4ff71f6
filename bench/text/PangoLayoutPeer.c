/* The Pango side of the text layout benchmark: a font map and context of
 * its own, a layout for each paragraph with its attributes, wrapped at word
 * boundaries to the width, freed once its lines are counted. */

#include "PangoLayoutPeer.h"

#include <pango/pangocairo.h>

#include <stdlib.h>
#include <string.h>

/* Drives Pango and Cairo through two workloads over one private font map and context. The bulk
   path builds, measures and drops a layout per paragraph, keeping only a running line count. The
   typing path keeps its layouts alive between calls, so that an edit replaces the text of one and
   redraws that one alone. Pango lays text out lazily, so both paths ask for a line count or
   extents to make the work happen. Teardown accepts half-built objects, which lets the create
   functions use it on failure. */
struct PeerPango {
    PangoFontMap* map;
    PangoContext* context;
};

PeerPango* PeerPangoCreate(void)
{
    /* Zeroed memory lets PeerPangoDestroy tell which members were made when setup stops halfway. */
    PeerPango* pango = calloc(1, sizeof *pango);
    if (pango == NULL) return NULL;
    pango->map = pango_cairo_font_map_new();
    /* A missing map leaves the context null too, so the single test below covers both failures. */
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
    /* An absolute size is in device units times PANGO_SCALE (1024), so 14 pixels become 14336 and
       the screen resolution plays no part. */
    pango_font_description_set_absolute_size(description, (double)pixel_size * PANGO_SCALE);
    int lines = 0;
    for (int index = 0; index < count; index++) {
        const PeerParagraph* paragraph = &paragraphs[index];
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_font_description(layout, description);
        /* The width is in Pango units as well: 400 pixels become 409600. */
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, paragraph->text, paragraph->length);
        PangoAttrList* attributes = pango_attr_list_new();
        for (int run = 0; run < paragraph->run_count; run++) {
            const PeerRun* styled = &paragraph->runs[run];
            /* Only the bold flag is read: a run without it is set in italic. */
            PangoAttribute* attribute = styled->bold ? pango_attr_weight_new(PANGO_WEIGHT_BOLD)
                                                     : pango_attr_style_new(PANGO_STYLE_ITALIC);
            /* A new attribute covers the whole text, so it is narrowed to the run's bytes, start
               included and end excluded. */
            attribute->start_index = (guint)styled->start;
            attribute->end_index = (guint)styled->end;
            /* The list takes ownership of the attribute, which is therefore not destroyed here. */
            pango_attr_list_insert(attributes, attribute);
        }
        pango_layout_set_attributes(layout, attributes);
        /* The layout holds its own reference to the list, so this one can go. */
        pango_attr_list_unref(attributes);
        /* Asking for the count forces the line breaking; without it the layout would be freed
           before any was done. */
        lines += pango_layout_get_line_count(layout);
        g_object_unref(layout);
    }
    pango_font_description_free(description);
    return lines;
}

/* State kept between keystrokes: count entries in layouts, each owning one reference, and a
   surface with the Cairo context that draws into it. */
struct PeerTyping {
    PeerPango* pango;
    PangoLayout** layouts;
    int count;
    cairo_surface_t* surface;
    cairo_t* cairo;
};

PeerTyping* PeerTypingCreate(int count, const char* const* texts, const char* face,
    int pixel_size, int width, int height)
{
    PeerTyping* typing = calloc(1, sizeof *typing);
    if (typing == NULL) return NULL;
    typing->pango = PeerPangoCreate();
    typing->layouts = calloc((size_t)count, sizeof *typing->layouts);
    typing->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    typing->cairo = cairo_create(typing->surface);
    if (typing->pango == NULL || typing->layouts == NULL) {
        PeerTypingDestroy(typing);
        return NULL;
    }
    /* Set only after the checks above, so a destroy on early failure visits no layouts. */
    typing->count = count;
    /* The face is parsed as a description string here; the absolute size then replaces any size it
       carried. */
    PangoFontDescription* font = pango_font_description_from_string(face);
    pango_font_description_set_absolute_size(font, pixel_size * PANGO_SCALE);
    for (int index = 0; index < count; index++) {
        PangoLayout* layout = pango_layout_new(typing->pango->context);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_width(layout, width * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        pango_layout_set_text(layout, texts[index], -1);
        /* The result is dropped: the call lays the paragraph out now, so the first keystroke does
           not pay for it. */
        pango_layout_get_line_count(layout);
        typing->layouts[index] = layout;
    }
    pango_font_description_free(font);
    return typing;
}

/* Inserts one 'x' at a byte index by rebuilding the whole string, then measures and redraws that
   layout. */
void PeerTypingType(PeerTyping* typing, int paragraph, int index)
{
    PangoLayout* layout = typing->layouts[paragraph];
    const char* old_text = pango_layout_get_text(layout);
    size_t length = strlen(old_text);
    /* Two bytes more than the old length: the new character and the terminator. */
    char* text = malloc(length + 2);
    if (text == NULL) return;
    /* An index past the end appends. A negative one turns into a huge size_t and appends too. */
    if ((size_t)index > length) index = (int)length;
    memcpy(text, old_text, (size_t)index);
    text[index] = 'x';
    /* The extra byte carries the terminator along: for "abcd" at index 2, three bytes move and the
       result is "abxcd". */
    memcpy(text + index + 1, old_text + index, length - (size_t)index + 1);
    /* The old text belongs to the layout and is replaced here, which is why the new string is
       built in a separate buffer. */
    pango_layout_set_text(layout, text, -1);
    free(text);
    PangoRectangle extents;
    /* Takes the logical extents, and lays the changed text out to get them. */
    pango_layout_get_pixel_extents(layout, NULL, &extents);
    /* The band: the layout's lines drawn over a cleared strip. */
    cairo_save(typing->cairo);
    /* The clip keeps the white paint inside the band. Clips only ever shrink, so the save and
       restore around it stop one call's band from limiting the next. */
    cairo_rectangle(typing->cairo, 0, 100, extents.width, extents.height);
    cairo_clip(typing->cairo);
    cairo_set_source_rgb(typing->cairo, 1, 1, 1);
    cairo_paint(typing->cairo);
    cairo_set_source_rgb(typing->cairo, 0, 0, 0);
    cairo_move_to(typing->cairo, 0, 100);
    pango_cairo_show_layout(typing->cairo, layout);
    cairo_restore(typing->cairo);
}

/* Puts a paragraph's text back without measuring or drawing; the layout is redone when next
   queried. */
void PeerTypingReset(PeerTyping* typing, int paragraph, const char* text)
{
    pango_layout_set_text(typing->layouts[paragraph], text, -1);
}

void PeerTypingDestroy(PeerTyping* typing)
{
    if (typing == NULL) return;
    if (typing->layouts != NULL)
        for (int index = 0; index < typing->count; index++)
            if (typing->layouts[index] != NULL) g_object_unref(typing->layouts[index]);
    free(typing->layouts);
    if (typing->cairo != NULL) cairo_destroy(typing->cairo);
    if (typing->surface != NULL) cairo_surface_destroy(typing->surface);
    PeerPangoDestroy(typing->pango);
    free(typing);
}
