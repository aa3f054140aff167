/*
 * Makes a P-256 key and an X.509 certificate signed with that same key through OpenSSL. The fields
 * and extensions must be complete before signing, and the fingerprint is taken from the signed DER
 * bytes afterwards. The key and certificate are held by shared pointers, so copies of a
 * TestCertificate share them and an exception midway releases them.
 */
#include "support/TestCertificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

#include "fernhold/support/Hex.h"

namespace fernhold::testing {

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("TestCertificate: ") + what);
    }
}

}  // namespace

TestCertificate TestCertificate::generate(const std::string& commonName,
                                          const std::vector<std::string>& subjectAltNames) {
    TestCertificate made;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    require(key != nullptr, "key generation failed");
    made.key_.reset(key, EVP_PKEY_free);

    X509* certificate = X509_new();
    require(certificate != nullptr, "X509_new failed");
    made.certificate_.reset(certificate, X509_free);
    // Versions count from zero: 2 means X.509 v3, which extensions need.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    require(RAND_bytes(serial, sizeof serial) == 1, "no random serial");
    // Clears the top bit so the positive serial fits 16 DER bytes: 0xf2 becomes 0x72.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    // Valid from an hour ago until a day from now, which tolerates slightly differing clocks.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    // Issuer and subject are the same name, as a self-signed certificate requires.
    X509_set_issuer_name(certificate, name);
    if (!subjectAltNames.empty()) {
        std::string names;
        for (const std::string& altName : subjectAltNames) {
            names += (names.empty() ? "" : ",") + altName;
        }
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* extension =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, names.c_str());
        require(extension != nullptr, "bad subject alternative names");
        // The certificate takes its own copy, so the extension is freed before a failure can
        // throw.
        bool added = X509_add_ext(certificate, extension, -1) == 1;
        X509_EXTENSION_free(extension);
        require(added, "adding subject alternative names failed");
    }
    require(X509_sign(certificate, key, EVP_sha256()) > 0, "signing failed");

    // A null pointer makes i2d_X509 allocate the buffer, which is freed below before the hash
    // result is checked.
    unsigned char* der = nullptr;
    int length = i2d_X509(certificate, &der);
    require(length > 0, "DER encoding failed");
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    bool hashed = EVP_Digest(der, static_cast<std::size_t>(length), digest, &digestLength,
                             EVP_sha256(), nullptr) == 1;
    OPENSSL_free(der);
    require(hashed, "hashing failed");
    made.fingerprint_ = hex(std::span<const std::uint8_t>(digest, digestLength));
    return made;
}

std::string TestCertificate::pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    require(bio != nullptr && PEM_write_bio_X509(bio.get(), certificate_.get()) == 1,
            "PEM encoding failed");
    char* data = nullptr;
    // The data still belongs to the BIO, so it is copied into the string before the BIO is freed.
    long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

}  // namespace fernhold::testing
