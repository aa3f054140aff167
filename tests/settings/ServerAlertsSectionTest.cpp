/*
 * Exercises the settings section that lets each server follow the global alert rules, use its own
 * copy of them, or stay silent. Choices enter through a server's mode picker or its rule editors,
 * reach the settings store shared with the fixture, and are checked in the stored document as well
 * as in the widgets. The tests also change the store and the server list from outside, to see that
 * the section follows without extra writes and without replacing widgets that can stay. Editors
 * are found by position in the fixed order of ServerAlertOverride::kinds, whereas stored rules
 * change their order with edits, so an index into one is not an index into the other.
 */
#include "corvane/settings/ServerAlertsSection.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include "corvane/core/RuleKindTexts.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/ServerPriceRow.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/settings/Stepper.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerLines.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::inServerLine;
using testing::serverEditors;
using testing::shownLines;

using fernhold::RuleKind;
using ServerAlertMode = fernhold::ServerAlertOverride::Mode;

/// The rule an editor edits, as its switch's title names it.
QString shownRuleTitle(RuleEditor& editor) {
    return testing::part<FormText>(editor, "titleLabel")->text();
}

QString kindTitleText(RuleKind kind) {
    const std::string_view title = corvane::title(kind);
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

fernhold::Server alertsServer(std::int64_t id, const std::string& name) {
    fernhold::Server out;
    out.id = id;
    out.name = name;
    return out;
}

// Adds a project with a fixed id and two servers to the settings fixture. The second server's name
// looks like markup, so a label that interpreted it would no longer give back the plain name.
class ServerAlertsSectionTest : public testing::SettingsFixture {
protected:
    ServerAlertsSectionTest() {
        project.id = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
        project.name = "Shop";
    }

    /// The stored override of a server, as the settings document holds it; null when absent.
    nlohmann::ordered_json stored(std::int64_t server) {
        const auto& map = storedSettings()["serverAlerts"];
        const std::string key = serverKey(project.id, server);
        // The lookup is guarded because the map is const here, and a const json object must not be
        // indexed with a key it lacks. A server on the global rules has no entry and so yields
        // null.
        return map.contains(key) ? map[key] : nlohmann::ordered_json();
    }
    /// The kinds of a stored override's rules, in stored order.
    std::vector<std::string> storedKinds(std::int64_t server) {
        std::vector<std::string> out;
        // The named copy keeps the array alive while the loop runs over it. The server needs a
        // stored override: the copy is const, so indexing a null value fails instead of creating
        // an empty list.
        const auto value = stored(server);
        for (const auto& rule : value["rules"]) {
            out.push_back(rule["kind"].get<std::string>());
        }
        return out;
    }
    void pick(ServerAlertsSection& section, std::int64_t server, ServerAlertMode mode) {
        QComboBox* picker = inServerLine<QComboBox>(section, server, "alertMode");
        // Finds the entry by the mode kept as its data, so the tests don't depend on titles or
        // order. Emitting activated() is how a user's choice reaches the section; it does not move
        // the picker by itself.
        picker->activated(picker->findData(static_cast<int>(mode)));
    }

    Project project;
    std::vector<fernhold::Server> servers{alertsServer(11, "web-1"), alertsServer(12, "<b>db</b>")};
};

TEST_F(ServerAlertsSectionTest, WithoutServersShowsTheHintAlone) {
    ServerAlertsSection section(project, {}, settings);
    EXPECT_EQ(testing::sectionHeader(section), QStringLiteral("Server alerts"));
    EXPECT_EQ(section.footer(), ServerAlertsSection::footerText);
    // The hint is a row like the others and is hidden, not removed, once servers arrive. Row
    // positions therefore start counting at the hint.
    ASSERT_EQ(section.rows().size(), 1);
    EXPECT_EQ(section.rows().front(), findPart<FormText>(section, "emptyHint"));
    EXPECT_FALSE(findPart<FormText>(section, "emptyHint")->isHidden());
    EXPECT_EQ(findPart<FormText>(section, "emptyHint")->text(),
              QStringLiteral("Servers appear here after the first poll."));

    section.setServers(servers);
    EXPECT_TRUE(findPart<FormText>(section, "emptyHint")->isHidden());
    ASSERT_NE(inServerLine<QComboBox>(section, 11, "alertMode"), nullptr);
}

TEST_F(ServerAlertsSectionTest, EachServerHasAModePickerUnderItsPlainName) {
    ServerAlertsSection section(project, servers, settings);
    QComboBox* picker = inServerLine<QComboBox>(section, 12, "alertMode");
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Global rules"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Custom"));
    EXPECT_EQ(picker->itemText(2), QStringLiteral("Off"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Global rules"));
    EXPECT_EQ(inServerLine<ServerNameLabel>(section, 12, "serverName")->text(),
              QStringLiteral("<b>db</b>"));
    // A server without an override follows the global rules and has nothing of its own to edit, so
    // no editors exist for it.
    EXPECT_TRUE(serverEditors(section, 12).empty());
}

/// A server's name of any length or script ends where its picker begins: the section is no wider
/// than with a short name, so a long name never pushes the page past its margin.
TEST_F(ServerAlertsSectionTest, AnyServerNameFitsBesideItsPicker) {
    ServerAlertsSection reference(project, {alertsServer(11, "web-1")}, settings);
    // The width that a short name needs is the yardstick: if a label asked for room for its whole
    // text, the minimum width would grow with the name and the comparison below would fail.
    const int narrowest = reference.minimumSizeHint().width();
    const struct {
        const char* what;
        QString name;
    } names[] = {
        {"90 letters", QString(90, QLatin1Char('W'))},
        {"10,000 letters", QString(10000, QLatin1Char('W'))},
        {"right to left",
         QStringLiteral("\u05E9\u05E8\u05EA \u05D9\u05D9\u05E6\u05D5\u05E8 ").repeated(60)},
        {"combining marks", QStringLiteral("e\u0301\u0323\u0308").repeated(500)},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        ServerAlertsSection section(project, {alertsServer(11, n.name.toStdString())}, settings);
        EXPECT_EQ(section.minimumSizeHint().width(), narrowest);
        // The section gets a width of 420 and is shown, because the positions compared below are
        // meaningful only once the layout has run.
        section.resize(420, section.sizeHint().height());
        section.show();
        testing::waitUntilSettled(section);
        auto* name = inServerLine<ServerNameLabel>(section, 11, "serverName");
        auto* picker = inServerLine<QComboBox>(section, 11, "alertMode");
        ASSERT_NE(name, nullptr);
        ASSERT_NE(picker, nullptr);
        // However little of the name fits on the line, the label has to keep its full text.
        EXPECT_EQ(name->text(), n.name);
        // Both edges are mapped into the section's coordinates, since label and picker each
        // measure from their own corner. The right edge of the name may touch the left edge of the
        // picker but not pass it.
        EXPECT_LE(name->mapTo(&section, QPoint(name->width(), 0)).x(),
                  picker->mapTo(&section, QPoint(0, 0)).x());
        EXPECT_LE(picker->mapTo(&section, QPoint(picker->width(), 0)).x(), section.width());
    }
}

TEST_F(ServerAlertsSectionTest, TheFirstCustomCopiesTheGlobalRulesOfThatMoment) {
    // Changed before the section exists, so that 70 in the copy can come only from the global
    // rules and not from the defaults, where the threshold is 85.
    settings.update(RuleKind::sustainedCPU,
                    [](fernhold::RuleConfig& rule) { rule.threshold = 70; });
    ServerAlertsSection section(project, servers, settings);
    pick(section, 11, ServerAlertMode::custom);

    EXPECT_EQ(stored(11)["mode"], "custom");
    std::vector<std::string> kinds;
    for (RuleKind kind : fernhold::ServerAlertOverride::kinds) {
        kinds.emplace_back(fernhold::rawValue(kind));
    }
    // A fresh copy holds the kinds in their fixed order, which is why the indices below can be
    // used: 1 is sustainedCPU and 3 is diskIO.
    EXPECT_EQ(storedKinds(11), kinds);
    EXPECT_EQ(stored(11)["rules"][1]["threshold"], 70.0);
    EXPECT_EQ(stored(11)["rules"][3]["enabled"], false);  // disk I/O, off globally

    // The editors: compact, one per kind, indented.
    const auto editors = serverEditors(section, 11);
    ASSERT_EQ(editors.size(), 10u);
    for (std::size_t i = 0; i < editors.size(); ++i) {
        EXPECT_EQ(shownRuleTitle(*editors[i]),
                  kindTitleText(fernhold::ServerAlertOverride::kinds[i]));
        EXPECT_EQ(findPart<FormText>(*editors[i], "summaryLabel"), nullptr);  // compact
    }
    EXPECT_EQ(findPart<Stepper>(*editors[1], "stepper")->text(), QStringLiteral("Above 70%"));
    EXPECT_TRUE(serverEditors(section, 12).empty());

    // A later global edit leaves the copy alone.
    settings.update(RuleKind::sustainedCPU,
                    [](fernhold::RuleConfig& rule) { rule.threshold = 95; });
    EXPECT_EQ(stored(11)["rules"][1]["threshold"], 70.0);
    EXPECT_EQ(findPart<Stepper>(*serverEditors(section, 11)[1], "stepper")->text(),
              QStringLiteral("Above 70%"));
}

TEST_F(ServerAlertsSectionTest, OffKeepsTheRulesAndGlobalDropsThem) {
    ServerAlertsSection section(project, servers, settings);
    pick(section, 11, ServerAlertMode::custom);
    QTest::keyClick(findPart<Stepper>(*serverEditors(section, 11)[0], "stepper"),
                    Qt::Key_Up);  // server down: 2 to 3
    // A copy of the json as it stands after the edit. Later comparisons with it cover the order of
    // the rules too, because json arrays are equal only element by element.
    const auto custom = stored(11)["rules"];

    pick(section, 11, ServerAlertMode::off);
    EXPECT_EQ(stored(11)["mode"], "off");
    EXPECT_EQ(stored(11)["rules"], custom);
    EXPECT_TRUE(serverEditors(section, 11).empty());

    pick(section, 11, ServerAlertMode::custom);
    EXPECT_EQ(stored(11)["rules"], custom);
    ASSERT_EQ(serverEditors(section, 11).size(), 10u);
    EXPECT_EQ(findPart<Stepper>(*serverEditors(section, 11)[0], "stepper")->text(),
              QStringLiteral("After 3 polls"));

    pick(section, 11, ServerAlertMode::global);
    EXPECT_TRUE(stored(11).is_null());
    // stored() gives null both for a missing key and for a null value, so this line checks that
    // the entry itself is gone.
    EXPECT_FALSE(storedSettings()["serverAlerts"].contains(serverKey(project.id, 11)));
    EXPECT_TRUE(serverEditors(section, 11).empty());

    // Custom again starts from the global rules of now.
    settings.update(RuleKind::serverDown, [](fernhold::RuleConfig& rule) { rule.threshold = 4; });
    // The earlier 3 was dropped together with the override, so the new copy takes the global 4.
    // The rule is at index 0 again because a fresh copy has the fixed order.
    pick(section, 11, ServerAlertMode::custom);
    EXPECT_EQ(stored(11)["rules"][0]["threshold"], 4.0);
}

TEST_F(ServerAlertsSectionTest, AnEditMovesThatRuleToTheEnd) {
    ServerAlertsSection section(project, servers, settings);
    pick(section, 12, ServerAlertMode::custom);
    // Position 5 among the editors is memory; the check that follows stops the test if the order
    // of kinds ever changes.
    RuleEditor* memory = serverEditors(section, 12)[5];
    ASSERT_EQ(shownRuleTitle(*memory), kindTitleText(RuleKind::memory));
    QTest::keyClick(findPart<Stepper>(*memory, "stepper"), Qt::Key_Down);

    const auto kinds = storedKinds(12);
    ASSERT_EQ(kinds.size(), 10u);
    EXPECT_EQ(kinds.back(), "memory");
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "memory"), 1);
    // One step down from 90% is 89%, stored as the fraction 0.89 in the last of the ten places.
    EXPECT_EQ(stored(12)["rules"][9]["threshold"], 0.89);
    // With memory taken out of place 5, container moves up from 6 to 5.
    EXPECT_EQ(kinds[5], "container");
    EXPECT_TRUE(stored(11).is_null());
}

