#pragma once

// A test that reads a window over a real accessibility bus, as a screen reader does, from another
// process than the one that shows the window.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include "support/EnvironmentSkip.h"
#include "support/Waiting.h"
#include "support/XvfbDisplay.h"
#include "support/ui/ScreenReaderBus.h"

namespace corvane::testing {

/// Before the test's body, an accessibility bus and an X display of the test's own are up: the test
/// is skipped where the machine lacks them (a failure under CI) and fails where they did not come
/// up. The bus is started on a private session bus, which ctest gives a test source that names
/// CORVANE_TEST_SESSION_BUS (tests/CMakeLists.txt runs it under scripts/test-session): a source of
/// such tests names it in a comment. The window is shown by a disabled test of the same program,
/// which `startInside` runs on that display in a process of its own; that test belongs to another
/// suite, as this set-up is not wanted there.
class ScreenReaderBusFixture : public ::testing::Test {
    // Declared before the process inside, so that the process ends before the bus and the display.
    std::optional<AccessibilityBus> bus_;
    std::optional<XvfbDisplay> display_;

protected:
    void SetUp() override {
        if (const QString missing = missingForAccessibilityBus(); !missing.isEmpty()) {
            CORVANE_SKIP_WITHOUT(missing.toStdString());
        }
        bus_.emplace();
        ASSERT_FALSE(bus_->address().isEmpty()) << "the accessibility bus did not come up";
        display_.emplace();
        ASSERT_FALSE(display_->name().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(folder.isValid()) << "no folder of the test's own";
    }

    const QString& busAddress() const { return bus_->address(); }

    /// Starts the disabled test `test` ("Suite.DISABLED_Name") on the display with `variable` set
    /// to `value` (see startOnDisplay), and waits until it prints `shownLine`; false when it ended
    /// or the patience ran out first.
    bool startInside(const QString& test, const QString& variable, const QString& value,
                     const char* shownLine) {
        startOnDisplay(inside, display_->name(), test, variable, value);
        const auto shownOrEnded = [&] {
            readOutput();
            return output.contains(QLatin1String(shownLine)) ||
                   inside.state() == QProcess::NotRunning;
        };
        return spinUntil(shownOrEnded, 2 * patience) && output.contains(QLatin1String(shownLine));
    }

    /// Takes what the process inside printed since the last call into `output`.
    void readOutput() { output += QString::fromLocal8Bit(inside.readAllStandardOutput()); }

    /// Waits for the process inside to end, which must have passed its one test.
    void expectInsidePassed() {
        ASSERT_TRUE(inside.waitForFinished(patienceMs));
        readOutput();
        EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
    }

    /// A folder of the test's own, where the two sides leave each other files.
    QTemporaryDir folder;
    /// The process that shows the window, and what it printed so far.
    QProcess inside;
    QString output;
};

}  // namespace corvane::testing
