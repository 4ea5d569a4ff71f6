// The encryption services, calling the security library through the bound
// entry points only.

#include "QVSecurityEncryption.h"

#include "QVSecurityLibrary.h"
#include "QVWindowsSocketTls.h"

#include "QVGlobals.h"
#include "QVSecurityServices.h"

#include "QVData.h"
#include "QVError.h"
#include "QVName.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

// The library's types and signatures; nothing here links the library.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <stdlib.h>
#include <string.h>

#include <string>

// A bound entry point of a group, typed as the library declares it.
#define QV_CRYPTO(name) QVSecurityEntry<decltype(&::name)>(g_qvCryptoEntries.p_##name)
#define QV_SSL(name) QVSecurityEntry<decltype(&::name)>(g_qvSslEntries.p_##name)

namespace {

// The names that are macros in the headers of the version we build with.
using CipherKeyLength = int (*)(const EVP_CIPHER*);
using ContextKeyLength = int (*)(const EVP_CIPHER_CTX*);

int CipherKeyLengthOf(const EVP_CIPHER* cipher)
{
    return QVSecurityEntry<CipherKeyLength>(g_qvCryptoEntries.p_EVP_CIPHER_key_length)(cipher);
}

int ContextKeyLengthOf(const EVP_CIPHER_CTX* context)
{
    return QVSecurityEntry<ContextKeyLength>(g_qvCryptoEntries.p_EVP_CIPHER_CTX_key_length)(context);
}

// As large as the library's EVP_MAX_KEY_LENGTH, because EVP_BytesToKey writes a whole key without
// being told the buffer's size.
constexpr uint32_t kKeySize = 64;
constexpr uint32_t kSaltSize = 8;
constexpr uint32_t kIvSize = 16;
// Covers the 16 header bytes and the zero written after the output, 17 in all; the padding is
// counted apart as one cipher block.
constexpr uint32_t kOutputSlack = 18;
constexpr uint32_t kSeedBlockSize = 16;
constexpr uint32_t kCryptoMessageSize = 256;
constexpr char kSaltedMagic[] = "Salted__";
constexpr uint32_t kSaltedMagicLength = 8;
constexpr uint32_t kSaltedHeaderLength = kSaltedMagicLength + kSaltSize;
constexpr int kCipherEncrypt = 1;
constexpr int kCipherDecrypt = 0;

uint8_t s_initialized = 0;
std::string s_libraryPath;

// The string's characters as native 8-bit bytes.
std::string NativeBytes(QVStringRef string)
{
    if (string == nullptr) return std::string();
    uint32_t length = QVStringGetLength(string);
    std::string bytes(length, '\0');
    if (length != 0)
        QVStringGetNativeChars(string, 0, length, reinterpret_cast<QVNativeChar*>(bytes.data()));
    return bytes;
}

bool MakeNative(const uint8_t* bytes, uint32_t length, QVStringRef& r_string)
{
    return QVStringCreateWithNativeChars(
        reinterpret_cast<const QVNativeChar*>(bytes), length, &r_string);
}

bool MakeNativeText(const std::string& text, QVStringRef& r_string)
{
    return MakeNative(reinterpret_cast<const uint8_t*>(text.data()),
        static_cast<uint32_t>(text.size()), r_string);
}

// " (SSL error: reason)" for the library's next error, or empty.
std::string SslErrorSuffix()
{
    // ERR_get_error takes the oldest code off the thread's queue, so without DrainErrors before
    // the operation this could name an earlier failure.
    unsigned long code = QV_CRYPTO(ERR_get_error)();
    if (code == 0) return std::string();
    const char* reason = QV_CRYPTO(ERR_reason_error_string)(code);
    return std::string(" (SSL error: ") + (reason != nullptr ? reason : "") + ")";
}

// Drops the codes earlier operations left, so that the reason an operation
// reports is its own.
void DrainErrors()
{
    while (QV_CRYPTO(ERR_get_error)() != 0) {
    }
}

bool Bind(bool (*load)(const char*), bool (*bind_default)())
{
    return s_libraryPath.empty() ? bind_default() : load(s_libraryPath.c_str());
}

// Zeroes and frees a block that may hold key material.
void FreeBlock(uint8_t* block, size_t size)
{
    if (block == nullptr) return;
    memset(block, 0, size);
    free(block);
}

struct CipherListState {
    std::string list;
};

void AddCipher(const OBJ_NAME* name, void* argument)
{
    auto& state = *static_cast<CipherListState*>(argument);
    // The library lists many ciphers in both upper and lower case, and keeping the lower-case
    // names avoids double entries: "AES-128-CBC" is passed over, while "aes-128-cbc" becomes
    // "aes-128-cbc,128".
    if (name == nullptr || name->name == nullptr || name->name[0] < 'a' || name->name[0] > 'z')
        return;
    if (!state.list.empty()) state.list += '\n';
    state.list += name->name;
    const EVP_CIPHER* cipher = QV_CRYPTO(EVP_get_cipherbyname)(name->name);
    if (cipher != nullptr) state.list += "," + std::to_string(CipherKeyLengthOf(cipher) * 8);
}

// Initializes a context for the cipher, with its key length when asked.
bool StartContext(EVP_CIPHER_CTX* context, const EVP_CIPHER* cipher, const uint8_t* key,
    const uint8_t* iv, int direction, uint16_t key_bits)
{
    QV_CRYPTO(EVP_CIPHER_CTX_reset)(context);
    if (QV_CRYPTO(EVP_CipherInit)(context, cipher, key, iv, direction) != 1) return false;
    // Zero bits keep the cipher's own key length; otherwise 128 bits ask for 16 bytes, and a
    // length that the cipher refuses fails the start.
    return key_bits == 0 || QV_CRYPTO(EVP_CIPHER_CTX_set_key_length)(context, key_bits / 8) == 1;
}

} // namespace

