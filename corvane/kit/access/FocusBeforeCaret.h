#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

/// Tells assistive technology that a text field took the keyboard before the field moves its caret
/// or selects its text. Qt tells of the focus only once the field has handled it, and the field
/// handles it by placing its caret (and selecting its text when tabbed into): a screen reader hears
/// the caret first, takes the field for the control it was already on and never announces it.
///
/// When the keyboard moves to a text field (a line edit, the field of a spin, time or date box, an
/// editable combo box, a text area), the field handles its focus once Qt has told of it, in the
/// next turn of the event loop (and only when it still has the keyboard): the caret and selection
/// that follow belong to a field the screen reader has announced. A key or typed text that reaches
/// the field before that turn (typed right behind the Tab) has the field handle its focus first, as
/// it would have without the hold: nothing typed lands before the focus, to be selected by it or
/// lost. The focus is told once: a second telling on the same field, before the screen reader has
/// taken in the first, would have Orca drop the first as a duplicate and hear the caret first
/// again. A field the keyboard comes back to without leaving it is `FocusToldAgain`'s. Only while
/// someone listens (`access::listening`): otherwise a field handles its focus at once, as Qt has
/// it. Installed on the application by `access::install`.
class FocusBeforeCaret final : public QObject {
    Q_OBJECT

public:
    explicit FocusBeforeCaret(QObject* parent);

    /// Whether `widget` is being handed the focus event held back from it: no new move of the
    /// keyboard, and nothing to tell.
    static bool handing(const QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Hands the field whose focus is held its focus event, if it still has the keyboard.
    void handOver();

    /// The widget Qt last reported the keyboard moving to.
    QPointer<QWidget> told_;
    /// The field whose focus event is held back, and why it took the keyboard.
    QPointer<QWidget> held_;
    Qt::FocusReason heldReason_ = Qt::OtherFocusReason;
};

}  // namespace corvane
