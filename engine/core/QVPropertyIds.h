// The property ids that the engine names itself: the execution context's own
// settings, the properties that the enable family of statements sets, and
// those the object base treats apart. The factor table gives every other property word its id as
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
    kQVPropertyCustomPropertySet = 362,
    kQVPropertyHilite = 469,
};
