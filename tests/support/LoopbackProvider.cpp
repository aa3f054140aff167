/*
 * Imitates the provider's HTTP API on the local machine, so that client code can be tested over
 * real connections. LoopbackProvider adds routes to a given httplib server and builds its answers
 * from a map of tokens to server counts. RedirectedClient and RedirectedTransport swap the
 * provider's base address for a local one, either while a request is built or just before it is
 * sent. Http2Front runs nghttpx as a child process that takes TLS connections and forwards them to
 * a backend port over HTTP/1.1; its access log later tells how many connections were made and with
 * which protocol.
 */
#include "support/LoopbackProvider.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "fernhold/client/HetznerAPI.h"
#include "support/ServerJson.h"

namespace fernhold::testing {

namespace {

using nlohmann::json;

// A file that cannot be opened gives an empty string, not an error.
std::string providerFileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lifelike form gives names that are hard to display: markup, quotes, format signs, text
// direction controls, emoji, combining accents and a long run without a break. The id at both ends
// keeps them distinct.
json providerServer(std::int64_t id, bool lifelike) {
    json server =
        serverJson(id, {.namePrefix = "node-", .priceLocations = {"fsn1", "nbg1", "hel1"}});
    if (lifelike) {
        const std::string n = std::to_string(id);
        server["name"] = "production-database-replica-" + n +
                         "-<b>bold</b>&amp;\"quoted\"-'single'-%s%n%d-\u202Eevil\u202C-"
                         "\U0001F525\U0001F680-na\u0308i\u0308ve-\u540D\u524D-" +
                         std::string(60, 'w') + "-" + n;
        // Ids 11, 22 and so on up to 66 are starting, while 77, a multiple of both numbers, keeps
        // the status that serverJson() gave it.
        if (id % 11 == 0 && id % 7 != 0) {
            server["status"] = "starting";
        }
        if (id % 6 == 0) {
            // Adding the id makes the figures differ between servers: server 6 reports
            // 19791209299974.
            server["outgoing_traffic"] = 19791209299968LL + id;  // 90% of the included traffic
        }
    }
    return server;
}

// The neighbours are JSON null at either end: page 3 of 3 has 2 as its previous page and null as
// its next, and a single page has null for both.
json providerPagination(int page, int last, int total) {
    return {{"page", page},
            {"per_page", 50},
            {"previous_page", page > 1 ? json(page - 1) : json()},
            {"next_page", page < last ? json(page + 1) : json()},
            {"last_page", last},
            {"total_entries", total}};
}

/// An hour of samples a minute apart ending now, in every series a metrics answer carries; a busy
/// server's CPU is above 95% of its three cores.
std::string providerMetrics(bool busy) {
    const auto end = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    json series = json::object();
    for (const char* name :
         {"cpu", "disk.0.iops.read", "disk.0.iops.write", "disk.0.bandwidth.read",
          "disk.0.bandwidth.write", "network.0.pps.in", "network.0.pps.out",
          "network.0.bandwidth.in", "network.0.bandwidth.out"}) {
        json values = json::array();
        for (int i = 0; i < 60; ++i) {
            // The busy CPU runs from 288.5 to 294.5 of 300, so even its lowest sample is at 96%.
            // The other series, and the CPU of a quiet server, stay between 10.5 and 16.5.
            const int base = busy && std::string_view(name) == "cpu" ? 288 : 10;
            // The last sample, i = 59, falls on the end itself and the first lies 3540 seconds
            // before it, one step after the start given below. Values are sent as strings, times
            // as numbers.
            values.push_back({end - (59 - i) * 60, std::to_string(base + i % 7) + ".5"});
        }
        series[name] = {{"values", values}};
    }
    const std::time_t endTime = static_cast<std::time_t>(end);
    const std::time_t startTime = endTime - 3600;
    char start[32];
    char stop[32];
    // std::gmtime() returns a shared buffer, so each time is formatted before the next call
    // overwrites it.
    std::strftime(start, sizeof start, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&startTime));
    std::strftime(stop, sizeof stop, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&endTime));
    return json({{"metrics",
                  {{"start", start}, {"end", stop}, {"step", 60}, {"time_series", series}}}})
        .dump();
}

}  // namespace

// The metrics and the pricing are built once here and sent unchanged with each answer, so the
// samples end at the moment of construction, not at that of the request.
LoopbackProvider::LoopbackProvider(std::map<std::string, int> serversByToken, bool lifelike)
    : serversByToken_(std::move(serversByToken)),
      lifelike_(lifelike),
      metrics_(providerMetrics(false)),
      busyMetrics_(providerMetrics(true)),
      pricing_(providerFileText(std::string(CORVANE_TEST_DATA) + "/models/pricing.json")) {}

