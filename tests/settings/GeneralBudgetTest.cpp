// The General page's request estimate against the requests a poller really sends in an hour, so
// that a read added to the poll, or a changed rhythm, cannot leave the page telling the user
// another figure.

#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "corvane/core/ProjectPoller.h"
#include "corvane/settings/GeneralTexts.h"
#include "fernhold/client/HetznerClient.h"
#include "fernhold/engine/AlertSettings.h"
#include "support/FakeTransport.h"
#include "support/core/Fakes.h"

namespace corvane::testing {
namespace {

using fernhold::testing::FakeTransport;

/// The path of a request's address, without the API's base and the query: "/volumes/actions".
std::string budgetPath(const std::string& url) {
    std::string path = url.substr(0, url.find('?'));
    const auto version = path.find("/v1/");
    return version == std::string::npos ? path : path.substr(version + 3);
}

/// A volume attached to no server: each resource refresh then reads the volume actions too.
nlohmann::json unattachedVolume() {
    return nlohmann::json::parse(R"({
        "id": 7001,
        "name": "data",
        "created": "2025-01-02T03:04:05+00:00",
        "server": null,
        "location": {"id": 1, "name": "fsn1", "description": "Falkenstein DC Park 1",
                     "country": "DE", "city": "Falkenstein", "network_zone": "eu-central"},
        "size": 10,
        "linux_device": "/dev/disk/by-id/scsi-0HC_Volume_7001",
        "protection": {"delete": false},
        "labels": {},
        "status": "available",
        "format": "ext4"
    })");
}

/// The provider of a project without servers and with one unattached volume: every list is one
/// page, its items under the last part of the path ("actions" for the actions' lists).
FakeTransport::Reply budgetAnswer(const fernhold::HttpRequest& request) {
    const std::string path = budgetPath(request.url);
    const std::string key = path.substr(path.rfind('/') + 1);
    nlohmann::json items = nlohmann::json::array();
    if (path == "/volumes") {
        items.push_back(unattachedVolume());
    }
    const nlohmann::json page = {
        {key, items},
        {"meta", {{"pagination", {{"page", 1}, {"per_page", 50}, {"next_page", nullptr}}}}}};
    return {200, page.dump(), {}, nullptr};
}

TEST(GeneralBudgetTest, TheEstimateIsWhatAnHourOfPollsSends) {
    auto transport = std::make_shared<FakeTransport>();
    transport->setHandler(budgetAnswer);
    auto client = std::make_shared<fernhold::HetznerClient>(
        fernhold::HetznerAPI::cloud, "token", fernhold::TokenAccess::readOnly, transport);
    auto clock = std::make_shared<ManualClock>();
    ProjectPoller poller(QUuid::createUuid(), fernhold::TokenAccess::readOnly, client, nullptr,
                         clock);

    // Polls as often as every ten seconds: a read at a rhythm of its own comes at the first poll
    // after it is due, so the hour holds as many of each as it can.
    constexpr std::chrono::seconds every{10};
    int polls = 0;
    for (std::chrono::seconds t{0}; t < std::chrono::hours(1); t += every) {
        PollContext context;
        context.now = clock->now();
        context.alertSettings = fernhold::AlertSettings::defaults();
        ASSERT_TRUE(await(poller.refresh(context)));
        ASSERT_FALSE(poller.problem()) << poller.problem()->toStdString();
        ++polls;
        clock->advance(every);
    }
    ASSERT_EQ(polls, 360);

    std::map<std::string, int> byPath;
    for (const fernhold::HttpRequest& request : transport->requests()) {
        ++byPath[budgetPath(request.url)];
    }
    std::ostringstream sent;
    for (const auto& [path, count] : byPath) {
        sent << path << ": " << count << "\n";
    }
    const auto requests = static_cast<long long>(transport->requestCount());
    EXPECT_EQ(byPath["/servers"], polls) << sent.str();
    const QString text = generaltexts::budgetText(0, every.count());
    EXPECT_TRUE(text.contains(QStringLiteral("that is about %1 of").arg(requests)))
        << text.toStdString() << "\nsent in the hour:\n"
        << sent.str();
}

}  // namespace
}  // namespace corvane::testing
