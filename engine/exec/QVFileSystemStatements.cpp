// "rename", "launch", and the file-system forms of "create" and "delete":
// parse their operands, evaluate them and call the
// library's file-system operations.

#include "QVFileSystemStatements.h"
#include "QVWidget.h"

#include "QVCommandParsing.h"
#include "QVFileCommands.h"
#include "QVFileSystem.h"
#include "QVNetworkCommands.h"
#include "QVObjectCommands.h"

#include "QVChunk.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <initializer_list>

QVRenameStatement::~QVRenameStatement() { }

QVParseResult QVRenameStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    point.SkipWord({ "file" });
    point.SkipWord({ "folder", "directory" });
    if (!point.ParseWholeExpression(m_oldPath.Out()))
        return QVCommandParseFail(point, kQVParseErrorRenamePath);
    point.SkipWord({ "to" });
    if (!point.ParseWholeExpression(m_newPath.Out()))
        return QVCommandParseFail(point, kQVParseErrorRenamePath);
    return kQVParseNormal;
}

void QVRenameStatement::Exec(QVExecContext& context)
{
    QVStringRef old_path = nullptr;
    QVStringRef new_path = nullptr;
    if (context.EvalExprAsString(m_oldPath, kQVExecErrorRenameOldPath, old_path)
        && context.EvalExprAsString(m_newPath, kQVExecErrorRenameNewPath, new_path)) {
        context.SetPosition(m_line, m_column);
        QVFilesExecRename(context, old_path, new_path);
    }
    if (old_path != nullptr) QVValueRelease(old_path);
    if (new_path != nullptr) QVValueRelease(new_path);
}

QVLaunchStatement::~QVLaunchStatement()
{
    QVExpressionDelete(m_widget);
}

QVParseResult QVLaunchStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.SkipWord({ "document" })) {
        return point.ParseWholeExpression(m_document.Out())
            ? kQVParseNormal
            : QVCommandParseFail(point, kQVParseErrorLaunchExpression);
    }
    if (point.SkipWord({ "url" })) {
        m_url = true;
        if (!point.ParseWholeExpression(m_document.Out()))
            return QVCommandParseFail(point, kQVParseErrorLaunchExpression);
        if (!point.SkipWord({ "in" })) return kQVParseNormal;
        m_widget = new QVChunk();
        if (m_widget->Parse(point, kQVParseFormPlain) != kQVParseNormal)
            return QVCommandParseFail(point, kQVParseErrorLaunchWidget);
        return kQVParseNormal;
    }
    QVExpression* first = nullptr;
    if (!point.ParseWholeExpression(first))
        return QVCommandParseFail(point, kQVParseErrorLaunchExpression);
    if (!point.SkipWord({ "with" })) {
        m_application.Reset(first);
        return kQVParseNormal;
    }
    m_document.Reset(first);
    if (!point.ParseWholeExpression(m_application.Out()))
        return QVCommandParseFail(point, kQVParseErrorLaunchExpression);
    return kQVParseNormal;
}

void QVLaunchStatement::Exec(QVExecContext& context)
{
    if (m_url && m_widget != nullptr) {
        // A widget is asked to open the address itself.
        QVObject* widget = nullptr;
        uint32_t part_id = 0;
        if (!m_widget->ResolveObject(context, widget, part_id) || widget == nullptr
            || widget->GetType() != kQVObjectTypeWidget) {
            context.Throw(kQVExecErrorLaunchWidget);
            return;
        }
        QVStringRef address = nullptr;
        QV_TRY_EXEC(context.EvalExprAsString(m_document, kQVExecErrorLaunchOperand, address));
        static_cast<QVWidget*>(widget)->CallKindHandler(QVNAME("OnLaunchUrl"), address);
        QVValueRelease(address);
        return;
    }
    QVNameRef application = nullptr;
    QVStringRef document = nullptr;
    if (!context.EvalOptionalExprAsNameOrNull(
            m_application, kQVExecErrorLaunchOperand, application))
        return;
    if (context.EvalOptionalExprAsStringOrNull(m_document, kQVExecErrorLaunchOperand, document)) {
        context.SetPosition(m_line, m_column);
        if (m_url)
            QVFilesExecLaunchUrl(context, document != nullptr ? document : kQVEmptyString);
        else if (application != nullptr)
            QVFilesExecLaunchApp(context, application, document);
        else
            QVFilesExecLaunchDocument(context, document != nullptr ? document : kQVEmptyString);
    }
    if (application != nullptr) QVValueRelease(application);
    if (document != nullptr) QVValueRelease(document);
}

