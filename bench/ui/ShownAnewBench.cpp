// What the panel costs while a screen reader listens, where the application shows widgets by
// itself and their elements are made anew: a search erased that brings 60 and 1000 rows back, the
// panel opened again, a server page's Docker tab chosen. Each with the panel's elements never
// asked for ("read" 0) and with every one of them asked for first, as a screen reader that walked
// the panel has them ("read" 1). The application over stand-in clients on the offscreen platform,
// a test listening in the place of assistive technology.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/kit/access/Listening.h"
#include "support/ui/PanelOverFakes.h"
#include "support/ui/PanelParts.h"
#include "support/ui/Segments.h"

#include "UiBenchMain.h"

namespace corvane {
namespace {

using testing::PanelOverFakes;

/// The panel over stand-ins with `rows` servers in its first project, listened to.
std::unique_ptr<PanelOverFakes> listenedPanel(int rows) {
    std::vector<fernhold::Server> more;
    for (int id = 3; id <= rows; ++id) {
        more.push_back(testing::cannedServer(id, "node-" + std::to_string(id)));
    }
    access::listenInstead([](QWidget*) {});
    return std::make_unique<PanelOverFakes>(std::move(more));
}

/// Asks for the element of every widget of `root`'s window, as a screen reader walking it does.
void readAll(QWidget& root) {
    QWidget* window = root.window();
    QAccessible::queryAccessibleInterface(window);
    for (QWidget* part : window->findChildren<QWidget*>()) {
        QAccessible::queryAccessibleInterface(part);
    }
}

/// Sets the panel's search as typing does.
void search(PanelOverFakes& world, const QString& query) {
    QLineEdit& field = testing::panelSearchBar(*world.view)->field();
    field.selectAll();
    if (query.isEmpty()) {
        QTest::keyClick(&field, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(&field, query);
    }
    world.settle();
}

/// A case over 60 and 1000 rows, each with the panel first read whole by the listener and not.
void rowsAndReading(benchmark::internal::Benchmark* run) {
    run->Args({60, 0})
        ->Args({60, 1})
        ->Args({1000, 0})
        ->Args({1000, 1})
        ->ArgNames({"rows", "read"})
        ->Unit(benchmark::kMillisecond);
}

void searchErased(benchmark::State& state) {
    auto world = listenedPanel(static_cast<int>(state.range(0)));
    const bool read = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (read) {
            readAll(world->panel());
        }
        search(*world, QStringLiteral("zzz"));
        state.ResumeTiming();
        search(*world, QString());
    }
    world.reset();
    access::listenInstead({});
}
BENCHMARK(searchErased)->Apply(rowsAndReading);

void panelOpened(benchmark::State& state) {
    auto world = listenedPanel(static_cast<int>(state.range(0)));
    const bool read = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (read) {
            readAll(world->panel());
        }
        world->app->statusBar()->close();
        world->settle();
        state.ResumeTiming();
        world->app->statusBar()->show();
        world->settle();
    }
    world.reset();
    access::listenInstead({});
}
BENCHMARK(panelOpened)->Apply(rowsAndReading);

void dockerTabChosen(benchmark::State& state) {
    auto world = listenedPanel(2);
    const bool read = state.range(0) != 0;
    world->post({PanelRoute::Server{world->project, PanelOverFakes::stopped}});
    QWidget* page = testing::shownPage(*world->view);
    for (auto _ : state) {
        state.PauseTiming();
        testing::pressServerTab(*page, ServerTab::overview);
        world->settle();
        if (read) {
            readAll(*page);
        }
        state.ResumeTiming();
        testing::pressServerTab(*page, ServerTab::docker);
        world->settle();
    }
    world.reset();
    access::listenInstead({});
}
BENCHMARK(dockerTabChosen)->Arg(0)->Arg(1)->ArgNames({"read"})->Unit(benchmark::kMillisecond);

/// No pictures.
int render(const QString&) {
    return 0;
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, &corvane::render);
}
