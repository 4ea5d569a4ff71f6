// The menu commands: the table of the standard menu items and their scripts,
// and the "domenu" statement.

#include "QVMenuCommands.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVObject.h"

#include "QVString.h"
#include "QVValue.h"

#include <iterator>

namespace {

// Runs the script that belongs to a menu item's text. The statement evaluates its operand to a
// string and hands it to QVInterfaceExecDoMenu, which searches a constant table of name and script
// pairs and has the context's object execute the match. A script that does not run sets the error
// status, while an unknown name only leaves a message in the result.
struct MenuItem {
    const char* name;
    const char* script;
};

// The items and their scripts, lines separated by line feeds; every line
// after a script's first is indented by 32 spaces.
#define QV_MENU_INDENT "                                "
// The literal is 32 spaces plus its terminating zero, so sizeof gives 33; an edit that changes the
// number of spaces stops the build here.
static_assert(sizeof(QV_MENU_INDENT) == 33);
// Adjacent string literals join into one, so "new stack..." has a single script of three lines.
// The dots are part of a name: "find" does not match "find...".
constexpr MenuItem kMenuItems[] = {
    { "new stack...",
        "create stack\n" QV_MENU_INDENT "set the mainStack of the topStack to \"Home\"\n" QV_MENU_INDENT
        "modal \"Stack Properties\"" },
    { "open stack...",
        "answer file \"Choose a stack to open...\"\n" QV_MENU_INDENT "if it is not empty then\n" QV_MENU_INDENT
        "set the cursor to watch\n" QV_MENU_INDENT "topLevel it\n" QV_MENU_INDENT "end if" },
    { "close stack", "close this stack" },
    { "compact stack", "compact stack" },
    { "print card", "print this card" },
    { "print stack...", "print this stack" },
    { "quit hypercard", "quit" },
    { "quit", "quit" },
    { "undo", "undo" },
    { "cut", "cut" },
    { "copy", "copy" },
    { "paste", "paste" },
    { "new card", "create card" },
    { "delete card", "delete this card" },
    { "cut card", "cut this card" },
    { "copy card", "copy this card" },
    { "background", "edit background" },
    { "back", "go back" },
    { "home", "go home" },
    { "help", "help" },
    { "recent", "go recent" },
    { "first", "go to first card" },
    { "prev", "go to prev card" },
    { "next", "go to next card" },
    { "last", "go to last card" },
    { "find...", "modeless \"Find\"" },
    { "message", "modeless \"Message Box\"" },
    { "bring closer", "set the layer of the selobj to the layer of the selobj+1" },
    { "send farther", "set the layer of the selobj to the layer of the selobj-1" },
    { "new button", "create button" },
    { "new field", "create field" },
    { "new background", "create background" },
};
static_assert(std::size(kMenuItems) == 32);
#undef QV_MENU_INDENT

} // namespace

void QVInterfaceExecDoMenu(QVExecContext& context, QVStringRef item)
{
    // The test lowers the index before the body uses it, so the unsigned counter runs from 31 down
    // to 0 and the loop ends without reading past either end.
    for (size_t index = std::size(kMenuItems); index-- > 0;) {
        const MenuItem& entry = kMenuItems[index];
        if (!QVStringIsEqualToCString(item, entry.name, kQVStringCompareCaseless)) continue;
        QVStringRef script = nullptr;
        if (!QVStringCreateWithCString(entry.script, &script)) return context.ThrowOutOfMemory();
        QVObject* object = context.GetObject();
        // With no object to run in, ran is false and the item ends in the error status, just as
        // when the script fails.
        bool ran = object != nullptr && object->ExecuteScriptText(script, nullptr, false);
        QVValueRelease(script);
        if (!ran) context.SetStatus(kQVExecStatusError);
        return;
    }
    QVStringRef message = nullptr;
    if (!QVStringFormat(&message, "doMenu \"%@\" not implemented", item))
        return context.ThrowOutOfMemory();
    context.SetResult(message);
    QVValueRelease(message);
}

QVDoMenuStatement::~QVDoMenuStatement() { }

// item
QVParseResult QVDoMenuStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (point.ParseExpression(kQVExpressionWhole, m_item.Out()) == kQVParseNormal)
        return kQVParseNormal;
    return QVCommandParseFail(point, kQVParseErrorDoMenuItem);
}

void QVDoMenuStatement::Exec(QVExecContext& context)
{
    QVStringRef item = nullptr;
    QV_TRY_EXEC(context.EvalExprAsString(m_item, kQVExecErrorDoMenuItem, item));
    QVInterfaceExecDoMenu(context, item);
    // The evaluated text belongs to this method and is needed until the menu script has run.
    QVValueRelease(item);
}
