#pragma once

// The world the page sweep (PageSweepTest, PageSweepSettingsTest) runs in, and what its cases
// share: the panel and the settings window as swept, the texts the sweep leaves out, the faults
// known and not yet mended, and the check of a sweep's cases against both.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "corvane/core/Monitor.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/panel/PopoverView.h"
#include "support/Waiting.h"
#include "support/ui/AgentSnapshots.h"
#include "support/ui/AppWorld.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/PageSweep.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Segments.h"

namespace corvane::testing {

/// The application over stand-in clients, with a project of each kind a user meets: "Shop", full
/// and priced (a running server without an agent, a stopped one whose alert fires and whose agent
/// reports Docker with disk usage and volumes, one being made), "Blog" without servers and
/// without prices, and "Lab" whose token the provider refuses. The panel is open and active.
class SweepApp final : public AppWorld {
public:
    static constexpr std::int64_t running = 1;
    static constexpr std::int64_t stopped = 2;
    static constexpr std::int64_t starting = 3;

    SweepApp() : AppWorld(options()), shop(ids.at(0)), blog(ids.at(1)), lab(ids.at(2)) {}

    /// A key pressed where the keyboard is, and the panel settled after it.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : view, key);
        settle();
    }

    QUuid shop;
    QUuid blog;
    QUuid lab;

private:
    static WorldOptions options() {
        WorldOptions options;
        WorldProject shop{"Shop", "token-shop"};
        shop.servers = {cannedServer(running, "web-1"),
                        cannedServer(stopped, "db-1", fernhold::ServerStatus::off),
                        cannedServer(starting, "worker-3", fernhold::ServerStatus::initializing)};
        shop.prices = {{running, 31}, {stopped, 62}};
        shop.priced = true;
        shop.downAlerts = 1;
        shop.costs = true;
        WorldProject blog{"Blog", "token-blog"};
        blog.priced = true;
        WorldProject lab{"Lab", "token-lab"};
        lab.priced = true;
        lab.refused = fernhold::HetznerError::api(401, "unauthorized", "unable to authenticate");
        options.projects = {shop, blog, lab};
        AgentState state;
        state.snapshot = agentFixture("snapshot-full.json");
        state.snapshot->docker = dockerFixture("docker-volumes-and-disk.json");
        options.agents.push_back({0, stopped, state});
        return options;
    }
};

/// The panel as it is now: its page's drawn texts (the whole panel: header, tabs, page and
/// footer) against what is heard where the keyboard is, at the Tab stops and in the answers shown.
inline SweptPage sweptPanel(SweepApp& world, QStringList stateWords = {},
                            QWidget* partUnder = nullptr) {
    SweptPage page;
    page.partUnder = partUnder;
    page.drawn = world.view;
    page.window = &world.panel();
    page.heard << heardWhereTheKeyboardIs(world.panel()) << heardAtTabStops(*world.view)
               << heardAnswersShown(*world.view);
    page.stateWords = std::move(stateWords);
    return page;
}

/// The settings window as it is now: the drawn texts of `drawn` (the window's content, or a sheet)
/// against what is heard where the keyboard is in `window`, at its Tab stops and in its answers.
inline SweptPage sweptWindow(QWidget& drawn, QWidget& window) {
    SweptPage page;
    page.drawn = &drawn;
    page.window = &window;
    page.heard << heardWhereTheKeyboardIs(window) << heardAtTabStops(window)
               << heardAnswersShown(window);
    return page;
}

/// Chooses each tab a tab list offers by keys, as the user does: the tab beside it clicked, the
/// list given the keyboard, and the arrow toward the tab. The list is found anew at each step
/// (`tabsNow`): a page may build it anew as its tab changes. `atEach` runs with each tab chosen,
/// given its title and value.
inline void eachTabByKeys(
    SweepApp& world, const std::function<SegmentedControl*()>& tabsNow,
    const std::function<void(const QString& title, const QVariant& value)>& atEach) {
    SegmentedControl* tabs = tabsNow();
    ASSERT_NE(tabs, nullptr);
    const QList<SegmentedControl::Option> options = tabs->options();
    for (int i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i].second.toStdString());
        const bool first = i == 0;
        if (options.size() > 1) {
            ASSERT_TRUE(pressSegment(*tabsNow(), options[first ? 1 : i - 1].first));
            world.settle();
        }
        tabs = tabsNow();
        ASSERT_NE(tabs, nullptr);
        tabs->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(spinUntil([&] { return tabs->hasFocus(); }));
        if (options.size() > 1) {
            QTest::keyClick(tabs, first ? Qt::Key_Left : Qt::Key_Right);
            world.settle();
        }
        tabs = tabsNow();
        ASSERT_NE(tabs, nullptr);
        ASSERT_EQ(tabs->selection(), options[i].first);
        atEach(options[i].second, options[i].first);
    }
}

