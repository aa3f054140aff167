/*
 * Covers the settings section where a server's environment is chosen, either left automatic or set
 * by hand. A choice goes from the picker to the settings store under a key made of project and
 * server, and automatic is represented by having no entry there. New server lists are passed to
 * setServers(), which has to reuse, rename, reorder and drop lines so that they match the list.
 * The last test runs this section beside the alerts section, to check that both label their
 * pickers with the server's full name.
 */
#include "corvane/settings/ServerEnvironmentsSection.h"

#include <QAccessible>
#include <QComboBox>

#include <gtest/gtest.h>

#include "corvane/kit/EnvironmentPicker.h"
#include "corvane/settings/ServerAlertsSection.h"
#include "corvane/settings/ServerPriceRow.h"
#include "settings/ProjectFormCases.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerLines.h"
#include "support/ui/SettingsFixture.h"

namespace corvane::testing {
namespace {

class ServerEnvironmentsSectionTest : public SettingsFixture {
protected:
    ServerEnvironmentsSectionTest() {
        project.id = QUuid::fromString(QStringLiteral("3d1f8c20-7a4b-4e59-9b2e-0c6a1d5f7e83"));
        // Server 1 carries a label from which an environment can be derived and server 2 has none,
        // so the two forms of the automatic entry can be compared.
        auto labelled = projectFormServer(1, "web");
        labelled.labels["env"] = "prod";
        servers = {labelled, projectFormServer(2, "db")};
    }
    void pick(ServerEnvironmentsSection& section, std::int64_t server, const QString& title) {
        QComboBox* combo =
            inServerLine<EnvironmentPicker>(section, server, "environmentPicker")->comboBox();
        const int index = combo->findText(title);
        // In a helper this leaves only pick(), not the calling test, which then goes on to fail at
        // its own checks.
        ASSERT_GE(index, 0) << title.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex() from code does not emit activated(), which Qt reserves for a user's
        // choice, so the signal is sent by hand after the index has moved.
        Q_EMIT combo->activated(index);
    }

