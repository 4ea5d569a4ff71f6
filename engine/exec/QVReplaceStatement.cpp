// The "replace" command.

#include "QVReplaceStatement.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVChunkMark.h"
#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVLayerServices.h"
#include "QVObject.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// Parses and runs the text replacement statement. Parse fills the pattern, the replacement and the
// destination chunk, and notes a styles choice when one follows them. Exec evaluates the two texts
// and then takes one of two paths. Without a styles choice it changes a copy of the container's
// text and stores that back; with one, ExecInField edits the occurrences in the field one at a
// time. Both paths compare under the context's string options.
enum : uint32_t {
    kPrepositionInto = 7,
};

} // namespace

QVReplaceStatement::~QVReplaceStatement()
{
    // The chunk is held by a raw pointer, unlike the two expressions, so it has to be deleted by
    // hand. It is still null when Parse stopped before the container.
    QVExpressionDelete(m_container);
}

QVParseResult QVReplaceStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.ParseExpression(kQVExpressionWhole, m_pattern.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReplaceStatementText);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReplaceStatementText);
    // The word is optional: any other token is put back, so that it can open the replacement
    // expression. The "in" below works the same way.
    if (type != kQVTokenTypeWord || !point.TokenIs("with")) point.Backup();
    if (point.ParseExpression(kQVExpressionWhole, m_replacement.Out()) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReplaceStatementText);
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReplaceStatementContainer);
    if (type != kQVTokenTypeWord || !point.TokenIs("in")) point.Backup();
    // The chunk goes into the member before it is parsed, so the destructor also frees one whose
    // parse failed. A failed allocation is reported as the same container error.
    m_container = new (std::nothrow) QVChunk(kQVChunkDestination);
    if (m_container == nullptr || m_container->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorReplaceStatementContainer);
    // A statement may end here, which is the plain form and leaves the styles at None. A token
    // error is passed on, and any further token has to begin a styles clause.
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    if (point.TokenIs("replacing"))
        m_styles = Styles::Replacing;
    else if (point.TokenIs("preserving"))
        m_styles = Styles::Preserving;
    else
        return QVCommandParseFail(point, kQVParseErrorStylesWord);
    if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("styles"))
        return QVCommandParseFail(point, kQVParseErrorStylesWord);
    return kQVParseNormal;
}

void QVReplaceStatement::Exec(QVExecContext& context)
{
    QVAutoString pattern;
    QV_TRY_EXEC(
        context.EvalExprAsString(m_pattern, kQVExecErrorReplaceStatementPattern, pattern.Out()));
    // An empty pattern is refused before either path runs, and before the replacement is
    // evaluated.
    if (QVStringGetLength(pattern) == 0) {
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(kQVExecErrorReplaceStatementPattern);
        return;
    }
    QVAutoString replacement;
    QV_TRY_EXEC(context.EvalExprAsString(
        m_replacement, kQVExecErrorReplaceStatementReplacement, replacement.Out()));
    // The styled forms leave before the container is evaluated as a string, since they work on the
    // field's marked text instead.
    if (m_styles != Styles::None) {
        ExecInField(context, pattern, replacement);
        return;
    }
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_container, kQVExecErrorContainerText, text.Out()));
    QVAutoString replaced;
    // The replacing is done in a mutable copy, so the evaluated text itself is not changed. A
    // failure of the copy or of the replacing is thrown as out of memory.
    if (!QVStringMutableCopy(text, replaced.Out())
        || !QVStringFindAndReplace(replaced, pattern, replacement,
            static_cast<QVStringCompareOption>(context.GetStringOptions()))) {
        context.ThrowOutOfMemory();
        return;
    }
    QVExecValue value = QVExecValueFromValue(replaced.Take());
    m_container->SetValue(context, kPrepositionInto, value, false);
}

void QVReplaceStatement::ExecInField(
    QVExecContext& context, QVStringRef pattern, QVStringRef replacement)
{
    QVObjectChunkRef ref;
    auto replace = QVObjectTreeServicesGet().replace_object_text_range;
    // The order matters: MarkObjectText fills the reference, so the object's type may be read only
    // after it succeeds. A chunk without an object, an object that is no field and an absent
    // service all give the same error.
    if (m_container->HasNoObjectParts() || !m_container->MarkObjectText(context, kQVChunkMarkPlain, ref)
        || ref.object->GetType() != kQVObjectTypeField || replace == nullptr) {
        context.SetPosition(GetLine(), GetColumn());
        context.Throw(kQVExecErrorNotAField);
        return;
    }
    // The matches are those of the text as it was, each after the end of
    // the one before; the running difference of the lengths moves the later
    // ones, so a replacement never makes a new match.
    const bool preserving = m_styles == Styles::Preserving;
    const auto options = static_cast<QVStringCompareOption>(context.GetStringOptions());
    QVStringRef text = static_cast<QVStringRef>(ref.mark.value);
    const uint32_t finish = ref.mark.finish;
    const int64_t replacement_length = QVStringGetLength(replacement);
    // Signed, because a replacement shorter than its match moves the later matches back.
    int64_t shift = 0;
    uint32_t from = ref.mark.start;
    QVRange found {};
    // The range searched shrinks from the left up to the fixed end of the chunk. A match of no
    // length ends the loop, as it would not move the start on.
    while (from < finish && QVStringFind(text, { from, finish - from }, pattern, options, &found)
        && found.length > 0) {
        // For "a" replaced by "bcd" in "xaxa", the matches are at 1 and 3. The first leaves a
        // shift of 2, so the second is replaced at 5, where it now stands in "xbcdxa".
        const auto at = uint32_t(int64_t(found.offset) + shift);
        // A refusal stops the loop with an error, but the replacements already made stay in the
        // field.
        if (!replace(*ref.object, ref.part_id, at, at + found.length, replacement, preserving)) {
            context.SetPosition(GetLine(), GetColumn());
            context.Throw(kQVExecErrorCannotTakeText);
            return;
        }
        shift += replacement_length - int64_t(found.length);
        from = found.offset + found.length;
    }
}

void QVReplaceStatement::Dump(std::string& r_out) const
{
    r_out += "(replace ";
    QVExpressionDump(m_pattern, r_out);
    r_out += " ";
    QVExpressionDump(m_replacement, r_out);
    r_out += " ";
    QVExpressionDump(m_container, r_out);
    r_out += ")";
}
