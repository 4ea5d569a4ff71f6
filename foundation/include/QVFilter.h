/* Byte-level filters over foundation values: base64 in both directions,
 * compression into a single-member gzip stream and back, and URL encoding.
 *
 * Ownership: every r_... result is a new reference for the caller. Failure:
 * false when memory ran out (the out-of-memory error is pending) or, for the
 * compressor and decompressor, when zlib refused the stream or the stream is
 * damaged (no error is raised then). */
#pragma once

#include "QVBase.h"

QV_EXTERN_C_BEGIN

/* Base64 with "=" padding and a line feed after every 72 output characters
 * (also after the last group when it ends exactly there). The result is a
 * native string; empty data gives the empty string. */
QV_API bool QVFiltersBase64Encode(QVDataRef data, QVStringRef* r_string);
/* Decodes the native form of the string in groups of four accepted
 * characters, skipping characters outside the alphabet. "=" and NUL are
 * padding marks; decoding stops after the first group that held padding. */
QV_API bool QVFiltersBase64Decode(QVStringRef string, QVDataRef* r_data);

/* One gzip member: the header 1F 8B 08 00 00 00 00 00 00 03, a raw deflate
 * stream of the whole input, its CRC-32 and its length (both least
 * significant byte first). */
QV_API bool QVFiltersCompress(QVDataRef data, QVDataRef* r_data);
/* True for data longer than 9 bytes beginning 1F 8B 08 and a flag byte
 * below 32. */
QV_API bool QVFiltersIsCompressed(QVDataRef data);
/* Inflates a gzip member (after QVFiltersIsCompressed said yes). The deflate
 * stream must end where the trailer begins, and its output must match the
 * trailer's CRC-32 and length; anything else gives false without an error. */
QV_API bool QVFiltersDecompress(QVDataRef data, QVDataRef* r_data);

/* The string's UTF-8 bytes with letters, digits and "*-._" kept, a space as
 * "+", a line feed as "%0D%0A" and every other byte as "%XX". */
QV_API bool QVFiltersUrlEncode(QVStringRef string, QVStringRef* r_string);
/* The inverse on the native form: "%XX" (either case), "+" for a space, and
 * carriage returns turned into line feeds; the bytes are read as UTF-8. */
QV_API bool QVFiltersUrlDecode(QVStringRef string, QVStringRef* r_string);

QV_EXTERN_C_END
