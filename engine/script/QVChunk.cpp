// Chunk expressions: their grammar, reading a chunk of a value, writing into
// a chunk of a variable, and counting the units of a chunk's value.

#include "QVChunk.h"
#include "QVObjectRefSteps.h"

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVFunctionIds.h"
#include "QVLayerServices.h"
#include "QVLiteral.h"
#include "QVObject.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"
#include "QVVariable.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Parses chunk expressions, reads and writes the text they select, and counts units. Parser takes
// a word at a time and files parts by unit through PlacePart until a source ends the chunk. Eval
// fetches the value of that source (an expression, a variable, a URL or an object's text) and
// narrows a mark from lines down to bytes before copying the marked range. SetValue marks in the
// same order, splices the new text into a copy and gives the whole back to the container, except
// that a field's chunk can be replaced in place.
enum : uint32_t {
    kPrepositionAfter = 1,
    kPrepositionBefore = 4,
    kPrepositionInto = 7,
};

// The highest unit that is parsed and counted as an object: units up to it take a single factor as
// their start and go to CountObjects, while higher ones divide a value.
constexpr uint32_t kLastControlUnit = kQVEngineChunkField;

// The unit words for dumps.
const char* UnitName(uint32_t unit)
{
    // Pairs are searched instead of indexed because the unit numbers have gaps, such as between 31
    // and 41.
    static const struct {
        uint32_t unit;
        const char* name;
    } kNames[] = { { 30, "url" }, { 31, "urlheader" }, { 41, "stack" }, { 43, "audioclip" },
        { 44, "videoclip" }, { 45, "background" }, { 46, "card" }, { 48, "group" },
        { 49, "control" }, { 50, "button" }, { 51, "menu" }, { 52, "scrollbar" },
        { 53, "player" }, { 54, "image" }, { 55, "graphic" }, { 56, "eps" }, { 57, "magnifier" },
        { 58, "colorpalette" }, { 59, "widget" }, { 60, "field" }, { 61, "line" },
        { 62, "paragraph" }, { 63, "sentence" }, { 64, "item" }, { 65, "word" },
        { 66, "trueword" }, { 67, "token" }, { 68, "char" }, { 69, "codepoint" },
        { 70, "codeunit" }, { 71, "byte" }, { 72, "element" } };
    for (const auto& entry : kNames)
        if (entry.unit == unit) return entry.name;
    return "?";
}

const char* OrdinalName(uint32_t form)
{
    // Indexed by distance from kQVEngineChunkRecent, so the order must match the ordinal
    // constants: "recent" is entry 0 and "this" entry 1.
    static const char* const kNames[] = { "recent", "this", "first", "second", "third", "fourth",
        "fifth", "sixth", "seventh", "eighth", "ninth", "tenth", "last", "next", "previous",
        "middle", "any" };
    if (form >= kQVEngineChunkRecent && form <= kQVEngineChunkAny)
        return kNames[form - kQVEngineChunkRecent];
    return "?";
}

bool IsObjectDesignating(uint32_t function)
{
    // These functions stand for an object; ParseSourceFunction makes them the chunk's source by
    // id, unless a text part before them calls for their value.
    switch (function) {
    case kQVFunctionClickField:
    case kQVFunctionDragDestination:
    case kQVFunctionDragSource:
    case kQVFunctionFocusedObject:
    case kQVFunctionFoundField:
    case kQVFunctionMouseControl:
    case kQVFunctionSelectedField:
    case kQVFunctionSelectedImage:
        return true;
    default:
        return false;
    }
}

bool IsTextDesignating(uint32_t function)
{
    // These stand for a piece of text, so a chunk whose source is one of them counts as a text
    // chunk even without a text part.
    switch (function) {
    case kQVFunctionClickCharChunk:
    case kQVFunctionClickChunk:
    case kQVFunctionClickLine:
    case kQVFunctionClickText:
    case kQVFunctionDropChunk:
    case kQVFunctionFoundChunk:
    case kQVFunctionFoundLine:
    case kQVFunctionFoundText:
    case kQVFunctionMouseCharChunk:
    case kQVFunctionMouseChunk:
    case kQVFunctionMouseLine:
    case kQVFunctionMouseText:
    case kQVFunctionSelectedChunk:
    case kQVFunctionSelectedLine:
    case kQVFunctionSelectedText:
        return true;
    default:
        return false;
    }
}

bool IsLineFunction(uint32_t function)
{
    // The line functions among the text-designating ones; IsLineChunk accepts them in place of a
    // written line part.
    return function == kQVFunctionClickLine || function == kQVFunctionFoundLine
        || function == kQVFunctionMouseLine || function == kQVFunctionSelectedLine;
}

// The source a function word names on its own, 0 for none.
uint32_t SourceOfFunction(uint32_t function)
{
    switch (function) {
    case kQVFunctionClickStack: return kQVChunkSourceClickStack;
    case kQVFunctionMe: return kQVChunkSourceMe;
    case kQVFunctionMenuObject: return kQVChunkSourceMenuObject;
    case kQVFunctionMouseStack: return kQVChunkSourceMouseStack;
    case kQVFunctionSelectedObject: return kQVChunkSourceSelectedObject;
    case kQVFunctionTarget: return kQVChunkSourceTarget;
    case kQVFunctionTopStack: return kQVChunkSourceTopStack;
    default:
        // The template functions map by their distance from the button one, so both sets of
        // constants must keep the same order.
        if (function >= kQVFunctionTemplateButton && function <= kQVFunctionTemplateStack)
            return function - static_cast<uint32_t>(kQVFunctionTemplateButton) + kQVChunkSourceTemplateButton;
        return kQVChunkSourceNone;
    }
}

const QVKeywordEntry* FactorEntry(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = nullptr;
    // Looks at the token already read and does not move the point; a token that is no word has no
    // entry.
    if (point.GetTokenType() != kQVTokenTypeWord) return nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal) return nullptr;
    return entry;
}

// Reads the next token when it is a word of the factor table of the type;
// otherwise leaves the point where it was.
const QVKeywordEntry* NextFactorEntry(QVScriptPoint& point, uint32_t type)
{
    QVScriptPoint::Mark before = point.SaveMark();
    QVTokenType token;
    if (point.NextToken(token) == kQVParseNormal) {
        const QVKeywordEntry* entry = FactorEntry(point);
        if (entry != nullptr && entry->type == type) return entry;
    }
    // A word of another type, the end of the tokens and a read error all come here, so a null
    // result means that nothing was consumed.
    point.RestoreMark(before);
    return nullptr;
}

bool IsFailure(QVExecContext& context)
{
    return context.HasError();
}

// The value as a string (or data), converting; status 0 on failure.
bool ExecValueToText(QVExecContext& context, QVExecValue& x_value, bool as_data, QVValueRef& r_text)
{
    QVValueRef boxed = nullptr;
    if (!context.ExecValueToValue(x_value, boxed)) return false;
    bool done = false;
    if (as_data) {
        QVDataRef data = nullptr;
        // A null value is converted as the empty string, in this branch and in the one below.
        done = context.ConvertToData(boxed != nullptr ? boxed : kQVEmptyString, data);
        r_text = data;
    } else {
        QVStringRef string = nullptr;
        done = context.ConvertToString(boxed != nullptr ? boxed : kQVEmptyString, string);
        r_text = string;
    }
    QVValueRelease(boxed);
    // A failed conversion need not have left a status, so it is set here for callers that test
    // just the context.
    if (!done) context.SetStatus(kQVExecStatusError);
    return done;
}

