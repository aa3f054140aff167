#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace corvane {

/// When the control with the keyboard goes away (hidden, disabled, or on a page that goes), the
/// keyboard moves to the nearest control of its window that stays and takes Tab, never to a
/// destructive one (`AppKeyboard::markDestructive`); with none, to the nearest page around the
/// control that takes focus. A view that places the keyboard itself afterwards keeps its choice.
/// Installed on the application by `access::install`.
class KeyboardOutlives final : public QObject {
    Q_OBJECT

public:
    explicit KeyboardOutlives(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void focusChanged(QWidget* old, QWidget* now);
    /// Before the widget that holds the keyboard's control is hidden: the keyboard is let go and
    /// placed once the view settled, so that Qt's own move along the Tab chain does not happen.
    void leaving(QWidget* going);
    void moveNearest(QWidget* window, const QRect& from, const QWidget* going);

    /// A control that went while it had the keyboard: its window, its place and the widget that
    /// went (it or a box around it).
    QPointer<QWidget> pendingWindow_;
    QRect pendingRect_;
    QPointer<QWidget> pendingGoing_;
    /// The control that last took the keyboard, its window and its place there.
    QPointer<QWidget> last_;
    QPointer<QWidget> lastWindow_;
    QRect lastRect_;
};

}  // namespace corvane
