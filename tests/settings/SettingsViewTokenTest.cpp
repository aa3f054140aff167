// The settings window adds a project and replaces a token through its sheets.

#include "corvane/settings/SettingsView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/Blocking.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/settings/AccessComparison.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "settings/TokenSheetCases.h"
#include "support/Gate.h"
#include "support/Waiting.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FocusChain.h"
#include "support/ui/FocusPixels.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/ShownSettingsPage.h"
#include "support/ui/StandInOpener.h"

#include "settings/SettingsViewFixture.h"

namespace corvane::testing {
namespace {

// Drives the settings window's add and replace sheets through their named parts, as a user would,
// and checks what the view, the project store, the monitor and the keyring hold afterwards. A test
// builds a view, opens a sheet by its button, fills it and submits or cancels it. Answers arrive
// later than the click, so tests spin until the sheet is gone or its submit button is enabled
// again. A token is tested by a server read and then a write probe, so queued replies go in that
// order and before the submit click. Tests with many cases put a fresh transport in place before
// they open the next sheet.
class SettingsViewTokenTest : public SettingsViewFixture {};

/// The sheet "Replace Token…" opens on a project's page, shown.
QWidget* openReplaceSheet(SettingsView& view, const QUuid& project) {
    // The page is chosen first because the form, and the button on it, are looked up in the view
    // right after.
    chooseSettingsPage(view, SettingsPage::project(project));
    auto* form = findPart<ProjectForm>(view, "projectForm");
    findPart<QPushButton>(*form, "replaceButton")->click();
    // The search starts at the form, not the view. The result can be null when no sheet is
    // showing, and the callers check for that before they use it.
    return shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet"));
}

TEST_F(SettingsViewTokenTest, AddingAProject) {
    auto view = makeView();
    // A page other than a project's, so that the cancelled half can tell that the view came back
    // to where it was.
    chooseSettingsPage(*view, SettingsPage::alerts());

    // Cancelled: nothing changes.
    findPart<QToolButton>(*view, "addButton")->click();
    ASSERT_NE(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), nullptr);
    EXPECT_TRUE(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->isVisible());
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->width(),
              SettingsView::sheetWidth);
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->windowModality(),
              Qt::WindowModal);
    shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->cancelButton()->click();
    // Null here means that no sheet is showing. The closed one may still exist, hidden, so the
    // lookup has to pass over hidden sheets.
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), nullptr);
    EXPECT_TRUE(showsPage(*view, SettingsPage::alerts()));
    EXPECT_TRUE(monitor.pollers().empty());

    // Added: polled at once and its page opens.
    transport->enqueue(sheetServerList());
    // For the write probe "not found" is the good answer: after these same two replies the replace
    // test expects read and write access.
    transport->enqueue(sheetReply(404, "not_found"));
    findPart<QToolButton>(*view, "addButton")->click();
    OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
    ASSERT_NE(sheet, nullptr);
    findPart<QLineEdit>(*sheet, "nameField")->setText(QStringLiteral("Shop"));
    findPart<QLineEdit>(*sheet, "tokenField")->setText(QString::fromStdString(sheetToken));
    findPart<QPushButton>(*sheet, "submitButton")->click();
    // The click only starts the test. The sheet closing by itself, with no cancel, is the sign
    // that the token was accepted and saved.
    ASSERT_TRUE(spinUntil(
        [&] { return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")) == nullptr; }));
    // Fatal, because front() on an empty list would be undefined behaviour.
    ASSERT_EQ(projects.projects().size(), 1u);
    const QUuid shop = projects.projects().front().id;
    // The poller may appear after the sheet has closed, so both conditions are waited for
    // together: it exists, and the project's servers have been read exactly once.
    EXPECT_TRUE(
        spinUntil([&] { return monitor.poller(shop) != nullptr && serverReads(shop) == 1; }));
    EXPECT_TRUE(showsPage(*view, SettingsPage::project(shop)));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(projectRows(*view), QStringList{"Shop"});
    ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, shop);
}

/// The add sheet's links open through the window's model; a refusal is said in the sheet, which
/// stays open.
TEST_F(SettingsViewTokenTest, TheAddSheetsLinksOpenThroughTheModel) {
    auto view = makeView();
    findPart<QToolButton>(*view, "addButton")->click();
    OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
    ASSERT_NE(sheet, nullptr);
    // The refusal comes first and the same sheet serves both passes, so the second pass also
    // proves that the failure note of the first goes away once a link opens.
    for (bool accepts : {false, true}) {
        SCOPED_TRACE(accepts ? "a browser" : "no browser");
        settingsModel.desktop.opens = accepts;
        // Emptied on each pass, so the comparison below holds only if this one click asked for
        // exactly one address.
        settingsModel.desktop.asked.clear();
        findPart<QAbstractButton>(*sheet, "consoleLink")->click();
        EXPECT_EQ(settingsModel.desktop.asked, std::vector<QUrl>{consoleProjectsAddress()});
        EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), sheet);
        EXPECT_EQ(findPart<QWidget>(*sheet, "linkFailure")->isVisible(), !accepts);
    }
}

