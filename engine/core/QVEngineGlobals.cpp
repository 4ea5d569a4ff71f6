// Storage of the engine-wide flags and counters.

#include "QVEngineGlobals.h"

uint8_t QVExitToTopFlag = 0;
uint8_t QVExplicitVariablesFlag = 0;
int32_t QVSpeculativeParseCount = 0;
