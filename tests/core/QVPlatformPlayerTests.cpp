// The platform player's entry points: made only by an installed factory,
// counted, destroyed at the last release, and its reports dropped until a
// sink is installed.

#include "QVPlatformPlayer.h"

#include <gtest/gtest.h>

namespace {

// The counters are at file scope because the destructor and the captureless report callbacks have
// no other way to reach the test.
int s_destroyed = 0;
int s_reported = 0;

class CountedPlayer : public QVPlatformPlayer {
public:
    ~CountedPlayer() override { s_destroyed += 1; }
    bool GetNativeView(void*& r_view) override
    {
        // Hands out its own address, giving the test a known pointer to compare with the result of
        // QVPlatformPlayerGetNativeView.
        r_view = this;
        return true;
    }
    bool SetNativeParentView(void*) override { return true; }
    bool IsPlaying() override { return false; }
    void Start(double) override {}
    void Stop() override {}
    void Step(int32_t) override {}
    bool LockBitmap(const QVRectangle&, void*&) override { return false; }
    void UnlockBitmap(void*) override {}
    void SetProperty(uint32_t, uint32_t, void*) override {}
    void GetProperty(uint32_t, uint32_t, void*) override {}
    void CountTracks(uint32_t& r_count) override { r_count = 0; }
    bool FindTrackWithId(uint32_t, uint32_t&) override { return false; }
    void SetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override {}
    void GetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override {}
};

TEST(QVPlatformPlayer, MadeByTheFactoryCountedAndReportedThroughTheSink)
{
    // Reset here so that repeating the test in one process starts from zero.
    s_destroyed = 0;
    s_reported = 0;
    QVPlatformPlayerRef player = nullptr;
    // The factory is shared by the whole process, so it is cleared first; creation must then fail
    // and leave the reference null.
    QVPlatformPlayerSetFactory(nullptr);
    EXPECT_FALSE(QVPlatformPlayerCreate(player));
    EXPECT_EQ(player, nullptr);

    QVPlatformPlayerSetFactory([]() -> QVPlatformPlayerRef { return new CountedPlayer; });
    ASSERT_TRUE(QVPlatformPlayerCreate(player));
    EXPECT_EQ(QVPlatformPlayerGetNativeView(player), player);
    // Returns the same pointer and adds a second reference, so the release that follows must not
    // destroy the player.
    EXPECT_EQ(QVPlatformPlayerRetain(player), player);
    QVPlatformPlayerRelease(player);
    EXPECT_EQ(s_destroyed, 0) << "one reference is left";

    QVPlatformPlayerReportFinished(player); // no sink: dropped
    static const QVPlatformPlayerReports reports = {
        [](QVPlatformPlayerRef, int64_t time) { s_reported += static_cast<int>(time); },
        nullptr,
        [](QVPlatformPlayerRef) { s_reported += 100; },
    };
    QVPlatformPlayerSetReports(&reports);
    QVPlatformPlayerReportCallback(player, 7);
    QVPlatformPlayerReportCurrentTime(player); // the sink takes no time reports
    QVPlatformPlayerReportFinished(player);
    // 7 from the callback report plus 100 from one finish. Had the finish reported before the sink
    // was installed been kept, the sum would be 207.
    EXPECT_EQ(s_reported, 107);
    // Both hooks outlive the test unless removed.
    QVPlatformPlayerSetReports(nullptr);
    QVPlatformPlayerSetFactory(nullptr);

    QVPlatformPlayerRelease(player);
    EXPECT_EQ(s_destroyed, 1);
    // Releasing null is accepted and does nothing.
    QVPlatformPlayerRelease(nullptr);
}

} // namespace
