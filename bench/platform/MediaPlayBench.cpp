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
#include <thread>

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
    graph->Run();
    int32_t code = 0;
    while (!graph->NextEvent(code)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
    while (!s_finished) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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
