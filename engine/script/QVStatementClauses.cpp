// Clause readers that several statements share: object lists, modifier keys
// and delays.

#include "QVStatement.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVFunctionIds.h"
#include "QVKeywordTables.h"
#include "QVOperatorIds.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include <new>

namespace {

enum : uint32_t {
    kPrepositionTo = 11,
    kChunkSecond = 12,
};

const QVKeywordEntry* CurrentEntry(QVScriptPoint& point, uint32_t table)
{
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(table, entry) != kQVParseNormal) return nullptr;
    return entry;
}

bool TokenIsFactor(QVScriptPoint& point, uint32_t type, uint32_t id)
{
    const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableFactor);
    return entry != nullptr && entry->type == type && entry->id == id;
}

// Where an object list ends without being consumed: "else" or "to".
bool TokenEndsObjectList(QVScriptPoint& point)
{
    return QVStatementTokenIsElse(point) || TokenIsFactor(point, kQVFactorTypeTo, kPrepositionTo);
}

} // namespace

bool QVStatementTokenIsElse(QVScriptPoint& point)
{
    const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableStatement);
    return entry != nullptr && entry->type == kQVStatementTypeElse;
}

// chunk {"and" chunk}
QVParseResult QVStatementParseObjectList(
    QVScriptPoint& point, uint32_t destination_type, QVChunk*& r_head)
{
    QVChunk* head = nullptr;
    QVChunk* tail = nullptr;
    auto fail = [&head](uint32_t error, QVScriptPoint& at) {
        QVParseErrors().AddAtPoint(error, at);
        QVChunkChainDelete(head);
        return kQVParseError;
    };

    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) {
        r_head = nullptr;
        return kQVParseNormal;
    }
    if (TokenEndsObjectList(point)) {
        point.Backup();
        r_head = nullptr;
        return kQVParseNormal;
    }
    point.Backup();
    for (;;) {
        auto* chunk = new (std::nothrow) QVChunk(destination_type);
        if (chunk == nullptr) return fail(kQVParseErrorObjectList, point);
        if (chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
            QVExpressionDelete(chunk);
            return fail(kQVParseErrorObjectList, point);
        }
        if (tail == nullptr)
            head = chunk;
        else
            tail->SetNext(chunk);
        tail = chunk;
        result = point.NextToken(token_type);
        if (result == kQVParseError) {
            QVChunkChainDelete(head);
            return kQVParseError;
        }
        if (result != kQVParseNormal) break;
        if (TokenEndsObjectList(point)) {
            point.Backup();
            break;
        }
        if (!TokenIsFactor(point, kQVFactorTypeBinaryOperator, kQVOperatorAnd))
            return fail(kQVParseErrorObjectListSeparator, point);
        result = point.NextToken(token_type);
        if (result != kQVParseNormal) return fail(kQVParseErrorObjectList, point);
        point.Backup();
    }
    r_head = head;
    return kQVParseNormal;
}

// key {"," key}
QVParseResult QVStatementParseModifierKeys(QVScriptPoint& point, uint16_t& r_bits)
{
    uint16_t bits = 0;
    for (;;) {
        QVTokenType token_type;
        if (point.NextToken(token_type) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorMissingModifierKey);
        const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableFactor);
        uint16_t bit = 0;
        if (entry != nullptr && entry->type == kQVFactorTypeFunction) {
            switch (entry->id) {
            case kQVFunctionShiftKey:
                bit = 1;
                break;
            case kQVFunctionCommandKey:
            case kQVFunctionControlKey:
                bit = 2;
                break;
            case kQVFunctionOptionKey:
                bit = 4;
                break;
            default:
                break;
            }
        }
        if (bit == 0) return QVCommandParseFail(point, kQVParseErrorModifierKey);
        bits = static_cast<uint16_t>(bits + bit);
        QVParseResult result = point.NextToken(token_type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) break;
        if (QVStatementTokenIsElse(point)) {
            point.Backup();
            break;
        }
        if (token_type != kQVTokenTypeComma)
            return QVCommandParseFail(point, kQVParseErrorParameterSeparator);
    }
    r_bits = bits;
    return kQVParseNormal;
}

// "in" expression ["millisec" | "sec" | "second" | ["tick" | "ticks"]]
QVParseResult QVStatementParseDelay(QVScriptPoint& point, QVExpression*& r_delay, uint32_t& r_unit)
{
    r_delay = nullptr;
    QVParseResult result = point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeIn, 0);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    QVExpression* delay = nullptr;
    if (point.ParseExpression(kQVExpressionCommaList, delay) != kQVParseNormal) {
        QVExpressionDelete(delay);
        return QVCommandParseFail(point, kQVParseErrorDelay);
    }
    uint32_t unit = kQVFunctionTicks;
    if (QVStatementParseTimeUnit(point, unit) != kQVParseNormal) {
        QVExpressionDelete(delay);
        return kQVParseError;
    }
    r_delay = delay;
    r_unit = unit;
    return kQVParseNormal;
}

QVParseResult QVStatementParseTimeUnit(QVScriptPoint& point, uint32_t& r_unit)
{
    r_unit = kQVFunctionTicks;
    QVTokenType token_type;
    QVParseResult result = point.NextToken(token_type);
    if (result == kQVParseError) return kQVParseError;
    if (result != kQVParseNormal) return kQVParseNormal;
    const QVKeywordEntry* entry = CurrentEntry(point, kQVKeywordTableFactor);
    bool function = entry != nullptr && entry->type == kQVFactorTypeFunction;
    if (function && entry->id == kQVFunctionMilliseconds)
        r_unit = kQVFunctionMilliseconds;
    else if ((function && entry->id == kQVFunctionSeconds)
        || (entry != nullptr && entry->type == kQVFactorTypeChunk && entry->id == kChunkSecond))
        r_unit = kQVFunctionSeconds;
    else if (!(function && entry->id == kQVFunctionTicks))
        point.Backup();
    return kQVParseNormal;
}
