// The controls layer's start-up: the record tags its classes load, and the
// tools that copy their templates.

#include "QVControls.h"

#include "QVAudioClip.h"
#include "QVLayerServices.h"
#include "QVButton.h"
#include "QVEps.h"
#include "QVGraphic.h"
#include "QVPlayer.h"
#include "QVScrollbar.h"
#include "QVVideoClip.h"
#include "QVWidget.h"

#include "QVField.h"

#include "QVControlClasses.h"
#include "QVOpaqueControl.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVGlobals.h"

#include <new>

namespace {

// Makes the control classes known to the rest of the engine: a maker function for each record tag,
// so that a loader can build the right object, and a tool hook that clones templates.
// QVControlsInstall registers the makers and then adds to the service tables by reading the
// current one, changing an entry and installing it again. The makers return null when memory runs
// out.
QVControl* NewButton()
{
    return new (std::nothrow) QVButton;
}

QVControl* NewGraphic()
{
    return new (std::nothrow) QVGraphic;
}

QVControl* NewEps()
{
    return new (std::nothrow) QVEps;
}

QVControl* NewWidget()
{
    return new (std::nothrow) QVWidget;
}

QVControl* NewScrollbar()
{
    return new (std::nothrow) QVScrollbar;
}

QVControl* NewPlayer()
{
    return new (std::nothrow) QVPlayer;
}

QVObject* NewAudioClip()
{
    return new (std::nothrow) QVAudioClip;
}

QVObject* NewVideoClip()
{
    return new (std::nothrow) QVVideoClip;
}

// The tools that make a control from a template, one entry a tool.
struct ToolTemplate {
    uint32_t tool;
    QVObject* QVTemplateObjects::*slot;
};
// A tool with an entry here is not passed on to the earlier maker, even when its template is
// missing.
constexpr ToolTemplate kToolTemplates[] = {
    { 4, &QVTemplateObjects::button },
    { 9, &QVTemplateObjects::graphic },
    { 21, &QVTemplateObjects::scrollbar },
    { 22, &QVTemplateObjects::player },
    { 8, &QVTemplateObjects::field },
};

// The maker that was installed before this layer's; it is asked about tools the table does not
// list, and null means there was none.
QVControl* (*s_previousMaker)(uint32_t, QVStack&) = nullptr;

// A copy of the tool's template with a new id of the stack, owned by it.
QVControl* MakeFromTemplate(uint32_t tool, QVStack& stack)
{
    // Tool 4 clones the button template, for example. A missing template or a failed clone gives
    // null, so the caller must test the result.
    for (const ToolTemplate& entry : kToolTemplates) {
        if (entry.tool != tool) continue;
        auto* original = static_cast<QVControl*>(g_templates.*entry.slot);
        if (original == nullptr) return nullptr;
        QVControl* copy = original->Clone();
        if (copy == nullptr) return nullptr;
        copy->SetIdValue(stack.NewObjectId());
        copy->SetParent(&stack);
        return copy;
    }
    return s_previousMaker != nullptr ? s_previousMaker(tool, stack) : nullptr;
}

} // namespace

void QVControlsInstall()
{
    QVControlClassRegister(kQVRecordTagButton, NewButton);
    QVControlClassRegister(kQVRecordTagGraphic, NewGraphic);
    QVControlClassRegister(kQVRecordTagEps, NewEps);
    QVControlClassRegister(kQVRecordTagWidget, NewWidget);
    QVControlClassRegister(kQVRecordTagScrollbar, NewScrollbar);
    QVControlClassRegister(kQVRecordTagPlayer, NewPlayer);
    QVClipClassRegister(kQVRecordTagAudioClip, NewAudioClip);
    QVClipClassRegister(kQVRecordTagVideoClip, NewVideoClip);
    QVScrollbarInstallServices();
    QVPlayerInstallServices();
    // The table is read, changed and put back whole, which keeps the entries other layers have
    // set.
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    tree.start_effect_sound = QVAudioStartEffectSound;
    QVObjectTreeServicesInstall(tree);
    QVButtonInstallServices();
    QVButtonInstallTextServices();
    QVSelectionServices selection = QVSelectionServicesGet();
    // Without this test a second call would save MakeFromTemplate as its own predecessor, and an
    // unlisted tool would then make it call itself without end.
    if (selection.make_from_template != MakeFromTemplate) {
        s_previousMaker = selection.make_from_template;
        selection.make_from_template = MakeFromTemplate;
        QVSelectionServicesInstall(selection);
    }
}

// The objects come straight from their constructors, without the id and parent that
// MakeFromTemplate gives its copies. Null has two meanings here, an unknown type or no memory, and
// the caller cannot tell them apart.
QVObject* QVControlsMakeTemplate(uint32_t type)
{
    if (type == kQVObjectTypeButton) return new (std::nothrow) QVButton;
    if (type == kQVObjectTypeGraphic) return new (std::nothrow) QVGraphic;
    if (type == kQVObjectTypeEps) return new (std::nothrow) QVEps;
    if (type == kQVObjectTypeScrollbar) return new (std::nothrow) QVScrollbar;
    if (type == kQVObjectTypeField) return new (std::nothrow) QVField;
    if (type == kQVObjectTypeAudioClip) {
        // The template carries the system's loudness and says sound can play.
        auto* clip = new (std::nothrow) QVAudioClip;
        if (clip != nullptr) clip->InitTemplate();
        return clip;
    }
    if (type == kQVObjectTypeVideoClip) return new (std::nothrow) QVVideoClip;
    if (type == kQVObjectTypeWidget) return new (std::nothrow) QVWidget;
    if (type == kQVObjectTypePlayer) return new (std::nothrow) QVPlayer;
    return nullptr;
}
