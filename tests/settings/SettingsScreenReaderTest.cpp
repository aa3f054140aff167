// The settings window from a screen reader's side: on a real X display with the desktop's
// accessibility bus, what the window exports (names, roles, states and where the keyboard is)
// reaches a client of that bus as it reaches Orca.

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "settings/SettingsViewFixture.h"
#include "support/ui/ScreenReaderBus.h"
#include "support/ui/ScreenReaderBusFixture.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// Where the process that shows the window learns that the reading is done.
constexpr const char* readerDoneVariable = "CORVANE_SCREEN_READER_DONE";
/// What that process prints once the window shows with the keyboard on its first field.
constexpr const char* readerShownLine = "window shown";

class SettingsScreenReaderInside : public SettingsViewFixture {};
// Run under scripts/test-session (CORVANE_TEST_SESSION_BUS), which gives a private session bus.
class SettingsScreenReaderTest : public ScreenReaderBusFixture {};

/// Runs on a real X display with the accessibility bridge on, inside the process the case below
/// starts; disabled elsewhere. Shows the project's page with the keyboard in its name field and
/// waits until the reader is done.
TEST_F(SettingsScreenReaderInside, DISABLED_ShowsAProjectPageUntilTheReaderIsDone) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString done = qEnvironmentVariable(readerDoneVariable);
    ASSERT_FALSE(done.isEmpty());
    const QUuid shop = polledProject("Shop", {makeServer(11, "web-1")});
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(shop));
    ASSERT_TRUE(waitUntilSettled(*view));
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get(), testing::patienceMs));
    auto* name = findPart<QLineEdit>(*view, "nameField");
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(spinUntil([&] { return name->hasFocus(); }));
    std::cout << readerShownLine << std::endl;
    // The reader's calls are answered on this loop while it waits.
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(done); }, 4 * patience));
}

/// Runs on a real X display with the accessibility bridge on, inside the process the case below
/// starts; disabled elsewhere. Opens the window on the General page, the keyboard going to the
/// sidebar as the window becomes active, and waits until the reader is done.
TEST_F(SettingsScreenReaderInside, DISABLED_OpensOnGeneralUntilTheReaderIsDone) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString done = qEnvironmentVariable(readerDoneVariable);
    ASSERT_FALSE(done.isEmpty());
    // As the application opens it: made on its first page, then shown and made active.
    SettingsView view(inputs());
    auto* sidebar = findPart<QListWidget>(view, "sidebar");
    ASSERT_NE(sidebar, nullptr);
    ASSERT_EQ(sidebar->selectedItems().value(0), view.row(SettingsPage::general()));
    view.resize(880, 680);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view, testing::patienceMs));
    ASSERT_TRUE(spinUntil([&] { return sidebar->hasFocus(); }));
    std::cout << readerShownLine << std::endl;
    EXPECT_TRUE(spinUntil([&] { return QFile::exists(done); }, 4 * patience));
}

/// An element a screen reader must hear: its role, its name, the states it must have and, for a
/// combo box, the label it must be labelled by and the value it must be heard with.
struct HeardCase {
    const char* role;
    const char* name;
    std::vector<int> states;
    const char* label = nullptr;
    const char* value = nullptr;
};

/// What the heard tree lacks of `cases`, one line each; empty when every case is heard.
std::vector<std::string> notHeard(const std::vector<HeardElement>& tree,
                                  const std::vector<HeardCase>& cases) {
    std::vector<std::string> out;
    for (const HeardCase& want : cases) {
        const bool heard = std::ranges::any_of(tree, [&](const HeardElement& element) {
            return element.role == QLatin1String(want.role) &&
                   element.name == QString::fromUtf8(want.name) &&
                   (want.label == nullptr ||
                    element.labels.contains(QString::fromUtf8(want.label))) &&
                   (want.value == nullptr || element.value == QString::fromUtf8(want.value)) &&
                   std::ranges::all_of(want.states, [&](int state) { return element.has(state); });
        });
        if (!heard) {
            out.push_back(std::string(want.role) + " \"" + want.name + "\"");
        }
    }
    return out;
}

