/*
 * Checks the General settings page from two sides: the text functions it prints, called directly,
 * and the page itself driven through its widgets. The page tests share a fixture in which open()
 * starts the monitor, wraps it and the desktop fakes in a model, and builds the page on that
 * model, the settings store and the action hub. A test therefore sets stored settings, projects
 * and servers before open() when the page has to start from them. After that it works the controls
 * or changes the store, the fakes or the provider, and reads the result back from the widgets, the
 * store, the read counts or the hot-key counter.
 */
#include "corvane/settings/GeneralPage.h"
#include "corvane/settings/GeneralTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/MonitorFixture.h"
#include "corvane/kit/AppActions.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/shell/app/MonitorGeneralModel.h"
#include "support/core/FakeNotificationSettings.h"
#include "support/ui/EstimateSentence.h"
#include "support/ui/FormLines.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/SettingsFixture.h"

namespace corvane::testing {
namespace {

// Numbers the servers from 1, so a count of 3 gives ids 1 to 3 named web-1 to web-3, and a count
// of 0 gives an empty list. The estimate depends on the count alone.
std::vector<fernhold::Server> generalServers(int count) {
    std::vector<fernhold::Server> out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(makeServer(i, "web-" + std::to_string(i)));
    }
    return out;
}

// Returns the entries in the order the picker lists them, so a comparison with a list checks order
// as well as wording.
QStringList generalItems(const QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) {
        out.append(combo.itemText(i));
    }
    return out;
}

/// Picks the entry with that item data as a user would: selects it, then reports the activation.
void generalChoose(QComboBox& combo, const QVariant& data) {
    const int index = combo.findData(data);
    // The assertion leaves only this helper, not the test that called it. With no matching entry
    // nothing is selected or reported, and the caller's own checks then fail against the old
    // value.
    ASSERT_GE(index, 0) << data.toString().toStdString();
    combo.setCurrentIndex(index);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so without this
    // line a page listening to that signal would never learn of the selection.
    Q_EMIT combo.activated(index);
}

/// The General page over a real monitor (fake provider), a login item and notification settings
/// in memory, and an action hub that counts hot-key changes.
class GeneralPageTest : public MonitorFixture {
protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        actions.setShortcutChanged([this] { ++shortcutChanges; });
    }

    void TearDown() override {
        // The page was built on the model and the model on the monitor, so they go in reverse
        // order, and before the base fixture's teardown. Left to the members' destructors, both
        // would outlive that teardown.
        page.reset();
        model.reset();
        MonitorFixture::TearDown();
    }

    /// Starts the monitor, then builds the page over it.
    GeneralPage& open() {
        // Comes first because the model below is built from *monitor. Settings and projects a test
        // adds before open() are in place by the time the monitor starts.
        start();
        MonitorGeneralModel::Desktop desktop;
        // These callbacks reach the fakes through the fixture, so a test can change a fake after
        // the page is built and the next call sees the change.
        desktop.launchesAtLogin = [this] { return loginItem.isEnabled(); };
        desktop.setLaunchesAtLogin = [this](bool on) { return loginItem.setEnabled(on); };
        desktop.openNotificationSettings = [this] { return notificationSettings.open(); };
        model = std::make_unique<MonitorGeneralModel>(*monitor, std::move(desktop));
        page = std::make_unique<GeneralPage>(*model, *settings, actions);
        return *page;
    }

    // Adds up the server-list reads of all the projects' fake APIs. With a single project one poll
    // adds one read, so the difference between two calls counts the polls in between.
    int serverReads() const {
        int reads = 0;
        for (const auto& [id, api] : apis) {
            reads += api->count(Endpoint::servers);
        }
        return reads;
    }

    FakeLoginItem loginItem;
    FakeNotificationSettings notificationSettings;
    AppActions actions;
    int shortcutChanges = 0;
    // This and the page are null until open() is called, and a test that needs the page has to
    // call it first.
    std::unique_ptr<MonitorGeneralModel> model;
    std::unique_ptr<GeneralPage> page;
};

