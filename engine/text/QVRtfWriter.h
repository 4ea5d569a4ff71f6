// Paragraphs as RTF: the document the rtfText of a field or chunk answers
// and the RTF form the clipboard offers. Two walks of the export iterator
// over the same range: the first collects the font, colour and list tables,
// the second writes the header, the paragraphs and their runs.
#pragma once

#include "QVListNode.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

// The characters start to end (a paragraph break counts one; an end of
// 0x7FFFFFFF is the text's end) of the ring that starts at first as an RTF
// document of native bytes. False when memory runs out.
bool QVRtfWriteParagraphs(QVListNode* first, int32_t start, int32_t end, std::string& r_rtf);
// The same as a new string for the caller.
bool QVRtfExportParagraphs(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_rtf);
