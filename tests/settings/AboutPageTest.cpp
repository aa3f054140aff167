#include "corvane/settings/AboutPage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "corvane/kit/Format.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/app/UpdatesAboutModel.h"
#include "support/core/Fakes.h"
#include "support/core/LoopbackFeed.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInDesktop.h"
#include "support/ui/StandInOpener.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

/// The application's update model, counting the page's refreshes, over a stand-in desktop whose
/// own opener is the one the application's model opens links with.
class AboutCountingModel final : public AboutModel {
public:
    // The inner model's signal is passed on as this object's own, since the page is connected to
    // the wrapper and would otherwise not hear that a check has ended.
    explicit AboutCountingModel(Updates& updates) : inner_(updates) {
        connect(&inner_, &AboutModel::changed, this, &AboutModel::changed);
    }

    QString version() const override { return inner_.version(); }
    bool updatesOn() const override { return inner_.updatesOn(); }
    bool checksAutomatically() const override { return inner_.checksAutomatically(); }
    std::optional<fernhold::Instant> lastCheck() const override {
        // Counted before forwarding, inside a const getter, which is why the counter is mutable.
        ++lastCheckReads;
        return inner_.lastCheck();
    }
    void setChecksAutomatically(bool on) override { inner_.setChecksAutomatically(on); }
    void checkForUpdates() override { inner_.checkForUpdates(); }
    void refresh() override {
        // Counted before the inner model refreshes, so a page that reacts to the inner signal
        // already sees the new count.
        ++refreshes;
        inner_.refresh();
    }
    QFuture<bool> openAddress(const QUrl& address) override { return desktop.open(address); }

    int refreshes = 0;
    /// How often the page read the last check: once in each of its refreshes.
    mutable int lastCheckReads = 0;
    // The lambda reaches inner_, which is declared below and so constructed after this member.
    // That works as long as the lambda runs no earlier than the first opened link, when the whole
    // model exists.
    StandInDesktop desktop{[this](const QUrl& address) { return inner_.openAddress(address); }};

private:
    UpdatesAboutModel inner_;
};

/// The texts of the widget and of everything inside it.
QStringList aboutTexts(const QWidget& widget) {
    QStringList out;
    // findChildren looks at descendants and leaves out the widget itself, so a row that is itself
    // a text has to be added here.
    if (const auto* self = qobject_cast<const FormText*>(&widget)) {
        out.append(self->text());
    }
    for (const FormText* text : widget.findChildren<FormText*>()) {
        // Empty child texts are dropped, so a label that has nothing to say does not upset a
        // comparison with an exact list.
        if (!text->text().isEmpty()) {
            out.append(text->text());
        }
    }
    return out;
}

// Either withChecker or withoutChecker has to run before page(), because page() dereferences
// updates. The members form a chain: the view refers to the model, the model to the Updates, and
// the Updates owns the checker.
class AboutPageTest : public ::testing::Test {
protected:
    /// Updates through a checker of the loopback feed, which reports an older version.
    void withChecker() {
        // The feed offers 0.0.1 while the checker below is told it runs 1.0.0, so a check that
        // succeeds ends as up to date and offers no update.
        feed.body = R"({"version": "0.0.1", "url": "https://example.org/corvane"})";
        auto made =
            std::make_unique<UpdateChecker>(feed.url(), QStringLiteral("1.0.0"), defaults, clock);
        // The plain pointer is taken before ownership moves into Updates, since made is empty
        // afterwards. Tests use it to look at the checker and change it behind the page.
        checker = made.get();
        // Results are collected here instead of being shown, and a filled list is how tests know
        // that a check has ended.
        checker->setPresenter(
            [this](const UpdateCheckResult& result) { presented.push_back(result); });
        updates = std::make_unique<Updates>(std::move(made));
    }
    // A null checker stands for a build without updates, the case in which the page shows its
    // single line about development builds.
    void withoutChecker() { updates = std::make_unique<Updates>(std::unique_ptr<UpdateChecker>()); }

    // Builds a new model and then a new view over it. A test that calls this twice resets the view
    // first, because replacing the model destroys the one the old view still refers to.
    AboutPage& page(std::vector<AboutPageLink> links = AboutPage::configuredLinks()) {
        model = std::make_unique<AboutCountingModel>(*updates);
        view = std::make_unique<AboutPage>(*model, std::move(links));
        return *view;
    }