// The marked text with the value put into the marked range (into), after
// it or before it; the value is consumed.
bool PutIntoMarked(QVExecContext& context, const QVMarkedText& mark, uint32_t preposition,
    QVExecValue& x_value, QVValueRef& r_changed)
{
    // The type of the marked value decides how the new value is converted, so bytes are put into
    // data and characters into a string.
    bool bytes = mark.value != nullptr && QVValueGetTypeCode(mark.value) == kQVValueTypeCodeData;
    QVAutoValueRef insert;
    bool converted = ExecValueToText(context, x_value, bytes, insert.Out());
    // Released before the result is tested, so the value is consumed on the failure path as well.
    QVExecValueRelease(x_value);
    if (!converted) {
        context.Throw(kQVExecErrorPutConversion);
        return false;
    }
    uint32_t start = mark.start;
    // A finish before the start becomes an empty range at the start: 5 to 3 is taken as 5 to 5.
    uint32_t finish = mark.finish < start ? start : mark.finish;
    // After and before shrink the range to one of its ends, which turns the replacement into an
    // insertion. With "abcdef", range 2 to 4 and "X", into gives "abXef", after gives "abcdXef"
    // and before gives "abXcdef".
    if (preposition == kPrepositionAfter)
        start = finish;
    else if (preposition == kPrepositionBefore)
        finish = start;
    bool done = false;
    QVAutoValueRef changed;
    if (bytes) {
        QVDataRef copy = nullptr;
        // The replacement is made in a mutable copy, so other holders of the marked value do not
        // see it change.
        done = QVDataMutableCopy(static_cast<QVDataRef>(mark.value), &copy)
            && QVDataReplace(copy, start, finish - start, static_cast<QVDataRef>(insert.Get()));
        // The copy is adopted even when the replacement failed, so the failure path below frees
        // it.
        changed.Reset(copy);
    } else {
        QVStringRef copy = nullptr;
        QVStringRef text = mark.value != nullptr ? static_cast<QVStringRef>(mark.value) : kQVEmptyString;
        done = QVStringMutableCopy(text, &copy)
            && QVStringReplace(
                copy, QVRangeMake(start, finish - start), static_cast<QVStringRef>(insert.Get()));
        changed.Reset(copy);
    }
    if (!done) {
        context.ThrowOutOfMemory();
        return false;
    }
    r_changed = changed.Take();
    return true;
}

} // namespace

// Frees what the part itself owns and leaves next alone; a linked list must go through
// QVChunkPartListDelete, or the parts behind the head would be lost.
QVChunkPart::~QVChunkPart()
{
    QVExpressionDelete(start);
    QVExpressionDelete(end);
    if (start_name != nullptr) QVValueRelease(start_name);
}

void QVChunkPartListDelete(QVChunkPart* head)
{
    while (head != nullptr) {
        // The link is read before the delete that takes the part away.
        QVChunkPart* next = head->next;
        delete head;
        head = next;
    }
}

bool QVChunkTypeIsRepeatable(uint32_t unit)
{
    // These units may follow themselves in a chunk, as in "group 1 of group 2"; ParsePart refuses
    // other repeats.
    return unit == kQVEngineChunkStack || unit == kQVEngineChunkGroup
        || unit == kQVEngineChunkControl || unit == kQVEngineChunkElement;
}

uint32_t QVChunkPartFormClass(uint32_t form)
{
    // Folds a form number into a class by upper bounds, so the order of the tests matters: 0 stays
    // 0, 5 gives 8, and kQVEngineChunkAny gives 26. The id and expression forms stand for
    // themselves.
    if (form == 0) return 0;
    if (form <= 7) return 8;
    if (form <= kQVEngineChunkAny) return 26;
    if (form == kQVChunkFormId || form == kQVChunkFormExpression) return form;
    return 73;
}

// A destination type other than 0 leaves the source unbound, which lets the parser take a bare
// name as the variable to write to, creating it if allowed.
QVChunk::QVChunk(uint32_t destination_type)
    : m_source(destination_type != 0 ? kQVChunkSourceUnbound : kQVChunkSourceNone)
    , m_destinationType(destination_type)
{
}

QVChunk::~QVChunk()
{
    QVChunkPartListDelete(m_url);
    QVChunkPartListDelete(m_stacks);
    QVChunkPartListDelete(m_background);
    QVChunkPartListDelete(m_card);
    QVChunkPartListDelete(m_groups);
    QVChunkPartListDelete(m_controls);
    QVChunkPartListDelete(m_elements);
    // A text slot holds a single part and not a list, so each is deleted on its own. The source
    // variable and source expression are holders and free themselves.
    for (QVChunkPart* part : m_text)
        delete part;
}

bool QVChunk::HasAnyTextPart() const
{
    for (const QVChunkPart* part : m_text)
        if (part != nullptr) return true;
    return false;
}

bool QVChunk::HasTextParts() const
{
    // Stops short of bytes. When HasAnyTextPart is true and this is false, the chunk has byte
    // parts alone and its value is handled as data.
    for (uint32_t unit = kQVEngineChunkLine; unit < kQVEngineChunkByte; unit++)
        if (TextPart(unit) != nullptr) return true;
    return false;
}

bool QVChunk::HasNoTextParts() const
{
    return !HasAnyTextPart();
}

bool QVChunk::HasNoObjectParts() const
{
    // URL and element parts are not looked at, so callers that care about a URL test m_url as
    // well.
    return m_stacks == nullptr && m_background == nullptr && m_card == nullptr
        && m_groups == nullptr && m_controls == nullptr;
}

bool QVChunk::IsTextChunk() const
{
    return (m_source == kQVChunkSourceFunction && IsTextDesignating(m_functionId))
        || HasAnyTextPart();
}

bool QVChunk::IsLineChunk() const
{
    for (uint32_t unit = kQVEngineChunkParagraph; unit <= kQVEngineChunkByte; unit++)
        if (TextPart(unit) != nullptr) return false;
    return TextPart(kQVEngineChunkLine) != nullptr
        || (m_source == kQVChunkSourceFunction && IsLineFunction(m_functionId));
}

bool QVChunk::IsPlainVariable() const
{
    // True when the chunk adds nothing to the variable, which Dump uses to print the variable
    // without a chunk around it.
    return m_sourceExpression == nullptr && !HasAnyTextPart() && m_sourceVariable != nullptr
        && m_elements == nullptr && m_url == nullptr && HasNoObjectParts();
}

bool QVChunk::IsVariableTextChunk() const
{
    // A chunk flagged as reparsed does not count, even when it has both a variable and a text
    // part.
    return m_sourceVariable != nullptr && (m_flags & kFlagReparsed) == 0 && HasAnyTextPart();
}

uint32_t QVChunk::GetFinestUnit() const
{
    static const uint32_t kOrder[] = { kQVEngineChunkByte, kQVEngineChunkCodeunit,
        kQVEngineChunkCodepoint, kQVEngineChunkCharacter, kQVEngineChunkItem,
        kQVEngineChunkTrueWord, kQVEngineChunkWord, kQVEngineChunkToken, kQVEngineChunkSentence,
        kQVEngineChunkParagraph, kQVEngineChunkLine };
    for (uint32_t unit : kOrder)
        if (TextPart(unit) != nullptr) return unit;
    // Without a text part the unit is 0, which MarkVariable passes on when the whole variable is
    // meant.
    return 0;
}

QVVarRef* QVChunk::GetVariableRef()
{
    if (m_sourceVariable != nullptr) return m_sourceVariable;
    // The source expression may itself lead to a variable, so the question is passed down to it;
    // null means there is none.
    if (m_sourceExpression != nullptr) return m_sourceExpression->GetVariableRef();
    return nullptr;
}

