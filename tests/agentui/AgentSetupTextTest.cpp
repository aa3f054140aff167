// What the agent setup page derives: port, host, offered addresses, firewall advice, console
// address, the paired line, and the store's update rule.

#include <gtest/gtest.h>

#include <memory>

#include "corvane/CorvaneConfig.h"
#include "corvane/agentui/AgentSetupText.h"
#include "corvane/core/AgentStore.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/Fakes.h"

namespace corvane::testing {
namespace {

// Sets only the parts asked for and leaves the others at their defaults, so a test can describe a
// server that lacks any mix of addresses. The IPv6 entry is a whole /64 network, not a host, and
// must be turned into one before anything can be reached there.
fernhold::Server setupTextServer(bool ipv4, bool ipv6, bool privateNet) {
    fernhold::Server server;
    server.id = 42;
    server.name = "web-1";
    if (ipv4) {
        server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "203.0.113.7", false};
    }
    if (ipv6) {
        server.publicNet.ipv6 = fernhold::PublicNet::Address{2, "2001:db8::/64", false};
    }
    if (privateNet) {
        server.privateNet =
            std::vector<fernhold::Server::PrivateAddress>{{7, "10.0.0.2"}, {8, "10.1.0.2"}};
    }
    return server;
}

// Text that isn't a usable port gives 7311 instead of an error. An ASCII plus and digits are read
// and the result must lie in 1 to 65535, so "+22" gives 22, while "0", "65536" and "-22" fall
// back. Blanks are not trimmed: " 22" falls back too.
TEST(AgentSetupTextTest, PortNumberReadsOnlyASignAndDigitsInRange) {
    struct Case {
        QString text;
        std::int64_t port;
    };
    for (const Case& c : {
             // The long numbers probe the 64-bit edges: 12345678901234567890 is above the largest
             // std::int64_t, 9223372036854775807, so it must neither wrap nor be cut down to
             // something that looks like a port.
             Case{"", 7311}, Case{"0", 7311}, Case{"65536", 7311}, Case{"abc", 7311},
             Case{" 22", 7311}, Case{"22 ", 7311}, Case{"12345678901234567890", 7311},
             Case{"-9223372036854775808", 7311}, Case{"9223372036854775807", 7311},
             Case{"-22", 7311}, Case{"+", 7311}, Case{"2.2", 7311}, Case{"+22", 22},
             Case{"65535", 65535}, Case{"1", 1}, Case{"007311", 7311}, Case{"9000", 9000},
             Case{"\u0662\u0662", 7311},  // Arabic-Indic digits are not ASCII digits
         }) {
        EXPECT_EQ(AgentSetupText::portNumber(c.text), c.port) << c.text.toStdString();
    }
}

// The typed text counts only for the custom kind: with no IPv4 address, "x" still gives an empty
// host. An empty result means that there is no address of the chosen kind.
TEST(AgentSetupTextTest, HostPerAddressKind) {
    // Case holds its server by reference, so both servers are named locals that outlive the loop.
    const fernhold::Server full = setupTextServer(true, true, true);
    const fernhold::Server bare = setupTextServer(false, false, false);
    struct Case {
        const char* name;
        const fernhold::Server& server;
        AgentAddress address;
        QString custom;
        QString host;
    };
    for (const Case& c : {
             Case{"IPv4", full, AgentAddress::publicIPv4, "", "203.0.113.7"},
             Case{"IPv6 network to first host", full, AgentAddress::publicIPv6, "", "2001:db8::1"},
             Case{"first private attachment", full, AgentAddress::privateNetwork, "", "10.0.0.2"},
             Case{"custom trimmed of blanks", full, AgentAddress::custom, " \t100.64.1.2 \t",
                  "100.64.1.2"},
             Case{"custom keeps line breaks", full, AgentAddress::custom, " a\n", "a\n"},
             Case{"missing IPv4", bare, AgentAddress::publicIPv4, "x", ""},
             Case{"missing IPv6", bare, AgentAddress::publicIPv6, "", ""},
             Case{"missing private network", bare, AgentAddress::privateNetwork, "", ""},
             Case{"blank custom", bare, AgentAddress::custom, "  ", ""},
         }) {
        EXPECT_EQ(AgentSetupText::host(c.server, c.address, c.custom), c.host) << c.name;
    }
    // A /64 network loses its suffix and gains a 1, so "2001:db8:1::/64" becomes "2001:db8:1::1".
    // The /56 network comes back unchanged, suffix included.
    EXPECT_EQ(AgentSetupText::firstHost("2001:db8:1::/64"), "2001:db8:1::1");
    EXPECT_EQ(AgentSetupText::firstHost("2001:db8:1::/56"), "2001:db8:1::/56");
}

// The vectors are compared element by element, so the order is checked as well as the content:
// IPv4, IPv6, private network, then custom, which stays even when the server has no address.
TEST(AgentSetupTextTest, AddressesOfferWhatTheServerHasAndAlwaysOther) {
    using A = AgentAddress;
    struct Case {
        const char* name;
        fernhold::Server server;
        std::vector<A> offered;
    };
    // A private network list that is set but empty must count the same as one never set, or the
    // page would offer an address with no host behind it.
    fernhold::Server emptyPrivate = setupTextServer(false, false, false);
    emptyPrivate.privateNet = std::vector<fernhold::Server::PrivateAddress>{};
    for (const Case& c : {
             Case{"all",
                  setupTextServer(true, true, true),
                  {A::publicIPv4, A::publicIPv6, A::privateNetwork, A::custom}},
             Case{"private only",
                  setupTextServer(false, false, true),
                  {A::privateNetwork, A::custom}},
             Case{"IPv6 only", setupTextServer(false, true, false), {A::publicIPv6, A::custom}},
             Case{"nothing", setupTextServer(false, false, false), {A::custom}},
             Case{"no attachments", emptyPrivate, {A::custom}},
         }) {
        EXPECT_EQ(AgentSetupText::addresses(c.server), c.offered) << c.name;
    }
    QStringList labels;
    for (A a : AgentSetupText::addresses(setupTextServer(false, false, true))) {
        labels.append(AgentSetupText::label(a));
    }
    EXPECT_EQ(labels, QStringList({"Private network", "Other address"}));
}

// Without a link the port passed in is named. With one, the link's own place wins and the 9000
// passed beside it is ignored.
TEST(AgentSetupTextTest, PlaceNamesTheLinkOrThePort) {
    EXPECT_EQ(AgentSetupText::place(std::nullopt, 7311), "port 7311");
    AgentLink link;
    link.endpoint.host = "203.0.113.7";
    link.endpoint.port = 7311;
    EXPECT_EQ(AgentSetupText::place(link, 9000), link.place());
}

TEST(AgentSetupTextTest, FirewallNamesAndAdvice) {
    fernhold::Server server = setupTextServer(true, false, false);
    EXPECT_TRUE(AgentSetupText::firewallNames(server, {{10, "web-fw"}}).isEmpty());
    // One entry for each way a name is found: 10 is in the project's list and gives "web-fw", the
    // entry without an id is dropped, and 42 is not in the list and gives "#42". Its "pending"
    // status does not leave it out.
    server.publicNet.firewalls = std::vector<fernhold::PublicNet::FirewallRef>{
        {10, "applied"}, {std::nullopt, "applied"}, {42, "pending"}};
    const QStringList names = AgentSetupText::firewallNames(server, {{10, "web-fw"}});
    EXPECT_EQ(names, QStringList({"web-fw", "#42"}));

    struct Case {
        const char* name;
        AgentAddress address;
        QStringList names;
        AgentSetupText::FirewallAdvice advice;
    };
    // Port 9000 differs from the usual 7311, which shows that the texts use the port passed in.
    // Firewall names matter only for public addresses: the private case passes them and its text
    // mentions none. Private and custom addresses share that text and have no button or note, but
    // their commands differ, one limiting by source range and the other by interface.
    for (const Case& c : {
             Case{"public with firewalls",
                  AgentAddress::publicIPv4,
                  names,
                  {"This server uses the firewall web-fw, #42. In the Hetzner Console, add an "
                   "inbound rule: TCP, port 9000. If your computer has a fixed IP address, set it "
                   "as the source.",
                   "Open firewall in the Console",
                   "If ufw is active on the server, also run:", "sudo ufw allow 9000/tcp"}},
             Case{"public without firewall",
                  AgentAddress::publicIPv6,
                  {},
                  {"This server has no Hetzner Cloud Firewall, so the port is open to the "
                   "internet once the agent runs. To limit who can reach it, add a firewall with "
                   "an inbound rule for TCP port 9000.",
                   "Open firewalls in the Console",
                   "If ufw is active on the server, also run:", "sudo ufw allow 9000/tcp"}},
             Case{"private network",
                  AgentAddress::privateNetwork,
                  names,
                  {"No public firewall rule is needed. If ufw is active on the server, allow the "
                   "port on the private interface:",
                   "", "", "sudo ufw allow from 10.0.0.0/8 to any port 9000 proto tcp"}},
             Case{"custom",
                  AgentAddress::custom,
                  {},
                  {"No public firewall rule is needed. If ufw is active on the server, allow the "
                   "port on the private interface:",
                   "", "", "sudo ufw allow in on tailscale0 to any port 9000 proto tcp"}},
         }) {
        // Compared field by field, so a failure shows which part of the advice is off.
        const auto advice = AgentSetupText::firewall(c.address, c.names, 9000);
        EXPECT_EQ(advice.text, c.advice.text) << c.name;
        EXPECT_EQ(advice.button, c.advice.button) << c.name;
        EXPECT_EQ(advice.ufwNote, c.advice.ufwNote) << c.name;
        EXPECT_EQ(advice.command, c.advice.command) << c.name;
    }
}

// Without a console number the address stops at the project list, since the firewalls page has
// that number in its path.
TEST(AgentSetupTextTest, FirewallsURLWithAndWithoutConsoleNumber) {
    const QString base = QString::fromUtf8(config::consoleBase);
    Project project;
    EXPECT_EQ(AgentSetupText::firewallsURL(project), QUrl(base + "/projects"));
    project.consoleID = "123456";
    EXPECT_EQ(AgentSetupText::firewallsURL(project), QUrl(base + "/projects/123456/firewalls"));
}

TEST(AgentSetupTextTest, PairedDetailJoinsTheKnownParts) {
    // A fixed present keeps the report's age the same on every run: 75 seconds before it reads as
    // "1 min ago".
    const fernhold::Instant now{std::chrono::seconds(1'800'000'000)};
    AgentLink link;
    link.version = "0.1.1";
    // Noon UTC stays on January 5 in any time zone less than twelve hours away, so the expected
    // date does not hang on the machine's zone.
    link.pairedAt = fernhold::Instant{std::chrono::seconds(1'736'078'400)};  // 2025-01-05 12:00
    AgentState state;
    state.seen = now - std::chrono::seconds(75);
    EXPECT_EQ(AgentSetupText::pairedDetail(link, state, now),
              "Agent 0.1.1 \u00B7 last report 1 min ago \u00B7 paired Jan 5, 2025");
    // Unknown parts vanish together with their separators: a link without version or pairing time
    // leaves just the report, and nothing known gives an empty line.
    EXPECT_EQ(AgentSetupText::pairedDetail(AgentLink{}, state, now), "last report 1 min ago");
    EXPECT_EQ(AgentSetupText::pairedDetail(AgentLink{}, AgentState{}, now), "");
    EXPECT_EQ(AgentSetupText::pairedDetail(std::nullopt, std::nullopt, now), "");
}

// An update is offered only when the stored version is known and older than the latest, 0.1.1. The
// same version, a later one, the two-part "0.2" and a missing version all give false.
TEST(AgentSetupTextTest, UpdateOfferedOnlyForOlderVersions) {
    // Shared with every store built below, so a link written here reaches the next store.
    auto defaults = std::make_shared<MemoryDefaults>();
    AgentStore agents{defaults, std::make_shared<MemoryDataFolder>(),
                      std::make_shared<MemorySecretStore>(), std::make_shared<FakeAgentClient>(),
                      std::make_shared<ManualClock>()};
    const QUuid project = QUuid::createUuid();
    struct Case {
        std::optional<std::string> version;
        bool update;
    };
    std::int64_t server = 1;
    for (const Case& c : {Case{"0.1.0", true}, Case{"0.0.9", true}, Case{"0.1.1", false},
                          Case{"0.1.10", false}, Case{"0.2", false}, Case{std::nullopt, false}}) {
        AgentLink link;
        link.endpoint.host = "203.0.113.7";
        link.endpoint.port = 7311;
        link.fingerprint = std::string(64, 'a');
        link.version = c.version;
        nlohmann::ordered_json stored = nlohmann::ordered_json::object();
        stored[AgentStore::serverKey(project, server).toStdString()] = link;
        // Written before the store is built, as AgentSetupWorld::seed does, so that the new store
        // finds the link. Each pass replaces the whole object, leaving just the current case's
        // link.
        defaults->values[AgentStore::linksKey] = stored;
        AgentStore reading{defaults, std::make_shared<MemoryDataFolder>(),
                           std::make_shared<MemorySecretStore>(),
                           std::make_shared<FakeAgentClient>(), std::make_shared<ManualClock>()};
        EXPECT_EQ(reading.needsUpdate(project, server), c.update) << c.version.value_or("none");
        ++server;
    }
    // The loop used servers 1 to 6, so 99 has no link at all, and that offers no update either.
    EXPECT_FALSE(agents.needsUpdate(project, 99));
    // The version is converted with its explicit size, so nothing relies on a terminating null.
    EXPECT_EQ(AgentSetupText::updateText(
                  QString::fromUtf8(AgentStore::latestVersion.data(),
                                    static_cast<qsizetype>(AgentStore::latestVersion.size()))),
              "Agent 0.1.1 is available. Run this on the server to update. It keeps the key and "
              "settings.");
    // The leading space is part of the expected command. Shells set to ignore such lines keep it
    // out of their history.
    EXPECT_EQ(
        AgentStore::updateCommand(),
        QStringLiteral(" curl -fsSL ") + QString::fromUtf8(config::agentInstallUrl) + " | sudo sh");
}

}  // namespace
}  // namespace corvane::testing