    void TearDown() override {
        // Taken down from the user to the used: the page refers to the model and the model to the
        // Updates, so the reverse order would leave a reference to a destroyed object.
        view.reset();
        model.reset();
        updates.reset();
        // Work still running in the pool is waited for and what it posted is delivered here, while
        // the feed, the defaults and the clock still exist and before the next test starts.
        ioPool().waitForDone();
        deliverPosted();
    }

    LoopbackFeed feed;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Not owned: it points into the Updates made by withChecker and is valid as long as that
    // object lives. It stays null in a test that builds without a checker.
    UpdateChecker* checker = nullptr;
    std::vector<UpdateCheckResult> presented;
    std::unique_ptr<Updates> updates;
    std::unique_ptr<AboutCountingModel> model;
    std::unique_ptr<AboutPage> view;
};

TEST_F(AboutPageTest, WithoutACheckerTheUpdatesSectionHoldsOneLine) {
    withoutChecker();
    AboutPage& about = page();
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(about, "updatesSection")),
              QStringLiteral("Updates"));
    EXPECT_EQ(findPart<FormSection>(about, "updatesSection")->footer(),
              QStringLiteral("Corvane checks once a day and asks before it installs anything."));
    // An assertion that stops the test, because front() on the next line needs a row to exist.
    ASSERT_EQ(findPart<FormSection>(about, "updatesSection")->rows().size(), 1);
    EXPECT_EQ(aboutTexts(*findPart<FormSection>(about, "updatesSection")->rows().front()),
              QStringList{QStringLiteral("Updates are off in development builds.")});
    // The switch and the button are not merely hidden without a checker. They are not built, so
    // looking them up gives null.
    EXPECT_EQ(findPart<FormSwitch>(about, "automaticSwitch"), nullptr);
    EXPECT_EQ(findPart<QPushButton>(about, "checkButton"), nullptr);

    const QStringList identity = aboutTexts(*findPart<FormSection>(about, "identitySection"));
    EXPECT_TRUE(identity.contains(QStringLiteral("Corvane")));
    EXPECT_TRUE(identity.contains(QStringLiteral("Version ") + Updates::version()));
    EXPECT_TRUE(identity.contains(
        QStringLiteral("A tray app for Hetzner Cloud.\nNo account, no analytics, no telemetry.")));
    EXPECT_TRUE(identity.contains(QStringLiteral("Questions, bugs, and ideas are welcome.")));
}

TEST_F(AboutPageTest, EveryShowRefreshesOnce) {
    withChecker();
    AboutPage& about = page();
    // Building the page reads no refresh; the first one comes with the first show.
    EXPECT_EQ(model->refreshes, 0);
    about.show();
    EXPECT_EQ(model->refreshes, 1);
    about.hide();
    about.show();
    EXPECT_EQ(model->refreshes, 2);
}

TEST_F(AboutPageTest, TheSwitchWritesTheCheckerThenRefreshes) {
    withChecker();
    feed.status = 500;  // turning the daily check on checks at once; keep that quiet
    AboutPage& about = page();
    about.show();
    ASSERT_NE(findPart<FormSwitch>(about, "automaticSwitch"), nullptr);
    EXPECT_FALSE(findPart<FormSwitch>(about, "automaticSwitch")->isChecked());

    findPart<FormSwitch>(about, "automaticSwitch")->click();
    EXPECT_TRUE(checker->automaticallyChecks());
    EXPECT_TRUE(updates->checksAutomatically());
    // One refresh came from show() and the second from the click, which has to refresh after
    // writing, or the page would go on showing the old state.
    EXPECT_EQ(model->refreshes, 2);
    EXPECT_TRUE(findPart<FormSwitch>(about, "automaticSwitch")->isChecked());

    // Changed behind the page: shown again on the next appearance.
    checker->setAutomaticallyChecks(false);
    // The page still shows what it read at its last refresh, so the switch stays on although the
    // checker is already off.
    EXPECT_TRUE(findPart<FormSwitch>(about, "automaticSwitch")->isChecked());
    about.hide();
    about.show();
    EXPECT_FALSE(findPart<FormSwitch>(about, "automaticSwitch")->isChecked());
}

