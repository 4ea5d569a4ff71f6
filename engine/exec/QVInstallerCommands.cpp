// "_internal": the command table, the statement that picks a row and the
// sub-command nodes, which parse their operands, evaluate them and call the
// installer's operations (QVInstaller.h).

#include "QVInstallerCommands.h"

#include "QVCommandParsing.h"
#include "QVInstaller.h"

#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVSecurity.h"

#include "QVExecContext.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <string>
#include <string.h>

namespace {

// False, with the error thrown, when the security category is restricted.
bool Allowed(QVExecContext& context, QVSecurityCategory category, uint32_t error)
{
    if ((QVSecurityRestrictions & (1u << category)) == 0) return true;
    context.Throw(error);
    return false;
}

// The current token's text.
std::u16string TokenText(QVScriptPoint& point)
{
    const QVChar* chars = point.GetTokenText();
    int32_t length = point.GetTokenLength();
    return chars != nullptr && length > 0 ? std::u16string(chars, chars + length) : std::u16string();
}

// True when the text equals the ASCII word exactly.
bool IsExactly(const std::u16string& text, const char* word)
{
    size_t length = strlen(word);
    if (text.size() != length) return false;
    for (size_t index = 0; index < length; ++index)
        if (text[index] != char16_t(static_cast<unsigned char>(word[index]))) return false;
    return true;
}

// A sub-command with up to three operand expressions.
class InternalCommand : public QVKeywordStatement {
public:
    explicit InternalCommand(const char* keyword)
        : QVKeywordStatement(keyword)
    {
    }
    ~InternalCommand() override
    {
        for (QVExpression* operand : m_operands) QVExpressionDelete(operand);
    }

protected:
    // Evaluates the operand as a string (the empty string when it is absent).
    bool Operand(QVExecContext& context, uint32_t index, uint32_t error, QVStringRef& r_value)
    {
        if (m_operands[index] == nullptr) {
            r_value = QVValueRetain(kQVEmptyString);
            return true;
        }
        return context.EvalExprAsString(m_operands[index], error, r_value);
    }

    QVExpression* m_operands[3] { nullptr, nullptr, nullptr };
};

// Releases the strings it holds when it goes.
struct HeldStrings {
    QVStringRef values[3] { nullptr, nullptr, nullptr };
    ~HeldStrings()
    {
        for (QVStringRef value : values)
            if (value != nullptr) QVValueRelease(value);
    }
};

class PayloadOpen final : public InternalCommand {
public:
    PayloadOpen()
        : InternalCommand("payload open")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        if (point.AtStatementEnd()) return kQVParseNormal;
        return point.ParseWholeExpression(m_operands[0])
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorPutValue);
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        if (m_operands[0] != nullptr) {
            QV_TRY_EXEC(Operand(context, 0, kQVExecErrorPutValue, held.values[0]));
            QV_TRY_EXEC(Allowed(context, kQVSecurityDisk, kQVExecErrorDiskRestricted));
        }
        QVInstallerPayloadOpen(context, held.values[0]);
    }
};

class PayloadClose final : public InternalCommand {
public:
    PayloadClose()
        : InternalCommand("payload close")
    {
    }
    void Exec(QVExecContext& context) override
    {
        QVInstallerPayloadClose();
        context.ClearResult();
    }
};

class PayloadList final : public InternalCommand {
public:
    PayloadList()
        : InternalCommand("payload list")
    {
    }
    void Exec(QVExecContext& context) override { QVInstallerPayloadList(context); }
};

class PayloadDescribe final : public InternalCommand {
public:
    PayloadDescribe()
        : InternalCommand("payload describe")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        return point.ParseWholeExpression(m_operands[0])
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorPutValue);
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        QV_TRY_EXEC(Operand(context, 0, kQVExecErrorPutValue, held.values[0]));
        QVInstallerPayloadDescribe(context, held.values[0]);
    }
};

