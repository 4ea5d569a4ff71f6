// Property expressions: the global form, the count form, and the properties
// of objects: built-in and text properties through the object's tables,
// custom properties through its property sets.

#include "QVProperty.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVFunctionIds.h"
#include "QVGlobalProperties.h"
#include "QVKeywordEntry.h"
#include "QVPropertyIds.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptHandler.h"
#include "QVScriptPoint.h"
#include "QVVarRef.h"

#include "QVAutoValue.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <new>
#include <string>

namespace {

// The folder properties ("the engine folder") need the word "folder" after
// them.
constexpr uint32_t kFirstFolderProperty = 624;
// Both ends are inclusive. ParseGlobal refuses this range and Parse sends it to ParseFolderWord,
// so 624, 626 and 628 all go that way, while 629 is treated as an ordinary property word.
constexpr uint32_t kLastFolderProperty = 628;
// The adjective "effective" before a property word.
constexpr uint32_t kEffectiveWord = 5;

// From this id on, a property that may be global is an object's as soon as
// anything follows it.
constexpr uint32_t kFirstObjectFirstId = 650;

// The adjective words by property id and the composed codes they make.
enum : uint32_t {
    kAdjectiveShort = 1,
    kAdjectiveLong = 3,
    kAdjectiveInternet = 4,
    kAdjectiveEnglish = 6,
    kAdjectiveSystem = 7,
    kAdjectiveWorking = 8,
    // Added to the id of the first adjective, so the thousands carry the language and the rest the
    // length: "long english" is 3 + 1000 = 1003 and "long system" is 3 + 2000 = 2003.
    // ParseAdjective adds this same 1000 for "working".
    kAdjectiveEnglishCode = 1000,
    kAdjectiveSystemCode = 2000,
    kAdjectiveWorkingArea = 1008,
    // Replaces the composed code when the function is the plural screen rectangles. The number
    // equals the one "long english" makes (3 + 1000), so a form code has meaning only together
    // with m_functionId.
    kAdjectiveAllScreens = 1003,
    // The keyword id of "folder", "directory" and "defaultfolder".
    kFolderWord = 43,
};

// One evaluator shared by all nodes. While it is null, Eval of an adjective form prints an error,
// sets the error status and leaves the result untouched.
QVAdjectiveFormEvaluator s_adjectiveFormEval = nullptr;

bool IsAdjective(uint32_t id)
{
    // The bounds 1 and 8 with the hole at 5 accept 1, 2, 3, 4, 6, 7 and 8. Parse deals with 5
    // earlier, because "effective" sets a flag and does not join the composed code.
    return id >= kAdjectiveShort && id <= kAdjectiveWorking && id != kEffectiveWord;
}

// The functions an adjective selects a form of (the screen rectangles
// apart).
bool TakesAdjective(uint32_t function_id)
{
    // The owner and the two screen rectangle functions are left out because ParseAdjective has a
    // rule of its own for them. A function added here accepts every composed code but the internet
    // one, which ParseAdjective keeps for the date.
    switch (function_id) {
    case kQVFunctionDate:
    case kQVFunctionDateFormat:
    case kQVFunctionFolders:
    case kQVFunctionFiles:
    case kQVFunctionMilliseconds:
    case kQVFunctionMonthNames:
    case kQVFunctionSeconds:
    case kQVFunctionTicks:
    case kQVFunctionTime:
    case kQVFunctionWeekdayNames:
        return true;
    default:
        return false;
    }
}

// Looks at the token already read, so NextToken has to come first. Null stands both for a token
// that is no word and for a word missing from the factor table, which lets ParseCount test one
// pointer before it looks at the type.
const QVKeywordEntry* CurrentFactorEntry(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = nullptr;
    if (point.GetTokenType() != kQVTokenTypeWord) return nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal) return nullptr;
    return entry;
}

} // namespace

// Replaces whatever evaluator was there, so the last call wins.
void QVPropertyInstallAdjectiveForms(QVAdjectiveFormEvaluator evaluator)
{
    s_adjectiveFormEval = evaluator;
}

QVProperty::QVProperty() = default;
QVProperty::~QVProperty() = default;

