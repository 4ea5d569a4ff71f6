// What the audio and video clips share: reading a file's or a record's
// bytes, naming a clip after its file, and joining or leaving the stack's
// list of its kind.
#pragma once

#include "QVObject.h"

#include <stdint.h>

#include <vector>

class QVByteStream;
class QVListNode;
class QVStack;

using QVClipRing = QVListNode*& (QVStack::*)();

// The whole of the stream from its position; false on a read error or a
// stream past 32 bits.
bool QVClipReadWholeStream(QVByteStream* stream, std::vector<uint8_t>& r_bytes);
// 'size' bytes of a record, read in pieces so that a damaged size cannot
// reserve more than the stream holds.
QVStreamStatus QVClipReadRecordBytes(
    QVByteStream* stream, uint32_t size, std::vector<uint8_t>& r_bytes);
// Names the clip after the path's last part (after the last "/").
void QVClipNameFromPath(QVObject& clip, const char* path);
// Leaves the stack's list (when the object may go) and is deleted, now or
// with its pool.
bool QVClipDelete(QVObject& clip, QVClipRing ring);
// Joins the default stack's list.
void QVClipPaste(QVObject& clip, QVClipRing ring);
