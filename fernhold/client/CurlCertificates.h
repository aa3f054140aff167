#pragma once

// The certificates a CurlTransport trusts. Used only by the transport's own sources.

#include <curl/curl.h>
#include <openssl/types.h>

#include <mutex>
#include <string>

namespace fernhold {

/// The trusted certificates every TLS connection of one transport checks its server against: the
/// system's certificate authorities, or only those of one PEM file. When libcurl runs its TLS on
/// this library's OpenSSL, the store is loaded once, on the first TLS connection, and handed to
/// every new connection; otherwise libcurl loads the file itself. Safe to use from several threads.
class CurlCertificates {
public:
    /// An empty file trusts the system's certificate authorities.
    explicit CurlCertificates(std::string trustedCertificatesFile);
    ~CurlCertificates();
    CurlCertificates(const CurlCertificates&) = delete;
    CurlCertificates& operator=(const CurlCertificates&) = delete;

    /// Makes a request's connection trust these certificates.
    void apply(CURL* curl);

private:
    /// The trusted certificates, loaded on the first TLS connection; null when none could be
    /// loaded.
    X509_STORE* store();
    static CURLcode onSSLContext(CURL*, void* context, void* user);

    const std::string file_;
    const bool ownStore_;
    std::once_flag storeOnce_;
    X509_STORE* store_ = nullptr;
};

}  // namespace fernhold
