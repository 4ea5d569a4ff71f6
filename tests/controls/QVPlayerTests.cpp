// The player control over a platform player of the tests' own (times,
// flags and rates held in memory): records saved and read back byte for
// byte, the rate's encoding and its limit, the callbacks text parsed, the
// controller bar's parts and hit test, the media opened on an open card
// (the natural size, the time limited to the duration, the time message
// queued once, the pause messages, the disposable player), the properties
// as scripts see them, the controller's presses and keys, and the bar drawn
// against a golden picture.

#include "ControlCardTestSupport.h"
#include "GraphicsGolden.h"
#include "RecordTestSupport.h"

#include "QVPlayer.h"
#include "QVPlayerPopups.h"
#include "QVVideoClip.h"
#include "QVMultimediaPlayers.h"
#include "QVTestMediaFiles.h"
#include "QVWin32DSPlayer.h"

#include "QVControlClasses.h"
#include "QVGraphicsContext.h"
#include "QVStackWindow.h"

#include "QVExecContext.h"
#include "QVParameter.h"
#include "QVFont.h"
#include "QVGlobals.h"
#include "QVSystemServices.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <windows.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A platform player that plays nothing: it keeps what it is given and
// answers it back, with a duration and natural size the test sets.
class FakePlatformPlayer : public QVPlatformPlayer {
public:
    bool GetNativeView(void*& r_view) override
    {
        r_view = nullptr;
        return false;
    }
    bool SetNativeParentView(void* parent) override { return parent != nullptr; }
    bool IsPlaying() override { return playing; }
    void Start(double rate) override
    {
        playing = true;
        started_rate = rate;
    }
    void Stop() override { playing = false; }
    void Step(int32_t frames) override { steps.push_back(frames); }
    bool LockBitmap(const QVRectangle&, void*&) override { return false; }
    void UnlockBitmap(void*) override { }
    void SetProperty(uint32_t id, uint32_t kind, void* value) override
    {
        switch (kind) {
        case kQVPlatformPlayerValueTime:
            times[id] = *static_cast<int64_t*>(value);
            break;
        case kQVPlatformPlayerValueBool:
            flags[id] = *static_cast<bool*>(value);
            break;
        case kQVPlatformPlayerValueDouble:
            doubles[id] = *static_cast<double*>(value);
            break;
        case kQVPlatformPlayerValueUInt16:
            volume = *static_cast<uint16_t*>(value);
            break;
        case kQVPlatformPlayerValueString:
            opened += 1;
            break;
        case kQVPlatformPlayerValueCallbackTimes: {
            auto* list = static_cast<QVPlatformPlayerCallbackTimes*>(value);
            callback_times.assign(list->times, list->times + list->count);
            break;
        }
        default:
            break;
        }
    }
    void GetProperty(uint32_t id, uint32_t kind, void* value) override
    {
        switch (kind) {
        case kQVPlatformPlayerValueTime:
            if (id == kQVPlatformPlayerPropertyDuration) *static_cast<int64_t*>(value) = duration;
            else if (id == kQVPlatformPlayerPropertyTimeScale) *static_cast<int64_t*>(value) = 600;
            else if (times.count(id) != 0) *static_cast<int64_t*>(value) = times[id];
            else *static_cast<int64_t*>(value) = 0;
            break;
        case kQVPlatformPlayerValueBool:
            *static_cast<bool*>(value) = id == kQVPlatformPlayerPropertyLoadFailed ? load_failed : flags[id];
            break;
        case kQVPlatformPlayerValueDouble:
            if (doubles.count(id) != 0) *static_cast<double*>(value) = doubles[id];
            break;
        case kQVPlatformPlayerValueUInt16:
            *static_cast<uint16_t*>(value) = volume;
            break;
        case kQVPlatformPlayerValueRectangle:
            *static_cast<QVRectangle*>(value) = natural;
            break;
        default:
            break;
        }
    }
    void CountTracks(uint32_t& r_count) override { r_count = 0; }
    bool FindTrackWithId(uint32_t, uint32_t&) override { return false; }
    void SetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override { }
    void GetTrackProperty(uint32_t, uint32_t, uint32_t, void*) override { }

    bool playing = false;
    double started_rate = 0;
    bool load_failed = false;
    int64_t duration = 6000;
    QVRectangle natural = { 0, 0, 160, 120 };
    uint16_t volume = 100;
    uint32_t opened = 0;
    std::vector<int32_t> steps;
    std::vector<int64_t> callback_times;
    std::map<uint32_t, int64_t> times;
    std::map<uint32_t, bool> flags;
    std::map<uint32_t, double> doubles;
};

FakePlatformPlayer* s_lastFake = nullptr;

QVPlatformPlayerRef MakeFake()
{
    s_lastFake = new FakePlatformPlayer;
    return s_lastFake;
}

QVStringRef Text(const char* text)
{
    QVStringRef string = nullptr;
    EXPECT_TRUE(QVStringCreateWithCString(text, &string));
    return string;
}

std::string TextOfName(QVNameRef name)
{
    return TextOf(QVNameGetString(name));
}

// -- Records.

std::unique_ptr<QVPlayer> Read(const Bytes& bytes, uint32_t version, QVStreamStatus& r_status)
{
    std::unique_ptr<QVPlayer> player(QVPlayerOf(QVControlCreateForTag(kQVRecordTagPlayer)));
    EXPECT_NE(player, nullptr);
    if (player == nullptr) return player;
    Bytes body(bytes.begin() + 1, bytes.end());
    body.push_back(0);
    r_status = ReadBytes(body, [&](QVByteStream* stream) { return player->Load(stream, version); });
    return player;
}

Bytes Save(QVPlayer& player, uint32_t version)
{
    return WriteBytes([&](QVByteStream* stream) { return player.Save(stream, 0, false, version); });
}

TEST(PlayerRecord, ANewPlayerHasItsDefaults)
{
    QVPlayer player;
    EXPECT_EQ(player.GetRect().width, 128);
    EXPECT_EQ(player.GetRect().height, 128);
    EXPECT_EQ(player.GetLoudnessValue(), 100);
    EXPECT_EQ(player.GetPlayRate(), 1.0);
    EXPECT_EQ(player.GetStartTime(), kQVPlayerTimeUnset);
    EXPECT_EQ(player.GetEndTime(), kQVPlayerTimeUnset);
    EXPECT_NE(player.GetFlags() & kQVObjectFlagTraversalOn, 0u);
    EXPECT_EQ(player.GetType(), kQVObjectTypePlayer);
    EXPECT_STREQ(player.GetTypeString(), "player");
    // It leads the list of players while it lives.
    EXPECT_EQ(QVPlayerListFirst(), &player);
}

class PlayerRecords : public ::testing::TestWithParam<uint32_t> { };

TEST_P(PlayerRecords, ReadBackWithTheirFieldsAndSaveToTheSameBytes)
{
    const uint32_t version = GetParam();
    QVPlayer player;
    player.SetRectValue({ 10, 20, 160, 146 });
    player.SetFlagOn(kQVPlayerFlagShowController | kQVPlayerFlagLooping | kQVPlayerFlagMirrored);
    QVStringRef name = Text("movies/clip.ogv");
    QVStringRef callbacks = Text("100,tick\n250,tock now");
    player.ChangeFileName(name);
    player.SetCallbacks(callbacks);
    QVValueRelease(name);
    QVValueRelease(callbacks);
    player.SetSelectionValues(300, 900);
    player.SetPlayRateValue(-2.5);
    const Bytes bytes = Save(player, version);
    ASSERT_EQ(bytes[0], kQVRecordTagPlayer);
    QVStreamStatus status;
    std::unique_ptr<QVPlayer> read = Read(bytes, version, status);
    ASSERT_EQ(status, kQVStreamStatusNormal);
    EXPECT_EQ(TextOf(read->GetFileName()), "movies/clip.ogv");
    EXPECT_EQ(TextOf(read->GetCallbacks()), "100,tick\n250,tock now");
    EXPECT_EQ(read->GetStartTime(), 300u);
    EXPECT_EQ(read->GetEndTime(), 900u);
    EXPECT_NEAR(read->GetPlayRate(), -2.5, 1e-8);
    EXPECT_EQ(read->GetFlags() & kQVPlayerFlagMirrored, kQVPlayerFlagMirrored);
    EXPECT_EQ(Save(*read, version), bytes);
}

