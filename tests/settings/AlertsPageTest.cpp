#include "corvane/settings/AlertsPage.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "corvane/kit/Format.h"
#include "corvane/settings/AlertSections.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/QuietMinutes.h"
#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/Stepper.h"
#include "support/core/Fakes.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using testing::findPart;
using testing::shownLines;

using fernhold::RuleKind;
using testing::part;

// A rule kind's section on the page, and the one editor in it.
FormSection* ruleSection(const AlertsPage& page, RuleKind kind) {
    // Looks the section up by the name derived from its kind, so it finds a hidden section as well
    // as a shown one.
    return part<FormSection>(page, alertsections::sectionName(kind));
}

RuleEditor* ruleEditor(const AlertsPage& page, RuleKind kind) {
    FormSection* section = ruleSection(page, kind);
    // Gives null for a kind without a section instead of crashing, and leaves it to the caller to
    // notice.
    return section != nullptr ? section->findChild<RuleEditor*>() : nullptr;
}

// The kinds whose sections the page shows now, in the page's order.
std::vector<RuleKind> shownKinds(const AlertsPage& page) {
    // The outer loop keeps the page's order, and the inner one turns a section's name back into
    // its kind. Sections that belong to no rule, such as the intro or quiet hours, match nothing
    // and drop out.
    std::vector<RuleKind> out;
    for (const FormSection* section : testing::shownSections(page)) {
        for (RuleKind kind : alertsections::ruleKinds()) {
            if (section->objectName() == alertsections::sectionName(kind)) {
                out.push_back(kind);
            }
        }
    }
    return out;
}

// The settings, the model, the projects and the recorded notifications come from SettingsFixture.
// The helpers here read the stored document, not the settings object, so that a change which never
// got written is noticed.
class AlertsPageTest : public testing::SettingsFixture {
protected:
    /// The stored global rule of a kind, from the settings document.
    nlohmann::ordered_json storedRule(RuleKind kind) {
        for (const auto& rule : storedSettings()["alerts"]["rules"]) {
            if (rule["kind"] == fernhold::rawValue(kind)) {
                return rule;
            }
        }
        // A JSON null for a kind that is not stored. Looking up a field in it gives null again,
        // which equals no number, so the caller's expectation fails instead of the test crashing.
        return nullptr;
    }

    void setShowsCosts(bool shows) {
        settings.modify([shows](AppSettings& value) { value.showsCosts = shows; });
    }
};

TEST_F(AlertsPageTest, ListsTheGlobalRulesWithBudgetOnlyWhileCostsAreShown) {
    AlertsPage page(model, settings);
    // The agent's kinds are taken from the core's own list and appended to each expected list,
    // since their sections follow the global ones whether or not costs are shown.
    const std::vector<RuleKind> agent(fernhold::agentKinds.begin(), fernhold::agentKinds.end());
    auto expected = [&agent](std::vector<RuleKind> global) {
        global.insert(global.end(), agent.begin(), agent.end());
        return global;
    };
    EXPECT_EQ(shownKinds(page),
              expected({RuleKind::serverDown, RuleKind::sustainedCPU, RuleKind::trafficQuota,
                        RuleKind::diskIO, RuleKind::budget, RuleKind::unexpectedChange}));

    // The budget rule as the user left it survives hiding the section.
    settings.update(RuleKind::budget, [](fernhold::RuleConfig& rule) {
        rule.enabled = false;
        rule.delivery = fernhold::Delivery::push;
    });
    // The rule and its editor are both remembered before hiding: the first to show that the stored
    // values survive, the second to show that the same widget comes back.
    const auto budget = settings.rule(RuleKind::budget);
    RuleEditor* budgetEditor = ruleEditor(page, RuleKind::budget);

    setShowsCosts(false);
    EXPECT_EQ(shownKinds(page),
              expected({RuleKind::serverDown, RuleKind::sustainedCPU, RuleKind::trafficQuota,
                        RuleKind::diskIO, RuleKind::unexpectedChange}));
    setShowsCosts(true);
    // Counted from 0, budget is at 4 again: server down, CPU, traffic and disk I/O come before it,
    // so it returned to its old place and not to the end.
    EXPECT_EQ(shownKinds(page).at(4), RuleKind::budget);
    EXPECT_EQ(settings.rule(RuleKind::budget), budget);
    // The same pointer as before, so the section was hidden and shown, not destroyed and built
    // anew.
    EXPECT_EQ(ruleEditor(page, RuleKind::budget), budgetEditor);
    // The editor shows the switch as off, as the update above left it, although that update did
    // not come from the page.
    EXPECT_FALSE(findPart<FormSwitch>(*budgetEditor, "enabledSwitch")->isChecked());

    // The test notification offers budget either way, and never the storage box.
    QComboBox* preview = findPart<QComboBox>(page, "previewPicker");
    EXPECT_EQ(preview->count(), 12);
    // findText gives the index of the entry, or -1 when there is none, so 0 and above means
    // offered and below 0 means missing.
    EXPECT_GE(preview->findText(QStringLiteral("Budget")), 0);
    EXPECT_LT(preview->findText(QStringLiteral("Storage Box filling")), 0);
    EXPECT_EQ(preview->currentText(), QStringLiteral("Sustained CPU"));
}

