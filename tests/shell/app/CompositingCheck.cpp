// Shows the panel and a tip on the running X display over a plain coloured desktop, and reports
// what the screen shows of them whenever a line on its standard input asks: one line per
// report, read by DesktopCompositingTest, which starts and stops a compositor beside it and asks
// until the screen shows what it waits for. Until the tip shows, a request clicks the figure that
// opens it and is answered "no tip".
//
//   compositing_check [--appearance light|dark] [--shots DIR]
//
// A line reads: composited=0|1 desktop=#rrggbb panel-corner=#rrggbb panel-fill=#rrggbb
// tip-corner=#rrggbb tip-fill=#rrggbb secondary=N.NN orange=N.NN; the last two are the contrast
// of the panel's secondary text and of its orange against the panel's fill as shown. The program
// ends when its standard input closes.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTest>

#include <cmath>
#include <cstdio>

#include <unistd.h>

#include <gtest/gtest.h>

#include "corvane/kit/AppearancePalette.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/shell/app/DesktopCompositing.h"
#include "corvane/shell/panel/MenuPanel.h"
#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "support/ui/FakeServerListModel.h"
#include "support/ui/PanelFixture.h"
#include "support/ui/PanelStandIns.h"
#include "support/ui/ServerListOver.h"

namespace {

using namespace corvane;

const QColor checkDesktop(40, 160, 90);

QImage checkScreen(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"appearance", "light or dark", "name", "light"});
    parser.addOption({"shots", "folder for pictures of the screen", "folder"});
    parser.process(app);
    const Appearance appearance =
        parser.value("appearance") == QLatin1String("dark") ? Appearance::dark : Appearance::light;
    QApplication::setPalette(appearancePalette(appearance));

    std::unique_ptr<Compositing> compositing = makeDesktopCompositing();
    if (!compositing) {
        std::printf("no X11 desktop\n");
        return 2;
    }
    Compositing::setCurrent(compositing.get());

    // The desktop: one colour over the whole screen, below the panel and the tip.
    QWidget desktop(nullptr, Qt::FramelessWindowHint);
    QPalette desktopColour = desktop.palette();
    desktopColour.setColor(QPalette::Window, checkDesktop);
    desktop.setPalette(desktopColour);
    desktop.setAutoFillBackground(true);
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    auto* figure = new QLabel(QStringLiteral("99.9%"), &desktop);
    figure->setGeometry(700, 100, 120, 24);
    desktop.show();

    corvane::testing::PanelWorld world;
    const Project alpha = corvane::testing::project("alpha");
    world.setProjects({alpha});
    world.poll(alpha,
               {corvane::testing::cannedServer(1, "web-1"),
                corvane::testing::cannedServer(2, "worker-1", fernhold::ServerStatus::starting),
                corvane::testing::cannedServer(3, "db-1", fernhold::ServerStatus::off)});
    // The list page, with its secondary texts and a transitional state in orange.
    corvane::testing::FakeServerListModel listModel;
    listModel.setScope({alpha});
    listModel.setData(alpha.id, world.model.poller(alpha.id)->data());
    PanelPages pages;
    pages.serverList = corvane::testing::serverListOver(listModel);
    MenuPanel panel;
    // The panel takes the height its page asks for, as the tray's controller gives it.
    world.actions.setResize([&panel](double height) {
        panel.setGeometry(100, 100, PopoverView::width, int(std::ceil(height)));
    });
    panel.setGeometry(100, 100, PopoverView::width, 420);
    panel.setContent(new PopoverView(world.model, world.actions,
                                     corvane::testing::withStandIns(pages), world.clock));
    panel.show();

    Tip::attach(figure, QStringLiteral("Share of the hours the server was running."));

    const QString shots = parser.value("shots");
    auto report = [&] {
        QWidget* popover = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == Tip::popoverName && window->isVisible()) {
                popover = window;
            }
        }
        if (popover == nullptr || !popover->isVisible()) {
            QTest::mouseClick(figure, Qt::LeftButton);
            std::printf("no tip\n");
            std::fflush(stdout);
            return;
        }
        const bool composited = Compositing::current().active();
        const QImage panelShown = checkScreen(panel.geometry());
        const QImage tipShown = checkScreen(popover->geometry());
        const QColor fill = panelShown.pixelColor(panel.width() - 12, 120);
        const QColor tipFill = tipShown.pixelColor(popover->width() / 2, popover->height() - 4);
        std::printf(
            "composited=%d desktop=%s panel-corner=%s panel-fill=%s tip-corner=%s tip-fill=%s "
            "secondary=%.2f orange=%.2f\n",
            composited ? 1 : 0,
            qPrintable(checkScreen(QRect(40, 40, 1, 1)).pixelColor(0, 0).name()),
            qPrintable(panelShown.pixelColor(0, 0).name()), qPrintable(fill.name()),
            qPrintable(tipShown.pixelColor(0, 0).name()), qPrintable(tipFill.name()),
            Theme::contrast(Theme::secondary(), fill), Theme::contrast(Theme::orange(), fill));
        std::fflush(stdout);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString name = QStringLiteral("%1/xvfb-%2-%3-%4.png")
                                     .arg(shots, composited ? QStringLiteral("compositor")
                                                            : QStringLiteral("no-compositor"));
            const QString look =
                appearance == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
            panelShown.save(name.arg(QStringLiteral("panel"), look));
            tipShown.save(name.arg(QStringLiteral("tip"), look));
        }
    };
    // The test asks once its last answer came, so each read is one request.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            QCoreApplication::quit();
            return;
        }
        report();
    });
    return QApplication::exec();
}
