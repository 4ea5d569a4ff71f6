// The library's byte channels: files, drivers and processes that scripts
// open by name, the engine's standard streams, and the reads and writes
// over them. Each operation takes the context first and its operands
// already evaluated; failures a script tests go to the result, others are
// execution errors.
#pragma once

#include "QVBase.h"
#include "QVByteStream.h"
#include "QVExecContext.h"
#include "QVSystemServices.h"

#include <stdint.h>

// The open modes of the script's open statement.
enum : uint32_t {
    kQVScriptOpenAppend = 0,
    kQVScriptOpenNeither = 1,
    kQVScriptOpenRead = 3,
    kQVScriptOpenWrite = 4,
    kQVScriptOpenUpdate = 5,
};

// The encoding of an open channel. Detect is only an operand of the open
// operations: the record keeps what it became.
enum : uint32_t {
    kQVChannelEncodingDetect = 0,
    kQVChannelEncodingNative = 1,
    kQVChannelEncodingUTF8 = 2,
    kQVChannelEncodingUTF16 = 3,
    kQVChannelEncodingUTF16LE = 4,
    kQVChannelEncodingUTF16BE = 5,
    kQVChannelEncodingUTF32 = 6,
    kQVChannelEncodingUTF32LE = 7,
    kQVChannelEncodingUTF32BE = 8,
    kQVChannelEncodingBinary = 9,
};

// The units of read and write.
enum QVReadWriteUnit : uint32_t {
    kQVUnitByte = 1,
    kQVUnitCharacter = 2,
    kQVUnitCodepoint = 3,
    kQVUnitCodeunit = 4,
    kQVUnitInt1 = 5,
    kQVUnitInt2 = 6,
    kQVUnitInt4 = 7,
    kQVUnitInt8 = 8,
    kQVUnitItem = 9,
    kQVUnitLine = 10,
    kQVUnitParagraph = 11,
    kQVUnitReal4 = 12,
    kQVUnitReal8 = 13,
    kQVUnitToken = 14,
    kQVUnitSentence = 15,
    kQVUnitWord = 16,
    kQVUnitTrueword = 17,
    kQVUnitUint1 = 18,
    kQVUnitUint2 = 19,
    kQVUnitUint4 = 20,
    kQVUnitUint8 = 21,
    kQVUnitElement = 22,
    kQVUnitKey = 23,
};

// The status of a read: the stream statuses and the time-out.
enum : uint32_t {
    kQVReadStatusNormal = 0,
    kQVReadStatusError = 2,
    kQVReadStatusEnd = 3,
    kQVReadStatusTimedOut = 4,
};

// A time-out without a clause: practically never.
constexpr double kQVReadForever = 4294967295.0;

// The unit of a time-out as the statement passes it: the function ids of
// "milliseconds", "seconds" and "ticks", 0 without one (seconds).
enum : uint32_t {
    kQVTimeoutUnitNone = 0,
    kQVTimeoutUnitMilliseconds = 129,
    kQVTimeoutUnitSeconds = 192,
    kQVTimeoutUnitTicks = 237,
};

// The encoding a text-encoding name stands for, after lower-casing and
// dropping all but letters and digits; false for a name the engine does not
// know (error 842), and Unsupported for one it knows but cannot read or
// write (error 843).
enum class QVEncodingName : uint8_t { Known, Unknown, Unsupported };
QVEncodingName QVFilesLookupEncodingName(QVStringRef name, uint32_t& r_encoding);

// The three stream forms a script can address; kind of the open statement.
enum class QVChannelTarget : uint8_t { File, Driver, Process, ElevatedProcess };

void QVFilesOpenFile(
    QVExecContext& context, QVNameRef path, uint32_t mode, uint32_t encoding, QVOpenTarget target);
void QVFilesOpenProcess(
    QVExecContext& context, QVNameRef command, uint32_t mode, uint32_t encoding, bool elevated);
void QVFilesExecCloseFile(QVExecContext& context, QVNameRef name);
void QVFilesExecCloseProcess(QVExecContext& context, QVNameRef name);
// The signal is any value, or null for the default (15).
void QVFilesKillProcess(QVExecContext& context, QVStringRef name, QVValueRef signal);
void QVFilesExecLaunchUrl(QVExecContext& context, QVStringRef url);
void QVFilesExecLaunchDocument(QVExecContext& context, QVStringRef document);
void QVFilesExecLaunchApp(QVExecContext& context, QVNameRef application, QVStringRef document);

// Seeks: a negative position counts from the end.
void QVFilesExecSeekTo(QVExecContext& context, int64_t position, QVNameRef name);
void QVFilesExecSeekRelative(QVExecContext& context, int64_t offset, QVNameRef name);
void QVFilesExecSeekToEnd(QVExecContext& context, QVNameRef name);

// Where a write to a file starts.
enum class QVWritePlace : uint8_t { Current, At, End };
void QVFilesWriteToFile(QVExecContext& context, QVNameRef name, QVStringRef data,
    uint32_t unit, QVWritePlace place, int64_t position);
void QVFilesExecWriteToProcess(
    QVExecContext& context, QVNameRef name, QVStringRef data, uint32_t unit);
void QVFilesExecWriteToStdout(QVExecContext& context, QVStringRef data, uint32_t unit);
void QVFilesExecWriteToStderr(QVExecContext& context, QVStringRef data, uint32_t unit);
// Encodes the value by unit and encoding and writes it; a number a binary
// unit cannot take is error 222. Answers the stream status.
QVStreamStatus QVFilesWriteToStream(QVExecContext& context, QVByteStream* stream,
    QVStringRef data, uint32_t unit, uint32_t encoding);

// Lists of the open channels, oldest first, one a line.
bool QVFilesListOpenFiles(QVStringRef& r_list);
bool QVFilesListOpenProcesses(QVStringRef& r_list);
bool QVFilesListOpenProcessIds(QVStringRef& r_list);

// What a read asks for: a count of units, or text up to a sentinel (null:
// to the end of the channel).
struct QVReadRequest {
    bool until;
    uint32_t count;
    uint32_t unit;
    QVStringRef sentinel;
    double timeout;
    uint32_t timeout_unit;
};
// Where a read of a file starts.
enum class QVReadPlace : uint8_t { Current, At, FromEnd };

void QVFilesReadFromFile(QVExecContext& context, QVNameRef name, QVReadPlace place,
    int64_t position, const QVReadRequest& request);
void QVFilesReadFromProcess(QVExecContext& context, QVNameRef name, const QVReadRequest& request);
void QVFilesReadFromStdin(QVExecContext& context, const QVReadRequest& request);

// Reads from a stream that no table holds (a memory stream in tests and
// fuzzing): the value and the status, as the read would put them into "it"
// and the result. The value is the caller's (null when there is none).
uint32_t QVFilesReadFromStreamDirect(QVExecContext& context, QVByteStream* stream,
    uint32_t encoding, const QVReadRequest& request, QVValueRef& r_value);

// The engine's standard input (over the C library's stdin until one is set).
QVByteStream* QVFilesStandardInput();