    Project project;
    std::vector<fernhold::Server> servers;
};

TEST_F(ServerEnvironmentsSectionTest, WithoutServersShowsTheHintOnly) {
    ServerEnvironmentsSection section(project, {}, settings);
    EXPECT_EQ(testing::sectionHeader(section), QStringLiteral("Server environments"));
    EXPECT_EQ(section.footer(), ServerEnvironmentsSection::footerText);
    ASSERT_EQ(section.rows().size(), 1);
    EXPECT_FALSE(findPart<FormText>(section, "emptyHint")->isHidden());
    section.setServers(servers);
    EXPECT_TRUE(findPart<FormText>(section, "emptyHint")->isHidden());
    EXPECT_EQ(serverOrder(section), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(ServerEnvironmentsSectionTest, AutomaticNamesTheLabelAndChoicesAreStoredPerServerKey) {
    ServerEnvironmentsSection section(project, servers, settings);
    QComboBox* combo = inServerLine<EnvironmentPicker>(section, 1, "environmentPicker")->comboBox();
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Automatic (Production, from label)"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(
        inServerLine<EnvironmentPicker>(section, 2, "environmentPicker")->comboBox()->itemText(0),
        QStringLiteral("Automatic"));

    pick(section, 1, QStringLiteral("None"));
    EXPECT_EQ(settings.environmentChoice(project.id, 1), ServerEnvironment::none);
    EXPECT_EQ(storedSettings()["serverEnvironments"][serverKey(project.id, 1)], "none");
    // No value means automatic, whereas "None" is a choice of its own and is stored as such. The
    // two must not be confused, and choosing for server 1 must not touch server 2.
    EXPECT_EQ(settings.environmentChoice(project.id, 2), std::nullopt);

    pick(section, 1, QStringLiteral("Automatic (Production, from label)"));
    EXPECT_EQ(settings.environmentChoice(project.id, 1), std::nullopt);
    // Going back to automatic removes the key instead of storing a value for it.
    EXPECT_FALSE(storedSettings()["serverEnvironments"].contains(serverKey(project.id, 1)));

    // The same server number in another project keeps its own choice.
    settings.setEnvironment(ServerEnvironment::staging, QUuid::createUuid(), 2);
    EXPECT_EQ(
        inServerLine<EnvironmentPicker>(section, 2, "environmentPicker")->comboBox()->currentText(),
        QStringLiteral("Automatic"));
}

TEST_F(ServerEnvironmentsSectionTest, APollRenamesAndReordersLinesInPlace) {
    ServerEnvironmentsSection section(project, servers, settings);
    EnvironmentPicker* first = inServerLine<EnvironmentPicker>(section, 1, "environmentPicker");
    FormRow* row = qobject_cast<FormRow*>(serverLine(section, 2));

    auto renamed = servers;
    // After the swap, index 0 is server 2 and index 1 is server 1, so the new name goes to server
    // 2 and server 1 loses its label.
    std::swap(renamed[0], renamed[1]);
    renamed[0].name = "<i>db-new</i>";
    renamed[1].labels.clear();
    section.setServers(renamed);
    EXPECT_EQ(inServerLine<EnvironmentPicker>(section, 1, "environmentPicker"), first);
    EXPECT_EQ(qobject_cast<FormRow*>(serverLine(section, 2)), row);
    EXPECT_EQ(serverOrder(section), (std::vector<std::int64_t>{2, 1}));
    // Index 0 is the hint, which stays in the list while hidden, so the first server is at 1.
    EXPECT_EQ(section.rows().indexOf(row), 1);
    // With the label gone, the automatic entry of the reused picker must no longer name an
    // environment.
    EXPECT_EQ(first->comboBox()->itemText(0), QStringLiteral("Automatic"));
    auto* label = row->findChild<ServerNameLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("<i>db-new</i>"));
    EXPECT_EQ(first->comboBox()->accessibleName(), QStringLiteral("Environment of web"));
    ASSERT_NE(row->findChild<QComboBox*>(), nullptr);
    EXPECT_EQ(row->findChild<QComboBox*>()->accessibleName(),
              QStringLiteral("Environment of <i>db-new</i>"));

    section.setServers({renamed[1]});
    EXPECT_EQ(inServerLine<EnvironmentPicker>(section, 2, "environmentPicker"), nullptr);
    EXPECT_EQ(serverOrder(section), (std::vector<std::int64_t>{1}));
}

// A number the provider listed twice gets a line each time, and leaves no row behind once it is
// listed once again.
TEST_F(ServerEnvironmentsSectionTest, ANumberListedTwiceLeavesNoRowBehind) {
    ServerEnvironmentsSection section(project, servers, settings);
    auto twice = servers;
    // Server 1 is now listed at both ends, giving three lines and the hint, four rows in all. Back
    // to the plain list there must be three; lines tracked by number alone would lose sight of one
    // of the twins and leave its row behind.
    twice.push_back(servers.front());
    section.setServers(twice);
    EXPECT_EQ(section.rows().size(), static_cast<qsizetype>(1 + twice.size()));  // and the hint
    section.setServers(servers);
    EXPECT_EQ(section.rows().size(), static_cast<qsizetype>(1 + servers.size()));
    EXPECT_EQ(serverOrder(section), (std::vector<std::int64_t>{1, 2}));
}

/// The names of the elements that label a server's choice: a screen reader names a combo box by
/// them.
QStringList choiceLabelNames(QComboBox* combo) {
    QStringList out;
    if (combo == nullptr) {
        // A placeholder that matches no expected label turns a missing picker into a readable
        // failure instead of a null dereference.
        return {QStringLiteral("(no choice)")};
    }
    // Each relation is a pair of the related element and the kind of relation; asking for Label
    // leaves just the elements that name the combo box.
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        out << label->text(QAccessible::Name);
    }
    return out;
}

/// A server's name is a user's text: each of its two choices on a project's page is labelled by
/// it whole, "&" and markup included, as made and as a poll renames it.
TEST_F(ServerEnvironmentsSectionTest, EachChoiceOfAServerIsLabelledByItsWholeName) {
    ServerEnvironmentsSection environments(project, {}, settings);
    ServerAlertsSection alerts(project, {}, settings);
    // Environment label first, alerts label second, the same order as in the expected list. A
    // picker with no label, or with two, changes the length and fails the comparison too.
    const auto choices = [&](std::int64_t server) {
        return choiceLabelNames(
                   inServerLine<EnvironmentPicker>(environments, server, "environmentPicker")
                       ->comboBox()) +
               choiceLabelNames(inServerLine<QComboBox>(alerts, server, "alertMode"));
    };
    // In Qt label text a single "&" can mark a shortcut key and "&&" stands for one "&", so
    // unescaped names would lose characters; the first name also contains markup.
    for (const char* name : {"<b>bold</b> & co", "R&&D", "Q&A &", "web"}) {
        SCOPED_TRACE(name);
        // Made with the name, then renamed to it.
        servers = {projectFormServer(1, name), projectFormServer(2, "db")};
        environments.setServers(servers);
        alerts.setServers(servers);
        const QString whole = QString::fromUtf8(name);
        const QStringList expected{QStringLiteral("Environment of ") + whole,
                                   QStringLiteral("Alerts of ") + whole};
        EXPECT_EQ(choices(1), expected);
        // The names change places, so server 2 goes from "db" to the name under test while its
        // line stays.
        servers = {projectFormServer(1, "db"), projectFormServer(2, name)};
        environments.setServers(servers);
        alerts.setServers(servers);
        EXPECT_EQ(choices(2), expected);
    }
}

}  // namespace
}  // namespace corvane::testing
