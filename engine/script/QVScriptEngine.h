// The script engine as a layer: its start-up step.
#pragma once

// Fills the object base's script-engine interface (handler-list deletion,
// execution errors, the end of a run, behaviours' variables) and puts the
// debugger on the "object forgotten" list, so that a gone object's
// breakpoints go with it. Calling it again changes nothing.
void QVScriptEngineInstall();
