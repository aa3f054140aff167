#pragma once

#include <QObject>

namespace corvane {

/// Tells assistive technology that a text field took the keyboard before the field moves its caret
/// or selects its text. Qt tells of the focus only once the field has handled it, and the field
/// handles it by placing its caret (and selecting its text when tabbed into): a screen reader hears
/// the caret first, takes the field for the control it was already on and never announces it.
///
/// As the focus reaches a text field (a line edit, the field of a spin, time or date box, an
/// editable combo box, a text area), before the field's own handling, the focus is told: the
/// caret and selection that follow belong to a field the screen reader has announced. Qt's own
/// focus event comes after, on the same element, and is heard as no change. Nothing is held back
/// or dropped, and events reach Qt's bridge as Qt sends them: a selection made from the field's
/// context menu ("Select All"), whose focus comes back without Qt telling it, is told as well.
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
};

}  // namespace corvane
