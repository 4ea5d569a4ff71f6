// The standalone start-up: the executable carries its project as a capsule
// in its ".project" section (or, when the section says so, in the file
// "<engine path>.dat"). Start-up reads it section by section, makes the main
// stack the default stack, runs the start-up script, sends "startUp" and
// opens the main stack.
#pragma once

#include "QVProjectCapsule.h"

#include "QVBase.h"
#include "QVExecStatus.h"

#include <stdint.h>

#include <string>

class QVDispatcher;
class QVStack;

// The data of the running executable's section whose 8-byte name begins
// with the name (at most 8 characters), with its size; null when there is
// none (with the out-of-memory error pending when the executable could not
// be read for want of memory). The platform layer installs the finder at
// start-up; without one no section is found.
typedef const uint8_t* (*QVSectionFinder)(const char* name, uint32_t& r_size);
void QVStandaloneSetSectionFinder(QVSectionFinder finder);
// Through the installed finder; null without one.
const uint8_t* QVStandaloneFindSection(const char* name, uint32_t& r_size);

// What the section handler keeps across one processing.
// The start-up script is kept, not run, while the capsule is read: it runs
// only once every section, the digest included, has been read and checked.
struct QVStandaloneContext {
    bool epilogue_seen;
    QVStack* main_stack;
    bool has_startup_script { false };
    std::string startup_script {};
};

// 0 when the project started, 2 when it failed (the message is in the
// result). Called once, as the last step of start-up.
uint32_t QVStandaloneStartup(QVDispatcher& dispatcher);
// The capsule callback that start-up uses; the context is a
// QVStandaloneContext. Each failure stores its message in the result.
bool QVProjectCapsuleHandleSection(void* context, const uint8_t digest[16],
    QVCapsuleSectionType type, uint32_t length, QVByteStream* stream);
// Where reading the last stack section stopped when it was a binary stack
// that failed, as QVStackFileDescribeReadFailure gives it (after a failed
// start-up followed by where that section begins in the project); empty
// otherwise.
const std::string& QVStandaloneStackReadFailure();
// Runs the start-up script the capsule held (nothing without one) in the
// main stack. An execution error that stops it is written to the error
// output without a user interface; what stopped it is noted for the line a
// run that can do nothing more ends with.
void QVStandaloneRunStartupScript(QVStandaloneContext& context);
// Sends "startUp" to the default stack's current card; its status.
QVExecStatus QVStandaloneSendStartUp(bool relaunch_check);