QVCreateStatement::~QVCreateStatement()
{
    QVExpressionDelete(m_container);
}

QVParseResult QVCreateStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Visibility matters only to objects; a folder or alias reads past it.
    m_invisible = point.SkipWord({ "invisible", "hidden", "inv" });
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCreateNoType);
    if (point.TokenIs("folder") || point.TokenIs("directory") || point.TokenIs("defaultfolder")) {
        m_kind = Kind::kFolder;
    } else if (point.TokenIs("alias")) {
        m_kind = Kind::kAlias;
    } else {
        return ParseObject(point);
    }
    if (!point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorCreateNoName);
    if (m_kind == Kind::kFolder) return kQVParseNormal;
    if (!point.SkipWord({ "to" })) return QVCommandParseFail(point, kQVParseErrorCreateNoTo);
    point.SkipWord({ "file", "folder", "directory" });
    if (!point.ParseWholeExpression(m_target.Out()))
        return QVCommandParseFail(point, kQVParseErrorCreateAliasTarget);
    return kQVParseNormal;
}

void QVCreateStatement::Exec(QVExecContext& context)
{
    if (m_kind == Kind::kObject || m_kind == Kind::kScriptOnlyStack) {
        ExecObject(context);
        return;
    }
    QVStringRef name = nullptr;
    QVStringRef target = nullptr;
    if (m_kind == Kind::kFolder) {
        if (context.EvalExprAsString(m_name, kQVExecErrorCreateName, name)) {
            context.SetPosition(m_line, m_column);
            QVFilesExecCreateFolder(context, name);
        }
    } else if (context.EvalExprAsString(m_name, kQVExecErrorCreateAliasName, name)
        && context.EvalExprAsString(m_target, kQVExecErrorCreateName, target)) {
        context.SetPosition(m_line, m_column);
        QVFilesExecCreateAlias(context, name, target);
    }
    if (name != nullptr) QVValueRelease(name);
    if (target != nullptr) QVValueRelease(target);
}

QVDeletePathStatement::~QVDeletePathStatement() { }

QVParseResult QVDeletePathStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.AtStatementEnd()) {
        m_form = Form::Selection;
        return kQVParseNormal;
    }
    if (point.SkipWord({ "session" })) {
        m_form = Form::Session;
        return kQVParseNormal;
    }
    if (point.SkipWord({ "url" }))
        m_url = true;
    else if (!point.SkipWord({ "file", "folder", "directory" }))
        return QVDeleteStatement::Parse(point);
    if (!point.ParseWholeExpression(m_path.Out()))
        return QVCommandParseFail(point, kQVParseErrorDeletePath);
    return kQVParseNormal;
}

void QVDeletePathStatement::Exec(QVExecContext& context)
{
    if (m_form == Form::Session) {
        context.SetPosition(m_line, m_column);
        context.Throw(kQVExecErrorMessageSession);
        return;
    }
    if (m_form == Form::Selection) {
        context.SetPosition(m_line, m_column);
        QVInterfaceDeleteSelection(context);
        return;
    }
    if (m_path == nullptr) {
        QVDeleteStatement::Exec(context);
        return;
    }
    QVStringRef path = nullptr;
    if (context.EvalExprAsString(m_path, kQVExecErrorDeletePath, path)) {
        context.SetPosition(m_line, m_column);
        if (m_url)
            QVNetworkExecDeleteUrl(context, path);
        else
            QVFilesExecDelete(context, path);
    }
    if (path != nullptr) QVValueRelease(path);
}
