// The cryptographic commands and functions.

#include "QVSecurityCommands.h"

#include "QVExecContext.h"
#include "QVSecurityServices.h"

#include "QVData.h"
#include "QVError.h"
#include "QVString.h"
#include "QVSystem.h"
#include "QVValue.h"

namespace {

// Places an operation's outcome: the output into "it", else the words into
// "the result", else the error number to the context.
void Place(QVExecContext& context, bool done, QVStringRef result, QVStringRef words,
    uint32_t error)
{
    // Only one outcome is reported. Words win over an error number when both are given, and with
    // none of the three the context is left as it is.
    if (done) {
        context.SetItToValue(result);
    } else if (words != nullptr) {
        context.SetResult(words);
    } else if (error != 0) {
        context.Throw(error);
    }
    // Both references are given up here whatever the outcome, so a caller must not use or release
    // them after the call.
    if (result != nullptr) QVValueRelease(result);
    if (words != nullptr) QVValueRelease(words);
}

} // namespace

void QVSecurityEncryptWithCipher(QVExecContext& context, bool decrypt, QVStringRef data,
    QVNameRef cipher, QVStringRef key, bool password, QVStringRef salt, QVStringRef iv,
    uint16_t key_bits)
{
    // Emptied first because Place writes "the result" only when there are words; otherwise a
    // success would leave the words of an earlier command standing.
    context.ClearResult();
    const QVSecurityServices& services = QVSecurityServicesGet();
    // An absent service is told to the script in "the result" and not thrown, so the script runs
    // on.
    if (services.encrypt_decrypt == nullptr) {
        context.SetResultToCString(kQVSecurityLibraryNotFound);
        return;
    }
    QVStringRef result = nullptr;
    // The outputs start as null and zero because Place tests them to see what the service filled
    // in.
    QVStringRef words = nullptr;
    uint32_t error = 0;
    bool done = services.encrypt_decrypt(
        decrypt, cipher, data, key, password, salt, iv, key_bits, result, words, error);
    Place(context, done, result, words, error);
}

void QVSecurityExecEncryptWithKey(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef key, QVStringRef iv, uint16_t key_bits)
{
    // A raw key has no salt, so null is passed for it, and the false before it marks the string as
    // a key and not a password.
    QVSecurityEncryptWithCipher(context, false, data, cipher, key, false, nullptr, iv, key_bits);
}

void QVSecurityExecEncryptWithPassword(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef password, QVStringRef salt, QVStringRef iv, uint16_t key_bits)
{
    QVSecurityEncryptWithCipher(context, false, data, cipher, password, true, salt, iv, key_bits);
}

void QVSecurityExecDecryptWithKey(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef key, QVStringRef iv, uint16_t key_bits)
{
    QVSecurityEncryptWithCipher(context, true, data, cipher, key, false, nullptr, iv, key_bits);
}

void QVSecurityExecDecryptWithPassword(QVExecContext& context, QVStringRef data, QVNameRef cipher,
    QVStringRef password, QVStringRef salt, QVStringRef iv, uint16_t key_bits)
{
    QVSecurityEncryptWithCipher(context, true, data, cipher, password, true, salt, iv, key_bits);
}

void QVSecurityEncryptWithRsa(QVExecContext& context, bool decrypt, QVStringRef data,
    bool public_key, QVStringRef key, QVStringRef pass_phrase)
{
    context.ClearResult();
    const QVSecurityServices& services = QVSecurityServicesGet();
    if (services.rsa_encrypt_decrypt == nullptr) {
        context.SetResultToCString("error: ssl library initialization failed");
        return;
    }
    QVStringRef result = nullptr;
    QVStringRef words = nullptr;
    uint32_t error = 0;
    // The script's empty pass phrase becomes null, so the service is told that there is none and
    // not that it is empty.
    QVStringRef phrase = QVStringIsEmpty(pass_phrase) ? nullptr : pass_phrase;
    // This service's first flag means encrypt, the opposite of the cipher service's, hence the
    // negation: a decrypt of true is passed as false.
    bool done = services.rsa_encrypt_decrypt(
        !decrypt, public_key, data, key, phrase, result, words, error);
    Place(context, done, result, words, error);
}

void QVSecurityExecRsaEncrypt(QVExecContext& context, QVStringRef data, bool public_key,
    QVStringRef key, QVStringRef pass_phrase)
{
    QVSecurityEncryptWithRsa(context, false, data, public_key, key, pass_phrase);
}

void QVSecurityExecRsaDecrypt(QVExecContext& context, QVStringRef data, bool public_key,
    QVStringRef key, QVStringRef pass_phrase)
{
    QVSecurityEncryptWithRsa(context, true, data, public_key, key, pass_phrase);
}

bool QVSecurityListCipherNames(QVExecContext& context, QVStringRef& r_list)
{
    r_list = nullptr;
    const QVSecurityServices& services = QVSecurityServicesGet();
    // Still a success: the list is the shared empty string, retained so that the caller can
    // release it like a list that was made.
    if (services.list_ciphers == nullptr) {
        context.SetResultToCString(kQVSecurityLibraryNotFound);
        r_list = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return true;
    }
    QVStringRef words = nullptr;
    // Words that come with a failure are released without being shown; the caller learns of it
    // only by the false.
    if (!services.list_ciphers(r_list, words)) {
        if (words != nullptr) QVValueRelease(words);
        return false;
    }
    // Words can also come with a list that was made. They go into "the result" and the list is
    // still returned.
    if (words != nullptr) {
        context.SetResult(words);
        QVValueRelease(words);
    }
    return true;
}

bool QVSecurityRandomBytes(QVExecContext& context, uint32_t count, QVDataRef& r_data)
{
    r_data = nullptr;
    const QVSecurityServices& services = QVSecurityServicesGet();
    // The library is started on each call before any bytes are asked for, and a failure to start
    // is thrown as an error.
    if (services.initialize == nullptr || !services.initialize()) {
        context.Throw(kQVExecErrorSecurityLibrary);
        return false;
    }
    // Here false comes without a thrown error: the pending system error is reset and the script
    // finds the words in "the result". A caller must therefore not take false to mean that the
    // context holds an error.
    if (!QVSRandomData(count, &r_data)) {
        QVErrorReset();
        r_data = nullptr;
        context.SetResultToCString(kQVSecurityNoRandomBytes);
        return false;
    }
    // Emptied only once the bytes are there, so that the failure paths above keep their own
    // report.
    context.ClearResult();
    return true;
}
