// Plain text to and from the carrier's paragraphs: a line feed separates
// two paragraphs.

#include "QVStyledText.h"

#include "QVParagraph.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

constexpr QVChar kLineFeed = '\n';

bool AppendParagraph(QVListNode*& x_ring, QVStringRef text, QVRange range, QVParagraphOwner* owner)
{
    QVStringRef piece = nullptr;
    if (!QVStringCopySubstring(text, range, &piece)) return false;
    auto* paragraph = new (std::nothrow) QVParagraph;
    const bool set = paragraph != nullptr && paragraph->SetText(piece);
    QVValueRelease(piece);
    if (!set) {
        delete paragraph;
        return false;
    }
    paragraph->SetOwner(owner);
    paragraph->AppendTo(x_ring);
    return true;
}

} // namespace

QVListNode* QVStyledTextParagraphsFromText(QVStringRef text, QVParagraphOwner* owner)
{
    if (text == nullptr) text = kQVEmptyString;
    QVListNode* ring = nullptr;
    const uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t index = 0; index <= length; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != kLineFeed) continue;
        if (!AppendParagraph(ring, text, QVRangeMake(start, index - start), owner)) {
            QVParagraphRingDestroy(ring);
            return nullptr;
        }
        start = index + 1;
    }
    return ring;
}

bool QVStyledTextParagraphsToText(QVListNode* paragraphs, QVStringRef& r_text)
{
    r_text = nullptr;
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    bool ok = true;
    if (paragraphs != nullptr) {
        QVListNode* node = paragraphs;
        do {
            if (node != paragraphs) ok = QVStringAppendChars(text, &kLineFeed, 1);
            if (ok) ok = QVStringAppend(text, static_cast<QVParagraph*>(node)->GetText());
            node = node->GetNext();
        } while (ok && node != paragraphs);
    }
    if (!ok) {
        QVValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}
