// TLS on secure sockets through the bound entry points of the security
// library: each socket's context with the certificate authorities it
// trusts, the client handshake driven from the socket's reads and writes,
// the chain and host-name checks (on unless a script turns them off), the
// failure words and the shutdown.

#include "QVWindowsSocketTls.h"

#include "QVSecurityEncryption.h"
#include "QVSecurityLibrary.h"
#include "QVWindowsInternal.h"

#include "QVAutoValue.h"
#include "QVNativeText.h"
#include "QVSocket.h"
#include "QVSystemServices.h"

#include "QVData.h"
#include "QVError.h"
#include "QVFilter.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringSplit.h"

#include <wincrypt.h>
#include <windows.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#define QV_CRYPTO(name) QVSecurityEntry<decltype(&::name)>(g_qvCryptoEntries.p_##name)
#define QV_SSL(name) QVSecurityEntry<decltype(&::name)>(g_qvSslEntries.p_##name)

namespace {

// The verify depth of a socket's chain.
constexpr int kVerifyDepth = 9;
// The code for "the certificate names another host" and for a missing one.
constexpr long kApplicationVerification = X509_V_ERR_APPLICATION_VERIFICATION;

thread_local int t_lastError = 0;
bool s_libraryReady = false;
// The words of the last verification, loading or host-name failure, until
// the socket layer takes them.
std::string s_pendingError;
bool s_hasPendingError = false;

// The reason code X509_STORE_add_cert gives a certificate that is in the
// store already.
constexpr unsigned long kCertificateAlreadyInStore = 101;
constexpr unsigned long kReasonMask = 0xFFF;

// The "ROOT" store's certificates and revocation lists, read once for every
// context after the security library has started.
struct SystemCertificates {
    bool loaded = false;
    std::vector<X509*> certificates;
    std::vector<X509_CRL*> crls;
};
SystemCertificates s_system;

void FreeSystemCertificates()
{
    for (X509* certificate : s_system.certificates) QV_CRYPTO(X509_free)(certificate);
    for (X509_CRL* crl : s_system.crls) QV_CRYPTO(X509_CRL_free)(crl);
    s_system = SystemCertificates();
}

// Every certificate and list of the store that is valid now, decoded; one
// that does not decode fails the whole copy.
bool CopySystemCertificates()
{
    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    if (store == nullptr) return false;
    bool copied = true;
    for (PCCERT_CONTEXT context = CertEnumCertificatesInStore(store, nullptr);
         copied && context != nullptr; context = CertEnumCertificatesInStore(store, context)) {
        if (CertVerifyTimeValidity(nullptr, context->pCertInfo) != 0) continue;
        const unsigned char* bytes = context->pbCertEncoded;
        X509* certificate = QV_CRYPTO(d2i_X509)(nullptr, &bytes, long(context->cbCertEncoded));
        if (certificate == nullptr) copied = false;
        else s_system.certificates.push_back(certificate);
    }
    for (PCCRL_CONTEXT context = CertEnumCRLsInStore(store, nullptr);
         copied && context != nullptr; context = CertEnumCRLsInStore(store, context)) {
        if (CertVerifyCRLTimeValidity(nullptr, context->pCrlInfo) != 0) continue;
        const unsigned char* bytes = context->pbCrlEncoded;
        X509_CRL* crl = QV_CRYPTO(d2i_X509_CRL)(nullptr, &bytes, long(context->cbCrlEncoded));
        if (crl == nullptr) copied = false;
        else s_system.crls.push_back(crl);
    }
    CertCloseStore(store, 0);
    if (!copied) FreeSystemCertificates();
    s_system.loaded = copied;
    return copied;
}

// Adds the certificate to the store; one that is there already counts as added.
bool AddCertificate(X509_STORE* store, X509* certificate)
{
    if (QV_CRYPTO(X509_STORE_add_cert)(store, certificate) == 1) return true;
    return (QV_CRYPTO(ERR_get_error)() & kReasonMask) == kCertificateAlreadyInStore;
}

bool AddSystemCertificates(SSL_CTX* context)
{
    if (!s_system.loaded && !CopySystemCertificates()) return false;
    X509_STORE* store = QV_SSL(SSL_CTX_get_cert_store)(context);
    for (X509* certificate : s_system.certificates)
        if (!AddCertificate(store, certificate)) return false;
    for (X509_CRL* crl : s_system.crls)
        if (QV_CRYPTO(X509_STORE_add_crl)(store, crl) != 1) return false;
    return true;
}

void SetPending(const std::string& words)
{
    s_pendingError = words;
    s_hasPendingError = true;
}

char* CopyText(const std::string& text)
{
    void* copy = nullptr;
    if (!QVMemoryAllocateCopy(text.c_str(), text.size() + 1, &copy)) return nullptr;
    return static_cast<char*>(copy);
}

SSL* Session(QVSocket& socket)
{
    return static_cast<SSL*>(socket.tls);
}

SSL_CTX* Context(QVSocket& socket)
{
    return static_cast<SSL_CTX*>(socket.tlsContext);
}

int VerifyCallback(int preverify, X509_STORE_CTX* store)
{
    if (preverify != 0) return preverify;
    X509* certificate = QV_CRYPTO(X509_STORE_CTX_get_current_cert)(store);
    int depth = QV_CRYPTO(X509_STORE_CTX_get_error_depth)(store);
    int error = QV_CRYPTO(X509_STORE_CTX_get_error)(store);
    char issuer[256] = {};
    char subject[256] = {};
    if (certificate != nullptr) {
        QV_CRYPTO(X509_NAME_oneline)(
            QV_CRYPTO(X509_get_issuer_name)(certificate), issuer, sizeof issuer);
        QV_CRYPTO(X509_NAME_oneline)(
            QV_CRYPTO(X509_get_subject_name)(certificate), subject, sizeof subject);
    }
    char words[1024];
    snprintf(words, sizeof words,
        "-Error with certificate at depth: %i\n  issuer   = %s\n  subject  = %s\n  err %i:%s\n",
        depth, issuer, subject, error, QV_CRYPTO(X509_verify_cert_error_string)(error));
    SetPending(words);
    return 0;
}

// The system's form of a path as the scripts give it (engine form, perhaps
// relative to the default folder), so that the file is found where the
// engine's own file commands find it.
bool NativePathOf(const std::string& path, std::u16string& r_native)
{
    QVAutoString engine;
    QVAutoString resolved;
    QVAutoString native;
    if (!QVStringCreateWithNativeChars(path.data(), uint32_t(path.size()), engine.Out())
        || !QVServicesResolvePath(engine, resolved.Out())
        || !QVServicesPathToNative(resolved, native.Out())) {
        QVErrorReset();
        return false;
    }
    r_native = QVWindowsWide(native);
    return true;
}

// The whole file, read through the system's file calls.
bool ReadWholeFile(const std::u16string& path, std::string& r_bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char chunk[16384];
    DWORD count = 0;
    bool read = true;
    while ((read = ReadFile(file, chunk, sizeof chunk, &count, nullptr) != FALSE) && count != 0)
        r_bytes.append(chunk, count);
    CloseHandle(file);
    return read;
}

// The certificates and revocation lists of PEM text, into the context's
// store: false when the text holds none, or one that does not decode.
bool LoadPem(SSL_CTX* context, const std::string& text)
{
    X509_STORE* store = QV_SSL(SSL_CTX_get_cert_store)(context);
    static const std::string kBegin = "-----BEGIN ";
    static const std::string kDashes = "-----";
    uint32_t loaded = 0;
    size_t at = 0;
    while ((at = text.find(kBegin, at)) != std::string::npos) {
        size_t label_start = at + kBegin.size();
        size_t label_end = text.find(kDashes, label_start);
        if (label_end == std::string::npos) break;
        std::string label = text.substr(label_start, label_end - label_start);
        size_t body = label_end + kDashes.size();
        size_t end = text.find("-----END " + label + kDashes, body);
        if (end == std::string::npos) break;
        at = end;
        bool certificate = label == "CERTIFICATE" || label == "TRUSTED CERTIFICATE"
            || label == "X509 CERTIFICATE";
        if (!certificate && label != "X509 CRL") continue;
        QVAutoString base64;
        QVAutoValue<QVDataRef> der;
        if (!QVStringCreateWithNativeChars(text.data() + body, uint32_t(end - body), base64.Out())
            || !QVFiltersBase64Decode(base64, der.Out())) {
            QVErrorReset();
            return false;
        }
        const unsigned char* bytes = QVDataGetBytePtr(der);
        long length = long(QVDataGetLength(der));
        bool added = false;
        if (certificate) {
            X509* decoded = QV_CRYPTO(d2i_X509)(nullptr, &bytes, length);
            added = decoded != nullptr && AddCertificate(store, decoded);
            if (decoded != nullptr) QV_CRYPTO(X509_free)(decoded);
        } else {
            X509_CRL* decoded = QV_CRYPTO(d2i_X509_CRL)(nullptr, &bytes, length);
            added = decoded != nullptr && QV_CRYPTO(X509_STORE_add_crl)(store, decoded) == 1;
            if (decoded != nullptr) QV_CRYPTO(X509_CRL_free)(decoded);
        }
        if (!added) return false;
        loaded++;
    }
    return loaded != 0;
}

bool LoadPemFile(SSL_CTX* context, const std::u16string& path)
{
    std::string text;
    return ReadWholeFile(path, text) && LoadPem(context, text);
}

bool EndsWithPem(const std::u16string& name)
{
    if (name.size() < 4) return false;
    std::u16string tail = name.substr(name.size() - 4);
    for (char16_t& unit : tail)
        if (unit >= u'A' && unit <= u'Z') unit = char16_t(unit - u'A' + u'a');
    return tail == u".pem";
}

// Every ".pem" file of the folder; a file that does not load does not fail
// the folder.
bool LoadFolder(SSL_CTX* context, const std::u16string& folder)
{
    std::u16string pattern = folder + u"\\*";
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern.c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return false;
    do {
        std::u16string name = entry.cFileName;
        if (!EndsWithPem(name) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        LoadPemFile(context, folder + u"\\" + name);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return true;
}

// The certificate authorities: the scripts' files and folders, one a line,
// or the system's.
bool LoadCertificates(SSL_CTX* context)
{
    const char* setting = QVSocketCertificateAuthorities;
    if (setting != nullptr && *setting != 0) {
        std::string lines = setting;
        size_t start = 0;
        while (start <= lines.size()) {
            size_t end = lines.find_first_of("\r\n", start);
            if (end == std::string::npos) end = lines.size();
            std::string path = lines.substr(start, end - start);
            start = end + 1;
            if (path.empty()) continue;
            std::u16string native;
            bool loaded = false;
            if (NativePathOf(path, native)) {
                DWORD attributes = GetFileAttributesW(native.c_str());
                if (attributes != INVALID_FILE_ATTRIBUTES) {
                    loaded = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                        ? LoadFolder(context, native)
                        : LoadPemFile(context, native);
                }
            }
            if (!loaded) {
                SetPending("Error loading CA file and/or directory " + path);
                return false;
            }
        }
        return true;
    }
    if (!AddSystemCertificates(context)) {
        SetPending("Error loading default CAs");
        return false;
    }
    return true;
}

bool EnsureContext(QVSocket& socket)
{
    if (!s_libraryReady) {
        if (!QVSecurityInitialize()) return false;
        s_libraryReady = true;
    }
    if (socket.tlsContext != nullptr) return true;
    SSL_CTX* context = QV_SSL(SSL_CTX_new)(QV_SSL(TLS_method)());
    if (context == nullptr) return false;
    socket.tlsContext = context;
    if (!LoadCertificates(context)) return false;
    // Without verification nothing is checked, so nothing is reported.
    QV_SSL(SSL_CTX_set_verify)(context, socket.verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE,
        socket.verify ? VerifyCallback : nullptr);
    QV_SSL(SSL_CTX_set_verify_depth)(context, kVerifyDepth);
    return true;
}

// The host the certificate must name and the server name sent: the
// verification name, or the socket name up to its port or tag.
std::string HostOf(QVSocket& socket)
{
    std::string host;
    if (socket.verifyName != nullptr) QVUtilNativeText(QVNameGetString(socket.verifyName), host);
    if (host.empty()) {
        QVUtilNativeText(QVNameGetString(socket.name), host);
        size_t cut = host.find(':');
        if (cut == std::string::npos) cut = host.find('|');
        host = host.substr(0, cut);
    }
    return host;
}

// The text of an ASN.1 string that holds no zero byte, or empty.
std::string AsnText(ASN1_STRING* text)
{
    if (text == nullptr) return std::string();
    const unsigned char* data = QV_CRYPTO(ASN1_STRING_get0_data)(text);
    if (data == nullptr || text->length < 0) return std::string();
    std::string value(reinterpret_cast<const char*>(data), size_t(text->length));
    if (value.find('\0') != std::string::npos) return std::string();
    return value;
}

// The peer certificate's names against the host: its DNS subjectAltName
// entries, or, only when it has none at all, its common name.
long CheckHostName(SSL* session, const std::string& host)
{
    X509* certificate = QV_SSL(SSL_get_peer_certificate)(session);
    if (certificate == nullptr || host.empty()) {
        if (certificate != nullptr) QV_CRYPTO(X509_free)(certificate);
        return kApplicationVerification;
    }
    bool has_dns_name = false;
    bool matched = false;
    int position = -1;
    for (;;) {
        auto* names = static_cast<GENERAL_NAMES*>(QV_CRYPTO(X509_get_ext_d2i)(
            certificate, NID_subject_alt_name, nullptr, &position));
        if (names == nullptr) break;
        int count = QV_CRYPTO(OPENSSL_sk_num)(reinterpret_cast<OPENSSL_STACK*>(names));
        for (int index = 0; index < count; index++) {
            auto* name = static_cast<GENERAL_NAME*>(
                QV_CRYPTO(OPENSSL_sk_value)(reinterpret_cast<OPENSSL_STACK*>(names), index));
            if (name == nullptr || name->type != GEN_DNS) continue;
            has_dns_name = true;
            std::string pattern = AsnText(name->d.dNSName);
            if (!pattern.empty() && QVSslMatchHostName(pattern.c_str(), host.c_str()))
                matched = true;
        }
        QV_CRYPTO(GENERAL_NAMES_free)(names);
        if (position < 0) break;
    }
    if (!matched && !has_dns_name) {
        char common[256] = {};
        int length = QV_CRYPTO(X509_NAME_get_text_by_NID)(
            QV_CRYPTO(X509_get_subject_name)(certificate), NID_commonName, common, sizeof common);
        common[sizeof common - 1] = 0;
        matched = length > 0 && size_t(length) == strlen(common)
            && QVSslMatchHostName(common, host.c_str());
    }
    QV_CRYPTO(X509_free)(certificate);
    return matched ? QV_SSL(SSL_get_verify_result)(session) : kApplicationVerification;
}

// One handshake step; false when it failed (the words are pending).
bool HandshakeStep(QVSocket& socket)
{
    socket.tlsFlags &= uint16_t(~kQVSocketTlsClientHandshakeDue);
    if (!EnsureContext(socket)) return false;
    if (socket.tls == nullptr) {
        // Words left by another socket's failure are not this one's.
        s_hasPendingError = false;
        SSL* session = QV_SSL(SSL_new)(Context(socket));
        if (session == nullptr) return false;
        socket.tls = session;
        QV_SSL(SSL_set_connect_state)(session);
        QV_SSL(SSL_set_fd)(session, int(socket.native));
    }
    std::string host = HostOf(socket);
    QV_SSL(SSL_ctrl)(Session(socket), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
        const_cast<char*>(host.c_str()));
    int status = QV_SSL(SSL_connect)(Session(socket));
    if (status == 1) {
        if (socket.verify) {
            long code = CheckHostName(Session(socket), host);
            if (code != X509_V_OK) {
                SetPending(QV_CRYPTO(X509_verify_cert_error_string)(code));
                t_lastError = kQVTlsFailed;
                return false;
            }
        }
        socket.tlsFlags |= kQVSocketTlsHandshakeDone;
        return true;
    }
    int error = QV_SSL(SSL_get_error)(Session(socket), status);
    t_lastError = error;
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
    socket.tlsFlags |= kQVSocketTlsClientHandshakeDue;
    return true;
}

// Labels compare ASCII-caselessly; "*" in the pattern matches any run of
// characters within the label, including none (the one-pass match of every
// wildcard in the system).
bool MatchLabel(const char* pattern, const char* pattern_end, const char* text,
    const char* text_end)
{
    return QVWildcardMatchBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(text_end - text),
        reinterpret_cast<const uint8_t*>(pattern), uint32_t(pattern_end - pattern),
        kQVWildcardCaseless | kQVWildcardStarsOnly);
}

} // namespace

bool QVSslMatchHostName(const char* pattern, const char* host)
{
    if (pattern == nullptr || host == nullptr) return false;
    for (;;) {
        const char* pattern_end = strchr(pattern, '.');
        const char* host_end = strchr(host, '.');
        if (pattern_end == nullptr) pattern_end = pattern + strlen(pattern);
        if (host_end == nullptr) host_end = host + strlen(host);
        if (!MatchLabel(pattern, pattern_end, host, host_end)) return false;
        bool pattern_done = *pattern_end == 0;
        bool host_done = *host_end == 0;
        if (pattern_done || host_done) return pattern_done && host_done;
        pattern = pattern_end + 1;
        host = host_end + 1;
    }
}

bool QVSocketTlsCheckAuthorities(char*& r_words)
{
    r_words = nullptr;
    if (!s_libraryReady) {
        if (!QVSecurityInitialize()) {
            r_words = CopyText("cannot load SSL library");
            return false;
        }
        s_libraryReady = true;
    }
    SSL_CTX* context = QV_SSL(SSL_CTX_new)(QV_SSL(TLS_method)());
    if (context == nullptr) return false;
    s_hasPendingError = false;
    bool loaded = LoadCertificates(context);
    QV_SSL(SSL_CTX_free)(context);
    if (!loaded) r_words = QVSocketTlsCopyErrorText();
    // What the library left queued belongs to this load.
    while (QV_CRYPTO(ERR_get_error)() != 0) {
    }
    return loaded;
}

int QVSocketTlsReceive(QVSocket& socket, char* buffer, uint32_t size)
{
    // Reads and writes interleave freely once the handshake is done: a read
    // that waits for the peer must not hold back the write the peer waits
    // for, so the waiting bits only record what each side is waiting for.
    uint16_t flags = socket.tlsFlags;
    socket.tlsFlags &= uint16_t(~kQVSocketTlsReadWaits);
    if ((flags & kQVSocketTlsClientHandshakeDue) != 0) {
        bool stepped = HandshakeStep(socket);
        // The flight that ends the handshake may carry data already: a
        // handshake just done goes on to read it.
        bool done = stepped && (socket.tlsFlags & kQVSocketTlsClientHandshakeDue) == 0;
        if (!done) {
            if (stepped) t_lastError = kQVTlsTryAgain;
            return -1;
        }
    }
    if (socket.tls == nullptr) return 0;
    int count = QV_SSL(SSL_read)(Session(socket), buffer, int(size));
    // One call gives one record at most: the records that have arrived are
    // read now, up to the size, so that each readiness moves a buffer's
    // worth (and records the session has already taken from the socket,
    // which the socket would not report as readable, are not left behind).
    while (count > 0 && uint32_t(count) < size) {
        int more = QV_SSL(SSL_read)(Session(socket), buffer + count, int(size) - count);
        if (more <= 0) {
            // The next call finds out again what stopped this one.
            QV_CRYPTO(ERR_get_error)();
            break;
        }
        count += more;
    }
    if (count >= 0) return count;
    int error = QV_SSL(SSL_get_error)(Session(socket), count);
    t_lastError = error;
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return count;
    socket.tlsFlags |= kQVSocketTlsReadWaits;
    t_lastError = kQVTlsTryAgain;
    return count;
}

int QVSocketTlsSend(QVSocket& socket, const char* bytes, uint32_t length)
{
    uint16_t flags = socket.tlsFlags;
    socket.tlsFlags &= uint16_t(~kQVSocketTlsWriteWaits);
    if ((flags & kQVSocketTlsClientHandshakeDue) != 0) {
        bool failed = !HandshakeStep(socket);
        t_lastError = failed ? kQVTlsFailed : kQVTlsTryAgain;
        return -1;
    }
    if (socket.tls == nullptr) return 0;
    int count = QV_SSL(SSL_write)(Session(socket), bytes, int(length));
    if (count >= 0) return count;
    int error = QV_SSL(SSL_get_error)(Session(socket), count);
    if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
        t_lastError = kQVTlsFailed;
        return count;
    }
    socket.tlsFlags |= kQVSocketTlsWriteWaits;
    t_lastError = kQVTlsTryAgain;
    return count;
}

