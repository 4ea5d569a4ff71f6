// The printing operations that the print statements call, and the printing
// property rows. Each takes the execution context first and works on the
// current printer.
#pragma once

#include "QVExecValue.h"
#include "QVValue.h"

#include <stdint.h>

class QVExecContext;
class QVObject;

// The property rows' accessors, bound once at start-up.
void QVPrintingPropertiesBind();

// What makes the document printer of "open printing to pdf" with the
// statement's options (a new, uninitialised printer, or null); the platform
// installs it. Without one, or when it makes none, the device is unknown.
class QVPrinter;
using QVDocumentPrinterFactory = QVPrinter* (*)(QVArrayRef options);
void QVPrintingSetDocumentPrinterFactory(QVDocumentPrinterFactory factory);

void QVPrintingExecOpenPrinting(QVExecContext& context);
void QVPrintingExecOpenPrintingWithDialog(QVExecContext& context, bool as_sheet);
// Only "pdf" names a device; the options array may be null.
void QVPrintingExecOpenPrintingToDevice(
    QVExecContext& context, QVStringRef device, QVStringRef path, QVArrayRef options);
void QVPrintingExecClosePrinting(QVExecContext& context);
void QVPrintingExecCancelPrinting(QVExecContext& context);
void QVPrintingExecResetPrinting(QVExecContext& context);

void QVPrintingExecPrintBreak(QVExecContext& context);
// A null stack is the default stack; a null card the default stack's
// current card. The from-to forms print the rectangle from the first point
// to the second of each card.
void QVPrintingExecPrintAllCards(QVExecContext& context, QVObject* stack, bool marked);
void QVPrintingExecPrintRectOfAllCards(
    QVExecContext& context, QVObject* stack, bool marked, QVExecPoint from, QVExecPoint to);
void QVPrintingExecPrintSomeCards(QVExecContext& context, int32_t count);
void QVPrintingExecPrintRectOfSomeCards(
    QVExecContext& context, int32_t count, QVExecPoint from, QVExecPoint to);
void QVPrintingExecPrintCard(QVExecContext& context, QVObject* card);
void QVPrintingExecPrintRectOfCard(
    QVExecContext& context, QVObject* card, QVExecPoint from, QVExecPoint to);
void QVPrintingExecPrintCardIntoRect(
    QVExecContext& context, QVObject* card, const QVExecRectangle& destination);
void QVPrintingExecPrintRectOfCardIntoRect(QVExecContext& context, QVObject* card, QVExecPoint from,
    QVExecPoint to, const QVExecRectangle& destination);
void QVPrintingExecPrintAnchor(QVExecContext& context, QVStringRef name, QVExecPoint point);
// Kind 0 unspecified, 1 an anchor, 2 a URL.
void QVPrintingExecPrintLink(
    QVExecContext& context, int32_t kind, QVStringRef target, const QVExecRectangle& area);
// A null point is the top-left corner.
void QVPrintingExecPrintBookmark(QVExecContext& context, QVStringRef title,
    const QVExecPoint* point, uint32_t level, bool closed);
// The title as UTF-16 data.
void QVPrintingExecPrintUnicodeBookmark(
    QVExecContext& context, QVDataRef title, const QVExecPoint* point, uint32_t level, bool closed);

// "answer printer" and "answer page setup": the answer in "it", "Cancel" in
// the result when it is not empty.
void QVPrintingExecAnswerPrinter(QVExecContext& context, bool as_sheet);
void QVPrintingExecAnswerPageSetup(QVExecContext& context, bool as_sheet);
