// What the scripts ask of the screen: its visual class by name and its
// vendor. Each takes the running context first and gives a new name.
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

// "StaticGray", "GrayScale", "StaticColor", "PseudoColor", "TrueColor" or
// "DirectColor" for the screen's visual classes 0 to 5; any other class
// leaves the name unset.
void QVInterfaceEvalScreenType(QVExecContext& context, QVNameRef& r_type);
// The screen's vendor name (its display's name).
void QVInterfaceEvalScreenVendor(QVExecContext& context, QVNameRef& r_vendor);
