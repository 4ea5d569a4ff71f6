// The project capsule reader: a streaming reader of one raw deflate stream
// that holds 4-byte-aligned sections with big-endian headers. Input is queued
// in pieces (memory, private copies or files); each complete section reaches
// a callback as a byte stream, together with the MD5 digest of every inflated
// byte before the section's header.
#pragma once

#include "QVByteStream.h"

#include "QVBase.h"

#include <stdint.h>

// Section types of a capsule.
enum : uint32_t {
    kQVCapsuleSectionEpilogue = 0,
    kQVCapsuleSectionPrologue = 1,
    kQVCapsuleSectionDigest = 2,
    kQVCapsuleSectionMainStack = 3,
    kQVCapsuleSectionScriptOnlyMainStack = 4,
    kQVCapsuleSectionAuxiliaryStack = 7,
    kQVCapsuleSectionScriptOnlyAuxiliaryStack = 8,
    kQVCapsuleSectionStartupScript = 10,
};
typedef uint32_t QVCapsuleSectionType;

// Sizes the reader works with.
constexpr uint32_t kQVCapsuleBufferSize = 4096;
// Before the last input is queued, a longer section waits for all input.
constexpr uint32_t kQVCapsuleMaximumBufferedSection = 0x100000;

struct QVProjectCapsule;

// Answers false to stop the processing with failure. The stream is lent for
// the call: a memory stream over the buffered section, or a stream that reads
// the section straight from the inflater.
typedef bool (*QVProjectCapsuleCallback)(void* context, const uint8_t digest[16],
    QVCapsuleSectionType type, uint32_t length, QVByteStream* stream);

// False when memory or the inflater cannot be had; nothing is left behind.
bool QVProjectCapsuleCreate(
    QVProjectCapsuleCallback callback, void* context, QVProjectCapsule*& r_reader);
// Frees the queued input (memory and streams the reader owns), the inflater,
// the buffers and the reader. Null is allowed.
void QVProjectCapsuleClose(QVProjectCapsule* reader);

// Queues the caller's block, which must stay valid while the reader lives.
void QVProjectCapsuleFillFromMemory(
    QVProjectCapsule* reader, const void* bytes, uint32_t length, bool last);
// Queues a private copy of the block; false when memory runs out.
bool QVProjectCapsuleFillFromCopy(
    QVProjectCapsule* reader, const void* bytes, uint32_t length, bool last);
// Queues the file's bytes from the offset on (nothing when the offset is the
// file's size); false when the file cannot be opened or the offset lies
// beyond its end.
bool QVProjectCapsuleFillFromFile(
    QVProjectCapsule* reader, QVStringRef path, uint32_t offset, bool last);

bool QVProjectCapsuleNeedsMoreInput(const QVProjectCapsule* reader);
// Hands every complete section to the callback. True when it ran out of data
// normally (or waits for input); false on a callback failure, an inflate
// error, or, once the last input is queued, data left that makes no section.
bool QVProjectCapsuleProcess(QVProjectCapsule* reader);
// The offset among the inflated bytes of the section being handled, or,
// after processing stopped, of the section it stopped at.
uint64_t QVProjectCapsuleGetSectionOffset(const QVProjectCapsule* reader);