/// The footer's estimate is (n + 1) × p + 96: n the largest project's servers, p the whole polls
/// an hour, 96 an allowance for the reads beside the polls.
TEST(GeneralPageTextTest, TheEstimateCountsTheLargestProjectAndThePollsPerHour) {
    struct Case {
        int servers;
        double interval;
        long long requests;
    };
    // Traced for 7 servers at 30 seconds: 3600 / 30 is 120 polls an hour, and (7 + 1) × 120 + 96
    // is 1056. With no servers the one remaining request per poll still counts, so 60 seconds
    // gives 60 + 96 = 156.
    const Case cases[] = {
        {0, 60, 156},  // no project at all
        {0, 300, 108},
        {4, 60, 396},
        {7, 30, 1056},  // the larger of two projects of 3 and 7
        {1, 120, 156},  // one server, in the singular
        {2, 120, 186},  // a new poll brought a second server
        // Stored intervals outside the picker's list.
        {0, 45, 176},  // 80 polls an hour
        {0, 0, 3696},  // a broken interval counts a poll a second and never divides by 0
    };
    for (const Case& c : cases) {
        const QString text = generaltexts::budgetText(c.servers, c.interval);
        // Looks only for the sentence with the numbers, so the table holds whatever the words
        // around it are. The full wording is pinned once, below.
        EXPECT_TRUE(text.contains(estimateSentence(c.servers, c.requests)))
            << c.servers << " at " << c.interval << ": " << text.toStdString();
    }
    EXPECT_EQ(generaltexts::budgetText(4, 60),
              QStringLiteral("Each poll costs one request plus one per running server. With 4 "
                             "servers, that is about 396 of the 3,600 requests per hour each "
                             "project's token allows. Volumes, IPs and firewalls refresh every 5 "
                             "minutes."));
}

