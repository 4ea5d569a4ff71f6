// Images as a layer: its start-up step.
#pragma once

#include <stdint.h>

// Makes images the class of record tag 14 and answers the object base's
// pattern requests from the pattern cache.
// Calling it again changes nothing.
void QVImagesInstall();

class QVObject;

// The built-in brush image of the id (101 to 136), made with the others
// on first use; null for any other id. They are found after the open
// stacks' images.
QVObject* QVImageFindBuiltInImage(uint32_t id);
// Deletes the built-in images (they are made again when next asked for).
void QVImageBuiltInImagesFinalize();
