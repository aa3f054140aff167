#include "corvane/kit/ControlFonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QWidget>

#include <algorithm>
#include <iterator>

#include "corvane/kit/Theme.h"

namespace corvane {

namespace {

/// The widget classes a platform theme can give a font of their own (the menus', the buttons', the
/// item views' and so on): QApplication keeps those fonts by class name, and they beat the
/// application font.
const char* const platformFontClasses[] = {
    "QMenu",
    "QMenuBar",
    "QMenuItem",
    "QMessageBox",
    "QLabel",
    "QTipLabel",
    "QTitleBar",
    "QStatusBar",
    "QTabButton",
    "QMdiSubWindowTitleBar",
    "QDockWidgetTitle",
    "QPushButton",
    "QCheckBox",
    "QRadioButton",
    "QToolButton",
    "QAbstractItemView",
    "QListView",
    "QHeaderView",
    "QListBox",
    "QComboMenuItem",
    "QComboLineEdit",
    "QSmallFont",
    "QMiniFont",
};

/// Whether every widget that sets no font of its own shows `controls`.
bool controlFontsHeld(const QFont& controls) {
    if (QApplication::font() != controls) {
        return false;
    }
    return std::all_of(
        std::begin(platformFontClasses), std::end(platformFontClasses),
        [&controls](const char* kind) { return QApplication::font(kind) == controls; });
}

QFont controlFont() {
    return Theme::font(Theme::controlTextSize);
}

}  // namespace

ControlFonts::ControlFonts(QObject* parent) : QObject(parent) {
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

ControlFonts* ControlFonts::instance() {
    static ControlFonts* shared = new ControlFonts(QCoreApplication::instance());
    return shared;
}

void ControlFonts::apply() {
    held_ = true;
    queued_ = false;
    if (applying_) {
        return;
    }
    const QFont controls = controlFont();
    if (!controlFontsHeld(controls)) {
        hold(controls);
    }
}

void ControlFonts::hold(const QFont& controls) {
    applying_ = true;
    QApplication::setFont(controls);
    applying_ = false;
}

bool ControlFonts::eventFilter(QObject* watched, QEvent* event) {
    if (held_ && !applying_) {
        const QEvent::Type type = event->type();
        // A platform theme sets the application font (to its own, or to the same again, which
        // also drops the fonts by class); a new style or desktop theme puts the platform theme's
        // fonts by class back. Each is sent to many objects at once: the fonts are set again once,
        // after the change is through.
        if ((type == QEvent::ApplicationFontChange && watched == QCoreApplication::instance()) ||
            type == QEvent::ThemeChange || type == QEvent::StyleChange) {
            if (!queued_) {
                queued_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { apply(); }, Qt::QueuedConnection);
            }
        } else if (type == QEvent::Polish && watched->isWidgetType() &&
                   QApplication::font(static_cast<QWidget*>(watched)) != QApplication::font()) {
            // A font by class came back unannounced (a style set before any widget existed):
            // dropped before this widget shows.
            hold(controlFont());
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane
