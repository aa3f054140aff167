/*
 * Pins how Keychain turns an account and a service into items of a secret store, and how it
 * reports a store it cannot use. Both tests share an in-memory store with the Keychain, so they
 * can inspect the items it wrote and flip the failure flags between calls. Reading reports trouble
 * in a status, while saving and removing throw Keychain::Failure.
 */
#include "corvane/core/Keychain.h"

#include <gtest/gtest.h>

#include "corvane/core/Projects.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::MemorySecretStore;

TEST(Keychain, ItemsAreAddressedByTheTwoServicesAndTheirAccounts) {
    auto secrets = std::make_shared<MemorySecretStore>();
    Keychain keychain(secrets);
    // The id is parsed from lower case, but the accounts expected below are in upper case, the
    // form uuidText and serverKey write.
    const QUuid project = *parseUuid("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    const std::string key = serverKey(project, 42);

    keychain.save("token", uuidText(project), Keychain::cloudTokenService);
    keychain.save("current", key, Keychain::agentKeyService);
    keychain.save("rotating", Keychain::pendingKeyAccount(key), Keychain::agentKeyService);

    using Item = std::pair<std::string, std::string>;
    EXPECT_EQ(
        secrets->items,
        (std::map<Item, std::string>{
            {{"app.corvane.cloud-token", "6F9619FF-8B86-D011-B42D-00C04FC964FF"}, "token"},
            {{"app.corvane.agent-key", "6F9619FF-8B86-D011-B42D-00C04FC964FF:42"}, "current"},
            {{"app.corvane.agent-key", "6F9619FF-8B86-D011-B42D-00C04FC964FF:42:next"}, "rotating"},
        }));

    // The same account under the other service is another item.
    EXPECT_EQ(keychain.read(uuidText(project), Keychain::agentKeyService).status,
              SecretRead::Status::absent);
    // Removing the current key must leave the pending one, whose account differs just by the
    // ":next" suffix.
    EXPECT_NO_THROW(keychain.remove(key, Keychain::agentKeyService));
    EXPECT_EQ(keychain.read(Keychain::pendingKeyAccount(key), Keychain::agentKeyService).secret,
              "rotating");
}

TEST(Keychain, ALockedKeyringIsNeverAMissingItem) {
    auto secrets = std::make_shared<MemorySecretStore>();
    Keychain keychain(secrets);
    keychain.save("token", "account", Keychain::cloudTokenService);
    // The item is saved before the store locks, so an answer of "absent" would be wrong here.
    secrets->unavailable = true;

    const SecretRead read = keychain.read("account", Keychain::cloudTokenService);
    EXPECT_EQ(read.status, SecretRead::Status::unavailable);
    EXPECT_FALSE(read.error.empty());
    try {
        keychain.remove("account", Keychain::cloudTokenService);
        ADD_FAILURE() << "the removal succeeded";
    } catch (const Keychain::Failure& failure) {
        EXPECT_STREQ(failure.what(), "The keyring is locked.");
        EXPECT_TRUE(failure.unavailable());
    }

    struct Row {
        bool unavailable;
        bool failSaves;
    };
    // The two rows tell the failures apart: a locked store sets unavailable(), a save that fails
    // for another reason does not.
    for (const Row row : {Row{true, false}, Row{false, true}}) {
        secrets->unavailable = row.unavailable;
        secrets->failSaves = row.failSaves;
        try {
            keychain.save("other", "account", Keychain::cloudTokenService);
            ADD_FAILURE() << "the save succeeded";
        } catch (const Keychain::Failure& failure) {
            EXPECT_EQ(failure.unavailable(), row.unavailable) << failure.what();
        }
    }
    // The secret must still be "token": neither failed save may have replaced it with "other".
    secrets->unavailable = false;
    EXPECT_EQ(keychain.read("account", Keychain::cloudTokenService).secret, "token");
}

}  // namespace
}  // namespace corvane