TEST_F(ServerAlertsSectionTest, AKindMissingFromTheServersRulesReadsGloballyUntilEdited) {
    // An override that holds a single rule, leaving nine of the ten kinds to be read from the
    // global rules.
    fernhold::ServerAlertOverride partial{ServerAlertMode::custom,
                                          {settings.rule(RuleKind::serverDown)}};
    settings.setOverride(partial, project.id, 11);
    settings.update(RuleKind::container, [](fernhold::RuleConfig& rule) { rule.threshold = 9; });
    ServerAlertsSection section(project, servers, settings);

    RuleEditor* container = serverEditors(section, 11)[6];
    ASSERT_EQ(shownRuleTitle(*container), kindTitleText(RuleKind::container));
    EXPECT_EQ(findPart<Stepper>(*container, "stepper")->text(),
              QStringLiteral("Restart loop after 9 restarts in an hour"));
    // The step starts from the global 9 and writes 10 into the server's own rules. Container is
    // appended after serverDown, and the global rule keeps its 9.
    QTest::keyClick(findPart<Stepper>(*container, "stepper"), Qt::Key_Up);
    EXPECT_EQ(storedKinds(11), (std::vector<std::string>{"serverDown", "container"}));
    EXPECT_EQ(stored(11)["rules"][1]["threshold"], 10.0);
    EXPECT_EQ(settings.rule(RuleKind::container).threshold, 9);
}

TEST_F(ServerAlertsSectionTest, AnEditKeepsTheSameEditorsAndAModeChangeFromElsewhereRebuildsThem) {
    ServerAlertsSection section(project, servers, settings);
    pick(section, 11, ServerAlertMode::custom);
    // Kept as pointers, so the comparison after the two edits fails if the section builds new
    // editors, even ones that look the same. Rebuilding during an edit would destroy the control
    // the user is working with.
    const auto editors = serverEditors(section, 11);
    QWidget* stepperBefore = findPart<Stepper>(*editors[0], "stepper");
    QTest::mouseClick(
        findPart<QAbstractButton>(*findPart<Stepper>(*editors[0], "stepper"), "upButton"),
        Qt::LeftButton);
    QTest::mouseClick(findPart<FormSwitch>(*editors[2], "enabledSwitch"), Qt::LeftButton);
    EXPECT_EQ(serverEditors(section, 11), editors);
    EXPECT_EQ(findPart<Stepper>(*serverEditors(section, 11)[0], "stepper"), stepperBefore);
    // The switch was the last edit, so its rule stands at the end, behind serverDown, which the
    // click before it had moved there.
    EXPECT_EQ(stored(11)["rules"].back()["kind"], "trafficQuota");
    EXPECT_EQ(stored(11)["rules"].back()["enabled"], false);
    EXPECT_EQ(shownLines(*editors[2]).size(), 1);

    // The store changed by another view: the picker follows without writing.
    const int writes = defaults->writes["settings"];
    auto off = settings.override(project.id, 11);
    off.mode = ServerAlertMode::off;
    settings.setOverride(off, project.id, 11);
    EXPECT_EQ(inServerLine<QComboBox>(section, 11, "alertMode")->currentText(),
              QStringLiteral("Off"));
    EXPECT_TRUE(serverEditors(section, 11).empty());
    EXPECT_EQ(defaults->writes["settings"], writes + 1);
}

