// The project store over the real defaults file and the real keyring of scripts/test-session
// (skips elsewhere): projects and their tokens survive a restart and a damaged element.
#include "corvane/core/Projects.h"

#include <QDir>
#include <QRegularExpression>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include <gtest/gtest.h>

#include "support/EnvironmentSkip.h"

#include "corvane/core/SettingsStore.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

using testing::resultOf;

TEST(ProjectStoreOnDisk, ProjectsAndTokensSurviveARestartAndADamagedElement) {
    if (qEnvironmentVariable("CORVANE_TEST_KEYRING") != QStringLiteral("1")) {
        CORVANE_SKIP_WITHOUT("needs the keyring of scripts/test-session");
    }
    // The defaults file lives in a temporary folder and goes with it, but the tokens go to the
    // session's keyring and outlast the test unless they are removed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    Keychain keychain(makeSystemSecretStore());
    auto loginItem = std::make_shared<testing::FakeLoginItem>();

    QUuid shop;
    QUuid blog;
    {
        // Each block builds its own store and defaults object over the same path and drops them at
        // the end, so the next block knows just what reached the disk and the keyring. That is
        // what stands in for a restart.
        ProjectStore store(std::make_shared<JsonFileDefaults>(path), keychain, loginItem);
        shop = resultOf(store.add("Shop", "shop-token", fernhold::TokenAccess::readWrite));
        blog = resultOf(store.add("Blog", "blog-token", fernhold::TokenAccess::readOnly));
        // Replaces both the token and its access, so the reopened store must show readOnly for
        // Shop although it was added as readWrite.
        resultOf(store.replaceToken(shop, "shop-token-2", fernhold::TokenAccess::readOnly));
    }
    {
        ProjectStore store(std::make_shared<JsonFileDefaults>(path), keychain, loginItem);
        ASSERT_EQ(store.projects().size(), 2u);
        // Blog was added last, and the selection is expected to follow it and to survive the
        // reopening.
        EXPECT_EQ(store.selectedID(), blog);
        EXPECT_EQ(store.projects()[0].access, fernhold::TokenAccess::readOnly);
        EXPECT_EQ(keychain.read(uuidText(shop), Keychain::cloudTokenService).secret,
                  "shop-token-2");
        EXPECT_EQ(keychain.read(uuidText(blog), Keychain::cloudTokenService).secret, "blog-token");
    }

    // Damage the first element on disk: the other project still reads, with its token.
    {
        JsonFileDefaults defaults(path);
        // This is a copy of the stored list, so the change reaches the file through setValue
        // below. Text in place of the number in addedAt makes Shop unreadable while its id and the
        // rest of the element stay intact.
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
        // Removing the remaining project changes the list and so saves it, at a moment when the
        // file still holds the element that could not be read. The token must go with the project,
        // which the next check confirms.
        EXPECT_NO_THROW(resultOf(store.remove(blog)));
        EXPECT_EQ(keychain.read(uuidText(blog), Keychain::cloudTokenService).status,
                  SecretRead::Status::absent);
    }
    // The damaged document was kept beside the defaults file before the save replaced it.
    const QStringList kept =
        QDir(dir.path())
            .entryList({QStringLiteral("defaults.projects.unreadable-*.json")}, QDir::Files);
    // The middle of the file name varies, hence the pattern; exactly one copy is expected, however
    // many times the list was read.
    ASSERT_EQ(kept.size(), 1);
    QFile file(dir.filePath(kept[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto document = nlohmann::ordered_json::parse(file.readAll().toStdString());
    // The copy holds the project list itself with both elements, including the Shop entry that the
    // store had left out, so its id can still be recovered.
    ASSERT_EQ(document.size(), 2u);
    EXPECT_EQ(document[0]["id"], uuidText(shop));
    // Shop was never removed through a store, so its token is still in the keyring and has to be
    // deleted here.
    EXPECT_NO_THROW(keychain.remove(uuidText(shop), Keychain::cloudTokenService));
}

// Every number of a stored file replaced in turn by one that no double holds: the file still
// reads, and the bad number costs at most the one project that holds it.
TEST(ProjectStoreOnDisk, OneOutOfRangeNumberNeverEmptiesTheProjectList) {
    const std::string text = R"({
  "projects": [
    {"id": "6F9619FF-8B86-D011-B42D-00C04FC964FF", "name": "Shop", "addedAt": 700000000.5,
     "budget": 250, "sshUser": "root"},
    {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "Blog", "addedAt": 700000100,
     "budget": 12.5}
  ],
  "settings": {"pollInterval": 120, "showsCosts": false,
               "alerts": {"rules": [{"kind": "cpu", "enabled": true, "threshold": 90,
                                     "duration": 300, "delivery": "push"}], "clearAfter": 2},
               "serverPrices": {"6F9619FF-8B86-D011-B42D-00C04FC964FF:7": 19.5}},
  "showsAllProjects": true,
  "lastUpdateCheck": 1700000000
})";
    // Matches a bare number after a colon and a space, up to a comma, a brace or a line end. The
    // look-around parts are not captured, so the replacement leaves the punctuation alone, and
    // 12.5 is taken whole rather than as 12. The 7 inside the serverPrices key has no space before
    // it and is passed over, as are the quoted ids.
    static const QRegularExpression number(QStringLiteral("(?<=: )\\d+(\\.\\d+)?(?=[,}\\n])"));
    const QString original = QString::fromStdString(text);
    int variants = 0;
    for (auto it = number.globalMatch(original); it.hasNext();) {
        const auto match = it.next();
        // The largest double is about 1.8e308, so all three spellings overflow, one of them
        // towards minus infinity.
        for (const char* huge : {"1e400", "-1e999", "1E+309"}) {
            // Starting from the original each time keeps the match offsets valid and leaves
            // exactly one bad number in the file.
            QString damaged = original;
            damaged.replace(match.capturedStart(), match.capturedLength(), QLatin1String(huge));
            SCOPED_TRACE(damaged.mid(match.capturedStart() - 30, 50).toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("defaults.json"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged.toUtf8());
            file.close();

            auto defaults = std::make_shared<JsonFileDefaults>(path);
            // Secrets stay in memory here, so this test needs no keyring and runs outside
            // scripts/test-session too.
            ProjectStore store(defaults, Keychain(std::make_shared<testing::MemorySecretStore>()),
                               std::make_shared<testing::FakeLoginItem>());
            // One project may be lost, for instance when its own addedAt is the bad number, but
            // the other must remain.
            EXPECT_GE(store.projects().size(), 1u);
            EXPECT_EQ(defaults->value("showsAllProjects"), true);
            SettingsStore settings(defaults);
            EXPECT_FALSE(settings.value().showsCosts);
            // Matters most when pollInterval is the number replaced: an infinite interval must not
            // get through to the settings.
            EXPECT_TRUE(std::isfinite(settings.value().pollInterval));
            for (const Project& project : store.projects()) {
                // A bad budget may be dropped, but must not turn into zero or a negative amount,
                // as -1e999 could.
                EXPECT_TRUE(!project.budget || *project.budget > fernhold::Decimal(0));
            }
            ++variants;
        }
    }
    // The text has ten matching numbers: four in the projects, five in the settings and
    // lastUpdateCheck. With three replacements each that makes 30 variants, so a pattern that
    // stops matching some of them fails here instead of quietly testing less.
    EXPECT_EQ(variants, 3 * 10);
}

}  // namespace
}  // namespace corvane
