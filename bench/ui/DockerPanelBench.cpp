// The Docker tab with 300 containers in 20 compose projects on the offscreen platform: building it
// the first time (laid out, and laid out and its visible top painted), and applying the next
// reading in which ten containers changed. Each runs with the groups as they open by default (on a
// server this large only the troubled ones) and with every group opened by the user.
//
// With --render=DIR it instead writes pictures of the large tab, light and dark, to DIR.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPalette>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "corvane/agentui/DockerPanel.h"
#include "corvane/kit/AppearancePalette.h"
#include "tests/support/ui/DockerFixtures.h"

#include "UiBenchMain.h"

namespace {

using namespace corvane;
using namespace std::chrono_literals;

constexpr int projectCount = 20;
constexpr int containersPerProject = 15;

/// 300 containers: most running, every 25th unhealthy, every 40th exited a while ago.
fernhold::Docker dockerBenchReading() {
    fernhold::Docker docker;
    for (int p = 0; p < projectCount; ++p) {
        for (int c = 0; c < containersPerProject; ++c) {
            const int n = p * containersPerProject + c;
            auto container = testing::dockerContainer(
                "id" + std::to_string(n),
                "project-" + std::to_string(p) + "-svc-" + std::to_string(c),
                n % 40 == 39 ? "exited" : "running", "project-" + std::to_string(p));
            container.image = "registry.example:5000/team/service-" + std::to_string(c) + ":1." +
                              std::to_string(n % 7);
            if (container.state == "running") {
                container.startedAt = testing::dockerNow - std::chrono::minutes(10 + n);
                container.memory = std::int64_t(64 + n) << 20;
                container.cpu = (n % 13) * 0.7;
                container.health = n % 25 == 0 ? "unhealthy" : "healthy";
            } else {
                container.finishedAt = testing::dockerNow - 48h;
            }
            docker.containers.push_back(std::move(container));
        }
    }
    for (int v = 0; v < 12; ++v) {
        docker.volumes.push_back({"volume-" + std::to_string(v), std::int64_t(v + 1) << 26, 1});
    }
    docker.volumesTime = testing::dockerNow - 1h;
    docker.disk = fernhold::Docker::DiskUsage{
        std::int64_t(12) << 30, std::int64_t(3) << 30, std::int64_t(2) << 30, std::int64_t(1) << 30,
        std::int64_t(5) << 30,  std::int64_t(1) << 29, std::int64_t(1) << 28};
    return docker;
}

/// The next reading: ten containers spread over the projects use more memory and CPU, one of them
/// turns unhealthy.
fernhold::Docker dockerBenchNext(fernhold::Docker docker, int round) {
    for (int i = 0; i < 10; ++i) {
        auto& container = docker.containers[static_cast<std::size_t>(i * 29 + 3)];
        container.memory = container.memory.value_or(0) + (std::int64_t(round % 5 + 1) << 20);
        container.cpu = container.cpu.value_or(0) + 0.3 * (round % 3 + 1);
        if (i == 0) {
            container.health = round % 2 == 0 ? "unhealthy" : "healthy";
        }
    }
    return docker;
}

void dockerBenchOpenAll(testing::DockerWorld& world, const fernhold::Docker& docker) {
    for (const DockerGroup& group : DockerGrouping::groups(docker, testing::dockerNow)) {
        world.agents.setDockerGroup(DockerGrouping::storeKey(world.key(), group.id), true);
    }
}

void layOut(DockerPanel& panel) {
    panel.resize(390, panel.sizeHint().height());
    panel.layout()->activate();
}

void buildDockerTab(benchmark::State& bench) {
    const bool allOpen = bench.range(0) != 0;
    const bool paint = bench.range(1) != 0;
    testing::DockerWorld world;
    const fernhold::Docker docker = dockerBenchReading();
    if (allOpen) {
        dockerBenchOpenAll(world, docker);
    }
    QImage canvas(390, 900, QImage::Format_ARGB32_Premultiplied);
    std::size_t rows = 0;
    for (auto _ : bench) {
        DockerPanel panel(docker, world.model, world.key(), [](const QString&) {});
        layOut(panel);
        if (paint) {
            // What the panel's window shows of it: the top 900 points (the rest scrolls).
            panel.render(&canvas, QPoint(), QRegion(0, 0, canvas.width(), canvas.height()));
        }
        rows = 0;
        for (DockerGroupCard* card : testing::groupCards(panel)) {
            rows += card->rows().size();
        }
        benchmark::DoNotOptimize(rows);
    }
    bench.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(buildDockerTab)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"allOpen", "paint"})
    ->Unit(benchmark::kMillisecond);

void updateDockerTab(benchmark::State& bench) {
    const bool allOpen = bench.range(0) != 0;
    testing::DockerWorld world;
    const fernhold::Docker first = dockerBenchReading();
    if (allOpen) {
        dockerBenchOpenAll(world, first);
    }
    DockerPanel panel(first, world.model, world.key(), [](const QString&) {});
    layOut(panel);
    int round = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        const fernhold::Docker next = dockerBenchNext(first, ++round);
        bench.ResumeTiming();
        panel.setDocker(next);
        layOut(panel);
    }
}
BENCHMARK(updateDockerTab)->Arg(0)->Arg(1)->ArgNames({"allOpen"})->Unit(benchmark::kMillisecond);

int render(const QString& folder) {
    QDir().mkpath(folder);
    testing::DockerWorld world;
    const fernhold::Docker docker = dockerBenchReading();
    const QPalette saved = QApplication::palette();
    for (bool dark : {false, true}) {
        const QPalette palette = appearancePalette(dark ? Appearance::dark : Appearance::light);
        QApplication::setPalette(palette);
        DockerPanel panel(docker, world.model, world.key(), [](const QString&) {});
        layOut(panel);
        QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette.color(QPalette::Window));
        panel.render(&image);
        if (!image.save(
                QDir(folder).filePath(dark ? "docker-300-dark.png" : "docker-300-light.png"))) {
            return 1;
        }
    }
    QApplication::setPalette(saved);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return corvane::bench::runUiBench(argc, argv, render);
}
