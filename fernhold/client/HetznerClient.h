#pragma once

#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/client/PowerAction.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/models/ActionSearch.h"
#include "fernhold/models/Firewall.h"
#include "fernhold/models/FloatingIP.h"
#include "fernhold/models/LoadBalancer.h"
#include "fernhold/models/Metrics.h"
#include "fernhold/models/Pricing.h"
#include "fernhold/models/PrimaryIP.h"
#include "fernhold/models/RateLimit.h"
#include "fernhold/models/Server.h"
#include "fernhold/models/ServerAction.h"
#include "fernhold/models/ServerType.h"
#include "fernhold/models/StorageBox.h"
#include "fernhold/models/Volume.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Name and value pairs of a URL query, in the order they are sent.
using Query = std::vector<std::pair<std::string, std::string>>;

/// A source of the current instant; must be safe to call from any thread.
using Clock = std::function<Instant()>;

/// One server's metrics read of several made together: the series, or the error that ended it.
struct MetricsRead {
    std::int64_t server = 0;
    std::optional<ServerMetrics> metrics;
    std::exception_ptr error;  ///< set exactly when `metrics` is absent
};

/// A token that cannot be sent: it holds white space or a control character, which would change
/// the request's header. Thrown by HetznerClient before any request is built.
class InvalidTokenError : public std::invalid_argument {
public:
    InvalidTokenError();
};

/// Whether a token may go into the Authorization header: no white space, no control character.
bool isSendableToken(std::string_view token);

/// The client of the provider's REST API for one token at one access level.
///
/// Every request passes through send(), which in this order refuses writes the client may not
/// make, refuses requests while the API budget is known to be exhausted, builds the request, sends
/// it, keeps the rate-limit reading of the answer and turns every status outside 200-299 into a
/// HetznerError. Thread-safe: the reading is guarded by a mutex that is never held while a request
/// is in flight, so several requests can be outstanding on one client; readings are stored in the
/// order answers arrive.
class HetznerClient {
public:
    /// The page size every list request asks for.
    static constexpr int maxPerPage = 50;

    HetznerClient(HetznerAPI api, std::string token, TokenAccess access,
                  std::shared_ptr<HTTPTransport> transport, Clock clock = currentInstant);
    virtual ~HetznerClient() = default;
    HetznerClient(const HetznerClient&) = delete;
    HetznerClient& operator=(const HetznerClient&) = delete;

    HetznerAPI api() const { return api_; }
    TokenAccess access() const { return access_; }

    /// The latest rate-limit reading; absent until an answer carried one.
    virtual std::optional<RateLimit> rateLimit() const;
    virtual void setRateLimit(std::optional<RateLimit> reading);

    /// Reading every page.
    static constexpr int allPages = INT_MAX;

    // ---- Read endpoints. Each fails with the errors of send() or HetznerError::decoding; a
    // failure of any page fails the whole operation. Pages are read one after another.

    /// GET /servers, at most maxPages pages (at least one).
    virtual std::vector<Server> servers(int maxPages = allPages);
    /// GET /storage_boxes, at most maxPages pages (at least one).
    virtual std::vector<StorageBox> storageBoxes(int maxPages = allPages);
    virtual std::vector<Volume> volumes();
    virtual std::vector<PrimaryIP> primaryIPs();
    virtual std::vector<FloatingIP> floatingIPs();
    virtual std::vector<LoadBalancer> loadBalancers();
    virtual std::vector<Firewall> firewalls();
    virtual std::vector<ServerType> serverTypes();
    /// GET /servers/actions, newest first, at most maxPages pages (at least one).
    virtual std::vector<ServerAction> recentServerActions(int maxPages = 1);
    /// GET /volumes/actions, newest first, the first page only.
    virtual std::vector<ServerAction> recentVolumeActions();
    /// The first limit actions of the server's newest page; a negative limit counts as 0.
    virtual std::vector<ServerAction> actions(std::int64_t server, int limit);
    /// The server's actions, newest first, page by page until a page holds one started before
    /// since, the pages end, or the page number reaches maxPages (then complete is false).
    virtual ActionSearch actions(std::int64_t server, Instant since, int maxPages);
    /// GET /servers/{id}/metrics for the types in the given order, from start to end, with the
    /// step in seconds when given.
    virtual ServerMetrics metrics(std::int64_t server, const std::vector<MetricType>& types,
                                  Instant start, Instant end,
                                  std::optional<int> step = std::nullopt);
    /// metrics() of every server in the list, their requests handed to the transport together
    /// (in groups of a hundred, each decoded before the next goes out); one read per server in
    /// the same order. Each read fails alone, with the errors metrics() would throw.
    virtual std::vector<MetricsRead> metricsOf(const std::vector<std::int64_t>& servers,
                                               const std::vector<MetricType>& types, Instant start,
                                               Instant end, std::optional<int> step = std::nullopt);
    /// GET /pricing.
    virtual Pricing pricing();
    /// POST the action's path without a body; the answer is not read.
    virtual void power(PowerAction action, std::int64_t server);
    /// PUT "{}" to the probe's path; returns the answer's body unread.
    virtual std::string probe(const WriteProbe& probe);

    /// Sends one request through the guards and returns the body and response of a 2xx answer.
    /// Throws HetznerError for refusals, error statuses and non-HTTP answers, TransportError for
    /// failures of the network layer.
    virtual TransportResult send(std::string_view method, const std::string& path,
                                 const Query& query = {},
                                 const std::optional<std::string>& body = std::nullopt);

    /// Builds the request of send(): https URL on an allowed host, bearer credential, fixed
    /// header fields. Throws InvalidTokenError for a token that cannot be sent, then
    /// HetznerError::hostNotAllowed.
    virtual HttpRequest makeRequest(std::string_view method, const std::string& path,
                                    const Query& query,
                                    const std::optional<std::string>& body) const;

protected:
    /// The steps of send() before the request goes out: the write guard, the rate-limit guard and
    /// the request itself.
    HttpRequest prepare(std::string_view method, const std::string& path, const Query& query,
                        const std::optional<std::string>& body);
    /// The steps of send() after the answer came: the rate-limit reading and the status mapping.
    TransportResult accept(TransportResult result);
    /// Hands prepared requests to the transport together; accept() each answer afterwards.
    std::vector<TransportOutcome> sendTogether(const std::vector<HttpRequest>& requests);

    /// The paging loop: GET path with the query followed by "page" and "per_page", decoding each
    /// page's items under key, following next_page while it grows, at most maxPages pages.
    template <typename T>
    std::vector<T> list(const std::string& path, const std::string& key, const Query& query,
                        int maxPages);

    /// One GET whose answer is decoded as T.
    template <typename T>
    T get(const std::string& path, const Query& query = {});

    static Query pageQuery(const Query& query, std::int64_t page);

    /// The write guard: GET always; PUT only to a probe path; POST only to a power-action path
    /// on a read-and-write cloud client. Method names are compared case-sensitively.
    bool admits(std::string_view method, const std::string& path) const;

private:
    const HetznerAPI api_;
    const TokenAccess access_;
    const std::string token_;
    const std::shared_ptr<HTTPTransport> transport_;
    const Clock clock_;

    mutable std::mutex mutex_;
    std::optional<RateLimit> rateLimit_;
};

}  // namespace fernhold