bool QVSecurityInitialize()
{
    if (s_initialized) return true;
    // Each start reads the system's certificates afresh.
    QVSocketTlsForgetSystemCertificates();
    // The SSL library depends on the crypto library, so crypto is bound first and
    // QVSecurityFinalize unloads it last. On failure the flag stays 0 and the next call tries
    // again.
    if (!Bind(QVSecurityLibraryLoadCrypto, QVSecurityLibraryBindCrypto)
        || !Bind(QVSecurityLibraryLoadSsl, QVSecurityLibraryBindSsl))
        return false;
    QV_SSL(OPENSSL_init_ssl)(0, nullptr);
    // RAND_seed mixes the block into the generator, which the library seeds
    // from the system itself: the script's "randomseed" only adds to that.
    // The rest of the block is fresh system random data.
    uint8_t block[kSeedBlockSize] = {};
    int32_t seed = g_properties.random_seed;
    memcpy(block, &seed, sizeof seed);
    QVDataRef extra = nullptr;
    if (QVSRandomData(kSeedBlockSize - sizeof seed, &extra)) {
        memcpy(block + sizeof seed, QVDataGetBytePtr(extra), kSeedBlockSize - sizeof seed);
        QVValueRelease(extra);
    } else {
        // Missing random data does not stop the start: the 12 bytes after the seed stay zero, and
        // the error is cleared so that it does not outlive this call.
        QVErrorReset();
    }
    QV_CRYPTO(RAND_seed)(block, static_cast<int>(kSeedBlockSize));
    s_initialized = 1;
    return true;
}

void QVSecurityFinalize()
{
    if (!s_initialized) return;
    QVSocketTlsForgetSystemCertificates();
    QVSecurityLibraryUnloadSsl();
    QVSecurityLibraryUnloadCrypto();
    s_initialized = 0;
}

void QVSecurityCryptoReset()
{
    // The libraries stay loaded; the next QVSecurityInitialize binds again and seeds the generator
    // with the random_seed of that moment.
    s_initialized = 0;
}

void QVSecuritySetLibraryPath(const char* path)
{
    QVSecurityFinalize();
    // QVSecurityFinalize returns early when the start did not complete, yet crypto may be loaded
    // if only SSL failed to bind. These unloads cover that case before the path changes.
    QVSecurityLibraryUnloadSsl();
    QVSecurityLibraryUnloadCrypto();
    s_libraryPath = path != nullptr ? path : "";
}

// Takes the oldest code off the queue and returns it, so a second call reports the next one. Zero
// comes back both when the queue is empty, with empty text, and when the library cannot be bound,
// with text that says so.
uint32_t QVSecurityCopyErrorText(QVStringRef& r_text)
{
    r_text = nullptr;
    if (!QVSecurityInitialize()) {
        if (!MakeNativeText(kQVSecurityLibraryNotFound, r_text)) QVErrorReset();
        return 0;
    }
    unsigned long code = QV_CRYPTO(ERR_get_error)();
    char buffer[kCryptoMessageSize] = {};
    if (code != 0) QV_CRYPTO(ERR_error_string_n)(code, buffer, kCryptoMessageSize);
    if (!MakeNativeText(buffer, r_text)) QVErrorReset();
    return static_cast<uint32_t>(code);
}

