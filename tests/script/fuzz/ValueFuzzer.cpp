// Evaluates arbitrary text as "value" does, in the context of a card of a
// stack under the dispatcher, with every security category restricted and
// the screen on the test clock. Nothing may crash, hang or leak; text that
// does not evaluate records its error and fails, and no evaluation changes
// the global variables (an expression reads variables, it never makes or
// sets one).

#include "FuzzEngineSetup.h"

#include "QVAbortKey.h"
#include "QVEngineFunctions.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"

#include "QVCard.h"
#include "QVDeletedObjectPool.h"
#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVMessageCommands.h"
#include "QVScreen.h"
#include "QVStack.h"

#include "QVError.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

constexpr uint32_t kAbortCheckBudget = 4000;
constexpr double kVirtualSeconds = 5.0;
constexpr double kClockStart = 1000.0;

std::string GlobalNames(QVExecContext& context)
{
    QVStringRef names = nullptr;
    QVEngineGetGlobalNames(context, names);
    std::string text = names != nullptr ? QVStringGetCString(names) : "";
    if (names != nullptr) QVValueRelease(names);
    return text;
}

void Destroy(QVObject* object)
{
    object->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}

void Evaluate(QVStringRef text)
{
    QVDispatcher* dispatcher = new QVDispatcher;
    QVStack* stack = new QVStack;
    QVCard* card = new QVCard;
    QVObject* saved_dispatcher = g_dispatcher;
    g_dispatcher = dispatcher;
    stack->SetParent(dispatcher);
    stack->SetNameFromCString("Main");
    stack->SetIdValue(1);
    card->SetParent(stack);
    card->SetIdValue(1002);
    stack->SetCurrentCard(card);
    g_defaultStack = QVObjectHandle(stack);
    QVScreenSetTestClock(kClockStart);
    QVAbortCheckBudget = kAbortCheckBudget;
    QVAbortCheckDeadline = kClockStart + kVirtualSeconds;

    QVExecContext context(card, nullptr, nullptr);
    std::string globals = GlobalNames(context);
    QVValueRef value = nullptr;
    QVEngineEvaluateText(context, text, value);
    bool failed = context.HasError();
    if (value != nullptr) QVValueRelease(value);
    // A failure records its error; success leaves a value.
    if (failed && QVExecutionErrors().GetCount() == 0) abort();
    if (!failed && value == nullptr) abort();
    context.SetStatus(kQVExecStatusNormal);
    if (GlobalNames(context) != globals) abort();

    QVAbortCheckBudget = 0;
    QVAbortCheckDeadline = 0;
    QVMessageListsFinalize();
    QVExitToTopFlag = 0;
    g_defaultStack.SetObject(nullptr);
    stack->SetCurrentCard(nullptr);
    g_dispatcher = saved_dispatcher;
    Destroy(card);
    Destroy(stack);
    Destroy(dispatcher);
    QVScreenClearTestClock();
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart()) return 1;
    g_screen = QVScreenCreate();
    QVSecurityRestrictAll();
    g_noUserInterface = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000) return 0;
    QVStringRef text = nullptr;
    if (QVStringCreateWithBytes(
            data, uint32_t(size), kQVStringEncodingNative, false, &text)) {
        Evaluate(text);
        QVValueRelease(text);
    }
    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
