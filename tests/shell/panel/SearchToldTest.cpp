// What the panel's search tells a screen reader as its query changes, read from Qt's accessibility
// events on a real X display with the bridge on: the count at every change, ahead of anything of
// the rows, and nothing of a row whose words stay. Orca, told more than fifty things at once, drops
// the count it would speak.
// Run under scripts/test-session (CORVANE_TEST_SESSION_BUS), which gives a private session bus.

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "support/Waiting.h"
#include "support/core/FakeHetznerClient.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/ScreenReaderBusFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/ToldLines.h"
#include "support/ui/ToldPanel.h"

namespace corvane::testing {
namespace {

constexpr const char* searchToldVariable = "CORVANE_SEARCH_TOLD";
constexpr const char* searchToldEndLine = "search told";

/// The start of an event's line, "told <event>", for the events noted while a key is handled.
std::optional<std::string> searchTold(const QAccessibleEvent& event) {
    switch (event.type()) {
        case QAccessible::ObjectShow:
            return "told show";
        case QAccessible::ObjectHide:
            return "told hide";
        case QAccessible::NameChanged:
            return "told name";
        case QAccessible::ObjectCreated:
            return "told created";
        case QAccessible::ObjectDestroyed:
            return "told destroyed";
        default:
            return std::nullopt;
    }
}

/// Runs on a real X display with the accessibility bridge on, inside the process the case below
/// starts; disabled elsewhere. A panel over forty servers "node-1" to "node-40": "node-" typed,
/// then "1" and "2" (node-12 alone), then BackSpace twice, back to all forty. Prints each key and
/// what Qt told while it was handled.
TEST(SearchToldInside, DISABLED_TypesAndErasesASearch) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ToldPanel panel(40);
    ASSERT_NO_FATAL_FAILURE(panel.show());
    QWidget& window = panel.window;
    PopoverView* view = panel.view;

    ToldLines told("key", searchTold);
    const auto press = [&](const std::string& name, auto key) {
        told.start(name);
        pressSettled(window, view, key);
    };
    for (const char c : std::string("node-")) {
        press(std::string(1, c), c);
    }
    press("1", '1');
    press("2", '2');
    press("BackSpace", Qt::Key_Backspace);
    press("BackSpace", Qt::Key_Backspace);
    told.print(searchToldEndLine);
}

bool isSearchRow(const std::string& told) {
    return told.find("ServerRow ") != std::string::npos;
}
bool isSearchCountShown(const std::string& told) {
    return told.rfind("show ", 0) == 0 && told.size() > 12 &&
           told.compare(told.size() - 12, 12, " searchCount") == 0;
}

class SearchToldTest : public ScreenReaderBusFixture {};

TEST_F(SearchToldTest, EveryChangeTellsItsCountFirstAndNothingOfRowsWhoseWordsStay) {
    ASSERT_TRUE(startInside(QStringLiteral("SearchToldInside.DISABLED_TypesAndErasesASearch"),
                            QString::fromLatin1(searchToldVariable), QStringLiteral("1"),
                            searchToldEndLine))
        << output.toStdString() << inside.readAllStandardError().toStdString();
    expectInsidePassed();
    const std::vector<StretchTold> keys = stretchesTold(output, "key");
    ASSERT_EQ(keys.size(), 9u) << output.toStdString();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const StretchTold& key = keys[i];
        SCOPED_TRACE("key " + std::to_string(i) + " " + key.name);
        const std::string all = toldText(key);
        // The first key shows the count with the bar, whatever the order; every later one tells
        // it again, "o" to "-" for the same forty matches too, before anything of a row.
        const auto count = std::find_if(key.told.begin(), key.told.end(), isSearchCountShown);
        EXPECT_NE(count, key.told.end()) << all;
        if (i > 0 && count != key.told.end()) {
            EXPECT_EQ(std::find_if(key.told.begin(), count, isSearchRow), count) << all;
        }
        // A row that stays, leaves or comes back keeps its words: no row is named anew.
        for (const std::string& told : key.told) {
            EXPECT_FALSE(isSearchRow(told) && told.rfind("name ", 0) == 0) << told;
        }
    }
}

}  // namespace
}  // namespace corvane::testing
