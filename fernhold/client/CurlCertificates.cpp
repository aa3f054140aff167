#include "fernhold/client/CurlCertificates.h"

#include <openssl/err.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string_view>
#include <utility>

namespace fernhold {

namespace {

/// Whether libcurl runs its TLS on the same OpenSSL as this library, so that the context it hands
/// to CURLOPT_SSL_CTX_FUNCTION is one of ours to configure.
bool curlUsesOurOpenSSL() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || info->ssl_version == nullptr) {
        return false;
    }
    std::string expected = "OpenSSL/" + std::to_string(OPENSSL_VERSION_MAJOR) + ".";
    return std::string_view(info->ssl_version).starts_with(expected);
}

/// Loads what libcurl would load by itself: its built-in bundle and directory.
bool loadSystemCertificates(X509_STORE* store) {
    const char* file = nullptr;
    const char* directory = nullptr;
    if (CURL* probe = curl_easy_init()) {
        curl_easy_getinfo(probe, CURLINFO_CAINFO, &file);
        curl_easy_getinfo(probe, CURLINFO_CAPATH, &directory);
        bool loaded = false;
        if (file != nullptr) {
            loaded = X509_STORE_load_file(store, file) == 1 || loaded;
        }
        if (directory != nullptr) {
            loaded = X509_STORE_load_path(store, directory) == 1 || loaded;
        }
        if (file == nullptr && directory == nullptr) {
            loaded = X509_STORE_set_default_paths(store) == 1;
        }
        curl_easy_cleanup(probe);
        return loaded;
    }
    return false;
}

}  // namespace

CurlCertificates::CurlCertificates(std::string trustedCertificatesFile)
    : file_(std::move(trustedCertificatesFile)), ownStore_(curlUsesOurOpenSSL()) {}

CurlCertificates::~CurlCertificates() {
    if (store_ != nullptr) {
        X509_STORE_free(store_);
    }
}

void CurlCertificates::apply(CURL* curl) {
    if (ownStore_) {
        // libcurl loads nothing itself; every new connection gets the transport's store.
        curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &CurlCertificates::onSSLContext);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    } else if (!file_.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, file_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
}

X509_STORE* CurlCertificates::store() {
    std::call_once(storeOnce_, [this] {
        X509_STORE* store = X509_STORE_new();
        if (store == nullptr) {
            return;
        }
        bool loaded = file_.empty() ? loadSystemCertificates(store)
                                    : X509_STORE_load_file(store, file_.c_str()) == 1;
        // Reading the bundle can leave errors behind on this thread that libcurl would
        // otherwise report as the connection's.
        ERR_clear_error();
        if (!loaded) {
            X509_STORE_free(store);
            return;
        }
        // As libcurl does with the stores it loads: any trusted certificate may end a chain.
        X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
        store_ = store;
    });
    return store_;
}

CURLcode CurlCertificates::onSSLContext(CURL*, void* context, void* user) {
    X509_STORE* store = static_cast<CurlCertificates*>(user)->store();
    if (store == nullptr) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), store);
    return CURLE_OK;
}

}  // namespace fernhold
