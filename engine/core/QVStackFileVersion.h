// The stack-file versions: every version at which the record layouts change,
// named once for the stack-file readers and writers and the object records.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The versions a record's layout depends on, oldest first. A file written at
// 2700 or later takes the newest of the last five not above its version in
// its header.
enum : uint32_t {
    kQVStackFileVersion1000 = 1000,
    kQVStackFileVersion1300 = 1300,
    kQVStackFileVersion1400 = 1400,
    kQVStackFileVersion2300 = 2300,
    kQVStackFileVersion2400 = 2400,
    kQVStackFileVersion2700 = 2700,
    kQVStackFileVersion5500 = 5500,
    kQVStackFileVersion7000 = 7000,
    kQVStackFileVersion8000 = 8000,
    kQVStackFileVersion8100 = 8100,
};

// The versions a script may name ("7.0", "5.5.1"): 2400 to 8098, and 8100.
constexpr uint32_t kQVStackFileVersionNamedLowest = kQVStackFileVersion2400;
constexpr uint32_t kQVStackFileVersionNamedBelowNewest = 8098;

// A version text: two or three numbers joined by dots, read as major × 1000
// + minor × 100 + patch × 10; false for fewer numbers or a version outside
// those a script may name.
bool QVStackFileVersionParse(QVStringRef text, uint32_t& r_version);
// "major.minor", or "major.minor.patch" when the patch is not 0; false when
// memory ran out.
bool QVStackFileVersionFormat(uint32_t version, QVStringRef& r_text);
