#pragma once

// A panel (a PopoverView) in a window that stands in for the panel window, over the panel's
// fake model, with keys to type and routes to post: the fixture of the panel's tests.

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "corvane/kit/SegmentedControl.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PanelFooter.h"
#include "corvane/shell/panel/PanelHeader.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/panel/ProjectMenu.h"
#include "corvane/shell/panel/SearchBar.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"
#include "support/ui/PanelStandIns.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

/// Stands in for the panel window: records the Escape presses that reach it.
class PanelWindow final : public QWidget {
public:
    PanelWindow() { new QVBoxLayout(this); }
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
        }
    }
};

class PopoverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        world.setProjects({alpha, beta});
        world.poll(alpha,
                   {cannedServer(1, "web-1"), cannedServer(2, "web-2"), cannedServer(3, "db-1")});
        world.poll(beta, {cannedServer(7, "web-9")});
    }

    /// A panel in a window that stands in for the panel window, shown and active; a page the
    /// test leaves out is a stand-in.
    PopoverView& open(PanelPages pages = {}) {
        if (!pages.quit) {
            pages.quit = [this] { ++quits; };
        }
        view = new PopoverView(world.model, world.actions, withStandIns(std::move(pages)),
                               world.clock, &window);
        window.layout()->addWidget(view);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, testing::patienceMs));
        waitUntilSettled(window);
        return *view;
    }

    void type(const QString& text) {
        for (QChar c : text) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
            QTest::keyClick(target, c.toLatin1());
            waitUntilSettled(window);
        }
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
        QTest::keyClick(target, k, modifiers);
        waitUntilSettled(window);
    }

    void post(PanelRoute route) {
        world.actions.setRoute(route);
        waitUntilSettled(window);
    }

    PanelWorld world;
    Project alpha = project("alpha");
    Project beta = project("beta");
    PanelWindow window;
    PopoverView* view = nullptr;
    int quits = 0;
};

}  // namespace corvane::testing
