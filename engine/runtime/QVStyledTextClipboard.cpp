// The clipboard's conversions of a styled-text pickle: the pickle carries
// one styled-text carrier, whose paragraphs are the lines of the text, and
// converts to and from plain text, and to RTF and HTML. The other forms convert
// through the fields' own readers and writers and stay unfilled until they
// exist.

#include "QVObjectPickle.h"

#include "QVObjectPlacement.h"
#include "QVHtmlWriter.h"
#include "QVRtfWriter.h"
#include "QVStyledText.h"

#include "QVClipboard.h"
#include "QVListNode.h"

#include "QVData.h"
#include "QVString.h"

#include <string>

namespace {

// The carrier of a styled-text pickle (the caller's), or null when the
// pickle does not read or holds anything else.
QVStyledText* UnpickleCarrier(QVDataRef pickle)
{
    QVListNode* ring = QVObjectUnpickleData(pickle, nullptr);
    if (ring == nullptr) return nullptr;
    auto* first = static_cast<QVObject*>(ring->RemoveFrom(ring));
    auto* carrier = dynamic_cast<QVStyledText*>(first);
    if (carrier == nullptr) QVObjectDestroyUnplaced(first);
    while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    return carrier;
}

bool PickleToText(QVDataRef pickle, QVStringRef& r_text)
{
    r_text = nullptr;
    QVStyledText* carrier = UnpickleCarrier(pickle);
    if (carrier == nullptr) return false;
    const bool converted = QVStyledTextParagraphsToText(carrier->GetParagraphs(), r_text);
    delete carrier;
    return converted;
}

bool PickleToRtf(QVDataRef pickle, QVDataRef& r_rtf)
{
    r_rtf = nullptr;
    QVStyledText* carrier = UnpickleCarrier(pickle);
    if (carrier == nullptr) return false;
    std::string rtf;
    const bool written = QVRtfWriteParagraphs(carrier->GetParagraphs(), 0, INT32_MAX, rtf);
    delete carrier;
    return written
        && QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()), &r_rtf);
}

bool PickleToHtml(QVDataRef pickle, QVStringRef& r_html)
{
    r_html = nullptr;
    QVStyledText* carrier = UnpickleCarrier(pickle);
    if (carrier == nullptr) return false;
    std::string html;
    const bool written = QVHtmlWriteParagraphs(carrier->GetParagraphs(), 0, INT32_MAX, false, html);
    delete carrier;
    return written
        && QVStringCreateWithNativeChars(html.data(), uint32_t(html.size()), &r_html);
}

bool TextToPickle(QVStringRef text, QVDataRef& r_pickle)
{
    r_pickle = nullptr;
    QVListNode* paragraphs = QVStyledTextParagraphsFromText(text, nullptr);
    if (paragraphs == nullptr) return false;
    QVStyledText carrier;
    carrier.SetParagraphs(paragraphs);
    return QVObjectPickleToData(&carrier, 0, r_pickle);
}

} // namespace

void QVStyledTextInstallConverters()
{
    QVClipboardTextConverters& converters = QVClipboardTextConvertersGet();
    converters.pickle_to_text = PickleToText;
    converters.text_to_pickle = TextToPickle;
    converters.pickle_to_rtf = PickleToRtf;
    converters.pickle_to_html = PickleToHtml;
}
