// The security library's binding and the encryption services over it: every
// entry point resolves through the library beside the executable; a library
// lacking one name turns every service into its failure words; the salted
// format interoperates with the openssl command line; RSA's size limits.

#include "EngineTestSupport.h"
#include "MessageTestSupport.h"

#include "QVScriptHandlerList.h"
#include "QVSecurityCommands.h"

#include "QVSecurityEncryption.h"
#include "QVSecurityLibrary.h"

#include "QVGlobals.h"
#include "QVSecurityServices.h"
#include "QVUrlForms.h"

#include "QVData.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Takes over the caller's reference: the string is released once its bytes are copied, so a caller
// must not use or release it afterwards. A null string comes back as "<null>", which keeps it
// distinct from an empty one in comparisons.
std::string Text(QVStringRef string)
{
    if (string == nullptr) return "<null>";
    uint32_t length = QVStringGetLength(string);
    std::string bytes(length, '\0');
    QVStringGetNativeChars(string, 0, length, reinterpret_cast<QVNativeChar*>(bytes.data()));
    QVValueRelease(string);
    return bytes;
}

// Returns a new reference that the caller must release. The length is passed explicitly, so zero
// bytes inside the data survive.
QVStringRef Native(const std::string& bytes)
{
    QVStringRef string = nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one. On failure the null reference is handed back.
    EXPECT_TRUE(QVStringCreateWithNativeChars(
        reinterpret_cast<const QVNativeChar*>(bytes.data()), uint32_t(bytes.size()), &string));
    return string;
}

// A file that cannot be opened reads as empty, so a missing output shows up as a mismatch in the
// caller's comparison. Binary mode keeps the bytes as they are.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The stream's destructor flushes and closes the file on return, so a shell command run next sees
// all the bytes.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file << bytes;
}

// The outcome of a symmetric operation through the value form.
struct Outcome {
    bool done;
    std::string result;
    // Empty both when the service gave no words and when it gave an empty string; the helpers fold
    // the two together.
    std::string words;
    uint32_t error;
};

// Runs one operation with freshly made strings and releases them before returning. SIZE_MAX as a
// length means "measure with strlen"; an explicit length is needed for a salt or IV that holds
// zero bytes. A null salt or IV is passed on as a null string, which is not the same argument as
// an empty one.
Outcome Cipher(bool decrypt, const char* cipher, const std::string& data, const std::string& key,
    bool password, const char* salt = nullptr, const char* iv = nullptr, uint16_t bits = 0,
    size_t salt_length = SIZE_MAX, size_t iv_length = SIZE_MAX)
{
    QVNameRef name = nullptr;
    EXPECT_TRUE(QVNameCreateWithNativeChars(
        reinterpret_cast<const QVNativeChar*>(cipher), uint32_t(strlen(cipher)), &name));
    QVStringRef data_string = Native(data);
    QVStringRef key_string = Native(key);
    QVStringRef salt_string = salt != nullptr
        ? Native(std::string(salt, salt_length == SIZE_MAX ? strlen(salt) : salt_length))
        : nullptr;
    QVStringRef iv_string
        = iv != nullptr ? Native(std::string(iv, iv_length == SIZE_MAX ? strlen(iv) : iv_length)) : nullptr;
    QVStringRef result = nullptr;
    QVStringRef words = nullptr;
    Outcome outcome {};
    outcome.done = QVSecurityEncryptDecrypt(decrypt, name, data_string, key_string, password,
        salt_string, iv_string, bits, result, words, outcome.error);
    // Text releases the result and the words, so they are missing from the releases below. The
    // null check comes first so that an absent string gives "" and not "<null>".
    outcome.result = result != nullptr ? Text(result) : "";
    outcome.words = words != nullptr ? Text(words) : "";
    QVValueRelease(name);
    QVValueRelease(data_string);
    QVValueRelease(key_string);
    if (salt_string != nullptr) QVValueRelease(salt_string);
    if (iv_string != nullptr) QVValueRelease(iv_string);
    return outcome;
}

