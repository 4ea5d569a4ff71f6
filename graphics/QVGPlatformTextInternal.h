// What the platform text units share inside the graphics layer.
#pragma once

#include "QVGPlatformText.h"

struct IDWriteFactory;
struct IDWriteTextFormat;

// The text service's factory, or null before start-up or when it failed.
IDWriteFactory* QVGPlatformTextGetFactory();
// A new text format for the font: its GDI font's face name, weight and style,
// from the private collection when that has the family, else the system's.
bool QVGPlatformTextCreateFormat(const QVGFont& font, IDWriteTextFormat*& r_format);