// The result tells only whether the list string was made. When the library cannot be bound, the
// list is empty and r_words carries the reason.
bool QVSecurityListCiphers(QVStringRef& r_list, QVStringRef& r_words)
{
    r_words = nullptr;
    CipherListState state;
    if (QVSecurityInitialize())
        QV_CRYPTO(OBJ_NAME_do_all_sorted)(OBJ_NAME_TYPE_CIPHER_METH, AddCipher, &state);
    else
        QVSecurityCopyErrorText(r_words);
    return MakeNativeText(state.list, r_list);
}

// Returns a malloc block that the caller must free, holding r_length bytes of output and a zero
// after them, or null. Null with r_failure still at None leaves the library's error queue as the
// place to look for a reason. The steps are to find the key length, derive or copy key and IV,
// start the context again with them, and write header and cipher output into one block.
uint8_t* QVSecurityCipherBytes(bool decrypt, const char* cipher_name, const uint8_t* data,
    uint32_t length, uint32_t& r_length, const uint8_t* key, uint32_t key_length, bool password,
    uint16_t key_bits, const uint8_t* salt, uint32_t salt_length, const uint8_t* iv,
    uint32_t iv_length, QVSecurityCipherFailure& r_failure)
{
    r_failure = kQVSecurityCipherFailureNone;
    r_length = 0;
    if (!QVSecurityInitialize() || key_bits > kQVSecurityMaximumKeyBits) return nullptr;
    DrainErrors();
    const EVP_CIPHER* cipher = QV_CRYPTO(EVP_get_cipherbyname)(cipher_name);
    if (cipher == nullptr) {
        r_failure = kQVSecurityCipherFailureBadCipherName;
        return nullptr;
    }
    int direction = decrypt ? kCipherDecrypt : kCipherEncrypt;
    EVP_CIPHER_CTX* context = QV_CRYPTO(EVP_CIPHER_CTX_new)();
    if (context == nullptr) return nullptr;
    uint8_t key_bytes[kKeySize] = {};
    uint8_t salt_bytes[kSaltSize] = {};
    uint8_t iv_bytes[kIvSize] = {};
    uint8_t* output = nullptr;
    size_t output_size = 0;
    uint32_t skipped = 0;
    // This first start has no key or IV; it only lets the context report the key length that
    // results from key_bits, which the check without a password needs.
    bool ok = StartContext(context, cipher, nullptr, nullptr, direction, key_bits);
    int context_key_length = ok ? ContextKeyLengthOf(context) : 0;
    // With a password, EVP_BytesToKey derives both key and IV from password and salt, using MD5
    // and a count of 1. Data encrypted earlier can be read only while digest and count stay the
    // same.
    if (ok && password) {
        bool have_salt = salt != nullptr && salt_length != 0;
        // A header counts only when decrypting 10 bytes or more. Of 40 bytes, 16 are skipped and
        // 24 are cipher text; of 12, the 4 salt bytes present may be copied, but the call fails.
        bool has_header = decrypt && length > kSaltedMagicLength + 1
            && memcmp(data, kSaltedMagic, kSaltedMagicLength) == 0;
        if (has_header) {
            // A header shorter than its 16 bytes holds no cipher text: the
            // salt bytes it has are taken and nothing past the data is read.
            skipped = length < kSaltedHeaderLength ? length : kSaltedHeaderLength;
            if (!have_salt) memcpy(salt_bytes, data + kSaltedMagicLength, skipped - kSaltedMagicLength);
            if (skipped < kSaltedHeaderLength) ok = false;
        }
        // A salt from the caller wins over one in the header, though the header is still skipped.
        // A longer salt is cut to 8 bytes and a shorter one ends in zeros.
        if (have_salt)
            memcpy(salt_bytes, salt, salt_length < kSaltSize ? salt_length : kSaltSize);
        else if (!has_header && QV_CRYPTO(RAND_bytes)(salt_bytes, kSaltSize) != 1)
            ok = false;
        // No salt and an empty salt alike draw a random one: a fixed salt of
        // zeros would make every encryption under a password the same.
        ok = ok
            && QV_CRYPTO(EVP_BytesToKey)(cipher, QV_CRYPTO(EVP_md5)(), salt_bytes,
                   reinterpret_cast<const unsigned char*>(key), static_cast<int>(key_length), 1,
                   key_bytes, iv_bytes)
                > 0;
    } else if (ok) {
        // Without a password the key is used as it stands, so its length must match exactly: 16
        // bytes for a 128-bit key, neither 15 nor 17.
        if (key_length != static_cast<uint32_t>(context_key_length)) {
            r_failure = kQVSecurityCipherFailureKeyLengthMismatch;
            ok = false;
        } else {
            memcpy(key_bytes, key, key_length < kKeySize ? key_length : kKeySize);
        }
    }
    if (ok && iv != nullptr && iv_length != 0) {
        // Clears the IV derived from the password first, or a short IV would be followed by the
        // rest of the derived one.
        memset(iv_bytes, 0, kIvSize);
        memcpy(iv_bytes, iv, iv_length < kIvSize ? iv_length : kIvSize);
    }
    ok = ok && StartContext(context, cipher, key_bytes, iv_bytes, direction, key_bits);
    if (ok) {
        // For 20 bytes and a 16-byte block this is 16 + 20 + 18 = 54. Encrypting under a password
        // then uses 16 for the header, 32 for the padded cipher text and 1 for the closing zero,
        // 49 in all.
        output_size = size_t(QV_CRYPTO(EVP_CIPHER_CTX_block_size)(context)) + length + kOutputSlack;
        output = static_cast<uint8_t*>(malloc(output_size));
        if (output == nullptr) {
            r_failure = kQVSecurityCipherFailureOutOfMemory;
            ok = false;
        }
    }
    uint32_t written = 0;
    // The salt must travel with the cipher text, since decryption needs it to derive the same key.
    // It is written even when the caller supplied it.
    if (ok && password && !decrypt) {
        memcpy(output, kSaltedMagic, kSaltedMagicLength);
        memcpy(output + kSaltedMagicLength, salt_bytes, kSaltSize);
        written = kSaltedHeaderLength;
    }
    int produced = 0;
    // Empty input skips the update but not the final step, so a padded block cipher still gives
    // one block when it encrypts nothing.
    if (ok && length > skipped) {
        ok = QV_CRYPTO(EVP_CipherUpdate)(
                 context, output + written, &produced, data + skipped, int(length - skipped))
            == 1;
        written += uint32_t(produced);
    }
    if (ok) {
        produced = 0;
        // The final step writes the last padded block or, when decrypting, checks and strips the
        // padding, which is where a wrong key for a padded cipher usually shows.
        ok = QV_CRYPTO(EVP_CipherFinal)(context, output + written, &produced) == 1;
        written += uint32_t(produced);
    }
    QV_CRYPTO(EVP_CIPHER_CTX_free)(context);
    memset(key_bytes, 0, sizeof key_bytes);
    memset(iv_bytes, 0, sizeof iv_bytes);
    if (!ok) {
        FreeBlock(output, output_size);
        return nullptr;
    }
    output[written] = 0;
    r_length = written;
    return output;
}

