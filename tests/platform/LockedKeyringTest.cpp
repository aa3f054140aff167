// A locked keyring, against the real Secret Service of scripts/test-session (skips elsewhere).
// This program locks the session's keyring and leaves it locked, so it has a program of its own.
#include "corvane/platform/SecretStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUuid>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

namespace corvane {
namespace {

bool lockDefaultCollection() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    call << QVariant::fromValue(QList<QDBusObjectPath>{
        QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/aliases/default"))});
    QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage;
}

TEST(LockedKeyring, IsUnavailableNotAbsentAndKeepsItsItems) {
    if (qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("1")) {
        CORVANE_SKIP_WITHOUT("needs the keyring of scripts/test-session");
    }
    auto store = makeSystemSecretStore();
    const std::string service = "app.corvane.test-token";
    const std::string account =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    const std::string never =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    store->save("kept", account, service);
    ASSERT_TRUE(lockDefaultCollection());

    SecretRead stored = store->read(account, service);
    EXPECT_EQ(stored.status, SecretRead::Status::unavailable) << stored.secret;
    EXPECT_FALSE(stored.error.empty());
    SecretRead missing = store->read(never, service);
    EXPECT_EQ(missing.status, SecretRead::Status::unavailable);
    try {
        store->save("new", account, service);
        ADD_FAILURE() << "a save into a locked keyring succeeded";
    } catch (const SecretStoreError& error) {
        EXPECT_TRUE(error.unavailable()) << error.what();
    }
    // The locked item cannot be deleted, and that is not reported as done: the keyring says why.
    try {
        store->remove(account, service);
        ADD_FAILURE() << "a removal from a locked keyring succeeded";
    } catch (const SecretStoreError& error) {
        EXPECT_TRUE(error.unavailable()) << error.what();
        EXPECT_STREQ(error.what(), "The keyring is locked or access to it was denied.");
    }
}

}  // namespace
}  // namespace corvane
