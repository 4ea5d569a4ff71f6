/* The peer of the text layout benchmark: paragraphs of UTF-8 text with bold
 * and italic runs laid out in lines by Pango over Cairo, in a face and pixel
 * size at a wrapping width, as the engine lays out the same paragraphs. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* A styled run: a byte range of its paragraph, bold or italic. */
typedef struct PeerRun {
    int start;
    int end;
    int bold;
    int italic;
} PeerRun;

typedef struct PeerParagraph {
    const char* text;
    int length;
    const PeerRun* runs;
    int run_count;
} PeerParagraph;

typedef struct PeerPango PeerPango;

/* Pango's font map and context; null when Pango cannot be set up. The font
 * map is let go again by PeerPangoDestroy, before the fonts' library is
 * shut down. */
PeerPango* PeerPangoCreate(void);
void PeerPangoDestroy(PeerPango* pango);

/* Lays out each paragraph in its own layout and answers the number of
 * lines of them all. */
int PeerLayOutParagraphs(PeerPango* pango, const PeerParagraph* paragraphs, int count,
    const char* face, int pixel_size, int width);

/* Typing: a layout for each paragraph, all laid out; a character goes into
 * one of them at a byte index, which is laid out again and its band drawn
 * into an image surface of the given size. */
typedef struct PeerTyping PeerTyping;
PeerTyping* PeerTypingCreate(int count, const char* const* texts, const char* face,
    int pixel_size, int width, int height);
void PeerTypingType(PeerTyping* typing, int paragraph, int index);
void PeerTypingReset(PeerTyping* typing, int paragraph, const char* text);
void PeerTypingDestroy(PeerTyping* typing);

#ifdef __cplusplus
}
#endif
