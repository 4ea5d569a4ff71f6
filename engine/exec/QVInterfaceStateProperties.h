// The interface's engine-wide state as global properties: the default stack,
// the default menu bar, the card history, and the cursor and error-dialog
// locks. The library gives their rows of the global property table their
// accessors at start-up.
#pragma once

// Binds every such row once, however often it is called.
void QVInterfaceStatePropertiesBind();
