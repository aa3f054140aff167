// The panel as the user meets it with names of any length or script: the application over
// stand-in provider clients and agents, every page of the panel shown with a project, a server
// and a container named the same hostile way.

#include "corvane/shell/app/CorvaneApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "corvane/core/AgentStore.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/shell/panel/FleetHeadline.h"
#include "corvane/shell/panel/PopoverView.h"
#include "fernhold/client/HetznerError.h"
#include "fernhold/engine/CostReport.h"
#include "fernhold/engine/RuleKind.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/Fakes.h"
#include "support/ui/AppWorld.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/DockerFixtures.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Parts.h"
#include "support/ui/Settle.h"

namespace corvane {
namespace {

using namespace corvane::testing;

/// The options of a world with a stand-in client for each project, the one named `projectName`
/// and "Blog", each with a running server 1, a stopped server 2 named `serverName` and
/// `moreServers` others, priced by the user, and an agent on the named project's server 2 with a
/// container named `serverName`.
WorldOptions namesWorld(const QString& projectName, const QString& serverName, int moreServers) {
    WorldOptions options;
    for (const std::string& name : {projectName.toStdString(), std::string("Blog")}) {
        WorldProject project{name, name == "Blog" ? "token-blog" : "token-named"};
        project.priced = true;
        project.costs = true;
        project.servers = {cannedServer(1, "web-1"),
                           cannedServer(2, serverName.toStdString(), fernhold::ServerStatus::off)};
        // Running servers, but for the first two: stopped, with alerts of their own.
        for (int i = 0; i < moreServers; ++i) {
            project.servers.push_back(cannedServer(
                10 + i, "app-" + std::to_string(i) + " of the shop with a long name",
                i < 2 ? fernhold::ServerStatus::off : fernhold::ServerStatus::running));
            project.prices[10 + i] = 5;
        }
        project.prices[1] = 31;
        project.downAlerts = 1 + static_cast<std::size_t>(std::min(moreServers, 2));
        options.projects.push_back(std::move(project));
    }
    // The named project's stopped server has no price: the costs page names it among the servers
    // without one; the other's is idle spend.
    options.projects[1].prices[2] = 62;
    AgentState state;
    state.snapshot = fernhold::AgentSnapshot{};
    state.snapshot->docker = dockerFixture("docker-groups-mixed.json");
    state.snapshot->docker->containers.front().name = serverName.toStdString();
    options.agents.push_back({0, 2, state});
    options.panel = WorldOptions::Panel::shown;
    return options;
}

/// The application over stand-ins with a project, a server and a container named the same way.
class NamesApp final : public AppWorld {
public:
    NamesApp(const QString& projectName, const QString& serverName, int moreServers = 0)
        : AppWorld(namesWorld(projectName, serverName, moreServers)),
          named(ids.at(0)),
          other(ids.at(1)) {}

    QUuid named;
    QUuid other;
};

/// What a part is, for a failure's message.
std::string described(const QWidget& widget) {
    std::string out = widget.metaObject()->className();
    if (!widget.objectName().isEmpty()) {
        out += " \"" + widget.objectName().toStdString() + "\"";
    }
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty()) {
            out += " in \"" + up->objectName().toStdString() + "\"";
            break;
        }
    }
    return out;
}

/// The text a one-line label paints, when it is one; empty for wrapped, rich or empty texts.
QString oneLineShown(const QLabel& label) {
    if (label.wordWrap() || label.hasHeightForWidth() || label.text().isEmpty() ||
        label.text().contains(QLatin1Char('\n')) || label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
        return {};
    }
    if (const auto* themed = qobject_cast<const ThemedLabel*>(&label)) {
        return themed->shownText();
    }
    return label.text();
}