// The RSA counterpart of Cipher, with the same handling of results and references. The null
// argument is the passphrase, so keys passed here must be unencrypted.
Outcome Rsa(bool encrypt, bool public_key, const std::string& message, const std::string& key)
{
    QVStringRef message_string = Native(message);
    QVStringRef key_string = Native(key);
    QVStringRef result = nullptr;
    QVStringRef words = nullptr;
    Outcome outcome {};
    outcome.done = QVSecurityRsaEncryptDecryptString(
        encrypt, public_key, message_string, key_string, nullptr, result, words, outcome.error);
    outcome.result = result != nullptr ? Text(result) : "";
    outcome.words = words != nullptr ? Text(words) : "";
    QVValueRelease(message_string);
    QVValueRelease(key_string);
    return outcome;
}

// The call is expected to succeed even when the library cannot be bound; the failure then shows in
// the words. The list goes to Text unchecked, so a null list would come back as "<null>" and fail
// a comparison with "".
std::string CipherList(std::string& r_words)
{
    QVStringRef list = nullptr;
    QVStringRef words = nullptr;
    EXPECT_TRUE(QVSecurityListCiphers(list, words));
    r_words = words != nullptr ? Text(words) : "";
    return Text(list);
}

// A scratch folder removed at the end of the test.
struct TempFolder {
    TempFolder()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal. On failure the path stays empty.
        char name[] = "/tmp/qvsecurityXXXXXX";
        path = mkdtemp(name) != nullptr ? name : "";
    }
    ~TempFolder()
    {
        std::string remove = "rm -rf " + path;
        // With an empty path there is no folder to remove, so the command is not run. A failed
        // removal is recorded with ADD_FAILURE, which does not try to return from the destructor.
        if (!path.empty() && system(remove.c_str()) != 0) ADD_FAILURE() << "not removed: " << path;
    }
    std::string File(const char* leaf) const { return path + "/" + leaf; }
    std::string path;
};

// Returns the status from system, where 0 means the command succeeded. The appended redirection
// drops the error output, so a failing tool is noticed through its status alone.
int Shell(const std::string& command)
{
    return system((command + " 2>/dev/null").c_str());
}

// Every test starts from the library beside the executable.
class QVSecurity : public testing::Test {
protected:
    void SetUp() override { QVSecuritySetLibraryPath(nullptr); }
    // The library path outlives a test, so it is reset here as well. This runs even when an ASSERT
    // has ended the test early, and keeps a test that chose the lacking library from affecting the
    // next one.
    void TearDown() override { QVSecuritySetLibraryPath(nullptr); }
};

} // namespace

TEST_F(QVSecurity, EveryEntryPointResolvesThroughTheLibraryBesideTheExecutable)
{
    // The counts are pinned, so adding or dropping an entry point means changing these numbers
    // too.
    EXPECT_EQ(kQVSecuritySslEntryCount, 50u);
    EXPECT_EQ(kQVSecurityCryptoEntryCount, 158u);
    char* path = QVSecurityLibraryCopyDefaultPath();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(QVSecurityLibraryLoadSsl(path));
    ASSERT_TRUE(QVSecurityLibraryLoadCrypto(path));
    // Each entry table is read as a plain array of pointers, walked by the same index as its array
    // of names. This holds as long as the struct contains nothing but pointers, in the order of
    // the names.
    const void* const* ssl = reinterpret_cast<const void* const*>(&g_qvSslEntries);
    const void* const* crypto = reinterpret_cast<const void* const*>(&g_qvCryptoEntries);
    for (uint32_t index = 0; index < kQVSecuritySslEntryCount; ++index)
        EXPECT_NE(ssl[index], nullptr) << kQVSecuritySslEntryNames[index];
    for (uint32_t index = 0; index < kQVSecurityCryptoEntryCount; ++index)
        EXPECT_NE(crypto[index], nullptr) << kQVSecurityCryptoEntryNames[index];
    // The names the crypto library no longer exports come from ours.
    EXPECT_EQ(g_qvCryptoEntries.p_EVP_CIPHER_key_length,
        QVUtilLibraryLookupSymbolCString(QVSecurityLibraryGetCryptoHandle(), "EVP_CIPHER_key_length"));
    QVSecurityLibraryUnloadSsl();
    QVSecurityLibraryUnloadCrypto();
    // Unloading must clear the handle, not just close the library.
    EXPECT_EQ(QVSecurityLibraryGetSslHandle(), nullptr);
    EXPECT_FALSE(QVSecurityLibraryLoadCrypto("/no/such/kessecurity.so"));
    // The default path is a heap copy owned by the caller.
    free(path);
}

