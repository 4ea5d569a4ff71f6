// The system's clipboard formats and the engine's type strings: one table of
// the standard formats and the names the engine registers (PNG, HTML, its
// private formats ...), looked up caselessly by type and exactly by id.
// Registered ids are kept in the table for the life of the process, so only
// type strings outside it are registered again on each call.
#pragma once

#include "QVBase.h"

#include <objidl.h>

#include <stdint.h>

#include <string>

// The rows that have a known kind (the engine's representation index).
constexpr uint32_t kQVWin32ClipboardKindCount = 21;

// The format of a type string (UTF-8): the table's row that matches it
// caselessly, registered on first use, else the name registered as it is; 0
// for no string, an empty one, or a failed registration.
UINT QVWin32ClipboardFormatFromType(const char* type);
// The type string of a format: the table's, else the registered name, else
// the number in decimal; false (and an empty string) for format 0.
bool QVWin32ClipboardTypeFromFormat(UINT format, std::string& r_type);
// The type string of a kind (rows 0 to 20), or null for an empty row or an
// index outside them.
const char* QVWin32ClipboardTypeForKind(uint32_t kind);
