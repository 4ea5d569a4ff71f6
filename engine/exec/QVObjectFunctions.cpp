// The mouse, top stack, selection, selected button, "textheightsum",
// "within" and "measuretext" function nodes.

#include "QVObjectFunctions.h"

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVInterfaceQueries.h"
#include "QVInterfaceSeams.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>

namespace {

// The card and background words that may come before "family".
constexpr const char* kBackgroundWords[] = { "background", "bg", "bkgnd" };
// A card word is read and dropped, while a background word sets a flag in the node, so "card
// family" and plain "family" parse to the same thing.
constexpr const char* kCardWords[] = { "card", "cards", "cd", "cds" };

// Turns the keyword lookup into a yes or no, so a parser can try one word after another. The
// callers count on a failed match leaving the point in place: ParseObjectOperand tests for "of"
// and then for "(" at the same spot.
bool SkipFactorWord(QVScriptPoint& point, uint32_t type)
{
    return point.SkipKeyword(kQVKeywordTableFactor, type, 0) == kQVParseNormal;
}

// The next token is one of the words: it is read.
template<size_t count> bool SkipOneOf(QVScriptPoint& point, const char* const (&words)[count])
{
    QVTokenType type;
    // With no token read there is nothing to put back, so this exit skips the Backup below.
    if (point.NextToken(type) != kQVParseNormal) return false;
    for (const char* word : words) {
        if (point.TokenIs(word)) return true;
    }
    // The unmatched token goes back for the next test. For "of family 3" the background words and
    // then the card words both fail on "family", and it is still there for the test that requires
    // it.
    point.Backup();
    return false;
}

// An object chunk, or null with the error recorded.
QVChunk* ParseObjectChunk(QVScriptPoint& point, uint32_t error)
{
    auto* chunk = new (std::nothrow) QVChunk();
    // A failed allocation and a failed parse end the same way, with the caller's error number. The
    // delete below is therefore also reached with null.
    if (chunk == nullptr || chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        QVCommandParseFail(point, error);
        return nullptr;
    }
    return chunk;
}

// ("of" | "on") object | "(" object ")", with or without "the"; an optional
// object may be left out after "the", or as "()".
QVParseResult ParseObjectOperand(
    QVScriptPoint& point, bool the_form, bool optional, QVChunk*& r_object)
{
    // After "of" an object is required, even for the functions whose object is optional; that
    // option covers only the forms without "of".
    if (SkipFactorWord(point, kQVFactorTypeOf)) {
        // The result goes straight into the node's field. If a later step fails, such as a missing
        // ")", the chunk stays there and the node's destructor deletes it.
        r_object = ParseObjectChunk(point, kQVParseErrorChunkOperand);
        return r_object != nullptr ? kQVParseNormal : kQVParseError;
    }
    // "the selectedText" with no "of" after it is complete here. The object stays null and the
    // next token is left for whoever parses on.
    if (optional && the_form) return kQVParseNormal;
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    // "()" also leaves the object null, which Eval takes as a request for the current selection.
    if (optional && SkipFactorWord(point, kQVFactorTypeCloseParenthesis)) return kQVParseNormal;
    r_object = ParseObjectChunk(point, kQVParseErrorChunkOperand);
    if (r_object == nullptr) return kQVParseError;
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

// The chunk's object, or the error at the node's position.
bool ResolveOrThrow(QVExecContext& context, QVChunk* chunk, uint16_t line, uint16_t column,
    uint32_t error, QVObject*& r_object, uint32_t& r_part)
{
    // Both results are cleared first, so a failed lookup does not leave values from an earlier
    // call in them. A lookup that reports success but gives no object counts as a failure too.
    r_object = nullptr;
    r_part = 0;
    if (chunk->ResolveObject(context, r_object, r_part) && r_object != nullptr) return true;
    // Resolving the chunk may have moved the position, so it is set back to the node before the
    // error is thrown.
    context.SetPosition(line, column);
    context.Throw(error);
    return false;
}

void DumpChunk(const QVChunk* chunk, std::string& r_out)
{
    // An absent object adds nothing to the dump, not even the separating space, so callers can
    // pass an optional chunk without testing it.
    if (chunk == nullptr) return;
    r_out += " ";
    QVExpressionDump(chunk, r_out);
}

// Stores the text an operation gave, unless it failed.
void StoreText(QVExecContext& context, QVStringRef text, QVExecValue& r_value)
{
    // The caller hands over its reference to the text. On an error it is released here and the
    // result is left unset; otherwise it passes on to the store, so callers must not release it
    // afterwards.
    if (context.HasError()) {
        if (text != nullptr) QVValueRelease(text);
        return;
    }
    QVFunctionStoreString(text, r_value);
}

} // namespace

// "mouse".

QVMouseFunction::QVMouseFunction()
    : QVOperandsFunction(
        kQVFunctionMouse, "mouse", 0, 1, kQVParseErrorObjectMouse, QVParseErrorPlace::Token)
{
}

void QVMouseFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    uint32_t button = 0;
    // With no operand the button is 0. When the operand cannot be evaluated the function ends
    // here, with the result unset.
    if (!context.EvalOptionalExprAsUnsignedInteger(Operand(0), 0, kQVExecErrorMouseButton, button))
        return;
    // Evaluating an operand can move the position, so it is set again before the operation runs
    // and an error there is reported at this function. The other Eval methods repeat this step for
    // the same reason.
    context.SetPosition(GetLine(), GetColumn());
    QVNameRef state = nullptr;
    QVInterfaceEvalMouse(context, button, state);
    if (context.HasError()) {
        // An operation may have produced a value before it failed. The reference is then still
        // held here and must be released, since the store below is skipped.
        if (state != nullptr) QVValueRelease(state);
        return;
    }
    QVFunctionStoreName(state, r_value);
}

