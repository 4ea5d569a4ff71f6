// Multimedia command strings over the media graph. Devices are opened from
// files (or URLs) by name, optionally under an alias, and kept per process:
//   open NAME [type TYPE] [alias ALIAS] [wait] [shareable]
//   play DEVICE [from TIME] [to TIME] [wait]     pause, resume, stop DEVICE
//   seek DEVICE to TIME|start|end                close DEVICE|all
//   status DEVICE length|position|mode|ready     set DEVICE time format ms
// Times are milliseconds, the only time format. "play ... wait" waits for the
// end, bounded by the time left to play and a margin. Names with spaces are
// quoted with double quotes; file names take the system's drive forms. Other
// commands answer "unsupported function".
#include "DSGraph.h"

#include "Win32Internal.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One open device. Erasing its map entry also destroys the graph, because the entry owns it. The
// two flags are kept here rather than read from the graph, so the end of a stream shows in them
// only after Update has run.
struct Device {
    std::unique_ptr<qvds::Graph> graph;
    bool playing = false;
    bool paused = false; // by "pause": a stop, a seek or the end is "stopped"
};

// Taken once, in mciSendStringW, for the whole of a command; the functions here that touch the
// devices rely on it and don't lock again. A "play ... wait" keeps it until the wait is over, so
// commands from other threads queue behind it.
std::mutex s_lock;
// Keys are lower-cased aliases, so each lookup has to pass its word through Lower first.
std::map<std::string, Device>& Devices()
{
    static std::map<std::string, Device> devices;
    return devices;
}

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values, which bytes outside ASCII can be in a plain
    // char; hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The command's words; a double-quoted run is one word.
std::vector<std::string> Words(const std::string& command)
{
    // For example, open "a b.wav" alias x gives four words: open, a b.wav, alias and x. A quote
    // counts only where a word starts; inside an unquoted word it is an ordinary character.
    std::vector<std::string> words;
    size_t at = 0;
    while (at < command.size()) {
        if (std::isspace(static_cast<unsigned char>(command[at]))) {
            ++at;
            continue;
        }
        if (command[at] == '"') {
            const size_t end = command.find('"', at + 1);
            // Without a closing quote the word runs to the end of the command, since substr takes
            // a count of npos as "the rest".
            words.push_back(command.substr(at + 1, end == std::string::npos ? end : end - at - 1));
            at = end == std::string::npos ? command.size() : end + 1;
            continue;
        }
        size_t end = at;
        while (end < command.size() && !std::isspace(static_cast<unsigned char>(command[end]))) ++end;
        words.push_back(command.substr(at, end - at));
        at = end;
    }
    return words;
}

// True when the whole text fitted. A reply that is too long is still written, cut and terminated:
// "12345" with a size of 4 leaves "123" and returns false.
bool Copy(const std::string& text, LPWSTR reply, UINT size)
{
    // Without a buffer only an empty text counts as fitting, so commands that answer nothing
    // succeed with a null reply.
    if (reply == nullptr || size == 0) return text.empty();
    // Replies are ASCII: numbers and mode words.
    const size_t count = std::min<size_t>(text.size(), size - 1);
    for (size_t i = 0; i < count; ++i) reply[i] = static_cast<char16_t>(text[i]);
    reply[count] = 0;
    return count == text.size();
}

