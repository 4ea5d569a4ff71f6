// "revert": a stack's unsaved changes are dropped by deleting the stack and
// reading it again from its file, which opens where and as the old one was.

#include "QVStackRevert.h"

#include "QVErrorNumbers.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVExecContext.h"
#include "QVLayerServices.h"

#include "QVString.h"

void QVInterfaceRevertStack(QVExecContext& context, QVObject* object)
{
    QVStack* stack = nullptr;
    if (object == nullptr) {
        stack = QVOpenStacks().GetTopStack();
        if (stack == nullptr) return;
    } else {
        if (object->GetType() != kQVObjectTypeStack) {
            context.Throw(kQVExecErrorRevertNotStack);
            return;
        }
        stack = QVStackOf(*object);
    }
    QVRectangle rect = stack->GetRect();
    uint32_t mode = stack->GetMode();
    // A substack is reverted with the file of its main stack.
    if (!stack->IsTopLevel()) {
        if (QVStack* main = stack->GetOwnerStack()) stack = main;
    }
    const QVRuntimeServices& runtime = QVRuntimeServicesGet();
    QVObject* home = runtime.home_stack != nullptr ? runtime.home_stack() : nullptr;
    if (stack == home) {
        context.Throw(kQVExecErrorRevertHome);
        return;
    }
    // A stack no file holds would be lost, not reverted.
    QVStringRef file = stack->GetFileName();
    if (file == nullptr || QVStringGetLength(file) == 0 || runtime.find_stack_file == nullptr) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVStringRef path = nullptr;
    if (!QVStringCopy(file, &path)) {
        context.ThrowOutOfMemory();
        return;
    }
    if (!stack->Delete()) {
        QVValueRelease(path);
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVObject* loaded = runtime.find_stack_file(path);
    QVValueRelease(path);
    if (loaded == nullptr || loaded->GetType() != kQVObjectTypeStack) return;
    if (mode != kQVStackModeClosed)
        QVStackOf(*loaded)->OpenInMode(rect, mode, nullptr, 0, 0);
}
