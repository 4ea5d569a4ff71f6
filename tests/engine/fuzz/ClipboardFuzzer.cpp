// Arbitrary bytes as another program's clipboard contents: the first byte
// picks the representation they stand for (a drop-files block, an HTML
// fragment, a device-independent bitmap, text, an objects pickle or a
// styled-text pickle), and the clipboard model reads them back in every
// form a script or a paste asks for. A damaged block decodes to nothing;
// the objects of a pickle that reads are deleted again, and a styled-text
// pickle converts to its plain text, RTF and HTML or to nothing.

#include "FuzzEngineSetup.h"
#include "QVObjectPickle.h"

#include "QVObjectPlacement.h"

#include "QVClipboard.h"
#include "QVListNode.h"
#include "QVObject.h"
#include "QVRawClipboard.h"

#include "QVData.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>

namespace {

const char* const kTypes[] = { "CF_HDROP", "HTML Format", "CF_DIB", "CF_DIBV5", "CF_UNICODETEXT", "CF_TEXT",
    "com.dorvek.kestrovian.objects/1", "com.dorvek.kestrovian.text/styled/1" };

void Release(QVValueRef value)
{
    if (value != nullptr) QVValueRelease(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() && QVClipboardsEnsure() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > UINT32_MAX) return 0;
    QVDataRef bytes = nullptr;
    if (!QVDataCreateWithBytes(data + 1, uint32_t(size - 1), &bytes)) return 0;
    QVRawClipboardItem* item = QVRawClipboardItem::Create();
    item->AddRepresentation(kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])], bytes);
    QVPlatformClipboard::TestPutExternal(item);
    item->Release();

    QVClipboard& clipboard = *g_systemClipboard;
    clipboard.Lock();
    QVStringRef text = nullptr;
    clipboard.CopyAsText(text);
    Release(text);
    QVStringRef list = nullptr;
    clipboard.CopyAsFileList(list);
    Release(list);
    QVStringRef html = nullptr;
    clipboard.CopyAsHtml(html);
    Release(html);
    QVDataRef image = nullptr;
    clipboard.CopyAsImage(image);
    Release(image);
    QVDataRef objects = nullptr;
    if (clipboard.CopyAsObjects(objects)) {
        QVListNode* ring = QVObjectUnpickleData(objects, nullptr);
        while (ring != nullptr) QVObjectDestroyUnplaced(static_cast<QVObject*>(ring->RemoveFrom(ring)));
    }
    Release(objects);
    QVDataRef styled = nullptr;
    const QVClipboardTextConverters& converters = QVClipboardTextConvertersGet();
    if (clipboard.CopyAsStyledText(styled)) {
        if (converters.pickle_to_text != nullptr) {
            QVStringRef styled_text = nullptr;
            converters.pickle_to_text(styled, styled_text);
            Release(styled_text);
        }
        // The styled text written out as RTF and HTML.
        if (converters.pickle_to_rtf != nullptr) {
            QVDataRef rtf = nullptr;
            converters.pickle_to_rtf(styled, rtf);
            Release(rtf);
        }
        if (converters.pickle_to_html != nullptr) {
            QVStringRef styled_html = nullptr;
            converters.pickle_to_html(styled, styled_html);
            Release(styled_html);
        }
    }
    Release(styled);
    clipboard.Unlock();
    QVPlatformClipboard::TestReset();
    QVValueRelease(bytes);
    return 0;
}