// "topstack".

QVTopStackFunction::QVTopStackFunction()
    : QVOperandsFunction(
        kQVFunctionTopStack, "topstack", 0, 1, kQVParseErrorTopStack, QVParseErrorPlace::Token)
{
}

void QVTopStackFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef stack = nullptr;
    // Whether the operand exists picks the operation: "topStack()" asks for the top stack itself,
    // "topStack(2)" evaluates the operand to 2 and passes that number on.
    if (Operand(0) == nullptr) {
        QVInterfaceEvalTopStack(context, stack);
    } else {
        uint32_t number = 0;
        QV_TRY_EXEC(
            context.EvalExprAsUnsignedInteger(Operand(0), kQVExecErrorTopStackNumber, number));
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceEvalTopStackOf(context, number, stack);
    }
    StoreText(context, stack, r_value);
}

// The selection functions.

QVSelectionFunction::QVSelectionFunction(uint32_t function_id, const char* keyword,
    QVSelectionOperation current, QVSelectionOfOperation of_object)
    : QVBuiltinFunction(function_id, keyword)
    , m_current(current)
    , m_ofObject(of_object)
{
}

QVSelectionFunction::~QVSelectionFunction()
{
    // The node owns the chunk. It is null when the script named no object or when parsing failed
    // before one was read.
    QVExpressionDelete(m_object);
}

QVParseResult QVSelectionFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // The object is optional here, so "the selectedText", "selectedText()" and "the selectedText
    // of field 1" all parse; the first two leave m_object null.
    return ParseObjectOperand(point, the_form, true, m_object);
}

void QVSelectionFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef text = nullptr;
    // The constructor was given two operations, and the presence of an object chooses between
    // them. A subclass therefore has to supply both, as either form can be written in a script.
    if (m_object == nullptr) {
        m_current(context, text);
    } else {
        QVObject* object = nullptr;
        uint32_t part = 0;
        // On failure the error is already thrown and the text is still null, so there is nothing
        // to release.
        if (!ResolveOrThrow(context, m_object, GetLine(), GetColumn(), kQVExecErrorSelectionObject,
                object, part))
            return;
        context.SetPosition(GetLine(), GetColumn());
        m_ofObject(context, object, part, text);
    }
    StoreText(context, text, r_value);
}

void QVSelectionFunction::DumpArguments(std::string& r_out) const
{
    DumpChunk(m_object, r_out);
}

// This class and the three after it supply just an id, a keyword and a pair of operations; the
// parsing and evaluation above serve them all.
QVSelectedChunkFunction::QVSelectedChunkFunction()
    : QVSelectionFunction(kQVFunctionSelectedChunk, "selectedchunk", QVInterfaceEvalSelectedChunk,
          QVInterfaceEvalSelectedChunkOf)
{
}

QVSelectedLineFunction::QVSelectedLineFunction()
    : QVSelectionFunction(kQVFunctionSelectedLine, "selectedline", QVInterfaceEvalSelectedLine,
          QVInterfaceEvalSelectedLineOf)
{
}

