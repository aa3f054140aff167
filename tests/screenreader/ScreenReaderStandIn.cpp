// What the screen-reader run (scripts/screen-reader) starts the application with: a project in
// the user's defaults and its token in the keyring, as the onboarding leaves them, the password
// asked for after sleep, as the General page's switch leaves it, and the provider's API on a
// loopback stand-in that serves that project's servers and takes their power actions, and knows
// the tokens of two more projects, which the walk adds.
// Usage: screen_reader_stand_in
// Run in the session the application will run in (HOME, XDG folders and session bus with an
// unlocked keyring). Prints "api=<base address>" once the project is stored and the stand-in
// listens, then serves until SIGTERM or SIGINT. Exits 1 when the project cannot be stored.

#include <QCoreApplication>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <exception>

#include "corvane/core/Keychain.h"
#include "corvane/core/Projects.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/platform/DefaultsStore.h"
#include "corvane/platform/SecretStore.h"
#include "support/LoopbackProvider.h"
#include "support/LoopbackServer.h"
#include "support/core/Fakes.h"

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
    // one with none, whose empty line lies far below their rows.
    fernhold::testing::LoopbackProvider provider{
        {{"alpha-token", 3}, {"beta-token", 40}, {"gamma-token", 0}}};
    fernhold::testing::LoopbackServer api{
        {fernhold::testing::LoopbackServer::Scheme::http},
        [&provider](httplib::Server& routes) { provider.install(routes); }};
    try {
        auto defaults =
            std::make_shared<corvane::JsonFileDefaults>(corvane::JsonFileDefaults::defaultPath());
        corvane::ProjectStore store(defaults, corvane::Keychain(corvane::makeSystemSecretStore()),
                                    nullptr);
        corvane::testing::resultOf(
            store.add("Alpha", "alpha-token", fernhold::TokenAccess::readWrite));
        corvane::SettingsStore settings(defaults);
        settings.modify([](corvane::AppSettings& value) { value.lockWithTouchID = true; });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "screen_reader_stand_in: the project was not stored: %s\n",
                     error.what());
        return 1;
    }
    std::printf("api=%s\n", api.url("/v1").c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
