// What a screen reader says at each stop of Tab in the settings window and the sheets that add a
// project or replace its token: every control the keyboard reaches has a name a person would say,
// the role of what it does and its state, through Qt's accessibility interface as the desktop's
// bridge reads it.

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/ServerPriceRow.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "settings/SettingsViewFixture.h"
#include "support/ui/FieldLabels.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardChain.h"
#include "support/ui/HeardOpening.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"
#include "support/ui/ShownSettingsPage.h"

namespace corvane::testing {
namespace {

using ServerAlertMode = fernhold::ServerAlertOverride::Mode;

/// The sheet of that name `button` opens over `parent`, settled and with its window active;
/// nullptr when it did not come.
template <typename Sheet>
Sheet* openedSheet(QAbstractButton& button, QWidget& parent, const QString& name) {
    button.click();
    auto* sheet = shownNamed<Sheet>(parent, name);
    if (sheet == nullptr || !waitUntilSettled(*sheet) || !focusActivate(*sheet->window())) {
        return nullptr;
    }
    return sheet;
}

const QString heardButton = QStringLiteral("button");
const QString heardCheckBox = QStringLiteral("check box");
const QString heardComboBox = QStringLiteral("combo box");
const QString heardLink = QStringLiteral("link");
const QString heardListItem = QStringLiteral("list item");
const QString heardRadio = QStringLiteral("radio button");
const QString heardSpinBox = QStringLiteral("spin box");
const QString heardTextField = QStringLiteral("text field");

/// Whom alert rules are for: every project, or a server on rules of its own.
enum class RulesFor { everyProject, aServer };

/// The stops of `parts`, one after the other.
std::vector<Heard> heardInTurn(std::initializer_list<std::vector<Heard>> parts) {
    std::vector<Heard> out;
    for (const std::vector<Heard>& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

/// The stops of the alert rules as they are at first, in the order they are shown. A server's
/// own rules leave out those that only a whole project has: its budget and unexpected changes.
std::vector<Heard> heardRules(RulesFor rulesFor) {
    const std::vector<Heard> wholeProject = {
        {"Budget", heardCheckBox, "checked"},
        {"Deliver as", heardComboBox, "collapsed"},
        {"Unexpected change", heardCheckBox, "checked"},
        {"Deliver as", heardComboBox, "collapsed"},
    };
    return heardInTurn({
        {
            {"Server down", heardCheckBox, "checked"},
            {"After 2 polls", heardSpinBox, ""},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Sustained CPU", heardCheckBox, "checked"},
            {"Above 85%", heardSpinBox, ""},
            {"For at least", heardComboBox, "collapsed"},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Traffic quota", heardCheckBox, "checked"},
            {"Above 80% of included traffic", heardSpinBox, ""},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Disk I/O anomaly", heardCheckBox, "unchecked"},
        },
        rulesFor == RulesFor::everyProject ? wholeProject : std::vector<Heard>{},
        {
            {"Disk space", heardCheckBox, "checked"},
            {"Above 90% used", heardSpinBox, ""},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Memory", heardCheckBox, "checked"},
            {"Above 90% used", heardSpinBox, ""},
            {"For at least", heardComboBox, "collapsed"},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Docker containers", heardCheckBox, "checked"},
            {"Restart loop after 3 restarts in an hour", heardSpinBox, ""},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Failed service", heardCheckBox, "checked"},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Reboot required", heardCheckBox, "checked"},
            {"Deliver as", heardComboBox, "collapsed"},
            {"Agent not answering", heardCheckBox, "checked"},
            {"After 3 polls", heardSpinBox, ""},
            {"Deliver as", heardComboBox, "collapsed"},
        },
    });
}

class SettingsAccessibilityTest : public SettingsViewFixture {
protected:
    std::vector<Heard> heardPage(SettingsView& view, const SettingsPage& page) {
        chooseSettingsPage(view, page);
        EXPECT_TRUE(waitUntilSettled(view));
        EXPECT_TRUE(focusActivate(view));
        return heardChain(findPart<QListWidget>(view, "sidebar"));
    }
};

/// The General, Alerts (with quiet hours on, so that their times show) and About pages: each stop
/// of Tab from the sidebar round to it, as heard. Switches are check boxes with their state, lists
/// combo boxes named by their row's label, the sidebar's row of the page the selected list item.
/// Every stop is written here: a control that takes Tab on one of these pages adds its stop at its
/// place (where the stops differ, those heard are printed in this form).
TEST_F(SettingsAccessibilityTest, EveryStopOfTheFixedPagesHasANameARoleAndItsState) {
    addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{22 * 60, 7 * 60};
    });
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));

    struct Page {
        const char* name;
        SettingsPage page;
        std::vector<Heard> stops;
    };
    const Page pages[] = {
        {"general",
         SettingsPage::general(),
         {
             {"Add a project", heardButton, ""},
             {"Check every", heardComboBox, "collapsed"},
             {"Show next to the icon", heardComboBox, "collapsed"},
             {"Default chart range", heardComboBox, "collapsed"},
             {"Open the panel with", heardComboBox, "collapsed"},
             {"Open Corvane at login", heardCheckBox, "unchecked"},
             {"Show cost estimates", heardCheckBox, "checked"},
             {"Prices", heardComboBox, "collapsed"},
             {"Require your password after sleep", heardCheckBox, "unchecked"},
             {"Open Notification Settings", heardButton, ""},
             {"General", heardListItem, "selected"},
         }},
        {"alerts", SettingsPage::alerts(),
         heardInTurn({{{"Add a project", heardButton, ""}},
                      heardRules(RulesFor::everyProject),
                      {
                          {"Preview", heardComboBox, "collapsed"},
                          {"Send Notification", heardButton, ""},
                          {"Quiet hours", heardCheckBox, "checked"},
                          {"From", heardSpinBox, ""},
                          {"To", heardSpinBox, ""},
                          {"Alerts", heardListItem, "selected"},
                      }})},
        {"about",
         SettingsPage::about(),
         {
             {"Add a project", heardButton, ""},
             {"Website", heardButton, ""},
             {"Community", heardButton, ""},
             {"Follow", heardButton, ""},
             {"About", heardListItem, "selected"},
         }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        expectHeard(heardPage(*view, page.page), page.stops);
    }

    // A rule's switch carries the help shown under its title as its description.
    chooseSettingsPage(*view, SettingsPage::alerts());
    const QList<RuleEditor*> editors = view->findChildren<RuleEditor*>();
    ASSERT_FALSE(editors.isEmpty());
    for (RuleEditor* editor : editors) {
        auto* help = editor->findChild<QLabel*>(QStringLiteral("summaryLabel"));
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->text().isEmpty());
        EXPECT_EQ(heardDescription(editor->findChild<QWidget*>(QStringLiteral("enabledSwitch"))),
                  help->text());
    }
}

