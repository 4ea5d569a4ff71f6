// Compiles arbitrary script text and runs it in a sandbox: the text is the
// script of a card of a stack under the dispatcher, and the card is sent
// "fuzz" as an event would be.
// Every security category is restricted, the screen runs on the test clock
// so that a wait never sleeps, and the abort check answers once a budget of
// checks is spent or a few virtual seconds have passed, so that loops and
// recursion end. Nothing may crash, hang or leak, whatever the text.
//
// The first byte chooses the form: bit 0 runs the rest as the body of the
// handler "fuzz" rather than as a whole script, bit 1 sends the message
// forced past the message lock, bit 2 turns on "explicitvariables".

#include "FuzzEngineSetup.h"

#include "QVAbortKey.h"
#include "QVEngineExec.h"
#include "QVScriptErrorList.h"
#include "QVSecurity.h"
#include "QVVariable.h"

#include "QVCard.h"
#include "QVDeletedObjectPool.h"
#include "QVDispatcher.h"
#include "QVEngineGlobals.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVMessageCommands.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"
#include "QVScreen.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>

namespace {

// Loops end after this many abort checks (repeat passes, handler calls) ...
constexpr uint32_t kAbortCheckBudget = 4000;
// ... or once this much virtual time has gone by in waits.
constexpr double kVirtualSeconds = 5.0;
constexpr double kClockStart = 1000.0;

FILE* s_output = nullptr;

void Destroy(QVObject* object)
{
    object->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
}

void Run(const std::string& script, uint8_t flags)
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

    QVStringRef text = nullptr;
    if (QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(script.data()),
            uint32_t(script.size()), kQVStringEncodingNative, false, &text)) {
        card->SetScriptValue(text);
        QVValueRelease(text);
        QVScreenSetTestClock(kClockStart);
        QVAbortCheckBudget = kAbortCheckBudget;
        QVAbortCheckDeadline = kClockStart + kVirtualSeconds;
        card->Message(QVNAME("fuzz"), nullptr, QVMessageDefaults::Change,
            QVMessageOrigin::Event,
            (flags & 2) != 0 ? QVMessageDelivery::Forced : QVMessageDelivery::Normal);
        QVAbortCheckBudget = 0;
        QVAbortCheckDeadline = 0;
    }

    QVMessageListsFinalize();
    QVExitToTopFlag = 0;
    g_messageLock = 0;
    g_quitFlag = 0;
    g_defaultStack.SetObject(nullptr);
    stack->SetCurrentCard(nullptr);
    g_dispatcher = saved_dispatcher;
    Destroy(card);
    Destroy(stack);
    Destroy(dispatcher);
    QVScreenClearTestClock();
    QVParseErrors().Clear();
    QVExecutionErrors().Clear();
    // Globals start empty for every input: what one input stores neither
    // piles up over a long run nor changes what the next one does.
    QVScriptVariablesFinalize();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!QVFuzzEngineStart()) return 1;
    g_screen = QVScreenCreate();
    QVSecurityRestrictAll();
    // What the scripts put goes nowhere, and no dialog waits for a user.
    g_noUserInterface = 1;
    s_output = fopen("/dev/null", "w");
    QVEngineSetOutputStream(s_output);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0x10000) return 0;
    uint8_t flags = data[0];
    std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string script = (flags & 1) != 0 ? "on fuzz\n" + body + "\nend fuzz\n" : body;
    QVExplicitVariablesFlag = (flags & 4) != 0;
    Run(script, flags);
    QVExplicitVariablesFlag = 0;
    QVDeletedObjectPoolDrain();
    QVErrorReset();
    return 0;
}
