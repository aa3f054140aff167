#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/client/RateLimit.h"
#include "fernhold/client/TokenAccess.h"
#include "fernhold/support/Instant.h"

namespace fernhold {

/// Name and value pairs of a URL query, in the order they are sent.
using Query = std::vector<std::pair<std::string, std::string>>;

/// A source of the current instant; must be safe to call from any thread.
using Clock = std::function<Instant()>;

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

    /// Sends one request through the guards and returns the body and response of a 2xx answer.
    /// Throws HetznerError for refusals, error statuses and non-HTTP answers, TransportError for
    /// failures of the network layer.
    virtual TransportResult send(std::string_view method, const std::string& path,
                                 const Query& query = {},
                                 const std::optional<std::string>& body = std::nullopt);

    /// Builds the request of send(): https URL on an allowed host, bearer credential, fixed
    /// header fields. Throws HetznerError::hostNotAllowed.
    virtual HttpRequest makeRequest(std::string_view method, const std::string& path,
                                    const Query& query,
                                    const std::optional<std::string>& body) const;

protected:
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