bool QVChunk::PlacePart(QVChunkPart* part)
{
    uint32_t unit = part->unit;
    if (QVEngineChunkIsTextUnit(unit)) {
        // The slot is still empty here, because ParsePart admits a text unit just once in a chunk.
        TextPart(unit) = part;
        return true;
    }
    QVChunkPart** list = nullptr;
    switch (unit) {
    case kQVEngineChunkUrl:
    case kQVEngineChunkUrlHeader:
        // A URL and a URL header share one slot, so a later one replaces the earlier, which must
        // be freed first.
        QVChunkPartListDelete(m_url);
        m_url = part;
        return true;
    case kQVEngineChunkStack:
        list = &m_stacks;
        break;
    case kQVEngineChunkBackground:
        QVChunkPartListDelete(m_background);
        m_background = part;
        return true;
    case kQVEngineChunkCard:
        QVChunkPartListDelete(m_card);
        m_card = part;
        return true;
    case kQVEngineChunkGroup:
        list = &m_groups;
        break;
    case kQVEngineChunkElement:
        list = &m_elements;
        break;
    case kQVEngineChunkControl:
        list = &m_controls;
        break;
    default:
        if ((unit >= kQVEngineChunkButton && unit <= kLastControlUnit)
            || unit == kQVEngineChunkAudioClip || unit == kQVEngineChunkVideoClip) {
            // A typed control replaces any earlier control part.
            QVChunkPartListDelete(m_controls);
            m_controls = part;
            return true;
        }
        // The part has not been taken over, so it still belongs to the caller, which deletes it.
        return false;
    }
    // Parts go in at the head. A chunk is written innermost first, so in "group 1 of group 2"
    // group 2 ends up first and the list runs from the outermost part inwards.
    part->next = *list;
    *list = part;
    return true;
}

QVParseResult QVChunk::ParseSourceFactor(QVScriptPoint& point, uint32_t source)
{
    // The factor is parsed into a local holder, so a failure leaves the chunk's source expression
    // as it was.
    QVAutoExpression factor;
    if (point.ParseExpression(kQVExpressionSingleFactor, factor.Out()) != kQVParseNormal
        || factor == nullptr)
        return QVCommandParseFail(point, kQVParseErrorSourceFactor);
    m_sourceExpression = std::move(factor);
    // kQVChunkSourceNone as argument leaves m_source alone: the factor is stored, but the kind of
    // source does not change.
    if (source != kQVChunkSourceNone) m_source = source;
    return kQVParseNormal;
}

// Reads a chunk expression into the chunk, a word at a time:
//   chunk := word { word } [source]
// Each word starts the rule of its factor type. A rule either reads on (it
// gives no result) or ends the chunk with its result; the rules share what
// the words before have set.
class QVChunk::Parser {
public:
    // The mark taken here is a starting value; BackToFactor does not use it until ParseThe has set
    // m_ownThe and a mark of its own.
    Parser(QVChunk& chunk, QVScriptPoint& point, QVParseForm the_form)
        : m_chunk(chunk)
        , m_point(point)
        , m_theSeen(the_form)
        , m_beforeThe(point.SaveMark())
    {
    }

    QVParseResult Run();

private:
    // No result: the chunk reads on.
    using Step = std::optional<QVParseResult>;

    // The rules are inline, called from the loop and from one another;
    // this one runs for every word.
    [[gnu::always_inline]] Step ParseWord(
        const QVKeywordEntry* entry, const QVScriptPoint::Mark& before);
    Step ParseThe(const QVScriptPoint::Mark& before);
    Step ParseChunkWord(uint32_t unit);
    bool ParseThisMe();
    Step ParsePart(uint32_t unit);
    bool ParseLayeredControl(QVChunkPart& part);
    bool ParsePartStart(QVChunkPart& part);
    void FilePart(QVChunkPart* part);
    Step ParseRangeEnd();
    QVParseResult ParseName();
    QVParseResult ParseDestinationVariable();
    QVParseResult ParseFunction(uint32_t function);
    QVParseResult ParseSourceFunction(bool designating, uint32_t source);
    QVParseResult ParseOwner();
    QVParseResult ParseOnlySource(uint32_t source, bool from_the);

    // The chunk ends before the word just read.
    QVParseResult EndBefore()
    {
        m_point.Backup();
        return kQVParseNormal;
    }
    // Back to the start of the factor the word begins: to "the" when the
    // chunk read its own "the" before it.
    void BackToFactor()
    {
        // Without this, a factor such as "the name" would be read again from its second word and
        // lose its "the".
        if (m_ownThe && m_theSeen)
            m_point.RestoreMark(m_beforeThe);
        else
            m_point.Backup();
    }

    QVChunk& m_chunk;
    QVScriptPoint& m_point;
    // True while the chunk may not end yet. A URL or object part clears it and "of" sets it again,
    // so "card 1" can stand alone but "card 1 of" cannot.
    bool m_needContainer { true };
    bool m_theSeen;
    // An ordinal read before its unit, waiting for ParsePartStart to use it; 0 when none is
    // waiting.
    uint32_t m_ordinal { 0 };
    // The unit of the part filed last, 0 before the first one; ParsePart checks the next unit
    // against it.
    uint32_t m_previous { 0 };
    // Borrowed from the chunk, which owns the part once it is filed; ParseRangeEnd adds the end of
    // a range to it.
    QVChunkPart* m_lastPart { nullptr };
    // Where "the" began, so that it can be read again with the factor it
    // introduces; the caller's "the" is not ours to push back.
    QVScriptPoint::Mark m_beforeThe;
    bool m_ownThe { false };
};

// chunk := word { word } [source], ended by the end of the tokens once a
// part names its container
QVParseResult QVChunk::Parser::Run()
{
    for (bool first_token = true;; first_token = false) {
        // Saved before the token is read, so that ParseThe can keep the place where "the" began.
        QVScriptPoint::Mark before = m_point.SaveMark();
        QVTokenType type;
        QVParseResult result = m_point.NextToken(type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) {
            if (!m_needContainer && !first_token) return kQVParseNormal;
            return QVCommandParseFail(m_point, kQVParseErrorChunkEnd);
        }
        // A token that is no word, such as a literal or a bracket, can just be the start of the
        // source.
        Step step = type == kQVTokenTypeWord ? ParseWord(FactorEntry(m_point), before)
                                             : ParseOnlySource(kQVChunkSourceExpression, false);
        if (step) return *step;
    }
}

// word := name | "the" | chunk-word | function | preposition | "of" | "in"
//       | "to" <expr> | "marked" | factor
inline QVChunk::Parser::Step QVChunk::Parser::ParseWord(
    const QVKeywordEntry* entry, const QVScriptPoint::Mark& before)
{
    // A word unknown to the factor table, and also a property word, is treated as a name.
    if (entry == nullptr || entry->type == kQVFactorTypeProperty) return ParseName();
    switch (entry->type) {
    case kQVFactorTypeThe:
        return ParseThe(before);
    case kQVFactorTypeChunk:
        return ParseChunkWord(entry->id);
    case kQVFactorTypeFunction:
        return ParseFunction(entry->id);
    case kQVFactorTypePreposition:
        // A preposition after a complete chunk belongs to the statement around it, so it is put
        // back.
        if (!m_needContainer) return EndBefore();
        return QVCommandParseFail(m_point, kQVParseErrorPreposition);
    case kQVFactorTypeOf:
        m_needContainer = true;
        return std::nullopt;
    case kQVFactorTypeIn:
        if (m_needContainer) return std::nullopt;
        return EndBefore();
    case kQVFactorTypeTo:
        return ParseRangeEnd();
    case kQVFactorTypePlural:
        // Of the plural words just "marked" is accepted; it sets a flag and the chunk reads on.
        if (entry->id != kQVEngineChunkMarked)
            return QVCommandParseFail(m_point, kQVParseErrorChunkEnd);
        m_chunk.m_flags |= kFlagMarked;
        return std::nullopt;
    default:
        return ParseOnlySource(kQVChunkSourceNone, true);
    }
}

// "the" word: read with the word after it; once a bound chunk has a text
// part and no object part, "the" begins its source factor
inline QVChunk::Parser::Step QVChunk::Parser::ParseThe(const QVScriptPoint::Mark& before)
{
    // In "word 1 of the name of x", for instance, "the" opens the source factor, so it is put back
    // and the factor is parsed with it. A destination chunk does not take this path.
    if (m_chunk.m_source != kQVChunkSourceUnbound && m_chunk.HasAnyTextPart()
        && m_chunk.HasNoObjectParts() && m_chunk.m_destinationType == 0) {
        m_point.Backup();
        return m_chunk.ParseSourceFactor(m_point, kQVChunkSourceNone);
    }
    m_theSeen = true;
    // Records that this "the" was read by the chunk itself, so BackToFactor may rewind to it.
    m_ownThe = true;
    m_beforeThe = before;
    return std::nullopt;
}

