// Cost of the provider client through the libcurl transport against a loopback stand-in for the
// provider's API started here: listing 1000 servers (20 pages of 50) on a new client and on a
// warm one, and one page request on a warm transport. Each over HTTPS and, for comparison, plain
// HTTP. The CPU column is the benchmark thread's, where the transport does all its work; the
// loopback server runs on threads of its own.

#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ServerPages.h"
#include "fernhold/client/CurlTransport.h"
#include "fernhold/client/HetznerAPI.h"
#include "fernhold/client/HetznerClient.h"
#include "support/LoopbackServer.h"

namespace {

using fernhold::CurlTransport;
using fernhold::HetznerAPI;
using fernhold::HetznerClient;
using fernhold::HttpRequest;
using fernhold::HTTPTransport;
using fernhold::TransportResult;
using fernhold::testing::LoopbackServer;
using fernhold::testing::TemporaryFile;

constexpr int serverCount = 1000;
constexpr int perPage = HetznerClient::maxPerPage;

/// Hands the client's requests for the cloud API to the loopback server instead.
class Rebase : public HTTPTransport {
public:
    Rebase(std::shared_ptr<HTTPTransport> inner, std::string to)
        : inner_(std::move(inner)), to_(std::move(to)) {
        const std::string& base = fernhold::baseURL(HetznerAPI::cloud);
        from_ = base.substr(0, base.size() - fernhold::splitURL(base)->path.size());
    }
    TransportResult send(const HttpRequest& request) override {
        HttpRequest moved = request;
        if (moved.url.starts_with(from_)) {
            moved.url.replace(0, from_.size(), to_);
        }
        return inner_->send(moved);
    }

private:
    std::shared_ptr<HTTPTransport> inner_;
    std::string from_;
    std::string to_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The loopback API for one scheme, started once per run.
class Stand {
public:
    explicit Stand(LoopbackServer::Scheme scheme)
        : pages_(makePages()), server_({scheme, {"IP:127.0.0.1"}}, [this](httplib::Server& routes) {
              routes.Get(
                  "/v1/servers", [this](const httplib::Request& req, httplib::Response& res) {
                      auto found = pages_.find(
                          req.has_param("page") ? std::stoi(req.get_param_value("page")) : 1);
                      if (found == pages_.end()) {
                          res.status = 404;
                          return;
                      }
                      res.set_content(found->second, "application/json");
                  });
              // The smallest answer: what the transport costs by itself.
              routes.Get("/v1/ping", [](const httplib::Request&, httplib::Response& res) {
                  res.set_content("{}", "application/json");
              });
          }) {
        if (scheme == LoopbackServer::Scheme::https) {
            // The system's authorities and the server's certificate: a store as large as the
            // one the application loads.
            trust_ =
                std::make_unique<TemporaryFile>(readFile("/etc/ssl/certs/ca-certificates.crt") +
                                                "\n" + readFile(server_.certificateFile()));
        }
    }

    static Stand& of(LoopbackServer::Scheme scheme) {
        if (scheme == LoopbackServer::Scheme::https) {
            static Stand https(scheme);
            return https;
        }
        static Stand http(scheme);
        return http;
    }

    std::shared_ptr<CurlTransport> transport() const {
        return trust_ ? std::make_shared<CurlTransport>(trust_->path())
                      : std::make_shared<CurlTransport>();
    }
    std::unique_ptr<HetznerClient> client(std::shared_ptr<CurlTransport> transport) const {
        return std::make_unique<HetznerClient>(
            HetznerAPI::cloud, "bench-token", fernhold::TokenAccess::readOnly,
            std::make_shared<Rebase>(std::move(transport), server_.url("")));
    }
    std::string url(const std::string& path) const { return server_.url(path); }

private:
    static std::map<int, std::string> makePages() {
        std::map<int, std::string> pages;
        for (int number = 1; number <= serverCount / perPage; ++number) {
            pages[number] = bench::page(number, perPage, serverCount);
        }
        return pages;
    }

    std::map<int, std::string> pages_;
    LoopbackServer server_;
    std::unique_ptr<TemporaryFile> trust_;
};

void listAll(benchmark::State& state, HetznerClient& client) {
    auto servers = client.servers();
    if (servers.size() != static_cast<std::size_t>(serverCount)) {
        state.SkipWithError("the list came back incomplete");
    }
    benchmark::DoNotOptimize(servers);
}

/// A new transport and client for every listing, as for a new project or a token check.
void BM_ListServers1000NewClient(benchmark::State& state, LoopbackServer::Scheme scheme) {
    Stand& stand = Stand::of(scheme);
    for (auto _ : state) {
        auto client = stand.client(stand.transport());
        listAll(state, *client);
    }
    state.counters["servers"] = serverCount;
}
BENCHMARK_CAPTURE(BM_ListServers1000NewClient, https, LoopbackServer::Scheme::https)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListServers1000NewClient, http, LoopbackServer::Scheme::http)
    ->Unit(benchmark::kMillisecond);

/// One client listing again and again, as a project's poller does.
void BM_ListServers1000WarmClient(benchmark::State& state, LoopbackServer::Scheme scheme) {
    Stand& stand = Stand::of(scheme);
    auto client = stand.client(stand.transport());
    listAll(state, *client);
    for (auto _ : state) {
        listAll(state, *client);
    }
    state.counters["servers"] = serverCount;
}
BENCHMARK_CAPTURE(BM_ListServers1000WarmClient, https, LoopbackServer::Scheme::https)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListServers1000WarmClient, http, LoopbackServer::Scheme::http)
    ->Unit(benchmark::kMillisecond);

/// The transport's own cost of one request on a warm transport, without decoding: for a page of
/// 50 servers and for the smallest answer.
void BM_WarmRequest(benchmark::State& state, LoopbackServer::Scheme scheme, const char* path) {
    Stand& stand = Stand::of(scheme);
    auto transport = stand.transport();
    HttpRequest request;
    request.url = stand.url(path);
    request.headers = {{"Authorization", "Bearer bench-token"}, {"Accept", "application/json"}};
    std::size_t bytes = transport->send(request).body.size();
    for (auto _ : state) {
        auto result = transport->send(request);
        if (result.response.statusCode != 200) {
            state.SkipWithError("the request failed");
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK_CAPTURE(BM_WarmRequest, https_page, LoopbackServer::Scheme::https,
                  "/v1/servers?page=1&per_page=50")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WarmRequest, http_page, LoopbackServer::Scheme::http,
                  "/v1/servers?page=1&per_page=50")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WarmRequest, https_small, LoopbackServer::Scheme::https, "/v1/ping")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WarmRequest, http_small, LoopbackServer::Scheme::http, "/v1/ping")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
