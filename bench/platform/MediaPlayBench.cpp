// Plays a sound file to the null sink to its end, through the media graph
// alone ("graph") or through the platform player with its event window and
// tick ("player"), and prints the process's CPU seconds for the play.
// run_media_play_bench.py runs it beside gst-launch-1.0.

#include "DSGraph.h"
#include "QVWin32DSPlayer.h"

#include "QVString.h"
#include "QVValue.h"

#include <windows.h>
#include <winuser.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <condition_variable>
#include <mutex>

namespace {

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool s_finished = false;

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
    static const QVPlatformPlayerReports reports = { nullptr, nullptr,
        [](QVPlatformPlayerRef) { s_finished = true; } };
    QVPlatformPlayerSetReports(&reports);
    QVWin32DSPlayer* player = QVWin32DSPlayer::Create();
    QVStringRef name = nullptr;
    if (player == nullptr || !QVStringCreateWithCString(path, &name)) return false;
    player->SetProperty(kQVPlatformPlayerPropertyFilePath, kQVPlatformPlayerValueString, &name);
    QVValueRelease(name);
    bool failed = true;
    player->GetProperty(kQVPlatformPlayerPropertyLoadFailed, kQVPlatformPlayerValueBool, &failed);
    if (failed) return false;
    player->Start(1.0);
    // The thread's message wait, as the engine's event loop waits.
    MSG message;
    while (!s_finished && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    QVPlatformPlayerRelease(player);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "graph") != 0 && std::strcmp(argv[2], "player") != 0)) {
        std::fprintf(stderr, "usage: media_play_bench FILE graph|player\n");
        return 2;
    }
    setenv("QV_WIN32_AUDIO_SINK", "null", 1);
    const double before = CpuSeconds();
    const bool played = std::strcmp(argv[2], "graph") == 0 ? PlayGraph(argv[1]) : PlayPlayer(argv[1]);
    if (!played) {
        std::fprintf(stderr, "media_play_bench: %s did not play to its end\n", argv[1]);
        return 1;
    }
    std::printf("%.3f\n", CpuSeconds() - before);
    return 0;
}
