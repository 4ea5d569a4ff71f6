// The printer of "open printing to pdf": a printer that replays each printed
// area as calls on a backend object from a drawing library loaded at run
// time from beside the engine (kespdfprinter.so), with the job's options.
#pragma once

#include "QVBase.h"

class QVPrinter;

// A new printer over a new backend of the library, keeping a copy of the
// options (string or name values under string keys), not yet initialised;
// null when the library, its entry point or a backend cannot be had. The
// library is loaded once and stays loaded.
QVPrinter* QVCustomPrinterCreateFor(QVArrayRef options);

// The library's path: the engine's folder and "kespdfprinter.so". A test
// may point it elsewhere before the first load; null restores the default.
void QVCustomPrinterSetLibraryPathForTesting(const char* path);
