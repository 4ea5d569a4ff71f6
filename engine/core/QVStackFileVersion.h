// The stack-file versions: every version at which the record layouts change,
// named once for the stack-file readers and writers and the object records.
#pragma once

#include <stdint.h>

// The versions a record's layout depends on, oldest first. 2700, 5500, 7000,
// 8000 and 8100 are the versions this engine writes; the older ones only
// change how records are read.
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
