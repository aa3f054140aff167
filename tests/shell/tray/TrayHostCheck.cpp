// Shows the tray item on the running X display beside a real tray host, grabs its slot and checks
// what a user would see: the item shows, a press on it reaches us, the readout's digits fill at
// least 60% of the slot's height and the glyph stands out from the panel. Run by
// scripts/tray-hosts under Xvfb; prints one line of figures and exits with 1 on a failed check.
//
//   tray_host_check [--readout TEXT] [--appearance light|dark] [--button 1|3] [--shot FILE]

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "corvane/shell/tray/SessionStatusItem.h"
#include "corvane/shell/tray/TrayPicture.h"

namespace {

using namespace corvane;

bool checkWait(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

void checkPause(int ms) {
    checkWait([] { return false; }, ms);
}

QImage checkGrab(const QRect& area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QRgb checkCommonest(const QImage& image) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"readout", "readout text", "text"});
    parser.addOption({"appearance", "light or dark", "name", "light"});
    parser.addOption({"button", "mouse button to press on the item", "number", "1"});
    parser.addOption({"strip", "the panel's area x,y,w,h", "rect", "0,0,1280,32"});
    parser.addOption({"shot", "where to save the slot, enlarged", "file"});
    parser.addOption({"ink", "the glyph colour the tray asks for, #rrggbb", "colour"});
    parser.addOption({"screen", "only save the whole screen to this file", "file"});
    parser.process(app);
    if (parser.isSet("screen")) {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value("screen")) ? 0 : 1;
    }

    const QStringList s = parser.value("strip").split(QLatin1Char(','));
    const QRect strip(s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt(),
                      s.value(3).toInt());
    // The pointer away from the panel: a host highlights the item under it.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("640"), QStringLiteral("600")});
    const QImage before = checkGrab(strip);
    const QColor panel = QColor::fromRgb(checkCommonest(before));

    SessionStatusItem item;
    StatusItemContent content;
    content.readout = parser.value("readout");
    content.kind = content.readout.isEmpty() ? MenuBarReadout::none : MenuBarReadout::cpu;
    content.dot = QColor(0x34, 0xc7, 0x59);
    content.appearance =
        parser.value("appearance") == QLatin1String("dark") ? Appearance::dark : Appearance::light;
    item.setToolTip(QStringLiteral("Corvane"));
    item.setContent(content);
    int presses = 0;
    QObject::connect(&item, &StatusItem::activated, [&](std::optional<QPoint>) { ++presses; });
    item.show();
    const char* host =
        item.kind() == SessionStatusItem::Kind::notifier ? "StatusNotifierItem" : "XEmbed";

    // The item's place: what XEmbed tells, else the pixels that changed in the panel.
    QRect slot;
    QImage after;
    checkWait(
        [&] {
            // An XEmbed icon reports a place at the screen's origin until it is embedded.
            slot = item.geometry();
            after = checkGrab(strip);
            if (item.kind() == SessionStatusItem::Kind::embedded) {
                return slot.isValid() && strip.contains(slot) && slot.topLeft() != QPoint(0, 0);
            }
            QRect changed;
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (after.pixel(x, y) != before.pixel(x, y)) {
                        changed |= QRect(x + strip.x(), y + strip.y(), 1, 1);
                    }
                }
            }
            slot = changed;
            return slot.isValid();
        },
        10000);
    checkPause(800);  // let the host finish drawing
    if (!slot.isValid()) {
        std::printf("host=%s shown=no\n", host);
        return 1;
    }
    // The tray's own foreground colour, which it may publish while we run.
    bool inkOk = true;
    if (parser.isSet("ink")) {
        const QColor ink(parser.value("ink"));
        inkOk = checkWait(
            [&] {
                const QImage now = checkGrab(slot);
                int matching = 0;
                for (int y = 0; y < now.height(); ++y) {
                    for (int x = 0; x < now.width(); ++x) {
                        matching += QColor::fromRgb(now.pixel(x, y)) == ink ? 1 : 0;
                    }
                }
                return matching >= 20;
            },
            5000);
    }
    const QImage picture = checkGrab(slot);
    if (parser.isSet("shot")) {
        QImage onPanel = checkGrab(slot.adjusted(-8, -4, 8, 4));
        onPanel.scaled(onPanel.size() * 8).save(parser.value("shot"));
    }

    // Pixels that stand out from the panel by 3:1, and the tallest column of them.
    int standing = 0;
    int tallest = 0;
    for (int x = 0; x < picture.width(); ++x) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < picture.height(); ++y) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            // The status dot's colour is not the glyph's: only the ink counts.
            const bool dot = std::abs(c.red() - content.dot->red()) +
                                 std::abs(c.green() - content.dot->green()) +
                                 std::abs(c.blue() - content.dot->blue()) <
                             90;
            if (!dot && contrastRatio(c, panel) >= 3.0) {
                ++standing;
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        if (top >= 0) {
            tallest = std::max(tallest, bottom - top + 1);
        }
    }
    const int slotHeight = slot.height();

    const int button = parser.value("button").toInt();
    QProcess::execute(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(slot.center().x()),
         QString::number(slot.center().y()), QStringLiteral("click"), QString::number(button)});
    const bool pressed = checkWait([&] { return presses > 0; }, 5000);

    const bool readout =
        !content.readout.isEmpty() && item.kind() == SessionStatusItem::Kind::embedded;
    const bool digitsOk = !readout || tallest >= 0.6 * slotHeight;
    const bool contrastOk = standing >= 12;
    std::printf(
        "host=%s panel=%s slot=%dx%d+%d+%d shown=yes standing-out=%dpx tallest-column=%dpx "
        "(%.0f%% of the slot) press(button %d)=%s%s\n",
        host, qPrintable(panel.name()), slot.width(), slot.height(), slot.x(), slot.y(), standing,
        tallest, 100.0 * tallest / std::max(1, slotHeight), button, pressed ? "reached" : "lost",
        parser.isSet("ink") ? (inkOk ? " ink=the tray's" : " ink=not the tray's") : "");
    return digitsOk && contrastOk && pressed && inkOk ? 0 : 1;
}