// The adjectives "short", "abbreviated" and "long" before "name", "id" or
// "owner" make one property of the three.
constexpr uint32_t kLastNameAdjective = 3;
// The adjectives of the date, time, file and screen functions end here.
constexpr uint32_t kLastAdjective = 8;

// Tries the forms in a fixed order: a word outside the factor table as a custom property, the
// count after "number", then "effective", an adjective, a folder property, the global form and
// last the object path. What it fills in decides what Eval does: m_countUnit marks a count,
// m_functionId an adjective form, m_target an object's property, and none of these a global
// property.
QVParseResult QVProperty::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    QVScriptPoint::Mark start = point.SaveMark();
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    bool read = point.NextToken(type) == kQVParseNormal;
    if (read && type == kQVTokenTypeWord
        && point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal)
        return ParseCustom(point, the_form);
    bool found = read && entry != nullptr && entry->type == kQVFactorTypeProperty;
    // "number" is both the count word and an ordinary property. ParseCount answers not found
    // before it writes any member, so going back to the mark is enough to read on as a property;
    // any other answer ends the parse.
    if (found && entry->id == kQVPropertyNumber) {
        QVScriptPoint::Mark after_word = point.SaveMark();
        QVParseResult counted = ParseCount(point);
        if (counted != kQVParseNotFound) return counted;
        point.RestoreMark(after_word);
    }
    // ["effective"] property-word
    if (found && entry->id == kEffectiveWord) {
        m_effective = true;
        // The word after "effective" takes over entry, so the tests below see the real property.
        // If it is no property word, found turns false, id becomes 0 and the branches are skipped
        // down to the reset at the end.
        found = point.NextToken(type) == kQVParseNormal
            && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeProperty;
    }
    uint32_t id = found ? entry->id : 0;
    if (found && IsAdjective(id)) {
        // ParseAdjective rewrites id in place. For a function the node is complete here, with the
        // form code in m_propertyId; for a name, id or owner the new id runs on through the global
        // and object tests like another property word.
        QVParseResult adjective = ParseAdjective(point, id);
        if (adjective == kQVParseError) return adjective;
        if (m_functionId != 0) {
            m_propertyId = id;
            return kQVParseNormal;
        }
    }
    if (found && id >= kFirstFolderProperty && id <= kLastFolderProperty) {
        QV_TRY_PARSE(ParseFolderWord(point));
        m_propertyId = id;
        return kQVParseNormal;
    }
    // The global form is tried before the object path, since ParseGlobal gives way by itself when
    // "of" or "on" follows a property that may be either.
    if (found && ParseGlobal(point, id)) return kQVParseNormal;
    // An id of 8 or less is still a bare adjective and names no object property, so it drops
    // through to the not-implemented result.
    if (found && id > kLastAdjective && (id < kFirstFolderProperty || id > kLastFolderProperty)) {
        m_propertyId = id;
        QVParseResult result = ParseObjectPath(point, the_form);
        if (result == kQVParseNormal) return result;
        if (result == kQVParseError) return result;
    }
    // The attempts above may have left values in these members. They are cleared along with the
    // position, so that the caller can try another kind of expression from the same token.
    m_effective = false;
    m_propertyId = 0;
    point.RestoreMark(start);
    return QVParseNotImplementedAtNextToken(point);
}