TEST_F(QVSecurity, ALibraryLackingOneNameFailsEveryServiceWithItsWords)
{
    QVSecuritySetLibraryPath(QV_SECURITY_LACKING_LIBRARY);
    // The missing name belongs to the crypto table: binding that table fails, while the ssl table
    // binds from the same file. Initialization needs both and so fails as well.
    EXPECT_FALSE(QVSecurityLibraryLoadCrypto(QV_SECURITY_LACKING_LIBRARY));
    EXPECT_TRUE(QVSecurityLibraryLoadSsl(QV_SECURITY_LACKING_LIBRARY));
    QVSecurityLibraryUnloadSsl();
    EXPECT_FALSE(QVSecurityInitialize());

    Outcome symmetric = Cipher(false, "aes-128-cbc", "abc", "pw", true);
    EXPECT_FALSE(symmetric.done);
    EXPECT_EQ(symmetric.words, "ssl library not found");
    // "key" is no valid key, yet the words speak of initialization, which shows that the library
    // is bound before the key is looked at.
    Outcome rsa = Rsa(true, true, "abc", "key");
    EXPECT_FALSE(rsa.done);
    EXPECT_EQ(rsa.words, "error: ssl library initialization failed");
    std::string words;
    // An empty string and not "<null>": a list object is still returned when the library is
    // unusable.
    EXPECT_EQ(CipherList(words), "");
    EXPECT_EQ(words, "ssl library not found");
    QVStringRef error = nullptr;
    EXPECT_EQ(QVSecurityCopyErrorText(error), 0u);
    EXPECT_EQ(Text(error), "ssl library not found");
    // The engine reaches initialization through this table of function pointers, so the same
    // failure must show there.
    ASSERT_NE(QVSecurityServicesGet().initialize, nullptr);
    EXPECT_FALSE(QVSecurityServicesGet().initialize());

    // A whole library in its place binds at the next call.
    QVSecuritySetLibraryPath(nullptr);
    EXPECT_TRUE(QVSecurityInitialize());
    EXPECT_TRUE(Cipher(false, "aes-128-cbc", "abc", "pw", true).done);
}

TEST_F(QVSecurity, ACopyPlantedInTheCurrentFolderIsNotLoaded)
{
    TempFolder folder;
    // The planted copy carries the real library's file name but lacks an entry point. Were it
    // picked up, initialization would fail and the loaded path would lie inside this folder; both
    // are checked below.
    ASSERT_EQ(Shell("cp " QV_SECURITY_LACKING_LIBRARY " " + folder.File("kessecurity.so")), 0);
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    // Drops whatever library an earlier test left bound. Without this, initialization could
    // succeed on the old binding and make no search at all.
    QVSecurityFinalize();
    bool initialized = QVSecurityInitialize();
    char* loaded = QVUtilLibraryCopyPath(QVSecurityLibraryGetCryptoHandle());
    // The current folder belongs to the whole process, so it is restored before the checks that
    // follow, one of which can end the test. The results they need were gathered while still in
    // the planted folder.
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_TRUE(initialized);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(std::string(loaded).find(folder.path), std::string::npos) << loaded;
    free(loaded);
}

