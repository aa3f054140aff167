#include "corvane/kit/access/Announcement.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/Listening.h"

namespace corvane::announce {

namespace {

/// Set while an answer starts showing, until the event loop's next turn: its showing is heard.
constexpr const char* freshKey = "corvaneAnswerFresh";

/// The words a screen reader would speak of `answer`: its accessible name.
QString wordsOf(QWidget* answer) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(answer);
    return face != nullptr ? face->text(QAccessible::Name).simplified() : QString();
}

/// Puts off the telling that an answer starts showing to the end of the event loop's turn, and
/// then tells it only if it still shows with words. Qt tells assistive technology that a widget
/// shows at once, after its Show event, and a screen reader reads its words a moment later: an
/// answer whose words go in that turn (a page shown again, which clears what its last answer
/// said as it shows) would be spoken as a notification of nothing ("notification."). The answer's
/// Show event puts a handler in front of Qt's for the one telling that follows, which it holds
/// back; every other event goes on as before, and the handler that was there before is back
/// after that telling, or at the turn's end.
class LateShowing {
public:
    /// Holds back the telling that follows `answer`'s Show event.
    static void holdBack(QWidget* answer) {
        if (answer_ == nullptr) {
            before_ = QAccessible::installUpdateHandler(&LateShowing::handle);
        }
        answer_ = answer;
        QMetaObject::invokeMethod(
            answer, [] { restore(); }, Qt::QueuedConnection);
    }

    /// Tells that `answer` shows, at the end of the turn it started showing in: only if it still
    /// shows, with words.
    static void tellShown(QWidget* answer) {
        if (QAccessible::isActive() && answer->isVisible() && !wordsOf(answer).isEmpty()) {
            QAccessibleEvent shown(answer, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&shown);
        }
    }

private:
    static void restore() {
        if (answer_ != nullptr) {
            answer_ = nullptr;
            QAccessible::installUpdateHandler(before_);
        }
    }

    static void handle(QAccessibleEvent* event) {
        if (event->type() == QAccessible::ObjectShow && event->object() == answer_) {
            restore();
            return;
        }
        handOn(event);
    }

    /// To the handler before, or to Qt's own telling, which Qt does while no handler is set.
    static void handOn(QAccessibleEvent* event) {
        if (before_ != nullptr) {
            before_(event);
            return;
        }
        const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(installed);
    }

    static inline QPointer<QWidget> answer_;
    static inline QAccessible::UpdateHandler before_ = nullptr;
};

/// Notes an answer starting to show, which is told at the end of the turn, with its words then.
class ShowWatch final : public QObject {
public:
    explicit ShowWatch(QWidget* answer) : QObject(answer) { answer->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) {
            return false;
        }
        auto* answer = static_cast<QWidget*>(watched);
        if (QAccessible::isActive()) {
            LateShowing::holdBack(answer);
        }
        if (!answer->property(freshKey).toBool()) {
            answer->setProperty(freshKey, true);
            QMetaObject::invokeMethod(
                answer,
                [answer] {
                    answer->setProperty(freshKey, false);
                    LateShowing::tellShown(answer);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

/// Hides a note for good when a widget around it hides it (not its own hiding, nor the desktop's
/// of a minimised window): shown again with them, it would be heard again.
class PageWatch final : public QObject {
public:
    explicit PageWatch(QWidget* note) : QObject(note) {
        setObjectName(QStringLiteral("answerPageWatch"));
        note->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* note = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Hide && !event->spontaneous() && !note->isHidden()) {
            note->hide();
        }
        return false;
    }
};

bool isAnswer(const QWidget* answer) {
    return declaredaccess::role(answer) == QAccessible::Notification;
}

}  // namespace

void markAnswer(QWidget* answer) {
    if (isAnswer(answer)) {
        return;
    }
    declaredaccess::setRole(answer, QAccessible::Notification);
    new ShowWatch(answer);
}

void tell(QWidget* answer) {
    if (!access::listening() || !isAnswer(answer) || !answer->isVisible() ||
        answer->property(freshKey).toBool() || wordsOf(answer).isEmpty()) {
        return;
    }
    // A screen reader speaks a notification as it starts showing: told so again.
    QAccessibleEvent shown(answer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void showText(QLabel* answer, const std::optional<QString>& text) {
    const bool changed = answer->text() != text.value_or(QString());
    answer->setText(text.value_or(QString()));
    // Words that are blank are no answer: nothing shows.
    answer->setVisible(text.has_value() && !text->trimmed().isEmpty());
    if (changed) {
        tell(answer);
    }
}

void endWithPage(QWidget* note) {
    if (note->findChild<PageWatch*>(QStringLiteral("answerPageWatch"),
                                    Qt::FindDirectChildrenOnly) == nullptr) {
        new PageWatch(note);
    }
}

void echo(QWidget* near, const QString& words) {
    if (!near->isVisible() || words.trimmed().isEmpty()) {
        return;
    }
    const QString name = QStringLiteral("answerEcho");
    auto* echo = near->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    if (echo == nullptr) {
        echo = new QWidget(near);
        echo->setObjectName(name);
        echo->setGeometry(0, 0, 0, 0);
        echo->setFocusPolicy(Qt::NoFocus);
        echo->setAttribute(Qt::WA_TransparentForMouseEvents);
        echo->hide();
        markAnswer(echo);
        endWithPage(echo);
    }
    echo->setAccessibleName(words);
    if (echo->isHidden()) {
        echo->show();
    } else {
        tell(echo);
    }
}

}  // namespace corvane::announce
