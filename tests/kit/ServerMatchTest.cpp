/*
 * Runs a word search over a small fixed fleet and checks which server numbers come back, and in
 * which order. A query goes through matchSearch, which hands ServerMatch::matches a freshly built
 * fleet, a project name and a lookup into matchChoices, then reduces the servers found to their
 * ids. The table of queries pins what counts as a word and which texts are searched. The last test
 * skips the search and checks the exact text built for one server.
 */
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corvane/kit/ServerMatch.h"

using corvane::ServerEnvironment;
using corvane::ServerMatch;

namespace {

// Type and location are the same for each server, so "cx22" or "nbg1" has to find the whole fleet.
// Country, descriptions and address are filled in as well, so that queries for them can show they
// are not searched.
fernhold::Server matchServer(std::int64_t id, std::string name,
                             std::map<std::string, std::string> labels = {}) {
    fernhold::Server s;
    s.id = id;
    s.name = std::move(name);
    s.serverType.name = "cx22";
    s.serverType.description = "CX22 shared";
    s.location.name = "nbg1";
    s.location.city = "Nuremberg";
    s.location.country = "DE";
    s.location.description = "Nuremberg DC Park 1";
    s.labels = std::move(labels);
    fernhold::PublicNet::Address v4;
    v4.ip = "203.0.113.77";
    s.publicNet.ipv4 = v4;
    return s;
}

// The fleet the search runs over, in list order.
std::vector<fernhold::Server> matchFleet() {
    return {
        matchServer(4711, "Web-1", {{"env", "prod"}}),
        matchServer(4712, "my-webserver", {{"role", "web"}}),
        matchServer(4713, "db-primary", {{"env", "prod"}}),
        matchServer(4714, "worker", {{"Environment", "staging"}}),
        matchServer(4715, "Grüße-box"),
        matchServer(4716, "api-gateway", {{"env", "production"}}),
    };
}

// Explicit environment matchChoices by server number; no entry means automatic.
std::map<std::int64_t, ServerEnvironment> matchChoices = {
    {4713, ServerEnvironment::none},
    {4715, ServerEnvironment::development},
    {4716, ServerEnvironment::staging},
};

std::vector<std::int64_t> matchSearch(const QString& query, const QString& project = "Shop") {
    auto found = ServerMatch::matches(
        matchFleet(), project,
        [](std::int64_t id) -> std::optional<ServerEnvironment> {
            auto it = matchChoices.find(id);
            // No entry and an entry of none differ: nullopt leaves the environment to the labels,
            // while none overrides them. That is why 4713, labelled prod, is not found by
            // "production".
            if (it == matchChoices.end()) {
                return std::nullopt;
            }
            return it->second;
        },
        query);
    std::vector<std::int64_t> ids;
    for (const auto& s : found) {
        ids.push_back(s.id);
    }
    return ids;
}

using MatchIds = std::vector<std::int64_t>;

// All words must be found in the same server, in whatever order: "prod web" finds 4711 because its
// name gives "web" and its label env=prod gives "production", which holds "prod". "de" finds 4715
// alone, through "development", although each server has the country DE.
TEST(ServerMatchTest, KeepsServersWhoseTextsHoldEveryWord) {
    struct Case {
        const char* query;
        MatchIds expected;
    };
    const MatchIds all = {4711, 4712, 4713, 4714, 4715, 4716};
    const Case cases[] = {
        {"", all},
        {"   ", all},
        {"web", {4711, 4712}},
        {"WEB", {4711, 4712}},
        {"  web  ", {4711, 4712}},
        {"web  server", {4712}},
        {"server web", {4712}},
        {"web db", {}},
        {"cx22", all},
        {"nbg1 nuremberg", all},
        {"shop", all},
        {"web-1", {4711}},
        {"b-1 cx", {4711}},  // substrings, no word boundaries
        {"web\t1", {}},      // only blanks separate words
        // Environments: from the labels unless chosen; an explicit none hides the label's.
        {"production", {4711}},
        {"prod web", {4711}},
        {"web prod", {4711}},
        {"staging", {4714, 4716}},
        {"development", {4715}},
        {"de", {4715}},
        // Not part of the search text.
        {"4711", {}},
        {"203.0.113", {}},
        {"unknown", {}},
        {"role", {}},
        {"shared", {}},
        {"park", {}},
        // Canonically equal texts match; diacritics count.
        {"GRÜSSE", {}},
        {"grüße", {4715}},
        {"gru\u0308", {4715}},
        {"grus", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchSearch(QString::fromUtf8(c.query)), c.expected) << '"' << c.query << '"';
    }
}

TEST(ServerMatchTest, TheProjectNameMatchesEveryServerOfThatProject) {
    EXPECT_EQ(matchSearch("billing", "Billing API").size(), matchFleet().size());
    EXPECT_TRUE(matchSearch("billing", "Shop").empty());
}

// The whole string is compared, so this also fixes the order of the parts and their lower case.
TEST(ServerMatchTest, NoEnvironmentLeavesABlankAtTheEnd) {
    fernhold::Server plain = matchServer(2, "b");
    // No environment leaves the text ending in a blank.
    EXPECT_EQ(ServerMatch::searchText(plain, "Shop", ServerEnvironment::none),
              "b cx22 nbg1 nuremberg shop ");
    EXPECT_EQ(ServerMatch::searchText(plain, "Shop", ServerEnvironment::development),
              "b cx22 nbg1 nuremberg shop development");
}

}  // namespace
