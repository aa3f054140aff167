#include "fernhold/client/CurlTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "fernhold/client/CurlCertificates.h"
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

/// Room for the announced body at once, so that it is not copied each time it outgrows its
/// buffer. An announcement past what any answer of the API comes near is not taken at its word.
void reserveForBody(std::string& body, std::string_view announced) {
    constexpr std::size_t largestReserved = std::size_t{32} << 20;
    std::size_t length = 0;
    const auto [end, error] =
        std::from_chars(announced.data(), announced.data() + announced.size(), length);
    if (error == std::errc() && end == announced.data() + announced.size() &&
        length <= largestReserved) {
        body.reserve(length);
    }
}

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
        if (equalsIgnoringCase(name, "Content-Length")) {
            reserveForBody(exchange->body, value);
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

/// One request in flight: the handle, what arrives for it and how it ended.
struct Transfer {
    CURL* handle = nullptr;
    Exchange exchange;
    std::array<char, CURL_ERROR_SIZE> errorText{};
    std::unique_ptr<curl_slist, ListDeleter> headerList;
    std::string method;
    CURLcode code = CURLE_OK;
};

}  // namespace

/// What a transport keeps between requests: one multi handle (its connections, name lookups and
/// the rule of how many connections a host gets), idle easy handles, a share of TLS sessions
/// between them, and one store of trusted certificates that every new TLS connection uses.
///
/// The multi handle is not safe to call from several threads, and it has no thread of its own:
/// whichever waiting thread finds nobody driving it drives it (adds new transfers, performs, waits
/// for activity) until its own transfers are done, then hands over to another waiting thread.
/// Other threads queue their transfers and wait.
class CurlTransport::Session {
public:
    static constexpr std::size_t keptIdleHandles = 16;