TEST_F(AlertsPageTest, OnlyTheFirstAgentSectionHasTheHeaderAndOnlyTheLastTheFooter) {
    AlertsPage page(model, settings);
    for (RuleKind kind : alertsections::ruleKinds()) {
        FormSection* section = ruleSection(page, kind);
        // Disk space is the first of the agent's sections and carries the header for the whole
        // group; every other rule section must have an empty one.
        EXPECT_EQ(testing::sectionHeader(*section),
                  kind == RuleKind::diskSpace ? AlertsPage::agentHeader : QString())
            << fernhold::rawValue(kind);
        // The group's footer stands under agent unreachable, the last of its sections, and every
        // other rule section must have none.
        EXPECT_EQ(section->footer(),
                  kind == RuleKind::agentUnreachable ? AlertsPage::agentFooter : QString())
            << fernhold::rawValue(kind);
    }
    // The page's order: the intro first, then the rules, the test and quiet hours, read by their
    // names; a section of another name may stand between them.
    QStringList expected = {QStringLiteral("introSection")};
    for (RuleKind kind : alertsections::ruleKinds()) {
        expected << alertsections::sectionName(kind);
    }
    expected << QStringLiteral("testSection") << QStringLiteral("quietSection");
    QStringList order;
    for (const FormSection* section : page.sections()) {
        // Sections of other names are skipped, so adding one does not break this test, while a
        // missing or moved one of the expected still does.
        if (expected.contains(section->objectName())) {
            order << section->objectName();
        }
    }
    EXPECT_EQ(order, expected);
    // Stricter than the order above: nothing at all may stand before the intro, not even a section
    // of another name.
    EXPECT_EQ(page.sections().front(), findPart<FormSection>(page, "introSection"));
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(page, "testSection")),
              QStringLiteral("Test"));
    EXPECT_TRUE(
        findPart<FormSection>(page, "testSection")
            ->footer()
            .endsWith(QStringLiteral(
                "allow notifications for Corvane in your desktop's notification settings.")));
    EXPECT_EQ(findPart<FormSection>(page, "quietSection")->footer(),
              QStringLiteral("During quiet hours alerts still show in the popover and the tray, "
                             "but no notifications are sent."));
}

TEST_F(AlertsPageTest, WithTheDefaultRulesEveryRuleIsOnButDiskIO) {
    AlertsPage page(model, settings);
    // Goes through the sections now on the page, so it covers the budget rule as long as costs are
    // shown by default.
    for (RuleKind kind : shownKinds(page)) {
        RuleEditor* editor = ruleEditor(page, kind);
        EXPECT_EQ(findPart<FormSwitch>(*editor, "enabledSwitch")->isChecked(),
                  kind != RuleKind::diskIO)
            << fernhold::rawValue(kind);
    }
    // Disk I/O is the rule that is off, and an editor whose rule is off shrinks to the single line
    // with its switch.
    EXPECT_EQ(shownLines(*ruleEditor(page, RuleKind::diskIO)).size(), 1);
}

TEST_F(AlertsPageTest, EditsStoreTheWholeRuleAndOutsideChangesShowInPlace) {
    AlertsPage page(model, settings);
    Stepper* stepper = findPart<Stepper>(*ruleEditor(page, RuleKind::serverDown), "stepper");
    QTest::mouseClick(findPart<QAbstractButton>(*stepper, "upButton"), Qt::LeftButton);
    // One click on the up button is stored at once, without the page being closed or the change
    // confirmed.
    EXPECT_EQ(storedRule(RuleKind::serverDown)["threshold"], 3.0);
    EXPECT_EQ(stepper->text(), QStringLiteral("After 3 polls"));

    // Changes another rule through the store, as another part of the application would. The page
    // has to follow: 0.95 is stored as a share and shown as 95%.
    settings.update(RuleKind::memory, [](fernhold::RuleConfig& rule) { rule.threshold = 0.95; });
    EXPECT_EQ(findPart<Stepper>(*ruleEditor(page, RuleKind::memory), "stepper")->text(),
              QStringLiteral("Above 95% used"));
    // The stepper of the rule that did not change is still the same widget, so an outside change
    // updates the editors where they are.
    EXPECT_EQ(findPart<Stepper>(*ruleEditor(page, RuleKind::serverDown), "stepper"), stepper);
}

