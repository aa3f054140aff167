// Saves one secret through the system keyring in a process of its own, so that a test can start
// it with the variables of another desktop session: the keyring's store is chosen once per
// process, at its first job.
// Usage: keyring_probe SERVICE ACCOUNT SECRET
// Prints "saved" or "failed <why>", then the line "KDE_SESSION_VERSION=<value>" ("unset" when
// the variable is not set) as the process sees it after the job.

#include <QCoreApplication>

#include <cstdio>
#include <string>

#include "corvane/platform/SecretStore.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: keyring_probe SERVICE ACCOUNT SECRET\n");
        return 2;
    }
    auto store = corvane::makeSystemSecretStore();
    try {
        store->save(argv[3], argv[2], argv[1]);
        std::printf("saved\n");
    } catch (const corvane::SecretStoreError& error) {
        std::printf("failed %s\n", error.what());
    }
    const QByteArray version = qEnvironmentVariableIsSet("KDE_SESSION_VERSION")
                                   ? qgetenv("KDE_SESSION_VERSION")
                                   : QByteArray("unset");
    std::printf("KDE_SESSION_VERSION=%s\n", version.constData());
    return 0;
}
