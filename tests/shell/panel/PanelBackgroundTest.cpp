// The panel's background: one rounded fill on every page, opaque under the header and footer.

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
#include <QTemporaryDir>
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
#include "shell/panel/PopoverFixture.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/FakeCompositing.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelParts.h"
#include "support/ui/PanelStandIns.h"

using namespace corvane;
using namespace corvane::testing;
using namespace std::chrono_literals;

namespace {

TEST(PanelBackground, OneRoundedBackgroundOnEveryPage) {
    PanelWorld world;
    Project alpha = project("alpha");
    world.setProjects({alpha});
    world.poll(alpha, {cannedServer(1, "web-1")});
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "lock page" : "servers page");
        world.model.setLocked(locked);
        MenuPanel panel;
        auto* view = new PopoverView(world.model, world.actions, withStandIns({}), world.clock);
        panel.setContent(view);
        panel.resize(PopoverView::width, 300);
        panel.show();
        waitUntilSettled(panel);
        const QImage image = panel.grab().toImage();
        // Every corner is cut round: its outermost pixel is left clear.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
              QPoint(image.width() - 1, image.height() - 1)}) {
            EXPECT_EQ(image.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
        }
        // The page's background below the header is the panel's, as under the footer.
        const QColor page = image.pixelColor(image.width() - 12, 120);
        const QColor edge = image.pixelColor(image.width() / 2, image.height() - 2);
        EXPECT_EQ(page.rgba(), edge.rgba());
    }
}

/// Rows that pass below the footer or the header while the page scrolls do not show through:
/// both rows are filled with the panel's colour made opaque (as it shows over the window colour),
/// in light and dark.
TEST(PanelBackground, TheFooterAndTheHeaderHideWhatPassesBelowThem) {
    PanelWorld world;
    Project alpha = project("alpha");
    world.setProjects({alpha});
    world.poll(alpha, {cannedServer(1, "web-1")});
    MenuPanel panel;
    auto* view = new PopoverView(world.model, world.actions, withStandIns({}), world.clock);
    panel.setContent(view);
    panel.resize(PopoverView::width, 300);
    panel.show();
    waitUntilSettled(panel);

    auto* header = view->findChild<PanelHeader*>();
    ASSERT_NE(header, nullptr);
    struct Band {
        const char* name;
        QWidget* band;
    };
    const Band bands[] = {{"footer", panelFooter(*view)}, {"header", header->parentWidget()}};
    for (const Band& b : bands) {
        // A red row just below the band, as a scrolled row would be.
        auto* row = new QWidget(b.band->parentWidget());
        row->setAutoFillBackground(true);
        QPalette red = row->palette();
        red.setColor(QPalette::Window, Qt::red);
        row->setPalette(red);
        // Clear of the panel's rounded corners, which the panel leaves to its window.
        row->setGeometry(
            b.band->geometry().adjusted(MenuPanel::cornerRadius, 0, -MenuPanel::cornerRadius, 0));
        row->stackUnder(b.band);
        row->show();
    }
    inLightAndDark([&](Appearance appearance) {
        waitUntilSettled(panel);
        const QImage image = panel.grab().toImage();
        keepGrab(image, QStringLiteral("panel-bands"), appearance);
        // The page's own background, laid over the window colour.
        const QColor page = image.pixelColor(image.width() - 12, 120);
        const QColor window = QApplication::palette().color(QPalette::Window);
        const float a = page.alphaF();
        QColor opaque;
        opaque.setRgbF(page.redF() * a + window.redF() * (1 - a),
                       page.greenF() * a + window.greenF() * (1 - a),
                       page.blueF() * a + window.blueF() * (1 - a));
        for (const Band& b : bands) {
            SCOPED_TRACE(b.name);
            const QRect area(b.band->mapTo(&panel, QPoint(0, 0)), b.band->size());
            // Between the footer's top line and its text; left of the header's switcher.
            for (const QPoint at : {QPoint(area.left() + 20, area.top() + 3),
                                    QPoint(area.center().x(), area.top() + 3),
                                    QPoint(area.right() - 20, area.bottom() - 2)}) {
                const QColor shown = image.pixelColor(at);
                EXPECT_EQ(shown.alpha(), 255) << at.x() << "," << at.y();
                EXPECT_LE(std::abs(shown.red() - opaque.red()) +
                              std::abs(shown.green() - opaque.green()) +
                              std::abs(shown.blue() - opaque.blue()),
                          3)
                    << at.x() << "," << at.y() << " " << shown.name().toStdString() << " not "
                    << opaque.name().toStdString();
            }
        }
    });
}

