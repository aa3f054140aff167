#pragma once

// Hears each telling of an answer, as a screen reader is told it: where `heardAnswer` reads the
// words an answer shows now, this counts every time the words are told, so that an answer given
// twice in the same words (a second refusal alike the first) is heard twice, and one that is not
// told again is heard once.

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cassert>

namespace corvane::testing {

/// While it lives, notes the words of every answer (a widget exported with the role of a
/// notification, `announce::markAnswer`) that Qt tells assistive technology is showing: as it
/// starts showing, and each time it is told again (`announce::tell`). It listens to Qt's
/// accessibility events through an update handler, handing each on to the handler before it.
/// Qt tells nothing while no screen reader listens (`QAccessible::isActive()` false, as on the
/// offscreen platform): such a test runs on a display with an accessibility bus, as the process
/// inside a `ScreenReaderBusFixture` does, and `listening()` says whether Qt tells at all. One at
/// a time, main thread only.
class AnswersTold {
public:
    AnswersTold() {
        assert(current() == nullptr);
        current() = this;
        before_ = QAccessible::installUpdateHandler(&AnswersTold::hear);
    }
    ~AnswersTold() {
        QAccessible::installUpdateHandler(before_);
        current() = nullptr;
    }
    AnswersTold(const AnswersTold&) = delete;
    AnswersTold& operator=(const AnswersTold&) = delete;

    /// Whether Qt tells assistive technology anything in this process.
    static bool listening() { return QAccessible::isActive(); }

    /// The words of each answer told so far, in the order told.
    const QStringList& told() const { return told_; }
    /// How many times `words` were told.
    qsizetype times(const QString& words) const { return told_.count(words); }
    /// How many times the answer `answer` was told, whatever its words.
    int timesOf(const QWidget* answer) const {
        int count = 0;
        for (const QPointer<QObject>& of : from_) {
            count += of == answer ? 1 : 0;
        }
        return count;
    }

private:
    static AnswersTold*& current() {
        static AnswersTold* listener = nullptr;
        return listener;
    }

    static void hear(QAccessibleEvent* event) {
        AnswersTold* self = current();
        if (self != nullptr && event->type() == QAccessible::ObjectShow) {
            QAccessibleInterface* face = event->accessibleInterface();
            if (face != nullptr && face->role() == QAccessible::Notification) {
                self->told_ << face->text(QAccessible::Name);
                self->from_ << QPointer<QObject>(event->object());
            }
        }
        if (self != nullptr && self->before_ != nullptr) {
            self->before_(event);
        }
    }

    QAccessible::UpdateHandler before_ = nullptr;
    QStringList told_;
    QList<QPointer<QObject>> from_;
};

}  // namespace corvane::testing