// Pages are built anew for each request, so the change shows the next time this token's list is
// fetched. Only the status in the list changes; the server's metrics are still answered as before.
void LoopbackProvider::turnOff(const std::string& token, std::int64_t server) {
    off_[token].insert(server);
}

std::string LoopbackProvider::serversPage(const std::string& token, int servers, int page) const {
    // Rounds up to whole pages of 50: 50 servers make one page, 51 make two. Without the lower
    // bound an empty project would report 0 as its last page.
    const int last = std::max(1, (servers + 49) / 50);
    const auto off = off_.find(token);
    json list = json::array();
    // For 120 servers, page 3 covers i from 100 to 119, which are the ids 101 to 120. A page past
    // the last gives an empty list.
    for (int i = (page - 1) * 50; i < std::min(servers, page * 50); ++i) {
        json server = providerServer(i + 1, lifelike_);
        // Applied after the server is built, so "off" wins over a lifelike "starting".
        if (off != off_.end() && off->second.contains(i + 1)) {
            server["status"] = "off";
        }
        list.push_back(std::move(server));
    }
    return json({{"servers", list},
                 {"meta", {{"pagination", providerPagination(page, last, servers)}}}})
        .dump();
}

// The handlers keep a pointer to this object, so it must outlive the server's use of these routes.
void LoopbackProvider::install(httplib::Server& routes) {
    // A server's power action, for a project's token, is taken as the provider takes it.
    routes.Post(R"(/v1/servers/(\d+)/actions/([a-z_]+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                    ++requests_;
                    const std::string authorization = request.get_header_value("Authorization");
                    // "Bearer " has seven characters; what follows must be a key of the map
                    // exactly as it stands.
                    if (authorization.rfind("Bearer ", 0) != 0 ||
                        !serversByToken_.contains(authorization.substr(7))) {
                        response.status = 401;
                        response.set_content(R"({"error":{"code":"unauthorized","message":"no"}})",
                                             "application/json");
                        return;
                    }
                    response.status = 201;
                    // The command is echoed from the path, so a POST to
                    // "/v1/servers/7/actions/poweroff" answers with "poweroff". Nothing is stored:
                    // the action stays "running" and the server's status in the list does not
                    // change.
                    const json action = {{"action",
                                          {{"id", 1},
                                           {"command", std::string(request.matches[2])},
                                           {"status", "running"},
                                           {"progress", 0},
                                           {"started", "2026-01-01T00:00:00+00:00"},
                                           {"finished", nullptr},
                                           {"resources", json::array()},
                                           {"error", nullptr}}}};
                    response.set_content(action.dump(), "application/json");
                });
    // A write to a server that does not exist: the provider answers 404 "not_found" to a token
    // that may write, which is how a token check learns that a token may write.
    routes.Put(R"(/v1/servers/(\d+))", [this](const httplib::Request& request,
                                              httplib::Response& response) {
        ++requests_;
        const std::string authorization = request.get_header_value("Authorization");
        // The id plays no part, so even a server that the list contains answers 404 here.
        const bool known = authorization.rfind("Bearer ", 0) == 0 &&
                           serversByToken_.contains(authorization.substr(7));
        response.status = known ? 404 : 401;
        response.set_content(known ? R"({"error":{"code":"not_found","message":"not found"}})"
                                   : R"({"error":{"code":"unauthorized","message":"no"}})",
                             "application/json");
    });
    // Every answer goes through here: the token picks the project, the path the answer.
    routes.Get(R"(/v1/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        // Counted before the token is checked, so refused requests are included.
        ++requests_;
        const std::string path = request.matches[1];
        {
            // The lock makes comparing and raising the peak one step; without it two requests
            // could overwrite each other's count.
            std::unique_lock lock(meeting_);
            const int now = ++inFlight_;
            if (now > mostAtOnce_.load()) {
                mostAtOnce_ = now;
            }
            met_.notify_all();
            // Holds a metrics request until two requests have been in progress at once, which
            // shows that the client sends in parallel. The wait gives up the lock, so the second
            // request can enter, raise the peak and wake the first. A client that sends one at a
            // time gets its answer after a minute, with the peak still at 1.
            if (meetOnMetrics_ && path.ends_with("/metrics")) {
                met_.wait_for(lock, std::chrono::minutes(1), [this] { return mostAtOnce_ >= 2; });
            }
        }
        // Sleeps after the lock is released, so delayed requests overlap instead of queueing
        // behind one another.
        if (auto delay = delayMs_.load(); delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        const std::string authorization = request.get_header_value("Authorization");
        auto project = serversByToken_.end();
        // A missing header, another scheme and an unknown token all leave project at the end of
        // the map, and so share the 401 below.
        if (authorization.rfind("Bearer ", 0) == 0) {
            project = serversByToken_.find(authorization.substr(7));
        }
        if (project == serversByToken_.end()) {
            response.status = 401;
            response.set_content(R"({"error":{"code":"unauthorized","message":"no"}})",
                                 "application/json");
        } else if (path == "servers") {
            // A request without a page number gets the first page.
            int page = request.has_param("page") ? std::stoi(request.get_param_value("page")) : 1;
            response.set_content(serversPage(project->first, project->second, page),
                                 "application/json");
        } else if (path.ends_with("/metrics")) {
            // "servers/<id>/metrics"
            const long id = std::atol(path.c_str() + path.find('/') + 1);
            // The number is read up to the next slash, so "servers/15/metrics" gives 15, a
            // multiple of 5 and therefore busy when the provider is lifelike.
            response.set_content(lifelike_ && id % 5 == 0 ? busyMetrics_ : metrics_,
                                 "application/json");
        } else if (path == "pricing") {
            response.set_content(pricing_, "application/json");
        } else {
            // Every other list is empty: "volumes", "servers/actions", "firewalls", ...
            std::string key = path.substr(path.rfind('/') + 1);
            // The list is named after the last part of the path: "servers/actions" answers with an
            // empty "actions". A path without a slash, such as "volumes", is taken whole, because
            // npos + 1 wraps to 0.
            json empty = {{key, json::array()},
                          {"meta", {{"pagination", providerPagination(1, 1, 0)}}}};
            response.set_content(empty.dump(), "application/json");
        }
        // Constant values, sent with refusals as well; the remaining count does not fall as
        // requests come in.
        response.set_header("RateLimit-Limit", "3600");
        response.set_header("RateLimit-Remaining", "3500");
        response.set_header("RateLimit-Reset", "1893456000");
        --inFlight_;
    });
}