TEST_F(QVSecurity, PasswordEncryptionWritesTheSaltedFormat)
{
    Outcome first = Cipher(false, "aes-128-cbc", "abc", "pw", true);
    ASSERT_TRUE(first.done) << first.words;
    // 8 bytes of "Salted__", 8 bytes of salt and one 16-byte block: "abc" with 13 bytes of
    // padding.
    EXPECT_EQ(first.result.size(), 32u);
    EXPECT_EQ(first.result.substr(0, 8), "Salted__");
    // No salt is given here, so it has to come from the header of the data.
    Outcome back = Cipher(true, "aes-128-cbc", first.result, "pw", true);
    ASSERT_TRUE(back.done) << back.words;
    EXPECT_EQ(back.result, "abc");

    // No salt and an empty salt alike draw a random one, carried in the header.
    for (const char* salt : { static_cast<const char*>(nullptr), "" }) {
        Outcome one = Cipher(false, "aes-128-cbc", "abc", "pw", true, salt);
        Outcome two = Cipher(false, "aes-128-cbc", "abc", "pw", true, salt);
        ASSERT_TRUE(one.done && two.done);
        EXPECT_NE(one.result, two.result);
        // Guards against an empty salt being padded into eight zero bytes instead of being
        // replaced by a random one.
        EXPECT_NE(one.result.substr(8, 8), std::string(8, '\0'));
        EXPECT_EQ(Cipher(true, "aes-128-cbc", one.result, "pw", true).result, "abc");
        EXPECT_EQ(Cipher(true, "aes-128-cbc", two.result, "pw", true, salt).result, "abc");
    }

    // A given salt, padded to 8 bytes, gives the same output each time; given
    // on decryption it overrides the header's.
    Outcome salted = Cipher(false, "aes-128-cbc", "abc", "pw", true, "NaCl");
    EXPECT_EQ(salted.result, Cipher(false, "aes-128-cbc", "abc", "pw", true, "NaCl").result);
    // The explicit length of 8 keeps the zeros, which would otherwise end the string after "NaCl".
    EXPECT_EQ(salted.result.substr(8, 8), std::string("NaCl\0\0\0\0", 8));
    EXPECT_EQ(Cipher(true, "aes-128-cbc", salted.result, "pw", true, "NaCl").result, "abc");
    Outcome other = Cipher(true, "aes-128-cbc", salted.result, "pw", true, "Pepper");
    // Another salt derives another key. That decryption usually fails on its padding, but can by
    // chance end in valid padding and yield garbage, so either outcome is accepted as long as
    // "abc" does not come back.
    EXPECT_FALSE(other.done && other.result == "abc");
}

TEST_F(QVSecurity, ShortSaltedHeadersFailWithoutReadingPastTheData)
{
    Outcome whole = Cipher(false, "aes-128-cbc", "abc", "pw", true);
    ASSERT_TRUE(whole.done);
    // These lengths hold the whole 8-byte "Salted__" mark but just 2 to 7 of the salt's 8 bytes.
    // The CBC cipher could also reject such input for not filling a block; CTR has no padding and
    // takes any length, so there the rejection must come from the header check itself.
    for (uint32_t length = 10; length <= 15; ++length) {
        // Each prefix sits alone in a heap block of its own size, so that a
        // read past it is seen by the address checker.
        for (const char* cipher : { "aes-128-cbc", "aes-128-ctr" }) {
            // A salt given by the caller overrides the header's, yet the header must still be
            // complete, so both ways are tried.
            for (const char* salt : { static_cast<const char*>(nullptr), "NaCl" }) {
                uint8_t* prefix = static_cast<uint8_t*>(malloc(length));
                memcpy(prefix, whole.result.data(), length);
                uint32_t out_length = 0;
                QVSecurityCipherFailure failure = kQVSecurityCipherFailureNone;
                // Called on raw bytes because Cipher would copy the prefix into a string object,
                // and a read past the end would then no longer touch the edge of this block.
                uint8_t* output = QVSecurityCipherBytes(true, cipher, prefix, length, out_length,
                    reinterpret_cast<const uint8_t*>("pw"), 2, true, 0,
                    reinterpret_cast<const uint8_t*>(salt), salt != nullptr ? 4 : 0, nullptr, 0,
                    failure);
                EXPECT_EQ(output, nullptr) << cipher << " " << length;
                // Null when the test passes, which free accepts; if output did come back, it is
                // released here.
                free(output);
                free(prefix);
            }
        }
    }
}

