// Images as a layer: its start-up step.
#pragma once

// Makes images the class of record tag 14 and answers the object base's
// pattern requests from the pattern cache.
// Calling it again changes nothing.
void QVImagesInstall();