RedirectedClient::RedirectedClient(std::string base, std::string token,
                                   std::shared_ptr<HTTPTransport> transport, TokenAccess access)
    : HetznerClient(HetznerAPI::cloud, std::move(token), access, std::move(transport)),
      base_(std::move(base)) {}

// The real client builds the request first, so all but the address is what it would send to the
// provider.
HttpRequest RedirectedClient::makeRequest(std::string_view method, const std::string& path,
                                          const Query& query,
                                          const std::optional<std::string>& body) const {
    HttpRequest request = HetznerClient::makeRequest(method, path, query, body);
    const std::string& provider = baseURL(api());
    // Matches only at the start of the URL; one that begins otherwise is left as it is.
    if (request.url.rfind(provider, 0) == 0) {
        request.url = base_ + request.url.substr(provider.size());
    }
    return request;
}

RedirectedTransport::RedirectedTransport(std::string base, std::shared_ptr<HTTPTransport> inner)
    : base_(std::move(base)), inner_(std::move(inner)) {}

// Does the same for a client that cannot be subclassed in the test: the request is copied, since
// the caller's is const, and only URLs of the cloud API are redirected.
TransportResult RedirectedTransport::send(const HttpRequest& request) {
    HttpRequest redirected = request;
    const std::string& provider = baseURL(HetznerAPI::cloud);
    if (redirected.url.rfind(provider, 0) == 0) {
        redirected.url = base_ + redirected.url.substr(provider.size());
    }
    return inner_->send(redirected);
}

// Looks in the same two places as startFront(), so a test can ask before it constructs a front.
bool Http2Front::available() {
    return ::access("/usr/sbin/nghttpx", X_OK) == 0 || ::access("/usr/bin/nghttpx", X_OK) == 0;
}

