// The read endpoints, the power action and the write probe of the API client.

#include <algorithm>

#include "fernhold/client/HetznerClient.h"
#include "fernhold/client/Json.h"
#include "fernhold/support/JsonReader.h"

namespace fernhold {

namespace {

const std::string actionsKey = "actions";
// Both actions() methods rely on this order: one keeps the front of a page as the newest entries,
// the other stops at the first page that reaches far enough back.
const Query newestFirst{{"sort", "started:desc"}};

std::string serverPath(std::int64_t server) {
    return "/servers/" + std::to_string(server);
}

/// The answer of the metrics request: {"metrics": {...}}.
struct MetricsEnvelope {
    ServerMetrics metrics;
};
// Stays in the same namespace as its envelope so that argument-dependent lookup can find it from
// the JSON templates.
void fromJson(const JsonReader& reader, MetricsEnvelope& value) {
    value.metrics = reader.get<ServerMetrics>("metrics");
}

/// The answer of the price-list request: {"pricing": {...}}.
struct PricingEnvelope {
    Pricing pricing;
};
void fromJson(const JsonReader& reader, PricingEnvelope& value) {
    value.pricing = reader.get<Pricing>("pricing");
}

}  // namespace

// Follows next_page from page 1 and joins the items in the order received. An exception on a later
// page discards what was already collected, so callers get the full result or none.
template <typename T>
std::vector<T> HetznerClient::list(const std::string& path, const std::string& key,
                                   const Query& query, int maxPages) {
    std::vector<T> result;
    std::int64_t page = 1;
    int further = 0;
    while (true) {
        Page<T> decoded = JSON::decodePage<T>(key, send("GET", path, pageQuery(query, page)).body);
        result.insert(result.end(), std::make_move_iterator(decoded.items.begin()),
                      std::make_move_iterator(decoded.items.end()));
        const auto& pagination = decoded.pagination;
        // The next page must be greater than the current one, so an answer that repeats a page
        // number ends the loop instead of running forever. The counter covers pages after the
        // first: with maxPages 3 it is 2 on the third page, and 2 + 1 >= 3 stops. A maxPages of 1
        // or less still reads one page.
        if (!pagination || !pagination->nextPage || *pagination->nextPage <= page ||
            further + 1 >= maxPages) {
            return result;
        }
        ++further;
        page = *pagination->nextPage;
    }
}

template <typename T>
T HetznerClient::get(const std::string& path, const Query& query) {
    return JSON::decode<T>(send("GET", path, query).body);
}

// Works on a copy, so the loops can pass the same base query for each page without piling up page
// parameters.
Query HetznerClient::pageQuery(const Query& query, std::int64_t page) {
    Query out = query;
    out.emplace_back("page", std::to_string(page));
    out.emplace_back("per_page", std::to_string(maxPerPage));
    return out;
}

std::vector<Server> HetznerClient::servers(int maxPages) {
    return list<Server>("/servers", "servers", {}, maxPages);
}

std::vector<StorageBox> HetznerClient::storageBoxes(int maxPages) {
    return list<StorageBox>("/storage_boxes", "storage_boxes", {}, maxPages);
}

std::vector<Volume> HetznerClient::volumes() {
    return list<Volume>("/volumes", "volumes", {}, allPages);
}

std::vector<PrimaryIP> HetznerClient::primaryIPs() {
    return list<PrimaryIP>("/primary_ips", "primary_ips", {}, allPages);
}

std::vector<FloatingIP> HetznerClient::floatingIPs() {
    return list<FloatingIP>("/floating_ips", "floating_ips", {}, allPages);
}

std::vector<LoadBalancer> HetznerClient::loadBalancers() {
    return list<LoadBalancer>("/load_balancers", "load_balancers", {}, allPages);
}

std::vector<Firewall> HetznerClient::firewalls() {
    return list<Firewall>("/firewalls", "firewalls", {}, allPages);
}

std::vector<ServerType> HetznerClient::serverTypes() {
    return list<ServerType>("/server_types", "server_types", {}, allPages);
}

std::vector<ServerAction> HetznerClient::recentServerActions(int maxPages) {
    return list<ServerAction>("/servers/actions", actionsKey, newestFirst, maxPages);
}

std::vector<ServerAction> HetznerClient::recentVolumeActions() {
    return list<ServerAction>("/volumes/actions", actionsKey, newestFirst, 1);
}

// Reads a single page, so a limit above the page size returns no more than that page holds. A
// negative limit counts as 0 and gives an empty list, though the request is still sent.
std::vector<ServerAction> HetznerClient::actions(std::int64_t server, int limit) {
    auto page = list<ServerAction>(serverPath(server) + "/actions", actionsKey, newestFirst, 1);
    auto count = static_cast<std::size_t>(std::max(limit, 0));
    if (page.size() > count) {
        page.resize(count);
    }
    return page;
}

// Collects actions back to since and reports whether it got that far. The last page is kept whole,
// so the result can include actions older than since.
ActionSearch HetznerClient::actions(std::int64_t server, Instant since, int maxPages) {
    ActionSearch search;
    const std::string path = serverPath(server) + "/actions";
    std::int64_t page = 1;
    while (true) {
        auto decoded = JSON::decodePage<ServerAction>(
            actionsKey, send("GET", path, pageQuery(newestFirst, page)).body);
        // Has to run before the items are moved out below. The comparison is strict: an action
        // started exactly at since does not end the search, because more with the same start may
        // follow on the next page.
        bool passedSince = std::any_of(decoded.items.begin(), decoded.items.end(),
                                       [&](const ServerAction& a) { return a.started < since; });
        search.actions.insert(search.actions.end(), std::make_move_iterator(decoded.items.begin()),
                              std::make_move_iterator(decoded.items.end()));
        const auto& pagination = decoded.pagination;
        // Tested before the page limit, so reaching since or the end of the list on the last
        // permitted page still counts as complete.
        if (passedSince || !pagination || !pagination->nextPage || *pagination->nextPage <= page) {
            search.complete = true;
            return search;
        }
        // Compares the page number, unlike list(), which counts requests. With maxPages 2, page 2
        // is the last one read, and complete is false if older pages remain.
        if (page >= maxPages) {
            search.complete = false;
            return search;
        }
        page = *pagination->nextPage;
    }
}

namespace {

// Joins the types with commas and no trailing one. Times go out in whole seconds, since
// JSON::format writes no fraction, and step is left out when absent.
Query metricsQuery(const std::vector<MetricType>& types, Instant start, Instant end,
                   std::optional<int> step) {
    std::string typeList;
    for (MetricType type : types) {
        if (!typeList.empty()) {
            typeList.push_back(',');
        }
        typeList.append(rawValue(type));
    }
    Query query{{"type", typeList}, {"start", JSON::format(start)}, {"end", JSON::format(end)}};
    if (step) {
        query.emplace_back("step", std::to_string(*step));
    }
    return query;
}

}  // namespace

ServerMetrics HetznerClient::metrics(std::int64_t server, const std::vector<MetricType>& types,
                                     Instant start, Instant end, std::optional<int> step) {
    return get<MetricsEnvelope>(serverPath(server) + "/metrics",
                                metricsQuery(types, start, end, step))
        .metrics;
}

// Returns one entry per requested server in the same order, duplicates included. A failure to
// prepare, accept or decode one server's request is stored in its entry and leaves the others
// untouched.
std::vector<MetricsRead> HetznerClient::metricsOf(const std::vector<std::int64_t>& servers,
                                                  const std::vector<MetricType>& types,
                                                  Instant start, Instant end,
                                                  std::optional<int> step) {
    // Built once, outside the per-server handlers, so an exception here fails the whole call.
    const Query query = metricsQuery(types, start, end, step);
    std::vector<MetricsRead> reads(servers.size());
    // In groups as large as one HTTP/2 connection usually carries at once, each decoded before the
    // next goes out, so that a large fleet never holds all of its answers at the same time.
    constexpr std::size_t group = 100;
    // With 250 servers the groups cover indexes 0-99, 100-199 and 200-249; std::min shortens the
    // last.
    for (std::size_t first = 0; first < servers.size(); first += group) {
        const std::size_t last = std::min(servers.size(), first + group);
        std::vector<HttpRequest> requests;
        // Needed because a failed prepare leaves a gap: if index 3 fails in the first group,
        // request 3 belongs to read 4. The lookup below expects outcomes in request order.
        std::vector<std::size_t> sent;  // the read of each request
        for (std::size_t i = first; i < last; ++i) {
            reads[i].server = servers[i];
            try {
                requests.push_back(prepare("GET", serverPath(servers[i]) + "/metrics", query, {}));
                sent.push_back(i);
            } catch (...) {
                reads[i].error = std::current_exception();
            }
        }
        auto outcomes = sendTogether(requests);
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            MetricsRead& read = reads[sent[k]];
            try {
                // The stored exception is rethrown so that transport, acceptance and decoding
                // failures all end in the one handler below. The result is dereferenced only when
                // no error is set.
                if (outcomes[k].error) {
                    std::rethrow_exception(outcomes[k].error);
                }
                read.metrics =
                    JSON::decode<MetricsEnvelope>(accept(std::move(*outcomes[k].result)).body)
                        .metrics;
            } catch (...) {
                read.error = std::current_exception();
            }
            // Releases this answer as soon as it is decoded instead of holding it until the group
            // ends.
            outcomes[k] = {};
        }
    }
    return reads;
}

Pricing HetznerClient::pricing() {
    return get<PricingEnvelope>("/pricing").pricing;
}

// The answer body is dropped, so returning normally means only that send() raised no error, not
// that the server has reached the new state.
void HetznerClient::power(PowerAction action, std::int64_t server) {
    send("POST", path(action, server));
}

// Sends an empty JSON object, so the request carries no field to change. TokenVerifier ignores the
// returned body and judges by whether this call throws.
std::string HetznerClient::probe(const WriteProbe& probe) {
    return send("PUT", probe.path, {}, std::string("{}")).body;
}

}  // namespace fernhold
