// Interface operations whose work belongs to subsystems still to come: the
// selected button of a family (the controls' radio families) and the import
// of EPS files and of stacks of the older format (the importer). Each checks
// what it can and then ends with its error, so that scripts see the failure
// they will see for a file or object the finished operation refuses.
#pragma once

#include "QVErrorNumbers.h"
#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

class QVObject;

// "selectedbutton"(family) on the current card, of the background part
// when the flag is set.
//
// FIXME: cards have no radio families yet; the answer is error 527.
void QVInterfaceEvalSelectedButton(
    QVExecContext& context, bool background, int32_t family, QVStringRef& r_button);
// "selectedbutton"(family, object): the object is a card or a stack.
//
// FIXME: as above, error 527 for every object.
void QVInterfaceEvalSelectedButtonOf(QVExecContext& context, bool background, int32_t family,
    QVObject* object, uint32_t part, QVStringRef& r_button);

// "import" "eps" and "import" "stack" path: the disk category must allow it
// (error 679).
//
// FIXME: the importer does not exist yet; every file is error 263.
void QVInterfaceExecImportEps(QVExecContext& context, QVStringRef path);
void QVInterfaceExecImportStack(QVExecContext& context, QVStringRef path);
