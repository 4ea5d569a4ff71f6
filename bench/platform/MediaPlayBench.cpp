// Plays a sound file to the null sink to its end, through the media graph
// alone ("graph"), through the platform player with its event window and
// tick ("player"), or as an audio clip plays it, through the wave output
// polled every 250 ms ("clip"), and prints the process's CPU seconds for the
// play. The player also tells on stderr what its thread spent from the start
// to the end, and over how many ticks: what the tick costs beyond the graph.
// run_media_play_bench.py runs it beside gst-launch-1.0.

#include "DSGraph.h"
#include "QVWin32DSPlayer.h"
#include "QVWin32WaveOutput.h"

#include "QVString.h"
#include "QVValue.h"

#include <windows.h>
#include <winuser.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's CPU seconds.
double ThreadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

bool s_finished = false;
int s_ticks = 0;

bool PlayGraph(const char* path)
{
    std::string error;
    qvds::Graph* graph = qvds::Graph::Build(path, error);
    if (graph == nullptr) {
        std::fprintf(stderr, "media_play_bench: %s\n", error.c_str());
        return false;
    }
    // Woken by the graph's event, as the player's window is.
    std::mutex lock;
    std::condition_variable woken;
    bool notified = false;
    graph->SetNotify([&] {
        std::lock_guard<std::mutex> guard(lock);
        notified = true;
        woken.notify_all();
    });
    graph->Run();
    int32_t code = 0;
    while (!graph->NextEvent(code)) {
        std::unique_lock<std::mutex> guard(lock);
        woken.wait_for(guard, std::chrono::seconds(1), [&] { return notified; });
        notified = false;
    }
    graph->SetNotify(nullptr);
    delete graph;
    return code == qvds::kEventComplete;
}

bool PlayPlayer(const char* path)
{
    static const QVPlatformPlayerReports reports = { nullptr,
        [](QVPlatformPlayerRef) { s_ticks += 1; }, [](QVPlatformPlayerRef) { s_finished = true; } };
    QVPlatformPlayerSetReports(&reports);
    QVWin32DSPlayer* player = QVWin32DSPlayer::Create();
    QVStringRef name = nullptr;
    if (player == nullptr || !QVStringCreateWithCString(path, &name)) return false;
    player->SetProperty(kQVPlatformPlayerPropertyFilePath, kQVPlatformPlayerValueString, &name);
    QVValueRelease(name);
    bool failed = true;
    player->GetProperty(kQVPlatformPlayerPropertyLoadFailed, kQVPlatformPlayerValueBool, &failed);
    if (failed) return false;
    const double thread_before = ThreadCpuSeconds();
    player->Start(1.0);
    // The thread's message wait, as the engine's event loop waits.
    MSG message;
    while (!s_finished && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    const double thread_cpu = ThreadCpuSeconds() - thread_before;
    std::fprintf(stderr, "player thread %.3f CPU s over %d ticks (%.0f us a tick)\n", thread_cpu,
        s_ticks, s_ticks > 0 ? thread_cpu * 1e6 / s_ticks : 0.0);
    QVPlatformPlayerRelease(player);
    return true;
}

// The samples of a 16-bit PCM WAVE file, as the clip's import takes them.
bool PlayClip(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    auto u32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16
            | uint32_t(file[at + 3]) << 24;
    };
    QVWaveFormat format {};
    size_t data = 0;
    uint32_t size = 0;
    for (size_t at = 12; at + 8 <= file.size(); at += 8 + u32(at + 4)) {
        if (std::memcmp(&file[at], "fmt ", 4) == 0 && at + 32 <= file.size()) {
            format.channels = uint16_t(file[at + 10] | file[at + 11] << 8);
            format.rate = u32(at + 12);
            format.width = uint16_t((file[at + 22] | file[at + 23] << 8) / 8);
        } else if (std::memcmp(&file[at], "data", 4) == 0) {
            data = at + 8;
            size = std::min<uint32_t>(u32(at + 4), uint32_t(file.size() - data));
            break;
        }
    }
    if (data == 0 || format.channels == 0) return false;
    QVWaveOutputDevice* device = QVWin32WaveOutputOpen(format);
    if (device == nullptr || !device->Write(&file[data], size, 1)) return false;
    while (!device->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    delete device;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc == 3 ? argv[2] : "";
    if (std::strcmp(mode, "graph") != 0 && std::strcmp(mode, "player") != 0
        && std::strcmp(mode, "clip") != 0) {
        std::fprintf(stderr, "usage: media_play_bench FILE graph|player|clip\n");
        return 2;
    }
    setenv("QV_WIN32_AUDIO_SINK", "null", 1);
    const double before = CpuSeconds();
    const bool played = std::strcmp(mode, "graph") == 0 ? PlayGraph(argv[1])
        : std::strcmp(mode, "clip") == 0                 ? PlayClip(argv[1])
                                                         : PlayPlayer(argv[1]);
    if (!played) {
        std::fprintf(stderr, "media_play_bench: %s did not play to its end\n", argv[1]);
        return 1;
    }
    std::printf("%.3f\n", CpuSeconds() - before);
    return 0;
}
