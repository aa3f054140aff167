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
/// that follow belong to a field the screen reader has announced. The focus is told once: a second
/// telling on the same field, before the screen reader has taken in the first, would have Orca drop
/// the first as a duplicate and hear the caret first again. When the keyboard comes back to the
/// field it never left (a popup such as the field's context menu closes, after "Select All", say),
/// Qt tells nothing, so the focus is told here before the field handles it. So it is for any
/// control the keyboard comes back to from a popup (a button whose menu closes by Escape): the
/// screen reader was on the menu's item, and would otherwise hear nothing.
class FocusBeforeCaret final : public QObject {
    Q_OBJECT

public:
    /// Watches the focus of the whole application from now on. Once is enough; later calls do
    /// nothing. Needs a QApplication.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusBeforeCaret(QObject* parent);

    /// The widget Qt last reported the keyboard moving to.
    QPointer<QWidget> told_;
    /// The field whose held-back focus is being handed to it now.
    QPointer<QWidget> handing_;
};

}  // namespace corvane