TEST_F(QVSecurity, KeyModeChecksTheKeyAndTakesTheIv)
{
    // Sixteen bytes, exactly the 128 bits the cipher takes. In key mode the bytes are the key
    // itself, with no derivation.
    const std::string key = "0123456789abcdef";
    Outcome zero_iv = Cipher(false, "aes-128-cbc", "data", key, false);
    ASSERT_TRUE(zero_iv.done) << zero_iv.words;
    // One block: 4 bytes of data and 12 of padding. Key mode writes no "Salted__" header.
    EXPECT_EQ(zero_iv.result.size(), 16u);
    // A missing IV equals sixteen zero bytes. The length 16 is given explicitly, since strlen
    // would measure those zeros as 0.
    EXPECT_EQ(zero_iv.result,
        Cipher(false, "aes-128-cbc", "data", key, false, nullptr, std::string(16, '\0').c_str(),
            0, SIZE_MAX, 16)
            .result);
    // An IV past 16 bytes is cut; a shorter one is padded with zeros.
    Outcome sixteen = Cipher(false, "aes-128-cbc", "data", key, false, nullptr, "ABCDEFGHIJKLMNOP");
    // The second IV has 19 characters; its last three, "QRS", must make no difference.
    EXPECT_EQ(sixteen.result,
        Cipher(false, "aes-128-cbc", "data", key, false, nullptr, "ABCDEFGHIJKLMNOPQRS").result);
    // "AB" with length 2 and "AB" plus two zeros with length 4 both fill up to the same 16 bytes.
    EXPECT_EQ(Cipher(false, "aes-128-cbc", "data", key, false, nullptr, "AB").result,
        Cipher(false, "aes-128-cbc", "data", key, false, nullptr, "AB\0\0", 0, SIZE_MAX, 4).result);
    EXPECT_EQ(Cipher(true, "aes-128-cbc", sixteen.result, key, false, nullptr, "ABCDEFGHIJKLMNOP")
                  .result,
        "data");

    struct Failure {
        const char* cipher;
        std::string key;
        uint16_t bits;
        const char* words;
    } failures[] = {
        { "aes-128-cbc", key.substr(1), 0, "invalid keystring for specified keysize" },
        { "no-such-cipher", key, 0, "invalid cipher name" },
        { "aes-128-cbc", key, 2049, "" },
    };
    // The first key is 15 bytes, one short of the cipher's 16. The bit count of 2049 is refused
    // without words, so callers must go by the returned flag and not by whether words are present.
    for (const Failure& test : failures) {
        Outcome outcome = Cipher(false, test.cipher, "data", test.key, false, nullptr, nullptr, test.bits);
        EXPECT_FALSE(outcome.done) << test.cipher;
        EXPECT_EQ(outcome.words, test.words) << test.cipher;
        EXPECT_EQ(outcome.error, 0u) << test.cipher;
    }
    // A wrong password fails in the final block with the library's reason.
    // The salt is fixed: with a random one, about one try in 256 decrypts to
    // a final block whose padding happens to be valid.
    const char* salt = "saltsalt";
    Outcome wrong = Cipher(true, "aes-128-cbc",
        Cipher(false, "aes-128-cbc", "data", "pw", true, salt).result, "other", true, salt);
    EXPECT_FALSE(wrong.done);
    // rfind with position 0 can match just at the start, so this tests the prefix. The reason
    // after it comes from the library and may differ between its versions.
    EXPECT_EQ(wrong.words.rfind(" (SSL error: ", 0), 0u) << wrong.words;
}

TEST_F(QVSecurity, TheOpensslCommandLineReadsAndWritesTheSaltedFormat)
{
    if (Shell("openssl version >/dev/null") != 0) GTEST_SKIP() << "no openssl command";
    TempFolder folder;
    // 26 takes in the 25 written bytes and the literal's closing zero. The data thus has a
    // newline, a zero in the middle, a byte above 127 and a zero at the end, any of which text
    // handling could damage.
    const std::string plain = std::string("line one\nline two\0binary\xff", 26);

    Outcome ours = Cipher(false, "aes-256-cbc", plain, "secret", true);
    ASSERT_TRUE(ours.done);
    WriteFile(folder.File("ours.enc"), ours.result);
    // The tool must be told to use MD5 for turning the password into key and IV, since current
    // versions default to another digest. It takes the salt from the header we wrote.
    ASSERT_EQ(Shell("openssl enc -d -aes-256-cbc -md md5 -pass pass:secret -in " + folder.File("ours.enc")
                  + " -out " + folder.File("ours.dec")),
        0);
    EXPECT_EQ(ReadFile(folder.File("ours.dec")), plain);

    WriteFile(folder.File("plain"), plain);
    ASSERT_EQ(Shell("openssl enc -aes-128-cbc -md md5 -pass pass:secret -in " + folder.File("plain")
                  + " -out " + folder.File("theirs.enc")),
        0);
    // The other direction: the tool drew its own salt, and no salt is passed here, so decryption
    // relies on the tool's header.
    Outcome back = Cipher(true, "aes-128-cbc", ReadFile(folder.File("theirs.enc")), "secret", true);
    ASSERT_TRUE(back.done) << back.words;
    EXPECT_EQ(back.result, plain);

    // Key mode is the plain cipher with the key and IV as given.
    ASSERT_EQ(Shell("openssl enc -aes-128-cbc -K 30313233343536373839616263646566 -iv "
                  "00000000000000000000000000000000 -in "
            + folder.File("plain") + " -out " + folder.File("key.enc")),
        0);
    // The tool's -K digits spell the bytes of this key, 30 being '0' and 66 being 'f', and its
    // zero IV matches our missing one. With no salt involved, the two outputs must agree byte for
    // byte.
    EXPECT_EQ(Cipher(false, "aes-128-cbc", plain, "0123456789abcdef", false).result,
        ReadFile(folder.File("key.enc")));
}