/// The project's page shown on an X display with the accessibility bridge on, read from another
/// process over the accessibility bus, as a screen reader reads it: the sidebar's rows as list
/// items with the shown page's selected, the page's text field, switches, colour choices (the
/// project's colour checked), icon tiles and buttons by the names a person would say, and the
/// name field as the element with the keyboard.
TEST_F(SettingsScreenReaderTest, TheProjectPageReachesAScreenReaderOverTheAccessibilityBus) {
    const QString done = folder.filePath(QStringLiteral("done"));

    ASSERT_TRUE(startInside(QStringLiteral("SettingsScreenReaderInside."
                                           "DISABLED_ShowsAProjectPageUntilTheReaderIsDone"),
                            QString::fromLatin1(readerDoneVariable), done, readerShownLine))
        << output.toStdString() << inside.readAllStandardError().toStdString();

    const std::vector<HeardCase> cases = {
        {"list item", "General", {}},
        {"list item", "Shop", {HeardElement::selected}},
        {"text", "Name", {HeardElement::focused}},
        // Each price field by its server.
        {"text", "Monthly price of web-1", {}},
        {"radio button", "Black or white", {HeardElement::checked}},
        {"radio button", "Red", {}},
        {"radio button", "server.rack", {HeardElement::checked}},
        {"push button", "Replace Token\u2026", {HeardElement::enabled}},
        {"push button", "Remove Project\u2026", {HeardElement::enabled}},
        {"push button", "Add a project", {}},
        // The server's environment and alert lists, each named and labelled by what it sets of
        // the server.
        {"combo box", "Environment of web-1", {}, "Environment of web-1", "Automatic"},
        {"combo box", "Alerts of web-1", {}, "Alerts of web-1", "Global rules"},
    };
    ScreenReader reader(busAddress());
    ASSERT_TRUE(reader.connected());
    std::vector<HeardElement> tree;
    std::vector<std::string> missing;
    // The bridge registers the application and exports the window as they come: read until the
    // page is heard whole (a fault waits out the patience).
    const bool heard = spinUntil([&] {
        const auto application = reader.application(QStringLiteral("Corvane"));
        if (!application) {
            return inside.state() == QProcess::NotRunning;
        }
        tree = reader.showingTree(application->first, application->second);
        missing = notHeard(tree, cases);
        return missing.empty();
    });
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_TRUE(heard);
    for (const std::string& line : missing) {
        ADD_FAILURE() << "not heard: " << line;
    }
    if (!missing.empty()) {
        for (const HeardElement& element : tree) {
            std::cout << "heard: " << element.role.toStdString() << " \""
                      << element.name.toStdString() << "\" "
                      << element.labels.join(QLatin1Char(',')).toStdString() << "\n";
        }
    }
    // Every element with a role a person acts on has a name.
    for (const HeardElement& element : tree) {
        for (const char* role : {"push button", "check box", "radio button", "combo box", "text",
                                 "list item", "spin button", "link", "page tab"}) {
            if (element.role == QLatin1String(role)) {
                EXPECT_FALSE(element.name.trimmed().isEmpty()) << "a nameless " << role;
            }
        }
    }

    expectInsidePassed();
}

/// The window opening on a page, heard from another process over the accessibility bus: the list
/// of pages takes the keyboard, and then its current row, the page's, is told as the focused
/// element: the last word of the opening is the page's name, whether a screen reader hears both
/// (the list, then "General") or, when busy, only the newest.
TEST_F(SettingsScreenReaderTest, OpeningTellsTheListThenItsCurrentPageLast) {
    BusEventListener listener(busAddress());
    ASSERT_TRUE(listener.listening());
    ScreenReader reader(busAddress());
    ASSERT_TRUE(reader.connected());
    const QString done = folder.filePath(QStringLiteral("done"));

    ASSERT_TRUE(startInside(QStringLiteral("SettingsScreenReaderInside."
                                           "DISABLED_OpensOnGeneralUntilTheReaderIsDone"),
                            QString::fromLatin1(readerDoneVariable), done, readerShownLine))
        << output.toStdString() << inside.readAllStandardError().toStdString();

    // The names of the elements told taking the keyboard, in order.
    const auto told = [&] {
        QStringList names;
        for (const BusEvent& event : listener.events()) {
            if (event.kind == BusEvent::Kind::focus) {
                names << reader.name(event.service, event.path);
            }
        }
        return names;
    };
    const QString list = SettingsSidebar::listName;
    const QString general = QStringLiteral("General");
    QStringList names;
    const bool last = spinUntil([&] {
        names = told();
        return names.contains(list) && names.last() == general;
    });
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_TRUE(last) << "told: " << names.join(QStringLiteral(", ")).toStdString();
    // The row is not told before the list: a screen reader keeping the newest would lose it.
    EXPECT_EQ(names.indexOf(general), names.lastIndexOf(list) + 1)
        << "told: " << names.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(names.count(general), 1)
        << "told: " << names.join(QStringLiteral(", ")).toStdString();

    expectInsidePassed();
}

}  // namespace
}  // namespace corvane::testing
