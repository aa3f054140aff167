#include "corvane/shell/servers/ProjectSection.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/shell/servers/ProjectSummary.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/StandInOpener.h"
#include "support/ui/TextInk.h"

namespace corvane {
namespace {

using fernhold::ServerStatus;
using fernhold::Severity;
using testing::firing;
using testing::loadedData;
using testing::makeServer;
using testing::part;

TEST(ProjectHeader, SummaryAndColourTable) {
    // Default-constructed data stands for a project whose first poll has not ended. It must stay
    // distinct from the loaded but empty data below: this one gives an empty summary, the other "0
    // servers".
    const ProjectData loading;
    const ProjectData none = loadedData({});
    const ProjectData one = loadedData({makeServer(1, "a")});
    const ProjectData three =
        loadedData({makeServer(1, "a"), makeServer(2, "b"), makeServer(3, "c")});
    // Three servers take the default status and one is off, so the count and the not running part
    // differ: "4 servers · 1 not running".
    const ProjectData fourOneOff =
        loadedData({makeServer(1, "a"), makeServer(2, "b"), makeServer(3, "c"),
                    makeServer(4, "d", ServerStatus::off)});
    struct Case {
        const char* what;
        bool hasPoller;
        // Points at the locals above, which outlive the table; null goes with the case that has no
        // poller.
        const ProjectData* data;
        std::vector<fernhold::FiringAlert> alerts;
        QString summary;
        ThemeColor color;
    };
    // Alerts take the place of the server count: the same four servers read "4 servers · 1 not
    // running" without alerts and "1 alert" with one. The colour follows the worst severity, not
    // the first or the number, so a warning followed by a critical gives "2 alerts" in red.
    const std::vector<Case> cases = {
        {"no poller", false, nullptr, {}, "", ThemeColor::secondary},
        {"first poll running", true, &loading, {}, "", ThemeColor::secondary},
        {"no servers", true, &none, {}, "0 servers", ThemeColor::secondary},
        {"one server", true, &one, {}, "1 server", ThemeColor::secondary},
        {"three servers", true, &three, {}, "3 servers", ThemeColor::secondary},
        {"one off", true, &fourOneOff, {}, "4 servers · 1 not running", ThemeColor::secondary},
        {"one info alert",
         true,
         &fourOneOff,
         {firing("a:1", Severity::info)},
         "1 alert",
         ThemeColor::info},
        {"warning and critical",
         true,
         &three,
         {firing("a:1", Severity::warning), firing("b:2", Severity::critical)},
         "2 alerts",
         ThemeColor::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(projectsummary::summary(c.hasPoller, c.data, c.alerts), c.summary);
        // The colour is worked out without the server data, so a stopped server alone leaves it
        // secondary.
        EXPECT_EQ(projectsummary::summaryColor(c.hasPoller, c.alerts), c.color);
    }
}

TEST(ProjectHeader, ChevronAndTooltipFollowTheCollapsedState) {
    Project project;
    project.id = QUuid::createUuid();
    // Markup in the name shows whether it is drawn literally; read as rich text, the tags would be
    // missing from the drawn texts checked below.
    project.name = "<i>Shop</i>";
    const ProjectData data = loadedData({makeServer(1, "a")});
    ProjectSection section(project.id);
    section.resize(360, 10);
    SectionPlan plan;
    plan.project = project.id;
    plan.header = ProjectHeader::look(project, true, &data, {}, false);
    section.apply(plan, true);
    // The pointer is fetched once and used again after the second apply, so the section has to
    // update its header in place; replacing the widget would leave this pointer stale.
    ProjectHeader* header = testing::shownNamed<ProjectHeader>(section, "projectHeader");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->toolTip(), "Hide servers");
    EXPECT_EQ(header->chevronRotation(), 0);
    EXPECT_TRUE(testing::drawnTextList(*header).contains("<i>Shop</i>"))
        << testing::drawnTextList(*header).join('|').toStdString();

    // The fold is held in two places in the plan, the header's flag for tooltip and chevron and
    // the body for what lies under the header, so both change together before apply.
    plan.header->collapsed = true;
    plan.body = SectionPlan::Body::collapsed;
    section.apply(plan, true);
    EXPECT_EQ(header->toolTip(), "Show servers");
    EXPECT_EQ(header->chevronRotation(), -90);
    // The click target is the whole width.
    EXPECT_EQ(header->width(), 360);
    // Folded, the section asks for no more height than its header, so no gap remains where the
    // rows were.
    EXPECT_EQ(section.sizeHint().height(), header->sizeHint().height());
}

/// The alert summary in the worst alert's colour reads at 4.5:1 on the header as drawn on the
/// panel, in light and dark, in a shade of that colour.
TEST(ProjectHeader, TheAlertSummaryReadsInItsColour) {
    Project project;
    project.id = QUuid::createUuid();
    project.name = "Shop";
    const ProjectData data = loadedData({makeServer(1, "a")});
    const struct {
        Severity severity;
        ThemeColor colour;
    } cases[] = {{Severity::info, ThemeColor::info},
                 {Severity::warning, ThemeColor::orange},
                 {Severity::critical, ThemeColor::red}};
    for (const auto& c : cases) {
        // A new section for each severity keeps the colour of the previous case out of this one.
        ProjectSection section(project.id);
        section.resize(360, 10);
        SectionPlan plan;
        plan.project = project.id;
        // One firing alert makes the summary "1 alert", the exact text that is looked for in the
        // drawing below.
        plan.header = ProjectHeader::look(project, true, &data, {firing("a:1", c.severity)}, false);
        section.apply(plan, true);
        ProjectHeader* header = testing::shownNamed<ProjectHeader>(section, "projectHeader");
        ASSERT_NE(header, nullptr);
        testing::inLightAndDark([&](Appearance appearance) {
            SCOPED_TRACE(testing::appearanceName(appearance).toStdString() + " " +
                         std::to_string(static_cast<int>(c.colour)));
            // The panel colour is taken from the application palette inside the callback, so it
            // belongs to the appearance being tested; taken once outside, it would be compared
            // with ink from another look.
            const auto read =
                testing::readText(*header, *header, QStringLiteral("1 alert"),
                                  Theme::surfaceOf(QApplication::palette(), ThemeColor::panel));
            ASSERT_TRUE(read.has_value());
            EXPECT_GE(read->contrast, 4.5)
                << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
            // A shade is accepted instead of the exact theme colour, because the ink may differ
            // from it to reach the contrast on this surface.
            EXPECT_TRUE(testing::isShadeOf(read->ink, c.colour)) << read->ink.name().toStdString();
        });
    }
}

TEST(EmptyLine, TextIsPlainAndTheLinkOptional) {
    EmptyLine line(QStringLiteral("<b>Nothing</b> billed"));
    EXPECT_EQ(part<QLabel>(line, "emptyText")->textFormat(), Qt::PlainText);
    EXPECT_EQ(line.text(), "<b>Nothing</b> billed");
    // The line is never shown in this test, so isVisible() would be false with or without a link;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_TRUE(part<QLabel>(line, "emptyLink")->isHidden());
    line.setContent("No servers in this project yet.",
                    EmptyLine::Link{"Open Hetzner Console", consoleProjectsAddress()});
    EXPECT_FALSE(part<QLabel>(line, "emptyLink")->isHidden());
    EXPECT_TRUE(part<QLabel>(line, "emptyLink")->text().contains("Open Hetzner Console"));
}

/// The link reads in the look the line is shown in, also after the desktop's look changed under
/// it: made before the switch to light and then to dark, it is read in each.
TEST(EmptyLine, TheLinkReadsInTheLookItIsShownIn) {
    EmptyLine line(QStringLiteral("No servers in this project yet."),
                   EmptyLine::Link{"Open Hetzner Console", consoleProjectsAddress()});
    line.resize(QSize(360, line.sizeHint().height()));
    testing::inLightAndDark([&](Appearance appearance) {
        QLabel* link = part<QLabel>(line, "emptyLink");
        const QColor surface = line.palette().color(QPalette::Window);
        const QImage image = testing::drawnOver(line, surface);
        // The ink is measured from the pixels within the link's rectangle, not read from a
        // palette, so a link colour left over from the earlier look would show up here.
        const QColor ink = testing::inkOf(image, surface, link->geometry());
        EXPECT_GE(Theme::contrast(ink, surface), 4.5)
            << ink.name().toStdString() << " on " << surface.name().toStdString();
        testing::keepGrab(image, QStringLiteral("empty-line-link"), appearance);
    });
}

/// The line's link goes to the desktop's opener, by a click or by the keyboard; when the opener
/// fails, the line says so under it with the address to copy, and an opened link clears that.
TEST(EmptyLine, TheDesktopsOpenerIsHeardUnderTheLine) {
    using testing::StandInOpener;
    QWidget place;
    auto* layout = new QVBoxLayout(&place);
    auto* line =
        new EmptyLine(QStringLiteral("No servers in this project yet."),
                      EmptyLine::Link{"Open Hetzner Console", consoleProjectsAddress()}, &place);
    layout->addWidget(line);
    place.resize(390, 200);
    place.show();
    auto* link = part<QLabel>(*line, "emptyLink");
    const QString address = consoleProjectsAddress().toString();
    struct Step {
        const char* what;
        StandInOpener::Ends ends;
        bool byKeyboard;
    };
    // The order matters: the first refusal leaves a note, the successful opening must clear it,
    // and the refusal by keyboard must bring it back. That last note is also what the check after
    // the loop needs.
    const Step steps[] = {
        {"a click, the opener fails", StandInOpener::Ends::refused, false},
        {"a click, the opener opens it", StandInOpener::Ends::opened, false},
        {"Return, the opener fails", StandInOpener::Ends::refused, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        StandInOpener desktop(step.ends);
        // Created before the click or key press, so that the opening cannot happen before anything
        // is watching for it.
        testing::OpenedWatch watch(place);
        if (step.byKeyboard) {
            link->setFocus(Qt::TabFocusReason);
            // Focus can arrive later than the request, as the window must be active first; a key
            // sent earlier might not reach the link.
            ASSERT_TRUE(testing::spinUntil([&] { return link->hasFocus(); }));
            QTest::keyClick(link, Qt::Key_Return);
        } else {
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
        }
        // The whole list is compared, so the address must have been handed over once and
        // unchanged.
        EXPECT_EQ(desktop.waitUntilGiven(), QStringList{address});
        if (step.ends == StandInOpener::Ends::refused) {
            ASSERT_TRUE(testing::waitForRefusalIn(place));
            EXPECT_EQ(testing::refusalNoteIn(place).said, LinkOpener::refusedLinkText);
            EXPECT_EQ(testing::refusalNoteIn(place).address, address);
            testing::inLightAndDark([&](Appearance appearance) {
                testing::keepGrab(place.grab().toImage(),
                                  QStringLiteral("empty-line-opener-failed"), appearance);
            });
        } else {
            ASSERT_TRUE(watch.waitUntilOpened());
            // Read only after the opening was reported, since the note of the refused step before
            // may still be there until then.
            EXPECT_FALSE(testing::refusalNoteIn(place).shown);
        }
    }
    // Another link, or none, takes the note of the earlier one away.
    line->setContent(QStringLiteral("Not loaded. See the message above."), std::nullopt);
    EXPECT_FALSE(testing::refusalNoteIn(place).shown);
}

TEST(ServerRowPlaceholder, RestsDimWithoutAnimations) {
    ServerRowPlaceholder placeholder;
    placeholder.resize(360, placeholder.sizeHint().height());
    // Shown before the checks, so that the missing pulse is that of a visible placeholder and not
    // just of one that has not appeared yet.
    placeholder.show();
    EXPECT_FALSE(placeholder.isPulsing());
    EXPECT_EQ(placeholder.opacity(), 0.5);
    EXPECT_EQ(placeholder.accessibleName(), "Loading servers");
}

}  // namespace
}  // namespace corvane