INSTANTIATE_TEST_SUITE_P(Versions, PlayerRecords, ::testing::Values(2400u, 5500u, 7000u, 8100u));

TEST(PlayerRecord, TheRateIsAShareOfTenLimitedFirst)
{
    // 1.0 is written as 214748364 and reads back a little below 1.0.
    EXPECT_EQ(QVPlayerEncodeRate(1.0), 214748364);
    EXPECT_LT(QVPlayerDecodeRate(214748364), 1.0);
    EXPECT_NEAR(QVPlayerDecodeRate(214748364), 1.0, 1e-8);
    // Beyond ±10 the field would overflow: the rate is limited.
    EXPECT_EQ(QVPlayerEncodeRate(25.0), 2147483647);
    EXPECT_EQ(QVPlayerEncodeRate(-1e300), -2147483647);
    EXPECT_EQ(QVPlayerEncodeRate(std::nan("")), 0);
    // A rate read back is written as the units it was read from.
    for (int32_t units : { 1, 214748365, -7, 2147483647, -2147483647, 0x0AD0000F })
        EXPECT_EQ(QVPlayerEncodeRate(QVPlayerDecodeRate(units)), units) << units;
}

TEST(PlayerRecord, SelectionEndsKeepUnsetAndZeroApart)
{
    for (uint64_t end : { kQVPlayerTimeUnset, uint64_t(0) }) {
        QVPlayer player;
        player.SetSelectionValues(end, end);
        QVStreamStatus status;
        std::unique_ptr<QVPlayer> read = Read(Save(player, kQVStackFileVersion8100),
            kQVStackFileVersion8100, status);
        ASSERT_EQ(status, kQVStreamStatusNormal);
        EXPECT_EQ(read->GetStartTime(), end);
        EXPECT_EQ(read->GetEndTime(), end);
    }
}

TEST(PlayerRecord, ADisposablePlayerWritesNothingAndATruncatedRecordFails)
{
    QVPlayer disposable;
    disposable.MakeDisposable(kQVEmptyString, false);
    EXPECT_TRUE(Save(disposable, kQVStackFileVersion8100).empty());

    QVPlayer player;
    QVStringRef callbacks = Text("5,go");
    player.SetCallbacks(callbacks);
    QVValueRelease(callbacks);
    const Bytes bytes = Save(player, kQVStackFileVersion8100);
    // Cut inside the times: the read fails.
    for (size_t cut : { size_t(6), size_t(12) }) {
        Bytes part(bytes.begin(), bytes.end() - cut);
        QVStreamStatus status;
        Read(part, kQVStackFileVersion8100, status);
        EXPECT_NE(status, kQVStreamStatusNormal) << cut;
    }
}

