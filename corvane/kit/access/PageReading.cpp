/*
 * Turns the static texts that show under a page into one string and sets it as the accessible
 * description of a part of a focused control. `tellPage` gets the string from `pageReading` and
 * hands it to a `PageTold`, kept as a child of the control. That object remembers the described
 * part and empties its description when the control loses focus.
 */
#include "corvane/kit/access/PageReading.h"

#include <QAccessible>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "corvane/kit/access/AccessibleName.h"

namespace corvane::pagereading {

namespace {

void collectReading(QAccessibleInterface* face, QStringList& lines) {
    // An invisible element ends the walk here, so nothing below it is read either.
    if (face == nullptr || face->state().invisible) {
        return;
    }
    if (face->role() == QAccessible::StaticText) {
        const QString name = face->text(QAccessible::Name).simplified();
        if (!name.isEmpty()) {
            lines << access::asSentence(name);
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        collectReading(face->child(i), lines);
    }
}

/// Takes back the descriptions `tellPage` gave the parts of a control once the keyboard leaves it.
class PageTold final : public QObject {
public:
    explicit PageTold(QWidget* control) : QObject(control) {
        setObjectName(QStringLiteral("pageTold"));
        control->installEventFilter(this);
    }

    void tell(QWidget* part, const QString& reading) {
        // When another part is told, the one before is emptied first, so that a tab left behind
        // does not keep the reading of its page.
        if (told_ != nullptr && told_ != part) {
            told_->setAccessibleDescription(QString());
        }
        told_ = part;
        part->setAccessibleDescription(reading);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && watched == parent() && told_ != nullptr) {
            told_->setAccessibleDescription(QString());
            told_ = nullptr;
        }
        return false;
    }

private:
    QPointer<QWidget> told_;
};

}  // namespace

void tellPage(QWidget* control, QWidget* part, QWidget* page) {
    if (control == nullptr || part == nullptr || page == nullptr || !control->hasFocus()) {
        return;
    }
    // Found again by its object name, so a second call reuses the object that knows which part is
    // described, and no second filter is installed.
    auto* told =
        control->findChild<PageTold*>(QStringLiteral("pageTold"), Qt::FindDirectChildrenOnly);
    if (told == nullptr) {
        told = new PageTold(control);
    }
    told->tell(part, pageReading(page));
}

QString pageReading(QWidget* page) {
    QStringList lines;
    collectReading(QAccessible::queryAccessibleInterface(page), lines);
    // Nothing said twice: a line shown again (a unit beside each of a page's fields) once.
    lines.removeDuplicates();
    return lines.join(QLatin1Char(' '));
}

}  // namespace corvane::pagereading
