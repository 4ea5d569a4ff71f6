// The clipboard's conversions between a styled-text pickle and plain text:
// the pickle carries one styled-text carrier, whose paragraphs are the
// lines of the text. RTF, HTML and styled-text arrays convert through the
// fields' own readers and writers and stay unfilled until they exist.

#include "QVObjectPickle.h"

#include "QVObjectPlacement.h"
#include "QVStyledText.h"

#include "QVClipboard.h"
#include "QVListNode.h"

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
}
