// The video side of "play" and "prepare": temporary players made for a
// stack's video clip, a movie file or movie data, and the commands given to
// active players and to the current video clip.
#pragma once

#include "QVExecValue.h"
#include "QVValue.h"

#include <stdint.h>

#include <vector>

class QVExecContext;
class QVListNode;
class QVObject;
class QVPlayer;
class QVStack;

// The contents of the URL (empty when it does not read: the reason is in
// the result), once the network may be used; false (680 thrown) when it may
// not.
bool QVMultimediaFetchUrl(QVExecContext& context, QVStringRef url, std::vector<uint8_t>& r_bytes);

// The clip of the ring by number (an ordinal, else an id), else by name;
// clips kept as records are passed over.
QVObject* QVMultimediaFindClip(QVListNode*& ring, QVStringRef reference);

// Plays (or, preparing, only opens) the clip of the stack named or numbered
// by the reference, else the movie file it names, else the movie data it
// holds, in a new temporary player at the point (the current card's centre
// when there is none). What could not be played goes into the result.
void QVMultimediaPlayVideoClip(QVExecContext& context, QVStack* stack, QVStringRef reference,
    bool looping, const QVExecPoint* point, QVStringRef options, bool prepare);

// Gives the command (the play statement's codes: 0 play, 2 step back, 3 step
// forward, 6 pause, 8 resume, 10 stop) to the player, or puts "videoClip is
// not playing" into the result when there is none.
void QVMultimediaControlPlayer(QVExecContext& context, QVPlayer* player, uint8_t command);

// Gives the command to the player of the stack's current card (the default
// stack's when none is given) named, numbered or (by_id) identified by the
// reference, among the card's own controls (layer 46), its backgrounds'
// (45) or all it shows (0).
void QVMultimediaControlCardPlayer(QVExecContext& context, QVStack* stack, QVStringRef reference,
    uint32_t layer, bool by_id, uint8_t command);

// The active player named by the reference (or, by_id, whose id it is).
// False (error thrown) for an id that is not a number.
bool QVMultimediaFindActivePlayer(
    QVExecContext& context, QVStringRef reference, bool by_id, QVPlayer*& r_player);

// The first temporary player with its media open, the current video clip;
// null when there is none.
QVPlayer* QVMultimediaCurrentVideoClip();