TEST(GeneralPageTextTest, IntervalLabels) {
    struct Case {
        double seconds;
        const char* text;
    };
    // The last two cases fix the rounding, which is always down: 45.9 seconds reads as 45, and 150
    // seconds, two and a half minutes, as 2 minutes.
    const Case cases[] = {{30, "30 seconds"}, {60, "1 minute"},     {120, "2 minutes"},
                          {300, "5 minutes"}, {45.9, "45 seconds"}, {150, "2 minutes"}};
    for (const Case& c : cases) {
        EXPECT_EQ(generaltexts::label(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST_F(GeneralPageTest, TheSectionsAndChoicesReadAsTheDesktopNamesThem) {
    GeneralPage& view = open();
    QStringList headers;
    for (FormSection* section : view.sections()) {
        headers.append(testing::sectionHeader(*section));
    }
    // The order is part of the check, and the footer lookup further down relies on it: index 6 is
    // "Security".
    EXPECT_EQ(headers, (QStringList{"Polling", "Tray", "Charts", "Keyboard", "Startup", "Costs",
                                    "Security", "Notifications"}));
    EXPECT_EQ(generalItems(*findPart<QComboBox>(view, "intervalPicker")),
              (QStringList{"30 seconds", "1 minute", "2 minutes", "5 minutes"}));
    EXPECT_EQ(
        generalItems(*findPart<QComboBox>(view, "readoutPicker")),
        (QStringList{"Nothing", "Busiest server's CPU", "Cost this month", "Number of alerts"}));
    EXPECT_EQ(generalItems(*findPart<QComboBox>(view, "rangePicker")),
              (QStringList{"1h", "6h", "24h", "7d", "30d"}));
    EXPECT_EQ(generalItems(*findPart<QComboBox>(view, "shortcutPicker")),
              (QStringList{"Off", "Ctrl+Alt+R", "Ctrl+Alt+Space", "Alt+Super+R"}));
    EXPECT_EQ(generalItems(*findPart<QComboBox>(view, "pricePicker")),
              (QStringList{"Without VAT", "With VAT"}));
    EXPECT_EQ(view.sections().at(6)->footer(),
              QStringLiteral("When on, the panel stays locked after your computer wakes until "
                             "you unlock it with your password."));
    EXPECT_EQ(findPart<QPushButton>(view, "notificationsButton")->text(),
              QStringLiteral("Open Notification Settings"));
}

TEST_F(GeneralPageTest, TheEstimateFollowsTheLargestProjectInPlace) {
    settings->modify([](AppSettings& value) { value.pollInterval = 30; });
    const QUuid small = addProject("small");
    const QUuid large = addProject("large");
    api(small).setServers(generalServers(3));
    api(large).setServers(generalServers(7));
    GeneralPage& view = open();
    view.show();
    // The largest project counts, not the sum of 3 and 7, because the request limit in the footer
    // applies to each project's token.
    EXPECT_EQ(model->largestServerCount(), 7);
    const QString footer = findPart<FormSection>(view, "pollingSection")->footer();
    EXPECT_TRUE(footer.contains(estimateSentence(7, 1056))) << footer.toStdString();

    // The smaller project overtakes the other, so the maximum has to be taken afresh over both. On
    // the page already open the footer must then give (9 + 1) × 120 + 96 = 1296.
    api(small).setServers(generalServers(9));
    nextPass();
    const QString after = findPart<FormSection>(view, "pollingSection")->footer();
    EXPECT_TRUE(after.contains(estimateSentence(9, 1296))) << after.toStdString();
}

TEST_F(GeneralPageTest, ChoosingAnIntervalStoresItAndRestartsTheLoopOnce) {
    const QUuid project = addProject("shop");
    api(project).setServers(generalServers(4));
    GeneralPage& view = open();
    EXPECT_EQ(findPart<QComboBox>(view, "intervalPicker")->currentText(),
              QStringLiteral("1 minute"));
    EXPECT_TRUE(
        findPart<FormSection>(view, "pollingSection")->footer().contains(estimateSentence(4, 396)));
    // Taken after open(), so reads made while the monitor started are not charged to the change of
    // interval.
    const int before = serverReads();

    generalChoose(*findPart<QComboBox>(view, "intervalPicker"), 300.0);
    EXPECT_EQ(settings->value().pollInterval, 300);
    // Looks past the settings object into the stored values, to show that the choice was also
    // saved.
    EXPECT_EQ(defaults->values.at("settings").at("pollInterval"), 300);
    ASSERT_TRUE(spinUntil([&] { return serverReads() == before + 1; }));  // polled at once
    // Gives a wrongly started second poll the chance to run. Without this wait the next check
    // could pass too early.
    settle();
    drain();
    EXPECT_EQ(serverReads(), before + 1);  // and only once
    // The timer counts in milliseconds, so 300 seconds becomes 300'000.
    EXPECT_EQ(loopTimer().interval(), 300'000);
    // At 300 seconds there are 12 polls an hour, so the four servers now cost 5 × 12 + 96 = 156
    // instead of 396.
    EXPECT_TRUE(
        findPart<FormSection>(view, "pollingSection")->footer().contains(estimateSentence(4, 156)));

    // The interval already stored restarts nothing.
    generalChoose(*findPart<QComboBox>(view, "intervalPicker"), 300.0);
    drain();
    EXPECT_EQ(serverReads(), before + 1);
}

TEST_F(GeneralPageTest, AStoredIntervalOutsideTheListSelectsNothing) {
    settings->modify([](AppSettings& value) { value.pollInterval = 45; });
    GeneralPage& view = open();
    // QComboBox reports -1 when no entry is selected. The stored 45 seconds still drives the
    // estimate: 80 polls with no servers give 80 + 96 = 176.
    EXPECT_EQ(findPart<QComboBox>(view, "intervalPicker")->currentIndex(), -1);
    EXPECT_TRUE(
        findPart<FormSection>(view, "pollingSection")->footer().contains(estimateSentence(0, 176)));
}

TEST_F(GeneralPageTest, ChoosingAShortcutStoresItAndRegistersItOnce) {
    GeneralPage& view = open();
    generalChoose(*findPart<QComboBox>(view, "shortcutPicker"),
                  static_cast<int>(PanelShortcut::off));
    EXPECT_EQ(settings->value().shortcut, PanelShortcut::off);
    // Counts from zero for this test, so one choice must notify the hub exactly once, and the
    // second choice below must bring the count to 2.
    EXPECT_EQ(shortcutChanges, 1);
    generalChoose(*findPart<QComboBox>(view, "shortcutPicker"),
                  static_cast<int>(PanelShortcut::optionCommandR));
    EXPECT_EQ(settings->value().shortcut, PanelShortcut::optionCommandR);
    EXPECT_EQ(shortcutChanges, 2);
}

TEST_F(GeneralPageTest, TheOtherControlsWriteTheirFieldAndFollowTheStore) {
    GeneralPage& view = open();
    generalChoose(*findPart<QComboBox>(view, "readoutPicker"),
                  static_cast<int>(MenuBarReadout::alerts));
    generalChoose(*findPart<QComboBox>(view, "rangePicker"), static_cast<int>(MetricRange::week));
    generalChoose(*findPart<QComboBox>(view, "pricePicker"),
                  static_cast<int>(fernhold::PriceKind::gross));
    findPart<FormSwitch>(view, "lockSwitch")->click();
    const AppSettings& value = settings->value();
    EXPECT_EQ(value.readout, MenuBarReadout::alerts);
    EXPECT_EQ(value.chartRange, MetricRange::week);
    EXPECT_EQ(value.priceKind, fernhold::PriceKind::gross);
    EXPECT_TRUE(value.lockWithTouchID);
    // The four changes above go through the same settings store, yet none of them may set off a
    // new hot-key registration.
    EXPECT_EQ(shortcutChanges, 0);

    // A change made elsewhere shows at once.
    settings->modify([](AppSettings& v) {
        v.readout = MenuBarReadout::cpu;
        v.chartRange = MetricRange::month;
        v.lockWithTouchID = false;
    });
    // The page is neither rebuilt nor shown again between the change and these reads, so the
    // controls must follow the store by themselves.
    EXPECT_EQ(findPart<QComboBox>(view, "readoutPicker")->currentText(),
              QStringLiteral("Busiest server's CPU"));
    EXPECT_EQ(findPart<QComboBox>(view, "rangePicker")->currentText(), QStringLiteral("30d"));
    EXPECT_FALSE(findPart<FormSwitch>(view, "lockSwitch")->isChecked());
}

TEST_F(GeneralPageTest, TurningCostsOffDropsTheCostReadout) {
    settings->modify([](AppSettings& value) { value.readout = MenuBarReadout::cost; });
    GeneralPage& view = open();
    EXPECT_EQ(findPart<QComboBox>(view, "readoutPicker")->currentText(),
              QStringLiteral("Cost this month"));
    EXPECT_TRUE(findPart<QComboBox>(view, "pricePicker")->isEnabled());

    findPart<FormSwitch>(view, "costsSwitch")->click();
    EXPECT_FALSE(settings->value().showsCosts);
    // The cost readout cannot stay selected once its entry leaves the picker, so switching costs
    // off also writes the readout back to none, in the settings and in the saved values.
    EXPECT_EQ(settings->value().readout, MenuBarReadout::none);
    EXPECT_EQ(defaults->values.at("settings").at("readout"), "none");
    EXPECT_FALSE(generalItems(*findPart<QComboBox>(view, "readoutPicker"))
                     .contains(QStringLiteral("Cost this month")));
    EXPECT_EQ(findPart<QComboBox>(view, "readoutPicker")->currentText(), QStringLiteral("Nothing"));
    EXPECT_FALSE(findPart<QComboBox>(view, "pricePicker")->isEnabled());

    findPart<FormSwitch>(view, "costsSwitch")->click();
    EXPECT_TRUE(settings->value().showsCosts);
    // Switching costs on again brings the entry back but not the earlier choice, which was
    // overwritten rather than remembered.
    EXPECT_EQ(settings->value().readout, MenuBarReadout::none);
    EXPECT_TRUE(generalItems(*findPart<QComboBox>(view, "readoutPicker"))
                    .contains(QStringLiteral("Cost this month")));
    EXPECT_TRUE(findPart<QComboBox>(view, "pricePicker")->isEnabled());
}

TEST_F(GeneralPageTest, TheLoginSwitchShowsWhatTheSystemReports) {
    GeneralPage& view = open();
    view.show();
    EXPECT_FALSE(findPart<FormSwitch>(view, "loginSwitch")->isChecked());

    findPart<FormSwitch>(view, "loginSwitch")->click();
    EXPECT_TRUE(loginItem.enabled);
    EXPECT_TRUE(findPart<FormSwitch>(view, "loginSwitch")->isChecked());
    findPart<FormSwitch>(view, "loginSwitch")->click();
    EXPECT_FALSE(loginItem.enabled);
    EXPECT_FALSE(findPart<FormSwitch>(view, "loginSwitch")->isChecked());

    // A refused registration leaves the switch off.
    loginItem.failRegistration = true;
    findPart<FormSwitch>(view, "loginSwitch")->click();
    // The fake counts refused requests too: on, off and the refused one make three. This shows
    // that the click did reach the login item and was not dropped by the page.
    EXPECT_EQ(loginItem.requests, 3);
    EXPECT_FALSE(findPart<FormSwitch>(view, "loginSwitch")->isChecked());

    // A change made outside shows the next time the page is shown.
    loginItem.failRegistration = false;
    loginItem.enabled = true;
    // The fake was changed directly, with no signal to the page, so only showing the page again
    // makes it read the state anew.
    view.hide();
    view.show();
    EXPECT_TRUE(findPart<FormSwitch>(view, "loginSwitch")->isChecked());
}

/// The button opens the desktop's settings once a press; where it opens none (a desktop Corvane
/// does not know), the page says so under it, as an answer heard as it shows, the keyboard
/// staying on the button; a press that opens them takes the words away.
TEST_F(GeneralPageTest, TheNotificationButtonOpensTheDesktopsSettingsOrSaysWhatToDoInstead) {
    GeneralPage& view = open();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* button = findPart<QPushButton>(view, "notificationsButton");
    auto* refusal = findPart<QLabel>(view, "notificationsRefusal");
    // click() does not move the focus, so the button is given it first. The check in the loop can
    // then tell whether showing the refusal took it away.
    button->setFocus(Qt::TabFocusReason);
    button->click();
    EXPECT_EQ(notificationSettings.opened, 1);
    EXPECT_EQ(testing::heardAnswer(refusal), "(not shown)");

    notificationSettings.available = false;
    // The refusal is tried twice running, since a second press must be answered as well while the
    // words are already showing. The fake's counter rises on refused presses too, so it equals the
    // press number.
    for (int press : {2, 3}) {
        SCOPED_TRACE(press);
        button->click();
        EXPECT_EQ(notificationSettings.opened, press);
        EXPECT_EQ(testing::heardAnswer(refusal), GeneralPage::notificationsRefused);
        EXPECT_EQ(QApplication::focusWidget(), button);
    }
    EXPECT_TRUE(GeneralPage::notificationsRefused.startsWith(
        QStringLiteral("Corvane could not open your desktop's notification settings.")));

    // The refusal answered a press on that showing of the page: the page left (another page, the
    // window closed) and shown again, it is gone, not heard again long after.
    view.hide();
    view.show();
    EXPECT_EQ(testing::heardAnswer(refusal), "(not shown)");
    button->click();
    EXPECT_EQ(testing::heardAnswer(refusal), GeneralPage::notificationsRefused);

    notificationSettings.available = true;
    button->click();
    EXPECT_EQ(testing::heardAnswer(refusal), "(not shown)");
}

TEST_F(GeneralPageTest, LooksRightInBothAppearances) {
    const QUuid project = addProject("shop");
    api(project).setServers(generalServers(4));
    GeneralPage& view = open();
    const auto images = grabLightAndDark(view, QSize(620, 1180), QStringLiteral("general-page"));
    // Stops the test here if a picture is missing, since the next line indexes both.
    ASSERT_EQ(images.size(), 2u);
    // A pixel near the corner must differ between the two pictures, which shows that the
    // appearance really changed. How the page looks otherwise is left to the eye.
    EXPECT_NE(images[0].pixel(5, 5), images[1].pixel(5, 5));
}

}  // namespace
}  // namespace corvane::testing
