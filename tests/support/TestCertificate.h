#pragma once

#include <memory>
#include <string>
#include <vector>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace fernhold::testing {

/// A self-signed certificate with its key, made at test time.
class TestCertificate {
public:
    /// subjectAltNames in OpenSSL's form, such as "IP:127.0.0.1" or "DNS:localhost"; without
    /// any, the certificate names its holder only by the common name.
    static TestCertificate generate(const std::string& commonName = "corvane-test-agent",
                                    const std::vector<std::string>& subjectAltNames = {});

    /// SHA-256 over the DER bytes, 64 lowercase hexadecimal digits.
    const std::string& fingerprint() const { return fingerprint_; }
    X509* certificate() const { return certificate_.get(); }
    EVP_PKEY* key() const { return key_.get(); }
    /// The certificate in PEM form.
    std::string pem() const;

private:
    std::shared_ptr<X509> certificate_;
    std::shared_ptr<EVP_PKEY> key_;
    std::string fingerprint_;
};

}  // namespace fernhold::testing