// The fuzzer reads a version byte (3: 8100, 2: 7000) and what follows the tag.
TEST(PlayerRecord, SeedsForTheFuzzer)
{
    const char* folder = getenv("QV_WRITE_FUZZ_SEEDS");
    if (folder == nullptr) GTEST_SKIP();
    int index = 0;
    for (uint8_t pick : { uint8_t(3), uint8_t(2), uint8_t(1) }) {
        const uint32_t version = pick == 3 ? uint32_t(kQVStackFileVersion8100) : pick == 2 ? 7000u : 5500u;
        QVPlayer player;
        QVStringRef name = Text("movies/clip.ogv");
        QVStringRef callbacks = Text("100,tick\n250,tock now\n7, x");
        player.ChangeFileName(name);
        player.SetCallbacks(callbacks);
        QVValueRelease(name);
        QVValueRelease(callbacks);
        player.SetSelectionValues(300, 900);
        player.SetPlayRateValue(1.5);
        const Bytes record = Save(player, version);
        Bytes bytes = { pick };
        bytes.insert(bytes.end(), record.begin() + 1, record.end());
        bytes.push_back(0);
        const std::string path = std::string(folder) + "/player-" + std::to_string(index++);
        FILE* file = fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

// -- Callbacks.

TEST(PlayerCallbacks, EachLineGivesATimeAMessageAndAParameter)
{
    struct Case {
        const char* text;
        std::vector<std::tuple<uint64_t, std::string, std::string>> records;
    };
    const Case cases[] = {
        // Without a parameter the time text is the parameter.
        { "100, tick", { { 100, "tick", "100" } } },
        // The parameter keeps the white space in front of it.
        { "100,tick tock", { { 100, "tick", " tock" } } },
        { "1.9,a\n2,b c d\n", { { 1, "a", "1.9" }, { 2, "b", " c d" } } },
        // A time that is no number is 0; a line without a comma ends it.
        { "soon,go\nno comma here", { { 0, "go", "soon" } } },
        { "-4,back", { { 0, "back", "-4" } } },
        { "", {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        QVPlayer player;
        QVStringRef text = Text(test.text);
        player.SetCallbacks(text);
        QVValueRelease(text);
        ASSERT_EQ(player.GetCallbackCount(), test.records.size());
        for (size_t i = 0; i < test.records.size(); i++) {
            const QVPlayerCallback& record = player.GetCallbackRecords()[i];
            EXPECT_EQ(record.time, std::get<0>(test.records[i]));
            EXPECT_EQ(TextOfName(record.message), std::get<1>(test.records[i]));
            EXPECT_EQ(TextOfName(record.parameter), std::get<2>(test.records[i]));
        }
    }
}

// -- Controller geometry.

TEST(PlayerController, PartsFollowTheBarsWidth)
{
    struct Case {
        uint16_t width;
        QVRectangle well;
        QVRectangle step_back;
        QVRectangle step_forward;
    };
    // A player at (0, 0), 26 high: the bar is the whole player.
    const Case cases[] = {
        { 200, { 52, 0, 96, 26 }, { 148, 0, 26, 26 }, { 174, 0, 26, 26 } },
        // Narrower than 156: no step buttons and the well runs to the end.
        { 150, { 52, 0, 98, 26 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        // Narrower than 78: no well.
        { 70, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.width);
        QVPlayer player;
        player.SetFlagOff(kQVObjectFlagShowBorder);
        player.SetRectValue({ 0, 0, test.width, 26 });
        auto same = [](const QVRectangle& a, const QVRectangle& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        EXPECT_TRUE(same(player.GetPartRect(kQVPlayerPartWell), test.well));
        EXPECT_TRUE(same(player.GetPartRect(kQVPlayerPartStepBack), test.step_back));
        EXPECT_TRUE(same(player.GetPartRect(kQVPlayerPartStepForward), test.step_forward));
        EXPECT_EQ(player.GetPartRect(kQVPlayerPartThumb).width, 0) << "no platform player";
    }
    // A border insets the bar; it still ends at the player's bottom.
    QVPlayer bordered;
    bordered.SetRectValue({ 10, 10, 200, 100 });
    bordered.SetFlagOn(kQVObjectFlagShowBorder);
    bordered.SetBorderWidthValue(2);
    const QVRectangle bar = bordered.GetControllerRect();
    EXPECT_EQ(bar.x, 12);
    EXPECT_EQ(bar.y, 82);
    EXPECT_EQ(bar.width, 196);
    // The volume knob runs from the well's foot to its top.
    QVPlayer volume;
    volume.SetFlagOff(kQVObjectFlagShowBorder);
    volume.SetRectValue({ 0, 100, 200, 26 });
    volume.SetLoudnessValue(0);
    const QVRectangle well = volume.GetPartRect(kQVPlayerPartVolumeWell);
    EXPECT_EQ(well.x, 10);
    EXPECT_EQ(well.width, 6);
    EXPECT_EQ(volume.GetPartRect(kQVPlayerPartVolumeKnob).y, well.y + well.height - 13);
    volume.SetLoudnessValue(100);
    EXPECT_EQ(volume.GetPartRect(kQVPlayerPartVolumeKnob).y, well.y);
}

// -- On an open card, with the tests' platform player.

struct PlayerCard : ControlCardScene {
    PlayerCard()
        : ControlCardScene(0)
    {
        QVPlatformPlayerSetFactory(MakeFake);
        QVPlayerInstallServices();
        Place(*player, { 20, 20, 200, 150 },
            screen_test::Recording({ "playStarted", "playPaused", "playStopped",
                "currentTimeChanged", "selectionChanged", "mouseDown", "mouseUp", "clipTick" })
                + "on probe what\n  do \"put\" && what\nend probe\n"
                + "on change what\n  do what\nend change\n");
        Open();
        // The headless screen makes no platform window: the tests' player
        // takes any parent.
        if (stack->GetWindow() != nullptr) stack->GetWindow()->native = 1;
    }
    ~PlayerCard()
    {
        QVPlayerPopupsDelete();
        if (stack->GetWindow() != nullptr) stack->GetWindow()->native = 0;
        QVPlatformPlayerSetFactory(nullptr);
        s_lastFake = nullptr;
    }
    PlayerCard(const PlayerCard&) = delete;
    PlayerCard& operator=(const PlayerCard&) = delete;

    void OpenFile()
    {
        QVStringRef name = Text("/dev/null");
        player->ChangeFileName(name);
        QVValueRelease(name);
        ASSERT_TRUE(player->IsMediaOpen());
        ASSERT_NE(s_lastFake, nullptr);
    }
    // Runs a script line in the player's handler.
    void Do(const std::string& line)
    {
        QVStringRef text = Text(line.c_str());
        QVParameter parameter;
        parameter.SetValue(text);
        QVValueRelease(text);
        player->Message(QVNAME("change"), &parameter, QVMessageDefaults::Change,
            QVMessageOrigin::Sent, QVMessageDelivery::Normal);
    }
    // Runs the lines in the player's handler; what they put.
    std::string Run(const std::string& lines)
    {
        screen_test::Output output;
        Do(lines);
        return output.Text();
    }
    std::string Get(const std::string& expression)
    {
        screen_test::Output output;
        QVStringRef text = Text(expression.c_str());
        QVParameter parameter;
        parameter.SetValue(text);
        QVValueRelease(text);
        player->Message(QVNAME("probe"), &parameter, QVMessageDefaults::Change,
            QVMessageOrigin::Sent, QVMessageDelivery::Normal);
        std::string result = output.Text();
        while (!result.empty() && result.back() == '\n') result.pop_back();
        return result;
    }
    void Deliver()
    {
        // One message a call, until none is due.
        for (int round = 0; round < 100; round++) {
            double now = QVScreenGetCurrentTime();
            double next = 0;
            if (!QVScreenGet()->HandlePendingMessages(now, next, true)) break;
        }
    }

    QVPlayer* player = new QVPlayer;
};

TEST(PlayerMedia, OpeningTakesTheNaturalSizeAndPushesTheSettings)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController | kQVPlayerFlagLooping);
    card.OpenFile();
    const QVRectangle rect = card.player->GetRect();
    // 160 × 120, the bar and the border of 2, centred on the old rectangle.
    EXPECT_EQ(rect.width, 164);
    EXPECT_EQ(rect.height, 150);
    EXPECT_EQ(rect.x, 38);
    EXPECT_EQ(rect.y, 20);
    EXPECT_TRUE(s_lastFake->flags[kQVPlatformPlayerPropertyLooping]);
    EXPECT_TRUE(card.player->IsPaused());
    EXPECT_EQ(card.player->GetPlayRate(), 0.0);
    EXPECT_EQ(card.Get("the duration of me"), "6000");
    EXPECT_EQ(card.Get("the timeScale of me"), "600");
}

TEST(PlayerMedia, SoundOnlyMediaLeavesTheBarAndAFailedLoadSaysSo)
{
    PlayerCard card;
    QVPlatformPlayerSetFactory([]() -> QVPlatformPlayerRef {
        MakeFake();
        s_lastFake->natural = { 0, 0, 0, 0 };
        return s_lastFake;
    });
    card.OpenFile();
    EXPECT_EQ(card.player->GetRect().height, kQVPlayerControllerHeight);

    // A name that names no file, and media the platform cannot load.
    PlayerCard other;
    EXPECT_EQ(other.Run("set the filename of me to \"no-such-movie.ogv\"\nput the result"),
        "could not create movie reference");
    EXPECT_FALSE(other.player->IsMediaOpen());
}

TEST(PlayerMedia, NoWindowFailsTheOpenWithTheResult)
{
    PlayerCard card;
    if (card.stack->GetWindow() != nullptr) card.stack->GetWindow()->native = 0;
    EXPECT_EQ(card.Run("set the filename of me to \"/dev/null\"\nput the result"),
        "could not create movie reference");
    EXPECT_FALSE(card.player->IsMediaOpen());
}

TEST(PlayerMedia, TimesAreLimitedAndTheTimeMessageIsQueuedOnce)
{
    PlayerCard card;
    card.OpenFile();
    screen_test::Output output;
    card.Do("set the currentTime of me to 99999");
    EXPECT_EQ(s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime], 6000);
    card.Do("set the currentTime of me to -5");
    EXPECT_EQ(s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime], 0);
    // Three reports before delivery give one message with the time then.
    for (int64_t time : { 100, 200, 300 }) {
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = time;
        QVPlatformPlayerReportCurrentTime(s_lastFake);
    }
    s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 450;
    card.Deliver();
    EXPECT_EQ(output.Text(), "currentTimeChanged 450");
}

TEST(PlayerMedia, ATimeReportRedrawsTheBarOnlyWhenItsThumbOrBandMoves)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.player->SetRectValue({ 0, 0, 240, 26 });
    card.OpenFile();
    QVStackWindowRecord* window = card.stack->GetWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->visible);
    // The well of a 240-wide bar leaves the thumb 123 pixels for 6000 units:
    // about 49 units a pixel.
    struct Report {
        const char* what;
        bool controller;
        int64_t time;
        bool redraws;
    } reports[] = {
        { "the first report", true, 0, true },
        { "a time within the thumb's pixel", true, 20, false },
        { "the same time again", true, 20, false },
        { "a time a pixel on", true, 60, true },
        { "a time halfway", true, 3000, true },
        { "back to the start", true, 0, true },
        { "a moved thumb with the bar hidden", false, 4500, false },
    };
    for (const Report& report : reports) {
        SCOPED_TRACE(report.what);
        if (!report.controller) card.player->SetFlagOff(kQVPlayerFlagShowController);
        screen_test::Output output;
        const uint32_t before = window->dirty_rect_count;
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = report.time;
        QVPlatformPlayerReportCurrentTime(s_lastFake);
        EXPECT_EQ(window->dirty_rect_count != before, report.redraws);
        // The script hears of every report, redrawn or not.
        card.Deliver();
        EXPECT_EQ(output.Text(), "currentTimeChanged " + std::to_string(report.time));
    }
}

TEST(PlayerMedia, ABarDrawnAgainWhereItsThumbMovedShowsWhatAWholeDrawingWould)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.player->SetRectValue({ 0, 0, 240, 26 });
    card.OpenFile();
    QVStackWindowRecord* window = card.stack->GetWindow();
    ASSERT_NE(window, nullptr);
    screen_test::Output output;
    auto report = [&](int64_t time) {
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = time;
        QVPlatformPlayerReportCurrentTime(s_lastFake);
        card.Deliver();
    };
    auto pixels = [&] {
        const QVGRaster raster = window->surface->GetRaster();
        const auto* bytes = static_cast<const uint8_t*>(raster.pixels);
        return std::vector<uint8_t>(bytes, bytes + size_t(raster.stride) * raster.height);
    };
    report(0);
    card.stack->DirtyRect({ 0, 0, 400, 400 });
    card.stack->PaintWindow();
    ASSERT_NE(window->surface, nullptr);
    // Forward and back, by a pixel and across the well: what the part drawn
    // again shows is what drawing all of it shows.
    const struct {
        int64_t time;
        bool narrower;
    } moves[] = { { 60, true }, { 3000, false }, { 2950, true }, { 6000, false }, { 0, false } };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.time);
        report(move.time);
        ASSERT_TRUE(window->update_pending);
        EXPECT_EQ(window->update_bounds.width < 100, move.narrower);
        // The bar reaches above a player as tall as it, where nothing is
        // drawn again.
        EXPECT_TRUE(QVUtilRectangleWithin(window->update_bounds, card.player->GetEffectiveRect()));
        card.stack->PaintWindow();
        const std::vector<uint8_t> part = pixels();
        card.stack->DirtyRect({ 0, 0, 400, 400 });
        card.stack->PaintWindow();
        // Drawings clipped differently blend the well's shadow a few steps
        // apart; a thumb left behind or cut off differs by far more.
        const std::vector<uint8_t> all = pixels();
        ASSERT_EQ(part.size(), all.size());
        int widest = 0;
        for (size_t i = 0; i < all.size(); i++)
            widest = std::max(widest, std::abs(int(all[i]) - int(part[i])));
        EXPECT_LE(widest, 16);
    }
}

