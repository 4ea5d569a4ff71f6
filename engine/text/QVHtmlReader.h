// HTML read into paragraphs: the htmlText setter of a field or chunk and
// the clipboard's HTML import. It reads the engine's own dialect (paragraph
// attributes on "p", one inline tag per character style, "font" with pixel
// sizes) and a useful part of ordinary HTML (headings, lists, line breaks,
// "pre", entities, a UTF-8 "meta" declaration). It never fails on its
// input: what it does not know it skips, and it gives one paragraph at
// least.
#pragma once

#include "QVParagraphOwner.h"

#include "QVBase.h"
#include "QVListNode.h"

#include <stdint.h>

// Bytes of native text (or, with utf8, UTF-8; a "meta" declaration can
// switch a native reading to UTF-8 unless locked) as paragraphs owned by
// the owner. Null only when memory runs out.
QVListNode* QVHtmlReadParagraphs(
    QVParagraphOwner* owner, const uint8_t* bytes, uint32_t length, bool utf8, bool lock_encoding);
// A string (native text as bytes, UTF-16 text as UTF-8, the mode locked),
// a name or data; anything else reads as empty.
QVListNode* QVHtmlReadValue(QVParagraphOwner* owner, QVValueRef value);