/// Through the desktop's own opener, both links of the add sheet: a failure a moment later is
/// said in the sheet, with the address; a success says nothing. The sheet stays.
TEST_F(SettingsViewTokenTest, TheAddSheetHearsTheDesktopsOpenerWhenItEnds) {
    // Set before the view is made, so the sheet works with the desktop's own opener from its first
    // link on.
    settingsModel.desktop.ownOpener = true;
    auto view = makeView();
    findPart<QToolButton>(*view, "addButton")->click();
    OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
    ASSERT_NE(sheet, nullptr);
    const QString docs = QString::fromUtf8(config::tokenDocsUrl);
    // The three steps share one sheet. The success stands between two failures, so it runs with an
    // earlier failure behind it, and the last failure has to be said again after a success.
    const DesktopLinkStep steps[] = {
        {"the console fails", "consoleLink", StandInOpener::Ends::refused,
         consoleProjectsAddress().toString()},
        {"the guide opens", "docsLink", StandInOpener::Ends::opened, docs},
        {"the guide fails", "docsLink", StandInOpener::Ends::refused, docs},
    };
    for (const DesktopLinkStep& step : steps) {
        SCOPED_TRACE(step.what);
        // A fatal assertion inside the helper returns from the helper alone. The macro carries it
        // over, so that the test stops here too.
        ASSERT_NO_FATAL_FAILURE(expectLinkThroughDesktop(*sheet, step));
        EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), sheet);
    }
}

TEST_F(SettingsViewTokenTest, AReplacedTokenRebuildsThePollerWithItsAccess) {
    const QUuid shop = addProject("Shop");
    ASSERT_TRUE(monitorWaits());
    // Kept only to compare addresses after the replacement. It must not be dereferenced then,
    // because the poller it points to may be gone.
    const ProjectPoller* before = monitor.poller(shop);
    ASSERT_NE(before, nullptr);
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(shop));
    findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"), "replaceButton")->click();
    auto* sheet = shownNamed<ReplaceTokenView>(*findPart<ProjectForm>(*view, "projectForm"),
                                               QStringLiteral("tokenSheet"));
    ASSERT_NE(sheet, nullptr);

    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(404, "not_found"));  // the write probe passes: read & write
    findPart<QLineEdit>(*sheet, "tokenField")->setText(QString::fromStdString(sheetToken));
    findPart<QPushButton>(*sheet, "submitButton")->click();
    ASSERT_TRUE(spinUntil([&] {
        return shownNamed<ReplaceTokenView>(*findPart<ProjectForm>(*view, "projectForm"),
                                            QStringLiteral("tokenSheet")) == nullptr;
    }));
    // The sheet closes on success only, so by now the keyring has to hold the new token.
    EXPECT_EQ(storedToken(shop), sheetToken);
    ASSERT_TRUE(monitorWaits());
    // Fatal, because the poller is dereferenced below for its access.
    ASSERT_NE(monitor.poller(shop), nullptr);
    EXPECT_NE(monitor.poller(shop), before);
    EXPECT_EQ(monitor.poller(shop)->access(), TokenAccess::readWrite);
    EXPECT_EQ(serverReads(shop), 1);  // the new poller polled at once
}