/// A project's page with two servers, one of them on its own alert rules and one with a price of
/// its own: each stop as heard. The colour circles are one stop, a radio button at the project's
/// colour, checked, and so are the icon tiles at its icon; the servers' lists are named by the
/// servers' names, a rule's stepper is a spin box named by the text it shows.
TEST_F(SettingsAccessibilityTest, EveryStopOfAProjectPageHasANameARoleAndItsState) {
    const QUuid shop = polledProject("Shop", {makeServer(11, "web-1"), makeServer(12, "db-1")});
    settings.setOverride({ServerAlertMode::custom, {}}, shop, 12);
    settings.setPrice(fernhold::Decimal(9), shop, 11);
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));
    std::vector<Heard> want = {
        {"Add a project", heardButton, ""},
        {"Remove the selected project", heardButton, ""},
        {"Name", heardTextField, ""},
    };
    // The colours are one stop, at the project's colour, as are the icons, at its icon.
    want.push_back({"Black or white", heardRadio, "checked"});
    want.push_back({"server.rack", heardRadio, "checked"});
    const std::vector<Heard> rest = heardInTurn({
        {
            {"Monthly budget", heardTextField, ""},
            // Each price by its server, the servers by name.
            {"Monthly price of db-1", heardTextField, ""},
            {"Monthly price of web-1", heardTextField, ""},
            // Server environments, then server alerts: db-1 on its own rules, web-1 on the global.
            {"Environment of db-1", heardComboBox, "collapsed"},
            {"Environment of web-1", heardComboBox, "collapsed"},
            {"Alerts of db-1", heardComboBox, "collapsed"},
        },
        heardRules(RulesFor::aServer),
        {
            {"Alerts of web-1", heardComboBox, "collapsed"},
            {"Console link", heardTextField, ""},
            {"SSH user", heardTextField, ""},
            {"Replace Token\u2026", heardButton, ""},
            {"Remove Project\u2026", heardButton, ""},
            {"Shop", heardListItem, "selected"},
        },
    });
    want.insert(want.end(), rest.begin(), rest.end());
    expectHeard(heardPage(*view, SettingsPage::project(shop)), want);
}

