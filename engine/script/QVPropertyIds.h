// The property ids that the script engine names itself: the execution
// context's own settings and the properties that the enable family of
// statements sets. The factor table gives every other property word its id as
// a number.
#pragma once

#include <stdint.h>

enum QVPropertyId : uint32_t {
    kQVPropertyCaseSensitive = 9,
    kQVPropertyFormSensitive = 10,
    kQVPropertyCenturyCutoff = 11,
    kQVPropertyConvertOctals = 12,
    kQVPropertyItemDelimiter = 13,
    kQVPropertyColumnDelimiter = 14,
    kQVPropertyLineDelimiter = 15,
    kQVPropertyRowDelimiter = 16,
    kQVPropertyNumberFormat = 17,
    kQVPropertyWholeMatches = 18,
    kQVPropertyUseSystemDate = 19,
    kQVPropertyUseUnicode = 20,
    kQVPropertyTwelveHourTime = 44,
    kQVPropertyDisabled = 260,
    kQVPropertyHilite = 469,
};
