#include "fernhold/client/CurlTransport.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/opensslv.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "fernhold/client/HetznerError.h"

namespace fernhold {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange {
    std::string body;
    HttpHeaders headers;
    const std::atomic<bool>* cancelled = nullptr;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    exchange->body.append(data, size * count);
    return size * count;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* exchange = static_cast<Exchange*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (line.starts_with("HTTP/")) {
        // A new status line (after an interim 1xx answer): only the final answer's fields count.
        exchange->headers.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        exchange->headers.emplace_back(std::string(name), std::string(value));
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* exchange = static_cast<Exchange*>(user);
    return exchange->cancelled->load() ? 1 : 0;
}

TransportError::Kind kindOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return TransportError::Kind::cannotFindHost;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return TransportError::Kind::cannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return TransportError::Kind::timedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return TransportError::Kind::tls;
        case CURLE_ABORTED_BY_CALLBACK:
            return TransportError::Kind::cancelled;
        default:
            return TransportError::Kind::other;
    }
}

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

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

/// What a transport keeps between requests: idle easy handles (each with its open connections),
/// a share of TLS sessions and name lookups between them, and one store of trusted certificates
/// that every new TLS connection of the transport uses.
class CurlTransport::Session {
public:
    explicit Session(std::string trustedCertificatesFile)
        : trustedCertificatesFile_(std::move(trustedCertificatesFile)),
          ownStore_(curlUsesOurOpenSSL()) {
        initialiseCurlOnce();
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Session::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Session::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
    }

    ~Session() {
        for (CURL* handle : idle_) {
            curl_easy_cleanup(handle);
        }
        if (share_ != nullptr) {
            curl_share_cleanup(share_);
        }
        if (store_ != nullptr) {
            X509_STORE_free(store_);
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// A pooled handle for the length of one request, handed back however the request ends.
    class Lease {
    public:
        explicit Lease(Session& session) : session_(session), handle_(session.acquire()) {}
        ~Lease() { session_.release(handle_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        CURL* get() const { return handle_; }

    private:
        Session& session_;
        CURL* handle_;
    };

    /// An easy handle for one request, used by one thread at a time: the most recently used idle
    /// one (its connection is the likeliest to be still open), or a new one.
    CURL* acquire() {
        {
            std::lock_guard guard(poolMutex_);
            if (!idle_.empty()) {
                CURL* handle = idle_.back();
                idle_.pop_back();
                return handle;
            }
        }
        CURL* handle = curl_easy_init();
        if (handle == nullptr) {
            throw TransportError(TransportError::Kind::other, "Could not start an HTTP request");
        }
        if (share_ != nullptr) {
            curl_easy_setopt(handle, CURLOPT_SHARE, share_);
        }
        return handle;
    }

    /// Takes a handle back. Its options return to the defaults, so that nothing of the request
    /// stays (nor any pointer to the request's buffers), while its connection stays open.
    void release(CURL* handle) {
        curl_easy_reset(handle);
        std::lock_guard guard(poolMutex_);
        idle_.push_back(handle);
    }

    /// Sets which certificates a handle trusts, for every request anew.
    void applyTrust(CURL* curl) {
        if (ownStore_) {
            // libcurl loads nothing itself; every new connection gets the transport's store.
            curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, &Session::onSSLContext);
            curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
        } else if (!trustedCertificatesFile_.empty()) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificatesFile_.c_str());
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
    }

private:
    /// The trusted certificates, loaded on the first TLS connection; null when none could be
    /// loaded.
    X509_STORE* store() {
        std::call_once(storeOnce_, [this] {
            X509_STORE* store = X509_STORE_new();
            if (store == nullptr) {
                return;
            }
            bool loaded = trustedCertificatesFile_.empty()
                              ? loadSystemCertificates(store)
                              : X509_STORE_load_file(store, trustedCertificatesFile_.c_str()) == 1;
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

    static CURLcode onSSLContext(CURL*, void* context, void* user) {
        X509_STORE* store = static_cast<Session*>(user)->store();
        if (store == nullptr) {
            return CURLE_SSL_CACERT_BADFILE;
        }
        SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), store);
        return CURLE_OK;
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Session*>(user)->shareLocks_[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Session*>(user)->shareLocks_[static_cast<std::size_t>(data)].unlock();
    }

    const std::string trustedCertificatesFile_;
    const bool ownStore_;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks_;
    std::once_flag storeOnce_;
    X509_STORE* store_ = nullptr;
    std::mutex poolMutex_;
    std::vector<CURL*> idle_;
};

CurlTransport::CurlTransport() : CurlTransport(std::string()) {}

CurlTransport::CurlTransport(std::string trustedCertificatesFile)
    : session_(std::make_unique<Session>(std::move(trustedCertificatesFile))) {}

CurlTransport::~CurlTransport() = default;

TransportResult CurlTransport::send(const HttpRequest& request) {
    if (cancelled_) {
        throw TransportError(TransportError::Kind::cancelled, "The request was cancelled");
    }
    Session::Lease lease(*session_);
    CURL* curl = lease.get();
    Exchange exchange;
    exchange.cancelled = &cancelled_;
    char errorText[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    session_->applyTrust(curl);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idleTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);

    std::string method = request.method.empty() ? std::string("GET") : request.method;
    bool hasContentType = headerValue(request.headers, "Content-Type").has_value();
    curl_slist* rawList = nullptr;
    for (const auto& [name, value] : request.headers) {
        rawList = curl_slist_append(rawList, (name + ": " + value).c_str());
    }
    if (method != "GET") {
        // curl would add a form Content-Type of its own to an upload, and an Expect field.
        if (!hasContentType) {
            rawList = curl_slist_append(rawList, "Content-Type:");
        }
        rawList = curl_slist_append(rawList, "Expect:");
    }
    std::unique_ptr<curl_slist, ListDeleter> headerList(rawList);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList.get());

    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        const std::string& body = request.body ? *request.body : std::string();
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (method != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
    }

    CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // A store that could not be loaded shows only as a refusal by the context callback.
        bool useText = errorText[0] != '\0' && code != CURLE_SSL_CACERT_BADFILE;
        std::string message = useText ? errorText : curl_easy_strerror(code);
        throw TransportError(kindOf(code), message);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100 || status > 999) {
        throw HetznerError::invalidResponse();
    }
    TransportResult result;
    result.body = std::move(exchange.body);
    result.response.statusCode = static_cast<int>(status);
    result.response.headers = std::move(exchange.headers);
    return result;
}

}  // namespace fernhold