// chunk-word := "this" "me" | ordinal | part
inline QVChunk::Parser::Step QVChunk::Parser::ParseChunkWord(uint32_t unit)
{
    // When "me" does not follow, "this" goes on to the ordinal test below, as in "this card".
    if (unit == kQVEngineChunkThis && ParseThisMe()) return kQVParseNormal;
    if (unit <= 7 || unit == kQVChunkFormId || unit == kQVChunkFormExpression)
        return QVCommandParseFail(m_point, kQVParseErrorBadPartStart);
    if (QVEngineChunkIsOrdinal(unit)) {
        // "second line" passes through here with "second" kept until "line" asks for its start.
        // The "the" before an ordinal is used up with it.
        m_ordinal = unit;
        m_theSeen = false;
        return std::nullopt;
    }
    return ParsePart(unit);
}

// "this" "me": the object whose script holds the chunk
inline bool QVChunk::Parser::ParseThisMe()
{
    const QVKeywordEntry* me = NextFactorEntry(m_point, kQVFactorTypeFunction);
    if (me != nullptr && me->id == kQVFunctionMe) {
        m_chunk.m_source = kQVChunkSourceThisMe;
        // The object is taken from the script point during parsing and stored in the chunk.
        m_chunk.m_scriptObject = m_point.GetObject();
        return true;
    }
    // Another function word was consumed by the lookup, so it goes back before "this" is tried as
    // an ordinal.
    if (me != nullptr) m_point.Backup();
    return false;
}

// part := unit [control-unit] start, each unit coarser than the one
// before it (or the same, where that unit repeats)
inline QVChunk::Parser::Step QVChunk::Parser::ParsePart(uint32_t unit)
{
    if (m_previous != 0
        && (m_previous < unit || (m_previous == unit && !QVChunkTypeIsRepeatable(unit))))
        return QVCommandParseFail(m_point, kQVParseErrorUnitOrder);
    auto* part = new (std::nothrow) QVChunkPart;
    if (part == nullptr) return QVCommandParseFail(m_point, kQVParseErrorPartStart);
    part->unit = unit;
    bool started = false;
    if (unit == kQVEngineChunkBackground || unit == kQVEngineChunkCard)
        started = ParseLayeredControl(*part);
    if (!started && !ParsePartStart(*part)) {
        // The part has not been filed yet, so it is freed here together with a start it may
        // already hold.
        delete part;
        return QVCommandParseFail(m_point, kQVParseErrorPartStart);
    }
    FilePart(part);
    // A "the" read before this part does not carry over to the next word.
    m_theSeen = false;
    return std::nullopt;
}

// ("background" | "card") control-unit: a control seen on that layer
// "card" "window": the card named "window", which resolves to the stack's
// current card; answers whether it gave the part its start
inline bool QVChunk::Parser::ParseLayeredControl(QVChunkPart& part)
{
    // Only a chunk word is consumed by this lookup; anything else stays in place for
    // ParsePartStart.
    const QVKeywordEntry* control = NextFactorEntry(m_point, kQVFactorTypeChunk);
    if (control != nullptr && control->id >= kQVEngineChunkControl
        && control->id <= kLastControlUnit) {
        // "card button 1" becomes a button part with card as its layer, and the caller then reads
        // the start "1".
        part.layer = part.unit;
        part.unit = control->id;
    } else if (control != nullptr && part.unit == kQVEngineChunkCard && m_ordinal == 0
        && m_point.TokenIs("window")) {
        // The word "window" itself becomes the start of the card part, as a literal, so no further
        // start is read.
        auto* literal = new (std::nothrow) QVLiteral(m_point.GetTokenName());
        if (literal == nullptr) return false;
        literal->InitPoint(m_point);
        part.form = kQVChunkFormExpression;
        part.start = literal;
        return true;
    } else if (control != nullptr) {
        // Another chunk word does not combine with the layer and goes back to be read as the start
        // of the part.
        m_point.Backup();
    }
    return false;
}

// start := (the ordinal before the unit) | ["id"] <expr>, a single factor
// for an object
inline bool QVChunk::Parser::ParsePartStart(QVChunkPart& part)
{
    // An ordinal takes the place of a start, so start stays null for such a part. Clearing it
    // keeps it from being used again by the next part.
    if (m_ordinal != 0) {
        part.form = m_ordinal;
        m_ordinal = 0;
        return true;
    }
    part.form = kQVChunkFormExpression;
    if (NextFactorEntry(m_point, kQVFactorTypeProperty) != nullptr) part.form = kQVChunkFormId;
    QVExpressionOptions options
        = part.unit <= kLastControlUnit ? kQVExpressionSingleFactor : kQVExpressionWhole;
    // A start left null counts as a failure, so parts with an expression or id form hold a start
    // once filed.
    return m_point.ParseExpression(options, part.start) == kQVParseNormal && part.start != nullptr;
}

// Files the part with the chunk's parts; a part finer than a line needs no
// container after it.
inline void QVChunk::Parser::FilePart(QVChunkPart* part)
{
    if (part->unit == kQVEngineChunkAlias || part->unit == kQVEngineChunkDocument
        || !m_chunk.PlacePart(part)) {
        // A unit with no place in the chunk is logged and dropped, and parsing goes on. With
        // m_lastPart null, a "to" that follows is not taken as a range end.
        fprintf(stderr, "QVChunk: ERROR bad chunk type %d\n", static_cast<int>(part->unit));
        delete part;
        m_lastPart = nullptr;
        return;
    }
    m_lastPart = part;
    m_previous = part->unit;
    // Units numbered below line are URLs and objects, which can stand without a container; text
    // and element parts leave the need in place.
    if (part->unit < kQVEngineChunkLine) m_needContainer = false;
}

// range := text-part "to" <expr>
inline QVChunk::Parser::Step QVChunk::Parser::ParseRangeEnd()
{
    // "to" makes a range just after a text part. After an object, as in "set the width of card 1
    // to 5", it belongs to the statement and is put back.
    if (m_lastPart == nullptr || !QVEngineChunkIsTextUnit(m_previous)) return EndBefore();
    // An ordinal cannot begin a range, and a second "to" fails here too, because the form has
    // already become a range.
    if (m_lastPart->form != kQVChunkFormExpression)
        return QVCommandParseFail(m_point, kQVParseErrorRangeForm);
    m_lastPart->form = kQVChunkFormRange;
    if (m_point.ParseExpression(kQVExpressionWhole, m_lastPart->end) != kQVParseNormal
        || m_lastPart->end == nullptr)
        return QVCommandParseFail(m_point, kQVParseErrorRangeEnd);
    return std::nullopt;
}

// source := name [keys], a destination's variable | factor
inline QVParseResult QVChunk::Parser::ParseName()
{
    // A name after a complete chunk is no part of it.
    if (!m_needContainer) return EndBefore();
    // A bare name in a destination chunk is a variable to write to; with an object part, or in a
    // chunk that is read, it begins a factor.
    if (m_chunk.m_source == kQVChunkSourceUnbound && m_chunk.HasNoObjectParts())
        return ParseDestinationVariable();
    BackToFactor();
    return m_chunk.ParseSourceFactor(m_point, kQVChunkSourceExpression);
}

