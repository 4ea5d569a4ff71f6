// Plain text to and from the carrier's paragraphs: a line feed separates
// two paragraphs; list paragraphs read with their labels.

#include "QVStyledText.h"

#include "QVParagraph.h"
#include "QVTextExport.h"

#include <stdint.h>

QVListNode* QVStyledTextParagraphsFromText(QVStringRef text, QVParagraphOwner* owner)
{
    return QVTextImportPlainText(owner, text);
}

bool QVStyledTextParagraphsToText(QVListNode* paragraphs, QVStringRef& r_text)
{
    return QVTextExportWithListLabels(paragraphs, 0, INT32_MAX, r_text);
}
