// What a screen reader says at each stop of Tab in the settings window and the sheets that add a
// project or replace its token: every control the keyboard reaches has a name a person would say,
// the role of what it does and its state, through Qt's accessibility interface as the desktop's
// bridge reads it.

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "settings/SettingsViewFixture.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

using ServerAlertMode = fernhold::ServerAlertOverride::Mode;

/// What a screen reader hears at a stop: the element with the keyboard there (a list's current
/// row for the list). A combo box reads here as the desktop's toolkits have it: its name is the
/// entry it shows and its label comes through the "labelled by" relation; the label is what a
/// person calls it, so the label stands for its name here, and its shown entry must be its value.
Heard heardAtStop(QWidget* stop) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    if (face == nullptr) {
        return heard(face);
    }
    if (QAccessibleInterface* child = face->focusChild(); child != nullptr && child != face) {
        face = child;
    }
    Heard out = heard(face);
    if (face->role() == QAccessible::ComboBox) {
        const auto labels = face->relations(QAccessible::Label);
        out.name = labels.isEmpty() ? QStringLiteral("(no label)")
                                    : labels.first().first->text(QAccessible::Name);
        if (auto* combo = qobject_cast<QComboBox*>(stop)) {
            EXPECT_EQ(face->text(QAccessible::Value), combo->currentText())
                << out.name.toStdString();
        }
    }
    return out;
}

/// The window activated, as the desktop does when the user comes to it.
bool heardActivate(QWidget& window) {
    if (QWindow* handle = window.windowHandle()) {
        handle->requestActivate();
    }
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window) && QApplication::activeWindow() == &window;
}

/// Walks the chain of Tab from `start` round to it again and tells what is heard at each stop,
/// `start` last. A control that keeps the keyboard for a press of Tab (a time's hours, then its
/// minutes) is one stop.
std::vector<Heard> heardChain(QWidget* start) {
    std::vector<Heard> out;
    start->setFocus(Qt::TabFocusReason);
    if (!spinUntil([&] { return start->hasFocus(); })) {
        ADD_FAILURE() << focusChainName(start).toStdString() << " did not take the keyboard";
        return out;
    }
    QWidget* previous = start;
    for (int i = 0; i < 400; ++i) {
        QWidget* now = pressTab();
        if (now == nullptr) {
            ADD_FAILURE() << "Tab after " << focusChainName(previous).toStdString()
                          << " left the keyboard nowhere";
            return out;
        }
        if (now == previous) {
            continue;
        }
        out.push_back(heardAtStop(now));
        if (now == start) {
            return out;
        }
        previous = now;
    }
    ADD_FAILURE() << "the chain never came round";
    return out;
}

/// Compares what was heard with the table, stop by stop; on a difference prints all that was
/// heard, to read as a screen reader user hears the page.
void expectHeard(const std::vector<Heard>& got, const std::vector<Heard>& want) {
    const std::size_t common = std::min(got.size(), want.size());
    bool same = got.size() == want.size();
    for (std::size_t i = 0; i < common; ++i) {
        EXPECT_EQ(got[i], want[i]) << "stop " << i + 1;
        same = same && got[i] == want[i];
    }
    EXPECT_EQ(got.size(), want.size()) << "stops heard";
    if (!same) {
        for (const Heard& one : got) {
            std::cout << "  {\"" << one.name.toStdString() << "\", \"" << one.role.toStdString()
                      << "\", \"" << one.states.toStdString() << "\"},\n";
        }
    }
}

const QString button = QStringLiteral("button");
const QString checkBox = QStringLiteral("check box");
const QString comboBox = QStringLiteral("combo box");
const QString link = QStringLiteral("link");
const QString listItem = QStringLiteral("list item");
const QString radio = QStringLiteral("radio button");
const QString spinBox = QStringLiteral("spin box");
const QString textField = QStringLiteral("text field");

class SettingsAccessibilityTest : public SettingsViewFixture {
protected:
    std::vector<Heard> heardPage(SettingsView& view, const SettingsPage& page) {
        chooseSettingsPage(view, page);
        EXPECT_TRUE(waitUntilSettled(view));
        EXPECT_TRUE(heardActivate(view));
        return heardChain(findPart<QListWidget>(view, "sidebar"));
    }
};

/// The General, Alerts (with quiet hours on, so that their times show) and About pages: each stop
/// of Tab from the sidebar round to it, as heard. Switches are check boxes with their state, lists
/// combo boxes named by their row's label, the sidebar's row of the page the selected list item.
TEST_F(SettingsAccessibilityTest, EveryStopOfTheFixedPagesHasANameARoleAndItsState) {
    addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{22 * 60, 7 * 60};
    });
    auto view = makeView();
    ASSERT_TRUE(heardActivate(*view));

    struct Page {
        const char* name;
        SettingsPage page;
        std::vector<Heard> stops;
    };
    const Page pages[] = {
        {"general",
         SettingsPage::general(),
         {
             {"Add a project", button, ""},
             {"Check every", comboBox, "collapsed"},
             {"Show next to the icon", comboBox, "collapsed"},
             {"Default chart range", comboBox, "collapsed"},
             {"Open the panel with", comboBox, "collapsed"},
             {"Open Corvane at login", checkBox, "unchecked"},
             {"Show cost estimates", checkBox, "checked"},
             {"Prices", comboBox, "collapsed"},
             {"Require your password after sleep", checkBox, "unchecked"},
             {"Open Notification Settings", button, ""},
             {"General", listItem, "selected"},
         }},
        {"alerts",
         SettingsPage::alerts(),
         {
             {"Add a project", button, ""},
             {"Server down", checkBox, "checked"},
             {"After 2 polls", spinBox, ""},
             {"Deliver as", comboBox, "collapsed"},
             {"Sustained CPU", checkBox, "checked"},
             {"Above 85%", spinBox, ""},
             {"For at least", comboBox, "collapsed"},
             {"Deliver as", comboBox, "collapsed"},
             {"Traffic quota", checkBox, "checked"},
             {"Above 80% of included traffic", spinBox, ""},
             {"Deliver as", comboBox, "collapsed"},
             {"Disk I/O anomaly", checkBox, "unchecked"},
             {"Budget", checkBox, "checked"},
             {"Deliver as", comboBox, "collapsed"},
             {"Unexpected change", checkBox, "checked"},
             {"Deliver as", comboBox, "collapsed"},
             {"Disk space", checkBox, "checked"},
             {"Above 90% used", spinBox, ""},
             {"Deliver as", comboBox, "collapsed"},
             {"Memory", checkBox, "checked"},
             {"Above 90% used", spinBox, ""},
             {"For at least", comboBox, "collapsed"},
             {"Deliver as", comboBox, "collapsed"},
             {"Docker containers", checkBox, "checked"},
             {"Restart loop after 3 restarts in an hour", spinBox, ""},
             {"Deliver as", comboBox, "collapsed"},
             {"Failed service", checkBox, "checked"},
             {"Deliver as", comboBox, "collapsed"},
             {"Reboot required", checkBox, "checked"},
             {"Deliver as", comboBox, "collapsed"},
             {"Agent not answering", checkBox, "checked"},
             {"After 3 polls", spinBox, ""},
             {"Deliver as", comboBox, "collapsed"},
             {"Preview", comboBox, "collapsed"},
             {"Send Notification", button, ""},
             {"Quiet hours", checkBox, "checked"},
             {"From", spinBox, ""},
             {"To", spinBox, ""},
             {"Alerts", listItem, "selected"},
         }},
        {"about",
         SettingsPage::about(),
         {
             {"Add a project", button, ""},
             {"Website", button, ""},
             {"Community", button, ""},
             {"Follow", button, ""},
             {"About", listItem, "selected"},
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        expectHeard(heardPage(*view, page.page), page.stops);
    }
}

/// A project's page with two servers, one of them on its own alert rules and one with a price of
/// its own: each stop as heard. The colour circles and icon tiles are radio buttons (the project's
/// colour and icon checked), the servers' lists are named by the servers' names, a rule's stepper
/// is a spin box named by the text it shows.
TEST_F(SettingsAccessibilityTest, EveryStopOfAProjectPageHasANameARoleAndItsState) {
    const QUuid shop = polledProject("Shop", {makeServer(11, "web-1"), makeServer(12, "db-1")});
    settings.setOverride({ServerAlertMode::custom, {}}, shop, 12);
    settings.setPrice(fernhold::Decimal(9), shop, 11);
    auto view = makeView();
    ASSERT_TRUE(heardActivate(*view));
    std::vector<Heard> want = {
        {"Add a project", button, ""},
        {"Remove the selected project", button, ""},
        {"Name", textField, ""},
    };
    // The colours by the names of the colour table, the project's own checked.
    for (const char* colour : {"Black or white", "Red", "Orange", "Yellow", "Green", "Mint", "Teal",
                               "Blue", "Indigo", "Purple", "Pink", "Gray"}) {
        want.push_back(
            {colour, radio, colour == std::string("Black or white") ? "checked" : "unchecked"});
    }
    // The icons by their symbols' names, the project's own checked.
    for (const auto symbol : Project::icons) {
        want.push_back({QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())),
                        radio, symbol == "server.rack" ? "checked" : "unchecked"});
    }
    const std::vector<Heard> rest = {
        {"Monthly budget", textField, ""},
        {"Monthly price", textField, ""},
        {"Monthly price", textField, ""},
        // Server environments, then server alerts: db-1 on its own rules, web-1 on the global.
        {"db-1", comboBox, "collapsed"},
        {"web-1", comboBox, "collapsed"},
        {"db-1", comboBox, "collapsed"},
        {"Server down", checkBox, "checked"},
        {"After 2 polls", spinBox, ""},
        {"Deliver as", comboBox, "collapsed"},
        {"Sustained CPU", checkBox, "checked"},
        {"Above 85%", spinBox, ""},
        {"For at least", comboBox, "collapsed"},
        {"Deliver as", comboBox, "collapsed"},
        {"Traffic quota", checkBox, "checked"},
        {"Above 80% of included traffic", spinBox, ""},
        {"Deliver as", comboBox, "collapsed"},
        {"Disk I/O anomaly", checkBox, "unchecked"},
        {"Disk space", checkBox, "checked"},
        {"Above 90% used", spinBox, ""},
        {"Deliver as", comboBox, "collapsed"},
        {"Memory", checkBox, "checked"},
        {"Above 90% used", spinBox, ""},
        {"For at least", comboBox, "collapsed"},
        {"Deliver as", comboBox, "collapsed"},
        {"Docker containers", checkBox, "checked"},
        {"Restart loop after 3 restarts in an hour", spinBox, ""},
        {"Deliver as", comboBox, "collapsed"},
        {"Failed service", checkBox, "checked"},
        {"Deliver as", comboBox, "collapsed"},
        {"Reboot required", checkBox, "checked"},
        {"Deliver as", comboBox, "collapsed"},
        {"Agent not answering", checkBox, "checked"},
        {"After 3 polls", spinBox, ""},
        {"Deliver as", comboBox, "collapsed"},
        {"web-1", comboBox, "collapsed"},
        {"Console link", textField, ""},
        {"SSH user", textField, ""},
        {"Replace Token\u2026", button, ""},
        {"Remove Project\u2026", button, ""},
        {"Shop", listItem, "selected"},
    };
    want.insert(want.end(), rest.begin(), rest.end());
    expectHeard(heardPage(*view, SettingsPage::project(shop)), want);
}

/// The sheets of the settings window, as opened there: adding a project ("+" under the sidebar)
/// and replacing a project's token ("Replace Token…"). Each stop of Tab inside the sheet, from its
/// first field round to it.
TEST_F(SettingsAccessibilityTest, EveryStopOfTheSheetsHasANameARoleAndItsState) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    auto view = makeView();
    ASSERT_TRUE(heardActivate(*view));

    findPart<QToolButton>(*view, "addButton")->click();
    auto* add = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(waitUntilSettled(*add));
    ASSERT_TRUE(heardActivate(*add->window()));
    {
        SCOPED_TRACE("add");
        expectHeard(heardChain(findPart<QLineEdit>(*add, "nameField")),
                    {
                        {"API token", textField, ""},
                        {"Cancel", button, ""},
                        {"Hetzner Console", link, ""},
                        {"How to create a token", link, ""},
                        {"Project name", textField, ""},
                    });
    }
    add->cancelButton()->click();
    ASSERT_TRUE(spinUntil(
        [&] { return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")) == nullptr; }));

    chooseSettingsPage(*view, SettingsPage::project(shop));
    ASSERT_TRUE(waitUntilSettled(*view));
    auto* form = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(form, nullptr);
    findPart<QPushButton>(*form, "replaceButton")->click();
    auto* replace = shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet"));
    ASSERT_NE(replace, nullptr);
    ASSERT_TRUE(waitUntilSettled(*replace));
    ASSERT_TRUE(heardActivate(*replace->window()));
    {
        SCOPED_TRACE("replace");
        expectHeard(heardChain(findPart<QLineEdit>(*replace, "tokenField")),
                    {
                        {"Cancel", button, ""},
                        {"Paste the new token", textField, ""},
                    });
    }
}

}  // namespace
}  // namespace corvane::testing