/// Without a compositor clear pixels show black and the see-through panel shows dark: the panel
/// is then opaque in the window colour all over its shape, and its shape cuts the corners. With
/// one it is see-through with round corners, as before. A compositor that starts or stops while
/// the panel shows is followed at once, and the shape follows the panel's height.
TEST(PanelBackground, OpaqueWithCutCornersWhereNoCompositorRuns) {
    const QColor desktop(40, 160, 90);
    // Whether windows are composited when the panel is made, then as a compositor stops or starts.
    const std::vector<std::vector<bool>> runs = {{false, true, false}, {true, false, true}};
    for (const std::vector<bool>& run : runs) {
        FakeCompositing compositing(run.front());
        PanelWorld world;
        Project alpha = project("alpha");
        world.setProjects({alpha});
        world.poll(alpha, {cannedServer(1, "web-1")});
        MenuPanel panel;
        panel.setContent(
            new PopoverView(world.model, world.actions, withStandIns({}), world.clock));
        panel.resize(PopoverView::width, 300);
        panel.show();
        for (std::size_t step = 0; step < run.size(); ++step) {
            const bool composited = run[step];
            SCOPED_TRACE(::testing::Message() << "run from " << run.front() << ", step " << step
                                              << (composited ? " composited" : " not composited"));
            if (step > 0) {
                compositing.setActive(composited);
                panel.resize(PopoverView::width, 300 + 40 * int(step));
            }
            inLightAndDark([&](Appearance appearance) {
                waitUntilSettled(panel);
                const QImage image = panel.grab().toImage();
                const QPoint corners[] = {QPoint(0, 0), QPoint(panel.width() - 1, 0),
                                          QPoint(0, panel.height() - 1),
                                          QPoint(panel.width() - 1, panel.height() - 1)};
                const QPoint inside(panel.width() - 12, 120);
                if (composited) {
                    EXPECT_TRUE(panel.mask().isEmpty());
                    for (const QPoint corner : corners) {
                        EXPECT_EQ(image.pixelColor(corner).alpha(), 0)
                            << corner.x() << "," << corner.y();
                    }
                    EXPECT_LT(image.pixelColor(inside).alpha(), 255);
                    return;
                }
                const QRegion shape = panel.mask();
                EXPECT_EQ(shape.boundingRect(), panel.rect());
                for (const QPoint edge : {QPoint(panel.width() / 2, 0), QPoint(0, 100),
                                          QPoint(panel.width() - 1, panel.height() / 2),
                                          QPoint(panel.width() / 2, panel.height() - 1)}) {
                    EXPECT_TRUE(shape.contains(edge)) << edge.x() << "," << edge.y();
                }
                const std::optional<QPoint> clear = seeThroughPixel(panel);
                EXPECT_FALSE(clear.has_value()) << "see-through at " << clear.value_or(QPoint()).x()
                                                << "," << clear.value_or(QPoint()).y();
                const QImage shown = uncompositedView(panel, desktop);
                if (step == 0) {
                    keepGrab(shown, QStringLiteral("panel-without-compositor"), appearance);
                }
                for (const QPoint corner : corners) {
                    EXPECT_EQ(shown.pixelColor(corner).name(), desktop.name())
                        << corner.x() << "," << corner.y();
                }
                const QColor window = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
                const QColor fill = shown.pixelColor(inside);
                EXPECT_LE(std::abs(fill.red() - window.red()) +
                              std::abs(fill.green() - window.green()) +
                              std::abs(fill.blue() - window.blue()),
                          3)
                    << fill.name().toStdString() << " not " << window.name().toStdString();
            });
        }
    }
}

/// A compositor that came or went unannounced while the panel was closed is read as the panel
/// opens.
TEST(PanelBackground, OpensAsTheDesktopComposesNow) {
    FakeCompositing compositing(true);
    MenuPanel panel;
    panel.resize(PopoverView::width, 300);
    panel.show();
    panel.hide();
    compositing.changeUnseen(false);
    panel.show();
    EXPECT_FALSE(panel.mask().isEmpty());
    EXPECT_FALSE(panel.mask().contains(QPoint(0, 0)));
    panel.hide();
    compositing.changeUnseen(true);
    panel.show();
    EXPECT_TRUE(panel.mask().isEmpty());
}

}  // namespace