TEST_F(AlertsPageTest, QuietHoursSwitchOnAtElevenToSevenAndTheTimesWriteTheirMinutes) {
    AlertsPage page(model, settings);
    auto stored = [this] { return storedSettings()["alerts"]; };
    // Quiet hours start out absent from the settings, so the switch is off and the times below are
    // hidden.
    EXPECT_FALSE(findPart<FormSwitch>(page, "quietSwitch")->isChecked());
    // The field may be hidden itself or through the row that holds it. isHidden() is asked because
    // the page is not on screen here, where isVisible() would be false in any case.
    EXPECT_TRUE(findPart<QTimeEdit>(page, "fromEdit")->isHidden() ||
                findPart<QTimeEdit>(page, "fromEdit")->parentWidget()->isHidden());

    QTest::mouseClick(findPart<FormSwitch>(page, "quietSwitch"), Qt::LeftButton);
    // Minutes since midnight: 23 * 60 = 1380 for the start and 7 * 60 = 420 for the end. The start
    // is the greater one because the span runs over midnight.
    EXPECT_EQ(stored()["quietHours"]["startMinute"], 1380);
    EXPECT_EQ(stored()["quietHours"]["endMinute"], 420);
    EXPECT_EQ(findPart<QTimeEdit>(page, "fromEdit")->time(), QTime(23, 0));
    EXPECT_EQ(findPart<QTimeEdit>(page, "toEdit")->time(), QTime(7, 0));
    EXPECT_EQ(findPart<QTimeEdit>(page, "fromEdit")->text(), QStringLiteral("11:00 PM"));
    EXPECT_FALSE(findPart<QTimeEdit>(page, "fromEdit")->parentWidget()->isHidden());

    findPart<QTimeEdit>(page, "fromEdit")->setTime(QTime(22, 30));
    // 22 * 60 + 30 = 1350, stored as soon as the field changes.
    EXPECT_EQ(stored()["quietHours"]["startMinute"], 1350);
    findPart<QTimeEdit>(page, "toEdit")
        ->setTime(QTime(22, 30));  // equal bounds are stored as they are
    EXPECT_EQ(stored()["quietHours"]["endMinute"], 1350);
    // A screen reader reads each time as its value, and a value it sets is stored as the user's.
    for (const char* name : {"fromEdit", "toEdit"}) {
        QAccessibleInterface* face =
            QAccessible::queryAccessibleInterface(findPart<QTimeEdit>(page, name));
        ASSERT_TRUE(face != nullptr && face->valueInterface() != nullptr) << name;
        // The accessible value counts seconds of the day where the store counts minutes, so 22:30
        // is 1350 * 60 = 81000. Both fields give it, as both were set to 22:30.
        EXPECT_EQ(face->valueInterface()->currentValue().toInt(), 1350 * 60) << name;
    }
    QAccessible::queryAccessibleInterface(findPart<QTimeEdit>(page, "toEdit"))
        ->valueInterface()
        ->setCurrentValue(6 * 3600);
    // The 6 * 3600 = 21600 seconds set through the accessible interface arrive as 360 minutes,
    // 6:00 in the morning.
    EXPECT_EQ(stored()["quietHours"]["endMinute"], 360);

    QTest::mouseClick(findPart<FormSwitch>(page, "quietSwitch"), Qt::LeftButton);
    // Switching off removes the entry from the document; it does not keep the times with a flag
    // beside them.
    EXPECT_FALSE(stored().contains("quietHours"));
    EXPECT_TRUE(findPart<QTimeEdit>(page, "fromEdit")->parentWidget()->isHidden());

    QTest::mouseClick(findPart<FormSwitch>(page, "quietSwitch"), Qt::LeftButton);
    // As nothing was kept, switching on again starts from 23:00 to 7:00 and not from the 22:30 and
    // 6:00 set before.
    EXPECT_EQ(stored()["quietHours"]["startMinute"], 1380);
    EXPECT_EQ(stored()["quietHours"]["endMinute"], 420);
    EXPECT_EQ(findPart<QTimeEdit>(page, "fromEdit")->time(), QTime(23, 0));
    EXPECT_EQ(findPart<QTimeEdit>(page, "toEdit")->time(), QTime(7, 0));
}

