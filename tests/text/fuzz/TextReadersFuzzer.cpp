// Reads arbitrary bytes as RTF, as HTML (native or UTF-8) or as a styled
// text array built from them, by the first byte. What a reader gives must
// be at least one sound paragraph; it is then written back in the same form
// and read again, which must give sound paragraphs too.

#include "FuzzEngineSetup.h"
#include "TextInvariants.h"

#include "QVHtmlReader.h"
#include "QVHtmlWriter.h"
#include "QVParagraph.h"
#include "QVRtfReader.h"
#include "QVRtfWriter.h"
#include "QVStyledArray.h"

#include "QVListNode.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace {

// Takes one of three formats by the first byte and runs the same round trip on each: read, check
// the ring, write it out, destroy it, read the written form and check again. The first ring is
// gone before the second read, so the second can rest only on what was written. BuildArray turns
// the bytes into a nested array for the styled-array reader, while the RTF and HTML readers get
// the bytes as they are. All rings share one owner, which outlives them.
void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

// A null ring fails here, so this also enforces that a reader gave at least one paragraph. The
// ring is circular and the walk ends on returning to its head.
void CheckRing(QVListNode* ring)
{
    Check(ring != nullptr);
    QVListNode* node = ring;
    do {
        const std::string fault = QVTextParagraphFault(*static_cast<QVParagraph*>(node));
        if (!fault.empty()) fprintf(stderr, "unsound paragraph: %s\n", fault.c_str());
        Check(fault.empty());
        node = node->GetNext();
    } while (node != ring);
}