TEST(PlayerMedia, ABarDrawnInNarrowStripsOverOtherPixelsShowsTheWholeBar)
{
    // Each strip draws only the parts that reach into it: a part left out
    // where it shows leaves the spoiled pixels behind. The strips run down
    // the bar and the border below it, as a moving thumb redraws it; the
    // taller player's border shows its sides and its bottom there.
    const struct {
        int16_t height;
        uint32_t border_flags;
    } cases[] = { { 26, 0 }, { 60, kQVObjectFlagShowBorder | kQVObjectFlagThreeD },
        { 60, kQVObjectFlagShowBorder } };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.height);
        SCOPED_TRACE(test.border_flags);
        PlayerCard card;
        card.player->SetFlagOn(kQVPlayerFlagShowController | kQVPlayerFlagShowSelection);
        card.player->SetFlagOn(kQVObjectFlagLockLocation);
        card.player->SetFlagOff(kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
        card.player->SetFlagOn(test.border_flags);
        card.player->SetBorderWidthValue(2);
        card.player->SetRectValue({ 0, 0, 240, uint16_t(test.height) });
        card.OpenFile();
        card.player->SetLoudnessValue(100);
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 2000;
        card.player->SetSelectionValues(1000, 4500);
        QVStackWindowRecord* window = card.stack->GetWindow();
        ASSERT_NE(window, nullptr);
        card.stack->DirtyRect({ 0, 0, 400, 400 });
        card.stack->PaintWindow();
        ASSERT_NE(window->surface, nullptr);
        const QVGRaster raster = window->surface->GetRaster();
        auto* bytes = static_cast<uint8_t*>(raster.pixels);
        const size_t size = size_t(raster.stride) * raster.height;
        const std::vector<uint8_t> whole(bytes, bytes + size);
        const QVRectangle bar = card.player->GetControllerRect();
        const int16_t top = bar.y;
        for (const int width : { 1, 3, 7 }) {
            SCOPED_TRACE(width);
            std::memset(bytes, 0x5A, size);
            for (int x = 0; x < 240; x += width) {
                card.stack->DirtyRect({ int16_t(x), top, uint16_t(width), uint16_t(test.height - top) });
                card.stack->PaintWindow();
            }
            // The well's shadow blends a few steps apart under another clip.
            int widest = 0;
            for (int y = top; y < test.height; y++)
                for (int x = 0; x < 240 * 4; x++) {
                    const size_t at = size_t(y) * raster.stride + size_t(x);
                    widest = std::max(widest, std::abs(int(whole[at]) - int(bytes[at])));
                }
            EXPECT_LE(widest, 16);
        }
    }
}

TEST(PlayerMedia, PlayingPausingAndTheEndSendTheirMessagesInOrder)
{
    PlayerCard card;
    card.OpenFile();
    screen_test::Output output;
    card.Do("set the paused of me to false");
    EXPECT_TRUE(s_lastFake->playing);
    card.Do("set the paused of me to false");
    card.Do("set the playRate of me to 0");
    EXPECT_FALSE(s_lastFake->playing);
    card.Do("set the playRate of me to 2");
    EXPECT_EQ(s_lastFake->started_rate, 2.0);
    QVPlatformPlayerReportFinished(s_lastFake);
    card.Deliver();
    EXPECT_EQ(output.Text(), "playStarted |playPaused |playStarted |playStopped ");
    EXPECT_EQ(card.player->GetPlayRate(), 0.0);
}

TEST(PlayerMedia, StartAndStopPlayThePlayerAndPauseIt)
{
    PlayerCard card;
    card.player->SetNameFromCString("Movie");
    card.OpenFile();
    const struct {
        const char* line;
        bool playing;
    } steps[] = {
        { "start player \"Movie\"", true },
        { "stop player \"Movie\"", false },
        { "start me", true },
        { "stop playing me", false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.line);
        EXPECT_EQ(card.Run(step.line), step.playing ? "playStarted " : "playPaused ");
        EXPECT_EQ(s_lastFake->playing, step.playing);
    }
}

TEST(PlayerMedia, CallbacksReachedAreSentWithTheirParameters)
{
    PlayerCard card;
    card.OpenFile();
    card.Do("set the callbacks of me to \"100,clipTick\" & return & \"250,clipTick later\"");
    EXPECT_EQ(s_lastFake->callback_times, (std::vector<int64_t> { 100, 250 }));
    screen_test::Output output;
    QVPlatformPlayerReportCallback(s_lastFake, 250);
    QVPlatformPlayerReportCallback(s_lastFake, 100);
    card.Deliver();
    EXPECT_EQ(output.Text(), "clipTick  later|clipTick 100");
}

TEST(PlayerProperties, SettingsAreLimitedAsStored)
{
    PlayerCard card;
    // Without media.
    EXPECT_EQ(card.Get("the status of me"), "paused");
    EXPECT_EQ(card.Get("the nodes of me") + "|" + card.Get("the hotSpots of me"), "|");
    EXPECT_EQ(card.Get("the movieControllerId of me"), "0");
    card.Do("set the playLoudness of me to 150");
    EXPECT_EQ(card.Get("the playLoudness of me"), "100");
    card.Do("set the audioPan of me to -200");
    EXPECT_EQ(card.Get("the audioPan of me"), "-100");
    card.Do("set the leftBalance of me to 300");
    EXPECT_EQ(card.Get("the leftBalance of me"), "100");
    EXPECT_EQ(card.Get("the startTime of me"), "");
    card.OpenFile();
    card.Do("set the endTime of me to 99999");
    EXPECT_EQ(card.Get("the startTime of me") + "," + card.Get("the endTime of me"), "0,6000");
    card.Do("set the startTime of me to 7000");
    EXPECT_EQ(card.Get("the startTime of me") + "," + card.Get("the endTime of me"), "7000,7000");
    card.Do("set the endTime of me to 1000");
    EXPECT_EQ(card.Get("the startTime of me") + "," + card.Get("the endTime of me"), "1000,1000");
    card.Do("set the startTime of me to empty");
    EXPECT_EQ(card.Get("the endTime of me"), "");
    EXPECT_EQ(card.Get("the formattedWidth of me") + "x" + card.Get("the formattedHeight of me"),
        "164x124");
    EXPECT_EQ(card.Get("the mediaTypes of me"), "");
    card.Do("set the mirrored of me to true");
    EXPECT_TRUE(s_lastFake->flags[kQVPlatformPlayerPropertyMirrored]);
    EXPECT_EQ(card.Get("the filename of me"), "/dev/null");
}

