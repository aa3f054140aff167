#include "corvane/shell/app/Updates.h"

#include <atomic>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "corvane/kit/LinkOpener.h"
#include "support/core/Fakes.h"
#include "support/core/LoopbackFeed.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Parts.h"
#include "support/ui/StandInDesktop.h"
#include "support/ui/StandInOpener.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::LoopbackFeed;

TEST(UpdatesTest, NoFeedOrADevelopmentRunMeansNoController) {
    EXPECT_EQ(Updates::makeController(QString(), false, nullptr), nullptr);
    // A feed address of nothing but spaces counts as no feed at all.
    EXPECT_EQ(Updates::makeController(QStringLiteral("  "), false, nullptr), nullptr);
    EXPECT_EQ(
        Updates::makeController(QStringLiteral("https://example.org/feed.json"), true, nullptr),
        nullptr);
    // The same address as in the case before, with only the flag changed, so the null above comes
    // from the flag and not from the address.
    EXPECT_NE(
        Updates::makeController(QStringLiteral("https://example.org/feed.json"), false, nullptr),
        nullptr);

    // A wrapper without a checker must still be usable: refresh() has nothing to read, and the
    // getters answer with no date and a switch that is off.
    Updates off{std::unique_ptr<UpdateChecker>()};
    off.refresh();
    EXPECT_EQ(off.controller(), nullptr);
    EXPECT_FALSE(off.lastCheck());
    EXPECT_FALSE(off.checksAutomatically());
}

TEST(UpdatesTest, TheAutomaticSwitchAndLastCheckAreKeptAndRefreshed) {
    LoopbackFeed feed;
    feed.body = R"({"version": "1.0.0", "url": "https://example.org/"})";
    // Shared and declared outside the block, so the stored values outlive the first wrapper and
    // checker and can be read by the second checker below.
    auto defaults = std::make_shared<testing::MemoryDefaults>();
    auto clock = std::make_shared<testing::ManualClock>();
    {
        Updates updates(std::make_unique<UpdateChecker>(feed.url(), QStringLiteral("1.0.0"),

                                                        defaults, clock));
        UpdateChecker* checker = updates.controller();
        ASSERT_NE(checker, nullptr);
        EXPECT_FALSE(updates.checksAutomatically());
        EXPECT_FALSE(updates.lastCheck()) << "no check before the first one";

        // Turned on with no check made yet: the first automatic check runs at once.
        checker->setAutomaticallyChecks(true);
        // The switch was changed on the checker directly, not through the wrapper, so the wrapper
        // is refreshed before it is asked.
        updates.refresh();
        EXPECT_TRUE(updates.checksAutomatically());
        // The check ends only when the feed's answer has come through the event loop; asserting
        // the date straight after the switch would be too early.
        ASSERT_TRUE(testing::spinUntil([&] { return checker->lastCheckDate().has_value(); }));
        updates.refresh();
        EXPECT_EQ(updates.lastCheck(), clock->now());
        // One request in total: neither of the two refreshes may start another check.
        EXPECT_EQ(feed.requests, 1);
    }
    // A new process reads both back.
    UpdateChecker again(feed.url(), QStringLiteral("1.0.0"), defaults, clock);
    EXPECT_TRUE(again.automaticallyChecks());
    // The date read back is compared in whole seconds, while the live one above had to equal the
    // clock exactly. The clock is not moved in between, so the fraction is all that may be lost in
    // the defaults.
    EXPECT_EQ(again.lastCheckDate(), std::chrono::floor<std::chrono::seconds>(clock->now()));
}

TEST(UpdatesTest, CheckingByHandRefreshesTheWrapperOnceAnswered) {
    LoopbackFeed feed;
    // Newer than the running 1.0.0, so the answer is an available update.
    feed.body = R"({"version": "1.1.0", "url": "https://example.org/"})";
    auto clock = std::make_shared<testing::ManualClock>();
    Updates updates(std::make_unique<UpdateChecker>(
        feed.url(), QStringLiteral("1.0.0"), std::make_shared<testing::MemoryDefaults>(), clock));
    int presented = 0;
    // Takes the result in place of a dialog and tells the test that the check has been answered.
    updates.controller()->setPresenter([&](const UpdateCheckResult&) { ++presented; });
    // Attached before the check starts, so that no change of the date can be missed.
    QSignalSpy changed(&updates, &Updates::lastCheckChanged);
    ASSERT_FALSE(updates.lastCheck());

    updates.checkForUpdates();
    ASSERT_TRUE(testing::spinUntil([&] { return presented == 1; }));
    // The presenter's call does not by itself show that the wrapper has caught up, so what is
    // still posted is delivered before its date and signal are read.
    testing::deliverPosted();
    EXPECT_EQ(updates.lastCheck(), clock->now());
    // Going from no date to the first one is announced once, not once for each step of the check.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(feed.requests, 1);
}

