#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

namespace corvane {

namespace followfocus {

/// Scrolls its scroll area to each widget of the area's content that takes the keyboard's focus.
/// The area owns it.
class FocusWatch final : public QObject {
public:
    explicit FocusWatch(QScrollArea* area);

    /// The room kept between a revealed control and the edge of the view, for its focus ring.
    static constexpr int margin = 4;

    /// Shows `widget` now and again whenever the content or the view changes size, until the user
    /// presses a key or a button or turns the wheel, or it hides.
    void keepInView(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Scrolls the area just far enough to show `widget` whole (its top when it is taller than
    /// the view), with `margin` pixels around it where the area has room. Where the widget sits
    /// in a context (`showWithContext`) that fits in the view, the outermost such context shows
    /// whole instead.
    static void reveal(QScrollArea* area, QWidget* widget);
    void focusChanged(QWidget* now);
    /// The widget with the focus, when it sits in the area's content.
    QWidget* focusInside() const;

    QScrollArea* area_;
    /// The widget revealed last, looked at once more when the layouts it was placed by are done.
    QPointer<QWidget> again_;
    /// The widget that just appeared and is kept in view while the layouts settle.
    QPointer<QWidget> kept_;
    bool keptQueued_ = false;
    void revealKept();
    void stopKeeping();
};

/// Marks `widget` (a card, a section, a row of a form) as the context of the controls inside it:
/// a control that takes the keyboard shows together with it where the view has room for it.
void showWithContext(QWidget* widget);

/// Brings `widget`, which has just appeared inside an area that follows the focus (a note under a
/// link), into view: at once, and again as the layouts that make room for it settle, until the
/// user presses a key or a button or turns the wheel, or it hides. Outside such an area nothing.
void revealWhenPlaced(QWidget* widget);

}  // namespace followfocus

/// Keeps the control with the keyboard in view: whenever a widget inside `area` takes the focus
/// (Tab, Shift+Tab, the wrap from the window's last stop to its first, a shortcut, a page that
/// shows with the focus in it), the area scrolls just far enough to show it whole, and nothing
/// else. A focus taken by a mouse press scrolls nothing: the page stays under the pointer.
void followFocus(QScrollArea* area);

}  // namespace corvane
