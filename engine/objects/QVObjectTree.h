// The object tree as a layer: its start-up step.
#pragma once

// Fills the object base's object-tree interface with the stack's answers
// (ids, card and control lookups, the id cache, file names, behaviour marks,
// script access) and the control's layer mode, after installing the script
// engine below it. Calling it again changes nothing.
void QVObjectTreeInstall();
