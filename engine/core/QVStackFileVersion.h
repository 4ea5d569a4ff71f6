// The stack-file versions: every version at which the record layouts change,
// named once for the stack-file readers and writers and the object records.
#pragma once

#include <stdint.h>

// The versions a record's layout depends on, oldest first. A file written at
// 2700 or later takes the newest of the last five not above its version in
// its header.
enum : uint32_t {
    kQVStackFileVersion1000 = 1000,
    kQVStackFileVersion1300 = 1300,
    kQVStackFileVersion2300 = 2300,
    kQVStackFileVersion2400 = 2400,
    kQVStackFileVersion2700 = 2700,
    kQVStackFileVersion5500 = 5500,
    kQVStackFileVersion7000 = 7000,
    kQVStackFileVersion8000 = 8000,
    kQVStackFileVersion8100 = 8100,
};