// destination := name [keys]: the variable found, or made where variables
// need no declaring and the name is no constant
inline QVParseResult QVChunk::Parser::ParseDestinationVariable()
{
    // "the" before the name would make it a property or function, which cannot be bound as a
    // variable.
    if (m_theSeen) return QVCommandParseFail(m_point, kQVParseErrorDestinationName);
    QVNameRef name = m_point.GetTokenName();
    QVVarRef* reference = nullptr;
    QVParseResult found = m_point.FindVariable(name, reference);
    // An unknown name becomes a new, empty variable unless variables must be declared; a name that
    // stands for a constant is not turned into one.
    if (found != kQVParseNormal && !QVExplicitVariablesFlag) {
        const char* constant = nullptr;
        uint32_t constant_length = 0;
        if (!m_point.LookupConstantValue(constant, constant_length))
            found = m_point.FindOrCreateVariable(name, kQVEmptyString, reference);
    }
    if (found != kQVParseNormal || reference == nullptr)
        return QVCommandParseFail(m_point, kQVParseErrorDestinationName);
    reference->InitPoint(m_point);
    // The holder takes over the reference, so it belongs to the chunk even if parsing its keys
    // fails.
    m_chunk.m_sourceVariable.Reset(reference);
    m_chunk.m_source = kQVChunkSourceVariable;
    return reference->ParseKeys(m_point);
}

// source := source-function | "owner" owner | factor
inline QVParseResult QVChunk::Parser::ParseFunction(uint32_t function)
{
    if (!m_needContainer) return EndBefore();
    // Stored before the kind of function is known, because the designating functions share one
    // source value and are told apart by this id.
    m_chunk.m_functionId = function;
    bool designating = IsObjectDesignating(function) || IsTextDesignating(function);
    uint32_t source = SourceOfFunction(function);
    if (designating || source != kQVChunkSourceNone)
        return ParseSourceFunction(designating, source);
    if (function == kQVFunctionOwner) return ParseOwner();
    if (m_chunk.m_source == kQVChunkSourceUnbound) {
        // The statement reports a destination it cannot take.
        m_point.Backup();
        return kQVParseError;
    }
    // A function with no meaning as a source is an ordinary factor whose value is read.
    BackToFactor();
    return m_chunk.ParseSourceFactor(m_point, kQVChunkSourceExpression);
}

// source-function := function ["(" ")"]: a function that names an object
// or its text, or one the chunk reads from
inline QVParseResult QVChunk::Parser::ParseSourceFunction(bool designating, uint32_t source)
{
    if (designating) {
        // After a text part, as in "word 1 of the clickText", the function's value is needed, so
        // it is parsed as a factor. Without one the chunk keeps just the function's id.
        if (m_chunk.m_source != kQVChunkSourceUnbound && m_chunk.HasAnyTextPart()) {
            BackToFactor();
            return m_chunk.ParseSourceFactor(m_point, kQVChunkSourceNone);
        }
        source = kQVChunkSourceFunction;
    }
    m_chunk.m_source = source;
    if (source == kQVChunkSourceMe) m_chunk.m_scriptObject = m_point.GetObject();
    // The parentheses are optional, so the place after the word is kept and restored when no
    // opening one follows.
    QVScriptPoint::Mark after = m_point.SaveMark();
    QVTokenType next;
    QVParseResult peeked = m_point.NextToken(next);
    if (peeked == kQVParseError) return kQVParseError;
    if (peeked != kQVParseNormal || next != kQVTokenTypeOpenParenthesis) {
        m_point.RestoreMark(after);
        return kQVParseNormal;
    }
    // The pair must be empty, since these functions take no arguments.
    if (m_point.NextToken(next) != kQVParseNormal || next != kQVTokenTypeCloseParenthesis)
        return QVCommandParseFail(m_point, kQVParseErrorSourceFactor);
    return kQVParseNormal;
}

// owner := ("of" | "on" | after "the") chunk
inline QVParseResult QVChunk::Parser::ParseOwner()
{
    m_chunk.m_source = kQVChunkSourceOwner;
    bool of_follows = NextFactorEntry(m_point, kQVFactorTypeOf) != nullptr;
    // "owner" alone is not enough: it needs an "of" after it or a "the" before it.
    if (!of_follows && !m_theSeen) return QVCommandParseFail(m_point, kQVParseErrorBadProperty);
    auto* owner = new (std::nothrow) QVChunk;
    if (owner == nullptr || owner->Parse(m_point, kQVParseFormPlain) != kQVParseNormal) {
        // Reached with a chunk that failed to parse as well as with null after a failed
        // allocation.
        QVExpressionDelete(owner);
        return QVCommandParseFail(m_point, kQVParseErrorTargetChunk);
    }
    // With the owner source the expression is a QVChunk; Eval casts it back without a check, so no
    // other kind of node may be stored under that source.
    m_chunk.m_sourceExpression.Reset(owner);
    return kQVParseNormal;
}

// source := factor, the one source of a chunk with no object part: a
// literal, a number, a bracket or an operator, or a word of no rule of its
// own (read again from its "the")
inline QVParseResult QVChunk::Parser::ParseOnlySource(uint32_t source, bool from_the)
{
    if (!m_needContainer) return EndBefore();
    // A factor cannot follow an object part: after "button 1 of" another object is expected, not a
    // literal.
    if (!m_chunk.HasNoObjectParts()) return QVCommandParseFail(m_point, kQVParseErrorChunkEnd);
    // An unbound destination also counts as having a source, so a literal cannot be written to.
    if (m_chunk.m_source != kQVChunkSourceNone)
        return QVCommandParseFail(m_point, kQVParseErrorSecondSource);
    if (from_the)
        BackToFactor();
    else
        m_point.Backup();
    return m_chunk.ParseSourceFactor(m_point, source);
}

QVParseResult QVChunk::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // The parser lives just for this call and files parts straight into the chunk, so after a
    // failure the chunk's destructor frees what was filed.
    return Parser(*this, point, the_form).Run();
}

void QVChunk::Dump(std::string& r_out) const
{
    if (IsPlainVariable()) {
        m_sourceVariable->Dump(r_out);
        return;
    }
    r_out += "(chunk";
    auto dump_part = [&r_out](const QVChunkPart* part) {
        r_out += ' ';
        if (part->layer == kQVEngineChunkBackground) r_out += "background ";
        if (part->layer == kQVEngineChunkCard) r_out += "card ";
        // An ordinal part has no start expression, so it is printed as "second line" and ends
        // here.
        if (QVEngineChunkIsOrdinal(part->form)) {
            r_out += OrdinalName(part->form);
            r_out += ' ';
            r_out += UnitName(part->unit);
            return;
        }
        r_out += UnitName(part->unit);
        if (part->form == kQVChunkFormId) r_out += " id";
        r_out += ' ';
        QVExpressionDump(part->start, r_out);
        if (part->form == kQVChunkFormRange) {
            r_out += " to ";
            QVExpressionDump(part->end, r_out);
        }
    };
    if (IsMarked()) r_out += " marked";
    // The lists hold their outermost part first; the dump reads as written.
    auto dump_list = [&dump_part](const QVChunkPart* head) {
        std::vector<const QVChunkPart*> parts;
        for (const QVChunkPart* part = head; part != nullptr; part = part->next) parts.push_back(part);
        for (auto part = parts.rbegin(); part != parts.rend(); ++part) dump_part(*part);
    };
    dump_list(m_elements);
    // Counts down so that finer units come first, as they are written. It stops at line, well
    // above 0, so the unsigned counter does not wrap.
    for (uint32_t unit = kQVEngineChunkByte; unit >= kQVEngineChunkLine; unit--)
        if (const QVChunkPart* part = TextPart(unit)) dump_part(part);
    dump_list(m_controls);
    dump_list(m_groups);
    if (m_card != nullptr) dump_part(m_card);
    if (m_background != nullptr) dump_part(m_background);
    dump_list(m_stacks);
    if (m_url != nullptr) dump_part(m_url);
    switch (m_source) {
    case kQVChunkSourceVariable:
        r_out += " of ";
        m_sourceVariable->Dump(r_out);
        break;
    case kQVChunkSourceMe:
        r_out += " of me";
        break;
    case kQVChunkSourceThisMe:
        r_out += " of this me";
        break;
    case kQVChunkSourceOwner:
        r_out += " of owner ";
        QVExpressionDump(m_sourceExpression, r_out);
        break;
    case kQVChunkSourceNone:
    case kQVChunkSourceUnbound:
    // A factor can be held while the source is still none, because ParseSourceFactor may leave the
    // kind unset; the expression itself decides whether something is printed.
    case kQVChunkSourceExpression:
        if (m_sourceExpression != nullptr) {
            r_out += " of ";
            QVExpressionDump(m_sourceExpression, r_out);
        }
        break;
    // The remaining sources have no words here and appear as numbers, with the function id when
    // one was recorded.
    default:
        r_out += " of source " + std::to_string(m_source);
        if (m_functionId != 0) r_out += " function " + std::to_string(m_functionId);
        break;
    }
    r_out += ")";
}

