// A paragraph's text positions by words and characters, link ranges, and
// the copies and image references that reach across its blocks.

#include "QVParagraph.h"

#include "QVTextRings.h"

#include "QVLocale.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// An iterator of the kind for "en_US", made on first use and kept for the
// process.
QVBreakIterator* MakeIterator(QVBreakIteratorKind kind)
{
    // Each step needs the one before it. After a failure the iterator stays null, which Boundary
    // answers with the ends of the text.
    QVStringRef name = nullptr;
    QVLocaleRef locale = nullptr;
    QVBreakIterator* iterator = nullptr;
    if (QVStringCreateWithCString("en_US", &name) && QVLocaleCreateWithName(name, &locale))
        QVLocaleGetBreakIterator(locale, kind, &iterator);
    if (locale != nullptr) QVLocaleRelease(locale);
    if (name != nullptr) QVValueRelease(name);
    return iterator;
}

// Both iterators are made on the first call, whichever kind is asked for, and are shared by all
// paragraphs. That is why Boundary sets the text again before each query.
QVBreakIterator* IteratorOf(QVBreakIteratorKind kind)
{
    static QVBreakIterator* s_word = MakeIterator(kQVBreakIteratorKindWord);
    static QVBreakIterator* s_sentence = MakeIterator(kQVBreakIteratorKindSentence);
    return kind == kQVBreakIteratorKindSentence ? s_sentence : s_word;
}

// The boundary after or before the index; the ends past them.
int32_t Boundary(QVBreakIteratorKind kind, QVStringRef text, int32_t index, bool forward)
{
    // A failed set-up and a search without a result end alike: the length going forward, 0 going
    // back. Callers therefore get no negative index from here.
    const int32_t length = int32_t(QVStringGetLength(text));
    QVBreakIterator* iterator = IteratorOf(kind);
    if (iterator == nullptr || !QVBreakIteratorSetText(iterator, text)) return forward ? length : 0;
    const int32_t boundary = forward ? QVBreakIteratorFollowing(iterator, index)
                                     : QVBreakIteratorPreceding(iterator, index);
    if (boundary < 0) return forward ? length : 0;
    return boundary;
}

} // namespace

int32_t QVParagraph::NextWordBoundary(int32_t index) const
{
    return Boundary(kQVBreakIteratorKindWord, m_text, index, true);
}

int32_t QVParagraph::PreviousWordBoundary(int32_t index) const
{
    return Boundary(kQVBreakIteratorKindWord, m_text, index, false);
}

int32_t QVParagraph::NextSentenceBoundary(int32_t index) const
{
    return Boundary(kQVBreakIteratorKindSentence, m_text, index, true);
}

int32_t QVParagraph::PreviousSentenceBoundary(int32_t index) const
{
    return Boundary(kQVBreakIteratorKindSentence, m_text, index, false);
}

int32_t QVParagraph::GetLength(bool in_characters) const
{
    if (!in_characters) return GetLength();
    int32_t count = 0;
    // Steps by codepoints, so a letter and a surrogate pair, three units long, count as 2.
    for (int32_t index = 0; index < GetLength(); index = NextCodepointIndex(index))
        count++;
    return count;
}

// Goes by the indices alone: a paragraph marked through SelectWhole has none and gives null here.
QVParagraph* QVParagraph::CopySelection() const
{
    if (m_startIndex == kQVParagraphNoIndex) return nullptr;
    return CopyRange(m_startIndex, m_endIndex);
}

bool QVParagraph::ForgetImage(QVObject* image, bool clear)
{
    bool used = false;
    QVEachBlock(m_blocks, [&](QVBlock& block) {
        // The block's call stands before the "or"; the other way round, blocks after the first
        // user of the image would be passed over.
        used = block.ForgetImage(image, clear) || used;
        return true;
    });
    return used;
}

void QVParagraph::GetLinkRange(QVBlock* block, int32_t& r_start, int32_t& r_end) const
{
    // A run of neighbours with the link style bit and the same link text.
    constexpr uint16_t kLinkStyle = 0x4000;
    // Neighbouring links with different texts stay apart, since the text is compared with that of
    // the block asked for.
    auto is_link = [&](const QVBlock& other) {
        uint16_t style = 0;
        return other.GetOwnTextStyle(style) && (style & kLinkStyle) != 0
            && other.GetLinkText() == block->GetLinkText();
    };
    QVBlock* first = block;
    // The blocks form a ring, so both walks stop at m_blocks. Blocks 0 to 4 and 4 to 9 of one link
    // give 0 to 9 from either.
    while (first != m_blocks && is_link(*first->GetPrevBlock()))
        first = first->GetPrevBlock();
    QVBlock* last = block;
    while (last->GetNext() != m_blocks && is_link(*last->GetNextBlock()))
        last = last->GetNextBlock();
    r_start = first->GetIndex();
    r_end = last->GetEnd();
}
