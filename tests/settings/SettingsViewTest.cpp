/*
 * Drives the settings window through its sidebar, buttons, keys and page requests, then checks
 * both what it shows and what changed in the stores behind it. Projects go through the fixture
 * into a monitor whose pollers ask fake providers, and the view reads them back through a settings
 * model. Some cases hold the view alone; others put it in a SettingsWindow, where closing,
 * activation and the frame's title come into play. Removals, polls and closing sheets finish on
 * the event loop, so the cases wait for them before checking their results. The last cases measure
 * the pages' margins and render them in light and dark.
 */
#include "corvane/settings/SettingsView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/kit/AppActions.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/AlertsPage.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/GeneralPage.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/shell/app/MonitorGeneralModel.h"
#include "corvane/shell/app/MonitorSettingsModel.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/app/UpdatesAboutModel.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FormLines.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/ShownSettingsPage.h"
#include "support/ui/TextInk.h"

#include "settings/SettingsViewFixture.h"
namespace corvane::testing {
namespace {

class SettingsViewTest : public SettingsViewFixture {};

TEST_F(SettingsViewTest, StartsOnGeneralWhateverThePanelSelected) {
    const QUuid alpha = addProject("Alpha");
    const QUuid beta = addProject("Beta");
    // Selected before the view is made, so a view that opened on the store's selection would start
    // on Beta.
    projects.setSelectedID(beta);

    auto view = makeView();
    EXPECT_TRUE(showsPage(*view, SettingsPage::general()));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("General"));
    ASSERT_NE(findPart<GeneralPage>(*view, "generalPage"), nullptr);
    EXPECT_TRUE(findPart<GeneralPage>(*view, "generalPage")->isVisible());
    // The sidebar's current row has to agree with the shown page even though no row was chosen
    // yet.
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->currentItem(),
              view->row(SettingsPage::general()));
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    EXPECT_TRUE(findPart<QToolButton>(*view, "addButton")->isEnabled());
    EXPECT_GE(view->minimumWidth(), SettingsView::contentMinimumWidth);
    EXPECT_GE(view->minimumHeight(), SettingsView::contentMinimumHeight);

    // Fixed rows, the heading that cannot be chosen, then the projects in the store's order.
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(0)->text(), QStringLiteral("General"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(1)->text(), QStringLiteral("Alerts"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(2)->text(), QStringLiteral("About"));
    // Rows 0 to 2 are the fixed pages, so row 3 is the heading; projectRows() collects what comes
    // after it.
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(3)->flags() & Qt::ItemIsSelectable,
              Qt::NoItemFlags);
    EXPECT_EQ(projectRows(*view), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(view->row(SettingsPage::project(alpha))->text(), QStringLiteral("Alpha"));

    // Choosing rows in the sidebar shows their pages; the remove button follows.
    struct Case {
        SettingsPage page;
        QString title;
        bool removable;
    };
    // A project stands between two fixed pages, so the remove button is seen to go from disabled
    // to enabled and back again.
    for (const Case& row : {Case{SettingsPage::alerts(), "Alerts", false},
                            Case{SettingsPage::project(beta), "Beta", true},
                            Case{SettingsPage::about(), "About", false}}) {
        SCOPED_TRACE(row.title.toStdString());
        findPart<QListWidget>(*view, "sidebar")->setCurrentItem(view->row(row.page));
        EXPECT_TRUE(showsPage(*view, row.page));
        EXPECT_EQ(view->windowTitle(), row.title);
        EXPECT_EQ(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled(), row.removable);
    }
    // The loop ends on About, so that page must now be the one on top of the stack.
    EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
              findPart<AboutPage>(*view, "aboutPage"));
}

TEST_F(SettingsViewTest, WithoutProjectsThereIsNothingToRemove) {
    auto view = makeView();
    EXPECT_TRUE(projectRows(*view).isEmpty());
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
}

TEST_F(SettingsViewTest, AClosedWindowReadsNothingUntilShownThenShowsTheLatestProjects) {
    auto view = makeView();
    view->hide();
    // Counted after hiding, so the reads made while the window was first built and shown do not
    // matter.
    const int before = settingsModel.projectReads;
    addProject("Lab");
    addProject("Web");
    // Runs what the two additions posted, so that a read put off to the event loop would be
    // counted here and not slip past the check.
    deliverPosted();
    EXPECT_EQ(settingsModel.projectReads, before);
    // The hidden window keeps its old, empty list; it is brought up to date by the next show, not
    // by the store's changes.
    EXPECT_TRUE(projectRows(*view).isEmpty());

    view->show();
    // Two projects were added but the list is read once, and within show() itself, as no event is
    // processed before this check.
    EXPECT_EQ(settingsModel.projectReads, before + 1);
    EXPECT_EQ(projectRows(*view), (QStringList{QStringLiteral("Lab"), QStringLiteral("Web")}));
}

