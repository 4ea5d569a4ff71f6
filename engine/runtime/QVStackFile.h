// Stack files: the binary form (a versioned header, then the stack's object
// records) and the script-only form (a text whose first line names the
// stack and whose rest is its script), reading and writing both, the backup
// kept while a binary file is rewritten, and the search for a stack file by
// name. The dispatcher's stack-file operations are these functions.
#pragma once

#include "QVByteStream.h"
#include "QVStackFileVersion.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

class QVObject;
class QVStack;

// The size of the header written for versions below 2700.
constexpr uint32_t kQVStackFileLegacyHeaderSize = 255;

// True when the 8 bytes are "KEST" and four version characters (0-9, A-Z
// for 10-35, a-z for 36-61), with the version; r_version is untouched
// otherwise.
bool QVStackFileParseMagic(const uint8_t bytes[8], uint32_t& r_version);
// The version a file of that version is written as.
uint32_t QVStackFileRoundVersion(uint32_t version);
// The header written for the version: 8 bytes "KEST" and the rounded
// version, or the 255-byte legacy header below 2700. r_header must hold 255
// bytes; the length is answered.
uint32_t QVStackFileMagicForVersion(uint32_t version, uint8_t r_header[255]);
// Reads 8 bytes (status 2 when they cannot be read) and gives the version of
// a magic; otherwise reads the rest of a legacy header and gives its version.
// Status 0 with version 0: no stack header. A legacy marker that a text-mode
// transfer damaged answers 2 and stores "stack was corrupted by a non-binary
// file transfer" in the result.
QVStreamStatus QVStackFileReadHeader(QVByteStream* stream, uint32_t& r_version);

// The lines of a script-only stack file before its script: the header.
constexpr uint16_t kQVScriptOnlyHeaderLines = 1;

// Reads a binary stack. Status 0 with a stack; 0 without one when the stream
// starts with no stack header; 2 with the error text (a constant) otherwise.
// A stack that fails half-way is destroyed. The owner may be null (the
// dispatcher's first stack, else the dispatcher).
QVStreamStatus QVStackFileRead(QVStringRef file_name, QVStringRef path, QVByteStream* stream,
    QVObject* owner, QVStack*& r_stack, const char*& r_error);
// Where the last QVStackFileRead that found damage stopped, as one line: the
// innermost object whose record did not read (its kind, and its id and name
// as far as they were read), or else the part of the file, and the byte
// offset reached in the stream, e.g. `card id 1002 "Intro", at byte offset
// 1234`. Empty when the last read succeeded or failed for no damage (a newer
// version, no stack at all).
std::string QVStackFileDescribeReadFailure();
// Reads exactly length bytes as a script-only stack: 0 with a stack, 0
// without one when the text is no script-only stack, 2 when the bytes cannot
// be read.
QVStreamStatus QVStackFileReadScriptOnly(QVStringRef path, QVByteStream* stream, uint32_t length,
    QVObject* owner, QVStack*& r_stack, const char*& r_error);
// A new stack from script-only text (after its byte-order mark) in the
// foundation string encoding given; null when the first line is no header.
QVStack* QVStackFileParseScriptOnlyHeader(const uint8_t* bytes, uint32_t length, uint32_t encoding);

// Loads a stack from the stream: binary, then script-only, then (with no
// stack open yet) a plain script file as the stack "kesScript". Empties the
// result first and stores the error message in it on failure (status 2).
QVStreamStatus QVStackFileLoad(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack);
// The same with null names allowed; clears the logical font table after.
QVStreamStatus QVStackFileLoadFile(
    QVStringRef path, QVStringRef file_name, QVByteStream* stream, QVStack*& r_stack);

// Writes the stack as a binary file of the version; an empty path means the
// stack's file name. The previous file is kept as "<path>~" while writing
// and restored when writing fails. Status 0, or 2 with the message in the
// result.
QVStreamStatus QVStackFileWrite(QVStack* stack, QVStringRef path, uint32_t version);
// Writes the stack as UTF-8 script-only text (no backup).
QVStreamStatus QVStackFileWriteScriptOnly(QVStack* stack, QVStringRef path);
// Saves in the stack's own form: script-only as text; otherwise binary, with
// -1 (as unsigned) meaning 8100, and a version above 7000 lowered to 7000
// when nothing in the stack needs more.
QVStreamStatus QVStackFileSave(QVStack* stack, QVStringRef path, uint32_t version);

// The two folders the stack search tries: the current folder at start-up
// (null when empty) and the engine's folder. Copied; null clears.
void QVStackFileSetSearchFolders(const char* startup_folder, const char* engine_folder);
// Finds the file for the name on the search path and loads it: 0 with the
// stack, 2 when no file opened or loading failed.
QVStreamStatus QVStackFileFind(QVStringRef name, QVStack*& r_stack);
// An open stack or substack of that name, else one loaded from a stack file
// found by the name or by its cleaned forms "<name>.qv" and "<name>.kes".
QVStack* QVStackFileFindStackByName(QVStringRef name);
