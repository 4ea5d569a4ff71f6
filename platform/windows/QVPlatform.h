// The platform layer's start-up step.
#pragma once

// Installs the platform's services (the system-services object, the
// executable's sections) and the runtime below it. The engine's entry point
// calls it before QVEngineInitialize. Calling it again changes nothing.
void QVPlatformInstall();
