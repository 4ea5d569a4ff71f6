// The built-in library's start-up: the node factories, and the message
// lists' place on the "object forgotten" list.

#include "QVBuiltinLibrary.h"

#include "QVObjectCommands.h"

#include "QVAdjectiveForms.h"
#include "QVClipboardCommands.h"
#include "QVInterfaceStateProperties.h"
#include "QVInterfaceRows.h"
#include "QVPaintSettings.h"
#include "QVLibraryProperties.h"
#include "QVMessageCommands.h"
#include "QVPrinting.h"
#include "QVVisibilityCommands.h"

#include "QVControls.h"
#include "QVImages.h"
#include "QVObjectTree.h"
#include "QVText.h"

#include "QVNodeFactories.h"
#include "QVProperty.h"

#include "QVLayerServices.h"
#include "QVNetworkProxies.h"

void QVBuiltinLibraryInstall()
{
    QVObjectForgettersAdd(QVMessageListsForgetObject);
    QVMessageListsInstallPathLists();
    QVObjectTreeInstall();
    QVTextInstall();
    QVImagesInstall();
    QVControlsInstall();
    QVNodeFactoriesInstall({ QVLibraryStatementCreate, QVLibraryFunctionCreate });
    QVPropertyInstallAdjectiveForms(QVAdjectiveFormEval);
    QVLibraryPropertiesBind();
    QVInterfaceStatePropertiesBind();
    QVInterfaceRowsBind();
    QVPaintSettingsBind();
    QVInterfaceInstallEffectsPlayer();
    QVClipboardCommandsInstall();
    QVSelectionCommandsInstall();
    QVNetworkPropertiesBind();
    QVPrintingPropertiesBind();
}