// adjective ["system" | "english" | "working" | "internet"] (function |
// "name" | "id" | "owner"). A function ends the node (its form is the
// composed id); a name, id or owner goes on to the object path.
QVParseResult QVProperty::ParseAdjective(QVScriptPoint& point, uint32_t& x_id)
{
    // Reads one word ahead and keeps it only when it is the wanted property word; otherwise the
    // mark undoes the read. This lets the chain below test one word after another from the same
    // position.
    auto follows = [&point](uint32_t word) {
        QVScriptPoint::Mark before = point.SaveMark();
        QVTokenType type;
        const QVKeywordEntry* entry = nullptr;
        if (point.NextToken(type) == kQVParseNormal
            && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeProperty && entry->id == word)
            return true;
        point.RestoreMark(before);
        return false;
    };
    uint32_t id = x_id;
    // The adjective itself is tested before the next word, so "the system date" gives 7 + 2000 =
    // 2007 without reading on, and "the long system date" gives 3 + 2000 = 2003. At most one
    // branch is taken. "internet" replaces the code instead of adding to it: "the long internet
    // date" ends as 4.
    if (id == kAdjectiveSystem || follows(kAdjectiveSystem))
        id += kAdjectiveSystemCode;
    else if (id == kAdjectiveEnglish || follows(kAdjectiveEnglish))
        id += kAdjectiveEnglishCode;
    else if (id == kAdjectiveWorking || follows(kAdjectiveWorking))
        id += kAdjectiveEnglishCode;
    else if (follows(kAdjectiveInternet))
        id = kAdjectiveInternet;
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorAdjectiveEnd);
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorAdjectiveWord);
    if (entry->type == kQVFactorTypeFunction) {
        uint32_t function = entry->id;
        if (TakesAdjective(function)) {
            // The internet form belongs to the date alone; before another function of the list it
            // is a parse error.
            if (id == kAdjectiveInternet && function != kQVFunctionDate)
                return QVCommandParseFail(point, kQVParseErrorBadOperandExpression);
            m_functionId = function;
        } else if (function == kQVFunctionScreenRect || function == kQVFunctionScreenRects) {
            // The screen rectangles take the code 1008, "working" by itself (8 + 1000), and no
            // other. The plural is folded into the singular function with the code 1003, so the
            // evaluator sees one function id with two forms.
            if (id != kAdjectiveWorkingArea)
                return QVCommandParseFail(point, kQVParseErrorBadOperandExpression);
            if (function == kQVFunctionScreenRects) id = kAdjectiveAllScreens;
            m_functionId = kQVFunctionScreenRect;
        } else if (function == kQVFunctionOwner && id <= kLastNameAdjective) {
            // The table lists this word as a function, but after "short", "abbreviated" or "long"
            // it acts as a property. m_functionId stays 0, which sends Parse on to look for the
            // object; the id is the owner's base plus 1, 2 or 3.
            id += kQVPropertyOwner;
        } else {
            return QVCommandParseFail(point, kQVParseErrorAdjectiveFunction);
        }
        x_id = id;
        return kQVParseNormal;
    }
    if (entry->type != kQVFactorTypeProperty)
        return QVCommandParseFail(point, kQVParseErrorAdjectiveWord);
    bool noun = entry->id == kQVPropertyName || entry->id == kQVPropertyId
        || entry->id == kQVPropertyOwner;
    if (!noun) return QVCommandParseFail(point, kQVParseErrorAdjectiveProperty);
    // The three forms sit right after the base id: "the long name" becomes kQVPropertyName + 3.
    if (id <= kLastNameAdjective) id += entry->id;
    x_id = id;
    return kQVParseNormal;
}

// folder-property ("folder" | "directory" | "defaultfolder")
QVParseResult QVProperty::ParseFolderWord(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorAdjectiveEnd);
    const QVKeywordEntry* entry = nullptr;
    // The id is compared and not the entry type. The accepted words share id 43, and which one was
    // written makes no difference, since Parse takes m_propertyId from the first word.
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->id != kFolderWord)
        return QVCommandParseFail(point, kQVParseErrorAdjectiveWord);
    return kQVParseNormal;
}

// A custom property: name ["[" key "]"] ("of" | "on") chunk, after "the".
QVParseResult QVProperty::ParseCustom(QVScriptPoint& point, bool the_form)
{
    QVNameRef name = point.GetTokenName();
    QVVarRef* variable = nullptr;
    // A word that FindVariable knows is kept as a reference, and its value gives the property's
    // name at run time, in ResolveName. No bracket is read in this case, because the key is part
    // of the value.
    if (point.FindVariable(name, variable) == kQVParseNormal) {
        m_variable.Reset(variable);
        m_propertyId = kQVPropertyCustomByVariable;
    } else {
        m_customName = QVAutoName::Retained(name);
        m_propertyId = kQVPropertyCustom;
        QVTokenType type;
        if (point.PeekToken(type) == kQVParseNormal && type == kQVTokenTypeOpenBracket) {
            point.NextToken(type);
            if (point.ParseExpression(kQVExpressionCommaList, m_arrayKey.Out()) != kQVParseNormal
                || point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeCloseBracket)
                return QVCommandParseFail(point, kQVParseErrorKeyBracket);
        }
    }
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    // Without "the" the test stops before it reads a token, and the word is not found as a
    // property. After "the" a custom property needs "of" or "on", as it has no global form.
    if (!the_form || point.NextToken(type) != kQVParseNormal
        || point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->type != kQVFactorTypeOf)
        return kQVParseNotFound;
    return ParseTarget(point);
}