bool QVSecurityEncryptDecrypt(bool decrypt, QVNameRef cipher, QVStringRef data, QVStringRef key,
    bool password, QVStringRef salt, QVStringRef iv, uint16_t key_bits, QVStringRef& r_result,
    QVStringRef& r_words, uint32_t& r_error)
{
    r_result = nullptr;
    r_words = nullptr;
    r_error = 0;
    if (!QVSecurityInitialize()) {
        if (!MakeNativeText(kQVSecurityLibraryNotFound, r_words)) QVErrorReset();
        return false;
    }
    std::string name = NativeBytes(cipher != nullptr ? QVNameGetString(cipher) : nullptr);
    std::string bytes = NativeBytes(data);
    std::string key_bytes = NativeBytes(key);
    std::string salt_bytes = NativeBytes(salt);
    std::string iv_bytes = NativeBytes(iv);
    uint32_t length = 0;
    QVSecurityCipherFailure failure = kQVSecurityCipherFailureNone;
    uint8_t* output = QVSecurityCipherBytes(decrypt, name.c_str(),
        reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), length,
        reinterpret_cast<const uint8_t*>(key_bytes.data()), uint32_t(key_bytes.size()), password,
        key_bits, salt != nullptr ? reinterpret_cast<const uint8_t*>(salt_bytes.data()) : nullptr,
        uint32_t(salt_bytes.size()),
        iv != nullptr ? reinterpret_cast<const uint8_t*>(iv_bytes.data()) : nullptr,
        uint32_t(iv_bytes.size()), failure);
    if (output != nullptr) {
        bool made = MakeNative(output, length, r_result);
        FreeBlock(output, length);
        if (!made) r_error = kQVSecurityErrorOutOfMemory;
        return made;
    }
    // A refused name or key length has its own words, lack of memory gives only the error number,
    // and the remaining failures take the library's reason. If the queue is empty then, r_words
    // stays null.
    std::string words;
    if (failure == kQVSecurityCipherFailureBadCipherName)
        words = "invalid cipher name";
    else if (failure == kQVSecurityCipherFailureKeyLengthMismatch)
        words = "invalid keystring for specified keysize";
    else if (failure == kQVSecurityCipherFailureOutOfMemory)
        r_error = kQVSecurityErrorOutOfMemory;
    else
        words = SslErrorSuffix();
    if (!words.empty() && !MakeNativeText(words, r_words)) {
        QVErrorReset();
        r_error = kQVSecurityErrorOutOfMemory;
    }
    return false;
}

