// The clipboard's conversions of a styled-text pickle: the pickle carries
// one styled-text carrier, whose paragraphs convert to and from plain text,
// RTF, HTML and styled-text arrays through the fields' own readers and
// writers.

#include "QVObjectPickle.h"

#include "QVObjectPlacement.h"
#include "QVHtmlReader.h"
#include "QVHtmlWriter.h"
#include "QVRtfReader.h"
#include "QVRtfWriter.h"
#include "QVStyledArray.h"
#include "QVStyledText.h"

#include "QVClipboard.h"
#include "QVListNode.h"

#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <string>

namespace {

// The carrier of a styled-text pickle (the caller's), or null when the
// pickle does not read or holds anything else.
QVStyledText* UnpickleCarrier(QVDataRef pickle)
{
    // Unpickling gives a ring of objects, and each RemoveFrom takes one off until the ring is
    // null. The first object decides the outcome: a styled text is returned even when more objects
    // follow it, and those are destroyed below.
    QVListNode* ring = QVObjectUnpickleData(pickle, nullptr);
    if (ring == nullptr) return nullptr;
    auto* first = static_cast<QVObject*>(ring->RemoveFrom(ring));
    auto* carrier = dynamic_cast<QVStyledText*>(first);
    // Nothing else holds an object once it has left the ring, so one of the wrong type is
    // destroyed here. When the cast succeeds, the same object goes to the caller, who deletes it.
    if (carrier == nullptr) QVObjectDestroyUnplaced(first);
    while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    return carrier;
}

bool PickleToText(QVDataRef pickle, QVStringRef& r_text)
{
    r_text = nullptr;
    QVStyledText* carrier = UnpickleCarrier(pickle);
    if (carrier == nullptr) return false;
    // The text is made while the carrier still holds the paragraphs, so the delete has to come
    // after the conversion. The other pickle readers keep the same order.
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
    // The data is created only after a successful write, so a failed one leaves the null set at
    // the top.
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

bool PickleToArray(QVDataRef pickle, QVArrayRef& r_array)
{
    r_array = nullptr;
    QVStyledText* carrier = UnpickleCarrier(pickle);
    if (carrier == nullptr) return false;
    const bool written = QVStyledArrayWrite(carrier->GetParagraphs(), 0, INT32_MAX, false, false, r_array);
    delete carrier;
    return written;
}

bool TextToPickle(QVStringRef text, QVDataRef& r_pickle)
{
    return QVStyledTextPickleParagraphs(QVStyledTextParagraphsFromText(text, nullptr), r_pickle);
}

bool RtfToPickle(QVDataRef rtf, QVDataRef& r_pickle)
{
    // A temporary styled text serves as the owner the reader needs while it builds paragraphs. It
    // stays alive until the pickling in the return has finished.
    QVStyledText owner;
    QVListNode* paragraphs = QVRtfReadParagraphs(&owner, QVDataGetBytePtr(rtf), QVDataGetLength(rtf));
    return QVStyledTextPickleParagraphs(paragraphs, r_pickle);
}

bool HtmlToPickle(QVStringRef html, QVDataRef& r_pickle)
{
    QVStyledText owner;
    return QVStyledTextPickleParagraphs(QVHtmlReadValue(&owner, html), r_pickle);
}

bool ArrayToPickle(QVArrayRef array, QVDataRef& r_pickle)
{
    QVStyledText owner;
    QVListNode* paragraphs = QVStyledArrayRead(&owner, array);
    // An array that gives no paragraphs is pickled as empty text, because a null ring would make
    // the pickling below fail. The RTF and HTML conversions have no such substitute and report
    // failure.
    if (paragraphs == nullptr) paragraphs = QVStyledTextParagraphsFromText(kQVEmptyString, nullptr);
    return QVStyledTextPickleParagraphs(paragraphs, r_pickle);
}

} // namespace

// Every conversion to a pickle ends here. The ring is placed in a temporary carrier, the form
// UnpickleCarrier expects back, and the converters do not touch the ring again after passing it
// in.
bool QVStyledTextPickleParagraphs(QVListNode* paragraphs, QVDataRef& r_pickle)
{
    r_pickle = nullptr;
    if (paragraphs == nullptr) return false;
    QVStyledText carrier;
    carrier.SetParagraphs(paragraphs);
    return QVObjectPickleToData(&carrier, 0, r_pickle);
}

QVListNode* QVStyledTextCopyParagraphs(QVClipboard& clipboard, QVParagraphOwner* owner)
{
    QVDataRef pickle = nullptr;
    // The lock covers both the questions and the copy, so the answer and the pickle come from one
    // locked session.
    clipboard.Lock();
    const bool copied = (clipboard.HasText() || clipboard.HasAnyStyledText()) && clipboard.CopyAsStyledText(pickle);
    clipboard.Unlock();
    QVStyledText* carrier = copied ? UnpickleCarrier(pickle) : nullptr;
    QVValueRelease(pickle);
    if (carrier == nullptr) return nullptr;
    // The paragraphs move to the new owner before the carrier is deleted, so the ring returned
    // does not depend on the carrier. Null means that there was nothing to copy or that it did not
    // unpickle.
    QVListNode* ring = carrier->TakeParagraphs(owner);
    delete carrier;
    return ring;
}

void QVStyledTextInstallConverters()
{
    // The converters are local to this unit and are reached through this shared table, so a
    // conversion needs this call to have run first.
    QVClipboardTextConverters& converters = QVClipboardTextConvertersGet();
    converters.pickle_to_text = PickleToText;
    converters.text_to_pickle = TextToPickle;
    converters.pickle_to_rtf = PickleToRtf;
    converters.pickle_to_html = PickleToHtml;
    converters.pickle_to_array = PickleToArray;
    converters.rtf_to_pickle = RtfToPickle;
    converters.html_to_pickle = HtmlToPickle;
    converters.array_to_pickle = ArrayToPickle;
}