QVSelectedLocFunction::QVSelectedLocFunction()
    : QVSelectionFunction(kQVFunctionSelectedLoc, "selectedloc", QVInterfaceEvalSelectedLoc,
          QVInterfaceEvalSelectedLocOf)
{
}

QVSelectedTextFunction::QVSelectedTextFunction()
    : QVSelectionFunction(kQVFunctionSelectedText, "selectedtext", QVInterfaceEvalSelectedText,
          QVInterfaceEvalSelectedTextOf)
{
}

// "textheightsum".

QVTextHeightSumFunction::QVTextHeightSumFunction()
    : QVBuiltinFunction(kQVFunctionTextHeightSum, "textheightsum")
{
}

QVTextHeightSumFunction::~QVTextHeightSumFunction()
{
    QVExpressionDelete(m_object);
}

QVParseResult QVTextHeightSumFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // The object is required here, so neither a bare "the textHeightSum" nor "textHeightSum()" is
    // accepted. Eval relies on this: it passes m_object to ResolveOrThrow, which uses the chunk
    // without a null test.
    return ParseObjectOperand(point, the_form, false, m_object);
}

void QVTextHeightSumFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* object = nullptr;
    uint32_t part = 0;
    if (!ResolveOrThrow(context, m_object, GetLine(), GetColumn(), kQVExecErrorTextHeightSumObject,
            object, part))
        return;
    context.SetPosition(GetLine(), GetColumn());
    int32_t height = 0;
    QVInterfaceEvalTextHeightSum(context, object, part, height);
    // The height starts at 0, and this test keeps that 0 from being stored as an answer when the
    // operation failed.
    if (context.HasError()) return;
    QVFunctionStoreInt(height, r_value);
}

void QVTextHeightSumFunction::DumpArguments(std::string& r_out) const
{
    DumpChunk(m_object, r_out);
}

// "within".

QVWithinFunction::QVWithinFunction()
    : QVBuiltinFunction(kQVFunctionWithin, "within")
{
}

QVWithinFunction::~QVWithinFunction()
{
    QVExpressionDelete(m_object);
}

// The form is "(" object "," point ")". The parentheses are required whether or not "the" came
// before, which is why the_form is not consulted.
QVParseResult QVWithinFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    m_object = ParseObjectChunk(point, kQVParseErrorWithinObject);
    if (m_object == nullptr) return kQVParseError;
    // A missing comma gets the same error as a bad point, since either way the point operand is
    // what the script lacks.
    if (!point.SkipToken(kQVTokenTypeComma))
        return QVCommandParseFail(point, kQVParseErrorWithinPoint);
    if (ParseOfFactor(point, false, m_point.Out()) != kQVParseNormal) {
        // Whatever the failed parse left in the holder is dropped, so the node does not keep half
        // an operand.
        m_point.Reset();
        return QVCommandParseFail(point, kQVParseErrorWithinPoint);
    }
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

void QVWithinFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* object = nullptr;
    uint32_t part = 0;
    // The object is resolved before the point is evaluated. When both are wrong, the script
    // therefore gets the object's error.
    if (!ResolveOrThrow(
            context, m_object, GetLine(), GetColumn(), kQVExecErrorWithinObject, object, part))
        return;
    context.SetPosition(GetLine(), GetColumn());
    QVExecPoint location {};
    QV_TRY_EXEC(context.EvalExprAsPoint(m_point, kQVExecErrorWithinPoint, location));
    context.SetPosition(GetLine(), GetColumn());
    bool within = false;
    QVInterfaceEvalWithin(context, object, part, location, within);
    if (context.HasError()) return;
    QVFunctionStoreBool(within, r_value);
}

void QVWithinFunction::DumpArguments(std::string& r_out) const
{
    DumpChunk(m_object, r_out);
    r_out += " ";
    QVExpressionDump(m_point, r_out);
}

// "selectedbutton".

QVSelectedButtonFunction::QVSelectedButtonFunction()
    : QVBuiltinFunction(kQVFunctionSelectedButton, "selectedbutton")
{
}

QVSelectedButtonFunction::~QVSelectedButtonFunction()
{
    QVExpressionDelete(m_object);
}

