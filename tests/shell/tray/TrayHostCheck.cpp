// Shows the tray item on the running X display beside a real tray host, grabs its slot and checks
// what a user would see: the item shows, a press on it reaches us, the readout's digits fill at
// least 60% of the slot's height (XEmbed) or the readout is on the panel or in the tooltip that a
// hover shows (StatusNotifierItem), and the glyph stands out from the panel: its fill, not only an
// edge round it, by 3:1. Run by scripts/tray-hosts under Xvfb; prints one line of figures and
// exits with 1 on a failed check.
//
//   tray_host_check [--readout TEXT] [--appearance light|dark] [--button 1|3] [--shot FILE]
//                   [--any-bar]
//   tray_host_check --screen FILE            saves the whole screen
//   tray_host_check --steady --strip x,y,w,h [--within SECONDS]
//       waits until that part of the screen has held still for a second (a host or a window done
//       drawing), 20 s unless told; says how long it took, or that it never did and fails
//   tray_host_check --nested-dock
//       shows a dock window of one colour inside a frame and a wrapper, as KWin keeps its
//       clients, and fails unless the panel reader finds it and reads its colour
//   tray_host_check --tone FILE --strip x,y,w,h
//       prints whether the commonest colour of that part of a screenshot is "light" or "dark",
//       and the colour
//   tray_host_check --before FILE --after FILE [--strip x,y,w,h] [--any-bar]
//       finds the item that appeared in the panel between two screenshots (the group of changed
//       columns with the most changed pixels), prints "x y w h standing-out panel fill", and
//       fails when there is none, when fewer than 12 of its pixels reach 3:1 against the panel's
//       own colour, or when its fill does not
//
// --any-bar: the host's bar may be of any colour and cannot be read (waybar): the item's fill
// follows our appearance and a wide edge reads where it does not, so only the count of pixels
// that stand out is required; the fill's contrast is printed all the same.

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "corvane/shell/tray/SessionStatusItem.h"
#include "corvane/shell/tray/TrayPanelReader.h"
#include "corvane/shell/tray/TrayPicture.h"
#include "corvane/shell/tray/XcbAtoms.h"
#include "shell/tray/TrayHostPixels.h"
#include "support/ui/TrayContrast.h"

