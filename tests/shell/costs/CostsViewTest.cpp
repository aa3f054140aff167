/*
 * Checks the costs page from its data to what the user sees, hears and clicks. The first tests
 * call the composing and wording functions directly on a source, without a widget. The later ones
 * hand a source to a fake model, bind a view to it and examine the widgets through their texts,
 * signals, accessible names and painted pixels. The project in focus decides whether the view
 * lists projects or one project's resources, and clicks and keys move it between the two. Rows are
 * looked up again after each change of page, and a test that changes the application's palette
 * puts it back.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include "corvane/kit/AppearancePalette.h"
#include "corvane/kit/BackBar.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/Motion.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/costs/CostsBar.h"
#include "corvane/shell/costs/CostsFigures.h"
#include "corvane/shell/costs/CostsHeader.h"
#include "corvane/shell/costs/CostsIdleNote.h"
#include "corvane/shell/costs/CostsModel.h"
#include "corvane/shell/costs/CostsPages.h"
#include "corvane/shell/costs/CostsPlaceholder.h"
#include "corvane/shell/costs/CostsRowView.h"
#include "corvane/shell/costs/CostsText.h"
#include "corvane/shell/costs/CostsView.h"
#include "shell/costs/CostsViewFixture.h"
#include "support/Waiting.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/CostsFixtures.h"
#include "support/ui/DrawnTexts.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"

using namespace corvane;
using namespace corvane::testing;

namespace {

// The content's title stands for the page chosen: "By project", "By resource", or none while a
// needed report is missing or nothing is in scope. Focus counts only when several projects are in
// view and the focused one is among them.
TEST(CostsViewTest, ChoosesThePage) {
    TwoProjects two;
    Project gone = costsProject("Gone");
    const CostsSource& all = two.source;
    CostsSource single = all;
    single.scope = {two.lab};
    CostsSource missing = all;
    missing.reports.erase(two.lab.id);
    // Copied from the source that already lacks Lab's report, then narrowed to Lab, so the only
    // project in view has none.
    CostsSource missingSingle = missing;
    missingSingle.scope = {two.lab};
    CostsSource none = all;
    none.scope = {};

    struct Case {
        const char* name;
        CostsSource source;
        // The project the user last drilled into, which may be out of scope or deleted by now.
        std::optional<QUuid> focus;
        std::optional<std::string> drilledInto;
        std::optional<QString> title;  // none: the placeholder
    };
    const Case cases[] = {
        {"all projects", all, std::nullopt, std::nullopt, "By project"},
        {"drilled into one", all, two.shop.id, "Shop", "By resource"},
        {"focus on a deleted project", all, gone.id, std::nullopt, "By project"},
        {"focus ignored with one project in view", single, two.shop.id, std::nullopt,
         "By resource"},
        {"one project of two without a report", missing, std::nullopt, std::nullopt, std::nullopt},
        {"drilled into a project without a report", missing, two.lab.id, "Lab", std::nullopt},
        {"single project without a report", missingSingle, std::nullopt, std::nullopt,
         std::nullopt},
        {"empty scope", none, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CostsPageState state = costspages::compose(c.source, c.focus);
        // Reduced to names, so two optionals are compared and "not drilled in" differs from any
        // name. A project without a report still counts as drilled into, although it has no
        // content.
        EXPECT_EQ(state.drilledInto ? std::optional(state.drilledInto->name) : std::nullopt,
                  c.drilledInto);
        EXPECT_EQ(state.content ? std::optional(state.content->title) : std::nullopt, c.title);
    }

    // The one project in view is Lab, whatever the focus says.
    CostsPageState lab = costspages::compose(single, two.shop.id);
    ASSERT_TRUE(lab.content);
    EXPECT_EQ(lab.content->rows.front().id, "server2");
    EXPECT_EQ(lab.content->summary.budget, dec("50"));
    // True although Lab already has a budget of 50: this tells that the page belongs to one
    // project, not that its budget is missing.
    EXPECT_TRUE(lab.content->canSetBudget);
}

// The sums run over both reports: 8 + 1 + 30 = 39 spent, 20 + 2 + 90 = 112 forecast, and budgets
// of 100 + 50 = 150.
TEST(CostsViewTest, AllProjectsSumBudgetsOnlyWhenEveryProjectHasOne) {
    TwoProjects two;
    std::optional<CostsContent> all = costspages::allProjects(two.source);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->summary.budget, dec("150"));
    EXPECT_EQ(all->summary.monthToDate, dec("39"));
    EXPECT_EQ(all->summary.forecast, dec("112"));
    EXPECT_FALSE(all->canSetBudget);
    EXPECT_EQ(all->empty, "Nothing billed this month.");
    ASSERT_EQ(all->rows.size(), 2u);
    EXPECT_EQ(all->rows[0].name, "Lab");  // larger spend first
    EXPECT_EQ(all->rows[0].meta, "1 server");
    EXPECT_EQ(all->rows[1].monthToDate, dec("9"));

    // Only the entry in projects changes; scope keeps its own copy of Lab with the budget of 50.
    // The missing sum shows that budgets are read from projects.
    two.source.projects[1].budget.reset();
    EXPECT_EQ(costspages::allProjects(two.source)->summary.budget, std::nullopt);
    // A budget of zero still takes part, giving 100 + 0, whereas an unset one removes the whole
    // sum.
    two.source.projects[1].budget = dec("0");  // zero counts as set
    EXPECT_EQ(costspages::allProjects(two.source)->summary.budget, dec("100"));
}

TEST(CostsViewTest, WritesMoneyDatesAndTheDisclaimer) {
    CostsSummary summary({report({}, "EUR", fernhold::PriceKind::net, at("2025-02-01T00:00:00Z"))},
                         std::nullopt, at("2025-01-10T00:00:00Z"));
    EXPECT_EQ(coststext::money(dec("1234.5"), "EUR"), QString::fromUtf8("€1,234.50"));
    EXPECT_EQ(coststext::money(dec("0"), "USD"), "$0.00");
    // The report's end is the first moment after the month, February 1, so the last day billed is
    // the one before it.
    EXPECT_EQ(coststext::lastDay(summary), "Jan 31");

    // The fixed parts of the sentence, with the VAT wording between them; the expected texts below
    // differ only in that wording and in what follows the tail.
    const QString base =
        QString::fromUtf8("Estimated from list prices × hours each resource existed this month, ");
    const QString tail =
        ". Hetzner has no billing API, so credits and traffic overage are not included.";
    struct Case {
        fernhold::PriceKind kind;
        bool userPrices;
        std::vector<QString> missing;
        QString expected;
    };
    const Case cases[] = {
        {fernhold::PriceKind::net, false, {}, base + "without VAT" + tail},
        {fernhold::PriceKind::gross, false, {}, base + "with VAT" + tail},
        {fernhold::PriceKind::gross,
         true,
         {"cx99", "lb77"},
         base + "with VAT" + tail +
             " Servers marked your price use the monthly price you entered. No price found for: "
             "cx99, lb77."},
    };
    // One summary serves all cases, so each turn sets all three fields and nothing is left over
    // from the case before.
    for (const Case& c : cases) {
        summary.priceKind = c.kind;
        summary.hasUserPrices = c.userPrices;
        summary.missing = c.missing;
        EXPECT_EQ(coststext::disclaimer(summary), c.expected);
    }
}

TEST(CostsViewTest, IdleNoteNamesThreeLinesAndCountsTheRest) {
    // Builds a summary with the given number of idle volumes, vol1 onwards, at 1.50 each. The
    // reason is given in capitals on purpose for the check: the note writes it in lower case.
    auto idle = [](int count) {
        std::vector<fernhold::CostLine> lines;
        for (int i = 1; i <= count; ++i) {
            lines.push_back(
                line(Kind::volume, i, "vol" + std::to_string(i), "1.50", "3", "Not Attached"));
        }
        return CostsSummary({report(lines)}, std::nullopt, at("2025-01-10T00:00:00Z"));
    };
    // Without idle lines there is no note at all, rather than an empty text.
    EXPECT_EQ(coststext::idleNote(idle(0)), std::nullopt);
    EXPECT_EQ(coststext::idleNote(idle(3)),
              QString::fromUtf8("<b>Idle spend €4.50 this month:</b> vol1 (not attached, €1.50), "
                                "vol2 (not attached, €1.50), vol3 (not attached, €1.50)."));
    // The total covers all five volumes, 5 × 1.50 = 7.50, although only three are named and the
    // other two are counted.
    EXPECT_EQ(coststext::idleNote(idle(5)),
              QString::fromUtf8("<b>Idle spend €7.50 this month:</b> vol1 (not attached, €1.50), "
                                "vol2 (not attached, €1.50), vol3 (not attached, €1.50) and 2 "
                                "more."));
}

// The note is rich text because of its bold lead, so a name that looks like markup must be escaped
// or it would change the note: an image tag would vanish and a closing tag would end the bold.
TEST(CostsViewTest, IdleNoteShowsResourceNamesLiterally) {
    Project one = costsProject("One");
    CostsSource source;
    source.projects = source.scope = {one};
    source.data[one.id] = ProjectData{};
    source.reports[one.id] =
        report({line(Kind::volume, 1, "<img src=x>", "2.00", "4.00", "not attached"),
                line(Kind::floatingIP, 2, "a&b</b><i>", "1.00", "2.00", "unassigned")});
    CostsFakeModel model;
    model.set(source);
    CostsView view;
    view.bind(model);
    // The view is never shown, so isVisible() would be false for every child; this asks whether
    // the note would appear once the view does.
    ASSERT_TRUE(part<CostsIdleNote>(view, "costsIdleNote")->isVisibleTo(&view));
    QLabel* label = part<QLabel>(*part<CostsIdleNote>(view, "costsIdleNote"), "idleNoteText");
    EXPECT_EQ(label->textFormat(), Qt::RichText);
    QTextDocument shown;
    // Resolves the markup as the label does, which leaves the text a user reads.
    shown.setHtml(label->text());
    EXPECT_EQ(shown.toPlainText(),
              QString::fromUtf8("Idle spend €3.00 this month: <img src=x> (not attached, €2.00), "
                                "a&b</b><i> (unassigned, €1.00)."));
    // The label's source must not hold the names' tags either, only their escaped form.
    EXPECT_FALSE(label->text().contains("<img"));
    EXPECT_FALSE(label->text().contains("<i>"));
}

/// A tooltip's text as the user reads it: Qt shows a tooltip that looks like markup as rich text.
QString costTipAsShown(const QString& tip) {
    // Qt makes the same test before showing a tip. Plain text is shown as it stands, entities
    // included, so escaping a name in a tip that Qt takes for plain would show the escapes.
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument shown;
    shown.setHtml(tip);
    return shown.toPlainText();
}

TEST(CostsViewTest, RowTooltipsShowNamesLiterally) {
    // A tag, an entity that must stay as typed, a mix of both kinds of character, and a harmless
    // name that must come through unchanged.
    const QString names[] = {QStringLiteral("<img src=x>"), QStringLiteral("a &lt; b"),
                             QStringLiteral("<b>bold</b> & more"), QStringLiteral("Shop")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        CostsRowView view;
        CostsRow projectRow;
        projectRow.id = QStringLiteral("p");
        projectRow.name = name;
        // A row that carries a project leads to that project's page, hence "Show".
        projectRow.project = costsProject(name.toStdString());
        view.setRow(projectRow, 0.5, QStringLiteral("EUR"), false);
        EXPECT_EQ(costTipAsShown(view.toolTip()), QStringLiteral("Show ") + name);
        EXPECT_FALSE(view.toolTip().contains(QStringLiteral("<img")));

        CostsRow serverRow;
        serverRow.id = QStringLiteral("server1");
        serverRow.name = name;
        // A row with a server id leads to the server, hence "Open". The same widget is used again,
        // so the new tip must also replace the project's.
        serverRow.serverID = 1;
        serverRow.projectID = QUuid::createUuid();
        view.setRow(serverRow, 0.5, QStringLiteral("EUR"), false);
        EXPECT_EQ(costTipAsShown(view.toolTip()), QStringLiteral("Open ") + name);
        EXPECT_FALSE(view.toolTip().contains(QStringLiteral("<b>")));
    }
}

/// Binds the page to the model and shows it at the panel's size, active as the panel is when the
/// user opens it.
bool shownActive(CostsView& view, CostsModel& model) {
    view.resize(360, 600);
    view.bind(model);
    view.show();
    QApplication::setActiveWindow(&view);
    // Key presses and focus depend on an active window. The result is false if activation takes
    // too long, so callers assert it before going on.
    return QTest::qWaitForWindowActive(&view, corvane::testing::patienceMs);
}

TEST(CostsViewTest, DrillsIntoAProjectAndBack) {
    TwoProjects two;
    CostsFakeModel model;
    model.set(two.source);
    CostsView view;
    ASSERT_TRUE(shownActive(view, model));
    // The spies start after the page is shown, so they record only what the clicks and keys below
    // cause.
    QSignalSpy focus(&view, &CostsView::focusedProjectChanged);
    QSignalSpy server(&view, &CostsView::openServer);

    EXPECT_FALSE(part<BackBar>(view, "costsBackBar")->isVisible());
    // Lab has spent more and comes first, which makes index 1 Shop in the clicks that follow.
    ASSERT_EQ(rowIDs(view), (QStringList{QString::fromStdString(uuidText(two.lab.id)),
                                         QString::fromStdString(uuidText(two.shop.id))}));
    EXPECT_EQ(costRowViews(view)[1]->toolTip(), "Show Shop");

    struct Way {
        const char* name;
        std::function<void()> back;
    };
    // The three ways back must have the same effect. Each starts from the list of projects and
    // returns to it, so the loop can run them one after another.
    const Way ways[] = {
        {"button",
         [&] {
             QTest::mouseClick(part<BackButton>(view, "costsBackBar/backButton"), Qt::LeftButton);
         }},
        {"Escape", [&] { QTest::keyClick(&view, Qt::Key_Escape); }},
        {"Ctrl+[", [&] { QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Cleared so that each turn counts from zero: one signal for going in, a second for coming
        // back.
        focus.clear();
        // Looked up afresh each turn, because changing pages changes which rows stand in the list.
        QTest::mouseClick(costRowViews(view)[1], Qt::LeftButton);
        ASSERT_EQ(focus.size(), 1);
        EXPECT_EQ(focus[0][0].value<std::optional<QUuid>>(), two.shop.id);
        EXPECT_TRUE(part<BackBar>(view, "costsBackBar")->isVisible());
        EXPECT_EQ(part<QLabel>(view, "costsBackBar/backTitle")->text(), "Shop");
        EXPECT_EQ(part<SectionCaption>(view, "costsSection")->text(), "BY RESOURCE");
        EXPECT_EQ(rowIDs(view), (QStringList{"server1", "volumes"}));
        EXPECT_EQ(costRowViews(view)[0]->toolTip(), "Open web");

        way.back();
        ASSERT_EQ(focus.size(), 2);
        // An empty value announces that no project is in focus any more.
        EXPECT_EQ(focus[1][0].value<std::optional<QUuid>>(), std::nullopt);
        EXPECT_FALSE(part<BackBar>(view, "costsBackBar")->isVisible());
        EXPECT_EQ(part<SectionCaption>(view, "costsSection")->text(), "BY PROJECT");
    }

    // With the bar gone, Escape is left to the panel.
    focus.clear();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(focus.size(), 0);

    // A server row opens the server; the volumes row does nothing.
    view.setFocusedProject(two.shop.id);
    // On Shop's page index 0 is the server and index 1 the volumes.
    QTest::mouseClick(costRowViews(view)[0], Qt::LeftButton);
    ASSERT_EQ(server.size(), 1);
    // The signal carries the project first and the server's number second, since the number alone
    // does not name the project.
    EXPECT_EQ(server[0][0].value<QUuid>(), two.shop.id);
    EXPECT_EQ(server[0][1].value<qint64>(), 1);
    QTest::mouseClick(costRowViews(view)[1], Qt::LeftButton);
    // Still one: clicking the volumes row added no signal.
    EXPECT_EQ(server.size(), 1);
    // Still drilled into the project.
    EXPECT_TRUE(part<BackBar>(view, "costsBackBar")->isVisible());
    EXPECT_EQ(part<QLabel>(view, "costsBackBar/backTitle")->text(), "Shop");
}

TEST(CostsViewTest, AScreenReaderHearsEveryStopOfBothPages) {
    using corvane::testing::Heard;
    TwoProjects two;
    CostsFakeModel model;
    model.set(two.source);
    CostsView view;
    ASSERT_TRUE(shownActive(view, model));
    // Finds the first row anew on each call, so it works on whichever page is showing, and starts
    // the walk there to give a fixed order.
    const auto walk = [&] {
        costRowViews(view)[0]->setFocus(Qt::TabFocusReason);
        std::vector<Heard> out;
        for (QWidget* stop : corvane::testing::walkFocusChain(false, [](QWidget*) {})) {
            out.push_back(corvane::testing::heard(stop));
        }
        return out;
    };
    // The walk comes round to the stop it began on.
    EXPECT_EQ(walk(), (std::vector<Heard>{{"Lab, €30.00", "button", ""},
                                          {"Shop, €9.00", "button", ""},
                                          {"Lab, €30.00", "button", ""}}));
    // What lies in the project is heard as a description, apart from the name and amount.
    EXPECT_EQ(corvane::testing::heardDescription(costRowViews(view)[1]).toStdString(), "1 server");

    QTest::mouseClick(costRowViews(view)[1], Qt::LeftButton);
    // The volumes row is not a stop, as it opens nothing; only the server row and the way back can
    // be reached.
    EXPECT_EQ(walk(), (std::vector<Heard>{{"web, €8.00", "button", ""},
                                          {"Back to all projects", "button", ""},
                                          {"web, €8.00", "button", ""}}));
    // The bar and the figures are each one element, heard by their summary.
    EXPECT_EQ(corvane::testing::heard(part<QWidget>(view, "costsBar")),
              (Heard{"Spent €9.00, forecast €22.00", "image", ""}));
    // No children, so a screen reader cannot step into the bar and hear its parts separately.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(part<QWidget>(view, "costsBar"))->childCount(),
              0);
}

TEST(CostsViewTest, HighlightsOnlyRowsThatOpenSomething) {
    TwoProjects two;
    CostsSource source = two.source;
    source.scope = {two.shop};
    CostsFakeModel model;
    model.set(source);
    CostsView view;
    view.resize(360, 600);
    view.bind(model);
    view.show();
    // Lays the rows out at once; without a size the image they are painted into would be empty.
    view.layout()->activate();
    ASSERT_EQ(rowIDs(view), (QStringList{"server1", "volumes"}));

    // The row's own painting over white, at a point of its left inset where nothing else is drawn.
    auto corner = [](CostsRowView* row) {
        QImage image(row->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // With no render flags, neither the window background nor child widgets are painted, so a
        // pixel that is not white comes from the row's own painting.
        row->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.pixelColor(4, 2);
    };
    for (CostsRowView* row : costRowViews(view)) {
        SCOPED_TRACE(row->row().id.toStdString());
        ASSERT_FALSE(row->size().isEmpty());
        EXPECT_EQ(corner(row), QColor(Qt::white));
        // The event is sent straight to the row, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(4, 2), QPointF(4, 2), row->mapToGlobal(QPointF(4, 2)));
        QApplication::sendEvent(row, &enter);
        // The two sides must agree for both kinds of row: the server row changes colour under the
        // pointer and the volumes row stays white.
        EXPECT_EQ(corner(row) != QColor(Qt::white), row->row().isInteractive());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(row, &leave);
        EXPECT_EQ(corner(row), QColor(Qt::white));
    }
}

// A zero budget is treated like none here: no label, no mark on the bar, and the button offered.
// This differs from the sum over all projects, where zero counts as set.
TEST(CostsViewTest, OffersABudgetOnlyOnAProjectPageWithoutOne) {
    TwoProjects two;
    CostsFakeModel model;
    CostsView view;
    view.bind(model);
    view.resize(360, 600);
    view.show();
    QSignalSpy settings(&view, &CostsView::openSettings);
    struct Case {
        const char* name;
        std::optional<const char*> budget;
        bool single;
        bool budgetText;
        bool setBudget;
    };
    const Case cases[] = {
        {"project without budget", std::nullopt, true, false, true},
        {"project with zero budget", "0", true, false, true},
        {"project with budget", "100", true, true, false},
        {"all projects, one without budget", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CostsSource source = two.source;
        // Cleared first, so that a case without a budget really has none; Shop comes with 100 from
        // the fixture.
        source.projects[0].budget.reset();
        if (c.budget) {
            source.projects[0].budget = dec(*c.budget);
        }
        // Shop alone gives its project page. Both together give the list, where Shop's missing
        // budget removes the sum but no button is offered.
        source.scope = c.single ? std::vector<Project>{source.projects[0]} : source.projects;
        model.set(source);
        CostsHeader* header = part<CostsHeader>(view, "costsHeader");
        EXPECT_EQ(part<QLabel>(*header, "budgetLabel")->isVisible(), c.budgetText);
        EXPECT_EQ(part<QPushButton>(*header, "setBudgetButton")->isVisible(), c.setBudget);
        EXPECT_EQ(part<CostsBar>(*header, "costsBar")->budgetRect().has_value(), c.budgetText);
        if (c.budgetText) {
            EXPECT_EQ(part<QLabel>(*header, "budgetLabel")->text(),
                      QString::fromUtf8("Budget €100.00"));
        }
    }
    // The last case left the list of projects on show, where the button is hidden, so Shop's page
    // without a budget is set up again for the click.
    model.set([&] {
        CostsSource source = two.source;
        source.projects[0].budget.reset();
        source.scope = {source.projects[0]};
        return source;
    }());
    QTest::mouseClick(part<QPushButton>(view, "setBudgetButton"), Qt::LeftButton);
    EXPECT_EQ(settings.size(), 1);
}

TEST(CostsViewTest, RendersInDarkAppearance) {
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    QPalette original = QApplication::palette();
    QApplication::setPalette(appearancePalette(Appearance::dark));
    // The theme takes its appearance from the application's palette; if it had not followed, the
    // grab below would be stored as dark while showing light.
    ASSERT_EQ(Theme::appearance(), Appearance::dark);

    TwoProjects two;
    two.source.reports[two.shop.id].lines[1].idleReason = "not attached";
    CostsFakeModel model;
    model.set(two.source);
    CostsView view;
    view.setAutoFillBackground(true);
    view.bind(model);
    view.setFocusedProject(two.shop.id);
    QImage image = grabCostsPage(view);
    keepGrab(image, QStringLiteral("costs"), Appearance::dark);
    // Texts follow the dark palette: the section caption is drawn light on dark.
    EXPECT_EQ(part<SectionCaption>(view, "costsSection")->palette().color(QPalette::WindowText),
              Theme::secondary());
    // The check above only shows that two colours agree; this one shows that the colour is really
    // light.
    EXPECT_GT(Theme::secondary().lightness(), 128);
    QApplication::setPalette(original);
}

}  // namespace