bool QVChunk::ReadObjectText(QVExecContext& context, QVExecValue& r_value)
{
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolveObject(context, object, part_id)) return false;
    auto read = QVObjectTreeServicesGet().read_object_text;
    QVStringRef text = nullptr;
    // The service may not be installed, and it can refuse an object without text; both are
    // reported as not being a container.
    if (read == nullptr || !read(*object, part_id, text)) {
        context.Throw(kQVExecErrorNotAContainer);
        return false;
    }
    // The new reference moves into r_value without releasing what was there, so callers pass an
    // empty value.
    r_value = QVExecValueFromValue(text);
    return true;
}

bool QVChunk::FinerPartFollows(uint32_t unit) const
{
    // Token parts are passed over: a token within a line does not count as finer, a char within it
    // does.
    for (uint32_t finer = unit + 1; finer <= kQVEngineChunkByte; finer++)
        if (finer != kQVEngineChunkToken && TextPart(finer) != nullptr) return true;
    return false;
}

bool QVChunk::MarkPart(
    QVExecContext& context, const QVChunkPart& part, MarkPurpose purpose, uint32_t options, QVMarkedText& x_mark)
{
    bool for_eval = purpose == MarkPurpose::Read;
    uint32_t unit = part.unit;
    int32_t first = 0;
    int32_t last = 0;
    if (part.form == kQVChunkFormExpression || part.form == kQVChunkFormRange) {
        if (!context.EvalExprAsInteger(part.start, kQVExecErrorRangeStartValue, first))
            return false;
        last = first;
        if (part.form == kQVChunkFormRange
            && !context.EvalExprAsInteger(part.end, kQVExecErrorRangeEndValue, last))
            return false;
    } else if (part.form >= kQVEngineChunkFirst && part.form <= kQVEngineChunkTenth && for_eval) {
        // When reading, a fixed ordinal turns into its number, so "third line" marks from 3 to 3
        // and takes the same path as a written number.
        first = last = static_cast<int32_t>(part.form - kQVEngineChunkFirst + 1);
    } else if (part.form == kQVEngineChunkLast && for_eval) {
        // -1 stands for the last unit, counted back from the end; being negative, it skips the
        // forward scan below.
        first = last = -1;
    } else if ((part.form >= kQVEngineChunkFirst && part.form <= kQVEngineChunkLast)
        || part.form == kQVEngineChunkMiddle || part.form == kQVEngineChunkAny) {
        // Middle and any come here for reads too; when changing text, first to last do as well.
        // Bytes have a marker of their own.
        if (unit == kQVEngineChunkByte) return QVChunkMarkBytesOrdinal(context, part.form, x_mark);
        return QVChunkMarkOrdinal(context, unit, part.form, options, x_mark);
    } else {
        // Forms such as "next" or "recent" have no position in a text, so they end in an error.
        fputs("QVChunk: ERROR bad extents\n", stderr);
        context.Throw(kQVExecErrorBadExtents);
        return false;
    }
    if (unit == kQVEngineChunkByte) return QVChunkMarkBytesRange(context, first, last, x_mark);
    // Lines and items with bounds that are not negative have a marker just for reading; "line -1"
    // or a change to the text goes to QVChunkMarkRange.
    if (for_eval && first >= 0 && last >= 0
        && (unit == kQVEngineChunkLine || unit == kQVEngineChunkItem))
        return QVChunkMarkDelimitedForEval(context, unit, first, last, x_mark);
    return QVChunkMarkRange(context, unit, first, last, options, x_mark);
}

bool QVChunk::MarkTextForEval(QVExecContext& context, QVMarkedText& x_mark)
{
    for (uint32_t unit = kQVEngineChunkLine; unit <= kQVEngineChunkByte; unit++) {
        const QVChunkPart* part = TextPart(unit);
        if (part != nullptr
            && !MarkPart(context, *part, MarkPurpose::Read, kQVChunkMarkPlain, x_mark))
            return false;
    }
    return true;
}

bool QVChunk::MarkText(QVExecContext& context, uint32_t options, QVMarkedText& x_mark)
{
    for (uint32_t unit = kQVEngineChunkLine; unit <= kQVEngineChunkByte; unit++) {
        const QVChunkPart* part = TextPart(unit);
        if (part == nullptr) continue;
        uint32_t part_options = options & ~static_cast<uint32_t>(kQVChunkMarkFiner);
        if (FinerPartFollows(unit)) part_options |= kQVChunkMarkFiner;
        if (!MarkPart(context, *part, MarkPurpose::Change, part_options, x_mark)) return false;
    }
    return true;
}

void QVChunk::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(m_line, m_column);
    // The old value goes first, so a failure further down does not leave a stale result.
    QVExecValueRelease(r_value);
    if (HasElementParts()) {
        context.Throw(kQVExecErrorNotAContainer);
        return;
    }
    QVExecValue value = QVExecValueMakeNone();
    // The expression supplies the value just when no URL or object part stands between it and the
    // text.
    if (m_sourceExpression != nullptr && m_url == nullptr && HasNoObjectParts()) {
        if (m_source == kQVChunkSourceOwner) {
            // The owner is a property of the nested chunk's object.
            QVObject* object = nullptr;
            uint32_t part_id = 0;
            auto* owner = static_cast<QVChunk*>(m_sourceExpression.Get());
            if (!owner->ResolveObject(context, object, part_id)) {
                context.Throw(kQVExecErrorControlReference);
                return;
            }
            context.Throw(kQVScriptErrorNotImplemented);
            return;
        }
        if (!context.EvalExpr(*m_sourceExpression, kQVExecErrorSourceValue, value)) return;
    } else if (m_sourceVariable != nullptr) {
        if (!context.EvalExpr(*m_sourceVariable, kQVExecErrorReadSource, value)) return;
    } else {
        if (m_url != nullptr && HasNoObjectParts()) {
            QVStringRef url = nullptr;
            QVValueRef contents = nullptr;
            bool fetched = FetchUrl(context, kQVExecErrorReadSource, url, contents);
            // The address was needed just for the fetch and is released whether it worked or not.
            QVValueRelease(url);
            if (!fetched) {
                QVValueRelease(contents);
                return;
            }
            // A fetch that succeeds without contents counts as empty text; the constant is
            // retained because the value releases its reference later.
            value = QVExecValueFromValue(contents != nullptr ? contents : QVValueRetain(kQVEmptyString));
        } else if (!ReadObjectText(context, value)) {
            return;
        }
    }
    // Without a text part the value is handed on as it is, so a number or an array keeps its type
    // and is not turned into text.
    if (!HasAnyTextPart()) {
        QVExecValueMove(value, r_value);
        return;
    }
    // True when the chunk has byte parts alone; the value is then converted to data, so positions
    // count bytes and not characters.
    bool bytes = !HasTextParts();
    QVValueRef text = nullptr;
    if (!ExecValueToText(context, value, bytes, text)) return;
    QVMarkedText mark;
    // The mark takes over the text, which is why the returns below do not release it.
    mark.Reset(text);
    if (!MarkTextForEval(context, mark)) return;
    // A finish at or before the start gives length 0, so a part beyond the text reads as empty and
    // the unsigned subtraction cannot wrap.
    QVRange range = QVRangeMake(mark.start, mark.finish > mark.start ? mark.finish - mark.start : 0);
    QVValueRef result = nullptr;
    bool made = false;
    // The type of the marked value picks the copy routine, so the result is of the same kind as
    // the text it came from.
    if (mark.value != nullptr && QVValueGetTypeCode(mark.value) == kQVValueTypeCodeData) {
        QVDataRef data = nullptr;
        made = QVDataCopyRange(static_cast<QVDataRef>(mark.value), range.offset, range.length, &data);
        result = data;
    } else {
        QVStringRef string = nullptr;
        made = QVStringCopySubstring(static_cast<QVStringRef>(mark.value), range, &string);
        result = string;
    }
    if (!made) {
        context.ThrowOutOfMemory();
        return;
    }
    r_value = QVExecValueFromValue(result);
}