// Gives an RSA object that the caller must release with RSA_free, or null. The library must be
// bound already, as QVSecurityRsaEncryptDecrypt sees to.
void* QVSecurityLoadRsaKey(const char* key, uint32_t key_length, QVSecurityRsaKeyKind kind,
    const char* pass_phrase)
{
    // Kept from being null: with neither a callback nor a phrase, the library's PEM reader would
    // ask for one on the terminal.
    void* phrase = const_cast<char*>(pass_phrase != nullptr ? pass_phrase : "");
    BIO* bio = QV_CRYPTO(BIO_new_mem_buf)(key, static_cast<int>(key_length));
    if (bio == nullptr) return nullptr;
    RSA* rsa = nullptr;
    EVP_PKEY* pkey = nullptr;
    switch (kind) {
    case kQVSecurityRsaPublicKey:
        pkey = QV_CRYPTO(PEM_read_bio_PUBKEY)(bio, nullptr, nullptr, phrase);
        if (pkey == nullptr) {
            // The PKCS #1 form of a public key, read afresh from the start.
            BIO* again = QV_CRYPTO(BIO_new_mem_buf)(key, static_cast<int>(key_length));
            if (again != nullptr) {
                // The first read expects "BEGIN PUBLIC KEY", this one "BEGIN RSA PUBLIC KEY". It
                // yields an RSA object directly, so pkey stays null and the conversion at the end
                // is passed over.
                rsa = QV_CRYPTO(PEM_read_bio_RSAPublicKey)(again, nullptr, nullptr, phrase);
                QV_CRYPTO(BIO_free)(again);
            }
        }
        break;
    case kQVSecurityRsaCertificate:
        if (X509* certificate = QV_CRYPTO(PEM_read_bio_X509_AUX)(bio, nullptr, nullptr, phrase)) {
            pkey = QV_CRYPTO(X509_get_pubkey)(certificate);
            QV_CRYPTO(X509_free)(certificate);
        }
        break;
    case kQVSecurityRsaPrivateKey:
        pkey = QV_CRYPTO(PEM_read_bio_PrivateKey)(bio, nullptr, nullptr, phrase);
        break;
    }
    QV_CRYPTO(BIO_free)(bio);
    if (pkey != nullptr) {
        // The get1 form adds a reference, so freeing pkey leaves rsa valid. It gives null for a
        // key of another type, which the caller reports as an invalid key.
        rsa = QV_CRYPTO(EVP_PKEY_get1_RSA)(pkey);
        QV_CRYPTO(EVP_PKEY_free)(pkey);
    }
    return rsa;
}

