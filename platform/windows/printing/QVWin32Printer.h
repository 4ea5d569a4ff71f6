// The system printer of the Windows screen: the spooler's printers, their
// settings records kept in the printer-settings data scripts store, and
// jobs drawn through a printer device context.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

class QVPrinter;

// A new system printer with no printer chosen yet; null when memory runs out.
QVPrinter* QVWin32PrinterCreate();
// The spooler's printer names, one a line, in its order; false when the
// list cannot be made.
bool QVWin32ListPrinters(std::string& r_list);

// The printer-settings data: "QDCT", its length and Adler-32, then the
// settings record ("W32A") and the printer name ("NMEA"). Empty for an
// empty name or no record.
std::string QVWin32PrinterEncodeSettings(
    const std::string& name, const void* record, size_t length);
// Unpacks data the encoder wrote: false for anything the checks reject, and
// for a record whose length is not its own size plus its driver bytes.
bool QVWin32PrinterDecodeSettings(
    const void* data, size_t size, std::string& r_name, std::vector<uint8_t>& r_record);

// A dash array (lengths from the offset on) as the pen's style entries,
// whose first entry is drawn: empty when the lengths add up to nothing, so
// that the line is solid.
std::vector<uint32_t> QVWin32PrintDashPattern(
    uint16_t offset, const uint8_t* lengths, uint16_t count);