/// The panel keeps its width, the page fits the panel, every part shown lies inside it, and
/// every one-line text either fits its label or ends in "…".
void expectInsideThePanel(NamesApp& world) {
    ASSERT_NE(world.view, nullptr);
    PopoverView& view = *world.view;
    EXPECT_EQ(world.panel().width(), PopoverView::width);
    EXPECT_EQ(view.QWidget::width(), PopoverView::width);
    QScrollArea* scroll = panelScroll(view);
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
    QStringList outside;
    QStringList cut;
    for (QWidget* part : view.findChildren<QWidget*>()) {
        if (part->isWindow() || !part->isVisibleTo(&view)) {
            continue;
        }
        const QPoint left = part->mapTo(&view, QPoint(0, 0));
        if (left.x() < 0 || left.x() + part->width() > PopoverView::width) {
            outside << QString::fromStdString(described(*part));
        }
        if (const auto* label = qobject_cast<const QLabel*>(part)) {
            if (label->hasHeightForWidth() &&
                label->height() < label->heightForWidth(label->width())) {
                cut << QString::fromStdString(described(*part)) +
                           QStringLiteral(" is shorter than its lines");
            }
            const QString shown = oneLineShown(*label);
            if (!shown.isEmpty() &&
                label->fontMetrics().horizontalAdvance(shown) > label->contentsRect().width() + 1) {
                cut << QString::fromStdString(described(*part)) + QStringLiteral(" shows \"") +
                           shown.left(20) + QStringLiteral("\"");
            }
        }
    }
    // The first few, innermost last: enough to find the part that widens the page.
    EXPECT_TRUE(outside.isEmpty()) << outside.size() << " parts outside the panel, among them: "
                                   << outside.mid(0, 4).join(QStringLiteral("; ")).toStdString()
                                   << " … " << outside.value(outside.size() - 1).toStdString();
    EXPECT_TRUE(cut.isEmpty()) << "texts cut without \"…\": "
                               << cut.join(QStringLiteral("; ")).toStdString();
}

struct HostileName {
    const char* name;
    QString text;
};

const HostileName hostileNames[] = {
    {"100 letters", QString(100, QLatin1Char('M'))},
    {"10,000 letters", QString(10000, QLatin1Char('W'))},
    {"right to left",
     QStringLiteral("\u05E9\u05E8\u05EA \u05D9\u05D9\u05E6\u05D5\u05E8 ").repeated(60)},
    {"combining marks", QStringLiteral("e\u0301\u0323\u0308").repeated(500)},
};

/// Any project, server or container name leaves the panel its width on every page, and every
/// one-line text that carries one ends in "…" where it does not fit.
TEST(PanelNamesTest, AnyNameKeepsEveryPageInsideThePanel) {
    const struct {
        const char* name;
        std::function<void(NamesApp&)> show;
    } pages[] = {
        {"all projects, detailed rows",
         [](NamesApp& w) {
             w.app->settings().modify([](AppSettings& s) { s.compactList = false; });
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Servers{}});
         }},
        {"all projects, compact rows",
         [](NamesApp& w) {
             w.app->settings().modify([](AppSettings& s) { s.compactList = true; });
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Servers{}});
         }},
        {"the named project alone",
         [](NamesApp& w) {
             w.inView(w.named);
             w.post(PanelRoute{PanelRoute::Servers{}});
         }},
        {"costs of all projects",
         [](NamesApp& w) {
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Costs{}});
         }},
        {"costs drilled into the named project",
         [](NamesApp& w) {
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Costs{}});
             QWidget* rows = shownPart<QWidget>(*w.view, QStringLiteral("costRows"));
             ASSERT_NE(rows, nullptr);
             QAbstractButton* row = nullptr;
             for (QAbstractButton* button : rows->findChildren<QAbstractButton*>()) {
                 if (button->toolTip().contains(QStringLiteral("Show ")) &&
                     button->toolTip() != QStringLiteral("Show Blog")) {
                     row = button;
                 }
             }
             ASSERT_NE(row, nullptr);
             row->click();
             w.settle();
             ASSERT_NE(shownPart<QWidget>(*w.view, QStringLiteral("costsBackBar")), nullptr);
         }},
        {"costs of the named project alone",
         [](NamesApp& w) {
             w.inView(w.named);
             w.post(PanelRoute{PanelRoute::Costs{}});
         }},
        {"server page",
         [](NamesApp& w) {
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Server{w.named, 2}});
             ASSERT_EQ(w.view->page(), PanelPage::detail);
         }},
        {"container page",
         [](NamesApp& w) {
             w.post(PanelRoute{PanelRoute::Container{w.named, 2, w.container}});
             ASSERT_NE(shownPage(*w.view), nullptr);
             ASSERT_EQ(shownPage(*w.view)->objectName(), QStringLiteral("containerPage"));
         }},
        {"a problem of the named project",
         [](NamesApp& w) {
             w.clientOf(w.named)->fail(FakeHetznerClient::Endpoint::servers,
                                       fernhold::HetznerError::invalidResponse());
             w.inView(std::nullopt);
             w.post(PanelRoute{PanelRoute::Servers{}});
             ASSERT_TRUE(spinUntil([&] {
                 w.app->findChild<Monitor*>()->refreshNow();
                 return w.app->findChild<Monitor*>()->problem().has_value();
             }));
             w.settle();
             ASSERT_NE(panelBanner(*w.view), nullptr);
             ASSERT_TRUE(panelBanner(*w.view)->isVisibleTo(w.view));
         }},
    };
    for (const HostileName& name : hostileNames) {
        SCOPED_TRACE(name.name);
        NamesApp world(name.text, name.text);
        ASSERT_NE(world.view, nullptr);
        for (const auto& page : pages) {
            SCOPED_TRACE(page.name);
            page.show(world);
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
            expectInsideThePanel(world);
            if (name.text.size() == 100 || name.text.isRightToLeft()) {
                keepGrab(world.view->grab().toImage(),
                         QStringLiteral("panel-names-%1-%2")
                             .arg(name.text.isRightToLeft() ? QStringLiteral("rtl")
                                                            : QStringLiteral("100"))
                             .arg(&page - std::begin(pages)),
                         Theme::appearance());
            }
        }

        // The project menu names every project: no wider than the panel.
        world.post(PanelRoute{PanelRoute::Servers{}});
        QAbstractButton* switcher =
            shownPart<QAbstractButton>(*world.view, QStringLiteral("switcher"));
        ASSERT_NE(switcher, nullptr);
        switcher->click();
        world.settle();
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        waitUntilSettled(*menu);
        EXPECT_LE(menu->width(), PopoverView::width);
        menu->close();
        world.settle();
    }
}