// An array from the bytes: each byte pair is a step that stores a value
// under a key of the styled-text vocabulary or an index, or descends into
// a new nested array, or climbs back out.
QVArrayRef BuildArray(const uint8_t* data, size_t size)
{
    static const char* const kKeys[] = { "runs", "text", "style", "metadata", "unicodeText",
        "textColor", "backgroundColor", "textFont", "textStyle", "textSize", "textShift",
        "linkText", "imageSource", "textAlign", "listStyle", "listDepth", "listIndex",
        "firstIndent", "tabStops", "hGrid", "hidden", "a" };
    static const char* const kValues[] = { "", "x\ny", "bold,italic", "255,0,0", "nonsense", "12",
        "-3", "disc", "Courier,Bold", "true", "10,20", "\xC3\xA9", "center" };
    constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
    constexpr size_t kValueCount = sizeof kValues / sizeof kValues[0];
    // Holds the path from the root to the array being filled. Only the root is owned here; each
    // nested entry is kept alive by its parent. Only the top is ever written, so replacing a value
    // can free entries above the current depth but none on the path.
    QVArrayRef stack[8] {};
    int depth = 0;
    if (!QVArrayCreateMutable(&stack[0])) return nullptr;
    for (size_t at = 0; at + 2 <= size; at += 2) {
        const uint8_t op = data[at];
        const uint8_t arg = data[at + 1];
        QVArrayRef top = stack[depth];
        const bool by_index = (op & 0x80) != 0;
        // The top bit of the step chooses between an index from 1 to 6 and a key. Argument 23
        // means index 6 or the key "text" (23 % 22 = 1).
        QVNameRef key = by_index ? nullptr : QVNAME(kKeys[arg % kKeyCount]);
        const uint32_t index = uint32_t(arg % 6) + 1;
        switch (op & 0x3) {
        case 0: {
            QVStringRef value = nullptr;
            // Uses the higher bits of the argument, so the value varies apart from the key: 23 >>
            // 3 = 2 stores "bold,italic".
            if (!QVStringCreateWithCString(kValues[(arg >> 3) % kValueCount], &value)) break;
            if (by_index) QVArrayStoreValueAtIndex(top, index, value);
            else QVArrayStoreValue(top, false, key, value);
            QVValueRelease(value);
            break;
        }
        case 1: {
            QVNumberRef value = nullptr;
            // Centres the byte on zero, giving -128 to 127, so that negative sizes, depths and
            // indents occur too.
            if (!QVNumberCreateWithInteger(int32_t(arg) - 128, &value)) break;
            if (by_index) QVArrayStoreValueAtIndex(top, index, value);
            else QVArrayStoreValue(top, false, key, value);
            QVValueRelease(value);
            break;
        }
        case 2: {
            // Keeps the depth at 7 or less, the last slot of the path; a deeper descent is
            // ignored.
            if (depth + 1 >= 8) break;
            QVArrayRef child = nullptr;
            if (!QVArrayCreateMutable(&child)) break;
            if (by_index) QVArrayStoreValueAtIndex(top, index, child);
            else QVArrayStoreValue(top, false, key, child);
            // The store copies nothing: the nested array is the one held.
            QVValueRef stored = nullptr;
            const bool found = by_index ? QVArrayFetchValueAtIndex(top, index, &stored)
                                        : QVArrayFetchValue(top, false, key, &stored);
            // Drops the creator's reference; from here the parent's reference keeps the array
            // alive.
            QVValueRelease(child);
            if (found && stored != nullptr && QVValueGetTypeCode(stored) == kQVValueTypeCodeArray)
                stack[++depth] = static_cast<QVArrayRef>(stored);
            break;
        }
        default:
            // Climbing out of the root is ignored, so the depth never goes below zero.
            if (depth > 0) depth--;
            break;
        }
    }
    // The caller owns the root and releases it, which lets go of the nested arrays with it.
    return stack[0];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    QVParagraphOwner owner;
    const uint8_t* body = data + 1;
    const uint32_t length = uint32_t(size - 1);
    // The remainder picks the format while bits 2 and 3 of the same byte set its options: 1 is
    // HTML with both off, 4 sets the read option and 13 sets both.
    switch (data[0] % 3) {
    case 0: {
        QVListNode* ring = QVRtfReadParagraphs(&owner, body, length);
        CheckRing(ring);
        std::string rtf;
        // The range from 0 to INT32_MAX takes in the whole ring, whatever its length.
        Check(QVRtfWriteParagraphs(ring, 0, INT32_MAX, rtf));
        QVParagraphRingDestroy(ring);
        ring = QVRtfReadParagraphs(&owner, reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()));
        CheckRing(ring);
        QVParagraphRingDestroy(ring);
        break;
    }
    case 1: {
        QVListNode* ring = QVHtmlReadParagraphs(&owner, body, length, (data[0] & 4) != 0, false);
        CheckRing(ring);
        std::string html;
        Check(QVHtmlWriteParagraphs(ring, 0, INT32_MAX, (data[0] & 8) != 0, html));
        QVParagraphRingDestroy(ring);
        // Passes false for the option that the first read took from the input, so the written HTML
        // must read well without it.
        ring = QVHtmlReadParagraphs(
            &owner, reinterpret_cast<const uint8_t*>(html.data()), uint32_t(html.size()), false, false);
        CheckRing(ring);
        QVParagraphRingDestroy(ring);
        break;
    }
    default: {
        QVArrayRef array = BuildArray(body, length);
        if (array == nullptr) return 0;
        QVListNode* ring = QVStyledArrayRead(&owner, array);
        // Released before the ring is checked, so the paragraphs must not depend on the array they
        // came from.
        QVValueRelease(array);
        // An arbitrary array may give no paragraphs. An array written from a sound ring may not:
        // the second read goes straight to CheckRing, which traps on null.
        if (ring == nullptr) return 0;
        CheckRing(ring);
        QVArrayRef written = nullptr;
        Check(QVStyledArrayWrite(ring, 0, INT32_MAX, false, (data[0] & 4) != 0, written));
        QVParagraphRingDestroy(ring);
        ring = QVStyledArrayRead(&owner, written);
        QVValueRelease(written);
        CheckRing(ring);
        QVParagraphRingDestroy(ring);
        break;
    }
    }
    return 0;
}
