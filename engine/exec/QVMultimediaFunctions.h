// The functions of sound, movies and recording that ask nothing of a
// player: the clip being played, the temporary players' names, the player
// framework's version and effects, and the recording facilities, which this
// platform does not offer.
#pragma once

#include "QVValue.h"

#include <stdint.h>

class QVExecContext;

// The name of the audio clip being played, or "done".
void QVMultimediaGetSound(QVExecContext& context, QVStringRef& r_value);
// The names of the temporary players with their media open, one a line, or
// "done".
void QVMultimediaGetMovies(QVExecContext& context, QVStringRef& r_value);
// The platform's answer to a multimedia command string, clearing the result;
// on an error the answer is empty and the error's text is the result. False
// (the command failed without a text) only when the platform gave nothing.
bool QVMultimediaMciSendString(QVExecContext& context, QVStringRef command, QVStringRef& r_value);
// "0.0": no player framework answers for a version.
void QVMultimediaGetQtVersion(QVExecContext& context, QVStringRef& r_value);
// Empty: there is no effect chooser.
void QVMultimediaGetQtEffects(QVExecContext& context, QVStringRef& r_value);
// Empty, with "not supported" in the result.
void QVMultimediaGetRecordCompressionTypes(QVExecContext& context, QVStringRef& r_value);
void QVMultimediaGetRecordFormats(QVExecContext& context, QVStringRef& r_value);
// 0, with "not supported" in the result.
void QVMultimediaGetRecordLoudness(QVExecContext& context, int32_t& r_value);

struct QVPropertyTarget;
// "playLoudness": the wave output's volume in percent; set (limited to 100)
// on every active player, the wave output and the template audio clip.
void QVMultimediaGetPlayLoudness(QVExecContext& context, const QVPropertyTarget&, uint16_t& r_value);
void QVMultimediaSetPlayLoudness(QVExecContext& context, const QVPropertyTarget&, uint16_t value);
// "playDestination": the template audio clip's (0 external, 1 internal).
void QVMultimediaGetPlayDestination(
    QVExecContext& context, const QVPropertyTarget&, uint32_t& r_value);
void QVMultimediaSetPlayDestination(
    QVExecContext& context, const QVPropertyTarget&, uint32_t value);