/// Whether an element above `face` in the accessible tree (the page a stop lies on) has `name`.
bool heardInside(QAccessibleInterface* face, const QString& name) {
    for (QAccessibleInterface* at = face != nullptr ? face->parent() : nullptr; at != nullptr;
         at = at->parent()) {
        if (at->text(QAccessible::Name) == name) {
            return true;
        }
    }
    return false;
}

/// The sidebar's rows a screen reader hears as focused, joined by commas.
std::string focusedRows(QListWidget& sidebar) {
    QStringList out;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&sidebar);
    for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
        if (QAccessibleInterface* row = list->child(i); row != nullptr && row->state().focused) {
            out << row->text(QAccessible::Name);
        }
    }
    return out.join(QLatin1Char(',')).toStdString();
}

/// Each page of the window says where the user is as it opens: the window opened on a page, by
/// its request, has the keyboard on the page's row of the sidebar, heard by the page's name, and
/// the first stop of Tab on the page lies inside an element of that name. The sidebar itself is
/// heard by its name.
TEST_F(SettingsAccessibilityTest, EachPageSaysWhereTheUserIsAsItOpens) {
    const QUuid shop = polledProject("Shop", {makeServer(11, "web-1")});
    struct Page {
        const char* name;
        SettingsPage page;
        QString heard;
    };
    const Page pages[] = {
        {"general", SettingsPage::general(), QStringLiteral("General")},
        {"alerts", SettingsPage::alerts(), QStringLiteral("Alerts")},
        {"about", SettingsPage::about(), QStringLiteral("About")},
        {"project", SettingsPage::project(shop), QStringLiteral("Shop")},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        settings.setRequestedPage(page.page);
        SettingsWindow window([this] { return new SettingsView(inputs()); });
        window.show();
        ASSERT_TRUE(focusActivate(*window.window()));
        auto* view = window.window()->findChild<SettingsView*>();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntilSettled(*view));
        EXPECT_TRUE(showsPage(*view, page.page));
        auto* sidebar = findPart<QListWidget>(*view, "sidebar");
        ASSERT_TRUE(spinUntil([&] { return sidebar->hasFocus(); }));
        EXPECT_EQ(heard(sidebar).name, SettingsSidebar::listName);
        EXPECT_EQ(heardAtStop(sidebar), (Heard{page.heard, heardListItem, "selected"}));
        EXPECT_EQ(focusedRows(*sidebar), page.heard.toStdString());
        QWidget* shown = findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget();
        EXPECT_EQ(heard(shown).name, page.heard);

        // Tab past the sidebar's buttons onto the page.
        QWidget* stop = nullptr;
        for (int press = 0; press < 4 && (stop == nullptr || !shown->isAncestorOf(stop)); ++press) {
            stop = pressTab();
        }
        ASSERT_NE(stop, nullptr);
        ASSERT_TRUE(shown->isAncestorOf(stop)) << focusChainName(stop).toStdString();
        EXPECT_TRUE(heardInside(QAccessible::queryAccessibleInterface(stop), page.heard))
            << focusChainName(stop).toStdString();
    }
}

