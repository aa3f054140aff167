#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

/// Tells assistive technology of the focus of a control the keyboard comes back to without having
/// left it: a popup closes (a field's context menu after "Select All", a button's menu closed by
/// Escape). Qt tells nothing of it, and a screen reader that was on the popup's item would hear
/// nothing. Menus tell of their items themselves. Only while someone listens
/// (`access::listening`). Installed on the application by `access::install`. It and
/// `FocusBeforeCaret` never act on the same focus event (this one acts when the keyboard was
/// already on the control, that one only when it moves there; a focus `FocusBeforeCaret` hands
/// back later is left alone), so their order does not matter.
class FocusToldAgain final : public QObject {
    Q_OBJECT

public:
    explicit FocusToldAgain(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The widget Qt last reported the keyboard moving to.
    QPointer<QWidget> told_;
};

}  // namespace corvane
