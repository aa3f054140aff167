#include "corvane/kit/access/Install.h"

#include <QAccessible>
#include <QApplication>

#include <typeinfo>

#include "corvane/kit/access/ChoiceAccessibility.h"
#include "corvane/kit/access/FieldAccessibility.h"
#include "corvane/kit/access/FocusBeforeCaret.h"
#include "corvane/kit/access/FocusToldAgain.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/kit/access/KeyboardOutlives.h"
#include "corvane/kit/access/KeyboardUseKept.h"
#include "corvane/kit/access/MenuAccessibility.h"
#include "corvane/kit/access/MenuOnFirstItem.h"
#include "corvane/kit/access/QuestionFocus.h"
#include "corvane/kit/access/ReturnPresses.h"
#include "corvane/kit/access/StepperAccessibility.h"
#include "corvane/kit/access/StopAccessibility.h"
#include "corvane/kit/access/TimeAccessibility.h"
#include "corvane/kit/access/WindowsOverWindows.h"

namespace corvane::access {

namespace {

/// The application's factories, the one asked first first.
const QAccessible::InterfaceFactory askedInOrder[] = {
    menuaccess::factory(),   stepperaccess::factory(), fieldaccess::factory(),
    choiceaccess::factory(), stopaccess::factory(),    menuaccess::buttonFactory(),
    inviewaccess::factory(), timeaccess::factory(),
};

bool layerInstalled = false;

}  // namespace

void install() {
    if (layerInstalled || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    layerInstalled = true;
    // Application filters: the one installed last sees an event first. A question going is seen
    // before the keyboard's move away from what goes; a focus is seen, and told or held back,
    // before anything else acts on it.
    new ReturnPresses(qApp);
    new MenuOnFirstItem(qApp);
    new WindowsOverWindows(qApp);
    new KeyboardUseKept(qApp);
    new KeyboardOutlives(qApp);
    new QuestionFocus(qApp);
    new FocusBeforeCaret(qApp);
    new FocusToldAgain(qApp);
    new menuaccess::MenuShowing(qApp);
    // Qt asks the factory installed last first.
    for (auto factory = std::rbegin(askedInOrder); factory != std::rend(askedInOrder); ++factory) {
        QAccessible::installFactory(*factory);
    }
}

std::span<const QAccessible::InterfaceFactory> factoriesInOrder() {
    return askedInOrder;
}

void renew(QObject* object) {
    QAccessibleInterface* winner = nullptr;
    const QString key = QString::fromLatin1(object->metaObject()->className());
    for (QAccessible::InterfaceFactory factory : askedInOrder) {
        winner = factory(key, object);
        if (winner != nullptr) {
            break;
        }
    }
    if (winner == nullptr) {
        return;
    }
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(object);
    if (existing != nullptr && typeid(*existing) != typeid(*winner)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
    delete dynamic_cast<Exported*>(winner);
}

}  // namespace corvane::access
