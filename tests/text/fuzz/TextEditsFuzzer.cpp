// Drives a ring of styled paragraphs through arbitrary edits: each three
// bytes of the input are an edit (typing with and without breaks, deleting
// in each style mode, splitting, joining, restyling a run, image runs,
// merging, levels, copying a range, opening and closing, layout, moving and
// deleting by kind, selecting by range and by point, and drawing with the
// cursor, range and redraw rectangles). After every edit each paragraph of
// the ring must be sound.

#include "FuzzEngineSetup.h"
#include "TextInvariants.h"

#include "QVParagraph.h"
#include "QVText.h"

#include "QVGraphicsContext.h"

#include "QVListNode.h"

#include "QVFont.h"
#include "QVName.h"

#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

namespace {

void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

// The ring's paragraph count.
uint32_t CheckRing(QVListNode* ring)
{
    uint32_t count = 0;
    QVListNode* node = ring;
    do {
        const std::string fault = QVTextParagraphFault(*static_cast<QVParagraph*>(node));
        if (!fault.empty()) fprintf(stderr, "unsound paragraph: %s\n", fault.c_str());
        Check(fault.empty());
        node = node->GetNext();
        count++;
    } while (node != ring);
    return count;
}

// Some text from the input: letters, a tab, a break, a surrogate pair and a
// combining mark, so that runs meet every kind of unit.
QVStringRef MakeText(uint8_t seed, uint8_t length)
{
    static const QVChar kUnits[]
        = { 'a', 'b', ' ', 0x09, 0x0B, 0x0A, 0x2029, 0xD83D, 0xDE00, 0x0301, 0x05D0, 'z' };
    QVChar units[16];
    const uint32_t count = length % 16;
    for (uint32_t index = 0; index < count; index++)
        units[index] = kUnits[(seed + index * 7) % (sizeof kUnits / sizeof kUnits[0])];
    QVStringRef text = nullptr;
    return QVStringCreateWithChars(units, count, &text) ? text : nullptr;
}

struct Owner : QVParagraphOwner {
    int32_t direction { 2 };
    int32_t width { 100 };
    bool visual { false };
    QVFont* font { nullptr };
    bool HasVisualCursorMovement() override { return visual; }
    int32_t GetTextDirection() override { return direction; }
    int32_t GetTextWidth() override { return width; }
    QVFont* GetOwnerFont() override { return font; }
};

// The font runs measure in; made once.
QVFont* SharedFont()
{
    static QVFont* s_font = QVFont::Create(QVNAME("DejaVu Sans"), 12, 0, true);
    return s_font;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart() || !QVGInitialize()) return 1;
    // Drawing finds the runs' fonts through the text layer.
    QVTextInstall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Owner owner;
    owner.font = SharedFont();
    QVListNode* ring = nullptr;
    auto* first = new QVParagraph;
    first->SetOwner(&owner);
    first->AppendTo(ring);
    uint32_t paragraphs = 1;
    QVParagraph* current = first;
    for (size_t at = 0; at + 3 <= size; at += 3) {
        const uint8_t op = data[at];
        const uint8_t a = data[at + 1];
        const uint8_t b = data[at + 2];
        const int32_t length = current->GetLength();
        const int32_t index = length == 0 ? 0 : int32_t(a % uint32_t(length + 1));
        switch (op % 18) {
        case 0:
        case 1: {
            QVStringRef text = MakeText(a, b);
            if (text == nullptr) break;
            current->SetFocusedIndex(index);
            if (op % 18 == 0) {
                current->InsertText(text, 0, QVStringGetLength(text));
            } else {
                bool split = false;
                if (paragraphs < 64) current->InsertTextWithBreaks(text, split);
            }
            QVValueRelease(text);
            break;
        }
        case 2: {
            const int32_t end = index + int32_t(b % uint32_t(length - index + 1));
            current->DeleteRange(index, end, QVDeleteStyle(b % 3));
            break;
        }
        case 3:
            if (paragraphs < 64) current->Split(index);
            break;
        case 4:
            // The ring's head stays: it is never the paragraph joined away.
            if (current->GetNext() != ring) current->JoinNext((b & 1) != 0);
            break;
        case 5:
            current->FindBlock(index, (b & 1) != 0, (b & 2) != 0)
                ->SetTextStyle(b >> 2, (b & 1) != 0);
            break;
        case 6: {
            QVStringRef source = nullptr;
            if (QVStringCreateWithCString("pic", &source)) {
                current->FindBlock(index, false, false)
                    ->SetImageSource((b & 1) != 0 ? source : nullptr);
                QVValueRelease(source);
            }
            break;
        }
        case 7:
            current->MergeBlocks();
            break;
        case 8:
            owner.direction = b % 3;
            current->ComputeLevels();
            break;
        case 9:
            if (QVParagraph* copy = current->CopyRange(index, index + b)) {
                Check(QVTextParagraphFault(*copy).empty());
                delete copy;
            }
            break;
        case 10:
            if ((b & 1) != 0)
                current->Open(nullptr);
            else
                current->Close();
            break;
        case 11:
            current = static_cast<QVParagraph*>(current->GetNext());
            break;
        case 12:
            current->RemoveEmptyBlocks(nullptr);
            break;
        case 13:
            // Layout over the edits, narrow or wide, wrapped or not.
            owner.width = 1 + b;
            if ((a & 1) != 0) current->SetDontWrap((a & 2) != 0);
            current->Layout((a & 4) != 0, true);
            break;
        case 14:
            // Moving by a kind, logically or visually, over the last layout.
            current->Layout(false, false);
            owner.visual = (b & 1) != 0;
            current->SetFocusedIndex(index);
            current->SetAffinity(uint8_t((b >> 1) & 1));
            current->Move(20 + b % 28, (b & 4) != 0);
            break;
        case 15: {
            current->Layout(false, false);
            current->SetFocusedIndex(index);
            QVParagraph* deleted = nullptr;
            current->DeleteByKind(b % 11, deleted);
            if (deleted != nullptr) {
                Check(QVTextParagraphFault(*deleted).empty());
                delete deleted;
            }
            break;
        }
        case 16:
            current->Layout(false, false);
            switch (b % 4) {
            case 0: {
                const int32_t end = index + int32_t(b % uint32_t(length - index + 1));
                current->SetSelection(index, end, (b & 4) != 0, (b & 8) != 0);
                break;
            }
            case 1:
                current->SelectAtPoint(a - 20, b / 2 - 20, (b & 16) != 0 ? 12 : 0, (b & 4) != 0,
                    (b & 8) != 0, (b & 32) != 0, int32_t(a % 3) - 1, (b & 64) != 0, (a & 64) != 0,
                    (a & 128) != 0);
                break;
            case 2:
                current->SelectWhole((b & 4) != 0);
                break;
            default:
                current->DeleteSelection();
                break;
            }
            break;
        case 17: {
            // Drawing and the rectangles drawing asks for, on a laid-out
            // paragraph, with a found range and a composition.
            current->Layout(false, false);
            static uint32_t s_pixels[64 * 48];
            auto context
                = QVGraphicsContext::CreateWithPixels(64, 48, 64 * 4, s_pixels, kQVGHasAlpha);
            if (context == nullptr) break;
            QVParagraphDrawInfo info;
            info.x = int16_t(a % 16) - 8;
            info.y = int16_t(b % 16) - 8;
            info.text_width = owner.width;
            info.first = static_cast<QVParagraph*>(ring);
            info.found_start = index;
            info.found_end = index + (b & 3);
            info.composition_start = (b & 4) != 0 ? index : 0x7FFFFFFF;
            info.composition_end = index + 2;
            info.clause_start = index;
            info.clause_end = index + 1;
            info.fixed_ascent = (b & 8) != 0 ? 9 : 0;
            info.fixed_descent = 3;
            info.area_width = 64;
            current->Draw(*context, info);
            current->GetCursorRect(index, (b & 16) != 0 ? 12 : 0, (b & 32) != 0, b % 3);
            current->GetRedrawRect(0);
            int32_t start = index - (b & 7);
            int32_t end = index + (b & 7);
            int32_t low = 0;
            int32_t high = 0;
            current->GetRangeExtent(start, end, low, high);
            int32_t hit_start = 0;
            int32_t hit_end = 0;
            current->IndexAtPoint(
                a - 20, b / 2 - 10, 0, hit_start, hit_end, (b & 64) != 0, (b & 128) != 0);
            Check(hit_start >= 0 && hit_start <= current->GetLength());
            Check(hit_end >= 0 && hit_end <= current->GetLength());
            break;
        }
        }
        paragraphs = CheckRing(ring);
    }
    QVParagraphRingDestroy(ring);
    return 0;
}