TEST_F(AlertsPageTest, TimesAreHoursAndMinutesOfTheStoredMinuteWhateverTheDay) {
    // The last two pairs lie outside the day and wrap around: 1440 is midnight again, and -60 is
    // an hour before it, 23:00.
    const std::pair<int, QTime> cases[] = {
        {0, QTime(0, 0)},      {1380, QTime(23, 0)}, {420, QTime(7, 0)},
        {1439, QTime(23, 59)}, {1440, QTime(0, 0)},  {-60, QTime(23, 0)},
    };
    for (const auto& [minute, time] : cases) {
        EXPECT_EQ(quietminutes::timeOfMinute(minute), time) << minute;
    }

    // A zone whose clocks change: the page shows the stored minute, not a clock reading.
    const QByteArray zone = qgetenv("TZ");
    // Berlin's clocks jump from 2:00 to 3:00 on one night in spring, so a time built from a date
    // could turn 2:00 into another hour.
    qputenv("TZ", "Europe/Berlin");
    settings.modify([](AppSettings& value) {
        // 120 is 2:00, the very start of the hour that the spring change skips.
        value.alerts.quietHours = fernhold::QuietHours{1380, 120};
    });
    AlertsPage page(model, settings);
    EXPECT_EQ(findPart<QTimeEdit>(page, "fromEdit")->text(), QStringLiteral("11:00 PM"));
    EXPECT_EQ(findPart<QTimeEdit>(page, "toEdit")->text(), QStringLiteral("2:00 AM"));
    findPart<QTimeEdit>(page, "toEdit")->setTime(QTime(2, 30));
    // 2 * 60 + 30 = 150: a time inside the skipped hour is stored unshifted too.
    EXPECT_EQ(settings.value().alerts.quietHours->endMinute, 150);
    qputenv("TZ", zone);
}