// ["[" key "]"] ("(" | "of" | "on" | nothing after "the") chunk [")"]
QVParseResult QVProperty::ParseObjectPath(QVScriptPoint& point, bool the_form)
{
    QVTokenType type;
    if (point.PeekToken(type) == kQVParseNormal && type == kQVTokenTypeOpenBracket) {
        point.NextToken(type);
        if (point.ParseExpression(kQVExpressionCommaList, m_arrayKey.Out()) != kQVParseNormal
            || point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeCloseBracket)
            return QVCommandParseFail(point, kQVParseErrorKeyBracket);
    }
    QVScriptPoint::Mark before = point.SaveMark();
    if (point.NextToken(type) != kQVParseNormal) {
        // A property word alone at the end of the statement.
        if (!the_form) return kQVParseNotFound;
        return QVCommandParseFail(point, kQVParseErrorCountEnd);
    }
    // Three ways lead to the object: an opening parenthesis, "of" or "on", or the chunk's own
    // first word directly after "the". In the last case the token just read belongs to the chunk,
    // so Backup returns it before ParseTarget.
    bool bracket = type == kQVTokenTypeOpenParenthesis;
    const QVKeywordEntry* entry = nullptr;
    bool of = !bracket && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type == kQVFactorTypeOf;
    if (!bracket && !of) {
        // "the name field 1" reads like "the name of field 1".
        if (!the_form) {
            point.RestoreMark(before);
            return kQVParseNotFound;
        }
        point.Backup();
    }
    QVParseResult result = ParseTarget(point);
    if (result != kQVParseNormal || !bracket) return result;
    // The closing parenthesis is taken when it is there; the parse succeeds either way.
    if (point.PeekToken(type) == kQVParseNormal && type == kQVTokenTypeCloseParenthesis)
        point.NextToken(type);
    return kQVParseNormal;
}

QVParseResult QVProperty::ParseTarget(QVScriptPoint& point)
{
    QVTokenType type;
    // The end of the statement is told apart from a bad chunk, so each gives its own error. A
    // failed allocation is reported as a bad chunk.
    if (point.PeekToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCountEnd);
    m_target.Reset(new (std::nothrow) QVChunk);
    if (m_target == nullptr || m_target->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorTargetChunk);
    return kQVParseNormal;
}

// property-word [not followed by "of" and an object]
bool QVProperty::ParseGlobal(QVScriptPoint& point, uint32_t id)
{
    if (id >= kFirstFolderProperty && id <= kLastFolderProperty) return false;
    // Set before the form is known. Parse writes it again for the object path and clears it when
    // nothing fits, so the value left by a false result does not last.
    m_propertyId = id;
    switch (QVGlobalPropertyFormOf(id)) {
    case QVGlobalPropertyForm::NotGlobal:
        return false;
    case QVGlobalPropertyForm::GlobalOnly:
        return id != kQVGlobalPropertyTool || ParseToolParentheses(point);
    case QVGlobalPropertyForm::GlobalWithKey:
        return ParseArrayKey(point);
    case QVGlobalPropertyForm::GlobalUnlessObject: {
        QVTokenType type;
        // At the end of the statement the property is global. With more to read, an id from 650 on
        // belongs to an object whatever comes next, and a lower one only before "of" or "on". The
        // word is left unread either way, for ParseObjectPath or the rest of the statement.
        if (point.PeekToken(type) != kQVParseNormal) break;
        if (id >= kFirstObjectFirstId) return false;
        point.NextToken(type);
        const QVKeywordEntry* entry = nullptr;
        bool object_follows = point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
            && entry->type == kQVFactorTypeOf;
        point.Backup();
        if (object_follows) return false;
        break;
    }
    }
    return true;
}