TEST(PlayerProperties, AnOpenPlayerMapsItsFontWhenFirstAskedAsOpeningWould)
{
    // The bar draws no text, so opening maps nothing; what is asked for
    // later is the font opening would have mapped, the owner's shared or
    // the player's own, whatever changed in between.
    PlayerCard card;
    EXPECT_NE(card.player->GetMiscFlags() & kQVMiscFlagFontPending, 0);
    QVExecContext context;
    card.stack->SetTextFont(context, 0, QVSTR("Courier"));
    ASSERT_EQ(context.GetStatus(), kQVExecStatusNormal);
    QVFont* shared = card.stack->GetFont();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(card.player->GetFont(), shared);
    EXPECT_EQ(card.player->GetMiscFlags() & kQVMiscFlagFontPending, 0);
    EXPECT_EQ(card.Get("the effective textFont of me"), "Courier");
    card.player->SetTextFont(context, 0, QVSTR("Times"));
    ASSERT_EQ(context.GetStatus(), kQVExecStatusNormal);
    ASSERT_NE(card.player->GetFont(), nullptr);
    EXPECT_EQ(NameOf(card.player->GetFont()->GetName()), "Times");
    // Closed and opened again, it waits once more and then shares again.
    card.player->SetTextFont(context, 0, QVSTR(""));
    card.player->Close();
    card.player->Open();
    EXPECT_NE(card.player->GetMiscFlags() & kQVMiscFlagFontPending, 0);
    EXPECT_EQ(card.player->GetFont(), card.stack->GetFont());
}

TEST(PlayerProperties, TheControllerGrowsOnAndShrinksOff)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.OpenFile();
    // An invisible player too: the bar's height comes and goes with it.
    card.player->SetFlagOff(kQVObjectFlagVisible);
    card.Do("set the showController of me to true");
    EXPECT_EQ(card.player->GetRect().height, 176);
    card.Do("set the showController of me to false");
    EXPECT_EQ(card.player->GetRect().height, 150);
}

TEST(PlayerController, PressesPlayStepAndScrub)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.OpenFile();
    const QVRectangle bar = card.player->GetControllerRect();
    auto press = [&](int32_t x, uint16_t modifiers = 0) {
        g_mousePoint = { int16_t(bar.x + x), int16_t(bar.y + 13) };
        g_modifierState = modifiers;
        card.player->MouseDown(1);
        g_modifierState = 0;
        card.player->MouseUp(1, false);
    };
    screen_test::Output output;
    press(39); // play
    EXPECT_TRUE(s_lastFake->playing);
    press(39); // pause
    EXPECT_FALSE(s_lastFake->playing);
    press(bar.width - 13); // step forward
    press(bar.width - 39); // step back
    EXPECT_EQ(s_lastFake->steps, (std::vector<int32_t> { 1, -1 }));
    // Alt on step forward goes to the end; a press in the well scrubs.
    press(bar.width - 13, kQVModifierOption);
    EXPECT_EQ(s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime], 6000);
    const QVRectangle well = card.player->GetPartRect(kQVPlayerPartWell);
    press(well.x - bar.x + well.width / 2);
    EXPECT_EQ(s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime], 3000);
    // Keys: space plays, the arrows step.
    QVStringRef space = Text(" ");
    card.player->KeyDown(space, ' ');
    EXPECT_TRUE(s_lastFake->playing);
    card.player->KeyDown(kQVEmptyString, kQVKeyRight);
    QVValueRelease(space);
    EXPECT_FALSE(s_lastFake->playing);
    EXPECT_EQ(s_lastFake->steps.back(), 1);
    EXPECT_NE(output.Text().find("playStarted |mouseDown 1|mouseUp 1|playPaused"),
        std::string::npos);
}

TEST(PlayerController, TheThumbOverAMarkerIsHitOnlyOnItsKnob)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.OpenFile();
    s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 0;
    card.player->SetSelectionValues(0, 3000);
    const QVRectangle thumb = card.player->GetPartRect(kQVPlayerPartThumb);
    const QVRectangle start = card.player->GetPartRect(kQVPlayerPartSelectionStart);
    ASSERT_GT(thumb.width, 0);
    // Inside both: the knob area answers the thumb, the rest the marker.
    EXPECT_EQ(card.player->HitTestController(thumb.x + 3, thumb.y + 10), kQVPlayerPartThumb);
    ASSERT_LE(start.x, thumb.x + 3);
    EXPECT_EQ(card.player->HitTestController(thumb.x + 3, thumb.y + 2), kQVPlayerPartSelectionStart);
    EXPECT_EQ(card.player->HitTestController(card.player->GetControllerRect().x + 30,
                  card.player->GetControllerRect().y + 5),
        kQVPlayerPartPlay);
}

// White pixels to draw on, with the engine's hilite colour a blue while
// the scene lives.
struct GoldenScene {
    GoldenScene(uint32_t w, uint32_t h)
        : width(w)
        , height(h)
        , pixels(size_t(w) * h, 0xFFFFFFFF)
        , saved(g_properties.hilite_color)
    {
        QVGInitialize();
        QVColor hilite {};
        hilite.red = 0x3030;
        hilite.green = 0x8080;
        hilite.blue = 0xE0E0;
        g_properties.hilite_color = hilite;
        context = QVGraphicsContext::CreateWithPixels(w, h, w * 4, pixels.data(), kQVGHasAlpha);
    }
    ~GoldenScene() { g_properties.hilite_color = saved; }
    GoldenScene(const GoldenScene&) = delete;
    GoldenScene& operator=(const GoldenScene&) = delete;
    QVGraphicsContext& Context() { return *context; }
    ::testing::AssertionResult Matches(const char* name)
    {
        const QVGRaster raster = { kQVGRasterFormatPremultiplied, width, height, width * 4,
            pixels.data() };
        return QVGMatchesGolden(raster, name, { 2, 0 });
    }

    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pixels;
    QVColor saved;
    std::unique_ptr<QVGraphicsContext> context;
};

TEST(PlayerDrawing, TheControllerBar)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController | kQVPlayerFlagShowSelection);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.player->SetRectValue({ 0, 0, 240, 26 });
    card.OpenFile();
    card.player->SetLoudnessValue(70);
    s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 2000;
    card.player->SetSelectionValues(1000, 4500);
    GoldenScene scene(240, 28);
    card.player->Draw(scene.Context(), { 0, 0, 240, 28 }, QVDrawIsolation::AmongOthers,
        QVDrawSprite::No);
    EXPECT_TRUE(scene.Matches("player-controller"));
}

// The player drawn into a 400 x 100 canvas twice, with a kept image's use
// turned off and then on: what each way leaves.
std::array<std::vector<uint32_t>, 2> DrawWithAndWithout(PlayerCard& card, void (*use)(bool))
{
    const uint32_t width = 400, height = 100;
    std::array<std::vector<uint32_t>, 2> drawn;
    for (int kept = 0; kept < 2; kept++) {
        use(kept == 1);
        drawn[kept].assign(size_t(width) * height, 0xFF336699u);
        auto context = QVGraphicsContext::CreateWithPixels(width, height, width * 4, drawn[kept].data(), kQVGHasAlpha);
        card.player->Draw(*context, { 0, 0, uint16_t(width), uint16_t(height) }, QVDrawIsolation::AmongOthers,
            QVDrawSprite::No);
    }
    use(true);
    return drawn;
}

TEST(PlayerDrawing, TheKeptKnobMatchesTheFilledKnobWhereverTheThumbIs)
{
    // The thumb over each pixel of the well, over the played band, the
    // selection and its markers, and on a bar placed at odd offsets: the
    // knob put from its image leaves the bytes filling it leaves.
    const struct {
        int16_t x, y;
        bool selection;
    } places[] = { { 0, 0, false }, { 3, 1, true }, { 117, 57, false } };
    for (const auto& place : places) {
        SCOPED_TRACE(place.x);
        PlayerCard card;
        card.player->SetFlagOn(kQVPlayerFlagShowController);
        if (place.selection) card.player->SetFlagOn(kQVPlayerFlagShowSelection);
        card.player->SetFlagOn(kQVObjectFlagLockLocation);
        card.player->SetRectValue({ place.x, place.y, 240, 26 });
        card.OpenFile();
        if (place.selection) card.player->SetSelectionValues(1000, 4500);
        for (int64_t time = 0; time <= 6000; time += 23) {
            s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = time;
            const auto drawn = DrawWithAndWithout(card, QVPlayerSetKnobImageUsed);
            ASSERT_EQ(drawn[0], drawn[1]) << "at time " << time;
        }
    }
}