// The certificate, key, logs and empty configuration must exist as files before the first start,
// because their paths go on the command line. The front is listening once the constructor returns;
// otherwise it throws.
Http2Front::Http2Front(int backendPort) {
    const auto certificate =
        TestCertificate::generate("corvane-test-front", {"IP:127.0.0.1", "DNS:localhost"});
    certificateFile_ = std::make_unique<TemporaryFile>(certificate.pem());
    std::string keyText;
    if (BIO* bio = BIO_new(BIO_s_mem())) {
        // Written without a cipher, so nghttpx can load the key without a passphrase.
        PEM_write_bio_PrivateKey(bio, certificate.key(), nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        long length = BIO_get_mem_data(bio, &data);
        // data points into the BIO's own memory, so the text is copied before the BIO is freed.
        keyText.assign(data, static_cast<std::size_t>(length));
        BIO_free(bio);
    }
    keyFile_ = std::make_unique<TemporaryFile>(keyText);
    accessLog_ = std::make_unique<TemporaryFile>("");
    errorLog_ = std::make_unique<TemporaryFile>("");
    // Nothing of the system's own configuration.
    emptyConfiguration_ = std::make_unique<TemporaryFile>("");
    // The port was free a moment ago; another program on the machine (a second test run) may
    // have taken it since, and then nghttpx ends at once: it starts again on another one.
    for (int start = 0; start < 3; ++start) {
        port_ = closedLoopbackPort();
        if (startFront(backendPort)) {
            return;
        }
    }
    throw std::runtime_error("Http2Front: nghttpx ended at start, three times");
}

// Returns true once the port accepts a connection and false when the child ended first, which
// makes the constructor try another port. A failed fork or a minute without a listener throws
// instead, and is not retried.
bool Http2Front::startFront(int backendPort) {
    const std::string program =
        ::access("/usr/sbin/nghttpx", X_OK) == 0 ? "/usr/sbin/nghttpx" : "/usr/bin/nghttpx";
    std::vector<std::string> arguments = {
        program,
        "--frontend=127.0.0.1," + std::to_string(port_),
        "--backend=127.0.0.1," + std::to_string(backendPort) + ";;proto=http/1.1",
        "--conf=" + emptyConfiguration_->path(),
        "--workers=1",
        "--no-ocsp",
        "--log-level=ERROR",
        "--errorlog-file=" + errorLog_->path(),
        "--accesslog-file=" + accessLog_->path(),
        "--accesslog-format=$remote_port $alpn",
        keyFile_->path(),
        certificateFile_->path(),
    };
    // The pointers lead into the strings of arguments, which must not change until execv() has
    // run. All of this is prepared before the fork, so the child has nothing left to allocate.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    // execv() finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    process_ = ::fork();
    // If the program cannot be run, the child leaves with _exit(), which skips the exit handlers
    // and buffered output it inherited from the test. The parent then sees a child that ended at
    // start.
    if (process_ == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (process_ < 0) {
        throw std::runtime_error("Http2Front: cannot start nghttpx");
    }
    // Up when it accepts a connection while it runs. A busy machine may take a while to start it;
    // only a fault takes a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG makes this a glance: 0 while the child runs, its id once it has ended and been
        // reaped. The -1 then marks that there is no process left to stop.
        if (::waitpid(process_, &status, WNOHANG) == process_) {
            process_ = -1;
            return false;
        }
        int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool up =
            ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (up) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("Http2Front: nghttpx does not listen");
}

Http2Front::~Http2Front() {
    // Waiting after the signal reaps the child, so nothing still uses the port or the temporary
    // files when those are removed after this body.
    if (process_ > 0) {
        ::kill(process_, SIGTERM);
        ::waitpid(process_, nullptr, 0);
    }
}

// The address is one of the names in the generated certificate, so a client that trusts it can
// also check the host. The path has to bring its own leading slash.
std::string Http2Front::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

namespace {

/// Client port → protocol of each line of the access log.
std::map<std::string, std::string> frontConnections(const std::string& log) {
    std::map<std::string, std::string> ports;
    std::istringstream lines(providerFileText(log));
    std::string port;
    std::string protocol;
    while (lines >> port >> protocol) {
        // Requests over one connection share the client's port and fall into one entry. The lines
        // "40001 h2", "40001 h2" and "40002 http/1.1" make two connections, one of them HTTP/2.
        ports[port] = protocol;
    }
    return ports;
}

}  // namespace

// Reads the log afresh on each call, so the count covers what nghttpx has written by then.
int Http2Front::connections() const {
    return static_cast<int>(frontConnections(accessLog_->path()).size());
}

int Http2Front::http2Connections() const {
    auto ports = frontConnections(accessLog_->path());
    // "h2" is the name under which TLS negotiates HTTP/2.
    return static_cast<int>(std::count_if(ports.begin(), ports.end(),
                                          [](const auto& entry) { return entry.second == "h2"; }));
}

}  // namespace fernhold::testing