/// Where a part of the shown page sits in the panel; an empty rectangle when there is none.
QRect placeIn(PopoverView& view, QWidget* part) {
    EXPECT_NE(part, nullptr);
    return part == nullptr ? QRect() : QRect(part->mapTo(&view, QPoint(0, 0)), part->size());
}

/// What stands above the tabs' own content stays put between the Servers and the Costs tab: the
/// header's switcher and refresh button and the tabs keep their places, and the alerts card under
/// the tabs looks the same to the pixel, light and dark. The alerts' titles wrap and the server
/// list is long enough to scroll, while the costs page is not: a scrolling page was given more
/// room than it asked for, and the card took it.
TEST(PanelNamesTest, TheTopOfTheListPageStaysPutBetweenTheTabs) {
    NamesApp world(QString(100, QLatin1Char('M')),
                   QStringLiteral("db-1 of the shop with a name long enough to wrap"), 60);
    ASSERT_NE(world.view, nullptr);
    PopoverView& view = *world.view;
    world.inView(std::nullopt);
    struct Top {
        QRect switcher;
        QRect refresh;
        QRect tabs;
        QRect card;
        QImage cardGrab;
    };
    auto top = [&](PanelRoute route) {
        world.post(route);
        Top out;
        out.switcher = placeIn(view, shownPart<QWidget>(view, QStringLiteral("switcher")));
        out.refresh = placeIn(view, shownPart<QWidget>(view, QStringLiteral("refreshButton")));
        out.tabs = placeIn(view, panelTabs(view));
        QWidget* page = shownPage(view);
        FleetHeadline* card = page == nullptr ? nullptr : page->findChild<FleetHeadline*>();
        if (card != nullptr) {
            // Every alert, the long project name's among them.
            auto* toggle = card->findChild<QAbstractButton*>(QStringLiteral("alertToggle"));
            EXPECT_NE(toggle, nullptr);
            if (toggle != nullptr) {
                toggle->click();
                world.settle();
            }
        }
        out.card = placeIn(view, card);
        if (card != nullptr) {
            // As tall as its width asks: neither stretched nor squeezed.
            EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
            EXPECT_FALSE(card->findChildren<QWidget*>(QStringLiteral("alertRow")).isEmpty());
            out.cardGrab = card->grab().toImage();
        }
        return out;
    };
    inLightAndDark([&](Appearance appearance) {
        const Top servers = top(PanelRoute{PanelRoute::Servers{}});
        const Top costs = top(PanelRoute{PanelRoute::Costs{}});
        keepGrab(servers.cardGrab, QStringLiteral("panel-alerts-servers"), appearance);
        keepGrab(costs.cardGrab, QStringLiteral("panel-alerts-costs"), appearance);
        EXPECT_EQ(costs.switcher, servers.switcher);
        EXPECT_EQ(costs.refresh, servers.refresh);
        EXPECT_EQ(costs.tabs, servers.tabs);
        EXPECT_EQ(costs.card, servers.card);
        ASSERT_FALSE(servers.cardGrab.isNull());
        ASSERT_EQ(costs.cardGrab.size(), servers.cardGrab.size());
        int differing = 0;
        for (int y = 0; y < servers.cardGrab.height(); ++y) {
            for (int x = 0; x < servers.cardGrab.width(); ++x) {
                differing += servers.cardGrab.pixel(x, y) != costs.cardGrab.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of the alerts card differ between the tabs";
    });
}

}  // namespace
}  // namespace corvane
