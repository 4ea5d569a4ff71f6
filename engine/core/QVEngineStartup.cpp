// Engine start-up: the command-line options, the "$N" globals, the
// headless run loop's automatic shutdown, and the matching finalisation.

#include "QVEngineStartup.h"

#include "QVDeletedObjectPool.h"
#include "QVGlobals.h"
#include "QVMessagePath.h"
#include "QVObject.h"
#include "QVPredefinedNames.h"

#include "QVScriptErrorList.h"
#include "QVVariable.h"

#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

uint16_t s_argumentCounter = 0;
std::vector<QVStringRef> s_stacksToOpen;
std::string s_commandName;
std::string s_displayName;
uint32_t s_visualId = 0;

bool SetGlobal(const char* name, QVValueRef value)
{
    QVVariable* variable = QVGlobalVariableFind(QVNAME(name));
    return variable != nullptr && variable->SetValue(value);
}

// An option's value: the next argument, which must exist and must not look
// like another option.
const char* OptionValue(const QVEngineParameters& parameters, int32_t& x_index)
{
    if (x_index + 1 >= parameters.argumentCount) return nullptr;
    const char* value = parameters.arguments[x_index + 1];
    if (value[0] == '-') return nullptr;
    x_index++;
    return value;
}

bool ParseUnsigned(const char* text, uint32_t& r_value)
{
    if (*text == '\0') return false;
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 10);
    if (*end != '\0' || value > UINT32_MAX) return false;
    r_value = static_cast<uint32_t>(value);
    return true;
}

bool Fail(const char* format)
{
    fprintf(stderr, format, s_commandName.c_str());
    return false;
}

} // namespace

bool QVEngineAddArgument(QVStringRef argument)
{
    char name[16];
    snprintf(name, sizeof name, "$%d", s_argumentCounter++);
    if (!SetGlobal(name, argument)) return false;
    s_stacksToOpen.push_back(static_cast<QVStringRef>(QVValueRetain(argument)));
    return true;
}

bool QVEngineInitialize(const QVEngineParameters& parameters)
{
    s_argumentCounter = 0;
    s_commandName = parameters.argumentCount > 0 ? parameters.arguments[0] : "";
    g_commandName = s_commandName.c_str();

    QVStringRef command = nullptr;
    if (!QVStringCreateWithCString(s_commandName.c_str(), &command)) return false;
    bool stored = QVSCommandLineSetName(command) && QVEngineAddArgument(command);
    QVValueRelease(command);
    if (!stored) return false;

    for (int32_t index = 1; index < parameters.argumentCount; index++) {
        const char* argument = parameters.arguments[index];
        if (strcmp(argument, "-d") == 0 || strcmp(argument, "-display") == 0) {
            const char* value = OptionValue(parameters, index);
            if (value == nullptr) return Fail("%s: bad display name\n");
            s_displayName = value;
        } else if (strcmp(argument, "-g") == 0 || strcmp(argument, "-geometry") == 0) {
            if (index + 1 >= parameters.argumentCount) return Fail("%s: bad geometry\n");
            index++;
        } else if (strcmp(argument, "-u") == 0 || strcmp(argument, "-ui") == 0) {
            g_noUserInterface = 1;
        } else if (strcmp(argument, "-v") == 0 || strcmp(argument, "-visualid") == 0) {
            const char* value = OptionValue(parameters, index);
            if (value == nullptr || !ParseUnsigned(value, s_visualId))
                return Fail("%s: bad visual id\n");
        } else {
            QVStringRef text = nullptr;
            if (!QVStringCreateWithCString(argument, &text)) return false;
            bool added = QVEngineAddArgument(text);
            QVValueRelease(text);
            if (!added) return false;
        }
    }

    QVNumberRef count = nullptr;
    if (!QVNumberCreateWithInteger(s_argumentCounter, &count)) return false;
    bool counted = SetGlobal("$#", count);
    QVValueRelease(count);
    return counted;
}

bool QVEngineRunLoopIteration()
{
    // Nothing can be open yet in a headless engine without stacks: shut down.
    if (g_iconifiedStackCount == 0 && g_openSocketCount == 0) {
        QVObject* stack = g_defaultStack.GetObject();
        QVObject* card = stack != nullptr ? stack->GetCard(0) : nullptr;
        if (card != nullptr) card->Message(QVNAME("shutDown"), nullptr, true, false, false);
        g_quitFlag = 1;
        return false;
    }
    return g_quitFlag == 0;
}

int32_t QVEngineFinalize()
{
    for (QVStringRef name : s_stacksToOpen)
        QVValueRelease(name);
    s_stacksToOpen.clear();
    QVExecutionErrors().Clear();
    return g_exitCode;
}
