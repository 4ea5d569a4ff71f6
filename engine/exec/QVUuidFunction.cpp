// The "uuid" function node.

#include "QVUuidFunction.h"

#include "QVAutoValue.h"
#include "QVUuid.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVString.h"
#include "QVValue.h"

namespace {

// Eval picks one of these from the first operand's word, and it decides which generator in
// QVUuid.cpp runs.
enum class UuidKind { Random, Md5, Sha1 };

} // namespace

QVParseResult QVUuidFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    // Slots of operands that weren't given are null. A second operand without a third means two
    // were written, which fits neither the random form nor the name-based one.
    if (ParseOperands(point, the_form, 0, kOperandCount, m_operands.Slots()) != kQVParseNormal
        || (m_operands[1] != nullptr && m_operands[2] == nullptr))
        return QVCommandParseFail(point, kQVParseErrorUuidOperands);
    return kQVParseNormal;
}

void QVUuidFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    // The result is set to none before anything can fail, so the early returns below leave no
    // stale value.
    r_value = QVExecValueMakeNone();
    UuidKind kind = UuidKind::Random;
    // Parse refuses two operands, so a third one means that all three are there; the namespace and
    // name can then be evaluated below without a null test.
    bool name_based = m_operands[2] != nullptr;
    if (m_operands[0] != nullptr) {
        QVAutoString word;
        QV_TRY_EXEC(context.EvalExprAsString(m_operands[0], kQVExecErrorUuidKind, word.Out()));
        // The words are compared without regard to case, so "MD5" and "md5" are the same kind.
        if (QVStringIsEqualToCString(word, "random", kQVStringCompareCaseless))
            kind = UuidKind::Random;
        else if (QVStringIsEqualToCString(word, "md5", kQVStringCompareCaseless))
            kind = UuidKind::Md5;
        else if (QVStringIsEqualToCString(word, "sha1", kQVStringCompareCaseless))
            kind = UuidKind::Sha1;
        else {
            context.Throw(kQVExecErrorUnknownKind);
            return;
        }
        // Both sides agree exactly in the bad cases: "random" with three operands (true, true) and
        // "md5" or "sha1" alone (false, false). With no operands this test is skipped and the kind
        // stays Random.
        if ((kind == UuidKind::Random) == name_based) {
            context.Throw(kQVExecErrorKindOperands);
            return;
        }
    }
    QVUuid uuid {};
    if (kind == UuidKind::Random) {
        if (!QVUuidGenerateRandom(uuid)) {
            context.Throw(kQVExecErrorUuidRandom);
            return;
        }
    } else {
        QVAutoString space_text;
        QV_TRY_EXEC(
            context.EvalExprAsString(m_operands[1], kQVExecErrorUuidNamespace, space_text.Out()));
        QVUuid name_space {};
        // The namespace is checked before the name is evaluated, so a bad namespace stops the
        // function before the name's expression runs.
        if (!QVUuidParse(space_text, name_space)) {
            context.Throw(kQVExecErrorBadNamespace);
            return;
        }
        QVAutoString name;
        QV_TRY_EXEC(context.EvalExprAsString(m_operands[2], kQVExecErrorUuidName, name.Out()));
        if (kind == UuidKind::Md5)
            QVUuidGenerateMd5(name_space, name, uuid);
        else
            QVUuidGenerateSha1(name_space, name, uuid);
    }
    char text[kQVUuidTextLength + 1];
    QVUuidFormat(uuid, text);
    QVStringRef result = nullptr;
    // The length is passed without the terminator: 36 characters of the 37 in the buffer.
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(text), kQVUuidTextLength, &result)) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    r_value = QVExecValueFromValue(result);
}

void QVUuidFunction::DumpArguments(std::string& r_out) const
{
    // Slots left empty are skipped, so the dump shows just the operands that were written, in
    // order, with a space before each.
    for (const QVExpression* operand : m_operands) {
        if (operand == nullptr) continue;
        r_out += " ";
        QVExpressionDump(operand, r_out);
    }
}
