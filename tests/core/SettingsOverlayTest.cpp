/*
 * Exercises a settings store whose values in effect can be covered by a temporary overlay while
 * the saved record keeps the user's own. The fixture works on in-memory defaults and counts writes
 * to the "settings" key. Edits made under an overlay must be split: fields equal to the overlaid
 * value stay temporary, and fields the user really changed are saved. A last test uses real files
 * and a killed child process to show that nothing has to be cleaned up on exit.
 */
#include "corvane/core/SettingsStore.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "corvane/platform/DefaultsStore.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

/// A store over in-memory defaults that hold a user's own readout and list choice.
class SettingsOverlayTest : public ::testing::Test {
protected:
    // The record is put straight into the map before the store is built, so the store starts from
    // these values and the write count for "settings" is still 0 when a test begins.
    SettingsOverlayTest() {
        AppSettings user;
        user.readout = MenuBarReadout::cost;
        user.compactList = false;
        defaults->values["settings"] = user.toJson();
        store = std::make_unique<SettingsStore>(defaults);
        userSettings = user;
    }
    // Uses at(), which throws if the key is missing and so does not create an empty record by
    // accident.
    const nlohmann::ordered_json& saved() { return defaults->values.at("settings"); }

    std::shared_ptr<testing::MemoryDefaults> defaults = std::make_shared<testing::MemoryDefaults>();
    std::unique_ptr<SettingsStore> store;
    AppSettings userSettings;
};

TEST_F(SettingsOverlayTest, OverlaidValuesReadBackButAreNeverSaved) {
    QSignalSpy changed(store.get(), &SettingsStore::changed);
    store->setOverlay({MenuBarReadout::alerts, true});
    EXPECT_EQ(store->value().readout, MenuBarReadout::alerts);
    EXPECT_TRUE(store->value().compactList);
    // Two fields change in one call, yet a single signal is expected.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(defaults->writes["settings"], 0);

    // Saving another key meanwhile writes the user's own values for the overlaid ones.
    store->modify([](AppSettings& s) { s.pollInterval = 120; });
    EXPECT_EQ(defaults->writes["settings"], 1);
    // The expected record starts from the user's cost and false, not from the overlay's alerts and
    // true, and gains just the new poll interval.
    AppSettings expected = userSettings;
    expected.pollInterval = 120;
    EXPECT_EQ(saved(), expected.toJson());
    EXPECT_EQ(store->value().readout, MenuBarReadout::alerts);
    EXPECT_TRUE(store->value().compactList);

    // A whole-record write of the value in effect saves nothing of the overlay either.
    AppSettings whole = store->value();
    // This copy carries alerts and true from the overlay. Written back unchanged, they must not be
    // taken for the user's choice, so the chart range is the sole new value saved.
    whole.chartRange = MetricRange::week;
    store->setValue(whole);
    expected.chartRange = MetricRange::week;
    EXPECT_EQ(saved(), expected.toJson());

    // A fresh store over the same defaults sees only what the user chose.
    EXPECT_EQ(SettingsStore(defaults).value(), expected);

    store->restore();
    EXPECT_EQ(store->value(), expected);
    EXPECT_EQ(store->overlay(), SettingsOverlay{});
    // The two writes come from modify and setValue. Setting the overlay and restoring it add none.
    EXPECT_EQ(defaults->writes["settings"], 2);
}

TEST_F(SettingsOverlayTest, AnOverlayEqualToTheSavedValueNotifiesNobody) {
    QSignalSpy changed(store.get(), &SettingsStore::changed);
    // The saved readout is already cost, so the value in effect stays the same and no signal is
    // due.
    store->setOverlay({MenuBarReadout::cost, std::nullopt});
    EXPECT_EQ(changed.count(), 0);
    // This overlay takes the place of the former one. The list setting in effect goes from false
    // to true, which gives the first signal; restoring turns it back to false and gives the
    // second.
    store->setOverlay({std::nullopt, true});
    EXPECT_EQ(changed.count(), 1);
    store->restore();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(store->value(), userSettings);
    EXPECT_EQ(defaults->writes["settings"], 0);
}

TEST_F(SettingsOverlayTest, TheUsersOwnChangeOfAnOverlaidFieldIsSavedAndEndsItsOverlay) {
    store->setOverlay({MenuBarReadout::alerts, true});
    // The new readout, cpu, differs from the overlaid alerts, which marks it as the user's own
    // change. Overlays end field by field: compactList stays overlaid as true while false remains
    // saved.
    store->modify([](AppSettings& s) { s.readout = MenuBarReadout::cpu; });
    EXPECT_EQ(saved()["readout"], "cpu");
    EXPECT_EQ(saved()["compactList"], false);
    EXPECT_EQ(store->overlay().readout, std::nullopt);
    EXPECT_EQ(store->overlay().compactList, std::optional<bool>(true));

    store->restore();
    EXPECT_EQ(store->value().readout, MenuBarReadout::cpu);
    EXPECT_FALSE(store->value().compactList);
}

// Returns an empty string when the file can't be opened, so a caller has to rule out emptiness
// before equal results prove anything.
std::string overlayFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

/// A process that holds an overlay and is killed before it could restore it leaves the defaults
/// file as the user's own changes alone would have left it.
TEST(SettingsOverlayKillTest, AKilledProcessLeavesTheDefaultsFileAsTheUserLeftIt) {
    struct Case {
        const char* name;
        bool otherChange;
    };
    for (const Case& c : {Case{"overlay only", false}, Case{"and a save of another key", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("defaults.json"));
        const QString control = dir.filePath(QStringLiteral("control.json"));
        {
            JsonFileDefaults seed(path);
            AppSettings user;
            user.readout = MenuBarReadout::cpu;
            user.compactList = false;
            seed.setValue("settings", user.toJson());
            seed.setValue("selectedProject", "B0C1");
        }
        // Copied before either side changes anything, so both files start from the same bytes and
        // any later difference comes from the overlay.
        ASSERT_TRUE(QFile::copy(path, control));
        const std::string before = overlayFileBytes(path);
        ASSERT_FALSE(before.empty());

        // The same user change without any overlay, for comparison.
        if (c.otherChange) {
            SettingsStore plain(std::make_shared<JsonFileDefaults>(control));
            plain.modify([](AppSettings& s) { s.pollInterval = 300; });
        }

        pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child sets its overlay and then kills itself with SIGKILL, which can't be caught: no
        // destructor or exit handler gets a chance to restore. Should the kill fail, _exit ends
        // the child normally and the WIFSIGNALED assertion below reports it.
        if (child == 0) {
            SettingsStore store(std::make_shared<JsonFileDefaults>(path));
            store.setOverlay({MenuBarReadout::alerts, true});
            if (c.otherChange) {
                store.modify([](AppSettings& s) { s.pollInterval = 300; });
            }
            ::kill(::getpid(), SIGKILL);
            ::_exit(0);
        }
        int status = 0;
        // Waiting comes before the files are compared, since until then the child may still be
        // writing.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        EXPECT_EQ(overlayFileBytes(path), overlayFileBytes(control));
        if (!c.otherChange) {
            EXPECT_EQ(overlayFileBytes(path), before);
        } else {
            // Guards against an empty success: if the child's save had not reached the file, the
            // comparison would say nothing about overlays.
            EXPECT_NE(overlayFileBytes(path), before);
        }
    }
}

}  // namespace
}  // namespace corvane
