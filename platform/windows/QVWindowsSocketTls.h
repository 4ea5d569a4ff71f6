// TLS on a secure socket: the handshake driven step by step from the
// socket's reads and writes, the certificate chain and host-name checks, and
// the words for each failure.
#pragma once

#include <stdint.h>

class QVSocket;

// The last error of a TLS read or write that answered -1: "try again later",
// or another failure.
constexpr int kQVTlsTryAgain = 11;
constexpr int kQVTlsFailed = 32;

int QVSocketTlsReceive(QVSocket& socket, char* buffer, uint32_t size);
int QVSocketTlsSend(QVSocket& socket, const char* bytes, uint32_t length);
int QVSocketTlsLastError();
// Whether the session holds decrypted bytes that no read has taken yet: a
// read smaller than a record leaves the rest there, where the socket no
// longer reports it readable.
bool QVSocketTlsHasPending(QVSocket& socket);
// The words of the last TLS failure, a new C string from the foundation
// allocator, or null when there are none.
char* QVSocketTlsCopyErrorText();
void QVSocketTlsShutdown(QVSocket& socket);

// Loads the certificate authorities the scripts set (or the system's) into
// a new context and frees it again: false, with the words a socket would
// report in r_words (a new C string from the foundation allocator, or null),
// when they do not load.
bool QVSocketTlsCheckAuthorities(char*& r_words);

// Frees the system's certificates and revocation lists read from the
// "ROOT" store, so that the next context reads them again; the security
// library calls it before it goes.
void QVSocketTlsForgetSystemCertificates();

// Whether the host matches a certificate's DNS name: ASCII letters compare
// caselessly, label by label; a "*" matches any run of characters inside
// one label (never a ".").
bool QVSslMatchHostName(const char* pattern, const char* host);
