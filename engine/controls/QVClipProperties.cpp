// The property tables of the audio clip (size, play destination, loudness)
// and the video clip (dontrefresh, frame rate, scale, size, the movie's
// bytes as text).

#include "QVAudioClip.h"
#include "QVVideoClip.h"

#include "QVObjectProperties.h"

#include "QVExecContext.h"
#include "QVPropertyIds.h"
#include "QVPropertyTypes.h"

#include "QVData.h"

namespace {

// Connects the script properties of the two clip classes to their objects through tables of rows.
// Each row pairs a property id and a value type with a getter and, where the property can be set,
// a setter; these small functions cast the target's object to its clip class and convert or limit
// the value on the way. The cast is unchecked, so a table may serve only objects of its own class,
// which the two GetPropertyTable methods at the end see to.
QVAudioClip& AudioOf(const QVPropertyTarget& target)
{
    return *static_cast<QVAudioClip*>(target.object);
}

QVVideoClip& VideoOf(const QVPropertyTarget& target)
{
    return *static_cast<QVVideoClip*>(target.object);
}

// The numbers are the ones GetDestination returns and SetDestination tests, so they must change
// together.
const QVEnumEntry kDestinationEntries[] = {
    { "external", 0, 0 },
    { "internal", 1, 0 },
};
const QVEnumDescriptor kDestinationType
    = { "Interface.PlayDestination", sizeof kDestinationEntries / sizeof kDestinationEntries[0],
          kDestinationEntries };

void GetAudioSize(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = AudioOf(target).GetSize();
}

void GetDestination(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = (AudioOf(target).GetFlags() & kQVAudioClipFlagExternal) != 0 ? 0 : 1;
}

// Just 0 sets the external flag; 1, or another value, clears it.
void SetDestination(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    AudioOf(target).SetFlag(value == 0, kQVAudioClipFlagExternal);
}

void GetLoudness(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    r_value = AudioOf(target).GetLoudness();
}

void SetLoudness(QVExecContext&, const QVPropertyTarget& target, int32_t value)
{
    AudioOf(target).SetLoudness(value);
}

void GetDontRefresh(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (VideoOf(target).GetFlags() & kQVVideoClipFlagDontRefresh) != 0;
}

void SetDontRefresh(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    VideoOf(target).SetFlag(value, kQVVideoClipFlagDontRefresh);
}

// On entry r_value points at the caller's storage, which takes the rate. Making the pointer itself
// null is how a clip without a rate answers empty.
void GetFrameRate(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    const QVVideoClip& clip = VideoOf(target);
    if (!clip.HasFrameRate()) {
        r_value = nullptr;
        return;
    }
    *r_value = clip.GetFrameRate();
}

// A null value removes the rate. The clip keeps 16 bits, so 70000 becomes 65535 instead of
// wrapping to 4464.
void SetFrameRate(QVExecContext&, const QVPropertyTarget& target, const uint32_t* value)
{
    if (value == nullptr) return VideoOf(target).SetFrameRate(nullptr);
    const uint16_t rate = uint16_t(*value > UINT16_MAX ? UINT16_MAX : *value);
    VideoOf(target).SetFrameRate(&rate);
}

void GetScale(QVExecContext&, const QVPropertyTarget& target, double& r_value)
{
    r_value = VideoOf(target).GetScale();
}

void SetScale(QVExecContext&, const QVPropertyTarget& target, double value)
{
    VideoOf(target).SetScale(value);
}

// The row's type is signed, so a size above 2147483647 is reported as that number and not as a
// negative one.
void GetVideoSize(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    const uint32_t size = VideoOf(target).GetSize();
    r_value = size > INT32_MAX ? INT32_MAX : int32_t(size);
}

// Hands out a new data value made from the movie's bytes; when it cannot be made, the error goes
// to the context and r_value is not set here.
void GetMovieText(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    const std::vector<uint8_t>& movie = VideoOf(target).GetMovie();
    if (!QVDataCreateWithBytes(movie.data(), uint32_t(movie.size()), &r_value))
        context.ThrowOutOfMemory();
}

// Builds a separate vector from the value's bytes, so the clip does not depend on the value
// afterwards.
void SetMovieText(QVExecContext&, const QVPropertyTarget& target, QVDataRef value)
{
    const uint8_t* bytes = QVDataGetBytePtr(value);
    VideoOf(target).SetMovie(std::vector<uint8_t>(bytes, bytes + QVDataGetLength(value)));
}

// Fills in what the rows share: no effective form, no array form, object level. The descriptor is
// needed just for the enum row.
constexpr QVPropertyEntry Row(uint32_t id, QVPropertyType type, QVPropertyGetter getter,
    QVPropertySetter setter, const void* descriptor = nullptr)
{
    return { id, 0, type, descriptor, getter, setter, QVPropertyEffectiveForm::No,
        QVPropertyArrayForm::No, kQVPropertyLevelObject };
}

// The type in a row must match the type its getter and setter take: size is unsigned here and
// signed in the video table, as the two getters are. A null setter marks a property that has no
// way to be set.
const QVPropertyEntry kAudioClipRows[] = {
    Row(kQVPropertySize, kQVPropertyTypeUInt32, GetAudioSize, nullptr),
    Row(kQVPropertyPlayDestination, kQVPropertyTypeEnum, GetDestination, SetDestination,
        &kDestinationType),
    Row(kQVPropertyPlayLoudness, kQVPropertyTypeInt32, GetLoudness, SetLoudness),
};
// The first member links to the general object table, so the clip's own rows add to those
// properties.
const QVPropertyTable kAudioClipPropertyTable = { &kQVObjectPropertyTable,
    sizeof kAudioClipRows / sizeof kAudioClipRows[0], kAudioClipRows };

const QVPropertyEntry kVideoClipRows[] = {
    Row(kQVPropertyDontRefresh, kQVPropertyTypeBool, GetDontRefresh, SetDontRefresh),
    Row(kQVPropertyFrameRate, kQVPropertyTypeOptionalUInt32, GetFrameRate, SetFrameRate),
    Row(kQVPropertyScale, kQVPropertyTypeDouble, GetScale, SetScale),
    Row(kQVPropertySize, kQVPropertyTypeInt32, GetVideoSize, nullptr),
    Row(kQVPropertyText, kQVPropertyTypeData, GetMovieText, SetMovieText),
};
const QVPropertyTable kVideoClipPropertyTable = { &kQVObjectPropertyTable,
    sizeof kVideoClipRows / sizeof kVideoClipRows[0], kVideoClipRows };

} // namespace

const QVPropertyTable* QVAudioClip::GetPropertyTable() const
{
    return &kAudioClipPropertyTable;
}

const QVPropertyTable* QVVideoClip::GetPropertyTable() const
{
    return &kVideoClipPropertyTable;
}
