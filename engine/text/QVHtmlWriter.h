// Paragraphs as the engine's own HTML: "p" elements with the paragraph
// attributes, lists as "ol" and "ul" with their items, and character styles
// as a fixed nesting of inline tags. Everything outside printable ASCII is
// a character reference, so the text is ASCII but for font names.
#pragma once

#include "QVListNode.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

// The characters start to end of the ring that starts at first (a paragraph
// break counts one; 0x7FFFFFFF is the text's end). With effective, the
// attributes the text inherits are written too. False when memory runs out.
bool QVHtmlWriteParagraphs(
    QVListNode* first, int32_t start, int32_t end, bool effective, std::string& r_html);
