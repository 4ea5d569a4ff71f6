// The runtime as a layer: its start-up step.
#pragma once

// Puts the screen's pending messages on the "object forgotten" list and the
// event queue on the list told when a stack is destroyed, answers the layers
// below for the dispatcher's stack search, and installs the built-in library
// below it. Calling it again changes nothing.
void QVRuntimeInstall();