// A time in milliseconds as 100 ns units; false when it is not a number.
bool TimeOf(const std::string& word, int64_t& r_time)
{
    // Twelve digits at most keep std::stoll from throwing and the product below inside 64 bits
    // (just under 10^16). A sign is not a digit, so negative times fail here too.
    if (word.empty() || word.size() > 12
        || !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    r_time = std::stoll(word) * 10000;
    return true;
}

// Picks up the end of the stream since the last command.
void Update(Device& device)
{
    // Drains all waiting events, since an end may sit behind others. Run calls this before acting
    // on a device, and the wait loop in Play depends on it to see the end.
    int32_t code = 0;
    while (device.graph->NextEvent(code))
        if (code >= qvds::kEventComplete && code <= qvds::kEventErrorAbort) {
            device.playing = false;
            device.paused = false;
        }
}

MCIERROR Open(const std::vector<std::string>& words)
{
    if (words.size() < 2) return MCIERR_MISSING_PARAMETER;
    // Without an alias the name itself, lower-cased, is what later commands must use.
    std::string alias = Lower(words[1]);
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string word = Lower(words[i]);
        // The value after "type" is skipped without being used. Either keyword as the last word
        // has no value and falls through to the unrecognized answer.
        if ((word == "alias" || word == "type") && i + 1 < words.size()) {
            if (word == "alias") alias = Lower(words[i + 1]);
            ++i;
        } else if (word != "wait" && word != "shareable") {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    if (Devices().count(alias) != 0) return MCIERR_DUPLICATE_ALIAS;
    // A file is named as the system names it (drives, backslashes); a URL as
    // it is.
    const std::string name = words[1].find("://") != std::string::npos
        ? words[1]
        : win32::PosixPath(win32::Utf8ToUtf16(words[1].data(), words[1].size()).c_str());
    std::string error;
    qvds::Graph* graph = qvds::Graph::Build(name, error);
    if (graph == nullptr) return MCIERR_FILE_NOT_FOUND;
    // The entry is made only once the graph exists, so a failed open leaves no device behind.
    Devices()[alias].graph.reset(graph);
    return 0;
}

MCIERROR Play(Device& device, const std::vector<std::string>& words)
{
    // -1 stands for "not given"; TimeOf never yields a negative number, so the two can't be
    // confused.
    int64_t from = -1;
    int64_t to = -1;
    bool wait = false;
    for (size_t i = 2; i < words.size(); ++i) {
        const std::string word = Lower(words[i]);
        if (word == "wait") {
            wait = true;
        } else if (word == "from" || word == "to") {
            int64_t time = 0;
            if (i + 1 >= words.size()) return MCIERR_MISSING_PARAMETER;
            if (!TimeOf(words[++i], time)) return MCIERR_BAD_INTEGER;
            (word == "from" ? from : to) = time;
        } else {
            return MCIERR_UNRECOGNIZED_KEYWORD;
        }
    }
    int64_t duration = 0;
    device.graph->Duration(duration);
    // An absent "from" or "to" passes these checks. With a length of 3 s (30000000 units), "from
    // 4000" becomes 40000000 and is refused.
    if (from > duration || (to >= 0 && to > duration) || (to >= 0 && from >= 0 && to < from))
        return MCIERR_OUTOFRANGE;
    int64_t position = 0;
    // A plain "play" on a device already at its end starts over from the beginning.
    if (from < 0 && device.graph->Position(position) && position >= duration) from = 0;
    if (!device.graph->SetPositions(from, true, to)) return MCIERR_OUTOFRANGE;
    if (!device.graph->Run()) return MCIERR_HARDWARE;
    device.playing = true;
    device.paused = false;
    if (!wait) return 0;
    // Bounded: what is left to play, at the rate, and five seconds more.
    device.graph->Position(position);
    // With 5 s as the end and 2 s as the position, 30000000 / 10000 + 5000 allows 8000 ms.
    const int64_t end = to >= 0 ? to : duration;
    const auto limit = std::chrono::steady_clock::now()
        + std::chrono::milliseconds((end - position) / 10000 + 5000);
    while (device.playing && std::chrono::steady_clock::now() < limit) {
        Update(device);
        if (device.playing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The time ran out before an end was seen: the graph is paused, and the mode becomes
    // "stopped".
    if (device.playing) {
        device.graph->Pause();
        device.playing = false;
        return MCIERR_HARDWARE;
    }
    return 0;
}

MCIERROR Status(Device& device, const std::vector<std::string>& words, std::string& r_reply)
{
    if (words.size() < 3) return MCIERR_MISSING_PARAMETER;
    const std::string item = Lower(words[2]);
    int64_t time = 0;
    if (item == "length") {
        // An unknown length is an error, whereas an unknown position is answered as 0.
        if (!device.graph->Duration(time)) return MCIERR_HARDWARE;
        r_reply = std::to_string(time / 10000);
    } else if (item == "position") {
        if (!device.graph->Position(time)) time = 0;
        r_reply = std::to_string(time / 10000);
    } else if (item == "mode") {
        r_reply = device.playing ? "playing" : device.paused ? "paused" : "stopped";
    } else if (item == "ready") {
        r_reply = "true";
    } else {
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    return 0;
}

MCIERROR Run(const std::vector<std::string>& words, std::string& r_reply)
{
    if (words.empty()) return MCIERR_MISSING_COMMAND_STRING;
    const std::string verb = Lower(words[0]);
    if (verb == "open") return Open(words);
    // Handled before the device lookup, because "all" names no single device.
    if (verb == "close" && words.size() >= 2 && Lower(words[1]) == "all") {
        Devices().clear();
        return 0;
    }
    static const char* const kVerbs[] = { "close", "play", "pause", "resume", "stop", "seek",
        "status", "set" };
    // An unknown verb is refused before the device name is looked at, so it gets the same answer
    // with or without one.
    if (std::find_if(std::begin(kVerbs), std::end(kVerbs),
            [&](const char* known) { return verb == known; })
        == std::end(kVerbs))
        return MCIERR_UNSUPPORTED_FUNCTION;
    if (words.size() < 2) return MCIERR_MISSING_DEVICE_NAME;
    auto found = Devices().find(Lower(words[1]));
    if (found == Devices().end()) return MCIERR_INVALID_DEVICE_NAME;
    Device& device = found->second;
    Update(device);
    if (verb == "close") {
        // This ends the life of what the device reference points to, so nothing may use it
        // afterwards.
        Devices().erase(found);
        return 0;
    }
    if (verb == "play") return Play(device, words);
    if (verb == "resume") {
        if (!device.graph->Run()) return MCIERR_HARDWARE;
        device.playing = true;
        device.paused = false;
        return 0;
    }
    if (verb == "pause" || verb == "stop") {
        if (!device.graph->Pause()) return MCIERR_HARDWARE;
        device.playing = false;
        // Pause and stop do the same to the graph and differ only in the mode reported later; stop
        // does not rewind.
        device.paused = verb == "pause";
        return 0;
    }
    if (verb == "seek") {
        if (words.size() < 4 || Lower(words[2]) != "to") return MCIERR_MISSING_PARAMETER;
        const std::string where = Lower(words[3]);
        int64_t time = 0;
        int64_t duration = 0;
        device.graph->Duration(duration);
        // "start" needs no branch of its own, as time is already 0.
        if (where == "end")
            time = duration;
        else if (where != "start" && !TimeOf(where, time))
            return MCIERR_BAD_INTEGER;
        if (time > duration) return MCIERR_OUTOFRANGE;
        if (!device.graph->Pause() || !device.graph->SetPositions(time)) return MCIERR_HARDWARE;
        device.playing = false;
        device.paused = false;
        return 0;
    }
    if (verb == "status") return Status(device, words, r_reply);
    // "set": only the one time format.
    if (words.size() >= 5 && Lower(words[2]) == "time" && Lower(words[3]) == "format") {
        // Nothing is stored: the command only confirms the format in use.
        const std::string format = Lower(words[4]);
        return format == "ms" || format == "milliseconds" ? 0 : MCIERR_UNSUPPORTED_FUNCTION;
    }
    return MCIERR_UNSUPPORTED_FUNCTION;
}

// mciGetErrorStringW searches these rows; a code without one makes it return FALSE.
const struct {
    MCIERROR error;
    const char16_t* text;
} kErrorTexts[] = {
    { MCIERR_UNSUPPORTED_FUNCTION, u"the command is not supported here" },
    { MCIERR_MISSING_COMMAND_STRING, u"there is no command" },
    { MCIERR_MISSING_DEVICE_NAME, u"the command names no device" },
    { MCIERR_INVALID_DEVICE_NAME, u"no device of that name is open" },
    { MCIERR_MISSING_PARAMETER, u"the command needs a value it was not given" },
    { MCIERR_UNRECOGNIZED_KEYWORD, u"the command has a word it does not know" },
    { MCIERR_BAD_INTEGER, u"a time is not a whole number of milliseconds" },
    { MCIERR_OUTOFRANGE, u"a time is past the end of the media" },
    { MCIERR_DUPLICATE_ALIAS, u"a device of that name is open already" },
    { MCIERR_FILE_NOT_FOUND, u"the file does not open as media" },
    { MCIERR_HARDWARE, u"the media did not play" },
};

} // namespace

extern "C" {

MCIERROR WINAPI mciSendStringW(LPCWSTR command, LPWSTR reply, UINT reply_size, HWND)
{
    // Cleared first, so a command that fails leaves an empty reply rather than old text.
    if (reply != nullptr && reply_size > 0) reply[0] = 0;
    std::string answer;
    MCIERROR error;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        // A null command is treated as an empty one, which Run answers with
        // MCIERR_MISSING_COMMAND_STRING.
        error = Run(Words(command != nullptr ? win32::Utf16ToUtf8(command) : std::string()), answer);
    }
    // The command has already taken effect here; an overflow concerns only its reply.
    if (error == 0 && !Copy(answer, reply, reply_size)) return MCIERR_PARAM_OVERFLOW;
    return error;
}

BOOL WINAPI mciGetErrorStringW(MCIERROR error, LPWSTR text, UINT size)
{
    for (const auto& entry : kErrorTexts) {
        if (entry.error != error) continue;
        if (text == nullptr || size == 0) return FALSE;
        std::u16string copy = entry.text;
        // Leaves room for the terminator; a shortened text still counts as success, unlike a
        // shortened reply in mciSendStringW.
        if (copy.size() >= size) copy.resize(size - 1);
        std::copy(copy.begin(), copy.end(), text);
        text[copy.size()] = 0;
        return TRUE;
    }
    return FALSE;
}

} // extern "C"
