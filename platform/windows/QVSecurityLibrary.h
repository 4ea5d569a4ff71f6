// The binding of the security library: the TLS and crypto entry points the
// engine may call, looked up by name at run time in the security library
// "kessecurity.so" of the engine's own folder, in two groups (50 SSL names
// and 158 crypto names), each bound all or nothing. The engine never links
// them: a missing library, or one lacking a single name, leaves the group
// unbound and every service that needs it reports a failure.
//
// The bound addresses live in two tables named by entry point
// (g_qvSslEntries.p_SSL_new ...). The engine links the crypto library for its
// digests, so forwarding functions of the entry points' own names would
// stand in for the library's and are not defined; callers go through the
// tables.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// The SSL group, in binding order.
#define QV_SECURITY_SSL_ENTRIES(X) \
    X(OPENSSL_init_ssl) X(SSL_new) X(SSL_free) X(SSL_accept) X(SSL_connect) X(SSL_read) \
    X(SSL_write) X(SSL_get_error) X(SSL_clear) X(SSL_set_fd) X(SSL_shutdown) \
    X(SSL_set_connect_state) X(SSL_set_accept_state) X(SSL_get_peer_certificate) \
    X(SSL_get_verify_result) X(SSL_get_peer_cert_chain) X(SSL_CTX_set_default_verify_paths) \
    X(SSL_CTX_load_verify_locations) X(SSL_CTX_set_verify) X(SSL_CTX_set_verify_depth) \
    X(SSL_CTX_new) X(SSL_CTX_free) X(SSL_CTX_get_cert_store) X(TLS_method) \
    X(TLSv1_client_method) X(TLSv1_server_method) X(SSL_CIPHER_get_name) \
    X(SSL_CTX_check_private_key) X(SSL_CTX_ctrl) X(SSL_CTX_set_cipher_list) \
    X(SSL_CTX_set_session_id_context) X(SSL_CTX_use_certificate_file) \
    X(SSL_CTX_use_PrivateKey_file) X(SSL_SESSION_set_timeout) X(SSL_get_current_cipher) \
    X(SSL_get_fd) X(SSL_get_session) X(SSL_get_shared_ciphers) X(SSL_pending) \
    X(SSL_set_quiet_shutdown) X(SSL_CTX_set_options) X(SSL_set_options) \
    X(SSL_CTX_use_certificate_chain_file) X(SSL_check_private_key) X(SSL_ctrl) \
    X(SSL_set_ex_data) X(SSL_set_verify) X(SSL_use_PrivateKey) X(SSL_use_PrivateKey_file) \
    X(SSL_use_certificate_file)

