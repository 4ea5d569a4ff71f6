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

// A printer over the given backend (owned from here on, destroyed with the
// printer) with a copy of the options; null when memory runs out, the
// backend then destroyed. QVCustomPrinterCreateFor makes its printers so;
// tests hand it a backend of their own.
class QVCustomPrinterBackend;
QVPrinter* QVCustomPrinterCreateWithBackend(QVCustomPrinterBackend* backend, QVArrayRef options);

// The library's path: the engine's folder and "kespdfprinter.so". A test
// may point it elsewhere, which forgets the library loaded before (the
// next printer loads it again); null restores the default.
void QVCustomPrinterSetLibraryPathForTesting(const char* path);
