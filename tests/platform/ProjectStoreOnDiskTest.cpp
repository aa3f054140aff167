// The project store over the real defaults file and the real keyring of scripts/test-session
// (skips elsewhere): projects and their tokens survive a restart and a damaged element.
#include "corvane/core/Projects.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::resultOf;

TEST(ProjectStoreOnDisk, ProjectsAndTokensSurviveARestartAndADamagedElement) {
    if (qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("1")) {
        CORVANE_SKIP_WITHOUT("needs the keyring of scripts/test-session");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    Keychain keychain(makeSystemSecretStore());
    auto loginItem = std::make_shared<testing::FakeLoginItem>();

    QUuid shop;
    QUuid blog;
    {
        ProjectStore store(std::make_shared<JsonFileDefaults>(path), keychain, loginItem);
        shop = resultOf(store.add("Shop", "shop-token", fernhold::TokenAccess::readWrite));
        blog = resultOf(store.add("Blog", "blog-token", fernhold::TokenAccess::readOnly));
        resultOf(store.replaceToken(shop, "shop-token-2", fernhold::TokenAccess::readOnly));
    }
    {
        ProjectStore store(std::make_shared<JsonFileDefaults>(path), keychain, loginItem);
        ASSERT_EQ(store.projects().size(), 2u);
        EXPECT_EQ(store.selectedID(), blog);
        EXPECT_EQ(store.projects()[0].access, fernhold::TokenAccess::readOnly);
        EXPECT_EQ(keychain.read(uuidText(shop), Keychain::cloudTokenService).secret,
                  "shop-token-2");
        EXPECT_EQ(keychain.read(uuidText(blog), Keychain::cloudTokenService).secret, "blog-token");
    }

    // Damage the first element on disk: the other project still reads, with its token.
    {
        JsonFileDefaults defaults(path);
        auto projects = *defaults.value("projects");
        projects[0]["addedAt"] = "yesterday";
        defaults.setValue("projects", projects);
    }
    {
        auto defaults = std::make_shared<JsonFileDefaults>(path);
        ProjectStore store(defaults, keychain, loginItem);
        ASSERT_EQ(store.projects().size(), 1u);
        EXPECT_EQ(store.projects()[0].id, blog);
        EXPECT_EQ(keychain.read(uuidText(blog), Keychain::cloudTokenService).secret, "blog-token");
        EXPECT_TRUE(resultOf(store.remove(blog)));
        EXPECT_EQ(keychain.read(uuidText(blog), Keychain::cloudTokenService).status,
                  SecretRead::Status::absent);
    }
    // The damaged document was kept beside the defaults file before the save replaced it.
    const QStringList kept =
        QDir(dir.path())
            .entryList({QStringLiteral("defaults.projects.unreadable-*.json")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile file(dir.filePath(kept[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = nlohmann::ordered_json::parse(file.readAll().toStdString());
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["id"], uuidText(shop));
    EXPECT_TRUE(keychain.remove(uuidText(shop), Keychain::cloudTokenService));
}

}  // namespace
}  // namespace corvane