/// A sheet or question that closed stays, hidden, until the next one closes: a screen reader
/// that lags behind asks the control that last had the keyboard where it stood as it tells of the
/// window the keyboard went back to (Orca says nothing of that window when the control is gone).
/// The next closing deletes the one kept before, so that closings do not pile up.
TEST_F(SettingsViewTokenTest, AClosedSheetOrQuestionStaysUntilTheNextCloses) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();
    // One way a window closes, as functions, so that the same two-round check runs on sheets and
    // on a message box. The windows are made by open, so control and close take whichever one it
    // returned.
    struct Closing {
        const char* what;
        std::function<QWidget*()> open;
        /// The control that has the keyboard as it closes.
        std::function<QWidget*(QWidget&)> control;
        std::function<void(QWidget&)> close;
    };
    const Closing closings[] = {
        {"the add sheet, cancelled",
         [&]() -> QWidget* {
             findPart<QToolButton>(*view, "addButton")->click();
             return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
         },
         [](QWidget& sheet) -> QWidget* { return findPart<QLineEdit>(sheet, "nameField"); },
         [](QWidget& sheet) { static_cast<OnboardingView&>(sheet).cancelButton()->click(); }},
        {"the removal question, cancelled",
         [&]() -> QWidget* {
             chooseSettingsPage(*view, SettingsPage::project(alpha));
             findPart<QToolButton>(*view, "removeProjectButton")->click();
             return shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"));
         },
         [](QWidget& dialog) -> QWidget* {
             return static_cast<QMessageBox&>(dialog).button(QMessageBox::Cancel);
         },
         [](QWidget& dialog) {
             static_cast<QMessageBox&>(dialog).button(QMessageBox::Cancel)->click();
         }},
        {"the token sheet, cancelled", [&]() -> QWidget* { return openReplaceSheet(*view, alpha); },
         [](QWidget& sheet) -> QWidget* { return findPart<QLineEdit>(sheet, "tokenField"); },
         [](QWidget& sheet) { findPart<QPushButton>(sheet, "cancelButton")->click(); }},
    };
    for (const Closing& row : closings) {
        SCOPED_TRACE(row.what);
        // A QPointer turns null when its widget is deleted. That lets the test tell "hidden" from
        // "deleted" without touching freed memory.
        QPointer<QWidget> first = row.open();
        ASSERT_NE(first, nullptr);
        // Taken while the window is still open, since this is the control that a screen reader
        // would ask about later.
        QPointer<QWidget> control = row.control(*first);
        ASSERT_NE(control, nullptr);
        row.close(*first);
        // The null check comes first so that isVisible is never called on a deleted window. Either
        // outcome ends the wait, and the lines below decide which was right.
        ASSERT_TRUE(spinUntil([&] { return first == nullptr || !first->isVisible(); }));
        // A deleteLater leaves a DeferredDelete event in the queue. Sending those events now, for
        // all receivers, carries out any deletion already asked for, so a window that survives
        // this was really kept and not just waiting its turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(first, nullptr) << "deleted as it closed";
        EXPECT_FALSE(first->isVisible());
        QAccessibleInterface* asked = QAccessible::queryAccessibleInterface(control.data());
        ASSERT_NE(asked, nullptr);
        // A parent has to be there as well: a control cut off from its window could not be placed
        // by a reader that walks upwards.
        EXPECT_NE(asked->parent(), nullptr);

        QPointer<QWidget> second = row.open();
        ASSERT_NE(second, nullptr);
        // The second opening has to build a new window, not show the hidden one again.
        EXPECT_NE(second, first);
        row.close(*second);
        ASSERT_TRUE(spinUntil([&] { return second == nullptr || !second->isVisible(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Now the roles shift: the second closing deletes the first window and keeps the second in
        // its place, so one window stays behind per round and not two.
        EXPECT_EQ(first, nullptr) << "kept past the next closing";
        EXPECT_NE(second, nullptr);
    }
    // Two of the rows ask about this project and are cancelled, one of them the removal question,
    // so it must still be stored.
    EXPECT_TRUE(projects.project(alpha).has_value());
}

/// Both token sheets, as the window opens them: centred on the window, and after every message
/// a failed test or the keyring can bring, tall enough that no line runs into another.
TEST_F(SettingsViewTokenTest, TokenSheetsOpenOverTheWindowAndFitEveryMessage) {
    std::vector<std::string> messages;
    for (const TokenSheetCase& row : tokenSheetCases()) {
        // Rows without a message are the ones that leave nothing to show, so they cannot test
        // whether a message fits.
        if (row.message) {
            messages.push_back(row.name);
        }
    }
    // This one is not taken from the table: it comes from saving, after the token itself has
    // passed.
    messages.push_back("keyring refuses");
    const QUuid shop = addProject("Shop");
    auto view = makeView();
    // Off the origin, so the centre compared below depends on where the window really stands.
    view->move(240, 160);
    waitUntilSettled(*view);

    // The two sheets are different types and reach their cancel buttons differently. These
    // functions let one loop drive both.
    struct SheetCase {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QLineEdit*(QWidget*)> token;
        std::function<QPushButton*(QWidget*)> submit;
        std::function<QPushButton*(QWidget*)> cancel;
        std::function<QLabel*(QWidget*)> message;
    };
    const SheetCase sheets[] = {
        {"add",
         [&]() -> QWidget* {
             findPart<QToolButton>(*view, "addButton")->click();
             OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
             // ASSERT macros need a function that returns void, so this one only guards itself and
             // passes the null on to the caller's assertion.
             if (sheet != nullptr) {
                 findPart<QLineEdit>(*sheet, "nameField")->setText(QStringLiteral("Shop"));
             }
             return sheet;
         },
         [](QWidget* w) { return findPart<QLineEdit>(*w, "tokenField"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "submitButton"); },
         [](QWidget* w) { return static_cast<OnboardingView*>(w)->cancelButton(); },
         [](QWidget* w) { return findPart<QLabel>(*w, "messageLabel"); }},
        {"replace", [&]() -> QWidget* { return openReplaceSheet(*view, shop); },
         [](QWidget* w) { return findPart<QLineEdit>(*w, "tokenField"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "submitButton"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "cancelButton"); },
         [](QWidget* w) { return findPart<QLabel>(*w, "messageLabel"); }},
    };
    for (const SheetCase& sheetCase : sheets) {
        for (const std::string& message : messages) {
            SCOPED_TRACE(std::string(sheetCase.name) + ", " + message);
            // A new transport for each case, so that a reply left unread by the last case cannot
            // answer this one.
            transport = std::make_shared<FakeTransport>();
            // Worked out anew for each message, so the first message of the next sheet turns the
            // refusal off again.
            secrets->failSaves = message == "keyring refuses";
            // The save is reached only when the token test passes, so both good replies are
            // queued.
            if (secrets->failSaves) {
                transport->enqueue(sheetServerList());
                transport->enqueue(sheetReply(404, "not_found"));
            }
            for (const TokenSheetCase& row : tokenSheetCases()) {
                if (row.name == message) {
                    transport->enqueue(row.read);
                    // The probe is optional: a case without one queues the read alone.
                    if (row.probe) {
                        transport->enqueue(*row.probe);
                    }
                }
            }
            QWidget* sheet = sheetCase.open();
            ASSERT_NE(sheet, nullptr);
            // The centres below can be compared only if the sheet is a window of its own, since
            // geometry() is in screen coordinates for a window but in the parent's for a child.
            ASSERT_TRUE(sheet->isWindow());
            waitUntilSettled(*sheet);
            const QPoint middle = view->geometry().center();
            // Centres are whole pixels, so an odd difference in size can shift one by rounding.
            // The limit is for both axes together: an offset of (1, 0) gives 1 and passes, while
            // (1, 1) gives 2 and fails.
            EXPECT_LE((sheet->geometry().center() - middle).manhattanLength(), 1)
                << sheet->geometry().center().x() << "," << sheet->geometry().center().y();
            EXPECT_TRUE(crampedWidgets(sheet).empty());

            sheetCase.token(sheet)->setText(QString::fromStdString(sheetToken));
            sheetCase.submit(sheet)->click();
            // In all of these cases the sheet stays open, so the end of the test shows in the
            // submit button being enabled again, not in the sheet closing.
            ASSERT_TRUE(spinUntil([&] { return sheetCase.submit(sheet)->isEnabled(); }));
            waitUntilSettled(*sheet);
            const QLabel* shown = sheetCase.message(sheet);
            EXPECT_TRUE(shown->isVisibleTo(sheet));
            EXPECT_FALSE(shown->text().isEmpty());
            for (const std::string& problem : crampedWidgets(sheet)) {
                ADD_FAILURE() << problem;
            }
            const QPixmap picture = sheet->grab();
            // One message is enough for the pictures: a single grab is kept per sheet, named after
            // it, such as "sheet-add".
            if (message == "read 500") {
                keepGrab(picture.toImage(), QStringLiteral("sheet-") + sheetCase.name,
                         Theme::appearance());
            }
            sheetCase.cancel(sheet)->click();
            deliverPosted();
        }
    }
    // The keyring case is last in the list, so the loop ends with the refusal still switched on.
    secrets->failSaves = false;
}
/// Both sheets as the window opens them, used by keys: the keyboard starts in the field the
/// user's work starts in (the add sheet's name, the replace sheet's token), and after a refused
/// token it is back in the token field with that token selected, whether Return was pressed on
/// "Verify and Save" or in the field: what is typed or pasted next replaces the token, and a
/// second Return tests again instead of reaching Cancel or a link.
TEST_F(SettingsViewTokenTest, TheKeyboardIsInTheSheetsFieldAsItOpensAndAfterARefusal) {
    const QUuid shop = addProject("Shop");
    auto view = makeView();
    // Qt gives the keyboard only to widgets of the active window, so without this the focus checks
    // below would have nothing to look at.
    ASSERT_TRUE(focusActivate(*view));
    struct SheetCase {
        const char* name;
        std::function<QWidget*()> open;
        // Object name of the field that should have the keyboard as the sheet opens.
        const char* first;
    };
    const SheetCase sheets[] = {
        {"add",
         [&]() -> QWidget* {
             findPart<QToolButton>(*view, "addButton")->click();
             return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
         },
         "nameField"},
        {"replace", [&]() -> QWidget* { return openReplaceSheet(*view, shop); }, "tokenField"},
    };
    for (const SheetCase& sheetCase : sheets) {
        // Two sheets and two places to press Return make four runs, each with a newly opened
        // sheet.
        for (const char* returnOn : {"submitButton", "tokenField"}) {
            SCOPED_TRACE(std::string(sheetCase.name) + ", Return on " + returnOn);
            transport = std::make_shared<FakeTransport>();
            // One reply is enough, because a refused read ends the test before any write probe.
            transport->enqueue(sheetReply(401, "unauthorized"));
            QWidget* sheet = sheetCase.open();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(focusActivate(*sheet));
            EXPECT_EQ(focusChainName(QApplication::focusWidget()).toStdString(),
                      std::string("QLineEdit.") + sheetCase.first);
            auto* token = findPart<QLineEdit>(*sheet, "tokenField");
            // Only the add sheet comes in here, as it starts in the name field. Typing goes to
            // whatever has the keyboard, which proves that the name can be entered without a
            // click. The replace sheet is already in its token field.
            if (token != QApplication::focusWidget()) {
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Staging"));
                EXPECT_EQ(findPart<QLineEdit>(*sheet, sheetCase.first)->text().toStdString(),
                          "Staging");
                token->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClicks(token, QString::fromStdString(sheetToken));
            EXPECT_EQ(token->text().toStdString(), sheetToken);

            auto* submit = findPart<QPushButton>(*sheet, "submitButton");
            QWidget* pressed = findPart<QWidget>(*sheet, returnOn);
            // For "submitButton" this moves the keyboard away from the token field, so the refusal
            // has to bring it back. For "tokenField" it is already there.
            pressed->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(spinUntil([&] { return pressed->hasFocus(); }));
            QTest::keyClick(pressed, Qt::Key_Return);
            // The enabled button tells that the test is over and the visible label that its answer
            // is shown. The texts and the focus are read only after both.
            ASSERT_TRUE(spinUntil([&] {
                return submit->isEnabled() && findPart<QLabel>(*sheet, "messageLabel")->isVisible();
            }));
            EXPECT_EQ(findPart<QLabel>(*sheet, "messageLabel")->text(),
                      "Hetzner did not accept this token. Check that you copied all of it.");
            // The refusal is heard as it shows, the keyboard staying in the token field.
            EXPECT_EQ(heardAnswer(findPart<QLabel>(*sheet, "messageLabel")),
                      "Hetzner did not accept this token. Check that you copied all of it.");
            EXPECT_EQ(focusChainName(QApplication::focusWidget()).toStdString(),
                      "QLineEdit.tokenField");
            EXPECT_EQ(token->selectedText().toStdString(), sheetToken);
            // Typed with no click or selection of its own. If the refused token were not selected,
            // these letters would be added to it and the comparison below would fail.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hcloud-2"));
            EXPECT_EQ(token->text().toStdString(), "hcloud-2");

            // The sheet may be deleted or only hidden once cancelled, and the wait below has to
            // cope with both.
            QPointer<QWidget> open(sheet);
            findPart<QPushButton>(*sheet, "cancelButton")->click();
            ASSERT_TRUE(spinUntil([&] { return open == nullptr || !open->isVisible(); }));
            deliverPosted();
        }
    }
}

/// Under the window's real size, the add sheet with a refused link's note, light and dark: the
/// sheet grows to make room, the note shows whole inside it, the permissions card keeps its height
/// and no line runs into another.
TEST_F(SettingsViewTokenTest, TheAddSheetGrowsForARefusedLinksNote) {
    settingsModel.desktop.opens = false;
    auto view = makeView();
    ASSERT_TRUE(focusActivate(*view));
    // A failed ASSERT in here returns from this lambda only, not from the whole test.
    inLightAndDark([&](Appearance appearance) {
        findPart<QToolButton>(*view, "addButton")->click();
        auto* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(waitUntilSettled(*sheet));
        auto* card = sheet->findChild<AccessComparison*>();
        ASSERT_NE(card, nullptr);
        // Both heights are read after the layout has settled and before the link is clicked, since
        // all later checks measure against them.
        const int cardHeight = card->height();
        const int sheetHeight = sheet->height();
        EXPECT_TRUE(crampedWidgets(sheet).empty());

        findPart<QAbstractButton>(*sheet, "consoleLink")->click();
        auto* note = findPart<QWidget>(*sheet, "linkFailure");
        // The note can be visible before the layout has made the window taller, so the wait asks
        // for both. On a timeout the heights are printed.
        ASSERT_TRUE(spinUntil([&] { return note->isVisible() && sheet->height() > sheetHeight; }))
            << sheet->height() << " high, was " << sheetHeight;
        ASSERT_TRUE(waitUntilSettled(*sheet));
        EXPECT_EQ(card->height(), cardHeight);
        // At least the note's own height, as spacing may add more. With a sheet of 600 and a note
        // of 40, anything from 640 up passes.
        EXPECT_GE(sheet->height(), sheetHeight + note->height());
        // The note's position is relative to its own parent, so it is mapped to the sheet before
        // the two rectangles are compared.
        const QRect noteInSheet(note->mapTo(sheet, QPoint(0, 0)), note->size());
        EXPECT_TRUE(sheet->rect().contains(noteInSheet));
        for (const std::string& problem : crampedWidgets(sheet)) {
            ADD_FAILURE() << problem;
        }
        keepGrab(sheet->grab().toImage(), QStringLiteral("settings-add-sheet-refused-link"),
                 appearance);

        // Closed before the lambda returns, so that the other appearance opens and measures a
        // sheet of its own.
        QPointer<OnboardingView> open(sheet);
        sheet->cancelButton()->click();
        ASSERT_TRUE(spinUntil([&] { return open == nullptr || !open->isVisible(); }));
        deliverPosted();
    });
}

/// The window goes while its add sheet tests or stores a token, as it does when Corvane quits
/// then. A test under way is dropped with it: nothing is added. A token the keyring is storing
/// still adds its project. Either way nothing reports to the gone window.
TEST_F(SettingsViewTokenTest, TheWindowMayGoWhileItsAddSheetWorks) {
    // Holds the worker inside the transport's handler, so that the window can be destroyed at a
    // known point of the work.
    fernhold::testing::Gate provider;
    struct Held {
        const char* name;
        fernhold::testing::Gate& gate;
        bool added;
    };
    // The rows stop the same work at two points: during the token test, when the project must not
    // be added, and during the save, when it must be.
    for (const Held& row : {Held{"the provider's answer", provider, false},
                            Held{"the keyring's save", secrets->gate, true}}) {
        SCOPED_TRACE(row.name);
        // The read passes, and so does the write probe after it.
        transport = std::make_shared<FakeTransport>();
        // The counter is shared and atomic: std::function needs a handler that can be copied,
        // which an atomic is not, and requests may come from pool threads. The first request
        // counts to 1 and gets the server list, and the next counts to 2 and gets the probe's 404.
        transport->setHandler([&provider, asked = std::make_shared<std::atomic<int>>(0)](
                                  const fernhold::HttpRequest&) {
            // Every request passes this gate. In the keyring row it stands open, so the work runs
            // on to the save and is held there.
            provider.pass();
            return ++*asked == 1 ? sheetServerList() : sheetReply(404, "not_found");
        });
        const std::size_t before = projects.projects().size();
        // Closed before the window exists, so the work cannot slip past before the test waits for
        // it.
        row.gate.close();
        {
            SettingsWindow window([this] { return new SettingsView(inputs()); });
            window.show();
            findPart<QToolButton>(*window.window(), "addButton")->click();
            auto* sheet = shownNamed<OnboardingView>(*window.window(), QStringLiteral("addSheet"));
            ASSERT_NE(sheet, nullptr);
            findPart<QLineEdit>(*sheet, "nameField")->setText(QStringLiteral("Staging"));
            findPart<QLineEdit>(*sheet, "tokenField")->setText(QString::fromStdString(sheetToken));
            findPart<QPushButton>(*sheet, "submitButton")->click();
            // One waiter proves that the work has really reached the gate. Without this the window
            // could go before the work began, and the row would test nothing.
            ASSERT_TRUE(spinUntil([&] { return row.gate.waiting() == 1; }));
        }
        // Opened only after the block has destroyed the window, so the held work finishes with no
        // window left to report to.
        row.gate.open();
        // Both pools must be idle before counting. Otherwise "nothing added" could hold merely
        // because the work was not finished, and the gate on the stack could go while a worker
        // still used it.
        ASSERT_TRUE(waitUntilIdle({&ioPool(), &keyringPool()}));
        // Counted from the row's own start: the first row goes from 0 to 0, the second from 0 to
        // 1.
        EXPECT_EQ(projects.projects().size(), before + (row.added ? 1 : 0));
    }
}

}  // namespace
}  // namespace corvane::testing
