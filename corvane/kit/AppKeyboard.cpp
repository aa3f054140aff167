#include "corvane/kit/AppKeyboard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace {

const char* const destructiveProperty = "destructive";

/// The rectangle of `widget` in its window's coordinates.
QRect inWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

/// How far apart two rectangles lie: nought when they touch or overlap.
double gap(const QRect& a, const QRect& b) {
    const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
    const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

/// Whether the keyboard may land on `widget` by itself: a control of `window` that shows, takes
/// Tab, is enabled and destroys nothing.
bool canTake(const QWidget* widget, const QWidget* window) {
    return widget->window() == window && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           widget->focusProxy() == nullptr && !widget->property(destructiveProperty).toBool();
}

/// Whether `inner` is `outer` or lies inside it.
bool within(const QWidget* inner, const QWidget* outer) {
    return inner != nullptr && outer != nullptr && (inner == outer || outer->isAncestorOf(inner));
}

/// How deep the innermost widget holding both `a` and `b` lies; nought without `b`.
int sharedDepth(const QWidget* a, const QWidget* b) {
    if (b == nullptr) {
        return 0;
    }
    for (const QWidget* around = a; around != nullptr; around = around->parentWidget()) {
        if (within(b, around)) {
            int depth = 0;
            for (const QWidget* up = around; up != nullptr; up = up->parentWidget()) {
                ++depth;
            }
            return depth;
        }
    }
    return 0;
}

AppKeyboard* installed = nullptr;

}  // namespace

AppKeyboard::AppKeyboard(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("appKeyboard"));
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &AppKeyboard::focusChanged);
}

void AppKeyboard::install() {
    if (installed == nullptr && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        installed = new AppKeyboard(qApp);
        connect(installed, &QObject::destroyed, [] { installed = nullptr; });
    }
}

void AppKeyboard::markDestructive(QWidget* control, bool destructive) {
    control->setProperty(destructiveProperty, destructive);
}

void AppKeyboard::enterQuestion(QWidget* safe) {
    if (safe == nullptr) {
        return;
    }
    // Where the keyboard is, or was in the question's window while a menu that asked held it.
    QWidget* focus = QApplication::focusWidget();
    const QWidget* active = QApplication::activeWindow();
    const auto popup = [](const QWidget* widget) {
        return widget != nullptr && widget->window()->windowType() == Qt::Popup;
    };
    if ((focus == nullptr || popup(focus)) &&
        (active == nullptr || active == safe->window() || popup(active))) {
        focus = safe->window()->focusWidget();
    }
    if (focus == nullptr || focus->window() != safe->window() || within(focus, safe)) {
        return;
    }
    if (installed != nullptr) {
        installed->questionSafe_ = safe;
        installed->questionOpener_ = focus;
    }
    safe->setFocus(Qt::OtherFocusReason);
}

void AppKeyboard::enterPage(QWidget* inside) {
    for (QWidget* page = inside != nullptr ? inside->parentWidget() : nullptr; page != nullptr;
         page = page->parentWidget()) {
        if (page->isVisible() && page->isEnabled() && page->focusPolicy() != Qt::NoFocus) {
            if (within(QApplication::focusWidget(), page)) {
                page->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
    }
}

bool AppKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            byKey_ = true;
            return pressFocusedButton(watched, event);
        case QEvent::ShortcutOverride:
            return pressFocusedButton(watched, event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            byKey_ = false;
            return false;
        case QEvent::Show:
            if (byKey_) {
                openOnFirstItem(watched);
            }
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                windowShown(static_cast<QWidget*>(watched));
            }
            return false;
        case QEvent::Hide:
            if (watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget->isWindow()) {
                    windowHidden(widget);
                }
                if (!widget->isWindow() && widget->window()->isVisible() &&
                    within(QApplication::focusWidget(), widget)) {
                    leaving(widget);
                }
            }
            return false;
        default:
            return false;
    }
}

bool AppKeyboard::pressFocusedButton(QObject* watched, QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool confirm = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool space = key->key() == Qt::Key_Space;
    if ((!confirm && !space) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->hasFocus()) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The keys that press the focused button are its own, before any shortcut of its window.
        key->accept();
        return true;
    }
    // Space presses by itself. Return and Enter press every button and painted button too; Qt's
    // check boxes and radio buttons keep their keys.
    if (space || qobject_cast<QCheckBox*>(button) != nullptr ||
        qobject_cast<QRadioButton*>(button) != nullptr) {
        return false;
    }
    if (!key->isAutoRepeat() && button->isEnabled()) {
        button->click();
    }
    return true;
}

void AppKeyboard::openOnFirstItem(QObject* watched) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr) {
        return;
    }
    // Once the menu is up: Qt chooses no item while it places and shows the menu. Making an item
    // current tells assistive technology of the menu's focus on it.
    QMetaObject::invokeMethod(
        menu,
        [menu] {
            if (!menu->isVisible() || menu->activeAction() != nullptr) {
                return;
            }
            const QList<QAction*> actions = menu->actions();
            const auto first = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
                return action->isVisible() && action->isEnabled() && !action->isSeparator();
            });
            if (first != actions.end()) {
                menu->setActiveAction(*first);
            }
        },
        Qt::QueuedConnection);
}