TEST_F(QVSecurity, RsaEncryptsUpToTheKeySizeLessPadding)
{
    if (Shell("openssl version >/dev/null") != 0) GTEST_SKIP() << "no openssl command";
    TempFolder folder;
    // A 2048-bit key makes every sealed message 256 bytes long; the sizes used below follow from
    // that.
    ASSERT_EQ(Shell("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "
                  + folder.File("private.pem")),
        0);
    ASSERT_EQ(Shell("openssl pkey -in " + folder.File("private.pem") + " -pubout -out "
                  + folder.File("public.pem")),
        0);
    // Writes the same public key in its PKCS#1 form, a different PEM encoding from the one pkey
    // gives, so that both are tried.
    ASSERT_EQ(Shell("openssl rsa -in " + folder.File("private.pem") + " -RSAPublicKey_out -out "
                  + folder.File("pkcs1.pem")),
        0);
    std::string private_key = ReadFile(folder.File("private.pem"));
    std::string public_key = ReadFile(folder.File("public.pem"));
    std::string pkcs1_key = ReadFile(folder.File("pkcs1.pem"));

    // The largest message that fits: 256 bytes less the 11 that PKCS#1 v1.5 padding takes at
    // least.
    std::string message(245, 'm');
    for (const std::string& key : { public_key, pkcs1_key }) {
        Outcome sealed = Rsa(true, true, message, key);
        ASSERT_TRUE(sealed.done) << sealed.words;
        EXPECT_EQ(sealed.result.size(), 256u);
        Outcome opened = Rsa(false, false, sealed.result, private_key);
        ASSERT_TRUE(opened.done) << opened.words;
        EXPECT_EQ(opened.result, message);
    }
    // Signed with the private key, recovered with the public one.
    Outcome signed_message = Rsa(true, false, "hello", private_key);
    ASSERT_TRUE(signed_message.done);
    EXPECT_EQ(Rsa(false, true, signed_message.result, public_key).result, "hello");

    struct Failure {
        bool encrypt;
        bool public_key;
        std::string message;
        std::string key;
        const char* words;
    } failures[] = {
        { true, true, std::string(246, 'm'), public_key, "error: message too large" },
        { false, false, std::string(255, 'm'), private_key, "error: invalid message size" },
        { true, true, "abc", "not a key", "error: invalid key" },
        { true, false, "abc", public_key, "error: invalid key" },
    };
    // The sizes sit just past the limits: 246 bytes is one more than fits, and 255 is one short of
    // a whole sealed message. The last case hands over a public key where a private one is asked
    // for.
    for (const Failure& test : failures) {
        Outcome outcome = Rsa(test.encrypt, test.public_key, test.message, test.key);
        EXPECT_FALSE(outcome.done) << test.words;
        // Compares just the beginning, leaving room for a reason from the library after the fixed
        // words.
        EXPECT_EQ(outcome.words.substr(0, strlen(test.words)), test.words);
    }
    // The command line opens what we seal.
    WriteFile(folder.File("sealed"), Rsa(true, true, "for the tool", public_key).result);
    // pkeyutl assumes PKCS#1 v1.5 padding unless told otherwise, so no padding option is needed to
    // open our output.
    ASSERT_EQ(Shell("openssl pkeyutl -decrypt -inkey " + folder.File("private.pem") + " -in "
                  + folder.File("sealed") + " -out " + folder.File("opened")),
        0);
    EXPECT_EQ(ReadFile(folder.File("opened")), "for the tool");
}

