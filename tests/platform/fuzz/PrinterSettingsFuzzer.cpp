// libFuzzer target of printer-settings data: arbitrary bytes read as the
// "QDCT" dictionary with its settings record and printer name. Data that
// is accepted must hold a record exactly its own length, and must read
// back the same after it is written again.

#include "QVWin32Printer.h"

#include <winspool.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string name;
    std::vector<uint8_t> record;
    if (!QVWin32PrinterDecodeSettings(data, size, name, record)) {
        if (!name.empty() || !record.empty()) abort();
        return 0;
    }
    if (name.empty() || record.size() < sizeof(DEVMODEW)) abort();
    const auto* mode = reinterpret_cast<const DEVMODEW*>(record.data());
    if (record.size() != size_t(mode->dmSize) + mode->dmDriverExtra) abort();
    const std::string again = QVWin32PrinterEncodeSettings(name, record.data(), record.size());
    std::string read_name;
    std::vector<uint8_t> read_record;
    if (!QVWin32PrinterDecodeSettings(again.data(), again.size(), read_name, read_record)
        || read_name != name || read_record != record)
        abort();
    return 0;
}