TEST(PlayerDrawing, TheKeptStillPartsMatchTheDrawnOnesAndFollowTheirChanges)
{
    // The same player drawn again and again as its still parts change, on a
    // bar placed at odd offsets: each drawing from the kept image leaves the
    // bytes drawing every part leaves, so an image kept past a change shows.
    const struct {
        int16_t x, y;
    } places[] = { { 0, 0 }, { 117, 57 } };
    for (const auto& place : places) {
        SCOPED_TRACE(place.x);
        PlayerCard card;
        card.player->SetFlagOn(kQVPlayerFlagShowController);
        card.player->SetFlagOn(kQVObjectFlagLockLocation);
        card.player->SetRectValue({ place.x, place.y, 240, 26 });
        card.OpenFile();
        const struct {
            const char* what;
            std::function<void()> change;
        } changes[] = {
            { "as opened", [] {} },
            { "a time on", [] { s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 2000; } },
            { "louder", [&] { card.player->SetLoudnessValue(100); } },
            { "quieter", [&] { card.player->SetLoudnessValue(40); } },
            { "a selection shown",
                [&] {
                    card.player->SetFlagOn(kQVPlayerFlagShowSelection);
                    card.player->SetSelectionValues(1000, 4500);
                } },
            { "another selection", [&] { card.player->SetSelectionValues(500, 5500); } },
            { "the selection hidden", [&] { card.player->SetFlagOff(kQVPlayerFlagShowSelection); } },
            { "narrower", [&] { card.player->SetRectValue({ place.x, place.y, 170, 26 }); } },
            { "moved", [&] { card.player->SetRectValue({ int16_t(place.x + 5), place.y, 170, 26 }); } },
            { "with a border",
                [&] {
                    card.player->SetFlagOn(kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
                    card.player->SetBorderWidthValue(2);
                } },
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.what);
            change.change();
            const auto drawn = DrawWithAndWithout(card, QVPlayerSetStillImageUsed);
            size_t differ = 0;
            int widest = 0;
            for (size_t i = 0; i < drawn[0].size(); i++) {
                if (drawn[0][i] == drawn[1][i]) continue;
                differ++;
                for (int shift = 0; shift < 32; shift += 8)
                    widest = std::max(widest,
                        std::abs(int((drawn[0][i] >> shift) & 0xFF) - int((drawn[1][i] >> shift) & 0xFF)));
            }
            EXPECT_EQ(differ, 0u) << "widest " << widest;
        }
    }
}

TEST(PlayerDrawing, TheKeptBorderMatchesTheDrawnOneAndFollowsItsChanges)
{
    // A player with a 3-D border drawn again and again as what the border is
    // drawn from changes: each drawing from the kept image leaves the bytes
    // drawing the bevels leaves, so an image kept past a change shows. The
    // looks and widths drawn another way are drawn the same either way.
    // The looks by number: 1 Appearance Manager, 2 Motif, 4 Macintosh, 5
    // Windows 95.
    const uint32_t look = g_properties.look_and_feel;
    for (const bool bar : { true, false }) {
        SCOPED_TRACE(bar);
        g_properties.look_and_feel = 5;
        PlayerCard card;
        if (bar) card.player->SetFlagOn(kQVPlayerFlagShowController);
        card.player->SetFlagOn(kQVObjectFlagLockLocation | kQVObjectFlagShowBorder | kQVObjectFlagThreeD);
        card.player->SetBorderWidthValue(2);
        card.player->SetRectValue({ 117, 57, 240, 26 });
        card.OpenFile();
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 2000;
        const struct {
            const char* what;
            std::function<void()> change;
        } changes[] = {
            { "as opened", [] {} },
            { "a top colour", [&] { card.Do("set the topColor of me to \"200,30,30\""); } },
            { "a bottom colour from the card", [&] { card.Do("set the bottomColor of this card to \"0,0,255\""); } },
            { "a background colour", [&] { card.Do("set the backColor of me to \"30,200,30\""); } },
            { "a hilite colour", [&] { card.Do("set the hiliteColor of me to \"250,250,0\""); } },
            { "its own bottom colour", [&] { card.Do("set the bottomColor of me to \"90,0,90\""); } },
            { "narrower", [&] { card.player->SetRectValue({ 117, 57, 170, 26 }); } },
            { "taller", [&] { card.player->SetRectValue({ 117, 57, 170, 40 }); } },
            { "moved", [&] { card.player->SetRectValue({ 3, 1, 170, 40 }); } },
            { "as tall as a video's", [&] { card.player->SetRectValue({ 3, 1, 170, 90 }); } },
            { "short again", [&] { card.player->SetRectValue({ 3, 1, 170, 40 }); } },
            { "the Appearance Manager look", [&] { g_properties.look_and_feel = 1; } },
            { "the Macintosh look", [&] { g_properties.look_and_feel = 4; } },
            { "the Motif look", [&] { g_properties.look_and_feel = 2; } },
            { "the Windows 95 look again", [&] { g_properties.look_and_feel = 5; } },
            { "a wider border", [&] { card.player->SetBorderWidthValue(3); } },
            { "a 2-pixel border again", [&] { card.player->SetBorderWidthValue(2); } },
        };
        for (const auto& change : changes) {
            SCOPED_TRACE(change.what);
            change.change();
            const auto drawn = DrawWithAndWithout(card, QVPlayerSetBorderImageUsed);
            EXPECT_TRUE(drawn[0] == drawn[1]);
        }
        g_properties.look_and_feel = look;
    }
}

