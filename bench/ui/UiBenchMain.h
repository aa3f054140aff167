#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstring>

#include "corvane/kit/access/Install.h"

namespace corvane::bench {

/// The shared main of the UI benchmarks: offscreen by default, US English, then either the
/// `--render=<folder>` mode (nothing drawn without `render`) or the benchmarks.
inline int runUiBench(int argc, char** argv, int (*render)(const QString& folder) = nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // As in the application: the keyboard and accessibility layer.
    corvane::access::install();
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--render=", 9) == 0) {
            return render != nullptr ? render(QString::fromLocal8Bit(argv[i] + 9)) : 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace corvane::bench