/// The dialog of an available update over a desktop that refuses the download page and one
/// that opens it: refused, the dialog stays and shows the page's address to copy; opened, it
/// closes. "Later" closes it without asking the desktop.
TEST(UpdatesTest, TheDownloadPageTheDesktopRefusesIsShownInTheDialog) {
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::available;
    result.version = QStringLiteral("9.1.0");
    result.page = QUrl(QStringLiteral("https://example.org/corvane/releases/9.1.0"));
    testing::StandInDesktop desktop;
    desktop.opens = false;

    // The dialog deletes itself after closing. QPointer turns null when that happens, where a
    // plain pointer would dangle.
    QPointer<QDialog> dialog = Updates::resultDialog(result, desktop.opener());
    ASSERT_TRUE(dialog);
    dialog->show();
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        // A child counts as visible only once its window is shown, so the dialog is shown first;
        // this also keeps the hidden failure labels out of the list.
        if (label->isVisible()) {
            texts << label->text();
        }
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Corvane 9.1.0 is available.")))
        << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("You have version %1. The download page opens in your browser.")
            .arg(Updates::version())));
    EXPECT_FALSE(findPart<QWidget>(*dialog, "linkFailure")->isVisible());

    auto* download = findPart<QPushButton>(*dialog, "downloadButton");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), QStringLiteral("Download"));
    download->click();
    // Asked exactly once, and for the page of the result.
    EXPECT_EQ(desktop.asked, std::vector<QUrl>{result.page});
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(findPart<QWidget>(*dialog, "linkFailure")->isVisible());
    EXPECT_EQ(findPart<QLabel>(*dialog, "linkFailureText")->text(), LinkOpener::refusedLinkText);
    EXPECT_EQ(findPart<QLabel>(*dialog, "linkAddress")->text(), result.page.toString());
    // The failure labels have only just appeared, so the dialog is resized and the loop runs until
    // the layout has given them a height; measuring earlier would test stale geometry.
    dialog->adjustSize();
    ASSERT_TRUE(
        testing::spinUntil([&] { return findPart<QLabel>(*dialog, "linkAddress")->height() > 0; }));
    for (const char* line : {"linkFailureText", "linkAddress"}) {
        auto* label = findPart<QLabel>(*dialog, line);
        // For a label that wraps, heightForWidth() is the height its text needs at the current
        // width. Anything less would cut off lines of the message or the address.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << line;
    }
    testing::inLightAndDark([&](Appearance appearance) {
        const QImage image = dialog->grab().toImage();
        // A failed ASSERT inside the lambda leaves only the lambda, not the whole test.
        ASSERT_FALSE(image.isNull());
        testing::keepGrab(image, QStringLiteral("update-download-refused"), appearance);
    });

    desktop.opens = true;
    download->click();
    // The list was not cleared after the refusal, so it holds both clicks: one refused, one
    // opened.
    EXPECT_EQ(desktop.asked.size(), 2u);
    // Closing only schedules the deletion, and no event loop has run since the click, so the
    // result can still be read.
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // "Later": closed, and the desktop was not asked.
    desktop.asked.clear();
    QPointer<QDialog> later = Updates::resultDialog(result, desktop.opener());
    later->show();
    findPart<QPushButton>(*later, "laterButton")->click();
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->isVisible());
    EXPECT_EQ(later->result(), QDialog::Rejected);
    EXPECT_TRUE(desktop.asked.empty());
    // Closed, each deletes itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both go only with the deferred deletions sent just above, which Qt does not deliver with
    // ordinary posted events here.
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(later.isNull());
}

/// The dialog the application presents, over the desktop's own opener: a "Download" that the
/// opener fails a moment later leaves the dialog open with the page's address to copy; one it
/// opens closes the dialog.
TEST(UpdatesTest, TheDialogHearsTheDesktopsOpenerWhenItEnds) {
    using testing::StandInOpener;
    UpdateCheckResult result;
    result.kind = UpdateCheckResult::Kind::available;
    result.version = QStringLiteral("9.1.0");
    result.page = QUrl(QStringLiteral("https://example.org/corvane/releases/9.1.0"));
    // Returns no dialog, so the test has to look for it among the application's top-level windows.
    Updates::presentInDialog(result);
    QPointer<QDialog> dialog;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<QDialog*>(window); shown && shown->isVisible()) {
            dialog = shown;
        }
    }
    ASSERT_TRUE(dialog);
    auto* download = findPart<QPushButton>(*dialog, "downloadButton");
    ASSERT_NE(download, nullptr);
    {
        StandInOpener desktop(StandInOpener::Ends::refused);
        download->click();
        EXPECT_EQ(desktop.waitUntilGiven(), QStringList{result.page.toString()});
        // The refusal comes after the click has returned, so the note has to be waited for.
        ASSERT_TRUE(testing::waitForRefusalIn(*dialog));
        EXPECT_EQ(testing::refusalNoteIn(*dialog).address, result.page.toString());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
    }
    StandInOpener desktop(StandInOpener::Ends::opened);
    download->click();
    EXPECT_EQ(desktop.waitUntilGiven(), QStringList{result.page.toString()});
    // While the loop spins, the dialog may be hidden or already deleted; either one means that it
    // closed.
    ASSERT_TRUE(testing::spinUntil([&] { return dialog.isNull() || !dialog->isVisible(); }));
    // The null test comes first because result() must not be called on a deleted dialog.
    EXPECT_TRUE(dialog.isNull() || dialog->result() == QDialog::Accepted);
}

}  // namespace
}  // namespace corvane
