// The global properties whose accessors the built-in library gives the
// table at start-up: each reads its default, a settable one reads back what
// was set (stored, snapped or fixed), and a value of the wrong kind is
// refused with its error and leaves the old value.

#include "MessageTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using namespace message_test;

namespace {

// Runs the body in a button's handler; answers "the result" it returns, or
// "error N" with the first execution error's number.
std::string RunBody(const std::string& body)
{
    MessageTree tree("on runIt\n" + body + "\nend runIt\n");
    QVExecStatus status = tree.button->Message(QVNAME("runIt"), nullptr,
        QVMessageDefaults::Change, QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    if (status != kQVExecStatusError) return ResultText();
    std::string errors = ExecutionErrors();
    QVExecutionErrors().Clear();
    return "error " + errors.substr(0, errors.find(','));
}

struct Case {
    const char* property;
    const char* initial;
    const char* set;
    const char* read;
};

// Reads the default, sets the value, reads it back and puts the default
// back, so that one case does not leak into the next.
std::string RoundTrip(const Case& test)
{
    std::string property = test.property;
    return RunBody("put the " + property + " into tOld\nset the " + property + " to \"" + test.set
        + "\"\nput the " + property + " into tNew\nset the " + property
        + " to tOld\nreturn tOld & \"/\" & tNew & \"/\" & (the " + property + " is tOld)");
}

} // namespace

TEST(QVLibraryProperties, SettableRowsReadTheirDefaultAndBackWhatWasSet)
{
    const Case kCases[] = {
        { "fileType", "ttxtTEXT", "R*chTEXT", "R*chTEXT" },
        { "serialControlString", "baud=9600 parity=N data=8 stop=1", "baud=19200 parity=E",
            "baud=19200 parity=E" },
        { "shellCommand", "cmd.exe", "/bin/sh", "/bin/sh" },
        { "hideConsoleWindows", "false", "true", "true" },
        { "dontUseQt", "true", "false", "false" },
        { "dontUseQtEffects", "true", "false", "false" },
        // The idle count is never below one.
        { "qtIdleRate", "50", "0", "1" },
        { "qtIdleRate", "50", "7", "7" },
        // Channels are one or two, sample sizes 8 or 16 bits.
        { "recordChannels", "1", "0", "1" },
        { "recordChannels", "1", "5", "2" },
        { "recordSampleSize", "8", "12", "16" },
        { "recordSampleSize", "8", "9", "16" },
        { "recordSampleSize", "8", "3", "8" },
        // Rates snap to the standard rate of their band, in kHz.
        { "recordRate", "22.05", "10", "11.025" },
        { "recordRate", "22.05", "9.5125", "8" },
        { "recordRate", "22.05", "16", "12" },
        { "recordRate", "22.05", "46.05", "44.1" },
        { "recordRate", "22.05", "100", "48" },
        // Four-character codes keep the first four characters.
        { "recordCompression", "raw ", "ima4 and more", "ima4" },
        { "recordCompression", "raw ", "ab", "ab" },
        { "recordInput", "dflt", "mic1", "mic1" },
        // Nothing records here: setting it starts nothing.
        { "recording", "false", "true", "false" },
    };
    for (const Case& test : kCases) {
        std::string expected = std::string(test.initial) + "/" + test.read + "/true";
        EXPECT_EQ(RoundTrip(test), expected) << test.property << " set to " << test.set;
    }
}

TEST(QVLibraryProperties, ValuesOfTheWrongKindAreRefusedAndTheOldValueStays)
{
    struct Refused {
        const char* property;
        const char* value;
        const char* error;
        const char* kept;
    };
    const Refused kRefused[] = {
        { "recordChannels", "70000", "error 453", "1" },
        { "qtIdleRate", "65536", "error 453", "50" },
        { "recordSampleSize", "\"many\"", "error ", "8" },
        { "recordRate", "\"fast\"", "error ", "22.05" },
        { "hideConsoleWindows", "\"perhaps\"", "error ", "false" },
        { "recording", "\"perhaps\"", "error ", "false" },
    };
    for (const Refused& test : kRefused) {
        std::string property = test.property;
        std::string outcome = RunBody("set the " + property + " to " + test.value);
        EXPECT_EQ(outcome.rfind(test.error, 0), 0u) << property << ": " << outcome;
        EXPECT_NE(outcome, "error ") << property;
        EXPECT_EQ(RunBody("return the " + property), test.kept) << property;
    }
}
