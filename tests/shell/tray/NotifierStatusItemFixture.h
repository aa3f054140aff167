#pragma once

// The status item tests' fixture: a fake tray host on the private session bus and the item's menu.

#include <QDBusArgument>
#include <QMenu>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "corvane/shell/tray/NotifierStatusItem.h"
#include "corvane/shell/tray/SessionStatusItem.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FakeStatusNotifierHost.h"

namespace corvane::testing {

template <class T>
T notifierCast(const QVariant& value) {
    return qdbus_cast<T>(value.value<QDBusArgument>());
}

class NotifierStatusItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
            GTEST_SKIP() << "needs the private session bus of scripts/test-session";
        }
        // The host is judged by the test's own desktop name, not the one running the tests.
        qunsetenv("XDG_CURRENT_DESKTOP");
        host = std::make_unique<FakeStatusNotifierHost>();
        ASSERT_TRUE(host->start());
        menu.addAction(QStringLiteral("Open Corvane"), [this] { ++opened; });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Quit Corvane"), [this] { ++quits; });
    }

    /// A session item whose XEmbed fallback is a fake that the test can see.
    std::unique_ptr<SessionStatusItem> makeSessionItem() {
        SessionStatusItem::Makers makers =
            SessionStatusItem::systemMakers(QDBusConnection::sessionBus());
        makers.embedded = [this] {
            auto fake = std::make_unique<FakeStatusItem>();
            embedded = fake.get();
            return fake;
        };
        return std::make_unique<SessionStatusItem>(QDBusConnection::sessionBus(), makers);
    }

    static StatusItemContent content(QString readout, MenuBarReadout kind,
                                     std::optional<QColor> dot = QColor(Qt::green)) {
        StatusItemContent c;
        c.dot = dot;
        c.readout = std::move(readout);
        c.kind = kind;
        return c;
    }

    std::unique_ptr<FakeStatusNotifierHost> host;
    QMenu menu;
    int opened = 0;
    int quits = 0;
    FakeStatusItem* embedded = nullptr;
};

}  // namespace corvane::testing