    explicit Session(CurlTransport::Options options)
        : options_(std::move(options)), certificates_(options_.trustedCertificatesFile) {
        initialiseCurlOnce();
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &Session::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &Session::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        }
        multi_ = curl_multi_init();
        if (multi_ != nullptr) {
            curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
            curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS,
                              options_.maxConnectionsPerHost);
            // The cache holds no more than the open connections a host may have, and a few more
            // for the second API host.
            curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, options_.maxConnectionsPerHost * 2);
        }
    }

    ~Session() {
        // Nothing is in flight: a transport is destroyed only when no request uses it.
        for (CURL* handle : idle_) {
            curl_easy_cleanup(handle);
        }
        if (multi_ != nullptr) {
            curl_multi_cleanup(multi_);
        }
        if (share_ != nullptr) {
            curl_share_cleanup(share_);
        }
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const CurlTransport::Options& options() const { return options_; }

    /// An easy handle for one request: an idle one, or a new one.
    CURL* acquire() {
        {
            std::lock_guard guard(mutex_);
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
        return handle;
    }

    /// Takes a handle back. Its options return to the defaults, so that nothing of the request
    /// stays (nor any pointer to the request's buffers).
    void release(CURL* handle) {
        curl_easy_reset(handle);
        // The reset brings back libcurl's signal handling, which would install and restore a
        // SIGPIPE handler around every cleanup of the handle.
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        {
            std::lock_guard guard(mutex_);
            if (idle_.size() < keptIdleHandles) {
                idle_.push_back(handle);
                return;
            }
        }
        // Each handle holds buffers of its own: a burst of requests leaves only a few behind.
        curl_easy_cleanup(handle);
    }

    /// Sets what every request of the transport has in common.
    void applyCommon(CURL* curl) {
        if (share_ != nullptr) {
            curl_easy_setopt(curl, CURLOPT_SHARE, share_);
        }
        certificates_.apply(curl);
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
        // A request waits for a connection that may carry several at once rather than opening
        // one more; over HTTP/1.1 it then gets one of the host's few connections.
        curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN,
                         static_cast<long>(options_.maxIdleConnectionAge.count()));
    }

    /// Runs the handles' transfers to their end and gives how each ended, in the same order.
    std::vector<CURLcode> perform(const std::vector<CURL*>& mine) {
        if (multi_ == nullptr) {
            return std::vector<CURLcode>(mine.size(), CURLE_OUT_OF_MEMORY);
        }
        std::unique_lock lock(mutex_);
        queued_.insert(queued_.end(), mine.begin(), mine.end());
        if (driving_) {
            curl_multi_wakeup(multi_);
        }
        auto allDone = [this, &mine] {
            return std::all_of(mine.begin(), mine.end(),
                               [this](CURL* handle) { return ended_.contains(handle); });
        };
        while (!allDone()) {
            if (driving_) {
                changed_.wait(lock);
                continue;
            }
            driving_ = true;
            drive(lock, allDone);
            driving_ = false;
            // Someone else's transfers may still run: one of their threads takes over.
            changed_.notify_all();
        }
        std::vector<CURLcode> codes;
        codes.reserve(mine.size());
        for (CURL* handle : mine) {
            auto ended = ended_.find(handle);
            codes.push_back(ended->second);
            ended_.erase(ended);
        }
        return codes;
    }

    /// Wakes the thread that drives the multi handle, so that it looks at the transfers anew.
    void wakeup() {
        if (multi_ != nullptr) {
            curl_multi_wakeup(multi_);
        }
    }

private:
    template <class Done>
    void drive(std::unique_lock<std::mutex>& lock, const Done& allDone) {
        while (true) {
            std::vector<CURL*> adding;
            adding.swap(queued_);
            lock.unlock();
            std::vector<std::pair<CURL*, CURLcode>> ended;
            for (CURL* handle : adding) {
                if (curl_multi_add_handle(multi_, handle) != CURLM_OK) {
                    ended.emplace_back(handle, CURLE_FAILED_INIT);
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    CURL* handle = message->easy_handle;
                    CURLcode code = message->data.result;
                    curl_multi_remove_handle(multi_, handle);
                    ended.emplace_back(handle, code);
                }
            }
            lock.lock();
            if (!ended.empty()) {
                ended_.insert(ended.begin(), ended.end());
                changed_.notify_all();
            }
            if (allDone()) {
                return;
            }
            if (!queued_.empty()) {
                continue;
            }
            lock.unlock();
            // Returns at activity, at libcurl's next timer or at a wakeup. Not later than 50 ms
            // while transfers run: libcurl may hold what a transfer needs next without the socket
            // showing activity or a timer of its own being due (seen with answers that arrive
            // back to back on the host's few connections), and only the next perform moves it on.
            // Without the bound such a transfer sat out a whole second.
            curl_multi_poll(multi_, nullptr, 0, running > 0 ? 50 : 1000, nullptr);
            lock.lock();
        }
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<Session*>(user)->shareLocks_[static_cast<std::size_t>(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<Session*>(user)->shareLocks_[static_cast<std::size_t>(data)].unlock();
    }

    const CurlTransport::Options options_;
    CurlCertificates certificates_;
    CURLSH* share_ = nullptr;
    CURLM* multi_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CURL*> idle_;
    /// Handles handed in while another thread drives, added at its next turn.
    std::vector<CURL*> queued_;
    /// Handles whose transfer ended, until their thread takes the outcome.
    std::map<CURL*, CURLcode> ended_;
    bool driving_ = false;
};

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(std::string trustedCertificatesFile)
    : CurlTransport([&] {
          Options options;
          options.trustedCertificatesFile = std::move(trustedCertificatesFile);
          return options;
      }()) {}

CurlTransport::CurlTransport(Options options)
    : session_(std::make_unique<Session>(std::move(options))) {}

CurlTransport::~CurlTransport() = default;

void CurlTransport::cancel() {
    cancelled_ = true;
    session_->wakeup();
}

namespace {

/// Sets up the handle for the request; the transfer keeps what libcurl reads while it runs.
void curlPrepare(Transfer& transfer, const HttpRequest& request,
                 const std::atomic<bool>& cancelled) {
    CURL* curl = transfer.handle;
    transfer.exchange.cancelled = &cancelled;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The request's time-out is how long it may go without progress, not how long it may take:
    // connecting, and then every wait for more of the answer, each get that long. A whole second
    // at least, as libcurl counts in seconds and takes 0 for no limit.
    const long idleSeconds = std::max<long>(1, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idleSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText.data());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer.exchange);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer.exchange);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer.exchange);

    transfer.method = request.method.empty() ? std::string("GET") : request.method;
    const std::string& method = transfer.method;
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
    transfer.headerList.reset(rawList);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, transfer.headerList.get());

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
}

