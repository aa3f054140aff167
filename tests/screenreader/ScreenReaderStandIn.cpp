// What the screen-reader run (scripts/screen-reader) starts the application with: a project in
// the user's defaults and its token in the keyring, as the onboarding leaves them, the password
// asked for after sleep, as the General page's switch leaves it, and the provider's API on a
// loopback stand-in that serves that project's servers and takes their power actions. Its rules
// make a traffic alert fire on every server but node-1, whose alerts are off: more alerts than the
// panel's headline shows, none of them naming the server the walk opens. node-4 is off. node-2 has
// an agent paired, which does not answer: its page shows the agent's card and the menu that removes
// it. node-1 has no agent link, but its agent waits on a free loopback port (KeyringAgent): it
// proves the pairing key the application makes as node-1's agent setup page opens, read from the
// same keyring at each request, so the walk pairs it by giving the page 127.0.0.1 and that port;
// once paired, it reports memory, a disk and two containers of a compose project, one of which
// exited with code 1, two volumes and Docker's disk usage, for the agent's tiles, its Docker tab
// and a container's page. It knows the tokens of two more projects, which the walk adds. The last
// of the second one's servers is named "R&D <b>bold</b> & co", a user's text with ampersands and
// markup, which no other step names; that project's figures change at every poll. Usage:
// screen_reader_stand_in Run in the session the application will run in (HOME, XDG folders and
// session bus with an unlocked keyring). Prints "agent-port=<node-1's agent's port>", then
// "api=<base address>" once the project is stored and both stand-ins listen, then serves until
// SIGTERM or SIGINT. Exits 1 when the project cannot be stored or the agent cannot listen.

#include <QCoreApplication>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <regex>
#include <string>

#include "corvane/core/AgentLink.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/Keychain.h"
#include "corvane/core/Project.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/SecretStore.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"
#include "support/core/Fakes.h"
#include "support/core/KeyringAgent.h"

namespace {

/// A metrics answer whose sample values ("13.5") are each `by` higher.
std::string movedFigures(const std::string& body, int by) {
    static const std::regex value(R"re("([0-9]+)\.5")re");
    std::string out;
    auto last = body.cbegin();
    for (std::sregex_iterator at(body.cbegin(), body.cend(), value), end; at != end; ++at) {
        out.append(last, (*at)[0].first);
        out += '"' + std::to_string(std::stoi((*at)[1].str()) + by) + ".5\"";
        last = (*at)[0].second;
    }
    out.append(last, body.cend());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Blocked before any thread starts, so that only the wait below takes them.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    QCoreApplication app(argc, argv);
    // The application's own name: its defaults file lies in that name's config folder.
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));

    // The walk adds two more projects: one with more servers than the panel shows at once, then
    // one with none, whose empty line lies far below their rows. Beta's sixty are more than a
    // screen reader takes at once without dropping some of what it would say (about fifty events).
    fernhold::testing::LoopbackProvider provider{
        {{"alpha-token", 4}, {"beta-token", 60}, {"gamma-token", 0}}};
    // Alpha's node-4, which no step needs running, is off: its page says so in words.
    provider.turnOff("alpha-token", 4);
    fernhold::testing::LoopbackServer api{
        {fernhold::testing::LoopbackServer::Scheme::http}, [&provider](httplib::Server& routes) {
            provider.install(routes);
            // Beta's last server (no other project has sixty) is given a name of a user's own
            // that must be heard whole, in every answer that names it.
            routes.set_post_routing_handler([](const httplib::Request& request,
                                               httplib::Response& answer) {
                // Beta's figures change at every poll, as a busy project's do: each poll starts by
                // reading the server list's first page, and the metrics read after it are moved
                // by that poll's number.
                static std::atomic<int> betaPolls{0};
                const std::size_t served = answer.body.size();
                if (request.get_header_value("Authorization") == "Bearer beta-token") {
                    if (request.path.ends_with("/servers") &&
                        (!request.has_param("page") || request.get_param_value("page") == "1")) {
                        ++betaPolls;
                    } else if (request.path.ends_with("/metrics")) {
                        answer.body = movedFigures(answer.body, 7 * (betaPolls.load() % 10));
                    }
                }
                static const std::string numbered = R"("name":"node-60")";
                static const std::string named = R"("name":"R&D <b>bold</b> & co")";
                for (auto at = answer.body.find(numbered); at != std::string::npos;
                     at = answer.body.find(numbered, at + named.size())) {
                    answer.body.replace(at, numbered.size(), named);
                }
                // The answer's length, if already set, follows its body.
                if (answer.body.size() != served && answer.has_header("Content-Length")) {
                    answer.headers.erase("Content-Length");
                    answer.set_header("Content-Length", std::to_string(answer.body.size()));
                }
            });
        }};
    std::unique_ptr<corvane::testing::KeyringAgent> agent;
    try {
        auto defaults =
            std::make_shared<corvane::JsonFileDefaults>(corvane::JsonFileDefaults::defaultPath());
        const std::shared_ptr<corvane::SecretStore> secrets = corvane::makeSystemSecretStore();
        corvane::ProjectStore store(defaults, corvane::Keychain(secrets), nullptr);
        const QUuid alpha = corvane::testing::resultOf(
            store.add("Alpha", "alpha-token", fernhold::TokenAccess::readWrite));
        corvane::SettingsStore settings(defaults);
        settings.modify([&alpha](corvane::AppSettings& value) {
            value.lockWithTouchID = true;
            for (fernhold::RuleConfig& rule : value.alerts.rules) {
                if (rule.kind == fernhold::RuleKind::trafficQuota) {
                    // Each server has used a little of its traffic, for as long as the run lasts.
                    rule.enabled = true;
                    rule.threshold = 0;
                } else if (rule.kind == fernhold::RuleKind::serverDown) {
                    // node-4, off, would raise one more alert a few polls in: the alerts the walk
                    // meets are the traffic alerts alone, however long it has run.
                    rule.enabled = false;
                }
            }
            value.serverAlerts[corvane::serverKey(alpha, 1)] =
                fernhold::ServerAlertOverride{fernhold::ServerAlertOverride::Mode::off, {}};
        });
        corvane::AgentLink paired;
        paired.endpoint = fernhold::AgentEndpoint{"203.0.113.2", 7311};
        paired.fingerprint = std::string(64, 'a');
        paired.version = "0.2.0";
        nlohmann::ordered_json links = nlohmann::ordered_json::object();
        links[corvane::AgentStore::serverKey(alpha, 2).toStdString()] = paired;
        defaults->setValue(corvane::AgentStore::linksKey, std::move(links));
        agent = std::make_unique<corvane::testing::KeyringAgent>(secrets, alpha, 1);
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "screen_reader_stand_in: the project or its agent was not set up: %s\n",
                     error.what());
        return 1;
    }
    std::printf("agent-port=%d\napi=%s\n", agent->port(), api.url("/v1").c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
