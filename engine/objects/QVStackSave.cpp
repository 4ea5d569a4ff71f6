// Saving a stack on request: the scripts may take the request first.

#include "QVStack.h"

#include "QVCard.h"

#include "QVLayerServices.h"
#include "QVPredefinedNames.h"

// Sends the save request to the current card before anything is written: a script that handles it,
// or fails in it, ends the request with true, and only an unhandled or passed message reaches the
// save service.
bool QVStack::RequestSave(QVStringRef path, uint32_t version)
{
    QVCard* card = GetCurrentCard();
    if (card != nullptr) {
        QVExecStatus status = card->Message(kQVNameSaveStackRequest, nullptr,
            QVMessageDefaults::Change, QVMessageOrigin::Event, QVMessageDelivery::Normal);
        if (status != kQVExecStatusNotHandled && status != kQVExecStatusPass
            && status != kQVExecStatusHandlerNotFound)
            return true;
    }
    auto save = QVRuntimeServicesGet().save_stack;
    return save != nullptr && save(*this, path, version);
}