// On success r_bytes is a malloc block that the caller must free. On failure r_words may hold text
// that the caller must free as well.
bool QVSecurityRsaEncryptDecrypt(bool encrypt, QVSecurityRsaKeyKind kind, const uint8_t* message,
    uint32_t length, const char* key, uint32_t key_length, const char* pass_phrase,
    uint8_t*& r_bytes, uint32_t& r_length, char*& r_words, uint32_t& r_error)
{
    r_bytes = nullptr;
    r_length = 0;
    r_words = nullptr;
    r_error = 0;
    if (!QVSecurityInitialize()) {
        r_words = strdup("error: ssl library initialization failed");
        return false;
    }
    DrainErrors();
    RSA* rsa = static_cast<RSA*>(QVSecurityLoadRsaKey(key, key_length, kind, pass_phrase));
    std::string words;
    uint8_t* output = nullptr;
    int size = 0;
    // Stays -1 when a check stops the call before the operation, so those cases share the failure
    // path. Zero is a success: the decrypted message was empty.
    int result = -1;
    if (rsa == nullptr) {
        words = "error: invalid key";
    } else {
        // The size in bytes sets both the output block and the input limits. A 2048-bit key gives
        // 256: encryption takes at most 256 - 11 = 245 bytes, as the padding needs 11, and
        // decryption takes exactly 256.
        size = QV_CRYPTO(RSA_size)(rsa);
        output = static_cast<uint8_t*>(malloc(size_t(size)));
        bool is_private = kind == kQVSecurityRsaPrivateKey;
        if (output == nullptr) {
            r_error = kQVSecurityErrorOutOfMemory;
        } else if (encrypt && int64_t(length) > int64_t(size) - RSA_PKCS1_PADDING_SIZE) {
            words = "error: message too large";
        } else if (!encrypt && int64_t(length) != int64_t(size)) {
            words = "error: invalid message size";
        } else {
            int count = static_cast<int>(length);
            // What one half of a key pair encrypts, the other half decrypts, so each direction has
            // a private and a public form.
            if (encrypt)
                result = is_private
                    ? QV_CRYPTO(RSA_private_encrypt)(count, message, output, rsa, RSA_PKCS1_PADDING)
                    : QV_CRYPTO(RSA_public_encrypt)(count, message, output, rsa, RSA_PKCS1_PADDING);
            else
                result = is_private
                    ? QV_CRYPTO(RSA_private_decrypt)(count, message, output, rsa, RSA_PKCS1_PADDING)
                    : QV_CRYPTO(RSA_public_decrypt)(count, message, output, rsa, RSA_PKCS1_PADDING);
            if (result < 0) words = "error: SSL operation failed";
        }
        QV_CRYPTO(RSA_free)(rsa);
    }
    if (result >= 0 && output != nullptr) {
        r_bytes = output;
        r_length = uint32_t(result);
        return true;
    }
    FreeBlock(output, size_t(size));
    if (!words.empty()) {
        words += SslErrorSuffix();
        r_words = strdup(words.c_str());
        if (r_words == nullptr) r_error = kQVSecurityErrorOutOfMemory;
    }
    return false;
}

bool QVSecurityRsaEncryptDecryptString(bool encrypt, bool public_key, QVStringRef message,
    QVStringRef key, QVStringRef pass_phrase, QVStringRef& r_result, QVStringRef& r_words,
    uint32_t& r_error)
{
    r_result = nullptr;
    r_words = nullptr;
    std::string bytes = NativeBytes(message);
    std::string key_text = NativeBytes(key);
    std::string phrase = NativeBytes(pass_phrase);
    uint8_t* output = nullptr;
    uint32_t length = 0;
    char* words = nullptr;
    bool done = QVSecurityRsaEncryptDecrypt(encrypt,
        public_key ? kQVSecurityRsaPublicKey : kQVSecurityRsaPrivateKey,
        reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), key_text.c_str(),
        uint32_t(key_text.size()), pass_phrase != nullptr ? phrase.c_str() : nullptr, output,
        length, words, r_error);
    if (done) {
        done = MakeNative(output, length, r_result);
        if (!done) r_error = kQVSecurityErrorOutOfMemory;
        FreeBlock(output, length);
        return done;
    }
    // Null words mean that memory ran out, and r_error then carries the failure alone.
    if (words != nullptr) {
        if (!MakeNativeText(words, r_words)) r_error = kQVSecurityErrorOutOfMemory;
        free(words);
    }
    return false;
}

void QVSecurityInstall()
{
    QVSecurityServices services {};
    services.initialize = QVSecurityInitialize;
    services.encrypt_decrypt = QVSecurityEncryptDecrypt;
    services.rsa_encrypt_decrypt = QVSecurityRsaEncryptDecryptString;
    services.list_ciphers = QVSecurityListCiphers;
    services.reset = QVSecurityCryptoReset;
    services.finalize = QVSecurityFinalize;
    QVSecurityServicesInstall(services);
}
