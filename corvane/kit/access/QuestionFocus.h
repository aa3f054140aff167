#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

/// A question that appears inside a window (a row's "Remove?", the power question) takes the
/// keyboard to its button that changes nothing; as it goes, the keyboard goes back where it was
/// asked from. Installed on the application by `access::install`, after `KeyboardOutlives`, so
/// that it sees a question going first.
class QuestionFocus final : public QObject {
    Q_OBJECT

public:
    explicit QuestionFocus(QObject* parent);

    /// See `AppKeyboard::enterQuestion`.
    static void enter(QWidget* safe);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The question the keyboard was moved into, and where it was before.
    QPointer<QWidget> safe_;
    QPointer<QWidget> opener_;
};

}  // namespace corvane
