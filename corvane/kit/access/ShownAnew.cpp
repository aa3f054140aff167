#include "corvane/kit/access/ShownAnew.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "corvane/kit/access/ExportOrder.h"
#include "corvane/kit/access/Listening.h"

namespace corvane {

namespace {

ShownAnew* living = nullptr;

}  // namespace

ShownAnew::ShownAnew(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("shownAnew"));
    living = this;
    qApp->installEventFilter(this);
}

ShownAnew::~ShownAnew() {
    if (living == this) {
        living = nullptr;
    }
}

QAccessibleInterface* ShownAnew::noteExported(const QString&, QObject* object) {
    // Asked once for each class of the object, its own first, until a factory makes its element.
    if (living == nullptr || object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto& noted = living->exported_;
    auto entry = noted.find(object);
    if (entry != noted.end() && entry.value() == object) {
        return nullptr;
    }
    noted.insert(object, QPointer<QObject>(object));
    if (noted.size() >= living->pruneAt_) {
        noted.removeIf([](const auto& each) { return each.value().isNull(); });
        living->pruneAt_ = std::max<qsizetype>(1024, 2 * noted.size());
    }
    return nullptr;
}

bool ShownAnew::exported(QWidget* widget) {
    const auto entry = exported_.constFind(widget);
    // A null is a widget gone whose address this one has since.
    return entry != exported_.constEnd() && entry.value() == widget;
}

void ShownAnew::collectExported(QWidget* widget, QList<QWidget*>& into) {
    if (exported(widget)) {
        into << widget;
    }
    for (QObject* child : widget->children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow()) {
            collectExported(static_cast<QWidget*>(child), into);
        }
    }
}

bool ShownAnew::eventFilter(QObject* watched, QEvent* event) {
    // Sent to a widget its own show made visible to its parent, once Qt has shown it.
    if (event->type() != QEvent::ShowToParent || !watched->isWidgetType() || !access::listening() ||
        access::factoryRunning()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) {
        return false;
    }
    // The next question makes a new element of it and of each part it holds in its window (a
    // screen reader may keep the parts it found under the old one), whose states are read as they
    // are now. Parts whose elements were never made have nothing to renew.
    QList<QWidget*> shown;
    collectExported(widget, shown);
    for (QWidget* part : shown) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(part);
        // An answer keeps its element: Qt has just told that it shows, and the screen reader
        // speaks it as it reads that event, asking the element the event names.
        if (element != nullptr && element->role() != QAccessible::Notification) {
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(element));
            exported_.remove(part);
        }
    }
    return false;
}

}  // namespace corvane