// "tool" ["(" ")"]
bool QVProperty::ParseToolParentheses(QVScriptPoint& point)
{
    QVTokenType type;
    // A missing parenthesis is accepted and the token stays unread. Once one is open the very next
    // token has to close it, so "tool()" passes and an operand inside is an error.
    if (point.PeekToken(type) != kQVParseNormal || type != kQVTokenTypeOpenParenthesis) return true;
    point.NextToken(type);
    if (point.NextToken(type) == kQVParseNormal && type == kQVTokenTypeCloseParenthesis) return true;
    QVParseErrors().AddAtPoint(kQVParseErrorOperandListEnd, point);
    return false;
}

// ["[" expression "]"]
bool QVProperty::ParseArrayKey(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.PeekToken(type) != kQVParseNormal || type != kQVTokenTypeOpenBracket) return true;
    point.NextToken(type);
    if (point.ParseExpression(kQVExpressionCommaList, m_arrayKey.Out()) != kQVParseNormal) {
        QVParseErrors().AddAtPoint(kQVParseErrorBadKey, point);
        return false;
    }
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeCloseBracket) {
        QVParseErrors().AddAtPoint(kQVParseErrorMissingKeyBracket, point);
        return false;
    }
    return true;
}

bool QVProperty::EvalArrayKey(QVExecContext& context, QVNameRef& r_key)
{
    // Cleared first, so a node without a key answers true with null. Otherwise the name is new and
    // the caller releases it: Eval and Set by hand, the callers of ResolveName through a
    // QVAutoName.
    r_key = nullptr;
    return m_arrayKey == nullptr || context.EvalExprAsName(m_arrayKey, kQVExecErrorArrayKey, r_key);
}

// After "number": "of" or "on", an optional "card" or "background", the
// plural, then the chunk whose units are counted. Not found when no plural
// follows (the number property of an object).
QVParseResult QVProperty::ParseCount(QVScriptPoint& point)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return kQVParseNotFound;
    const QVKeywordEntry* entry = CurrentFactorEntry(point);
    if (entry == nullptr || entry->type != kQVFactorTypeOf) return kQVParseNotFound;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCountEnd);
    entry = CurrentFactorEntry(point);
    if (entry != nullptr && entry->type == kQVFactorTypeChunk
        && (entry->id == kQVEngineChunkBackground || entry->id == kQVEngineChunkCard)) {
        uint32_t qualifier = entry->id;
        if (point.NextToken(type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorCountEnd);
        entry = CurrentFactorEntry(point);
        // After "card" or "background" the plural must have an id above kQVEngineChunkGroup;
        // otherwise this is no count and Parse reads "number" as a property. The qualifier is
        // stored after this test, so a refusal leaves the node unchanged.
        if (entry == nullptr || entry->type != kQVFactorTypePlural || entry->id <= kQVEngineChunkGroup)
            return kQVParseNotFound;
        m_countQualifier = qualifier;
    }
    if (entry == nullptr || entry->type != kQVFactorTypePlural) return kQVParseNotFound;
    m_countUnit = entry->id;
    // Units from the line on are parts of a text and need a chunk to be counted in. The two exits
    // below without "of" or "in" are therefore errors for them and valid for the other units.
    bool text_unit = m_countUnit >= kQVEngineChunkLine;
    // The word "cards" is optional here; a different word is put back for the code below to read.
    if (m_countUnit == kQVEngineChunkMarked) {
        QVScriptPoint::Mark after = point.SaveMark();
        if (point.NextToken(type) != kQVParseNormal || !point.TokenIs("cards"))
            point.RestoreMark(after);
    }
    // Made before it is known whether a chunk follows. Eval counts through m_target in either
    // case, so a count without a chunk keeps an unparsed QVChunk and not null.
    m_target.Reset(new (std::nothrow) QVChunk);
    if (m_target == nullptr) return QVCommandParseFail(point, kQVParseErrorTargetChunk);
    QVParseResult result = point.NextToken(type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) {
        if (text_unit) return QVCommandParseFail(point, kQVParseErrorTextCountAlone);
        return kQVParseNormal;
    }
    entry = CurrentFactorEntry(point);
    if (entry == nullptr || (entry->type != kQVFactorTypeOf && entry->type != kQVFactorTypeIn)) {
        if (text_unit) return QVCommandParseFail(point, kQVParseErrorTextCountWord);
        // The word belongs to whatever follows the count in the statement.
        point.Backup();
        return kQVParseNormal;
    }
    // A "the" after "of" is left for the chunk to read: it is the chunk's
    // own, so that "the number of lines of the monthnames" counts the
    // function's lines rather than the word's.
    if (m_target->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorTargetChunk);
    return kQVParseNormal;
}

