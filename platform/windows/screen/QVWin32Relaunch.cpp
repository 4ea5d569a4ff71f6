// The relaunch message from another instance.

#include "QVWin32Relaunch.h"

#include "QVWin32CommandLine.h"

#include "QVDispatcher.h"
#include "QVExecContext.h"
#include "QVGlobals.h"
#include "QVParameter.h"
#include "QVPredefinedNames.h"
#include "QVStack.h"
#include "QVStackWindow.h"
#include "QVVariable.h"

#include "QVString.h"
#include "QVValue.h"

#include <windows.h>

#include <cwctype>
#include <unistd.h>

namespace {

constexpr ULONG_PTR kRelaunchData = 1027;

} // namespace

std::vector<std::u16string> QVWin32SplitRelaunchText(const char16_t* text, uint32_t count)
{
    std::vector<std::u16string> parameters;
    uint32_t index = 0;
    while (index < count) {
        while (index < count && std::iswspace(wint_t(text[index])))
            index++;
        if (index >= count) break;
        std::u16string parameter;
        if (text[index] == u'"') {
            index++;
            while (index < count && text[index] != u'"')
                parameter += text[index++];
            if (index < count) index++; // the closing quote
            if (parameter.empty()) continue;
        } else {
            while (index < count && !std::iswspace(wint_t(text[index])))
                parameter += text[index++];
        }
        QVWin32ConvertPathArgument(parameter);
        parameters.push_back(parameter);
    }
    return parameters;
}

bool QVWin32RelaunchSenderTrusted(uintptr_t sender_window)
{
    // The stand-in reaches no window of another process, so a sender is
    // one of this process's windows (this user, this executable) or it is
    // not trusted.
    HWND sender = reinterpret_cast<HWND>(sender_window);
    return sender != nullptr && IsWindow(sender);
}

intptr_t QVWin32HandleCopyData(uintptr_t sender_window, const void* copy_data)
{
    const auto* data = static_cast<const COPYDATASTRUCT*>(copy_data);
    if (data == nullptr || data->dwData != kRelaunchData) return 0;
    if (!QVWin32RelaunchSenderTrusted(sender_window)) return 0;
    auto* dispatcher = static_cast<QVDispatcher*>(g_dispatcher);
    QVStack* first = dispatcher != nullptr ? dispatcher->GetFirstStack() : nullptr;
    if (first == nullptr) return 0;
    QVExecSetResultToCString("");
    std::vector<std::u16string> texts
        = QVWin32SplitRelaunchText(static_cast<const char16_t*>(data->lpData), data->cbData / 2);
    QVParameter* chain = nullptr;
    QVParameter* last = nullptr;
    for (const std::u16string& each : texts) {
        QVStringRef text = nullptr;
        if (!QVStringCreateWithChars(
                reinterpret_cast<const QVChar*>(each.data()), uint32_t(each.size()), &text))
            break;
        auto* parameter = new QVParameter;
        parameter->SetValue(text);
        QVValueRelease(text);
        if (last == nullptr)
            chain = parameter;
        else
            last->SetNext(parameter);
        last = parameter;
    }
    QVExecStatus status = first->Message(kQVNameRelaunch, chain, QVMessageDefaults::Keep,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
    intptr_t reply = 0;
    if (status == kQVExecStatusNormal) {
        QVValueRef result = QVExecResultVariable()->GetValueRef();
        bool background = result != nullptr && QVValueGetTypeCode(result) == kQVValueTypeCodeString
            && QVStringIsEqualTo(
                static_cast<QVStringRef>(result), QVSTR("background"), kQVStringCompareCaseless);
        reply = 1;
        auto* stack = static_cast<QVStack*>(g_defaultStack.GetObject());
        if (!background && stack != nullptr && stack->GetWindow() != nullptr
            && stack->GetWindow()->native != 0)
            reply = intptr_t(stack->GetWindow()->native);
    }
    QVParameterChainDelete(chain);
    QVExecSetResultToCString("");
    return reply;
}