TEST_F(AboutPageTest, TheButtonChecksThenRefreshesAndTheLastCheckShows) {
    withChecker();
    AboutPage& about = page();
    about.show();
    ASSERT_NE(findPart<QPushButton>(about, "checkButton"), nullptr);
    EXPECT_EQ(findPart<QPushButton>(about, "checkButton")->text(),
              QStringLiteral("Check for Updates\u2026"));
    EXPECT_EQ(findPart<FormText>(about, "lastCheckedLabel")->text(), QStringLiteral("Never"));

    findPart<QPushButton>(about, "checkButton")->click();
    // As with the switch, show() gave the first refresh and the click the second. The click does
    // not wait for the feed's answer.
    EXPECT_EQ(model->refreshes, 2);
    // The answer comes over a loopback connection, so the event loop has to run until the
    // presenter has been called.
    ASSERT_TRUE(spinUntil([&] { return !presented.empty(); }));
    EXPECT_EQ(presented.front().kind, UpdateCheckResult::Kind::upToDate);
    // Exactly one request: the button started a check, and no automatic check ran beside it.
    EXPECT_EQ(feed.requests, 1);
    ASSERT_TRUE(checker->lastCheckDate().has_value());

    // The page shows the date once the wrapper reads it again.
    about.hide();
    about.show();
    EXPECT_EQ(findPart<FormText>(about, "lastCheckedLabel")->text(),
              Format::dateTime(Format::localDateTime(*checker->lastCheckDate())));
    EXPECT_NE(findPart<FormText>(about, "lastCheckedLabel")->text(), QStringLiteral("Never"));
}

TEST_F(AboutPageTest, AHiddenPageReadsNothingOfACheckAndShowsItWhenShown) {
    withChecker();
    AboutPage& about = page();
    about.show();
    about.hide();
    // Read after hide(), so that the reads made while the page was visible are not counted against
    // the hidden page.
    const int reads = model->lastCheckReads;

    // A check ends while the settings window is shut: the page is told and reads nothing.
    QSignalSpy changes(model.get(), &AboutModel::changed);
    // Started on the Updates directly, not through the page's button, so that the page has no part
    // in the check and can learn of it through the signal alone.
    updates->checkForUpdates();
    // Waits for the result and for the stored date, since the later lines need both.
    ASSERT_TRUE(spinUntil([&] { return !presented.empty() && updates->lastCheck(); }));
    // Queued signals are delivered before counting; otherwise a page that does read while hidden
    // might do so after the comparison and go unnoticed.
    deliverPosted();
    // Shows that the page was told. Without this an unchanged count would prove nothing, as no
    // signal might have been sent.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(model->lastCheckReads, reads);

    about.show();
    // One read for the whole appearance: show() refreshes once, and the change missed while hidden
    // does not add a second read.
    EXPECT_EQ(model->lastCheckReads, reads + 1);
    EXPECT_EQ(findPart<FormText>(about, "lastCheckedLabel")->text(),
              Format::dateTime(Format::localDateTime(*updates->lastCheck())));
}

