// The document printer that writes a PDF file: each printed area is drawn
// into a raster of the area's size and placed on the page; anchors, links
// and bookmarks become the file's destinations, links and outline.
#pragma once

class QVPrinter;

// A new document printer, not yet initialised; null when memory runs out.
QVPrinter* QVPdfPrinterCreate();