// The form is "of", an optional card or background word, "family", a number, and optionally "of"
// with an object. "the selectedButton of bg family 2 of card 3" sets m_background, keeps 2 as the
// family and card 3 as the object; without the last part m_object stays null.
QVParseResult QVSelectedButtonFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (!SkipFactorWord(point, kQVFactorTypeOf))
        return QVCommandParseFail(point, kQVParseErrorMissingOf);
    if (SkipOneOf(point, kBackgroundWords))
        m_background = true;
    else
        SkipOneOf(point, kCardWords);
    // SkipOneOf takes an array of words, so the single required word is wrapped in one.
    constexpr const char* kFamilyWord[] = { "family" };
    if (!SkipOneOf(point, kFamilyWord))
        return QVCommandParseFail(point, kQVParseErrorSelectedButtonFamily);
    // The reader records 122 for a factor that does not parse.
    if (ParseOfFactor(point, false, m_family.Out()) != kQVParseNormal) {
        m_family.Reset();
        return kQVParseError;
    }
    // This second "of" belongs to the object, not to the family number, so it can be tested only
    // once the number has been read.
    if (SkipFactorWord(point, kQVFactorTypeOf)) {
        m_object = ParseObjectChunk(point, kQVParseErrorSelectedButtonObject);
        if (m_object == nullptr) return kQVParseError;
    }
    return kQVParseNormal;
}

void QVSelectedButtonFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    int32_t family = 0;
    // The family is evaluated before any object is resolved, so a bad number is reported first.
    QV_TRY_EXEC(context.EvalExprAsInteger(m_family, kQVExecErrorSelectedButtonFamily, family));
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef button = nullptr;
    if (m_object == nullptr) {
        QVInterfaceEvalSelectedButton(context, m_background, family, button);
    } else {
        QVObject* object = nullptr;
        uint32_t part = 0;
        if (!ResolveOrThrow(context, m_object, GetLine(), GetColumn(),
                kQVExecErrorSelectedButtonObject, object, part))
            return;
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceEvalSelectedButtonOf(context, m_background, family, object, part, button);
    }
    StoreText(context, button, r_value);
}

void QVSelectedButtonFunction::DumpArguments(std::string& r_out) const
{
    // The order follows the script: background word, family, object. A card word leaves no trace
    // in the node and so does not show in the dump.
    if (m_background) r_out += " background";
    r_out += " ";
    QVExpressionDump(m_family, r_out);
    DumpChunk(m_object, r_out);
}

// "measuretext" and "measureunicodetext".

QVMeasureTextFunction::QVMeasureTextFunction(bool unicode)
    : QVBuiltinFunction(unicode ? kQVFunctionMeasureUnicodeText : kQVFunctionMeasureText,
          unicode ? "measureunicodetext" : "measuretext")
    , m_unicode(unicode)
{
}

QVMeasureTextFunction::~QVMeasureTextFunction()
{
    QVExpressionDelete(m_object);
}

// The form is "(" text "," object ["," mode] ")". The two keywords share this parser; m_unicode
// matters only when the text is measured.
QVParseResult QVMeasureTextFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    if (ParseOfFactor(point, false, m_text.Out()) != kQVParseNormal) {
        m_text.Reset();
        return QVCommandParseFail(point, kQVParseErrorMeasureText);
    }
    if (!point.SkipToken(kQVTokenTypeComma))
        return QVCommandParseFail(point, kQVParseErrorMeasureObject);
    m_object = ParseObjectChunk(point, kQVParseErrorMeasureObject);
    if (m_object == nullptr) return kQVParseError;
    // Without this comma m_mode stays null, and Eval passes the empty string as the mode.
    if (point.SkipToken(kQVTokenTypeComma)) {
        if (ParseOfFactor(point, false, m_mode.Out()) != kQVParseNormal) {
            m_mode.Reset();
            return QVCommandParseFail(point, kQVParseErrorMeasureMode);
        }
        // A comma may stand in place of the closing parenthesis.
        if (point.SkipToken(kQVTokenTypeComma)) return kQVParseNormal;
    }
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

void QVMeasureTextFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* object = nullptr;
    uint32_t part = 0;
    // The object comes second in the script but is resolved first, so its error wins over one in
    // the text or the mode.
    if (!ResolveOrThrow(
            context, m_object, GetLine(), GetColumn(), kQVExecErrorMeasureObject, object, part))
        return;
    context.SetPosition(GetLine(), GetColumn());
    // The strings here sit in holders because several exits follow; a plain reference would need a
    // release before each of them.
    QVAutoString text;
    QV_TRY_EXEC(context.EvalExprAsString(m_text, kQVExecErrorMeasureOperand, text.Out()));
    QVAutoString mode;
    QV_TRY_EXEC(context.EvalOptionalExprAsString(
        m_mode, kQVEmptyString, kQVExecErrorMeasureOperand, mode.Out()));
    context.SetPosition(GetLine(), GetColumn());
    QVAutoString measure;
    QVInterfaceEvalMeasureText(context, object, text, mode, m_unicode, measure.Out());
    // An operation that gives no measure without raising an error also ends here, and the result
    // is left as it was.
    if (context.GetStatus() == kQVExecStatusError || measure == nullptr) return;
    // Take gives up the holder's reference because StoreText disposes of the one it receives;
    // passing the holder itself would let go of the string twice.
    StoreText(context, measure.Take(), r_value);
}

void QVMeasureTextFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    QVExpressionDump(m_text, r_out);
    DumpChunk(m_object, r_out);
    if (m_mode != nullptr) {
        r_out += " ";
        QVExpressionDump(m_mode, r_out);
    }
}

// "intersect".

QVIntersectFunction::QVIntersectFunction()
    : QVBuiltinFunction(kQVFunctionIntersect, "intersect")
{
}

QVIntersectFunction::~QVIntersectFunction()
{
    // Either chunk may be null when parsing stopped early, for example at a missing comma after
    // the first object.
    QVExpressionDelete(m_first);
    QVExpressionDelete(m_second);
}

QVParseResult QVIntersectFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    (void)the_form;
    InitPoint(point);
    if (!SkipFactorWord(point, kQVFactorTypeOpenParenthesis))
        return QVCommandParseFail(point, kQVParseErrorMissingOpenParenthesis);
    m_first = ParseObjectChunk(point, kQVParseErrorIntersectOperand);
    if (m_first == nullptr) return kQVParseError;
    if (!point.SkipToken(kQVTokenTypeComma))
        return QVCommandParseFail(point, kQVParseErrorIntersectOperand);
    m_second = ParseObjectChunk(point, kQVParseErrorIntersectOperand);
    if (m_second == nullptr) return kQVParseError;
    // The threshold is parsed only if a comma was read. Without one the test stops at its first
    // half, m_threshold stays null and parsing goes on to the ")".
    if (point.SkipToken(kQVTokenTypeComma)
        && point.ParseExpression(kQVExpressionWhole, m_threshold.Out()) != kQVParseNormal) {
        m_threshold.Reset();
        return QVCommandParseFail(point, kQVParseErrorIntersectOperand);
    }
    if (!SkipFactorWord(point, kQVFactorTypeCloseParenthesis))
        return QVCommandParseFail(point, kQVParseErrorOperandListEnd);
    return kQVParseNormal;
}

void QVIntersectFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    QVObject* first = nullptr;
    QVObject* second = nullptr;
    uint32_t first_part = 0;
    uint32_t second_part = 0;
    // The second object is resolved only when the first succeeded, so at most one error is thrown
    // for the pair.
    if (!ResolveOrThrow(context, m_first, GetLine(), GetColumn(), kQVExecErrorIntersectObject,
            first, first_part)
        || !ResolveOrThrow(context, m_second, GetLine(), GetColumn(), kQVExecErrorIntersectObject,
            second, second_part))
        return;
    context.SetPosition(GetLine(), GetColumn());
    bool intersects = false;
    // A missing threshold is not replaced by a default value here; it selects a separate operation
    // that takes none.
    if (m_threshold == nullptr) {
        QVInterfaceEvalIntersect(context, first, first_part, second, second_part, intersects);
    } else {
        QVStringRef threshold = nullptr;
        QV_TRY_EXEC(
            context.EvalExprAsString(m_threshold, kQVExecErrorIntersectThreshold, threshold));
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceEvalIntersectWithThreshold(
            context, first, first_part, second, second_part, threshold, intersects);
        // The release comes before the error test below, so the string is let go whether or not
        // the operation failed.
        QVValueRelease(threshold);
    }
    if (context.HasError()) return;
    QVFunctionStoreBool(intersects, r_value);
}

void QVIntersectFunction::DumpArguments(std::string& r_out) const
{
    DumpChunk(m_first, r_out);
    DumpChunk(m_second, r_out);
    // The threshold is dumped only when the script gave one, which keeps the two-operand form
    // distinct.
    if (m_threshold != nullptr) {
        r_out += " ";
        QVExpressionDump(m_threshold, r_out);
    }
}
