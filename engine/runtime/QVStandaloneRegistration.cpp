// Makes the project capsule the engine executable's standalone start-up.
// This unit is part of the executable itself (not of a library), so the
// registration always runs before main; tests that start the engine without
// it open nothing.
#include "QVEngineStartup.h"
#include "QVStandaloneStartup.h"

namespace {

const bool s_registered = [] {
    QVEngineSetStandaloneStartup(QVStandaloneStartup);
    return true;
}();

} // namespace
