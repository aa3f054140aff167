// The watch of the widgets around a widget: which of them it hears moving, sizing or changing
// parent, and that after a change of parent only those around the widget now are heard, also when
// those it left are deleted.

#include "corvane/kit/AncestorWatch.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Reach = AncestorWatch::Reach;

/// A widget that counts what its watch hears, with the watch as its member.
class Watched : public QWidget {
public:
    explicit Watched(Reach reach) : watch(this, reach, [this] { ++heard; }) {}

    int heard = 0;
    AncestorWatch watch;
};

/// A window holding a box, and in it a scroll area whose page holds a panel, and in the panel the
/// watched widget:
///   window > box > area > (view) > page > panel > watched
struct Nest {
    explicit Nest(Reach reach) : watched(new Watched(reach)) {
        window->resize(300, 300);
        box = new QWidget(window.get());
        box->setGeometry(0, 0, 300, 300);
        area = new QScrollArea(box);
        area->setGeometry(0, 0, 300, 300);
        page = new QWidget;
        page->resize(280, 1000);
        panel = new QWidget(page);
        panel->setGeometry(0, 100, 280, 400);
        watched->setParent(panel);
        watched->setGeometry(0, 0, 280, 200);
        area->setWidget(page);
        window->show();
        watched->heard = 0;
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* box = nullptr;
    QScrollArea* area = nullptr;
    QWidget* page = nullptr;
    QWidget* panel = nullptr;
    Watched* watched;
};

/// Moving or sizing one of the widgets around: heard for those between the widget and the view it
/// lies in (the area's own resize sizes its view), and, reaching the window, for all of them up to
/// the window; never for the widget's own moves, which are its own to follow.
TEST(AncestorWatchTest, HearsTheWidgetsBetweenTheWidgetAndItsReach) {
    struct Case {
        const char* name;
        Reach reach;
        std::function<QWidget*(Nest&)> which;
        bool moveHeard;
        bool resizeHeard;
    };
    const Case cases[] = {
        {"the panel", Reach::nearestView, [](Nest& n) { return n.panel; }, true, true},
        {"the page (a scroll)", Reach::nearestView, [](Nest& n) { return n.page; }, true, true},
        {"the view", Reach::nearestView, [](Nest& n) { return n.area->viewport(); }, true, true},
        {"the area", Reach::nearestView, [](Nest& n) { return n.area; }, false, true},
        {"the box", Reach::nearestView, [](Nest& n) { return n.box; }, false, false},
        {"the widget itself", Reach::nearestView, [](Nest& n) { return n.watched; }, false, false},
        {"the area, up to the window", Reach::window, [](Nest& n) { return n.area; }, true, true},
        {"the box, up to the window", Reach::window, [](Nest& n) { return n.box; }, true, true},
        {"the window", Reach::window, [](Nest& n) { return n.window.get(); }, true, true},
        {"the widget itself, up to the window", Reach::window, [](Nest& n) { return n.watched; },
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nest nest(c.reach);
        QWidget* moving = c.which(nest);
        moving->move(moving->pos() + QPoint(0, 10));
        EXPECT_EQ(nest.watched->heard > 0, c.moveHeard) << "a move";
        nest.watched->heard = 0;
        moving->resize(moving->size() + QSize(0, 10));
        EXPECT_EQ(nest.watched->heard > 0, c.resizeHeard) << "a resize";
    }
}

/// The view is the nearest scroll area's; reaching the window, there is none.
TEST(AncestorWatchTest, FindsTheViewOfTheNearestScrollArea) {
    Nest nest(Reach::nearestView);
    EXPECT_EQ(nest.watched->watch.view(), nest.area->viewport());
    Nest whole(Reach::window);
    EXPECT_EQ(whole.watched->watch.view(), nullptr);
}

/// After a change of parent, of the widget or of a widget around it, the widgets around it now are
/// heard, its view is the new one, and those it left are heard no more.
TEST(AncestorWatchTest, AfterAChangeOfParentOnlyTheWidgetsAroundItNowAreHeard) {
    struct Case {
        const char* name;
        Reach reach;
        /// Moves the watched widget (or a widget around it) elsewhere; gives the widget that
        /// now lies around it.
        std::function<QWidget*(Nest&, QScrollArea& other)> move;
        /// Widgets it left.
        std::function<std::vector<QWidget*>(Nest&)> left;
        /// The view it lies in now.
        std::function<QWidget*(Nest&, QScrollArea& other)> view;
    };
    const Case cases[] = {
        {"the widget into another area's page", Reach::nearestView,
         [](Nest& n, QScrollArea& other) {
             n.watched->setParent(other.widget());
             n.watched->show();
             return other.widget();
         },
         [](Nest& n) {
             return std::vector<QWidget*>{n.panel, n.page, n.area->viewport()};
         },
         [](Nest&, QScrollArea& other) { return other.viewport(); }},
        {"the page taken into another area", Reach::nearestView,
         [](Nest& n, QScrollArea& other) {
             delete other.takeWidget();
             other.setWidget(n.area->takeWidget());
             return n.page;
         },
         [](Nest& n) { return std::vector<QWidget*>{n.area->viewport()}; },
         [](Nest&, QScrollArea& other) { return other.viewport(); }},
        {"the panel out of any area", Reach::nearestView,
         [](Nest& n, QScrollArea&) {
             n.panel->setParent(n.box);
             n.panel->show();
             return n.box;
         },
         [](Nest& n) {
             return std::vector<QWidget*>{n.page, n.area->viewport()};
         },
         [](Nest&, QScrollArea&) { return nullptr; }},
        {"the widget into another window, up to the window", Reach::window,
         [](Nest& n, QScrollArea& other) {
             n.watched->setParent(other.widget());
             n.watched->show();
             return other.widget();
         },
         [](Nest& n) {
             return std::vector<QWidget*>{n.panel, n.page, n.area, n.box, n.window.get()};
         },
         [](Nest&, QScrollArea&) { return nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Nest nest(c.reach);
        QScrollArea other;
        other.resize(300, 300);
        auto* otherPage = new QWidget;
        otherPage->resize(280, 1000);
        other.setWidget(otherPage);
        other.show();

        QWidget* around = c.move(nest, other);
        EXPECT_GT(nest.watched->heard, 0) << "the change of parent itself";
        EXPECT_EQ(nest.watched->watch.view(), c.view(nest, other));
        nest.watched->heard = 0;
        for (QWidget* left : c.left(nest)) {
            left->move(left->pos() + QPoint(0, 10));
            left->resize(left->size() + QSize(0, 10));
        }
        EXPECT_EQ(nest.watched->heard, 0) << "a widget left behind was heard";
        around->move(around->pos() + QPoint(0, 10));
        EXPECT_GT(nest.watched->heard, 0) << "the widget around it now was not heard";
    }
}

/// Widgets the widget left are never touched again, deleted or not; a widget around it that
/// goes takes the widget, and its watch, with it. Run under the sanitizers, a read through a
/// deleted or dying widget ends the test.
TEST(AncestorWatchTest, WidgetsLeftOrDeletedAroundItAreNeverTouched) {
    {
        SCOPED_TRACE("the widget moved out, then the widgets it left deleted");
        Nest nest(Reach::nearestView);
        QWidget elsewhere;
        elsewhere.resize(100, 100);
        elsewhere.show();
        nest.watched->setParent(&elsewhere);
        nest.window.reset();
        nest.watched->heard = 0;
        elsewhere.resize(120, 120);
        EXPECT_GT(nest.watched->heard, 0);
        delete nest.watched;
    }
    {
        SCOPED_TRACE("a widget around it lets it go as it is destroyed");
        class LettingGo : public QWidget {
        public:
            ~LettingGo() override {
                if (keeper != nullptr && held != nullptr) {
                    held->setParent(keeper);
                }
            }
            QWidget* keeper = nullptr;
            QWidget* held = nullptr;
        };
        Nest nest(Reach::window);
        QWidget keeper;
        auto* letting = new LettingGo;
        letting->setParent(nest.page);
        letting->keeper = &keeper;
        letting->held = nest.watched;
        nest.watched->setParent(letting);
        letting->show();
        delete letting;
        ASSERT_EQ(nest.watched->parentWidget(), &keeper);
        nest.watched->heard = 0;
        nest.page->move(nest.page->pos() + QPoint(0, 10));
        nest.window.reset();
        EXPECT_EQ(nest.watched->heard, 0);
        keeper.resize(50, 50);
        keeper.show();
        keeper.move(20, 20);
    }
    for (Reach reach : {Reach::nearestView, Reach::window}) {
        SCOPED_TRACE("the window deleted with the widget in it");
        Nest nest(reach);
        nest.window.reset();
    }
    {
        SCOPED_TRACE("the scroll area deleted with the widget in it");
        Nest nest(Reach::nearestView);
        delete nest.area;
        nest.box->resize(200, 200);
    }
}

}  // namespace
}  // namespace corvane
