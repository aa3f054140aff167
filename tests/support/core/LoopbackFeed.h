#pragma once

#include <QString>
#include <QUrl>

#include <atomic>
#include <string>

#include "support/LoopbackServer.h"

namespace corvane::testing {

/// A release feed on the loopback address, answering with whatever the test puts in `body`.
class LoopbackFeed {
public:
    QUrl url() const { return QUrl(QString::fromStdString(server_.url("/feed.json"))); }

    std::string body;
    int status = 200;
    std::atomic<int> requests{0};

private:
    fernhold::testing::LoopbackServer server_{
        {.scheme = fernhold::testing::LoopbackServer::Scheme::http},
        [this](httplib::Server& server) {
            server.Get("/feed.json", [this](const httplib::Request&, httplib::Response& res) {
                ++requests;
                res.status = status;
                res.set_content(body, "application/json");
            });
        }};
};

}  // namespace corvane::testing
