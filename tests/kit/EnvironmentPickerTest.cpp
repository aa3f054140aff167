/*
 * Checks how a server's environment is chosen in a combo box or a menu, and how the choice travels
 * to and from the settings store. Two answers are kept apart: an explicit "None", stored as a
 * value, and "Automatic", stored as no entry, which leaves the environment to the server's labels.
 * Each test gets a fresh store over an in-memory backend, whose write count shows whether a picker
 * saved more than the user chose.
 */
#include "corvane/kit/EnvironmentPicker.h"
#include "corvane/kit/EnvironmentTitles.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/core/SettingsStore.h"
#include "support/core/Fakes.h"

namespace corvane {
namespace {

const QUuid project = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));

fernhold::Server server(std::int64_t id, std::map<std::string, std::string> labels = {}) {
    fernhold::Server out;
    out.id = id;
    out.name = "web-" + std::to_string(id);
    out.labels = std::move(labels);
    return out;
}

QStringList itemTexts(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) {
        // A combo box counts its divider as an item, and Qt marks it by this role. Here it takes
        // index 1, which puts "None" at 2.
        bool separator = combo.itemData(i, Qt::AccessibleDescriptionRole).toString() ==
                         QStringLiteral("separator");
        out << (separator ? QStringLiteral("---") : combo.itemText(i));
    }
    return out;
}

class EnvironmentPickerTest : public ::testing::Test {
protected:
    int writes() { return defaults->writes["settings"]; }

    // Declared before the store, which is built from it; the fixture keeps its own pointer to read
    // what was written.
    std::shared_ptr<testing::MemoryDefaults> defaults = std::make_shared<testing::MemoryDefaults>();
    SettingsStore settings{defaults};
};

TEST_F(EnvironmentPickerTest, TheAutomaticEntryNamesTheEnvironmentOfTheLabels) {
    // Capitals make no difference and short forms count, as with STG. An unknown value (qa) and a
    // key that is not read as an environment (tier) both leave the plain title.
    const std::pair<std::map<std::string, std::string>, const char*> rows[] = {
        {{}, "Automatic"},
        {{{"env", "prod"}}, "Automatic (Production, from label)"},
        {{{"Environment", "STG"}}, "Automatic (Staging, from label)"},
        {{{"env", "qa"}}, "Automatic"},
        {{{"tier", "production"}}, "Automatic"},
    };
    for (const auto& [labels, expected] : rows) {
        EXPECT_EQ(environmenttitles::automatic(server(1, labels)), QString::fromLatin1(expected));
    }
}

TEST_F(EnvironmentPickerTest, ListsAutomaticADividerAndEveryEnvironment) {
    EnvironmentPicker picker(settings, project, server(7, {{"env", "prod"}}),
                             new QLabel(QStringLiteral("Environment")));
    EXPECT_EQ(
        itemTexts(*picker.comboBox()),
        (QStringList{QStringLiteral("Automatic (Production, from label)"), QStringLiteral("---"),
                     QStringLiteral("None"), QStringLiteral("Production"),
                     QStringLiteral("Staging"), QStringLiteral("Development")}));
    EXPECT_EQ(picker.comboBox()->currentIndex(), 0);
    EXPECT_NE(picker.findChild<QLabel*>(), nullptr);
}

TEST_F(EnvironmentPickerTest, ChoosingAnEntryStoresItAndAutomaticRemovesIt) {
    EnvironmentPicker picker(settings, project, server(7, {{"env", "prod"}}));
    QComboBox* combo = picker.comboBox();

    // The first key press passes over the divider onto "None": the explicit choice of no
    // environment, which hides the labels' production.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), QStringLiteral("None"));
    EXPECT_EQ(settings.environmentChoice(project, 7), ServerEnvironment::none);
    // "None" is written as a word of its own, so it stays distinct from a missing entry.
    EXPECT_EQ(defaults->values.at("settings")["serverEnvironments"][serverKey(project, 7)], "none");

    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(settings.environmentChoice(project, 7), ServerEnvironment::development);

    QTest::keyClick(combo, Qt::Key_Home);
    // Back on "Automatic" the entry is erased rather than set to none, so the labels decide again.
    EXPECT_EQ(settings.environmentChoice(project, 7), std::nullopt);
    EXPECT_TRUE(settings.value().serverEnvironments.empty());
    // One write for each of the three key presses: filling the combo box on construction saves
    // nothing.
    EXPECT_EQ(writes(), 3);
}

TEST_F(EnvironmentPickerTest, FollowsTheStoreWithoutWritingBack) {
    settings.setEnvironment(ServerEnvironment::staging, project, 7);
    EnvironmentPicker picker(settings, project, server(7));
    EnvironmentPicker other(settings, project, server(8));
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("Staging"));
    EXPECT_EQ(other.comboBox()->currentText(), QStringLiteral("Automatic"));
    int writesBefore = writes();

    // No event loop runs before the next check, so the picker must follow within this call. The
    // picker for server 8 stays on "Automatic" because choices are kept per server.
    settings.setEnvironment(ServerEnvironment::production, project, 7);
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("Production"));
    settings.setEnvironment(std::nullopt, project, 7);
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("Automatic"));
    EXPECT_EQ(other.comboBox()->currentText(), QStringLiteral("Automatic"));
    // The two writes are the test's own calls; a picker that saved what it was shown would raise
    // the count.
    EXPECT_EQ(writes(), writesBefore + 2);

    // New labels retitle the automatic entry and keep the choice shown.
    settings.setEnvironment(ServerEnvironment::none, project, 7);
    picker.setServer(server(7, {{"env", "dev"}}));
    EXPECT_EQ(picker.comboBox()->itemText(0),
              QStringLiteral("Automatic (Development, from label)"));
    EXPECT_EQ(picker.comboBox()->currentText(), QStringLiteral("None"));
}

TEST_F(EnvironmentPickerTest, InlineMenuEntriesCheckTheChoiceAndStoreWhatIsPicked) {
    settings.setEnvironment(ServerEnvironment::staging, project, 7);
    QMenu menu;
    // No picker is built here: the menu is given the current choice and hands back the new one, so
    // storing it is up to the caller's callback.
    EnvironmentPicker::addTo(&menu, server(7), settings.environmentChoice(project, 7),
                             [this](std::optional<ServerEnvironment> value) {
                                 settings.setEnvironment(value, project, 7);
                             });

    QStringList titles;
    QAction* production = nullptr;
    for (QAction* action : menu.actions()) {
        titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
        if (action->isChecked()) {
            EXPECT_EQ(action->text(), QStringLiteral("Staging"));
        }
        if (action->text() == QStringLiteral("Production")) {
            production = action;
        }
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Automatic"), QStringLiteral("---"),
                                   QStringLiteral("None"), QStringLiteral("Production"),
                                   QStringLiteral("Staging"), QStringLiteral("Development")}));
    ASSERT_NE(production, nullptr);
    // Triggering runs the callback at once, without the menu being opened.
    production->trigger();
    EXPECT_EQ(settings.environmentChoice(project, 7), ServerEnvironment::production);
}

}  // namespace
}  // namespace corvane
