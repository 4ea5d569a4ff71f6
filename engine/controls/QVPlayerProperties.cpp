// The player's property table: the media file, times and the selection,
// rate, loudness and balances, the controller's flags, callbacks, tracks,
// the view's node, pan, tilt and zoom, and the status; with the value types
// the player defines (its media types, its status, and the read-only forms
// of constraints, tracks, nodes and hot spots).

#include "QVPlayer.h"

#include "QVObjectProperties.h"

#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Connects script properties of a player to the QVPlayer object through a static table of getter
// and setter functions. A script's access arrives with a QVPropertyTarget, whose object PlayerOf
// casts without a check, so these functions may run only for targets that hold a player. Setters
// limit the script's value, store it in the player, then have the player apply or redraw it; many
// go through ChangeFlag so that an unchanged flag costs no redraw. Getters for media details ask
// the platform player and fall back to zero or empty when there is none. GetPropertyTable hands
// out the table, which links on to the table for controls in general.
QVPlayer& PlayerOf(const QVPropertyTarget& target)
{
    return *static_cast<QVPlayer*>(target.object);
}

// A script's time as a 64-bit time: negative, not finite or past 64 bits
// are limited first.
uint64_t TimeOf(double value)
{
    // The test is negated on purpose: a comparison with NaN is false, so NaN lands here together
    // with zero and negative values.
    if (!(value > 0)) return 0;
    // As a double this constant is 2 to the 64th, the first value that does not fit. Converting
    // such a value to uint64_t is undefined in C++, so it is caught before the cast. Positive
    // infinity ends here too.
    if (value >= 18446744073709551615.0) return UINT64_MAX;
    // The cast drops the fraction: 12.9 becomes 12.
    return uint64_t(value);
}

const QVSetEntry kMediaTypeEntries[] = {
    { "video", 0 },
    { "audio", 1 },
    { "text", 2 },
    { "qtvr", 3 },
    { "sprite", 4 },
    { "flash", 5 },
};
// The 6 is written by hand and must follow the number of entries above.
const QVSetDescriptor kMediaTypesType = { "Interface.MediaTypes", 6, kMediaTypeEntries };

const QVEnumEntry kStatusEntries[] = {
    { "", 0, 0 },
    { "loading", 1, 0 },
    { "playing", 2, 0 },
    { "paused", 3, 0 },
};
// The 4 must match the entries above. GetStatus yields 1, 2 or 3, so the empty name at 0 is not
// produced by it.
const QVEnumDescriptor kStatusType = { "Interface.PlayerStatus", 4, kStatusEntries };

// Three (minimum, maximum) pairs of the view's constraints.
struct Constraints {
    // FormatConstraints prints two neighbouring values per line, so the order in memory is
    // minimum, maximum, minimum, maximum, and so on.
    float values[6];
};

// Builds three lines of text, a pair on each, with the six decimals that %f gives: a pair of 0 and
// 360 reads "0.000000,360.000000". A failed format raises the out-of-memory error and returns
// false.
bool FormatConstraints(QVExecContext& context, const void* value, QVStringRef& r_text)
{
    const float* v = static_cast<const Constraints*>(value)->values;
    if (QVStringFormat(&r_text, "%f,%f\n%f,%f\n%f,%f", double(v[0]), double(v[1]), double(v[2]),
            double(v[3]), double(v[4]), double(v[5])))
        return true;
    context.ThrowOutOfMemory();
    return false;
}

// Constraints holds plain floats and owns nothing, so there is nothing to give back.
void FreeNothing(QVExecContext&, void*) { }

// The size given here is the storage that GetConstraints fills through its untyped pointer, so
// both must go on using the same struct.
const QVCustomTypeDescriptor kConstraintsType
    = { "Multimedia.QTVRConstraints", sizeof(Constraints), nullptr, FormatConstraints, FreeNothing };

// -- Accessors.

