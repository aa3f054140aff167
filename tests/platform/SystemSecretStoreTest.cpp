// Runs against the real Secret Service. scripts/test-session provides a private D-Bus session with
// an unlocked gnome-keyring and sets CORVANE_TEST_KEYRING=1; elsewhere these tests skip.
#include "corvane/platform/SecretStore.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

namespace corvane {
namespace {

QVariant property(const QString& path, const QString& interface, const QString& name) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << interface << name;
    QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

/// The object paths of the keyring's items whose attributes hold both texts, asked of the Secret
/// Service directly. An item replaced in place keeps its path; a deleted and re-added one does not.
QStringList itemsNaming(const std::string& account, const std::string& service) {
    QList<QDBusObjectPath> items;
    property(QStringLiteral("/org/freedesktop/secrets/aliases/default"),
             QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Items"))
            .value<QDBusArgument>() >>
        items;
    QStringList paths;
    for (const auto& item : items) {
        QMap<QString, QString> attributes;
        property(item.path(), QStringLiteral("org.freedesktop.Secret.Item"),
                 QStringLiteral("Attributes"))
                .value<QDBusArgument>() >>
            attributes;
        const auto values = attributes.values();
        if (values.contains(QString::fromStdString(account)) &&
            values.contains(QString::fromStdString(service))) {
            paths.append(item.path());
        }
    }
    return paths;
}

class SystemSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("1")) {
            CORVANE_SKIP_WITHOUT("needs the keyring of scripts/test-session");
        }
        store = makeSystemSecretStore();
        // A fresh account per test, so nothing left by an earlier run can answer.
        account = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    }

    std::shared_ptr<SecretStore> store;
    std::string account;
    const std::string service = "app.corvane.test-token";
    const std::string otherService = "app.corvane.test-key";
};

TEST_F(SystemSecretStoreTest, SavesReadsOverwritesAndDeletes) {
    EXPECT_EQ(store->read(account, service).status, SecretRead::Status::absent);

    store->save("first-token", account, service);
    SecretRead first = store->read(account, service);
    ASSERT_EQ(first.status, SecretRead::Status::found) << first.error;
    EXPECT_EQ(first.secret, "first-token");
    const QStringList itemBefore = itemsNaming(account, service);
    ASSERT_EQ(itemBefore.size(), 1);

    // A second save replaces the item in place: the same single item, holding the second text.
    store->save("second tökén ✓", account, service);
    SecretRead second = store->read(account, service);
    ASSERT_EQ(second.status, SecretRead::Status::found) << second.error;
    EXPECT_EQ(second.secret, "second tökén ✓");
    EXPECT_EQ(itemsNaming(account, service), itemBefore);

    // The same account under another service is another item.
    EXPECT_EQ(store->read(account, otherService).status, SecretRead::Status::absent);
    store->save("key", account, otherService);
    EXPECT_EQ(store->read(account, service).secret, "second tökén ✓");

    EXPECT_NO_THROW(store->remove(account, service));
    EXPECT_EQ(store->read(account, service).status, SecretRead::Status::absent);
    EXPECT_EQ(store->read(account, otherService).secret, "key");
    // Deleting what is not there is no failure.
    EXPECT_NO_THROW(store->remove(account, service));
    EXPECT_NO_THROW(store->remove(account, otherService));
}

TEST_F(SystemSecretStoreTest, EmptySecretReadsBackEmpty) {
    store->save("", account, service);
    SecretRead read = store->read(account, service);
    EXPECT_EQ(read.status, SecretRead::Status::found) << read.error;
    EXPECT_EQ(read.secret, "");
    EXPECT_NO_THROW(store->remove(account, service));
}

TEST_F(SystemSecretStoreTest, AnswersCallsFromOtherThreads) {
    // The keyring's own thread serves callers on any thread, here the pool's and the main one.
    auto saved = QtConcurrent::run([this] {
        store->save("from a worker", account, service);
        return store->read(account, service).secret;
    });
    saved.waitForFinished();
    EXPECT_EQ(saved.result(), "from a worker");
    EXPECT_EQ(store->read(account, service).secret, "from a worker");
    EXPECT_NO_THROW(store->remove(account, service));
}

}  // namespace
}  // namespace corvane