/// Where a tab of the list page starts: under the tab list and what stays above the tab's own
/// page whichever tab is chosen (the problem banner and the alerts card, heard as the panel
/// opens).
inline QWidget* listTabsPartUnder(SweepApp& world) {
    QWidget* under = panelTabs(*world.view);
    QWidget* page = shownPage(*world.view);
    if (page == nullptr) {
        return under;
    }
    for (QWidget* part : {page->findChild<QWidget*>(QStringLiteral("problemBanner")),
                          static_cast<QWidget*>(page->findChild<FleetHeadline*>())}) {
        if (part != nullptr && part->isVisible()) {
            under = part;
        }
    }
    return under;
}

/// A swept case: the page in its state, and its faults.
struct SweptCase {
    QString name;
    QStringList faults;
};

/// Why a text drawn on a page is not swept. Each row must be used by a case of the sweeps it is
/// of: one no case uses fails.
inline const std::vector<SweepLeftOut> sweepLeftOut = {
    {"", "a field's placeholder",
     "an example of what to type, never heard by design: the field is named by its label",
     [](const QWidget& widget, const QString& text) {
         const auto* field = qobject_cast<const QLineEdit*>(&widget);
         return field != nullptr && field->text().isEmpty() &&
                text == sweptShown(field->placeholderText());
     }},
    {"list, ", "a detailed server row's CPU title over the figure \"Off\"",
     "a server that is off shows its status again in the CPU figure's place; the row says it once, "
     "first, and leaves out the title of the figure it leaves out",
     [](const QWidget& widget, const QString& text) {
         return widget.inherits("corvane::ServerRow") && text == QStringLiteral("CPU · 1 h") &&
                declaredaccess::name(&widget).startsWith(QStringLiteral("Off, "));
     }},
};

/// The faults the sweep finds that are known and not yet mended: each case (by the start of its
/// name), a fault's words and what is wrong. The sweep fails on a fault listed here that no longer
/// shows: take it off the list as its mend lands.
struct SweepAwaited {
    const char* where;
    const char* fault;
    const char* wrong;
};
inline const std::vector<SweepAwaited> sweepAwaited = {};

/// Holds every case's faults against the list of those awaited: a fault not awaited fails, and so
/// does an awaited one that no case shows. A row of `sweepLeftOut` that no case of the sweep
/// used (`used`) fails too.
inline void expectSwept(const std::vector<SweptCase>& cases,
                        const std::set<const SweepLeftOut*>& used, const char* of) {
    std::set<const SweepAwaited*> met;
    for (const SweptCase& swept : cases) {
        for (const QString& fault : swept.faults) {
            bool awaited = false;
            for (const SweepAwaited& row : sweepAwaited) {
                if (swept.name.startsWith(QString::fromUtf8(row.where)) &&
                    fault.contains(QString::fromUtf8(row.fault))) {
                    awaited = true;
                    met.insert(&row);
                }
            }
            EXPECT_TRUE(awaited) << swept.name.toStdString() << ": " << fault.toStdString();
        }
    }
    const auto ofThisSweep = [&](const char* where) {
        return std::any_of(cases.begin(), cases.end(), [&](const SweptCase& c) {
            return c.name.startsWith(QString::fromUtf8(where));
        });
    };
    for (const SweepAwaited& row : sweepAwaited) {
        EXPECT_TRUE(!ofThisSweep(row.where) || met.count(&row) > 0)
            << of << ": no longer met, take it off the list: " << row.where << ": " << row.fault;
    }
    for (const SweepLeftOut& row : sweepLeftOut) {
        const bool leavesHere = std::any_of(cases.begin(), cases.end(), [&](const SweptCase& c) {
            return c.name.contains(QString::fromUtf8(row.where));
        });
        EXPECT_TRUE(!leavesHere || used.count(&row) > 0)
            << of << ": no case leaves out " << row.what
            << ": take it off the table of what the sweep leaves out, or narrow its \"where\"";
    }
}

}  // namespace corvane::testing