TEST_F(SettingsViewTest, RequestsAreTakenOnceEach) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();

    // The second round asks for the same page again: it can work only if the first request was
    // taken out of the settings and did not stay there as an equal value.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Leaves the project's page first, so that its being shown afterwards is the work of the
        // request.
        chooseSettingsPage(*view, SettingsPage::general());
        settings.setRequestedPage(SettingsPage::project(alpha));
        EXPECT_TRUE(showsPage(*view, SettingsPage::project(alpha)));
        // Empty as soon as the setter returns: a visible window takes the request at once, without
        // waiting for the event loop.
        EXPECT_EQ(settings.requestedPage(), std::nullopt);
        ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
        EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, alpha);
        EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
                  findPart<ProjectForm>(*view, "projectForm"));
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Alpha"));
        EXPECT_TRUE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    }

    // A project that is no longer there.
    settings.setRequestedPage(SettingsPage::project(QUuid::createUuid()));
    // A request that finds no project is used up as well; left in place, it could take the window
    // to the placeholder again later.
    EXPECT_EQ(settings.requestedPage(), std::nullopt);
    EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
              findPart<QWidget>(*view, "placeholder"));
    EXPECT_EQ(findPart<QLabel>(*view, "placeholderTitle")->text(),
              QStringLiteral("No Project Selected"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Settings"));
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    // The placeholder replaces the form of Alpha, which was the page shown before, and that form
    // must not linger behind it.
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm"), nullptr);
}

TEST_F(SettingsViewTest, ARequestBeforeTheWindowExistsIsTakenAtTheFirstShow) {
    const QUuid alpha = addProject("Alpha");
    // The window is given a function that makes the view, not a finished view, so the request
    // below is already waiting when the view first shows.
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    settings.setRequestedPage(SettingsPage::project(alpha));
    window.show();
    deliverPosted();

    // The view is the window's own; it is looked up here to be asked about its page.
    auto* view = window.window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(showsPage(*view, SettingsPage::project(alpha)));
    EXPECT_EQ(settings.requestedPage(), std::nullopt);
    // The page's title replaces the frame's first one.
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Alpha"));

    // Closing and showing again keeps the page; a later request moves it.
    window.window()->close();
    // Set while the window is closed, so it has to wait for the next show. The same view pointer
    // is used after that, which relies on closing to hide the view and not delete it.
    settings.setRequestedPage(SettingsPage::alerts());
    window.show();
    EXPECT_TRUE(showsPage(*view, SettingsPage::alerts()));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Alerts"));
}

/// Ctrl+W and Escape close the settings window, wherever the keyboard is in it (a text field
/// included); an open sheet or question takes Escape first, and closing it through its frame
/// cancels it the same way: the window stays, nothing changes, and the sheet opens again.
TEST_F(SettingsViewTest, TheKeyboardClosesTheWindowAfterAnOpenSheet) {
    const QUuid shop = addProject("Shop");
    // The poller is made after the project's token has been read, so the pointer can be taken only
    // once the monitor has come to rest.
    ASSERT_TRUE(monitorWaits());
    // Kept to compare at the end: a different poller would mean that some key had changed the
    // project or its token.
    const ProjectPoller* poller = monitor.poller(shop);
    ASSERT_NE(poller, nullptr);
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    window.show();
    auto* view = window.window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    // Each round ends with the window closed, so the next begins by showing it again and making it
    // active. The result is returned for the caller to assert, since an assertion inside the
    // lambda would leave only the lambda.
    const auto bringBack = [&] {
        window.show();
        // The offscreen platform does not activate a window shown again by itself.
        QApplication::setActiveWindow(window.window());
        return QTest::qWaitForWindowActive(window.window(), testing::patienceMs);
    };
    // The offscreen platform does not hand a new window the keyboard by itself either.
    const auto activate = [](QWidget* sheet) {
        QApplication::setActiveWindow(sheet);
        return QTest::qWaitForWindowActive(sheet, testing::patienceMs) &&
               QApplication::activeWindow() == sheet;
    };
    // Sends the key where a real one would go, to the widget with the focus, or to the active
    // window when no widget has it. Posted events are then delivered, so that a close put off by
    // the key has happened before the caller looks.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : QApplication::activeWindow(), key, modifiers);
        deliverPosted();
    };

    struct Key {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{"Ctrl+W", Qt::Key_W, Qt::ControlModifier},
                        {"Escape", Qt::Key_Escape, Qt::NoModifier}};
    for (const Key& key : keys) {
        // Two keys, each with the focus outside and inside a text field, make four rounds, and
        // each must end with the window closed.
        for (bool inField : {false, true}) {
            SCOPED_TRACE(std::string(key.name) + (inField ? " in the name field" : ""));
            ASSERT_TRUE(bringBack());
            chooseSettingsPage(*view,
                               inField ? SettingsPage::project(shop) : SettingsPage::general());
            if (inField) {
                QLineEdit* name = findPart<QLineEdit>(*view, "nameField");
                ASSERT_NE(name, nullptr);
                name->setFocus();
                // The line edit sees the key first here, so the round shows that it lets both
                // shortcuts through to the window.
                ASSERT_EQ(QApplication::focusWidget(), name);
            }
            press(key.key, key.modifiers);
            EXPECT_FALSE(window.window()->isVisible());
        }
    }

    // The sheet is opened and looked up through functions because each opening may make a new
    // widget and choosing a page may replace the form; a pointer kept from an earlier round could
    // be dead. shown() gives nullptr once the sheet is closed.
    struct Sheet {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> shown;
    };
    const Sheet sheets[] = {
        {"add sheet", [&] { findPart<QToolButton>(*view, "addButton")->click(); },
         [&] { return shownNamed<OnboardingView>(*window.window(), QStringLiteral("addSheet")); }},
        {"token sheet",
         [&] {
             // The replace button is part of the project's form, so that page has to be shown
             // before the button can be found.
             chooseSettingsPage(*view, SettingsPage::project(shop));
             findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"), "replaceButton")
                 ->click();
         },
         [&] {
             return shownNamed<ReplaceTokenView>(*window.window(), QStringLiteral("tokenSheet"));
         }},
        {"removal question",
         [&] {
             // The remove button is enabled on a project's page only, and a click on a disabled
             // button does nothing.
             chooseSettingsPage(*view, SettingsPage::project(shop));
             findPart<QToolButton>(*view, "removeProjectButton")->click();
         },
         [&] { return shownNamed<QMessageBox>(*window.window(), QStringLiteral("removeDialog")); }},
    };
    // Each way a sheet is left: Escape, or its window's frame (none).
    const std::optional<Key> ways[] = {keys[1], std::nullopt};
    // Three sheets, each left in two ways, make six rounds; each opens its sheet twice and ends by
    // closing the window.
    for (const Sheet& sheet : sheets) {
        for (const std::optional<Key>& way : ways) {
            SCOPED_TRACE(std::string(sheet.name) + " left by " + (way ? way->name : "its frame"));
            ASSERT_TRUE(bringBack());
            sheet.open();
            QWidget* open = sheet.shown();
            ASSERT_NE(open, nullptr);
            // The sheet must be the active window before the key is sent, or Escape would go to
            // the settings window behind it and close that instead.
            ASSERT_TRUE(activate(open));
            if (way) {
                press(way->key, way->modifiers);
            } else {
                // close() sends the same close event as the frame's own button, so it takes the
                // path of a sheet closed with the mouse.
                open->close();
                deliverPosted();
            }
            // The sheet may finish closing on the event loop, so its end is waited for before the
            // store is checked.
            ASSERT_TRUE(spinUntil([&] { return sheet.shown() == nullptr; }));
            EXPECT_TRUE(window.window()->isVisible());
            EXPECT_TRUE(projects.project(shop).has_value());
            // addProject() stores "token-" followed by the name, so this is the token the project
            // began with.
            EXPECT_EQ(storedToken(shop), "token-Shop");

            // It opens again; after it, the window's own turn.
            sheet.open();
            // The second opening shows that the first one left no state behind that keeps the
            // sheet from coming back.
            ASSERT_NE(sheet.shown(), nullptr);
            EXPECT_TRUE(sheet.shown()->isVisible());
            ASSERT_TRUE(activate(sheet.shown()));
            press(Qt::Key_Escape);
            ASSERT_TRUE(spinUntil([&] { return sheet.shown() == nullptr; }));
            EXPECT_TRUE(window.window()->isVisible());
            // Makes the settings window active again, so that the next Escape has it as its target
            // now that the sheet is gone.
            ASSERT_TRUE(bringBack());
            // The same key as a moment ago, but with no sheet open it now closes the window
            // itself.
            press(Qt::Key_Escape);
            EXPECT_FALSE(window.window()->isVisible());
        }
    }
    // Nothing the keys did touched the project's poller.
    EXPECT_EQ(monitor.poller(shop), poller);
}

