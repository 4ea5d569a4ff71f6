// Fields and text as a layer: its start-up step.
#pragma once

// Answers the object base's request to take a selected object out of the
// selection. Calling it again changes nothing.
void QVTextInstall();