bool QVChunk::MarkVariable(QVExecContext& context, uint32_t options, QVVariableChunk& r_chunk)
{
    // Set before the checks, so r_chunk names the variable and unit even when no text is marked.
    r_chunk.variable = m_sourceVariable;
    r_chunk.unit = GetFinestUnit();
    if (m_sourceVariable == nullptr) {
        context.Throw(kQVExecErrorNoTextObject);
        return false;
    }
    // The whole variable is meant; its value is not read and the mark stays as it was.
    if (!HasAnyTextPart()) return true;
    QVExecValue value = QVExecValueMakeNone();
    if (!context.EvalExpr(*m_sourceVariable, kQVExecErrorVariableText, value)) return false;
    QVValueRef text = nullptr;
    if (!ExecValueToText(context, value, !HasTextParts(), text)) {
        context.Throw(kQVExecErrorVariableText);
        return false;
    }
    r_chunk.mark.Reset(text);
    if (!MarkText(context, options, r_chunk.mark)) {
        // Marking can fail without raising an error, so the status is set before the chunk error
        // is added.
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        context.Throw(kQVExecErrorChunkMarking);
        return false;
    }
    return true;
}

bool QVChunk::SetValue(
    QVExecContext& context, uint32_t preposition, QVExecValue& x_value, bool unicode)
{
    (void)unicode;
    // Text cannot be put into elements here; the value is released because this method consumes
    // it.
    if (HasElementParts()) {
        QVExecValueRelease(x_value);
        context.Throw(kQVExecErrorCannotTakeText);
        return false;
    }
    if (m_sourceVariable == nullptr) {
        // Without a variable the target is either a bare URL or an object; a URL combined with
        // object parts goes to the object path.
        if (m_url != nullptr && HasNoObjectParts()) return SetUrl(context, preposition, x_value);
        return SetObjectText(context, preposition, x_value);
    }
    uint32_t mode = preposition == kPrepositionAfter ? kQVVariableModeAfter
        : preposition == kPrepositionBefore          ? kQVVariableModeBefore
                                                     : kQVVariableModeInto;
    if (!HasAnyTextPart()) {
        // For a whole variable the mode does the work: after and before are left to the variable,
        // and no text is marked.
        bool done = m_sourceVariable->SetExecValue(context, x_value, mode);
        // A store that fails without an error is reported as memory running out, so a failure is
        // not silent.
        if (!done && !context.HasError()) context.ThrowOutOfMemory();
        return !IsFailure(context);
    }
    QVVariableChunk chunk;
    if (!MarkVariable(context, kQVChunkMarkFill, chunk)) {
        QVExecValueRelease(x_value);
        return false;
    }
    QVValueRef changed = nullptr;
    if (!PutIntoMarked(context, chunk.mark, preposition, x_value, changed)) return false;
    QVExecValue result = QVExecValueFromValue(changed);
    // The preposition was already applied in PutIntoMarked, so the full text is stored with into;
    // using the after mode here would append the whole text to itself.
    if (!m_sourceVariable->SetExecValue(context, result, kQVVariableModeInto) && !context.HasError())
        context.ThrowOutOfMemory();
    return !IsFailure(context);
}

// Puts the value into the chunk's part of text fetched from a container
// (taken over): the changed text in r_changed. The value is consumed on
// every path.
bool QVChunk::PutIntoFetched(QVExecContext& context, QVValueRef contents, uint32_t preposition,
    QVExecValue& x_value, QVValueRef& r_changed)
{
    QVMarkedText mark;
    QVValueRef text = nullptr;
    QVExecValue fetched = QVExecValueFromValue(contents);
    // Data is chosen for byte parts alone. The first test matters: without it a chunk with no text
    // part would also be converted to data.
    bool marked = ExecValueToText(context, fetched, HasAnyTextPart() && !HasTextParts(), text);
    if (marked) {
        mark.Reset(text);
        // With no text part the loop in MarkText does nothing, so the mark still covers the
        // fetched text and after or before work on its ends.
        marked = MarkText(context, kQVChunkMarkFill, mark);
    }
    if (!marked) {
        if (!context.HasError()) context.SetStatus(kQVExecStatusError);
        context.Throw(kQVExecErrorChunkMarking);
        QVExecValueRelease(x_value);
        return false;
    }
    return PutIntoMarked(context, mark, preposition, x_value, r_changed);
}