/// A sheet or question opened by keys and left by Escape gives the keyboard back to the control
/// that opened it, in the window made active again: the offscreen platform, as a desktop without
/// a window manager, activates nothing by itself, and the next Tab would say nothing.
TEST_F(SettingsViewTest, EscapeOnASheetLandsTheKeyboardOnItsOpener) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    window.show();
    // The settings window is made active by hand only here, before the loop; after each sheet it
    // has to become active again through the application's own code.
    QApplication::setActiveWindow(window.window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.window(), testing::patienceMs));
    auto* view = window.window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    // One page serves all three rounds: the add and remove buttons of the bar are enabled on it,
    // and it holds the button for the token sheet.
    chooseSettingsPage(*view, SettingsPage::project(shop));
    ASSERT_TRUE(waitUntilSettled(*view));
    struct Sheet {
        const char* name;
        std::function<QWidget*()> opener;
        std::function<QWidget*()> shown;
    };
    const Sheet sheets[] = {
        {"add sheet", [&] { return findPart<QToolButton>(*view, "addButton"); },
         [&] { return shownNamed<OnboardingView>(*window.window(), QStringLiteral("addSheet")); }},
        {"token sheet",
         [&] {
             return findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"),
                                          "replaceButton");
         },
         [&] {
             return shownNamed<ReplaceTokenView>(*window.window(), QStringLiteral("tokenSheet"));
         }},
        {"removal question", [&] { return findPart<QToolButton>(*view, "removeProjectButton"); },
         [&] { return shownNamed<QMessageBox>(*window.window(), QStringLiteral("removeDialog")); }},
    };
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        QWidget* opener = sheet.opener();
        ASSERT_NE(opener, nullptr);
        // The opener gets the focus as if reached by Tab, so there is a definite place for the
        // keyboard to come back to.
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() == opener; }));
        // Opened by a key and not by click(), which would open the sheet whether or not the button
        // answers to Return.
        QTest::keyClick(opener, Qt::Key_Return);
        QWidget* open = nullptr;
        // The assignment inside the condition keeps the sheet that ended the wait, so it need not
        // be looked up a second time.
        ASSERT_TRUE(spinUntil([&] { return (open = sheet.shown()) != nullptr; }));
        QApplication::setActiveWindow(open);
        ASSERT_TRUE(QTest::qWaitForWindowActive(open, testing::patienceMs));
        // The sheet may not have given the focus to a widget of its own yet; the key then goes to
        // the sheet itself.
        QWidget* inSheet = QApplication::focusWidget();
        QTest::keyClick(inSheet != nullptr ? inSheet : open, Qt::Key_Escape);
        ASSERT_TRUE(spinUntil([&] { return sheet.shown() == nullptr; }));
        // Both halves are needed: the focus can be right inside a window that is not active, and
        // an active window can have its focus elsewhere. The opener is compared by pointer, so the
        // page must not have been built anew in the meantime.
        EXPECT_TRUE(spinUntil([&] {
            return QApplication::activeWindow() == window.window() &&
                   QApplication::focusWidget() == opener;
        })) << focusChainName(QApplication::focusWidget()).toStdString();
    }
    // The last sheet is the removal question, so this also shows that Escape answers it with no.
    EXPECT_TRUE(projects.project(shop).has_value());
}