TEST(PlayerDrawing, TheCardLeavesOutOnlyTheBackgroundTheBarHides)
{
    // The card drawn into an area over a green canvas, leaving out the
    // background under a bar that hides the area and filling it always:
    // both leave the same bytes, so a background left out where the bar
    // does not hide all of the area shows green. The player says it hides
    // the area only where it is drawn straight over whole pixels.
    const struct {
        const char* what;
        std::function<void(PlayerCard&)> change;
        QVRectangle area;
        float scale;
        bool hides;
    } cases[] = {
        // The player's 3-D border lies beside the bar and over its top and
        // bottom rows.
        { "a strip of the bar", [](PlayerCard&) {}, { 100, 40, 60, 24 }, 1, true },
        { "all of a bar without a border", [](PlayerCard& card) { card.player->SetFlagOff(kQVObjectFlagShowBorder); },
            { 30, 40, 240, 26 }, 1, true },
        { "all of the player", [](PlayerCard&) {}, { 30, 40, 240, 26 }, 1, false },
        { "a strip past the bar's top", [](PlayerCard&) {}, { 100, 39, 60, 24 }, 1, false },
        { "a strip past its bottom", [](PlayerCard&) {}, { 100, 40, 60, 25 }, 1, false },
        { "a strip past its right", [](PlayerCard&) {}, { 250, 40, 19, 24 }, 1, false },
        { "blended", [](PlayerCard& card) { card.player->SetBlendLevelByte(50); }, { 100, 40, 60, 24 }, 1,
            false },
        { "in another ink", [](PlayerCard& card) { card.player->SetInkValue(kQVInkSrcOr); },
            { 100, 40, 60, 24 }, 1, false },
        { "without its bar", [](PlayerCard& card) { card.player->SetFlagOff(kQVPlayerFlagShowController); },
            { 100, 40, 60, 24 }, 1, false },
        { "hidden", [](PlayerCard& card) { card.Do("hide me"); }, { 100, 40, 60, 24 }, 1, false },
        { "scaled", [](PlayerCard&) {}, { 100, 40, 60, 24 }, 1.5f, false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        PlayerCard card;
        card.player->SetFlagOn(kQVPlayerFlagShowController);
        card.player->SetFlagOn(kQVObjectFlagLockLocation);
        card.player->SetRectValue({ 30, 40, 240, 26 });
        card.OpenFile();
        s_lastFake->times[kQVPlatformPlayerPropertyCurrentTime] = 2000;
        each.change(card);
        const uint32_t width = 400, height = 100;
        std::array<std::vector<uint32_t>, 2> drawn;
        bool hides = false;
        for (int left = 0; left < 2; left++) {
            QVCardSetHiddenBackgroundLeft(left == 1);
            drawn[left].assign(size_t(width) * height, 0xFF00FF00u);
            auto context = QVGraphicsContext::CreateWithPixels(width, height, width * 4, drawn[left].data(), kQVGHasAlpha);
            QVGContextScale(context->GetGContext(), each.scale, each.scale);
            context->ClipToRect(each.area);
            if (left == 1) hides = card.player->HidesArea(*context, each.area);
            card.card->Draw(*context, each.area);
        }
        QVCardSetHiddenBackgroundLeft(true);
        EXPECT_EQ(hides, each.hides);
        EXPECT_TRUE(drawn[0] == drawn[1]);
    }
}

// -- The popups.

TEST(PlayerPopups, TheSlidersPartsAndValues)
{
    const QVRectangle volume = { 0, 0, 26, 80 };
    const auto part = [](QVPlayerPopupKind kind, const QVRectangle& p, uint32_t id,
                          uint16_t loudness, double rate) {
        return QVPlayerPopupPartRect(kind, p, id, loudness, rate);
    };
    const QVRectangle well = part(QVPlayerPopupKind::Volume, volume, kQVPlayerPopupPartVolumeWell, 0, 0);
    EXPECT_EQ(well.x, 10);
    EXPECT_EQ(well.y, 10);
    EXPECT_EQ(well.width, 5);
    EXPECT_EQ(well.height, 60);
    const QVRectangle quiet = part(QVPlayerPopupKind::Volume, volume, kQVPlayerPopupPartVolumeKnob, 0, 0);
    EXPECT_EQ(quiet.y, 57);
    EXPECT_EQ(quiet.width, 13);
    EXPECT_EQ(part(QVPlayerPopupKind::Volume, volume, kQVPlayerPopupPartVolumeKnob, 100, 0).y, 10);
    EXPECT_EQ(QVPlayerPopupLoudnessAt(volume, 70), 0);
    EXPECT_EQ(QVPlayerPopupLoudnessAt(volume, 40), 50);
    EXPECT_EQ(QVPlayerPopupLoudnessAt(volume, -20), 100);
    // A 52 × 26 rate slider: a 42-wide track, -3 to 3 along it.
    const QVRectangle rate = { 0, 0, 52, 26 };
    EXPECT_EQ(part(QVPlayerPopupKind::Rate, rate, kQVPlayerPopupPartRateTrack, 0, 0).width, 42);
    EXPECT_EQ(QVPlayerPopupRateAt(rate, 26), 0.0);
    EXPECT_EQ(QVPlayerPopupRateAt(rate, 5), -3.0);
    EXPECT_EQ(QVPlayerPopupRateAt(rate, 47), 3.0);
    EXPECT_EQ(QVPlayerPopupRateAt(rate, 200), 3.0);
    const QVRectangle knob = part(QVPlayerPopupKind::Rate, rate, kQVPlayerPopupPartRateKnob, 0, 1.5);
    EXPECT_EQ(knob.width, 13);
    EXPECT_EQ(knob.y, 6);
}

TEST(PlayerPopups, TheVolumeButtonOpensTheSliderAndAPressOutsideClosesIt)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    card.OpenFile();
    screen_test::Output output;
    const QVRectangle bar = card.player->GetControllerRect();
    g_mousePoint = { int16_t(bar.x + 13), int16_t(bar.y + 13) };
    card.player->MouseDown(1);
    card.player->MouseUp(1, false);
    QVPlayerPopup* popup = QVPlayerPopupGet(QVPlayerPopupKind::Volume);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_NE(card.player->GetControllerState() & kQVPlayerControllerVolumeOpen, 0);
    // A press in the well sets the loudness.
    QVPlayerPopupSlider* slider = popup->GetSlider();
    g_mousePoint = { 12, 40 };
    slider->MouseDown(1);
    slider->MouseUp(1, false);
    EXPECT_EQ(card.player->GetLoudnessValue(), 50);
    EXPECT_EQ(s_lastFake->volume, 50);
    // A press off the slider closes it, and the button loses its highlight.
    g_mousePoint = { 200, 200 };
    slider->MouseDown(1);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_EQ(card.player->GetControllerState() & kQVPlayerControllerVolumeOpen, 0);
}

TEST(PlayerPopups, TheRateSliderSetsTheRateAndTellsTheScriptOnRelease)
{
    PlayerCard card;
    card.player->SetFlagOn(kQVPlayerFlagShowController);
    card.player->SetFlagOn(kQVObjectFlagLockLocation);
    screen_test::SetScript(card.player,
        "on playRateChanged\n  put \"playRateChanged\"\nend playRateChanged\n"
        "on playStarted\n  put \"playStarted\"\nend playStarted\n");
    card.OpenFile();
    screen_test::Output output;
    const QVRectangle bar = card.player->GetControllerRect();
    g_mousePoint = { int16_t(bar.x + bar.width - 13), int16_t(bar.y + 13) };
    g_modifierState = kQVModifierShift;
    card.player->MouseDown(1);
    g_modifierState = 0;
    card.player->MouseUp(1, false);
    QVPlayerPopup* popup = QVPlayerPopupGet(QVPlayerPopupKind::Rate);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsOpen());
    QVPlayerPopupSlider* slider = popup->GetSlider();
    // A click on the track sets the rate; no knob was pressed, no message.
    g_mousePoint = { 47, 13 };
    slider->MouseDown(1);
    slider->MouseUp(1, false);
    EXPECT_EQ(card.player->GetPlayRate(), 3.0);
    EXPECT_EQ(s_lastFake->started_rate, 3.0);
    // A drag of the knob ends with the message.
    const QVRectangle knob = QVPlayerPopupPartRect(QVPlayerPopupKind::Rate, slider->GetRect(),
        kQVPlayerPopupPartRateKnob, 0, card.player->GetPlayRate());
    g_mousePoint = { int16_t(knob.x + 2), int16_t(knob.y + 2) };
    slider->MouseDown(1);
    slider->MouseMove(26, 13);
    slider->MouseUp(1, false);
    EXPECT_EQ(card.player->GetPlayRate(), 0.0);
    EXPECT_EQ(output.Text(), "playStarted|playRateChanged");
    slider->KeyDown(kQVEmptyString, 0xFF1B);
    EXPECT_FALSE(popup->IsOpen());
}

TEST(PlayerDrawing, ThePopups)
{
    PlayerCard card;
    card.OpenFile();
    card.player->SetLoudnessValue(60);
    card.player->SetPlayRateValue(1.5);
    // The volume slider at the left, the rate slider beside it.
    GoldenScene scene(90, 84);
    QVGraphicsContext* context = &scene.Context();
    QVPlayerPopupSlider volume(QVPlayerPopupKind::Volume);
    volume.SetPlayer(card.player);
    volume.SetRectValue({ 2, 2, 26, 80 });
    volume.Draw(*context, { 0, 0, 90, 84 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    QVPlayerPopupSlider rate(QVPlayerPopupKind::Rate);
    rate.SetPlayer(card.player);
    rate.SetRectValue({ 34, 2, 52, 26 });
    rate.Draw(*context, { 0, 0, 90, 84 }, QVDrawIsolation::AmongOthers, QVDrawSprite::No);
    EXPECT_TRUE(scene.Matches("player-popups"));
}

// -- Over the media graph.

// A scratch folder, a platform window for the stack, and the card's player
// on the platform's own player with sound to the null sink.
struct GraphCard {
    GraphCard()
    {
        if (mkdtemp(folder) == nullptr || !QVServicesInitialize()) folder[0] = 0;
        setenv("QV_WIN32_AUDIO_SINK", "null", 1);
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.lpszClassName = "PLAYERTESTSTACK";
        RegisterClassA(&window_class);
        window = CreateWindowExA(0, "PLAYERTESTSTACK", "Main", WS_OVERLAPPED, 0, 0, 400, 300,
            nullptr, nullptr, nullptr, nullptr);
        card = std::make_unique<PlayerCard>();
        // Temporary players are copies of the engine's template player.
        if (g_templates.player == nullptr) {
            g_templates.player = new QVPlayer;
            own_template = true;
        }
        QVPlatformPlayerSetFactory(QVWin32DSPlayerCreate);
        if (card->stack->GetWindow() != nullptr)
            card->stack->GetWindow()->native = reinterpret_cast<uintptr_t>(window);
    }
    ~GraphCard()
    {
        if (card->stack->GetWindow() != nullptr) card->stack->GetWindow()->native = 0;
        card.reset();
        if (own_template) {
            delete g_templates.player;
            g_templates.player = nullptr;
        }
        DestroyWindow(window);
        unsetenv("QV_WIN32_AUDIO_SINK");
        if (folder[0] != 0) {
            EXPECT_EQ(std::system(("rm -rf '" + std::string(folder) + "'").c_str()), 0);
        }
    }
    GraphCard(const GraphCard&) = delete;
    GraphCard& operator=(const GraphCard&) = delete;

    bool Ready() const { return folder[0] != 0 && window != nullptr; }
    // Pumps the window messages and the engine's until the test holds or
    // the seconds have passed; whether it held.
    bool PumpUntil(const std::function<bool()>& done, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
            card->Deliver();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    char folder[32] = "/tmp/qv-player-XXXXXX";
    HWND window = nullptr;
    bool own_template = false;
    std::unique_ptr<PlayerCard> card;
};

// A half-second WAVE played by a player on the platform's own player: its
// duration and time scale, "playStarted", then one "playStopped" at the end.
TEST(PlayerMediaGraph, AWavePlaysToItsEndWithOneStop)
{
    GraphCard graph;
    ASSERT_TRUE(graph.Ready());
    PlayerCard& card = *graph.card;
    const std::string path = std::string(graph.folder) + "/sound.wav";
    std::ofstream(path, std::ios::binary)
        << qvtest::WaveOf(std::vector<int16_t>(441 * 2 * 50, 500));
    screen_test::Output output;
    card.Do("set the filename of me to \"" + path + "\"");
    ASSERT_TRUE(card.player->IsMediaOpen()) << "the WAVE did not open";
    EXPECT_EQ(card.player->GetDuration(), 5000000u);
    EXPECT_EQ(card.player->GetTimeScale(), 10000000u);
    // Sound only: the player keeps the bar's height.
    EXPECT_EQ(card.player->GetRect().height, kQVPlayerControllerHeight);
    card.Do("start me");
    const bool stopped = graph.PumpUntil(
        [&] { return output.Text().find("playStopped") != std::string::npos; }, 10);
    ASSERT_TRUE(stopped) << "no playStopped within 10 s: " << output.Text();
    const std::string text = output.Text();
    EXPECT_EQ(text.find("playStarted"), 0u) << text;
    EXPECT_EQ(text.find("playStopped"), text.rfind("playStopped")) << text;
    EXPECT_TRUE(card.player->IsPaused());
}

// Adds a video clip of the bytes, named, to the card's stack.
void AddVideoClip(PlayerCard& card, const std::string& name, const std::string& bytes)
{
    auto* clip = new QVVideoClip;
    clip->SetMovie(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    QVStringRef text = Text(name.c_str());
    QVNameRef clip_name = nullptr;
    ASSERT_TRUE(QVNameCreateAndRelease(text, &clip_name));
    clip->SetNameValue(clip_name);
    QVValueRelease(clip_name);
    clip->SetIdValue(card.stack->NewObjectId());
    clip->SetParent(card.stack);
    clip->AppendTo(card.stack->VideoClipsRing());
}

// What the statement left in the result.
std::string ResultOf(PlayerCard& card, const std::string& statement)
{
    std::string text = card.Run(statement + "\nput the result");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// "play videoClip" of a movie file, or "play video" of it: a temporary
// player named after it plays it to its end and goes, leaving the file it
// did not make.
TEST(PlayVideoClip, AMovieFilePlaysInATemporaryPlayerThatGoesAtTheEnd)
{
    GraphCard graph;
    ASSERT_TRUE(graph.Ready());
    PlayerCard& card = *graph.card;
    const std::string path = qvtest::MakeTheora(graph.folder, "red");
    ASSERT_FALSE(path.empty()) << "gst-launch-1.0 wrote no Theora clip";
    for (const std::string form : { "play videoClip ", "play video " }) {
        SCOPED_TRACE(form);
        EXPECT_EQ(ResultOf(card, form + "\"" + path + "\""), "");
        QVPlayer* player = QVMultimediaCurrentVideoClip();
        ASSERT_NE(player, nullptr) << "no temporary player";
        EXPECT_TRUE(player->IsMediaOpen());
        EXPECT_FALSE(player->IsPaused());
        EXPECT_EQ(card.Get("the movie"), path);
        const bool ended = graph.PumpUntil([&] { return QVMultimediaCurrentVideoClip() == nullptr; }, 10);
        ASSERT_TRUE(ended) << "the temporary player was still there after 10 s";
        EXPECT_EQ(card.Get("the movie"), "done");
        EXPECT_TRUE(std::ifstream(path).good()) << "the movie file was deleted";
    }
}

// "prepare videoClip" of a stack's clip opens a hidden temporary player on a
// file of the clip's bytes; "play stop videoClip" ends it and the file.
TEST(PlayVideoClip, APreparedClipWaitsUntilStoppedAndTakesItsFileAlong)
{
    GraphCard graph;
    ASSERT_TRUE(graph.Ready());
    PlayerCard& card = *graph.card;
    const std::string path = qvtest::MakeTheora(graph.folder, "blue");
    ASSERT_FALSE(path.empty()) << "gst-launch-1.0 wrote no Theora clip";
    std::ifstream movie(path, std::ios::binary);
    AddVideoClip(card, "blue.ogv", std::string(std::istreambuf_iterator<char>(movie), {}));
    EXPECT_EQ(ResultOf(card, "prepare videoClip \"blue.ogv\" at 10,20"), "");
    QVPlayer* player = QVMultimediaCurrentVideoClip();
    ASSERT_NE(player, nullptr) << "no temporary player";
    EXPECT_TRUE(player->IsMediaOpen());
    EXPECT_TRUE(player->IsPaused());
    EXPECT_EQ(player->GetFlags() & kQVObjectFlagVisible, 0u);
    // Centred on the point at the movie's size.
    const QVRectangle rect = player->GetRect();
    EXPECT_NEAR(rect.x + rect.width / 2, 10, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, 20, 1);
    // The engine's path is on drive C:, which the tests map to "/".
    std::string copy = QVStringGetCString(player->GetFileName());
    if (copy.size() > 1 && copy[1] == ':') copy.erase(0, 2);
    EXPECT_NE(copy, path);
    EXPECT_TRUE(std::ifstream(copy).good()) << "no file of the clip's bytes";
    EXPECT_EQ(card.Get("the movie"), "blue.ogv");
    card.Do("play stop videoClip");
    EXPECT_TRUE(graph.PumpUntil([&] { return QVMultimediaCurrentVideoClip() == nullptr; }, 5))
        << "the stopped player was still there after 5 s";
    EXPECT_EQ(card.Get("the movie"), "done");
    EXPECT_FALSE(std::ifstream(copy).good()) << "the clip's file was left behind";
}

// What cannot be played says so in the result and leaves no player.
TEST(PlayVideoClip, WhatCannotPlayIsInTheResult)
{
    GraphCard graph;
    ASSERT_TRUE(graph.Ready());
    PlayerCard& card = *graph.card;
    AddVideoClip(card, "empty.ogv", "");
    struct Case {
        const char* statement;
        const char* result;
    };
    for (const Case& c : {
             Case { "play stop videoClip", "videoClip is not playing" },
             Case { "play step forward videoClip", "videoClip is not playing" },
             Case { "play videoClip \"nowhere.ogv\"", "no data in videoClip" },
             Case { "prepare videoClip \"nowhere.ogv\"", "no data in videoClip" },
             Case { "play videoClip \"empty.ogv\"", "no data in videoClip" },
             Case { "play stop videoClip \"nothing playing\"", "videoClip is not playing" },
         }) {
        EXPECT_EQ(ResultOf(card, c.statement), c.result) << c.statement;
        EXPECT_EQ(QVMultimediaCurrentVideoClip(), nullptr) << c.statement;
    }
}

} // namespace