/// The sidebar's row of the page shown stays selected wherever the keyboard is, but is heard as
/// focused only while the keyboard is in the sidebar: not once Tab took it on, nor when the page
/// changed from elsewhere; back in the sidebar, the keyboard is on that row again (the page stays).
TEST_F(SettingsAccessibilityTest, OnlyTheSidebarRowWithTheKeyboardIsHeardAsFocused) {
    const QUuid shop = polledProject("Shop", {makeServer(11, "web-1")});
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));
    auto* sidebar = findPart<QListWidget>(*view, "sidebar");
    chooseSettingsPage(*view, SettingsPage::alerts());
    sidebar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return sidebar->hasFocus(); }));
    EXPECT_EQ(focusedRows(*sidebar), "Alerts");

    QWidget* away = pressTab();
    ASSERT_NE(away, sidebar);
    EXPECT_EQ(focusedRows(*sidebar), "");
    EXPECT_EQ(heard(sidebar).name, SettingsSidebar::listName);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* alertsRow = list->child(sidebar->row(view->row(SettingsPage::alerts())));
    ASSERT_NE(alertsRow, nullptr);
    EXPECT_EQ(heard(alertsRow), (Heard{"Alerts", heardListItem, "selected"}));

    // The page changes while the keyboard is elsewhere (a project added, a request).
    settings.setRequestedPage(SettingsPage::project(shop));
    ASSERT_TRUE(spinUntil([&] { return showsPage(*view, SettingsPage::project(shop)); }));
    EXPECT_EQ(focusedRows(*sidebar), "");
    EXPECT_TRUE(view->row(SettingsPage::project(shop))->isSelected());

    // Back by Shift+Tab: on the shown page's row, which is heard as focused; the page stays.
    QWidget* back = nullptr;
    for (int press = 0; press < 4 && back != sidebar; ++press) {
        back = pressTab(true);
    }
    ASSERT_EQ(back, sidebar);
    EXPECT_EQ(heardAtStop(sidebar), (Heard{"Shop", heardListItem, "selected"}));
    EXPECT_EQ(focusedRows(*sidebar), "Shop");
    EXPECT_TRUE(showsPage(*view, SettingsPage::project(shop)));
    // And the keyboard moves through the rows as before: Up goes to About.
    QTest::keyClick(sidebar, Qt::Key_Up);
    EXPECT_TRUE(showsPage(*view, SettingsPage::about()));
    EXPECT_EQ(focusedRows(*sidebar), "About");
}

/// What a screen reader hears of the sidebar's row the keyboard is on: its name, then its
/// description (read after the rest).
std::pair<QString, QString> heardFocusedRow(QListWidget& sidebar) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&sidebar);
    for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
        if (QAccessibleInterface* row = list->child(i); row != nullptr && row->state().focused) {
            return {row->text(QAccessible::Name), row->text(QAccessible::Description)};
        }
    }
    return {};
}

/// A page chosen by keys in the sidebar is heard as it is chosen, the keyboard staying on its row:
/// the row is described by what the page shows in text (About's version among it), in the order
/// shown and each line once, as a tab is heard with its page. Left by Tab and come back to, the row
/// is heard alone; a page shown while the keyboard is elsewhere describes no row.
TEST_F(SettingsAccessibilityTest, APageChosenInTheSidebarByKeysIsHeardWithWhatItShows) {
    polledProject("Shop", {makeServer(11, "web-1")});
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));
    auto* sidebar = findPart<QListWidget>(*view, "sidebar");
    sidebar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return sidebar->hasFocus(); }));
    EXPECT_EQ(heardFocusedRow(*sidebar), (std::pair<QString, QString>{"General", ""}));

    struct Chosen {
        Qt::Key key;
        QString row;
        QStringList lines;  // in this order, each once
    };
    const Chosen chosen[] = {
        {Qt::Key_Down, "Alerts", {AlertsPage::introText, AlertsPage::quietFooter}},
        {Qt::Key_Down,
         "About",
         {"Corvane.", "Version " + about.version() + ".", AboutPage::welcome}},
        {Qt::Key_Down, "Shop", {"Server environments.", "Server alerts."}},
        {Qt::Key_Up, "About", {"Version " + about.version() + "."}},
    };
    for (const Chosen& one : chosen) {
        SCOPED_TRACE(one.row.toStdString());
        QTest::keyClick(sidebar, one.key);
        const auto [name, description] = heardFocusedRow(*sidebar);
        EXPECT_EQ(name, one.row);
        qsizetype after = -1;
        for (const QString& line : one.lines) {
            const qsizetype at = description.indexOf(line);
            EXPECT_GT(at, after) << line.toStdString() << " in " << description.toStdString();
            EXPECT_EQ(description.count(line), 1) << line.toStdString();
            after = std::max(after, at);
        }
    }

    // Left and come back to: the row alone, its page staying.
    QWidget* away = pressTab();
    ASSERT_NE(away, sidebar);
    QWidget* back = nullptr;
    for (int press = 0; press < 4 && back != sidebar; ++press) {
        back = pressTab(true);
    }
    ASSERT_EQ(back, sidebar);
    EXPECT_EQ(heardFocusedRow(*sidebar), (std::pair<QString, QString>{"About", ""}));

    // The page changed while the keyboard is elsewhere: no row is described.
    ASSERT_NE(pressTab(), sidebar);
    settings.setRequestedPage(SettingsPage::general());
    ASSERT_TRUE(spinUntil([&] { return showsPage(*view, SettingsPage::general()); }));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->text(QAccessible::Description), QString()) << i;
    }
}