class PayloadExtract final : public InternalCommand {
public:
    PayloadExtract()
        : InternalCommand("payload extract")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        if (!point.ParseWholeExpression(m_operands[0]))
            return QVCommandParseFail(point, kQVParseErrorPutValue);
        if (!point.SkipWord("to")) return kQVParseNormal;
        return point.ParseWholeExpression(m_operands[1])
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorPutValue);
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        if (!Operand(context, 0, kQVExecErrorPutValue, held.values[0])
            || !Operand(context, 1, kQVExecErrorPutValue, held.values[1]))
            return;
        QV_TRY_EXEC(Allowed(context, kQVSecurityDisk, kQVExecErrorDiskRestricted));
        QVInstallerPayloadExtract(context, held.values[0], held.values[1]);
    }
};

class PayloadPatch final : public InternalCommand {
public:
    PayloadPatch()
        : InternalCommand("payload patch")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        if (!point.ParseWholeExpression(m_operands[0]) || !point.SkipWord("to")
            || !point.ParseWholeExpression(m_operands[1]) || !point.SkipWord({ "into", "onto" })
            || !point.ParseWholeExpression(m_operands[2]))
            return QVCommandParseFail(point, kQVParseErrorPutValue);
        return kQVParseNormal;
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        if (!Operand(context, 0, kQVExecErrorPatchItem, held.values[0])
            || !Operand(context, 1, kQVExecErrorPatchBase, held.values[1])
            || !Operand(context, 2, kQVExecErrorOutputPath, held.values[2]))
            return;
        QV_TRY_EXEC(Allowed(context, kQVSecurityDisk, kQVExecErrorDiskRestricted));
        QVInstallerPayloadPatch(context, held.values[0], held.values[1], held.values[2]);
    }
};

// A command of one path operand that answers "true" or "false".
class PathQuery final : public InternalCommand {
public:
    enum class Kind : uint8_t { DeleteKey, DeleteFile, TasksWithModule };
    PathQuery(const char* keyword, Kind kind)
        : InternalCommand(keyword)
        , m_kind(kind)
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        return point.ParseWholeExpression(m_operands[0])
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorPutValue);
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        switch (m_kind) {
        case Kind::DeleteKey:
            QV_TRY_EXEC(Operand(context, 0, kQVExecErrorKeyPath, held.values[0]));
            QV_TRY_EXEC(Allowed(context, kQVSecurityRegistryWrite, kQVExecErrorRegistryRestricted));
            context.SetResultToCString(QVInstallerCanDeleteRegistryKey(held.values[0]) ? "true" : "false");
            return;
        case Kind::DeleteFile:
            QV_TRY_EXEC(Operand(context, 0, kQVExecErrorFilePath, held.values[0]));
            QV_TRY_EXEC(Allowed(context, kQVSecurityDisk, kQVExecErrorDiskRestricted));
            context.SetResultToCString(QVInstallerCanDeleteFile(held.values[0]) ? "true" : "false");
            return;
        case Kind::TasksWithModule:
            QV_TRY_EXEC(Operand(context, 0, kQVExecErrorModulePath, held.values[0]));
            QV_TRY_EXEC(Allowed(context, kQVSecurityProcess, kQVExecErrorProcessRestricted));
            QVInstallerListTasksWithModule(context, held.values[0]);
            return;
        }
    }

private:
    Kind m_kind;
};

class ShowBalloon final : public InternalCommand {
public:
    ShowBalloon()
        : InternalCommand("showBalloon")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        if (!point.ParseWholeExpression(m_operands[0]) || !point.ParseWholeExpression(m_operands[1]))
            return QVCommandParseFail(point, kQVParseErrorPutValue);
        return kQVParseNormal;
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        if (!Operand(context, 0, kQVExecErrorPutValue, held.values[0])
            || !Operand(context, 1, kQVExecErrorPutValue, held.values[1]))
            return;
        QVInstallerShowBalloon(held.values[0], held.values[1]);
    }
};

// "bounce" and "bounceCancel": the taskbar has nothing to bounce.
class NoOperation final : public InternalCommand {
public:
    explicit NoOperation(const char* keyword)
        : InternalCommand(keyword)
    {
    }
    void Exec(QVExecContext&) override { }
};