TEST_F(QVSecurity, TheCipherListIsSortedLowerCaseNamesWithTheirKeyBits)
{
    std::string words;
    std::string list = CipherList(words);
    EXPECT_EQ(words, "");
    std::istringstream lines(list);
    std::string line;
    std::string previous;
    bool found = false;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_TRUE(line[0] >= 'a' && line[0] <= 'z') << line;
        // Whole lines are compared, key bits included, and equal neighbours are allowed. The first
        // line is compared with an empty string and so passes.
        EXPECT_LE(previous, line);
        previous = line;
        // Looks for one exact line, which fixes the format as the name, a comma and the key size
        // in bits.
        found = found || line == "aes-128-cbc,128";
    }
    EXPECT_TRUE(found) << list;
}

TEST_F(QVSecurity, TheRandomSeedOnlyAddsToTheLibrarysSeeding)
{
    ASSERT_TRUE(QVSecurityInitialize());
    using RandBytes = int (*)(unsigned char*, int);
    std::string draws[2];
    for (std::string& draw : draws) {
        // Each round starts from an uninitialized library, and the seed is set before
        // initialization, so both rounds go through the same seeding with 42.
        QVSecurityFinalize();
        g_properties.random_seed = 42;
        ASSERT_TRUE(QVSecurityInitialize());
        draw.assign(32, '\0');
        // The table holds untyped pointers, so the entry is given its signature before the call.
        // RAND_bytes returns 1 on success.
        ASSERT_EQ(QVSecurityEntry<RandBytes>(g_qvCryptoEntries.p_RAND_bytes)(
                      reinterpret_cast<unsigned char*>(draw.data()), 32),
            1);
    }
    // Were the seed the sole source of randomness, both rounds would produce the same 32 bytes.
    EXPECT_NE(draws[0], draws[1]);
}

TEST(QVEncryptStatement, ParseErrorsNameTheMissingPart)
{
    // By the cases below, 463 stands for missing data, 460 for a missing "using", 461 for a
    // missing "with" part and 462 for a key size without "bit". 469 covers a word that does not
    // fit where it stands, such as a salt beside a raw key or "public" without "key".
    struct Case {
        const char* statement;
        uint32_t error; // 0: parses
    } cases[] = {
        { "encrypt x using \"aes-128-cbc\" with password p and salt s and iv v at 128 bit", 0 },
        { "encrypt x using \"aes-128-cbc\" with key k and iv v", 0 },
        { "decrypt x using \"bf\" with p", 0 },
        { "decrypt x using rsa with private key k and passphrase \"p\"", 0 },
        { "encrypt x using rsa with public key k", 0 },
        { "encrypt", 463 },
        { "encrypt x", 460 },
        { "encrypt x with", 460 },
        { "encrypt x using rsa", 461 },
        { "encrypt x using rsa with secret key k", 469 },
        { "encrypt x using rsa with public k", 469 },
        { "encrypt x using rsa with public key k and salt s", 469 },
        { "encrypt x using \"aes-128-cbc\"", 461 },
        { "encrypt x using \"aes-128-cbc\" with key k and salt s", 469 },
        { "encrypt x using \"aes-128-cbc\" with password p and pepper s", 469 },
        { "encrypt x using \"aes-128-cbc\" with password p at 128", 462 },
    };
    // The script is empty; the tree just supplies the button that the handlers are parsed for.
    message_test::MessageTree tree("");
    for (const Case& test : cases) {
        std::string script = std::string("on runIt\n  ") + test.statement + "\nend runIt\n";
        QVStringRef text = nullptr;
        ASSERT_TRUE(QVStringCreateWithCString(script.c_str(), &text));
        QVScriptHandlerList list;
        bool parsed = list.Parse(tree.button, text);
        std::string errors = message_test::ParseErrors();
        EXPECT_EQ(parsed, test.error == 0) << test.statement << " " << errors;
        if (test.error != 0) {
            // The bar put in front lets the first entry match the same way as later ones, and the
            // bar and comma around the number keep it from matching part of a longer one.
            EXPECT_NE(("|" + errors).find("|" + std::to_string(test.error) + ","), std::string::npos)
                << test.statement << " " << errors;
        }
        QVValueRelease(text);
        // The parse errors are shared by all cases, so they are cleared before the next one.
        QVParseErrors().Clear();
    }
}

