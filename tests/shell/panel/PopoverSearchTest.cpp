// Searching the panel by typing: which keys start a search, the highlight, Return, Escape.

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"
#include "corvane/shell/panel/SearchCount.h"
#include "shell/panel/PopoverFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

class PopoverSearchTest : public PopoverFixture {
protected:
    /// The number of matches as the search bar shows it.
    QString searchCount() const {
        return part<QLabel>(*panelSearchBar(*view), "searchCount")->text();
    }
    /// A key press that reaches the panel itself, whatever has the keyboard.
    void pressOnPanel(char key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(view, key, modifiers);
        EXPECT_TRUE(waitUntilSettled(window));
    }
};

TEST(SearchCharacters, KeepsLettersDigitsAndThreeMarks) {
    const std::pair<QString, QString> cases[] = {
        {"a", "a"},   {"W", "W"}, {"7", "7"}, {"é", "é"},        {"-", "-"},    {".", "."},
        {"_", "_"},   {" ", ""},  {"/", ""},  {"!?", ""},        {"a b", "ab"}, {"\t", ""},
        {"\x1b", ""}, {"ß", "ß"}, {"ж", "ж"}, {"a/b.c", "ab.c"},
    };
    for (const auto& [typed, kept] : cases) {
        EXPECT_EQ(searchCharacters(typed), kept) << typed.toStdString();
    }
}

TEST(SearchBarCount, MatchesWithPluralAndNoMatch) {
    EXPECT_EQ(searchcount::countText(0), "No match");
    EXPECT_EQ(searchcount::countText(1), "1 match · ↩ opens");
    EXPECT_EQ(searchcount::countText(3), "3 matches · ↩ opens");
}

TEST_F(PopoverSearchTest, TypingStartsASearchThatTheFieldExtends) {
    open();
    world.actions.setRoute(PanelRoute{PanelRoute::Costs{}});
    EXPECT_TRUE(waitUntilSettled(window));
    ASSERT_EQ(view->state().tab, PanelTab::costs);
    // The route opened the costs with the keyboard on the root: the page took it, read as it
    // opens; typing on it reaches the root all the same.
    ASSERT_EQ(QApplication::focusWidget(), shownPage(*view));

    type("web");
    EXPECT_EQ(view->state().query, "web");
    EXPECT_EQ(view->state().tab, PanelTab::servers);
    ASSERT_NE(panelSearchBar(*view), nullptr);
    EXPECT_TRUE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), &panelSearchBar(*view)->field());
    EXPECT_EQ(panelSearchBar(*view)->field().text(), "web");
    EXPECT_FALSE(panelSearchBar(*view)->field().hasSelectedText());
    EXPECT_EQ(panelSearchBar(*view)->field().cursorPosition(), 3);
    // web-1, web-2 of alpha, web-9 of beta.
    EXPECT_EQ(searchCount(), "3 matches · ↩ opens");
    // Heard as it shows and changes, the keyboard staying in the search field.
    EXPECT_EQ(heardAnswer(part<QLabel>(*panelSearchBar(*view), "searchCount")),
              "3 matches · ↩ opens");

    type("-9");
    EXPECT_EQ(searchCount(), "1 match · ↩ opens");
}

TEST_F(PopoverSearchTest, KeysThatDoNotStartASearch) {
    open();
    pressOnPanel('w', Qt::ControlModifier);
    pressOnPanel(' ');
    pressOnPanel('/');
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));

    // Not on a server page, while adding a project, nor while locked.
    post(PanelRoute{PanelRoute::Server{alpha.id, 1, MetricRange::hour}});
    pressOnPanel('w');
    EXPECT_TRUE(view->state().query.isEmpty());
    post(PanelRoute{PanelRoute::AddProject{}});
    pressOnPanel('w');
    EXPECT_TRUE(view->state().query.isEmpty());
    post(PanelRoute{PanelRoute::Servers{}});
    world.model.setLocked(true);
    pressOnPanel('w');
    EXPECT_TRUE(view->state().query.isEmpty());
    world.model.setLocked(false);
    EXPECT_TRUE(waitUntilSettled(window));
    pressOnPanel('W', Qt::ShiftModifier);
    EXPECT_EQ(view->state().query, "W");
}

TEST_F(PopoverSearchTest, ArrowsMoveTheHighlightAndReturnOpensIt) {
    std::vector<std::pair<QString, std::optional<DetailTarget>>> listSaw;
    PanelPages pages;
    pages.serverList = [&](const ServerListInputs& in) {
        listSaw.emplace_back(in.query, in.highlighted);
        return ServerListPage{
            new QWidget, [&](const QString& q, const auto& h) { listSaw.emplace_back(q, h); }, {}};
    };
    open(pages);
    type("web");
    // Stored order: alpha's servers sorted by name, then beta's.
    std::vector<DetailTarget> expected = {DetailTarget::plain(alpha.id, 1),
                                          DetailTarget::plain(alpha.id, 2),
                                          DetailTarget::plain(beta.id, 7)};
    EXPECT_EQ(searchCount(), "3 matches · ↩ opens");
    EXPECT_EQ(listSaw.back().second, expected[0]);

    key(Qt::Key_Down);
    EXPECT_EQ(listSaw.back().second, expected[1]);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(view->state().highlight(), 2);
    EXPECT_EQ(listSaw.back().second, expected[2]);
    for (int i = 0; i < 4; ++i) {
        key(Qt::Key_Up);
    }
    EXPECT_EQ(view->state().highlight(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(panelSearchBar(*view)->field().cursorPosition(), 3);  // the arrows moved no caret

    key(Qt::Key_Return);
    EXPECT_EQ(view->state().detail, expected[1]);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_EQ(view->page(), PanelPage::detail);
    EXPECT_EQ(QApplication::focusWidget(), shownPage(*view));
}

// The page opened from the search takes the keyboard on itself, a pane named after it: a screen
// reader that lags behind, and skipped the field's taking the keyboard from the root, hears a new
// object take it. The root, unnamed meanwhile, says nothing around it; it takes the name back
// with the keyboard as the panel opens again, and each page opened is another pane.
TEST_F(PopoverSearchTest, APageOpenedFromTheSearchTakesTheKeyboardOnItselfNamedOnce) {
    open();
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(heard(view), (Heard{"Servers of All Projects", "panel", ""}));

    type("web-9");
    key(Qt::Key_Return);
    ASSERT_EQ(view->page(), PanelPage::detail);
    QPointer<QWidget> first = shownPage(*view);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(heard(first), (Heard{"web-9", "panel", ""}));
    EXPECT_EQ(heardPanesAround(first), QStringList());
    // No stop of the Tab chain: Tab goes on to the panel's first stop, as from the root.
    key(Qt::Key_Tab);
    QWidget* fromPage = QApplication::focusWidget();
    EXPECT_NE(fromPage, first);
    view->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), fromPage);

    // Back to the list, the list page holds the keyboard; letters typed on it reach the root's
    // search: another server, another pane.
    first->setFocus(Qt::OtherFocusReason);
    post(PanelRoute{PanelRoute::Servers{}});
    ASSERT_EQ(view->page(), PanelPage::list);
    EXPECT_EQ(QApplication::focusWidget(), shownPage(*view));
    EXPECT_EQ(heard(shownPage(*view)), (Heard{"Servers of All Projects", "panel", ""}));
    type("db");
    ASSERT_EQ(QApplication::focusWidget(), &panelSearchBar(*view)->field());
    key(Qt::Key_Return);
    ASSERT_EQ(view->page(), PanelPage::detail);
    QWidget* second = shownPage(*view);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(heard(second), (Heard{"db-1", "panel", ""}));
    EXPECT_EQ(heardPanesAround(second), QStringList());

    // The root taking the keyboard (a click on it, the panel opening again) takes the name back.
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(heard(view), (Heard{"db-1", "panel", ""}));
    EXPECT_EQ(heard(second).name, QString());
}