/// The answer of a finished transfer, or the error that ended it.
TransportResult curlResult(Transfer& transfer) {
    if (transfer.code != CURLE_OK) {
        // A store that could not be loaded shows only as a refusal by the context callback.
        const char* text = transfer.errorText.data();
        bool useText = text[0] != '\0' && transfer.code != CURLE_SSL_CACERT_BADFILE;
        std::string message = useText ? std::string(text) : curl_easy_strerror(transfer.code);
        throw TransportError(kindOf(transfer.code), message);
    }
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status < 100 || status > 999) {
        throw HetznerError::invalidResponse();
    }
    TransportResult result;
    result.body = std::move(transfer.exchange.body);
    result.response.statusCode = static_cast<int>(status);
    result.response.headers = std::move(transfer.exchange.headers);
    return result;
}

}  // namespace

TransportResult CurlTransport::send(const HttpRequest& request) {
    auto outcomes = sendAll({request});
    if (outcomes.front().error) {
        std::rethrow_exception(outcomes.front().error);
    }
    return std::move(*outcomes.front().result);
}

std::vector<TransportOutcome> CurlTransport::sendAll(const std::vector<HttpRequest>& requests) {
    std::vector<TransportOutcome> outcomes(requests.size());
    // A few requests at a time, as many as the transport keeps idle handles for: each later group
    // reuses the handles of the one before (and their buffers) instead of making new ones, and a
    // large batch does not hold a receive buffer per request at once. Over HTTP/1.1 a host's few
    // connections carry no more at a time anyway.
    const std::size_t group = Session::keptIdleHandles;
    for (std::size_t first = 0; first < requests.size(); first += group) {
        const std::size_t end = std::min(requests.size(), first + group);
        if (cancelled_) {
            for (std::size_t i = first; i < requests.size(); ++i) {
                outcomes[i].error = std::make_exception_ptr(
                    TransportError(TransportError::Kind::cancelled, "The request was cancelled"));
            }
            break;
        }
        std::vector<std::unique_ptr<Transfer>> transfers;
        transfers.reserve(end - first);
        // Every handle goes back to the pool however this ends.
        struct Handback {
            Session& session;
            std::vector<std::unique_ptr<Transfer>>& transfers;
            ~Handback() {
                for (auto& transfer : transfers) {
                    session.release(transfer->handle);
                }
            }
        } handback{*session_, transfers};
        for (std::size_t i = first; i < end; ++i) {
            auto transfer = std::make_unique<Transfer>();
            transfer->handle = session_->acquire();
            transfers.push_back(std::move(transfer));
            session_->applyCommon(transfers.back()->handle);
            curlPrepare(*transfers.back(), requests[i], cancelled_);
        }
        std::vector<CURL*> handles;
        handles.reserve(transfers.size());
        for (auto& transfer : transfers) {
            handles.push_back(transfer->handle);
        }
        auto codes = session_->perform(handles);
        for (std::size_t k = 0; k < transfers.size(); ++k) {
            transfers[k]->code = codes[k];
            try {
                outcomes[first + k].result = curlResult(*transfers[k]);
            } catch (...) {
                outcomes[first + k].error = std::current_exception();
            }
        }
    }
    return outcomes;
}

}  // namespace fernhold