namespace {

using namespace corvane;

bool checkWait(const std::function<bool()>& done, int ms) {
    // Asked once a turn and not again after it says yes: some waits count how long a reading
    // has held, and a second reading would start them over.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void checkPause(int ms) {
    checkWait([] { return false; }, ms);
}

/// On a Wayland desktop (sway) the panel is the compositor's and not the X server's: pictures
/// come from grim and the pointer from the virtual pointer client built beside this program.
bool checkOnWayland() {
    return qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

QImage checkGrab(const QRect& area) {
    if (checkOnWayland()) {
        QProcess grim;
        grim.start(QStringLiteral("grim"), {QStringLiteral("-g"),
                                            QStringLiteral("%1,%2 %3x%4")
                                                .arg(area.x())
                                                .arg(area.y())
                                                .arg(area.width())
                                                .arg(area.height()),
                                            QStringLiteral("-")});
        grim.waitForFinished(5000);
        return QImage::fromData(grim.readAllStandardOutput(), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

/// The picture of `area` once it has stayed the same for `holdMs`, or nothing when it has not
/// within `withinMs` (a host still drawing, or one that never stops).
std::optional<QImage> checkSteady(const QRect& area, int holdMs, int withinMs) {
    QImage last;
    QElapsedTimer held;
    const bool steady = checkWait(
        [&] {
            const QImage now = checkGrab(area);
            if (now.isNull() || now != last || !held.isValid()) {
                last = now;
                held.start();
                return false;
            }
            return held.elapsed() >= holdMs;
        },
        withinMs);
    if (!steady) {
        return std::nullopt;
    }
    return last;
}

/// Moves the pointer to `at` and, unless `button` is 0, clicks that button there.
void checkPointer(const QPoint& at, int button = 0) {
    if (checkOnWayland()) {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QProcess::execute(QCoreApplication::applicationDirPath() + QStringLiteral("/wayland_click"),
                          {QString::number(screen.width()), QString::number(screen.height()),
                           QString::number(at.x()), QString::number(at.y()),
                           button == 0   ? QStringLiteral("none")
                           : button == 3 ? QStringLiteral("right")
                                         : QStringLiteral("left")});
        return;
    }
    QStringList args = {QStringLiteral("mousemove"), QString::number(at.x()),
                        QString::number(at.y())};
    if (button != 0) {
        args << QStringLiteral("click") << QString::number(button);
    }
    QProcess::execute(QStringLiteral("xdotool"), args);
}

/// A dock window of `colour` at `place`, two levels under a frame of its own: the frame a child of
/// the root window (and left alone by any window manager), a wrapper in it, the dock in that.
/// Returns 0 when the panel reader finds the dock and its colour.
int checkNestedDock(const QRect& place, const QColor& colour) {
    xcb_connection_t* connection = xcbtray::connection();
    if (connection == nullptr) {
        std::printf("no X display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t pixel = colour.rgb() & 0xffffffu;
    xcb_window_t parent = screen->root;
    std::vector<xcb_window_t> windows;
    for (int level = 0; level < 3; ++level) {
        const xcb_window_t window = xcb_generate_id(connection);
        const bool top = level == 0;
        const uint32_t values[] = {pixel, 1};
        xcb_create_window(
            connection, XCB_COPY_FROM_PARENT, window, parent, int16_t(top ? place.x() : 0),
            int16_t(top ? place.y() : 0), uint16_t(place.width()), uint16_t(place.height()), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
            uint32_t(XCB_CW_BACK_PIXEL) | (top ? uint32_t(XCB_CW_OVERRIDE_REDIRECT) : 0u), values);
        windows.push_back(window);
        parent = window;
    }
    const xcb_window_t dock = windows.back();
    const xcb_atom_t dockType = xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, dock,
                        xcbtray::atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dockType);
    const uint32_t pid = uint32_t(QCoreApplication::applicationPid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, dock,
                        xcbtray::atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        xcb_map_window(connection, *it);
    }
    xcb_flush(connection);
    // The reader sees the dock once the server has mapped it and painted its background.
    std::optional<TrayPanelReader::Panel> found;
    std::optional<QRect> at;
    const bool ok = checkWait(
        [&] {
            found = TrayPanelReader::dock(0, place.center());
            at = TrayPanelReader::dockAt(place.center());
            return found && found->frame == place && found->colour == colour && at == place;
        },
        5000);
    std::printf("nested dock %s: found=%s colour=%s\n", ok ? "read" : "missed",
                found ? qPrintable(QStringLiteral("%1x%2+%3+%4")
                                       .arg(found->frame.width())
                                       .arg(found->frame.height())
                                       .arg(found->frame.x())
                                       .arg(found->frame.y()))
                      : "none",
                found && found->colour ? qPrintable(found->colour->name()) : "none");
    xcb_destroy_window(connection, windows.front());
    xcb_flush(connection);
    return ok ? 0 : 1;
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
    parser.addOption({"before", "the screen before the item showed", "file"});
    parser.addOption({"after", "the screen with the item", "file"});
    parser.addOption({"dot", "the status dot's colour, not counted as glyph", "colour", "#34c759"});
    parser.addOption({"tone", "a screenshot whose strip's tone to print", "file"});
    parser.addOption({"any-bar", "the bar may be of any colour: the fill need not reach 3:1"});
    parser.addOption({"nested-dock", "checks the panel reader on a dock nested as KWin keeps it"});
    parser.addOption({"steady", "waits until the strip holds still"});
    parser.addOption({"within", "how long --steady waits, in seconds", "seconds", "20"});
    parser.process(app);
    if (parser.isSet("screen")) {
        return QGuiApplication::primaryScreen()->grabWindow(0).save(parser.value("screen")) ? 0 : 1;
    }
    if (parser.isSet("nested-dock")) {
        return checkNestedDock(QRect(200, 300, 420, 40), QColor(0x3c, 0x5a, 0x78));
    }

    const QStringList s = parser.value("strip").split(QLatin1Char(','));
    const QRect strip(s.value(0).toInt(), s.value(1).toInt(), s.value(2).toInt(),
                      s.value(3).toInt());
    const bool fillRequired = !parser.isSet("any-bar");
    if (parser.isSet("steady")) {
        const int within = parser.value("within").toInt();
        QElapsedTimer took;
        took.start();
        if (!checkSteady(strip, 1000, within * 1000)) {
            std::printf("did not hold still for 1 s within %d s\n", within);
            return 1;
        }
        std::printf("held still after %.1f s\n", double(took.elapsed()) / 1000.0);
        return 0;
    }
    if (parser.isSet("tone")) {
        const QImage part =
            QImage(parser.value("tone")).convertToFormat(QImage::Format_RGB32).copy(strip);
        if (part.isNull()) {
            std::printf("no picture\n");
            return 2;
        }
        const QColor commonest = QColor::fromRgb(trayhostpixels::commonest(part));
        std::printf("%s %s\n", commonest.lightnessF() < 0.5 ? "dark" : "light",
                    qPrintable(commonest.name()));
        return 0;
    }
    if (parser.isSet("before") || parser.isSet("after")) {
        const QImage before =
            QImage(parser.value("before")).convertToFormat(QImage::Format_RGB32).copy(strip);
        const QImage after =
            QImage(parser.value("after")).convertToFormat(QImage::Format_RGB32).copy(strip);
        if (before.isNull() || after.isNull() || before.size() != after.size()) {
            std::printf("no pictures\n");
            return 2;
        }
        const QRect found = trayhostpixels::changedGroup(before, after);
        if (found.isEmpty()) {
            std::printf("none\n");
            return 1;
        }
        const QColor panel = QColor::fromRgb(trayhostpixels::commonest(before));
        const int standing =
            trayhostpixels::standingOut(after.copy(found), panel, QColor(parser.value("dot")));
        const double fill = corvane::testing::fillContrast(before.copy(found), after.copy(found),
                                                           panel, QColor(parser.value("dot")));
        std::printf("%d %d %d %d %d %s %.1f\n", found.x() + strip.x(), found.y() + strip.y(),
                    found.width(), found.height(), standing, qPrintable(panel.name()), fill);
        return standing >= 12 && (fill >= 3.0 || !fillRequired) ? 0 : 1;
    }
    // The pointer away from the panel: a host highlights the item under it. The panel is read
    // once it holds still: a host that is still drawing it (a shell leaving its overview) would
    // make the whole of it look like our item.
    checkPointer(QPoint(640, 600));
    const std::optional<QImage> still = checkSteady(strip, 1000, 20000);
    if (!still) {
        std::printf("the panel did not hold still for 1 s within 20 s: nothing measured\n");
        return 1;
    }
    const QImage before = *still;
    const QColor panel = QColor::fromRgb(trayhostpixels::commonest(before));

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

    // The item's place: what XEmbed tells, else the pixels that changed in the panel, once they
    // have stayed the same for half a second (hosts fade items in and out).
    QRect slot;
    QRect previous;
    QElapsedTimer steady;
    QImage after;
    checkWait(
        [&] {
            // An XEmbed icon reports a place at the screen's origin until it is embedded.
            slot = item.geometry();
            after = checkGrab(strip);
            if (item.kind() == SessionStatusItem::Kind::embedded) {
                return slot.isValid() && strip.contains(slot) && slot.topLeft() != QPoint(0, 0);
            }
            QRect changed = trayhostpixels::changedGroup(before, after);
            changed.translate(strip.topLeft());
            if (changed != previous || !steady.isValid()) {
                previous = changed;
                steady.start();
                return false;
            }
            slot = changed;
            return slot.isValid() && steady.elapsed() >= 500;
        },
        10000);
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
    // The glyph: on a StatusNotifierItem host the item's square at the start of its slot (a label
    // may follow it); an XEmbed slot holds the readout inside the icon.
    struct Drawn {
        QRect slot;
        QImage picture;
        double fill = 0;
        int standing = 0;  // pixels that stand out from the panel by 3:1
        int tallest = 0;   // the tallest column of them
    };
    const auto measure = [&] {
        Drawn d;
        d.slot = slot;
        if (item.kind() == SessionStatusItem::Kind::notifier) {
            const QRect changed = trayhostpixels::changedGroup(before, checkGrab(strip));
            if (changed.isValid()) {
                d.slot = changed.translated(strip.topLeft());
            }
        }
        const QRect glyph =
            item.kind() == SessionStatusItem::Kind::notifier
                ? QRect(d.slot.topLeft(),
                        QSize(std::min(d.slot.width(), d.slot.height() + 2), d.slot.height()))
                : d.slot;
        d.picture = checkGrab(glyph);
        // The fill: the inside of what the item changed in the panel, without the edge round it.
        d.fill = corvane::testing::fillContrast(before.copy(glyph.translated(-strip.topLeft())),
                                                d.picture, panel, content.dot);
        for (int x = 0; x < d.picture.width(); ++x) {
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < d.picture.height(); ++y) {
                const QColor c = QColor::fromRgb(d.picture.pixel(x, y));
                // The status dot's colour is not the glyph's: only the ink counts.
                if (!trayhostpixels::isDot(c, *content.dot) && contrastRatio(c, panel) >= 3.0) {
                    ++d.standing;
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            if (top >= 0) {
                d.tallest = std::max(d.tallest, bottom - top + 1);
            }
        }
        return d;
    };
    const bool readout =
        !content.readout.isEmpty() && item.kind() == SessionStatusItem::Kind::embedded;
    const auto drawnOk = [&](const Drawn& d) {
        return d.standing >= 12 && (d.fill >= 3.0 || !fillRequired) &&
               (!readout || d.tallest >= 0.6 * d.slot.height());
    };
    // A host may fade an item in, and on a busy machine stop halfway for a while: the item is
    // measured as drawn once two readings in a row agree and stand out, for up to 10 s; a reading
    // that never does is reported as it last stood.
    Drawn drawn = measure();
    const bool settledDrawn = checkWait(
        [&] {
            const Drawn now = measure();
            const bool same = now.slot == drawn.slot && now.picture == drawn.picture;
            drawn = now;
            return same && drawnOk(drawn);
        },
        10000);
    slot = drawn.slot;
    const double fill = drawn.fill;
    const int standing = drawn.standing;
    const int tallest = drawn.tallest;
    const bool fillOk = fill >= 3.0 || !fillRequired;
    if (parser.isSet("shot")) {
        QImage onPanel = checkGrab(slot.adjusted(-8, -4, 8, 4));
        onPanel.scaled(onPanel.size() * 8).save(parser.value("shot"));
    }
    const int slotHeight = slot.height();

    // On a StatusNotifierItem host the readout is what the host learns over the bus: drawn beside
    // the icon as a label, or in the tooltip that a hover over the item shows.
    const char* readoutWhere = "";
    bool readoutShown = true;
    if (!content.readout.isEmpty() && item.kind() == SessionStatusItem::Kind::notifier) {
        QProcess gdbus;
        gdbus.start(
            QStringLiteral("gdbus"),
            {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
             QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                 .arg(QCoreApplication::applicationPid()),
             QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierItem"),
             QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.GetAll"),
             QStringLiteral("org.kde.StatusNotifierItem")});
        checkWait([&] { return gdbus.state() == QProcess::NotRunning; }, 5000);
        const QString props = QString::fromUtf8(gdbus.readAllStandardOutput());
        const QRegularExpression labelRe(QStringLiteral("'XAyatanaLabel': <'([^']*)'>"));
        const QRegularExpression tipRe(QStringLiteral("'ToolTip': <\\((.*?)\\)>"));
        const QString label = labelRe.match(props).captured(1);
        const QString tip = tipRe.match(props).captured(1);
        // A host that draws the label makes the item wider for a longer one.
        bool labelDrawn = false;
        if (label.contains(content.readout)) {
            const auto changedWidth = [&] {
                const QImage now = checkGrab(strip);
                int left = now.width();
                int right = -1;
                for (int y = 0; y < now.height(); ++y) {
                    for (int x = 0; x < now.width(); ++x) {
                        if (now.pixel(x, y) != before.pixel(x, y)) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                    }
                }
                return right - left + 1;
            };
            const int shortWidth = changedWidth();
            StatusItemContent longer = content;
            longer.readout = content.readout + QStringLiteral(" 88.8% 88.8%");
            item.setContent(longer);
            labelDrawn = checkWait([&] { return changedWidth() >= shortWidth + 20; }, 3000);
            item.setContent(content);
            // Back to the short label before the hover; the hover's own wait says if not.
            checkWait([&] { return changedWidth() <= shortWidth; }, 3000);
        }
        bool hoverShows = false;
        bool bandMoving = false;
        if (!labelDrawn && tip.contains(content.readout)) {
            // A tooltip is a window beside the panel: pixels there change while the pointer rests,
            // told from the band as it stands still before the hover.
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            const QRect band = strip.top() < screen.height() / 2
                                   ? QRect(strip.left(), strip.bottom() + 1, strip.width(), 120)
                                   : QRect(strip.left(), strip.top() - 120, strip.width(), 120);
            const std::optional<QImage> quiet = checkSteady(band, 500, 5000);
            bandMoving = !quiet;
            if (quiet) {
                // The pointer comes onto the item from its edge in a few steps, as a hand brings
                // it. A single jump is not enough: it gives the host one motion, and a Qt host
                // drops a motion to the place where it last saw the pointer (where our press on
                // an earlier item left it), so its tooltip timer never starts.
                const int hoverY = slot.center().y();
                for (const int x :
                     {slot.left() + 1, (slot.left() + slot.center().x()) / 2, slot.center().x()}) {
                    checkPointer(QPoint(x, hoverY));
                    checkPause(60);
                }
                QImage shown;
                hoverShows = checkWait(
                    [&] {
                        shown = checkGrab(band);
                        int changed = 0;
                        for (int y = 0; y < shown.height(); ++y) {
                            for (int x = 0; x < shown.width(); ++x) {
                                changed += shown.pixel(x, y) != quiet->pixel(x, y) ? 1 : 0;
                            }
                        }
                        return changed >= 50;
                    },
                    5000);
                if (hoverShows) {
                    // The tooltip as it stands once drawn (a host may fade it in).
                    shown = checkSteady(band, 300, 3000).value_or(shown);
                }
                if (parser.isSet("shot")) {
                    // What the hover showed (or nothing), beside the slot's picture.
                    QString file = parser.value("shot");
                    file.insert(
                        file.endsWith(QLatin1String(".png")) ? file.size() - 4 : file.size(),
                        QLatin1String("-hover"));
                    shown.scaled(shown.size() * 2).save(file);
                }
                // The press below starts with the tooltip gone.
                checkPointer(QPoint(640, 600));
                checkWait([&] { return checkGrab(band) == *quiet; }, 5000);
            }
        }
        readoutShown = labelDrawn || hoverShows;
        readoutWhere =
            labelDrawn   ? " readout=label"
            : hoverShows ? " readout=tooltip on hover"
            : bandMoving ? " readout=not measured: beside the panel nothing held still for a hover"
            : tip.contains(content.readout) ? " readout=in the tooltip, no hover shows it"
                                            : " readout=nowhere";
    }

    const int button = parser.value("button").toInt();
    checkPointer(slot.center(), button);
    const bool pressed = checkWait([&] { return presses > 0; }, 5000);

    std::printf(
        "host=%s panel=%s slot=%dx%d+%d+%d shown=yes%s standing-out=%dpx fill=%.1f:1%s "
        "tallest-column=%dpx (%.0f%% of the slot) press(button %d)=%s%s%s\n",
        host, qPrintable(panel.name()), slot.width(), slot.height(), slot.x(), slot.y(),
        settledDrawn ? "" : " (not drawn steadily within 10 s)", standing, fill,
        fillOk ? "" : " (below 3:1)", tallest, 100.0 * tallest / std::max(1, slotHeight), button,
        pressed ? "reached" : "lost",
        parser.isSet("ink") ? (inkOk ? " ink=the tray's" : " ink=not the tray's") : "",
        readoutWhere);
    return drawnOk(drawn) && pressed && inkOk && readoutShown ? 0 : 1;
}
