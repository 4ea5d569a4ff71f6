// Images as a layer: its start-up step.
#pragma once

// Answers the object base's pattern requests from the pattern cache.
// Calling it again changes nothing.
void QVImagesInstall();
