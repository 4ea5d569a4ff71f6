// The control classes above the fields and images: buttons, graphics, EPS
// objects and scrollbars (and, as they land, players).
#pragma once

#include <stdint.h>

class QVObject;

// Registers the classes' record tags with the object tree's constructor
// table, and the tools that make them from their templates.
void QVControlsInstall();

// A fresh template object of the type (an object type code) with the
// class's defaults; null for a type this layer has no class of, or when
// memory runs out.
QVObject* QVControlsMakeTemplate(uint32_t type);