/// The quiet hours read as every other time of the application does, in the locale's short
/// form: 12 hours with AM and PM in en_US, 24 hours in de_DE. What the user steps is stored as
/// the same minutes of the day in either.
TEST_F(AlertsPageTest, QuietHoursReadAsTheLocaleWritesATimeAndStoreTheSameMinutes) {
    struct Case {
        const char* name;
        QLocale locale;
        const char* from;
        const char* to;
        /// Whether the locale writes AM and PM.
        bool meridiem;
    };
    const Case cases[] = {
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "11:00 PM", "7:00 AM", true},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "23:00", "07:00", false},
    };
    // Qt writes a narrow space before AM and PM in some versions of the locale data.
    const auto plain = [](QString text) {
        // U+202F becomes an ordinary space, so one expected text matches either form of the locale
        // data.
        return text.replace(QChar(0x202F), QLatin1Char(' ')).toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale as the user's for this case; the usual one again afterwards.
        const std::unique_ptr<const QLocale, void (*)(const QLocale*)> saved(
            new QLocale(), [](const QLocale* locale) {
                // This is the deleter of the saved locale. It runs at the end of every pass, also
                // when an ASSERT leaves the test early, so a failed case does not leave its locale
                // to the tests that follow.
                QLocale::setDefault(*locale);
                delete locale;
            });
        // Set before the page is built, because widgets take the default locale when they are
        // created.
        QLocale::setDefault(c.locale);
        // Set again for each case, since the key presses below move the times and would leave the
        // second case starting from the first one's results.
        settings.modify([](AppSettings& value) {
            value.alerts.quietHours = fernhold::QuietHours{1380, 420};
        });
        {
            AlertsPage page(model, settings);
            auto* from = findPart<QTimeEdit>(page, "fromEdit");
            auto* to = findPart<QTimeEdit>(page, "toEdit");
            ASSERT_NE(from, nullptr);
            ASSERT_NE(to, nullptr);
            EXPECT_EQ(plain(from->text()), c.from);
            EXPECT_EQ(plain(to->text()), c.to);
            // Compared with the application's own formatter too, this time without evening out the
            // spaces, so the field and the other times shown agree exactly.
            EXPECT_EQ(from->text(), Format::shortTime(QTime(23, 0)));
            EXPECT_EQ(to->text(), Format::shortTime(QTime(7, 0)));
            page.resize(640, 900);
            page.show();
            auto* quiet = part<FormSection>(page, "quietSection");
            ASSERT_NE(quiet, nullptr);
            // Laid out: the To field sits inside its section.
            ASSERT_TRUE(testing::spinUntil([&] {
                return to->isVisible() && to->height() > 0 &&
                       to->mapTo(quiet, QPoint(0, to->height())).y() <= quiet->height();
            }));
            testing::inLightAndDark([&](Appearance appearance) {
                // The section is scrolled into view and the page left to settle first, as the
                // picture is cut from the page at the section's current place.
                page.ensureWidgetVisible(quiet);
                testing::waitUntilSettled(page);
                testing::keepGrab(
                    page.grab(QRect(quiet->mapTo(&page, QPoint(0, 0)), quiet->size())).toImage(),
                    QStringLiteral("quiet-hours-%1").arg(QString::fromLatin1(c.name)), appearance);
            });

            page.show();
            // Focus is given to widgets of the active window, and the key presses below depend on
            // it.
            QApplication::setActiveWindow(&page);
            // Up on the hours of the To field: an hour later.
            to->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(testing::spinUntil([&] { return to->hasFocus(); }));
            // The arrow keys change whichever part of the time is current, so the hour has to be
            // chosen first.
            to->setCurrentSection(QDateTimeEdit::HourSection);
            QTest::keyClick(to, Qt::Key_Up);
            // From 7:00 to 8:00, which is 8 * 60 = 480, the same number in both locales.
            EXPECT_EQ(settings.value().alerts.quietHours->endMinute, 480);
            EXPECT_EQ(to->text(), Format::shortTime(QTime(8, 0)));
            // The half of the day is a part of its own where the locale writes one: flipping it
            // moves the From time by twelve hours.
            EXPECT_EQ(from->sectionCount(), c.meridiem ? 3 : 2);
            // A 24-hour locale has just hours and minutes, so there is no half of the day to flip
            // in the German case.
            if (c.meridiem) {
                from->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(testing::spinUntil([&] { return from->hasFocus(); }));
                from->setCurrentSection(QDateTimeEdit::AmPmSection);
                QTest::keyClick(from, Qt::Key_Down);
                // 11 PM becomes 11 AM: the start falls from 1380 by 720 to 660, and the hour shown
                // stays 11.
                EXPECT_EQ(settings.value().alerts.quietHours->startMinute, 11 * 60);
                EXPECT_EQ(from->text(), Format::shortTime(QTime(11, 0)));
            }
        }
    }
}

TEST_F(AlertsPageTest, TimesWriteNothingWhileQuietHoursAreOff) {
    AlertsPage page(model, settings);
    // The number of writes so far is compared below, since a write that stored the same content
    // would not show in the values.
    const int writes = defaults->writes["settings"];
    // The hidden field can still be set from code. With quiet hours off this must neither write
    // nor switch them on.
    findPart<QTimeEdit>(page, "fromEdit")->setTime(QTime(1, 0));
    EXPECT_FALSE(settings.value().alerts.quietHours.has_value());
    EXPECT_EQ(defaults->writes["settings"], writes);
}

TEST_F(AlertsPageTest, AFocusedTimeIsNotOverwrittenByAChangeFromElsewhere) {
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{1380, 420};
    });
    AlertsPage page(model, settings);
    page.show();
    QApplication::setActiveWindow(&page);
    findPart<QTimeEdit>(page, "fromEdit")->setFocus();
    // The rest means nothing unless the field really has the focus, so the test stops here if it
    // does not.
    ASSERT_TRUE(findPart<QTimeEdit>(page, "fromEdit")->hasFocus());

    // A change from elsewhere moves both ends, to 1:00 and 8:00, while the user is in the From
    // field.
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{60, 480};
    });
    // The focused field keeps 23:00, so nothing changes under the user's hands, while the To
    // field, which has no focus, follows to 8:00.
    EXPECT_EQ(findPart<QTimeEdit>(page, "fromEdit")->time(), QTime(23, 0));
    EXPECT_EQ(findPart<QTimeEdit>(page, "toEdit")->time(), QTime(8, 0));
    // The store keeps the new 60: the field that still shows 23:00 did not write its old time back
    // over it.
    EXPECT_EQ(settings.value().alerts.quietHours->startMinute, 60);
}