void AppKeyboard::windowShown(QWidget* window) {
    const Qt::WindowType type = window->windowType();
    QWidget* below = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    // Menus, tips and the like hand the keyboard back by themselves.
    if (below == nullptr ||
        (type != Qt::Dialog && type != Qt::Sheet && type != Qt::Drawer && type != Qt::Window)) {
        return;
    }
    std::erase_if(openers_, [window](const auto& entry) {
        return entry.first == nullptr || entry.first == window;
    });
    if (QWidget* opener = below->focusWidget()) {
        openers_.emplace_back(window, opener);
    }
}

void AppKeyboard::windowHidden(QWidget* window) {
    const auto entry = std::find_if(openers_.begin(), openers_.end(),
                                    [window](const auto& e) { return e.first == window; });
    if (entry == openers_.end()) {
        return;
    }
    QPointer<QWidget> opener = entry->second;
    openers_.erase(entry);
    // Once the window is gone: a window manager may have made another window active meanwhile.
    QMetaObject::invokeMethod(
        this,
        [opener] {
            if (opener == nullptr || !opener->isVisible() || !opener->isEnabled()) {
                return;
            }
            QWidget* active = QApplication::activeWindow();
            if (active != nullptr && active != opener->window() && active->isVisible()) {
                return;
            }
            opener->window()->activateWindow();
            opener->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void AppKeyboard::focusChanged(QWidget* old, QWidget* now) {
    if (now != nullptr) {
        if (old != nullptr && old->window() == now->window() && !old->isEnabled() &&
            (old->parentWidget() == nullptr || old->parentWidget()->isEnabled()) &&
            !within(now, old)) {
            // The control itself was turned off and Qt moved on along the Tab chain: the keyboard
            // goes to the nearest control instead (the question's other button, say).
            moveNearest(now->window(), inWindow(old), old);
            return;
        }
        last_ = now;
        lastWindow_ = now->window();
        lastRect_ = inWindow(now);
        return;
    }
    if (old == nullptr) {
        return;
    }
    // The focus was cleared: its control is on its way out (hidden or deleted). Once the view has
    // done what it does meanwhile (a page that shows instead, a focus it places itself), a window
    // that still shows and was left without a focus takes the nearest control.
    QPointer<QWidget> window;
    QRect from;
    QPointer<QWidget> going;
    if (pendingWindow_ != nullptr && pendingWindow_ == old->window()) {
        window = pendingWindow_;
        from = pendingRect_;
        going = pendingGoing_;
        pendingWindow_.clear();
        pendingGoing_.clear();
    } else if (last_ == old) {
        window = lastWindow_;
        from = lastRect_;
    } else {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, window, from, going, gone = QPointer<QWidget>(old)] {
            if (window == nullptr || !window->isVisible() || !window->isActiveWindow() ||
                window->focusWidget() != nullptr || QApplication::focusWidget() != nullptr) {
                return;
            }
            // A control still there lost the focus for a reason of its own (its page was turned
            // off, say), which is left as it is.
            if (gone != nullptr && gone->isVisible() && gone->isEnabled()) {
                return;
            }
            moveNearest(window, from, going.data());
        },
        Qt::QueuedConnection);
}

void AppKeyboard::leaving(QWidget* going) {
    QWidget* window = going->window();
    if (QWidget* opener = questionOpener_.data();
        opener != nullptr && within(questionSafe_.data(), going) && !within(opener, going) &&
        opener->isVisible() && opener->isEnabled() && opener->window() == window) {
        // A question closes: the keyboard goes back to where it asked from.
        questionOpener_.clear();
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Qt would move on along the Tab chain at once, to whatever comes next (a destructive link,
    // say) before the view has shown what replaces the control: the focus is let go instead, and
    // placed once the view settled.
    QWidget* focus = QApplication::focusWidget();
    pendingWindow_ = window;
    pendingRect_ = inWindow(focus);
    pendingGoing_ = going;
    focus->clearFocus();
}

void AppKeyboard::moveNearest(QWidget* window, const QRect& from, const QWidget* going) {
    // Nearest is first the control in the smallest group around the one that went (the other
    // button of its row), then the one closest on screen.
    QWidget* best = nullptr;
    std::pair<int, double> bestNearness{std::numeric_limits<int>::min(), 0};
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (within(widget, going) || !canTake(widget, window)) {
            continue;
        }
        const std::pair<int, double> nearness{sharedDepth(widget, going),
                                              -gap(from, inWindow(widget))};
        if (best == nullptr || nearness > bestNearness) {
            best = widget;
            bestNearness = nearness;
        }
    }
    if (best == nullptr) {
        // No control stays: the page around the control that went, when it takes the focus.
        for (QWidget* page = going != nullptr ? going->parentWidget() : window; page != nullptr;
             page = page->parentWidget()) {
            if (page->isVisible() && page->isEnabled() && page->focusPolicy() != Qt::NoFocus) {
                best = page;
                break;
            }
        }
    }
    if (best != nullptr) {
        best->setFocus(Qt::OtherFocusReason);
    }
}

}  // namespace corvane