/// The sheets of the settings window, as opened there: adding a project ("+" under the sidebar)
/// and replacing a project's token ("Replace Token…"). Each is a dialog, read as it opens with its
/// heading and instructions (each permission with its title), each line once in the order shown;
/// each field is named by the caption over it, never its placeholder; and each stop of Tab inside
/// the sheet, from its first field round to it.
TEST_F(SettingsAccessibilityTest, EveryStopOfTheSheetsHasANameARoleAndItsState) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));

    auto* add = openedSheet<OnboardingView>(*findPart<QToolButton>(*view, "addButton"), *view,
                                            QStringLiteral("addSheet"));
    ASSERT_NE(add, nullptr);
    const QString readTitle =
        QStringLiteral("Read, Status, metrics, costs and alerts. Corvane can't change anything.");
    const QString writeTitle = QStringLiteral(
        "Read & Write, Also start, shut down, reboot and power off servers from Corvane. Each "
        "action asks you to confirm.");
    {
        SCOPED_TRACE("add");
        EXPECT_EQ(heard(add).role, "dialog");
        EXPECT_EQ(heardOpening(add),
                  (QStringList{
                      "Add a Hetzner Cloud project",
                      "Corvane needs an API token for each project.",
                      "1., Open the project in the Hetzner Console.",
                      "2., Go to Security, then API tokens, then Generate API token.",
                      "3., Choose the permission and copy the token.",
                      readTitle,
                      writeTitle,
                      "Corvane checks what the token can do before saving it, and stores it in "
                      "your keyring only. You can replace it later in Settings.",
                  }));
        EXPECT_EQ(fieldsNotNamedByALabel(*add), QStringList{});
        expectHeard(heardChain(findPart<QLineEdit>(*add, "nameField")),
                    {
                        {"API token", heardTextField, ""},
                        {"Cancel", heardButton, ""},
                        {"Hetzner Console", heardLink, ""},
                        {"How to create a token", heardLink, ""},
                        {"Project name", heardTextField, ""},
                    });
    }
    add->cancelButton()->click();
    ASSERT_TRUE(spinUntil(
        [&] { return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")) == nullptr; }));

    chooseSettingsPage(*view, SettingsPage::project(shop));
    ASSERT_TRUE(waitUntilSettled(*view));
    auto* form = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(form, nullptr);
    auto* replace = openedSheet<ReplaceTokenView>(*findPart<QPushButton>(*form, "replaceButton"),
                                                  *form, QStringLiteral("tokenSheet"));
    ASSERT_NE(replace, nullptr);
    {
        SCOPED_TRACE("replace");
        EXPECT_EQ(heard(replace).role, "dialog");
        EXPECT_EQ(heardOpening(replace),
                  (QStringList{"Replace the token for Shop", readTitle, writeTitle}));
        EXPECT_EQ(fieldsNotNamedByALabel(*replace), QStringList{});
        expectHeard(heardChain(findPart<QLineEdit>(*replace, "tokenField")),
                    {
                        {"Cancel", heardButton, ""},
                        {ReplaceTokenView::tokenCaption, heardTextField, ""},
                    });
    }
}

}  // namespace
}  // namespace corvane::testing
