// Queries over the (empty) hook registry.

#include "QVHooks.h"

bool QVHookRecognizesHandler(QVNameRef name)
{
    // FIXME: the registry itself (QVHookRegister and the kind-0 tables) comes
    // with the rest of the engine's global state; until then no hook exists.
    (void)name;
    return false;
}
