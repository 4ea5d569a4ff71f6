// The libFuzzer target of multimedia command strings: arbitrary text sent as
// commands to a device opened once on a short WAVE file written here. Opening
// further devices is left out (an arbitrary name would be any file of the
// machine); every other verb, with its numbers and keywords, is run, and the
// device must answer its length afterwards.
#include "QVTestMediaFiles.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool OpenOnce()
{
    static const bool opened = [] {
        setenv("QV_WIN32_AUDIO_SINK", "null", 1);
        const std::string path = "/tmp/qv-command-strings-fuzz.wav";
        std::ofstream(path, std::ios::binary) << qvtest::WaveOf(std::vector<int16_t>(441 * 2, 5));
        const std::u16string command = u"open \"" + std::u16string(path.begin(), path.end())
            + u"\" alias fuzz";
        return mciSendStringW(command.c_str(), nullptr, 0, nullptr) == 0;
    }();
    return opened;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!OpenOnce()) std::abort();
    std::u16string command;
    for (size_t i = 0; i + 1 < size; i += 2)
        command.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    size_t start = command.find_first_not_of(u" \t\r\n\v\f");
    std::u16string verb = start == std::u16string::npos ? u"" : command.substr(start, 4);
    for (char16_t& c : verb)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (verb == u"open" || verb == u"clos") return 0;
    char16_t reply[32];
    const MCIERROR error = mciSendStringW(command.c_str(), reply, 32, nullptr);
    char16_t text[128];
    if (error != 0 && !mciGetErrorStringW(error, text, 128)) std::abort();
    if (mciSendStringW(u"status fuzz length", reply, 32, nullptr) != 0) std::abort();
    mciSendStringW(u"stop fuzz", nullptr, 0, nullptr);
    return 0;
}
