#pragma once

// What assistive technology is told, recorded: the news a screen reader acts on (a control took
// the keyboard, a menu's item became current), in the order Qt sends it.

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <optional>
#include <vector>

namespace corvane::testing {

/// While one lives, accessibility is on and every event Qt sends to assistive technology is
/// recorded. One at a time; a text field taking the keyboard ends the recording (the application
/// puts its own handler in front then).
class ToldEvents {
public:
    /// One event: the object it is about, its type, the child it names (-1: the object itself)
    /// and the name of what it names, as it was when told.
    struct Told {
        QPointer<QObject> object;
        QAccessible::Event type = QAccessible::InvalidEvent;
        int child = -1;
        QString name;
    };

    ToldEvents() : wasActive_(QAccessible::isActive()) {
        recording() = this;
        QAccessible::setActive(true);
        previous_ = QAccessible::installUpdateHandler(&ToldEvents::record);
    }
    ~ToldEvents() {
        QAccessible::installUpdateHandler(previous_);
        QAccessible::setActive(wasActive_);
        recording() = nullptr;
    }
    ToldEvents(const ToldEvents&) = delete;
    ToldEvents& operator=(const ToldEvents&) = delete;

    const std::vector<Told>& told() const { return told_; }

    /// The last news of the keyboard's place: the focus event told last, if any.
    std::optional<Told> lastFocus() const {
        for (auto at = told_.rbegin(); at != told_.rend(); ++at) {
            if (at->type == QAccessible::Focus) {
                return *at;
            }
        }
        return std::nullopt;
    }

private:
    static ToldEvents*& recording() {
        static ToldEvents* current = nullptr;
        return current;
    }
    static void record(QAccessibleEvent* event) {
        ToldEvents* self = recording();
        if (self == nullptr) {
            return;
        }
        Told told;
        told.object = event->object();
        told.type = event->type();
        told.child = event->child();
        if (QAccessibleInterface* face = event->accessibleInterface(); face != nullptr) {
            told.name = face->text(QAccessible::Name);
        }
        self->told_.push_back(told);
    }

    bool wasActive_;
    QAccessible::UpdateHandler previous_ = nullptr;
    std::vector<Told> told_;
};

}  // namespace corvane::testing