TEST(QVEncryptStatement, ResultsGoIntoItAndTheLibrarysWordsIntoTheResult)
{
    // This test does not use the fixture, so it chooses the library itself.
    QVSecuritySetLibraryPath(nullptr);
    // Characters 9 to 12 are the start of the salt, right after the 8 bytes of "Salted__". The
    // decryption names no salt and leaves out the word "password", so it relies on the header and
    // on a bare key expression being taken as a password.
    message_test::MessageTree tree(
        "on runIt\n"
        "  put \"pw\" into tPassword\n"
        "  put \"NaCl\" into tSalt\n"
        "  encrypt \"abc\" using \"aes-128-cbc\" with password tPassword and salt tSalt "
        "and iv \"0123456789abcdef\" at 128 bit\n"
        "  put char 9 to 12 of it\n"
        "  decrypt it using \"aes-128-cbc\" with tPassword and iv \"0123456789abcdef\"\n"
        "  put it\n"
        "  encrypt \"abc\" using \"nope\" with password tPassword\n"
        "  put it\n"
        "end runIt\n");
    message_test::MessageOutput output;
    // The status is normal although the last encrypt fails: an unknown cipher does not stop the
    // script.
    EXPECT_EQ(tree.Send("runIt"), kQVExecStatusNormal) << message_test::ExecutionErrors();
    // The third "abc" shows that the failed encrypt left "it" as the decryption had set it.
    EXPECT_EQ(output.Text(), "NaCl|abc|abc");
    EXPECT_EQ(message_test::ResultText(), "invalid cipher name");
}

TEST(QVSecurityCommands, RandomBytesAndCipherNamesReportThroughTheContext)
{
    QVSecuritySetLibraryPath(nullptr);
    QVExecContext context;
    QVDataRef data = nullptr;
    ASSERT_TRUE(QVSecurityRandomBytes(context, 0, data));
    // Asking for zero bytes gives an empty data object, not null, and it must be released like any
    // other.
    EXPECT_EQ(QVDataGetLength(data), 0u);
    QVValueRelease(data);
    ASSERT_TRUE(QVSecurityRandomBytes(context, 64, data));
    EXPECT_EQ(QVDataGetLength(data), 64u);
    QVValueRelease(data);
    EXPECT_EQ(message_test::ResultText(), "");
    QVStringRef list = nullptr;
    ASSERT_TRUE(QVSecurityListCipherNames(context, list));
    EXPECT_NE(Text(list).find("aes-256-cbc,256"), std::string::npos);

    // Without the library: error 720, and an empty list with the words.
    QVSecuritySetLibraryPath(QV_SECURITY_LACKING_LIBRARY);
    EXPECT_FALSE(QVSecurityRandomBytes(context, 8, data));
    // The variable still held the pointer released above, so null here shows that the failing call
    // cleared it.
    EXPECT_EQ(data, nullptr);
    EXPECT_NE(("|" + message_test::ExecutionErrors()).find("|720,"), std::string::npos)
        << message_test::ExecutionErrors();
    // Removes the error provoked on purpose, so that it is not still recorded when later code
    // looks.
    QVExecutionErrors().Clear();
    // Unlike the random bytes, listing ciphers without the library counts as success and raises no
    // error; the reason goes into the result.
    ASSERT_TRUE(QVSecurityListCipherNames(context, list));
    EXPECT_EQ(Text(list), "");
    EXPECT_EQ(message_test::ResultText(), "ssl library not found");
    // No fixture resets the path here, so the default library is put back by hand for the tests
    // that follow.
    QVSecuritySetLibraryPath(nullptr);
}