TEST_F(AboutPageTest, LinksOpenOnlyValidHttpsAddresses) {
    withoutChecker();
    // Five addresses, one of them acceptable: the others are empty, a file address, a host with a
    // space in it, and plain http.
    AboutPage& about = page({{"Website", "globe", "https://example.org/corvane"},
                             {"Chat", "heart", ""},
                             {"Social", "star", "file:///etc/passwd"},
                             {"Broken", "star", "https://exa mple.org"},
                             {"Plain", "star", "http://example.org/"}});
    const QList<QPushButton*> buttons = about.findChildren<QPushButton*>("aboutLink");
    // Every configured link gets a button, even one whose address will be turned down; the refusal
    // happens on the click.
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Website"));
    for (QPushButton* button : buttons) {
        button->click();
    }
    // Compares the whole list, so it fails on an extra address as well as on a missing one.
    EXPECT_EQ(model->desktop.asked,
              std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/corvane"))});
}

/// The desktop's own opener answers a moment later: when it fails, the page says so with the
/// address to copy; when it opens the link, nothing shows and an earlier refusal goes.
TEST_F(AboutPageTest, TheDesktopsOpenerIsHeardWhenItEnds) {
    withoutChecker();
    AboutPage& about = page({{"Website", "globe", "https://example.org/corvane?from=about&x=1"},
                             {"Chat", "heart", "https://chat.example.org/room"}});
    about.resize(620, 640);
    about.show();
    model->desktop.ownOpener = true;
    const QList<QPushButton*> links = about.findChildren<QPushButton*>("aboutLink");
    ASSERT_EQ(links.size(), 2);
    struct Step {
        const char* what;
        StandInOpener::Ends ends;
        int button;
        QString address;
    };
    // The order matters. The second refusal has another address and must replace the first one in
    // the note, and the opening at the end must clear a note that is still showing. The query in
    // the first address checks that it reaches the opener unchanged.
    const Step steps[] = {
        {"fails", StandInOpener::Ends::refused, 0,
         QStringLiteral("https://example.org/corvane?from=about&x=1")},
        {"another fails", StandInOpener::Ends::refused, 1,
         QStringLiteral("https://chat.example.org/room")},
        {"opens", StandInOpener::Ends::opened, 0,
         QStringLiteral("https://example.org/corvane?from=about&x=1")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A new opener for each step, with that step's ending, put in place before the click that
        // starts it.
        StandInOpener desktop(step.ends);
        // Created before the click, so that an opening which ends quickly is not missed.
        OpenedWatch watch(about);
        links[step.button]->click();
        EXPECT_EQ(desktop.waitUntilGiven(), QStringList{step.address});
        if (step.ends == StandInOpener::Ends::refused) {
            // Waits for this step's own address. Waiting for a visible note would pass at once in
            // the second step, where the first step's note is still up.
            ASSERT_TRUE(spinUntil([&] { return refusalNoteIn(about).address == step.address; }));
            EXPECT_EQ(refusalNoteIn(about).said, LinkOpener::refusedLinkText);
            keepGrab(about.grab().toImage(), QStringLiteral("about-page-opener-failed"),
                     Theme::appearance());
        } else {
            ASSERT_TRUE(watch.waitUntilOpened());
            EXPECT_FALSE(refusalNoteIn(about).shown);
        }
        EXPECT_TRUE(about.isVisible());
    }
}

/// A desktop without a browser refuses the link: the page says so and shows the address to copy,
/// until a link opens or the page is shown anew.
TEST_F(AboutPageTest, ALinkTheDesktopRefusesShowsItsAddressToCopy) {
    withoutChecker();
    AboutPage& about = page({{"Website", "globe", "https://example.org/corvane"},
                             {"Chat", "heart", "https://chat.example.org/room"},
                             {"Broken", "star", "not a link"}});
    about.resize(620, 640);
    about.show();
    // The message is part of the page from the start and merely hidden, so one pointer serves the
    // whole test.
    QWidget* failure = findPart<QWidget>(about, "linkFailure");
    ASSERT_NE(failure, nullptr);
    EXPECT_FALSE(failure->isVisible());

    struct Step {
        const char* what;
        int button;
        bool desktopOpens;
        std::optional<QString> address;  // the address shown to copy; none: no message
    };
    // Each step starts from what the one before left behind. The third clicks something that is
    // not a link, so the second step's address must still be showing; the fourth clears it, and
    // the fifth shows that a refusal can appear again.
    const Step steps[] = {
        {"refused", 0, false, QStringLiteral("https://example.org/corvane")},
        {"another refused", 1, false, QStringLiteral("https://chat.example.org/room")},
        {"not a link: the message stays as it was", 2, false,
         QStringLiteral("https://chat.example.org/room")},
        {"opened", 0, true, std::nullopt},
        {"refused again", 1, false, QStringLiteral("https://chat.example.org/room")},
    };
    const QList<QPushButton*> links = about.findChildren<QPushButton*>("aboutLink");
    ASSERT_EQ(links.size(), 3);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        model->desktop.opens = step.desktopOpens;
        // Taken before the click: the desktop must be asked once more for the two real links, and
        // not at all for button 2, whose address is turned down before it reaches the desktop.
        const std::size_t asked = model->desktop.asked.size();
        links[step.button]->click();
        EXPECT_EQ(model->desktop.asked.size(), asked + (step.button == 2 ? 0u : 1u));
        EXPECT_EQ(failure->isVisible(), step.address.has_value());
        if (step.address) {
            EXPECT_EQ(findPart<QLabel>(about, "linkAddress")->text(), *step.address);
            EXPECT_EQ(findPart<QLabel>(about, "linkFailureText")->text(),
                      LinkOpener::refusedLinkText);
        }
    }
    // The address can be selected and copied, by mouse and by keyboard.
    EXPECT_TRUE(findPart<QLabel>(about, "linkAddress")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    EXPECT_TRUE(findPart<QLabel>(about, "linkAddress")->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
    // The last step clicked the chat link, so that address is the last one asked for.
    EXPECT_EQ(model->desktop.asked.back(), QUrl(QStringLiteral("https://chat.example.org/room")));

    // Red that reads as well as any text on the card, as drawn there, in either appearance.
    inLightAndDark([&](Appearance appearance) {
        SCOPED_TRACE(appearanceName(appearance).toStdString());
        auto* said = findPart<QLabel>(about, "linkFailureText");
        const auto reading =
            readText(about, *said, QStringLiteral("Your desktop could not"),
                     QApplication::palette().color(QPalette::Active, QPalette::Window));
        ASSERT_TRUE(reading.has_value());
        EXPECT_GE(reading->contrast, 4.5)
            << reading->ink.name().toStdString() << " on " << reading->surface.name().toStdString();
        // On the card, not on the window around it.
        EXPECT_GT(
            Theme::contrast(reading->surface, QApplication::palette().color(QPalette::Window)),
            1.05);
        // Hue is an angle from 0 to 359 and red lies on both sides of 0, so both ends count: 5 and
        // 350 pass, 40 does not.
        EXPECT_TRUE(reading->ink.hslHue() <= 12 || reading->ink.hslHue() >= 348)
            << reading->ink.hslHue();
    });
    const auto refused =
        grabLightAndDark(about, QSize(620, 640), QStringLiteral("about-page-link-refused"));
    ASSERT_EQ(refused.size(), 2u);
    // Drawing the page in both appearances must not count as a new showing, which would have taken
    // the message away.
    EXPECT_TRUE(failure->isVisible());

    // Shown anew: the earlier refusal is not repeated.
    about.hide();
    about.show();
    EXPECT_FALSE(failure->isVisible());
}

TEST_F(AboutPageTest, TheRefusalKeepsItsRedLegibleWhenTheDesktopsColoursChange) {
    withoutChecker();
    // Holds the light appearance for the whole test, so that the colour changes seen below come
    // from the palette alone.
    ScopedAppearance light(Appearance::light);
    AboutPage& about = page({{"Website", "globe", "https://example.org/corvane"}});
    about.resize(620, 640);
    about.show();
    model->desktop.opens = false;
    findPart<QPushButton>(about, "aboutLink")->click();
    auto* line = findPart<QLabel>(about, "linkFailureText");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->isVisible());
    // Kept to compare with the colour after the palette change; a line that ignored the change
    // would keep this one.
    const QColor before = line->palette().color(QPalette::WindowText);

    // The desktop's window turns a darker grey, still a light one: the card under the line with it.
    QPalette greyer = QApplication::palette();
    // 0x9e is 158 of 255 in all three channels: a clear step darker, yet above the middle, so the
    // appearance stays light.
    greyer.setColor(QPalette::Window, QColor(0x9e, 0x9e, 0x9e));
    QApplication::setPalette(greyer);
    // Lets the page handle whatever the palette change has posted before the line's colour is read
    // again.
    deliverPosted();
    // Rules out a switch to the dark appearance as the reason for the new colour.
    ASSERT_EQ(Theme::appearance(), Appearance::light);
    EXPECT_NE(line->palette().color(QPalette::WindowText), before);
    const auto reading = readText(about, *line, QStringLiteral("Your desktop could not"),
                                  greyer.color(QPalette::Window));
    ASSERT_TRUE(reading.has_value());
    EXPECT_GE(reading->contrast, 4.5)
        << reading->ink.name().toStdString() << " on " << reading->surface.name().toStdString();
}

TEST_F(AboutPageTest, TheConfiguredLinksAreThree) {
    const auto links = AboutPage::configuredLinks();
    ASSERT_EQ(links.size(), 3u);
    for (const AboutPageLink& link : links) {
        // A title is required of each link, but nothing is said of its address, since this test
        // opens none.
        EXPECT_FALSE(link.title.isEmpty());
    }
    EXPECT_FALSE(AboutPage::applicationIcon().pixmap(96).isNull());
}

TEST_F(AboutPageTest, LooksRightInBothAppearances) {
    withChecker();
    const auto on = grabLightAndDark(page(), QSize(620, 640), QStringLiteral("about-page"));
    ASSERT_EQ(on.size(), 2u);
    // A pixel near the corner differs between the two pictures, which shows that they were really
    // drawn in two appearances.
    EXPECT_NE(on[0].pixel(5, 5), on[1].pixel(5, 5));
    // The page goes before its model and both go before withoutChecker replaces the Updates they
    // refer to, the same order as in TearDown.
    view.reset();
    model.reset();
    withoutChecker();
    const auto off = grabLightAndDark(page(), QSize(620, 640), QStringLiteral("about-page-off"));
    ASSERT_EQ(off.size(), 2u);
}

}  // namespace
}  // namespace corvane::testing
