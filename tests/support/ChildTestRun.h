#pragma once

// A test that needs a process of its own (a display of its own, a platform theme chosen at start)
// is written disabled and run by another test in a child of this program.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace corvane::testing {

/// Runs the disabled test `name` ("Suite.DISABLED_Name") of this program in a child over
/// `environment` and expects it to pass, its output in the message when it does not.
inline void expectChildTestPasses(const QProcessEnvironment& environment, const QString& name) {
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=") + name});
    ASSERT_TRUE(inside.waitForFinished(120'000));
    const QString output = QString::fromLocal8Bit(inside.readAll());
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
}

}  // namespace corvane::testing