// The whole text of the object is read, changed where the chunk says and
// given back; put into the whole text it is replaced without being read.
bool QVChunk::SetObjectText(QVExecContext& context, uint32_t preposition, QVExecValue& x_value)
{
    auto fail = [&x_value] {
        QVExecValueRelease(x_value);
        return false;
    };
    QVObject* object = nullptr;
    uint32_t part_id = 0;
    if (!ResolveObject(context, object, part_id)) return fail();
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    QVStringRef current = nullptr;
    // Into without a text part replaces everything, so the old text need not be read.
    const bool whole = preposition == kPrepositionInto && !HasAnyTextPart();
    // Checked before the text is read, as PutIntoObjectRange marks the field's text itself.
    if (!whole && HasAnyTextPart() && object->GetType() == kQVObjectTypeField
        && tree.replace_object_text_range != nullptr)
        return PutIntoObjectRange(context, preposition, x_value);
    // The setter is needed in both cases, the reader just when the old text takes part in the
    // result.
    if (tree.set_object_text == nullptr
        || (!whole
            && (tree.read_object_text == nullptr
                || !tree.read_object_text(*object, part_id, current)))) {
        context.Throw(kQVExecErrorCannotTakeText);
        return fail();
    }
    QVAutoValueRef changed;
    if (whole) {
        if (!context.ExecValueToValue(x_value, changed.Out())) return false;
    } else {
        // PutIntoFetched takes over both the old text and the value, so a plain return is enough
        // here.
        if (!PutIntoFetched(context, current, preposition, x_value, changed.Out())) return false;
    }
    QVAutoString string;
    // The result may be null or not a string; null becomes the empty string, which clears the
    // object's text.
    if (!context.ConvertToString(
            changed != nullptr ? changed.Get() : kQVEmptyString, string.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    if (!tree.set_object_text(*object, part_id, string)) {
        context.Throw(kQVExecErrorCannotTakeText);
        return false;
    }
    return !IsFailure(context);
}

// A field's chunk is replaced in place: the rest of its text keeps its
// styles.
bool QVChunk::PutIntoObjectRange(QVExecContext& context, uint32_t preposition, QVExecValue& x_value)
{
    QVObjectChunkRef ref;
    if (!MarkObjectText(context, kQVChunkMarkFill, ref)) {
        QVExecValueRelease(x_value);
        return false;
    }
    QVAutoValueRef insert;
    // Converted to text and not to data, because the range is counted in the field's characters.
    bool converted = ExecValueToText(context, x_value, false, insert.Out());
    QVExecValueRelease(x_value);
    QVAutoString string;
    if (!converted || !context.ConvertToString(insert.Get(), string.Out())) {
        context.Throw(kQVExecErrorPutConversion);
        return false;
    }
    // The same shift as in PutIntoMarked: for the range 2 to 4, after inserts at 4 and before
    // inserts at 2.
    uint32_t start = ref.mark.start;
    uint32_t finish = ref.mark.finish;
    if (preposition == kPrepositionAfter)
        start = finish;
    else if (preposition == kPrepositionBefore)
        finish = start;
    // The service is called without a null test; SetObjectText has made it before coming here.
    if (!QVObjectTreeServicesGet().replace_object_text_range(
            *ref.object, ref.part_id, start, finish, string, true)) {
        context.Throw(kQVExecErrorCannotTakeText);
        return false;
    }
    return !IsFailure(context);
}

bool QVChunk::SetText(QVExecContext& context, uint32_t preposition, QVStringRef text, bool unicode)
{
    // SetValue consumes its value, so an extra reference is given away and the caller keeps its
    // own.
    QVExecValue value = QVExecValueFromValue(QVValueRetain(text));
    return SetValue(context, preposition, value, unicode);
}

bool QVChunk::FetchUrl(QVExecContext& context, uint32_t error, QVStringRef& r_url, QVValueRef& r_contents)
{
    // Both results start as null, so callers can release them after a failure at whichever step.
    r_url = nullptr;
    r_contents = nullptr;
    const QVRuntimeServices& services = QVRuntimeServicesGet();
    if (services.url_get == nullptr) {
        context.Throw(kQVScriptErrorNotImplemented);
        return false;
    }
    // Relies on m_url being set, which callers check first. The error code is the caller's, so
    // reading and writing can report differently.
    if (!context.EvalExprAsString(m_url->start, error, r_url)) return false;
    // The service may leave contents null without an error; callers treat that as empty text.
    services.url_get(context, r_url, r_contents);
    return !IsFailure(context);
}

bool QVChunk::SetUrl(QVExecContext& context, uint32_t preposition, QVExecValue& x_value)
{
    // The value is consumed on every path: a failure before the store
    // releases it here.
    auto fail = [&x_value] {
        QVExecValueRelease(x_value);
        return false;
    };
    const QVRuntimeServices& services = QVRuntimeServicesGet();
    if (services.url_put == nullptr) {
        context.Throw(kQVScriptErrorNotImplemented);
        return fail();
    }
    QVAutoString url;
    QVAutoValueRef changed;
    if (preposition == kPrepositionInto && !HasAnyTextPart()) {
        // A whole URL put into is written without being read first.
        if (!context.EvalExprAsString(m_url->start, kQVExecErrorCountValue, url.Out())
            || !context.ExecValueToValue(x_value, changed.Out()))
            return fail();
    } else {
        QVAutoValueRef contents;
        // After and before, and chunks of a URL, need the present contents, so a failed fetch also
        // ends the write.
        if (!FetchUrl(context, kQVExecErrorCountValue, url.Out(), contents.Out())) return fail();
        // From here on the value and the contents belong to PutIntoFetched, so the failure returns
        // directly and not through fail, which would release the value twice.
        if (!PutIntoFetched(context, contents.Take(), preposition, x_value, changed.Out()))
            return false;
    }
    services.url_put(context, url, changed != nullptr ? changed.Get() : kQVEmptyString);
    return !IsFailure(context);
}

// Objects are counted by the object tree: those of the object the chunk
// names, or of the default stack when it names none.
bool QVChunk::CountObjects(
    QVExecContext& context, uint32_t unit, uint32_t layer, uint32_t& r_count)
{
    const QVObjectRefSteps& steps = QVObjectRefStepsGet();
    if (steps.count == nullptr || steps.default_stack == nullptr) {
        context.Throw(kQVScriptErrorNotImplemented);
        return false;
    }
    QVObject* object = nullptr;
    // A chunk that names nothing counts within the default stack; a source or a part makes
    // ResolveObject find the object instead.
    if (HasNoObjectParts() && m_url == nullptr && m_source == kQVChunkSourceNone) {
        QVObjectRef ref;
        if (!steps.default_stack(context, ref) || ref.object == nullptr) return false;
        object = ref.object;
    } else {
        uint32_t part_id = 0;
        if (!ResolveObject(context, object, part_id)) return false;
    }
    // The count is exact: a stack may hold more than 65,535 cards.
    r_count = steps.count(*object, unit, layer);
    return true;
}

bool QVChunk::EvalCount(QVExecContext& context, uint32_t unit, uint32_t layer, uint32_t& r_count)
{
    r_count = 0;
    // Objects are counted by the tree and not by evaluating the chunk, so counting cards does not
    // read their text.
    if (unit <= kLastControlUnit) return CountObjects(context, unit, layer, r_count);
    QVExecValue value = QVExecValueMakeNone();
    if (!context.EvalExpr(*this, kQVExecErrorCountValue, value)) return false;
    if (unit == kQVEngineChunkElement) {
        QVValueRef boxed = nullptr;
        if (!context.ExecValueToValue(value, boxed)) {
            context.Throw(kQVExecErrorCountValue);
            return false;
        }
        // A value that is no array has no elements; r_count then stays 0 and the call still
        // succeeds.
        if (boxed != nullptr && QVValueGetTypeCode(boxed) == kQVValueTypeCodeArray)
            r_count = QVArrayGetCount(static_cast<QVArrayRef>(boxed));
        QVValueRelease(boxed);
        return true;
    }
    QVValueRef text = nullptr;
    // Bytes are counted on data and the other units on a string, so the length of the data is the
    // byte count.
    if (!ExecValueToText(context, value, unit == kQVEngineChunkByte, text)) {
        context.Throw(kQVExecErrorCountValue);
        return false;
    }
    if (unit == kQVEngineChunkByte)
        r_count = QVDataGetLength(static_cast<QVDataRef>(text));
    else
        r_count = QVChunkCountUnits(context, unit, static_cast<QVStringRef>(text), nullptr);
    QVValueRelease(text);
    return true;
}

bool QVChunk::EvalElementPath(QVExecContext& context, QVProperListRef& r_path)
{
    r_path = nullptr;
    QVAutoProperList path;
    if (!QVProperListCreateMutable(path.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    // The list starts at the outermost part, which is the order a path needs: element "b" of
    // element "a" gives the path a, b.
    for (const QVChunkPart* part = m_elements; part != nullptr; part = part->next) {
        QVAutoValueRef key;
        // An ordinal element has no start expression and cannot be a key, so it ends in an error.
        if (part->start == nullptr
            || !context.EvalExprAsValue(part->start, kQVExecErrorCountValue, key.Out())) {
            if (part->start == nullptr) context.Throw(kQVExecErrorCountValue);
            return false;
        }
        bool added = false;
        if (key != nullptr && QVValueGetTypeCode(key) == kQVValueTypeCodeArray) {
            // An array's elements extend the path in their order.
            QVAutoProperList keys;
            // An array used as a key stands for several steps: one holding "p" and "q" adds p and
            // then q, as if two elements had been written.
            added = QVArrayConvertToProperList(static_cast<QVArrayRef>(key.Get()), keys.Out())
                && QVProperListAppendList(path, keys);
        } else {
            QVAutoString text;
            // Keys are stored as strings, so the number 1 and the text "1" name the same element;
            // a null key becomes the empty string.
            added = context.ConvertToString(key != nullptr ? key.Get() : kQVEmptyString, text.Out())
                && QVProperListPushElementOntoBack(path, text);
        }
        if (!added) {
            // An error already raised by the conversion is kept; memory is blamed just when there
            // is none.
            if (!context.HasError()) context.ThrowOutOfMemory();
            return false;
        }
    }
    // The path is built as a mutable list and handed to the caller as a copy made by this call,
    // which takes over the working list.
    if (!QVProperListCopyAndRelease(path.Take(), &r_path)) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}