// A screen reader that lags behind asks the control that had the keyboard where it stood as it
// tells of the page that follows; deleted, Orca dropped all it had to say of that page. The page
// left is kept, hidden in a window of its own, until the next one leaves: one at a time.
TEST_F(PopoverSearchTest, AServerOpenedByReturnKeepsTheSearchFieldUntilTheNextPageLeaves) {
    open();
    type("web");
    QPointer<QLineEdit> field = &panelSearchBar(*view)->field();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QPointer<QWidget> listPage = shownPage(*view);

    key(Qt::Key_Return);
    ASSERT_EQ(view->page(), PanelPage::detail);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->isVisible());
    // A late answer of the page left gives it no keyboard.
    field->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), shownPage(*view));
    EXPECT_NE(shownPage(*view), listPage);
    // It tells the panel nothing more.
    Q_EMIT listPage->findChild<SearchBar*>()->queryEdited(QStringLiteral("db"));
    EXPECT_TRUE(view->state().query.isEmpty());

    // Back to the list: the server page is kept now, and the field goes with its page.
    QPointer<QWidget> serverPage = shownPage(*view);
    post(PanelRoute{PanelRoute::Servers{}});
    ASSERT_EQ(view->page(), PanelPage::list);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(field, nullptr);
    EXPECT_EQ(listPage, nullptr);
    ASSERT_NE(serverPage, nullptr);
    EXPECT_TRUE(serverPage->isHidden());
    // Out of the panel's window, nothing of it takes the keyboard.
    EXPECT_NE(serverPage->window(), view->window());
    serverPage->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(QApplication::focusWidget(), serverPage);
    EXPECT_EQ(part(*view, PopoverView::contentName)
                  ->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)
                  .size(),
              1);
}

TEST_F(PopoverSearchTest, ReturnWithoutAMatchDoesNothing) {
    open();
    type("zzz");
    EXPECT_EQ(searchCount(), "No match");
    key(Qt::Key_Return);
    EXPECT_FALSE(view->state().detail.has_value());
    EXPECT_EQ(view->state().query, "zzz");
}

TEST_F(PopoverSearchTest, EscapeClearsTheSearchBeforeItClosesThePanel) {
    open();
    type("db");
    ASSERT_EQ(QApplication::focusWidget(), &panelSearchBar(*view)->field());

    key(Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 0);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), view);

    key(Qt::Key_Escape);
    EXPECT_EQ(window.escapes, 1);
}

// Erasing the last character is a small change: the keyboard stays in the field (a screen reader
// reads nothing again), the whole list shows, no count is told; the bar goes once the keyboard
// leaves it. The clear button ends the search.
TEST_F(PopoverSearchTest, ErasingTheLastCharacterKeepsTheFieldTheClearButtonEndsTheSearch) {
    open();
    type("d");
    QLineEdit* field = &panelSearchBar(*view)->field();
    auto* count = part<QLabel>(*panelSearchBar(*view), "searchCount");
    key(Qt::Key_Backspace);
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(heardAnswer(count), "(not shown)");

    // Typing again extends the query in the same field.
    type("w");
    EXPECT_EQ(view->state().query, "w");
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(count->isVisibleTo(view));
    key(Qt::Key_Backspace);

    // Tab to the clear button keeps the bar; on from it, the bar goes behind the keyboard.
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(),
              part<QAbstractButton>(*panelSearchBar(*view), "clearButton"));
    EXPECT_TRUE(panelSearchBar(*view)->isVisibleTo(view));
    key(Qt::Key_Tab);
    EXPECT_TRUE(waitUntilSettled(window));
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    EXPECT_FALSE(view->state().searching);

    type("w");
    QTest::mouseClick(part<QAbstractButton>(*panelSearchBar(*view), "clearButton"), Qt::LeftButton);
    EXPECT_TRUE(waitUntilSettled(window));
    EXPECT_TRUE(view->state().query.isEmpty());
    EXPECT_FALSE(panelSearchBar(*view)->isVisibleTo(view));
    EXPECT_EQ(QApplication::focusWidget(), view);
}

/// The clear button's symbol is a grey disc that fills it: its ring, along the button's edge,
/// keeps clear of the disc and reads at 3:1 against all it touches, in light and dark.
TEST(SearchBarClear, TheRingReadsAgainstWhatItTouches) {
    MenuPanel window;
    auto* bar = new SearchBar;
    bar->setQuery(QStringLiteral("web"));
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(bar);
    window.setContent(holder);
    window.resize(390, 80);
    window.show();
    ASSERT_TRUE(focusActivate(window));
    EXPECT_TRUE(waitUntilSettled(window));
    auto* clear = part<QWidget>(*bar, "clearButton");
    inLightAndDark([&](Appearance appearance) {
        SCOPED_TRACE(appearanceName(appearance).toStdString());
        const FocusReading reading = readFocus(*clear);
        EXPECT_GE(reading.strong, ringPixels(*clear));
        expectRingReads(reading);
        keepGrab(reading.focused, QStringLiteral("search-clear-ring"), appearance);
    });
}

}  // namespace
