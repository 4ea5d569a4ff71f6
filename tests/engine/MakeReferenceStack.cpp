// Writes the binary stack of the "object-references" script case: a main
// stack "x" whose script is read from a file, with two cards, nested groups
// and a substack, so that a packed run resolves references into a stack
// that was read from its bytes.
//
//     make_reference_stack <script file> <output stack file>
//
// Card 1 "first" (1002) shows the group "local" (1004) holding "leaf"
// (1005); card 2 "second" (1003) shows the group "g" (1006) holding "inner"
// (1007), which holds "deep" (1008, at 20,30 sized 40 by 50); "g" has a
// default drop shadow and the layer mode "dynamic", which its record keeps
// after the effects. The substack "sub" has one card.

#include "QVBitmapEffects.h"
#include "QVCard.h"
#include "QVGroup.h"
#include "QVStack.h"
#include "QVStackFile.h"

#include "QVDeletedObjectPool.h"
#include "QVEngineUtil.h"
#include "QVGlobals.h"
#include "QVPlatform.h"
#include "QVPredefinedNames.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

QVCard* AddCard(QVStack& stack, const char* name)
{
    auto* card = new QVCard;
    card->SetIdValue(stack.NewObjectId());
    card->SetNameFromCString(name);
    card->SetParent(&stack);
    stack.AppendCard(card);
    return card;
}

QVGroup* MakeGroup(QVStack& stack, const char* name, QVObject* parent)
{
    auto* group = new QVGroup;
    group->SetIdValue(stack.NewObjectId());
    group->SetNameFromCString(name);
    group->SetParent(parent);
    return group;
}

void Nest(QVGroup& child, QVGroup& parent)
{
    child.SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    child.AppendTo(parent.ChildrenRing());
}

bool Write(const char* script_path, const char* output_path)
{
    std::ifstream file(script_path, std::ios::binary);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();

    auto* stack = new QVStack;
    stack->SetNameFromCString("x");
    QVStringRef script = nullptr;
    if (!QVStringCreateWithCString(text.str().c_str(), &script)) return false;
    stack->SetScriptValue(script);
    QVValueRelease(script);
    stack->SetRectValue({ 0, 0, 400, 300 });

    QVCard* first = AddCard(*stack, "first");
    QVCard* second = AddCard(*stack, "second");

    QVGroup* local = MakeGroup(*stack, "local", stack);
    local->SetFlagOn(kQVGroupFlagNoBackgroundBehavior);
    QVGroup* leaf = MakeGroup(*stack, "leaf", local);
    Nest(*leaf, *local);
    stack->AddControl(local);
    first->AppendReference(local->GetId());

    QVGroup* g = MakeGroup(*stack, "g", stack);
    if (!QVBitmapEffectsPut(g->BitmapEffectsHolder(), kQVBitmapEffectDropShadow,
            QVBitmapEffectMakeDefault(kQVBitmapEffectDropShadow)))
        return false;
    g->SetLayerModeValue(1);
    QVGroup* inner = MakeGroup(*stack, "inner", g);
    Nest(*inner, *g);
    QVGroup* deep = MakeGroup(*stack, "deep", inner);
    deep->SetRectValue({ 20, 30, 40, 50 });
    Nest(*deep, *inner);
    stack->AddControl(g);
    second->AppendReference(g->GetId());

    auto* substack = new QVStack;
    substack->SetNameFromCString("sub");
    substack->SetParent(stack);
    AddCard(*substack, "subcard");
    stack->AppendSubstack(substack);

    QVStringRef path = nullptr;
    if (!QVStringCreateWithCString(output_path, &path)) return false;
    QVStreamStatus status = QVStackFileWrite(stack, path, 8100);
    QVValueRelease(path);
    stack->ScheduleDeletion();
    QVDeletedObjectPoolDrain();
    return status == kQVStreamStatusNormal;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: make_reference_stack <script file> <output stack file>\n");
        return 2;
    }
    QVPlatformInstall();
    if (!QVFoundationInitialize() || !QVSInitialize() || !QVNamesInitialize()
        || !QVGlobalsInitializeDefaults())
        return 1;
    QVUtilInitialize();
    if (!QVDeletedObjectPoolsInitialize()) return 1;
    QVServicesCreate();
    bool written = Write(argv[1], argv[2]);
    if (!written) fprintf(stderr, "make_reference_stack: could not write %s\n", argv[2]);
    QVDeletedObjectPoolsFinalize();
    return written ? 0 : 1;
}