TEST_F(SettingsViewTest, RemovingFromTheBarOrThePage) {
    // Two places to start from and two answers make four rounds, with a store and a window set up
    // anew in each.
    for (bool fromPage : {false, true}) {
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(std::string(fromPage ? "page" : "bar") +
                         (confirm ? " remove" : " cancel"));
            // All four rounds share one fixture, so the projects and secrets of the last round are
            // cleared; otherwise a second "Beta" would stand in the sidebar rows compared below.
            projects.setProjects({});
            secrets->items.clear();
            const QUuid alpha = addProject("Alpha");
            const QUuid beta = addProject("Beta");
            // Waits until both projects have been polled and no poll is running, so that the count
            // taken below cannot grow from a poll already under way.
            ASSERT_TRUE(monitorWaits());
            const ProjectPoller* alphaPoller = monitor.poller(alpha);
            ASSERT_NE(alphaPoller, nullptr);
            const int betaReads = serverReads(beta);
            // Gives Alpha an agent link, so that the round can show that removal forgets it and
            // that cancelling keeps it.
            QFuture<void> prepared = monitor.agents().prepare(alpha, 7, AgentAddress::custom,
                                                              QStringLiteral("10.0.0.7"), 7311);
            ASSERT_TRUE(spinUntil([&] { return prepared.isFinished(); }));
            ASSERT_TRUE(monitor.agents().link(alpha, 7).has_value());

            auto view = makeView();
            chooseSettingsPage(*view, SettingsPage::project(alpha));
            ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
            // Both buttons must open the same question, so everything after this branch is checked
            // alike for the two.
            if (fromPage) {
                findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"), "removeButton")
                    ->click();
            } else {
                findPart<QToolButton>(*view, "removeProjectButton")->click();
            }
            QMessageBox* dialog = shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"));
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->text(), QStringLiteral("Remove Alpha?"));
            EXPECT_EQ(dialog->informativeText(), SettingsView::removeMessage);
            // Remove is looked up by its text, Cancel by its standard button; both are checked
            // before either is clicked.
            QPushButton* remove = dialogButton(*dialog, QStringLiteral("Remove"));
            ASSERT_NE(remove, nullptr);
            ASSERT_NE(dialog->button(QMessageBox::Cancel), nullptr);

            (confirm ? remove : dialog->button(QMessageBox::Cancel))->click();
            if (confirm) {
                // The removal finishes on the event loop, and the return to General may come after
                // the project has left the store, so both are waited for together.
                ASSERT_TRUE(spinUntil([&] {
                    return !projects.project(alpha) && showsPage(*view, SettingsPage::general());
                }));
                EXPECT_EQ(view->row(SettingsPage::project(alpha)), nullptr);
                EXPECT_EQ(projectRows(*view), QStringList{"Beta"});
                // The secret goes with the project, so nothing is left in the keyring under its
                // id.
                EXPECT_EQ(storedToken(alpha), std::nullopt);
                EXPECT_FALSE(monitor.agents().link(alpha, 7).has_value());
                // The pollers follow the removal: Alpha's goes, and the loop starts over with a
                // poll of Beta at once.
                EXPECT_EQ(monitor.poller(alpha), nullptr);
                EXPECT_NE(monitor.poller(beta), nullptr);
                // The count must reach one more than before: with one read so far, the wait ends
                // at two.
                EXPECT_TRUE(spinUntil([&] { return serverReads(beta) == betaReads + 1; }));
                EXPECT_EQ(view->windowTitle(), QStringLiteral("General"));
                // The keyring answered this time, so the notice about a token left behind must
                // stay hidden.
                EXPECT_FALSE(findPart<FormText>(*view, "keyringNotice")->isVisible());
            } else {
                // The condition is never true, so this simply runs the event loop for 30 ms, time
                // for a removal started by mistake to show itself before the checks.
                spinUntil([] { return false; }, std::chrono::milliseconds(30));
                EXPECT_TRUE(projects.project(alpha).has_value());
                EXPECT_TRUE(showsPage(*view, SettingsPage::project(alpha)));
                EXPECT_EQ(storedToken(alpha), "token-Alpha");
                EXPECT_TRUE(monitor.agents().link(alpha, 7).has_value());
                // The same poller and an unchanged count show that cancelling did not restart the
                // monitor's loop.
                EXPECT_EQ(monitor.poller(alpha), alphaPoller);
                EXPECT_EQ(serverReads(beta), betaReads);
            }
            EXPECT_TRUE(projects.project(beta).has_value());
            // Reached after either answer: the question must be gone before the round ends and the
            // view is destroyed.
            ASSERT_TRUE(spinUntil([&] {
                return shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")) == nullptr;
            }));
        }
    }
}