// "vectorpath getbbox" instructions.
class VectorPathBounds final : public InternalCommand {
public:
    VectorPathBounds()
        : InternalCommand("vectorpath getbbox")
    {
    }
    QVParseResult Parse(QVScriptPoint& point) override
    {
        InitPoint(point);
        return point.ParseWholeExpression(m_operands[0])
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorPutValue);
    }
    void Exec(QVExecContext& context) override
    {
        HeldStrings held;
        QV_TRY_EXEC(Operand(context, 0, kQVExecErrorBadList, held.values[0]));
        // FIXME: the bounds come once canvas paths can be built from
        // instruction text; until then the command stops as a failed build does.
        context.SetStatus(kQVExecStatusError);
    }
};

template<typename Node>
QVStatement* Make()
{
    return new (std::nothrow) Node();
}

QVStatement* MakeCanDeleteKey()
{
    return new (std::nothrow) PathQuery("canDeleteKey", PathQuery::Kind::DeleteKey);
}
QVStatement* MakeCanDeleteFile()
{
    return new (std::nothrow) PathQuery("canDeleteFile", PathQuery::Kind::DeleteFile);
}
QVStatement* MakeListTasks()
{
    return new (std::nothrow) PathQuery("listTasksWithModule", PathQuery::Kind::TasksWithModule);
}
QVStatement* MakeBounce()
{
    return new (std::nothrow) NoOperation("bounce");
}
QVStatement* MakeBounceCancel()
{
    return new (std::nothrow) NoOperation("bounceCancel");
}

// The engine's own rows, searched when the installer's have none.
const QVInternalCommandRow kEngineCommandTable[] = {
    { "vectorpath", "getbbox", Make<VectorPathBounds> },
    { nullptr, nullptr, nullptr },
};

// The first row of the table matching the word (and, for a row with a
// second word, the token after it, which is read again when it does not
// match); null when none does.
const QVInternalCommandRow* FindRow(
    QVScriptPoint& point, const std::u16string& word, const QVInternalCommandRow* table)
{
    for (const QVInternalCommandRow* row = table; row->word != nullptr; ++row) {
        if (!IsExactly(word, row->word)) continue;
        if (row->subword == nullptr) return row;
        QVTokenType type;
        if (point.NextToken(type) != kQVParseNormal) continue;
        if (type == kQVTokenTypeWord && IsExactly(TokenText(point), row->subword)) return row;
        point.Backup();
    }
    return nullptr;
}

} // namespace

const QVInternalCommandRow QVInstallerCommandTable[] = {
    { "payload", "open", Make<PayloadOpen> },
    { "payload", "close", Make<PayloadClose> },
    { "payload", "list", Make<PayloadList> },
    { "payload", "describe", Make<PayloadDescribe> },
    { "payload", "extract", Make<PayloadExtract> },
    { "payload", "patch", Make<PayloadPatch> },
    { "listTasksWithModule", nullptr, MakeListTasks },
    { "canDeleteKey", nullptr, MakeCanDeleteKey },
    { "canDeleteFile", nullptr, MakeCanDeleteFile },
    { "bounce", nullptr, MakeBounce },
    { "bounceCancel", nullptr, MakeBounceCancel },
    { "showBalloon", nullptr, Make<ShowBalloon> },
    { nullptr, nullptr, nullptr },
};

QVInternalStatement::~QVInternalStatement()
{
    delete m_command;
}

QVParseResult QVInternalStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord)
        return QVCommandParseFail(point, kQVParseErrorUnknownCommand);

    std::u16string word = TokenText(point);
    const QVInternalCommandRow* row = FindRow(point, word, QVInstallerCommandTable);
    if (row == nullptr) row = FindRow(point, word, kEngineCommandTable);
    if (row == nullptr) return QVCommandParseFail(point, kQVParseErrorUnknownCommand);
    m_command = row->make();
    if (m_command == nullptr) return kQVParseError;
    QV_TRY_PARSE(m_command->Parse(point));
    if (!point.AtStatementEnd()) return QVCommandParseFail(point, kQVParseErrorExtraTokens);
    return kQVParseNormal;
}

void QVInternalStatement::Exec(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    m_command->Exec(context);
    if (context.GetStatus() != kQVExecStatusNormal) context.SetStatus(kQVExecStatusError);
}
