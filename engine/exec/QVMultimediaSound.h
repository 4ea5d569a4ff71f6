// The sound side of "play": a stack's audio clip, a sound file or a URL's
// contents played through the wave output, and stopping it.
#pragma once

#include "QVValue.h"

class QVExecContext;
class QVStack;

// Stops the clip playing, then plays the stack's clip (the default stack's
// when none is given) by number or name, else the file the reference
// names, else the contents of the URL, in a clip of its own that goes when
// it ends. What could not be played goes into the result.
void QVMultimediaPlayAudioClip(
    QVExecContext& context, QVStack* stack, QVStringRef reference, bool looping);
// Stops the clip playing, if any.
void QVMultimediaStopAudio();