// The crypto group, in binding order.
#define QV_SECURITY_CRYPTO_ENTRIES(X) \
    X(OPENSSL_config) X(OPENSSL_init_crypto) X(EVP_CipherInit) X(EVP_CipherUpdate) \
    X(EVP_CipherFinal) X(EVP_CIPHER_CTX_set_key_length) X(EVP_BytesToKey) \
    X(EVP_get_cipherbyname) X(EVP_md5) X(EVP_PKEY_free) X(EVP_PKEY_get1_RSA) X(ERR_error_string) \
    X(ERR_error_string_n) X(ERR_get_error) X(ERR_get_error_line_data) X(ERR_print_errors_fp) \
    X(ERR_reason_error_string) X(ERR_remove_state) X(RAND_seed) X(RAND_bytes) X(X509_CRL_free) \
    X(X509_EXTENSION_get_object) X(X509_NAME_oneline) X(X509_NAME_get_text_by_NID) \
    X(X509_STORE_add_cert) X(X509_STORE_add_crl) X(X509_STORE_CTX_get_error) \
    X(X509_STORE_CTX_get_error_depth) X(X509_STORE_CTX_get_current_cert) \
    X(X509_verify_cert_error_string) X(X509_get_issuer_name) X(X509_get_subject_name) \
    X(X509_get_ext_count) X(X509_get_ext_d2i) X(X509_get_pubkey) X(X509_get_ext) \
    X(X509_check_private_key) X(X509_free) X(X509_STORE_load_locations) X(X509_STORE_set_flags) \
    X(X509V3_EXT_get) X(PEM_read_bio_X509_AUX) X(PEM_read_bio_PUBKEY) \
    X(PEM_read_bio_RSAPublicKey) X(PEM_read_bio_PrivateKey) X(OBJ_obj2nid) X(OBJ_nid2sn) \
    X(OBJ_nid2obj) X(OBJ_txt2obj) X(OBJ_txt2nid) X(OBJ_create) X(OBJ_NAME_do_all_sorted) \
    X(RSA_free) X(RSA_private_decrypt) X(RSA_public_encrypt) X(RSA_private_encrypt) \
    X(RSA_public_decrypt) X(RSA_size) X(d2i_X509) X(d2i_X509_bio) X(d2i_X509_CRL) \
    X(d2i_PUBKEY_bio) X(d2i_PrivateKey_bio) X(i2d_PKCS7) X(d2i_PKCS7) X(d2i_PKCS7_bio) \
    X(i2d_PKCS7_SIGNER_INFO) X(i2d_X509) X(PKCS7_dataInit) X(PKCS7_dataFinal) X(PKCS7_new) \
    X(PKCS7_content_new) X(PKCS7_add_certificate) X(PKCS7_add_attribute) \
    X(PKCS7_add_signed_attribute) X(PKCS7_add_signature) X(PKCS7_set_type) X(PKCS7_free) \
    X(OPENSSL_sk_num) X(OPENSSL_sk_value) X(OPENSSL_sk_new) X(OPENSSL_sk_free) \
    X(OPENSSL_sk_push) X(OPENSSL_sk_pop) X(BIO_new_file) X(BIO_read) X(BIO_write) X(BIO_push) \
    X(BIO_new) X(BIO_gets) X(BIO_free) X(BIO_new_mem_buf) X(BIO_ctrl) X(BIO_f_md) \
    X(BIO_f_base64) X(BIO_free_all) X(CRYPTO_malloc) X(CRYPTO_free) X(ASN1_item_d2i) \
    X(ASN1_item_i2d) X(ASN1_item_new) X(ASN1_item_free) X(ASN1_mbstring_copy) X(ASN1_STRING_new) \
    X(ASN1_STRING_data) X(ASN1_STRING_set) X(ASN1_STRING_free) X(ASN1_STRING_get0_data) \
    X(ASN1_OCTET_STRING_new) X(ASN1_OCTET_STRING_set) X(ASN1_BIT_STRING_new) \
    X(ASN1_BIT_STRING_set_bit) X(ASN1_TYPE_new) X(ASN1_TYPE_free) X(ASN1_NULL_new) \
    X(ASN1_BIT_STRING_it) X(ASN1_IA5STRING_it) X(ASN1_BMPSTRING_it) X(ASN1_OCTET_STRING_it) \
    X(ASN1_ANY_it) X(ASN1_OBJECT_it) X(ASN1_NULL_it) X(BN_new) X(BN_free) X(BN_set_word) \
    X(BN_bin2bn) X(DH_free) X(DH_new) X(DH_set0_pqg) X(EVP_rc4) X(EVP_sha1) X(EVP_add_digest) \
    X(EVP_DigestInit) X(EVP_DigestUpdate) X(EVP_DigestFinal) X(EVP_DecryptInit) \
    X(EVP_DecryptUpdate) X(EVP_DecryptFinal) X(EVP_PKEY_new) X(EVP_PKEY_assign) \
    X(EVP_CIPHER_key_length) X(EVP_CIPHER_CTX_new) X(EVP_CIPHER_CTX_free) \
    X(EVP_CIPHER_CTX_key_length) X(EVP_CIPHER_CTX_block_size) X(EVP_CIPHER_CTX_reset) \
    X(EVP_MD_CTX_new) X(EVP_MD_CTX_free) X(RSA_new) X(RSA_set0_crt_params) X(RSA_set0_factors) \
    X(RSA_set0_key) X(GENERAL_NAMES_free) X(ENGINE_by_id) X(ENGINE_finish) X(ENGINE_free) \
    X(ENGINE_init) X(ENGINE_load_private_key)

#define QV_SECURITY_ENTRY_SLOT(name) void* p_##name;
struct QVSecuritySslEntries {
    QV_SECURITY_SSL_ENTRIES(QV_SECURITY_ENTRY_SLOT)
};
struct QVSecurityCryptoEntries {
    QV_SECURITY_CRYPTO_ENTRIES(QV_SECURITY_ENTRY_SLOT)
};
#undef QV_SECURITY_ENTRY_SLOT

extern QVSecuritySslEntries g_qvSslEntries;
extern QVSecurityCryptoEntries g_qvCryptoEntries;

constexpr uint32_t kQVSecuritySslEntryCount = sizeof(QVSecuritySslEntries) / sizeof(void*);
constexpr uint32_t kQVSecurityCryptoEntryCount = sizeof(QVSecurityCryptoEntries) / sizeof(void*);

// The names of each group in binding order.
extern const char* const kQVSecuritySslEntryNames[kQVSecuritySslEntryCount];
extern const char* const kQVSecurityCryptoEntryNames[kQVSecurityCryptoEntryCount];

// The leaf of the security library, loaded from the executable's folder.
constexpr const char* kQVSecurityLibraryLeaf = "kessecurity.so";

// Binds a group from the security library beside the executable (by absolute
// path, never from the current folder, which scripts change).
bool QVSecurityLibraryBindSsl();
bool QVSecurityLibraryBindCrypto();
// Loads the named library and binds the group from it: on the first
// missing name the library is released and the answer is false (addresses
// stored before it keep their values; nothing calls them unbound).
bool QVSecurityLibraryLoadSsl(const char* library_name);
bool QVSecurityLibraryLoadCrypto(const char* library_name);
void QVSecurityLibraryUnloadSsl();
void QVSecurityLibraryUnloadCrypto();
// The held library of a group (null when unbound).
QVValueRef QVSecurityLibraryGetSslHandle();
QVValueRef QVSecurityLibraryGetCryptoHandle();

// The absolute path of the security library beside the executable, as a new
// UTF-8 C string (free it), or null.
char* QVSecurityLibraryCopyDefaultPath();

// Looks a name up in a loaded library; when found stores the address and
// answers true, else leaves it and answers false.
bool QVWeakLinkLookupSymbol(QVValueRef library, const char* name, void** r_pointer);

// Calls a bound entry point with the signature F.
template<typename F> inline F QVSecurityEntry(void* address)
{
    return reinterpret_cast<F>(address);
}
