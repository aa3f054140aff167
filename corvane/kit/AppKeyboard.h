#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <utility>
#include <vector>

class QWidget;

namespace corvane {

/// What the keyboard does in every window of the application, whatever the view:
/// - Return and Enter press the focused button (push, tool or painted) as Space does: outside a
///   dialog a Qt button answers Space only. Qt's check boxes and radio buttons keep their keys.
/// - When the control with the keyboard goes away (hidden, disabled, or on a page that goes), the
///   keyboard moves to the nearest control of its window that stays and takes Tab, never to a
///   destructive one (`markDestructive`); with none, to the nearest page around the control that
///   takes focus. A view that places the keyboard itself afterwards keeps its choice.
/// - A window opened over another (a sheet, a question) gives the keyboard back, as it closes, to
///   the control that had it in the window below, and makes that window active again: without a
///   window manager nothing else would, and the keyboard would be nowhere.
/// - A menu opened by a key opens on its first item, so that a screen reader says the menu and
///   where the user is in it as it opens (Qt highlights nothing until the next arrow).
class AppKeyboard final : public QObject {
    Q_OBJECT

public:
    /// Watches the keys and the focus of the whole application from now on. Once is enough;
    /// later calls do nothing.
    static void install();

    /// Marks a control whose press destroys or removes something: the keyboard never lands on it
    /// by itself, only when the user moves it there.
    static void markDestructive(QWidget* control, bool destructive = true);

    /// Moves the keyboard into a question that just appeared inside the same window as `safe`, to
    /// its button that changes nothing (`safe`), when the keyboard is in that window.
    static void enterQuestion(QWidget* safe);

    /// Gives the keyboard to the nearest page around `inside` that takes it (the panel's root,
    /// named after the page), before a part of the page that holds it goes for good: a screen
    /// reader then says where the user is, not the name of whatever control came next.
    static void enterPage(QWidget* inside);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit AppKeyboard(QObject* parent);

    bool pressFocusedButton(QObject* watched, QEvent* event);
    /// A menu that shows after a key press: its first item becomes the current one.
    void openOnFirstItem(QObject* watched);
    /// A window over another shows, or hides: the control below that had the keyboard is kept,
    /// and given it back.
    void windowShown(QWidget* window);
    void windowHidden(QWidget* window);
    void focusChanged(QWidget* old, QWidget* now);
    /// Before the widget that holds the keyboard's control is hidden: the keyboard goes back where
    /// a question was asked from, or is let go and placed once the view settled, so that Qt's own
    /// move along the Tab chain does not happen.
    void leaving(QWidget* going);
    void moveNearest(QWidget* window, const QRect& from, const QWidget* going);

    /// The question the keyboard was moved into, and where it was before.
    QPointer<QWidget> questionSafe_;
    QPointer<QWidget> questionOpener_;
    /// A control that went while it had the keyboard: its window, its place and the widget that
    /// went (it or a box around it).
    QPointer<QWidget> pendingWindow_;
    QRect pendingRect_;
    QPointer<QWidget> pendingGoing_;
    /// The control that last took the keyboard, its window and its place there.
    QPointer<QWidget> last_;
    QPointer<QWidget> lastWindow_;
    QRect lastRect_;
    /// Whether the last press of the user was a key's (not a mouse button's).
    bool byKey_ = false;
    /// The windows open over another, each with the control below that had the keyboard.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> openers_;
};

}  // namespace corvane