void GetFileName(QVExecContext&, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    QVStringRef name = PlayerOf(target).GetFileName();
    // The property is an optional string: a null pointer in r_value reports that there is no
    // value, which differs from an empty name. Otherwise the caller receives a reference of its
    // own.
    if (name == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = QVStringRef(QVValueRetain(name));
}

void SetFileName(QVExecContext&, const QVPropertyTarget& target, const QVStringRef* value)
{
    // A cleared property arrives as a null pointer and is passed on as the empty string, so
    // ChangeFileName gets no null from an absent value.
    PlayerOf(target).ChangeFileName(value != nullptr ? *value : kQVEmptyString);
}

// One getter serves the flag properties; the flag is a template argument because a table row holds
// a bare function with no room for extra data.
template<uint32_t kFlag>
void GetFlag(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (PlayerOf(target).GetFlags() & kFlag) != 0;
}

// Stores the flag; true when it changed.
bool ChangeFlag(QVPlayer& player, uint32_t flag, bool value)
{
    // The old state has to be read before SetFlag overwrites it, otherwise no change would ever be
    // seen.
    const bool before = (player.GetFlags() & flag) != 0;
    player.SetFlag(value, flag);
    return before != value;
}

void SetDontRefresh(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    if (ChangeFlag(player, kQVPlayerFlagDontRefresh, value)) player.Redraw();
}

void GetCurrentTime(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    // Times are 64-bit integers but scripts get a double, which is exact up to 2 to the 53rd;
    // larger times are rounded.
    r_value = double(PlayerOf(target).GetCurrentTime());
}

void SetCurrentTime(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVPlayer& player = PlayerOf(target);
    player.SetCurrentTime(TimeOf(value), false);
    // An offscreen player is redrawn as a whole after the jump; for the other kind only the
    // controller is redrawn.
    if (player.IsOffscreen()) player.Redraw();
    else player.RedrawController();
}

void GetLoadedTime(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = double(PlayerOf(target).GetLoadedTime());
}

void GetDuration(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = double(PlayerOf(target).GetDuration());
}

void GetTimeScale(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = double(PlayerOf(target).GetTimeScale());
}

void SetLooping(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    // Setting the value it already has ends here, so neither the playback nor the screen is
    // touched.
    if (!ChangeFlag(player, kQVPlayerFlagLooping, value)) return;
    player.SetLooping(value);
    player.Redraw();
}

void GetPaused(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = PlayerOf(target).IsPaused();
}

void SetPaused(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    PlayerOf(target).SetPaused(value);
}

void SetAlwaysBuffer(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    // ChangeFlag stands first so that the flag is stored in either case. An open player redraws
    // even when the flag stays the same.
    if (ChangeFlag(player, kQVPlayerFlagAlwaysBuffer, value) || player.IsOpen()) player.Redraw();
}

void GetPlayRate(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = PlayerOf(target).GetPlayRate();
}

void SetPlayRate(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVPlayer& player = PlayerOf(target);
    // Infinity and NaN become rate 0. The value is stored first, and ApplyRate then puts the
    // stored rate to use.
    player.SetPlayRateValue(std::isfinite(value) ? value : 0.0);
    player.ApplyRate();
}

// Serves both ends of the selection; kStart picks which. An unset end is reported as no value
// through the null pointer, not as a number.
template<bool kStart>
void GetSelectionEnd(QVExecContext&, const QVPropertyTarget& target, double*& r_value)
{
    const QVPlayer& player = PlayerOf(target);
    const uint64_t time = kStart ? player.GetStartTime() : player.GetEndTime();
    if (time == kQVPlayerTimeUnset) {
        r_value = nullptr;
        return;
    }
    *r_value = double(time);
}

// Keeps the two ends in order while moving the start. Clearing the start clears the end as well,
// so the selection is never left half set by this route.
void SetStartTime(QVExecContext&, const QVPropertyTarget& target, const double* value)
{
    QVPlayer& player = PlayerOf(target);
    if (value == nullptr) {
        player.SetSelectionValues(kQVPlayerTimeUnset, kQVPlayerTimeUnset);
    } else {
        const uint64_t start = TimeOf(*value);
        uint64_t end = player.GetEndTime();
        // With no end yet, the selection runs to the end of the media: start 200 in media of
        // duration 1000 gives 200 to 1000. An end before the new start is pulled up to it: start
        // 800 with end 500 gives 800 to 800.
        if (end == kQVPlayerTimeUnset) end = player.GetDuration();
        else if (end < start) end = start;
        player.SetSelectionValues(start, end);
    }
    player.SyncSelection(false);
}

// The mirror of SetStartTime: clearing the end clears both ends, and the start gives way when the
// new end lies before it.
void SetEndTime(QVExecContext&, const QVPropertyTarget& target, const double* value)
{
    QVPlayer& player = PlayerOf(target);
    if (value == nullptr) {
        player.SetSelectionValues(kQVPlayerTimeUnset, kQVPlayerTimeUnset);
    } else {
        // The end is held to the duration, so 5000 in media of 1000 is stored as 1000.
        const uint64_t end = std::min(TimeOf(*value), player.GetDuration());
        uint64_t start = player.GetStartTime();
        // An unset start becomes 0. A start past the new end moves back to it: start 600 with end
        // 400 gives 400 to 400.
        if (start == kQVPlayerTimeUnset) start = 0;
        else if (start > end) start = end;
        player.SetSelectionValues(start, end);
    }
    player.SyncSelection(false);
}

void SetShowBadge(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    // While the always-buffer flag is on, the request is dropped and the badge flag keeps its old
    // value.
    if ((player.GetFlags() & kQVPlayerFlagAlwaysBuffer) != 0) return;
    if (ChangeFlag(player, kQVPlayerFlagShowBadge, value)) player.Redraw();
}

void SetShowController(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    // The follow-up work runs on a change in either direction, when the controller is hidden as
    // well as when it is shown.
    if (ChangeFlag(player, kQVPlayerFlagShowController, value))
        player.ControllerShown();
}

void SetPlaySelection(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    if (ChangeFlag(player, kQVPlayerFlagPlaySelection, value)) player.SetPlaySelection(value);
}

void SetShowSelection(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    if (ChangeFlag(player, kQVPlayerFlagShowSelection, value)) {
        player.SetShowSelection(value);
        player.RedrawController();
    }
}

void GetCallbacks(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVStringRef text = PlayerOf(target).GetCallbacks();
    // The row is a plain string, not an optional one, so a missing text is given as the empty
    // string. The retain gives the caller its own reference.
    r_value = QVStringRef(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

void SetCallbacks(QVExecContext&, const QVPropertyTarget& target, QVStringRef value)
{
    PlayerOf(target).SetCallbacks(value);
}

// Together with SetIgnored this keeps the movie controller id usable in scripts: it reads as 0,
// and setting it is accepted without effect.
void GetZero(QVExecContext&, const QVPropertyTarget&, int32_t& r_value)
{
    r_value = 0;
}

void SetIgnored(QVExecContext&, const QVPropertyTarget&, int32_t) { }

void GetMediaTypes(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    const QVPlayer& player = PlayerOf(target);
    // Cleared first, so a player without a platform player reports an empty set.
    r_value = 0;
    if (player.GetPlatformPlayer() != nullptr)
        QVPlatformPlayerGetProperty(player.GetPlatformPlayer(),
            kQVPlatformPlayerPropertyMediaTypes, kQVPlatformPlayerValueMediaTypes, &r_value);
}

void GetCurrentNode(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    const QVPlayer& player = PlayerOf(target);
    // The platform value is 16 bits wide, so it is read into a variable of that size and widened
    // afterwards; r_value has a different size and cannot be passed directly.
    uint16_t node = 0;
    if (player.GetPlatformPlayer() != nullptr)
        QVPlatformPlayerGetProperty(player.GetPlatformPlayer(),
            kQVPlatformPlayerPropertyCurrentNode, kQVPlatformPlayerValueUInt16, &node);
    r_value = node;
}

void SetCurrentNode(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVPlayer& player = PlayerOf(target);
    if (player.GetPlatformPlayer() == nullptr) return;
    // Limited before the narrowing cast, which would otherwise wrap: 65536 would turn into node 0,
    // while here it becomes 65535.
    uint16_t node = uint16_t(std::min<uint32_t>(value, 65535));
    QVPlatformPlayerSetProperty(player.GetPlatformPlayer(), kQVPlatformPlayerPropertyCurrentNode,
        kQVPlatformPlayerValueUInt16, &node);
    player.Redraw();
}

// Pan, tilt and zoom of the view.
template<uint32_t kId>
void GetView(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = PlayerOf(target).GetPlatformDouble(kId, 0.0);
}

template<uint32_t kId>
void SetView(QVExecContext&, const QVPropertyTarget& target, double value)
{
    QVPlayer& player = PlayerOf(target);
    player.SetPlatformDouble(kId, value);
    // Only an offscreen player is redrawn from here once the platform player has the new value.
    if (player.IsOffscreen()) player.Redraw();
}

void GetTracks(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value)
{
    if (!PlayerOf(target).GetTracks(r_value)) context.ThrowOutOfMemory();
}

void GetTrackCount(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = PlayerOf(target).CountTracks();
}

// Used for the nodes and hot spots rows, which therefore always read as empty text.
void GetEmptyText(QVExecContext&, const QVPropertyTarget&, QVStringRef& r_value)
{
    r_value = QVStringRef(QVValueRetain(kQVEmptyString));
}

void GetConstraints(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    auto* constraints = static_cast<Constraints*>(r_value);
    // Without a platform player the six values stay 0, so the property still formats as three
    // lines of zeros.
    std::memset(constraints, 0, sizeof *constraints);
    const QVPlayer& player = PlayerOf(target);
    if (player.GetPlatformPlayer() != nullptr)
        QVPlatformPlayerGetProperty(player.GetPlatformPlayer(),
            kQVPlatformPlayerPropertyConstraints, kQVPlatformPlayerValueConstraints, constraints);
}

// Collects the ids of the enabled tracks. The array has room for all tracks, and r_count says how
// many places are filled: with four tracks of which two are enabled, r_count is 2. The array is
// left to the caller.
void GetEnabledTracks(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_count, int32_t*& r_elements)
{
    const QVPlayer& player = PlayerOf(target);
    r_count = 0;
    r_elements = nullptr;
    if (!player.IsMediaOpen() || player.GetPlatformPlayer() == nullptr) return;
    const uint32_t count = player.CountTracks();
    // No array is made for zero tracks; the caller sees a count of 0 and a null pointer.
    if (count == 0) return;
    if (!QVMemoryNewArray(count, sizeof(int32_t), reinterpret_cast<void**>(&r_elements)))
        return context.ThrowOutOfMemory();
    for (uint32_t track = 0; track < count; track++) {
        bool enabled = false;
        QVPlatformPlayerGetTrackProperty(
            player.GetPlatformPlayer(), track, 4, kQVPlatformPlayerValueBool, &enabled);
        if (!enabled) continue;
        uint32_t id = 0;
        QVPlatformPlayerGetTrackProperty(
            player.GetPlatformPlayer(), track, 0, kQVPlatformPlayerValueUInt32, &id);
        // r_count doubles as the write position. It grows at most once per track, so it cannot run
        // past the array.
        r_elements[r_count++] = int32_t(id);
    }
}

void SetEnabledTracks(
    QVExecContext&, const QVPropertyTarget& target, uint32_t count, const uint32_t* elements)
{
    PlayerOf(target).SetEnabledTracks(count, elements);
}

void GetLoudness(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = PlayerOf(target).GetLoudness();
}

void SetLoudness(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    QVPlayer& player = PlayerOf(target);
    // Limited to 100 before the cast to 16 bits; a value such as 65541 would otherwise wrap round
    // to 5.
    player.SetLoudnessValue(uint16_t(std::min<uint32_t>(value, 100)));
    player.ApplyLoudness();
}

template<bool kHeight>
void GetFormatted(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    const QVRectangle rect = PlayerOf(target).GetFormattedRect();
    r_value = kHeight ? rect.height : rect.width;
}

void GetPlayerKind(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = PlayerOf(target).GetPlayerKind();
}

void SetPlayerKind(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    PlayerOf(target).SetPlayerKind(value);
}

void GetLeftBalance(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = PlayerOf(target).GetLeftBalance();
}

void SetLeftBalance(QVExecContext&, const QVPropertyTarget& target, double value)
{
    PlayerOf(target).SetLeftBalance(std::min(value, 100.0));
}

void GetRightBalance(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = PlayerOf(target).GetRightBalance();
}

void SetRightBalance(QVExecContext&, const QVPropertyTarget& target, double value)
{
    PlayerOf(target).SetRightBalance(std::min(value, 100.0));
}

void GetAudioPan(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = PlayerOf(target).GetAudioPan();
}

void SetAudioPan(QVExecContext&, const QVPropertyTarget& target, double value)
{
    // Values outside the range settle on its nearer end: -250 becomes -100.
    PlayerOf(target).SetAudioPan(std::clamp(value, -100.0, 100.0));
}

void GetStatus(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    QVPlayer& player = PlayerOf(target);
    const uint64_t loaded = player.GetLoadedTime();
    // Loading takes precedence over playing and paused: 300 loaded out of 1000 reports 1 even
    // during playback. A loaded time of 0 does not count as loading, so the paused state decides
    // then.
    if (loaded != 0 && loaded < player.GetDuration()) r_value = 1;
    else r_value = player.IsPaused() ? 3 : 2;
}

void SetMirrored(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    QVPlayer& player = PlayerOf(target);
    // The order of the test matters: ChangeFlag must run first so that the flag is stored even
    // without media. The platform player is told only when there is media to mirror.
    if (ChangeFlag(player, kQVPlayerFlagMirrored, value) && player.HasMedia())
        player.SetPlatformBool(kQVPlatformPlayerPropertyMirrored, value);
}

// Fills in what the rows have in common: no effective form, no array form, object level. The
// descriptor is needed only for set, enum and custom types.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// A null setter makes a property read-only. The type column must agree with the accessors' value
// parameter, for example bool& for a bool and QVStringRef*& for an optional string.
const QVPropertyEntry kPlayerRows[] = {
    Row(kQVPropertyFileName, kQVPropertyTypeOptionalString, GetFileName, SetFileName),
    Row(kQVPropertyDontRefresh, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagDontRefresh>,
        SetDontRefresh),
    Row(kQVPropertyPlayerCurrentTime, kQVPropertyTypeDouble, GetCurrentTime, SetCurrentTime),
    Row(kQVPropertyPlayerLoadedTime, kQVPropertyTypeDouble, GetLoadedTime, nullptr),
    Row(kQVPropertyPlayerDuration, kQVPropertyTypeDouble, GetDuration, nullptr),
    Row(kQVPropertyPlayerLooping, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagLooping>, SetLooping),
    Row(kQVPropertyPlayerPaused, kQVPropertyTypeBool, GetPaused, SetPaused),
    Row(kQVPropertyAlwaysBuffer, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagAlwaysBuffer>,
        SetAlwaysBuffer),
    Row(kQVPropertyPlayerPlayRate, kQVPropertyTypeDouble, GetPlayRate, SetPlayRate),
    Row(kQVPropertyPlayerStartTime, kQVPropertyTypeOptionalDouble, GetSelectionEnd<true>,
        SetStartTime),
    Row(kQVPropertyPlayerEndTime, kQVPropertyTypeOptionalDouble, GetSelectionEnd<false>,
        SetEndTime),
    Row(kQVPropertyPlayerShowBadge, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagShowBadge>,
        SetShowBadge),
    Row(kQVPropertyPlayerShowController, kQVPropertyTypeBool,
        GetFlag<kQVPlayerFlagShowController>, SetShowController),
    Row(kQVPropertyPlayerPlaySelection, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagPlaySelection>,
        SetPlaySelection),
    Row(kQVPropertyPlayerShowSelection, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagShowSelection>,
        SetShowSelection),
    Row(kQVPropertyPlayerCallbacks, kQVPropertyTypeString, GetCallbacks, SetCallbacks),
    Row(kQVPropertyPlayerMovieControllerId, kQVPropertyTypeInt32, GetZero, SetIgnored),
    Row(kQVPropertyPlayerMediaTypes, kQVPropertyTypeSet, GetMediaTypes, nullptr,
        &kMediaTypesType),
    Row(kQVPropertyPlayerCurrentNode, kQVPropertyTypeUInt32, GetCurrentNode, SetCurrentNode),
    Row(kQVPropertyPlayerPan, kQVPropertyTypeDouble, GetView<kQVPlatformPlayerPropertyPan>,
        SetView<kQVPlatformPlayerPropertyPan>),
    Row(kQVPropertyPlayerTilt, kQVPropertyTypeDouble, GetView<kQVPlatformPlayerPropertyTilt>,
        SetView<kQVPlatformPlayerPropertyTilt>),
    Row(kQVPropertyPlayerZoom, kQVPropertyTypeDouble, GetView<kQVPlatformPlayerPropertyZoom>,
        SetView<kQVPlatformPlayerPropertyZoom>),
    Row(kQVPropertyPlayerTracks, kQVPropertyTypeString, GetTracks, nullptr),
    Row(kQVPropertyPlayerTrackCount, kQVPropertyTypeUInt32, GetTrackCount, nullptr),
    Row(kQVPropertyPlayerNodes, kQVPropertyTypeString, GetEmptyText, nullptr),
    Row(kQVPropertyPlayerHotSpots, kQVPropertyTypeString, GetEmptyText, nullptr),
    Row(kQVPropertyPlayerConstraints, kQVPropertyTypeCustom, GetConstraints, nullptr,
        &kConstraintsType),
    Row(kQVPropertyPlayerEnabledTracks, kQVPropertyTypeIntegerListByLines, GetEnabledTracks,
        SetEnabledTracks),
    Row(kQVPropertyPlayLoudness, kQVPropertyTypeUInt32, GetLoudness, SetLoudness),
    Row(kQVPropertyPlayerTimeScale, kQVPropertyTypeDouble, GetTimeScale, nullptr),
    Row(kQVPropertyFormattedHeight, kQVPropertyTypeInt32, GetFormatted<true>, nullptr),
    Row(kQVPropertyFormattedWidth, kQVPropertyTypeInt32, GetFormatted<false>, nullptr),
    Row(kQVPropertyDontUseQt, kQVPropertyTypeBool, GetPlayerKind, SetPlayerKind),
    Row(kQVPropertyPlayerLeftBalance, kQVPropertyTypeDouble, GetLeftBalance, SetLeftBalance),
    Row(kQVPropertyPlayerRightBalance, kQVPropertyTypeDouble, GetRightBalance, SetRightBalance),
    Row(kQVPropertyPlayerAudioPan, kQVPropertyTypeDouble, GetAudioPan, SetAudioPan),
    Row(kQVPropertyPlayerStatus, kQVPropertyTypeEnum, GetStatus, nullptr, &kStatusType),
    Row(kQVPropertyPlayerMirrored, kQVPropertyTypeBool, GetFlag<kQVPlayerFlagMirrored>,
        SetMirrored),
};
// Stops the build when a row is added or lost without this number being changed along with it.
static_assert(sizeof kPlayerRows / sizeof kPlayerRows[0] == 38);

// Names the control table as the one behind this table and derives the row count from the array
// itself.
const QVPropertyTable kPlayerPropertyTable
    = { &kQVControlPropertyTable, sizeof kPlayerRows / sizeof kPlayerRows[0], kPlayerRows };

} // namespace

// The table is static and shared by all players; the caller must not free it.
const QVPropertyTable* QVPlayer::GetPropertyTable() const
{
    return &kPlayerPropertyTable;
}