void QVProperty::Eval(QVExecContext& context, QVExecValue& r_value)
{
    // The count is tested first because it has a target too and would otherwise be taken for an
    // object's property. The old result is released after the count has been made, not before.
    if (m_countUnit != 0 && m_target != nullptr) {
        context.SetPosition(m_line, m_column);
        uint32_t count = 0;
        QV_TRY_EXEC(m_target->EvalCount(context, m_countUnit, m_countQualifier, count));
        QVExecValueRelease(r_value);
        r_value.uintValue = count;
        r_value.type = kQVExecValueTypeUInt;
        return;
    }
    context.SetPosition(GetLine(), GetColumn());
    if (m_functionId != 0) {
        if (s_adjectiveFormEval == nullptr) {
            fprintf(stderr, "QVProperty: ERROR bad function in eval\n");
            context.SetStatus(kQVExecStatusError);
            return;
        }
        // The form code travels in m_propertyId: for "the long system date" the evaluator gets the
        // date function and 2003.
        QVExecValueRelease(r_value);
        s_adjectiveFormEval(context, m_functionId, m_propertyId, m_effective, r_value);
        return;
    }
    if (m_target != nullptr) {
        EvalChunk(context, r_value);
        return;
    }
    // With no count, function or target left, the property is global. The key is this call's own
    // reference and is released after the getter has used it.
    QVNameRef key = nullptr;
    QV_TRY_EXEC(EvalArrayKey(context, key));
    QVGlobalPropertyGet(context, m_propertyId, m_effective, key, r_value);
    if (key != nullptr) QVValueRelease(key);
}

bool QVProperty::Set(QVExecContext& context, QVExecValue& x_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (HasObjectTarget()) return SetChunk(context, x_value);
    QVNameRef key = nullptr;
    // The value is released here because no setter has seen it yet.
    if (!EvalArrayKey(context, key)) {
        QVExecValueRelease(x_value);
        return false;
    }
    bool set = QVGlobalPropertySet(context, m_propertyId, m_effective, key, x_value)
        == QVPropertySetOutcome::Done;
    if (key != nullptr) QVValueRelease(key);
    return set;
}

// The name a variable's value gives: "base[key]" names the key of a custom
// property set, with one pair of quotes around the key dropped; a base that
// is one property word names that property, any other a custom property.
bool QVProperty::ResolveName(
    QVExecContext& context, uint32_t& r_id, QVNameRef& r_custom, QVNameRef& r_key)
{
    r_id = m_propertyId;
    r_custom = nullptr;
    r_key = nullptr;
    // A name fixed in the script needs no parsing. The key is evaluated, and a custom name gets a
    // further reference, so the caller can release what it receives in the same way as a newly
    // made name.
    if (m_propertyId != kQVPropertyCustomByVariable) {
        if (!EvalArrayKey(context, r_key)) return false;
        if (m_propertyId == kQVPropertyCustom) r_custom = QVValueRetain(m_customName.Get());
        return true;
    }
    QVAutoString text;
    if (!context.EvalExprAsString(m_variable, kQVExecErrorArrayKey, text.Out())) return false;
    uint32_t length = QVStringGetLength(text);
    uint32_t open = 0;
    while (open < length && QVStringGetCharAtIndex(text, open) != '[') open++;
    uint32_t base_length = length;
    bool made = true;
    // For the text foo["a"] the length is 8 and open is 3. The base is cut to 3 characters, first
    // and last start at 4 and 7, and dropping the quotes moves them to 5 and 6, which leaves the
    // key a. A text that does not end in a closing bracket is all base and has no key.
    if (open < length && length > 0 && QVStringGetCharAtIndex(text, length - 1) == ']') {
        base_length = open;
        uint32_t first = open + 1;
        uint32_t last = length - 1;
        // The distance of two makes sure that the quotes are two characters. For foo["] first is 4
        // and last is 5, so the lone quote stays as the key, while foo[""] has 4 and 6 and gives
        // an empty key.
        if (last >= first + 2 && QVStringGetCharAtIndex(text, first) == '"'
            && QVStringGetCharAtIndex(text, last - 1) == '"') {
            first++;
            last--;
        }
        QVStringRef key = nullptr;
        made = QVStringMutableCopySubstring(text, QVRange { first, last - first }, &key)
            && QVNameCreateAndRelease(key, &r_key);
    }
    QVAutoString base;
    made = made && QVStringMutableCopySubstring(text, QVRange { 0, base_length }, base.Out());
    text.Reset();
    if (!made) {
        context.ThrowOutOfMemory();
        return false;
    }
    QVScriptPoint point(base);
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    // The base has to be one property word with nothing after it, which the failing second
    // NextToken shows. Two words such as "long name" therefore become the name of a custom
    // property.
    bool word = point.NextToken(type) == kQVParseNormal
        && point.LookupKeyword(kQVKeywordTableFactor, entry) == kQVParseNormal
        && entry->type == kQVFactorTypeProperty && point.NextToken(type) != kQVParseNormal;
    if (word) {
        r_id = entry->id;
        return true;
    }
    r_id = kQVPropertyCustom;
    if (QVNameCreateAndRelease(base.Take(), &r_custom)) return true;
    // The key was made before the name failed. It is released and then cleared, since the caller's
    // QVAutoName holds the same slot and would release it again.
    if (r_key != nullptr) QVValueRelease(r_key);
    r_key = nullptr;
    context.ThrowOutOfMemory();
    return false;
}