TEST_F(AlertsPageTest, TheTestNotificationNamesTheFirstProjectInView) {
    const QUuid first =
        testing::resultOf(projects.add("Shop", "token-a", fernhold::TokenAccess::readOnly));
    testing::resultOf(projects.add("Blog", "token-b", fernhold::TokenAccess::readOnly));
    // With all projects in view both are candidates, and the one added first has to be named.
    projects.setShowsAll(true);
    AlertsPage page(model, settings);
    // The entry is chosen by its text, so the test does not depend on the order of the list.
    findPart<QComboBox>(page, "previewPicker")
        ->setCurrentIndex(
            findPart<QComboBox>(page, "previewPicker")->findText(QStringLiteral("Memory")));
    QTest::mouseClick(findPart<QPushButton>(page, "sendButton"), Qt::LeftButton);

    ASSERT_EQ(notifications->posted.size(), 1u);
    const auto& posted = notifications->posted.back();
    EXPECT_EQ(posted.title, QStringLiteral("web-1 memory above 90% for 10 min"));
    EXPECT_EQ(posted.subtitle, QStringLiteral("Shop"));
    // The notification carries the id of the stored project, not just its name, in the same text
    // form that uuidText gives.
    EXPECT_EQ(posted.userInfo.value(QStringLiteral("project")).toString(),
              QString::fromStdString(uuidText(first)));
    // Just the start is compared. It marks the alert as a preview and names its kind; what follows
    // is left open.
    EXPECT_TRUE(posted.userInfo.value(QStringLiteral("alert"))
                    .toString()
                    .startsWith(QStringLiteral("preview:memory:")));
    EXPECT_TRUE(posted.body.endsWith(QStringLiteral("Rule: Memory.")));
}

TEST_F(AlertsPageTest, WithNothingInViewTheTestNamesAProductionProjectThatIsNotStored) {
    AlertsPage page(model, settings);
    // Two ways to have nothing in view: first no project at all, then one that is stored but
    // neither selected nor shown through the view of all projects.
    for (bool withProjectOutOfView : {false, true}) {
        if (withProjectOutOfView) {
            testing::resultOf(projects.add("Shop", "token-a", fernhold::TokenAccess::readOnly));
            projects.setShowsAll(false);
            projects.setSelectedID(std::nullopt);
            // Makes sure the second pass really has an empty scope, or the notification would name
            // Shop.
            ASSERT_TRUE(projects.scope().empty());
        }
        // Taken after Shop was added, so the comparison below sees what the test notification does
        // and nothing else.
        const auto before = projects.projects();
        findPart<QPushButton>(page, "sendButton")->click();
        ASSERT_FALSE(notifications->posted.empty());
        EXPECT_EQ(notifications->posted.back().subtitle, QStringLiteral("Production"));
        // The picker was not touched, so the notification is for its first choice, sustained CPU,
        // with that rule's own limit in the title.
        EXPECT_EQ(notifications->posted.back().title,
                  QStringLiteral("web-1 CPU above 85% for 10 min"));
        // Production exists in the notification alone; sending it must not add a project to the
        // user's list.
        EXPECT_EQ(projects.projects(), before);
    }
    // One notification for each pass, which also means that the two read through back() above were
    // different ones.
    EXPECT_EQ(notifications->posted.size(), 2u);
    // Each stand-in has an identity of its own.
    EXPECT_NE(notifications->posted[0].userInfo.value(QStringLiteral("project")),
              notifications->posted[1].userInfo.value(QStringLiteral("project")));
}

TEST_F(AlertsPageTest, LooksRightInLightAndDark) {
    // Quiet hours are switched on first, so that their time fields are in the pictures as well.
    settings.modify([](AppSettings& value) {
        value.alerts.quietHours = fernhold::QuietHours{1380, 420};
    });
    AlertsPage page(model, settings);
    const auto grabs = testing::grabLightAndDark(page, QSize(680, 2000), QStringLiteral("alerts"));
    ASSERT_EQ(grabs.size(), 2u);
    // The first picture is the light one and the second the dark one, told apart by a background
    // pixel near the corner on either side of the middle lightness.
    EXPECT_GT(grabs[0].pixelColor(4, 4).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(4, 4).lightness(), 128);
    // Texts take the appearance's colour.
    EXPECT_EQ(part<FormText>(*ruleSection(page, RuleKind::diskSpace), "sectionHeader")
                  ->palette()
                  .color(QPalette::WindowText),
              Theme::color(ThemeColor::secondary, Appearance::light));
}

}  // namespace
}  // namespace corvane
