/* The system layer: the few operating-system services that foundation code
 * and native callers need on their own: the command line, native libraries,
 * cryptographic random data, files, folders and the standard streams.
 *
 * Paths are taken and given in the engine form, with "/" separators. Failures
 * raise typed errors (domains "file" and "stdio") whose information carries
 * "path", "description" and "error_code"; out-parameters follow QVValue.h. */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Initialises the command-line state, the file and stream error types, the
 * standard streams and the library type; false at the first failure. */
QV_API bool QVSInitialize(void);
QV_API void QVSFinalize(void);

/* Error types of the file and stream families. */
QV_API extern QVTypeInfoRef kQVSFileIOErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVSEndOfFileErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVSInvalidFilenameErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVSStreamIOErrorTypeInfo;
QV_API extern QVTypeInfoRef kQVSStreamEndOfFileErrorTypeInfo;
/* The custom type of library values. */
QV_API extern QVTypeInfoRef kQVSLibraryTypeInfo;

/* Command line. The arguments are UTF-8. */
QV_API bool QVSCommandLineCapture(uint32_t count, const char* const* arguments);
QV_API bool QVSCommandLineCaptureWindows(void);
QV_API bool QVSCommandLineSetName(QVStringRef name);
QV_API bool QVSCommandLineSetArguments(QVProperListRef arguments);
QV_API bool QVSCommandLineSetFilename(QVStringRef filename);
QV_API bool QVSCommandLineGetName(QVStringRef* r_name);
QV_API bool QVSCommandLineGetArguments(QVProperListRef* r_arguments);
QV_API bool QVSCommandLineGetFilename(QVStringRef* r_filename);

/* Native libraries. A library value holds a reference on its module. */
typedef QVValueRef QVSLibraryRef;
QV_API bool QVSLibraryCreateWithPath(QVStringRef path, QVSLibraryRef* r_library);
QV_API bool QVSLibraryCreateWithAddress(void* address, QVSLibraryRef* r_library);
QV_API bool QVSLibraryCopyNativePath(QVSLibraryRef library, QVStringRef* r_path);
QV_API bool QVSLibraryCopyPath(QVSLibraryRef library, QVStringRef* r_path);
/* The symbol's address, or null. */
QV_API void* QVSLibraryLookupSymbol(QVSLibraryRef library, QVStringRef name);

/* Random data from the system's cryptographic generator. */
QV_API bool QVSRandomData(uint32_t count, QVDataRef* r_data);
/* A uniform draw from [0, 1) in steps of 2^-52; NaN (with an error pending)
 * when no random data can be had. */
QV_API double QVSRandomReal(void);

/* Integers in bases 2 to 36. Parsing reports overflow (a value above
 * 2^32 - 1) as invalid. */
QV_API bool QVNumberFormatInBase(uint32_t value, bool negative, uint32_t base, QVStringRef* r_string);
QV_API bool QVNumberParseInBase(QVStringRef string, uint32_t base, bool* r_negative, uint32_t* r_value,
                                bool* r_invalid);

/* Paths. */
QV_API bool QVSFilePathIsAbsolute(QVStringRef path);
QV_API bool QVSFileGetCurrentDirectory(QVStringRef* r_path);

/* Whole files. Setting the contents writes a private temporary file beside
 * the target and renames it over the target, so the target is replaced whole
 * or not at all. */
QV_API bool QVSFileGetContents(QVStringRef path, QVDataRef* r_data);
QV_API bool QVSFileSetContents(QVStringRef path, QVDataRef data);

/* File streams. */
enum {
    kQVSFileOpenRead = 1,
    kQVSFileOpenWrite = 2,
    kQVSFileOpenAppend = 4,
    kQVSFileOpenCreateNew = 8,
};
QV_API bool QVSFileCreateStream(QVStringRef path, uint32_t flags, QVStreamRef* r_stream);

/* Files and folders. */
enum {
    kQVSFileTypeRegular = 1,
    kQVSFileTypeDirectory = 2,
    kQVSFileTypeSymbolicLink = 32,
};
QV_API bool QVSFileDelete(QVStringRef path);
QV_API bool QVSFileCreateDirectory(QVStringRef path);
QV_API bool QVSFileDeleteDirectory(QVStringRef path);
QV_API bool QVSFileGetDirectoryEntries(QVStringRef path, QVProperListRef* r_entries);
QV_API bool QVSFileGetType(QVStringRef path, bool follow_links, uint32_t* r_type);

/* The standard streams, unbuffered, one stream each for the process. */
QV_API bool QVSStreamGetStandardOutput(QVStreamRef* r_stream);
QV_API bool QVSStreamGetStandardInput(QVStreamRef* r_stream);
QV_API bool QVSStreamGetStandardError(QVStreamRef* r_stream);

QV_EXTERN_C_END