TEST_F(SettingsViewTest, ATokenLeftInTheKeyringIsToldOnTheGeneralPage) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(alpha));
    findPart<QToolButton>(*view, "removeProjectButton")->click();
    // Made unavailable only now, because adding the project had to store its token first; what
    // fails is the deletion that follows the answer.
    secrets->unavailable = true;
    dialogButton(*shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")),
                 QStringLiteral("Remove"))
        ->click();
    ASSERT_TRUE(spinUntil([&] { return showsPage(*view, SettingsPage::general()); }));

    // The project is gone, its secret is not.
    EXPECT_FALSE(projects.project(alpha).has_value());
    EXPECT_EQ(storedToken(alpha), "token-Alpha");
    EXPECT_TRUE(findPart<FormText>(*view, "keyringNotice")->isVisible());
    // With the keyring's own reason.
    EXPECT_EQ(findPart<FormText>(*view, "keyringNotice")->text(),
              QStringLiteral("The token of Alpha could not be removed from your keyring. The "
                             "keyring is locked."));
    // Heard as it shows, wherever the keyboard landed after the removal.
    EXPECT_EQ(heardAnswer(findPart<FormText>(*view, "keyringNotice")),
              findPart<FormText>(*view, "keyringNotice")->text());
    EXPECT_EQ(
        grabLightAndDark(*view, QSize(880, 680), QStringLiteral("settings-token-left")).size(), 2u);
    // The red notice reads at 4.5:1 on the window, in light and dark, and stays red.
    auto* notice = findPart<FormText>(*view, "keyringNotice");
    // The check runs once for each appearance, and the window colour is read inside it so that it
    // belongs to the theme in force at that moment.
    inLightAndDark([&](Appearance appearance) {
        SCOPED_TRACE(appearanceName(appearance).toStdString());
        const auto read = readText(*view, *notice, QStringLiteral("The token"),
                                   QApplication::palette().color(QPalette::Window));
        // There is no value when the words cannot be found in the picture, so this comes before
        // the contrast is read.
        ASSERT_TRUE(read.has_value());
        EXPECT_GE(read->contrast, 4.5)
            << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
        // Contrast alone would also pass for plain black or white text, so the colour is checked
        // as well.
        EXPECT_TRUE(isShadeOf(read->ink, ThemeColor::red)) << read->ink.name().toStdString();
    });
}

