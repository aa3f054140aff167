#include "corvane/kit/access/Announcement.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/Listening.h"

namespace corvane::announce {

namespace {

/// Set while an answer starts showing, until the event loop's next turn: its showing is heard.
constexpr const char* freshKey = "corvaneAnswerFresh";

/// Notes an answer starting to show.
class ShowWatch final : public QObject {
public:
    explicit ShowWatch(QWidget* answer) : QObject(answer) { answer->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !watched->property(freshKey).toBool()) {
            watched->setProperty(freshKey, true);
            QMetaObject::invokeMethod(
                watched, [watched] { watched->setProperty(freshKey, false); },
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
        answer->property(freshKey).toBool()) {
        return;
    }
    // A screen reader speaks a notification as it starts showing: told so again.
    QAccessibleEvent shown(answer, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void showText(QLabel* answer, const std::optional<QString>& text) {
    const bool changed = answer->text() != text.value_or(QString());
    answer->setText(text.value_or(QString()));
    answer->setVisible(text.has_value());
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
    if (!near->isVisible()) {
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