void QVProperty::EvalChunk(QVExecContext& context, QVExecValue& r_value)
{
    uint32_t id = 0;
    QVAutoName custom;
    QVAutoName key;
    QV_TRY_EXEC(ResolveName(context, id, custom.Out(), key.Out()));
    // The choice rests on the resolved id and not on m_propertyId, because a variable's value may
    // name either kind of property.
    bool got = id == kQVPropertyCustom
        ? m_target->GetCustomProperty(context, custom, key, r_value)
        : m_target->GetTextProperty(context, id, key, m_effective, r_value);
    if (got) return;
    QVExecutionErrors().AddAt(kQVExecErrorNoGetter, m_line, m_column);
    context.SetStatus(kQVExecStatusError);
}

bool QVProperty::SetChunk(QVExecContext& context, QVExecValue& x_value)
{
    uint32_t id = 0;
    QVAutoName custom;
    QVAutoName key;
    // A name that cannot be resolved ends the set before the chunk sees the value, so the value is
    // released here. After this point it goes on to the chunk's setter.
    if (!ResolveName(context, id, custom.Out(), key.Out())) {
        QVExecValueRelease(x_value);
        return false;
    }
    bool set = id == kQVPropertyCustom
        ? m_target->SetCustomProperty(context, custom, key, x_value)
        : m_target->SetTextProperty(context, id, key, m_effective, x_value);
    if (set) return true;
    QVExecutionErrors().AddAt(kQVExecErrorChunkSet, m_line, m_column);
    context.SetStatus(kQVExecStatusError);
    return false;
}

void QVProperty::Dump(std::string& r_out) const
{
    // The count is tested before the rest, as in Eval, because it shares m_target with the object
    // form.
    if (m_countUnit != 0) {
        r_out += "(number " + std::to_string(m_countUnit) + " ";
        QVExpressionDump(m_target, r_out);
        r_out += ")";
        return;
    }
    // The parts follow in a fixed order: effective, id, function, key, target. Form 2003 of a
    // function with id 7 gives "(property 2003 function 7)". The custom name and the variable are
    // not printed, so those nodes are told by their id.
    r_out += m_effective ? "(property effective " : "(property ";
    r_out += std::to_string(m_propertyId);
    if (m_functionId != 0) r_out += " function " + std::to_string(m_functionId);
    if (m_arrayKey != nullptr) {
        r_out += " [";
        m_arrayKey->Dump(r_out);
        r_out += "]";
    }
    if (m_target != nullptr) {
        r_out += " of ";
        m_target->Dump(r_out);
    }
    r_out += ")";
}