TEST_F(ServerAlertsSectionTest, ANewServerListKeepsTheLinesOfServersThatStay) {
    ServerAlertsSection section(project, servers, settings);
    QComboBox* kept = inServerLine<QComboBox>(section, 12, "alertMode");
    // Covers three cases in one call: server 11 disappears, 13 is new and comes first, and 12
    // stays under a new name and has to keep its widgets.
    section.setServers({alertsServer(13, "cache"), alertsServer(12, "db-renamed")});
    EXPECT_EQ(inServerLine<QComboBox>(section, 12, "alertMode"), kept);
    EXPECT_EQ(inServerLine<ServerNameLabel>(section, 12, "serverName")->text(),
              QStringLiteral("db-renamed"));
    EXPECT_EQ(inServerLine<QComboBox>(section, 11, "alertMode"), nullptr);
    ASSERT_NE(inServerLine<QComboBox>(section, 13, "alertMode"), nullptr);
    // The order of the list: the new server's row comes first, after the hint.
    const auto rows = section.rows();
    // A picker's parent is its row, which is what rows() lists.
    EXPECT_TRUE(rows.indexOf(inServerLine<QComboBox>(section, 13, "alertMode")->parentWidget()) <
                rows.indexOf(kept->parentWidget()));
}

TEST_F(ServerAlertsSectionTest, LooksRightInLightAndDark) {
    std::vector<fernhold::Server> three = servers;
    three.push_back(alertsServer(13, "cache-1"));
    ServerAlertsSection* section = nullptr;
    SettingsForm form;
    section = new ServerAlertsSection(project, three, settings);
    form.addSection(section);
    // With server 12 left alone, the picture shows all three modes: custom with its editors,
    // global and off.
    pick(*section, 11, ServerAlertMode::custom);
    pick(*section, 13, ServerAlertMode::off);
    const auto grabs =
        testing::grabLightAndDark(form, QSize(680, 1400), QStringLiteral("server-alerts"));
    ASSERT_EQ(grabs.size(), 2u);
    // Lightness runs from 0 to 255, so 128 splits light from dark. The first picture is the light
    // one, and the pixel near the corner stands for the page's background.
    EXPECT_GT(grabs[0].pixelColor(4, 4).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(4, 4).lightness(), 128);
}

}  // namespace
}  // namespace corvane