int QVSocketTlsLastError()
{
    return t_lastError;
}

bool QVSocketTlsHasPending(QVSocket& socket)
{
    if (socket.tls == nullptr || (socket.tlsFlags & kQVSocketTlsHandshakeDone) == 0) return false;
    return QV_SSL(SSL_pending)(Session(socket)) > 0;
}

char* QVSocketTlsCopyErrorText()
{
    if (!s_libraryReady) return CopyText("cannot load SSL library");
    if (s_hasPendingError) {
        s_hasPendingError = false;
        return CopyText(s_pendingError);
    }
    unsigned long code = QV_CRYPTO(ERR_get_error)();
    if (code == 0) return nullptr;
    char words[256] = {};
    QV_CRYPTO(ERR_error_string_n)(code, words, sizeof words);
    return CopyText(words);
}

void QVSocketTlsShutdown(QVSocket& socket)
{
    if (socket.tlsContext == nullptr && socket.tls == nullptr) {
        socket.tlsFlags = 0;
        return;
    }
    if (socket.tls != nullptr) {
        if ((socket.tlsFlags & kQVSocketTlsHandshakeDone) != 0)
            QV_SSL(SSL_shutdown)(Session(socket));
        else
            QV_SSL(SSL_clear)(Session(socket));
        QV_SSL(SSL_free)(Session(socket));
    }
    if (socket.tlsContext != nullptr) QV_SSL(SSL_CTX_free)(Context(socket));
    socket.tls = nullptr;
    socket.tlsContext = nullptr;
    socket.tlsFlags = 0;
}

void QVSocketTlsForgetSystemCertificates()
{
    FreeSystemCertificates();
}