/// A page tall enough for a scroll bar keeps its margin between its cards and the bar, as a
/// short page keeps it to the window's edge.
TEST_F(SettingsViewTest, AScrollBarKeepsThePagesMargin) {
    const QUuid production = addProject("Production");
    const QUuid staging = addProject("Staging");
    // Many servers, some with names of any length or script.
    const std::string hostile[] = {
        std::string(90, 'W'), std::string(10000, 'W'),
        QStringLiteral("\u05E9\u05E8\u05EA \u05D9\u05D9\u05E6\u05D5\u05E8 ")
            .repeated(20)
            .toStdString(),
        QStringLiteral("e\u0301\u0323\u0308").repeated(200).toStdString()};
    std::vector<fernhold::Server> many;
    // Every third server takes a hostile name, picked by (i / 3) % 4: server 3 gets entry 1,
    // server 6 entry 2, server 9 entry 3 and server 12 entry 0. Of the 60 servers 20 are named
    // this way, five from each entry.
    for (int i = 1; i <= 60; ++i) {
        many.push_back(
            makeServer(i, i % 3 == 0 ? hostile[(i / 3) % 4] : "web-" + std::to_string(i)));
    }
    // These servers are handed straight to the model that the view is given below, so no poll has
    // to bring them.
    projectsModel.setServers(production, many);
    // A single server keeps this project's page short enough to fit the tall window without a bar.
    projectsModel.setServers(staging, {makeServer(40, "db")});
    SettingsView::Inputs in = inputs();
    in.model = &projectsModel;
    SettingsView view(in);
    view.resize(880, 680);
    view.show();

    struct Case {
        const char* name;
        SettingsPage page;
        QSize window;
        bool scrolls;
    };
    // The General page appears at both heights, 680 with the bar and 1400 without it, so the same
    // cards are measured on either side of the rule. The narrower production case repeats the
    // measurement at 720.
    const Case cases[] = {
        {"production", SettingsPage::project(production), QSize(880, 680), true},
        {"production, narrower", SettingsPage::project(production), QSize(720, 680), true},
        {"staging", SettingsPage::project(staging), QSize(880, 1400), false},
        {"general", SettingsPage::general(), QSize(880, 680), true},
        {"general, tall", SettingsPage::general(), QSize(880, 1400), false},
        {"alerts", SettingsPage::alerts(), QSize(880, 680), true},
        {"about", SettingsPage::about(), QSize(880, 680), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        view.resize(row.window);
        chooseSettingsPage(view, row.page);
        waitUntilSettled(view);
        QWidget* shown = findPart<QStackedWidget>(view, "settingsDetail")->currentWidget();
        // The page on the stack may be the form itself or a widget that holds one, so the cast is
        // tried first and the children are searched after it.
        auto* form = qobject_cast<SettingsForm*>(shown);
        if (form == nullptr) {
            form = shown->findChild<SettingsForm*>();
        }
        ASSERT_NE(form, nullptr);
        // An assertion, because the right end measured below depends on whether the bar shows;
        // with the wrong expectation the margins would mean nothing.
        ASSERT_EQ(form->verticalScrollBar()->isVisible(), row.scrolls);
        // Where the page ends on the right: the scroll bar's edge when it shows.
        const int end =
            row.scrolls ? form->verticalScrollBar()->mapTo(form, QPoint(0, 0)).x() : form->width();
        const QList<FormSection*> sections = shownSections(*form);
        // Without any section the loop below would check nothing and the case would pass.
        ASSERT_FALSE(sections.isEmpty());
        for (FormSection* section : sections) {
            const FormStack* card = testing::sectionCard(*section);
            ASSERT_NE(card, nullptr);
            // Both edges are taken in the form's coordinates, the same as the end of the page. If
            // the form were 600 wide with a bar starting at 588 and the margin were 20, the card
            // would have to run from 20 to 568.
            const int left = card->mapTo(form, QPoint(0, 0)).x();
            const int right = card->mapTo(form, QPoint(card->width(), 0)).x();
            EXPECT_EQ(left, SettingsForm::pageMargin)
                << testing::sectionHeader(*section).toStdString();
            EXPECT_EQ(end - right, SettingsForm::pageMargin)
                << testing::sectionHeader(*section).toStdString();
        }
        // The width singles out the first of the two production cases, so the picture is taken
        // once.
        if (row.page == SettingsPage::project(production) && row.window.width() == 880) {
            // Scrolled to the server alerts, where most names are.
            QWidget* alerts = findPart<QWidget>(*form, "alertsSection");
            ASSERT_NE(alerts, nullptr);
            // The section's top, measured in the scrolled content, is the bar value that brings it
            // to the top of the pane, as far as the bar's range allows.
            form->verticalScrollBar()->setValue(alerts->mapTo(form->widget(), QPoint(0, 0)).y());
            const auto grabs =
                grabLightAndDark(view, QSize(880, 680), QStringLiteral("settings-scrolling"));
            ASSERT_EQ(grabs.size(), 2u);
        }
    }
}

TEST_F(SettingsViewTest, EveryPageRendersInBothAppearances) {
    const QUuid alpha = addProject("Production");
    addProject("Staging");
    // Gives the project a colour of its own, so its page is rendered with a chosen one.
    projects.update(alpha, [](Project& project) { project.color = ProjectColor::green; });
    auto view = makeView();
    struct Case {
        SettingsPage page;
        QString name;
    };
    // Each page asked for as the application asks for one (a project's page that is not
    // watched among them).
    for (const Case& row :
         {Case{SettingsPage::general(), "general"}, Case{SettingsPage::alerts(), "alerts"},
          Case{SettingsPage::about(), "about"}, Case{SettingsPage::project(alpha), "project"},
          Case{SettingsPage::project(QUuid::createUuid()), "no-project"}}) {
        SCOPED_TRACE(row.name.toStdString());
        // Asked for through the settings and not chosen in the sidebar, since the unknown project
        // has no row to choose.
        settings.setRequestedPage(row.page);
        const std::vector<QImage> images =
            grabLightAndDark(*view, QSize(880, 680), QStringLiteral("settings-") + row.name);
        // Comes before the two pictures are read by index.
        ASSERT_EQ(images.size(), 2u);
        // Two equal pictures would mean that the change of appearance did not reach this page.
        EXPECT_NE(images[0], images[1]);
    }
}

}  // namespace
}  // namespace corvane::testing
