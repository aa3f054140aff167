#include "corvane/kit/access/Install.h"

#include <QAccessible>
#include <QApplication>

#include <iterator>
#include <span>

#include "corvane/kit/access/ChoiceAccessibility.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/ExportOrder.h"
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
#include "corvane/kit/access/ShownAnew.h"
#include "corvane/kit/access/StepperAccessibility.h"
#include "corvane/kit/access/TimeAccessibility.h"
#include "corvane/kit/access/WindowsOverWindows.h"

namespace corvane::access {

namespace {

/// The application's factories, the one asked first first. The first claims nothing: it notes
/// each widget an element is made of, for `ShownAnew`.
const QAccessible::InterfaceFactory askedInOrder[] = {
    &ShownAnew::noteExported,    menuaccess::factory(),   stepperaccess::factory(),
    fieldaccess::factory(),      choiceaccess::factory(), declaredaccess::factory(),
    menuaccess::buttonFactory(), inviewaccess::factory(), timeaccess::factory(),
};

static_assert(std::size(askedInOrder) <= maxFactories);

bool layerInstalled = false;

}  // namespace

void install() {
    if (layerInstalled || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    layerInstalled = true;
    // Application filters: of these, the one installed last sees an event first. A question going
    // is seen before the keyboard's move away from what goes; a focus is told again, or held
    // back, before the other filters of this layer see it. (Filters installed later, at run time,
    // such as `FollowFocus`'s and `Tip`'s, see every event before all of these.)
    new ShownAnew(qApp);
    new ReturnPresses(qApp);
    new MenuOnFirstItem(qApp);
    new WindowsOverWindows(qApp);
    new KeyboardUseKept(qApp);
    new KeyboardOutlives(qApp);
    new QuestionFocus(qApp);
    new FocusBeforeCaret(qApp);
    new FocusToldAgain(qApp);
    new menuaccess::MenuShowing(qApp);
    // Qt asks the factory installed last first. Each is put in place marked as running while it
    // runs, so that `renew` refuses inside it.
    const std::span<const QAccessible::InterfaceFactory> installed = noteInstalled(askedInOrder);
    for (auto factory = installed.rbegin(); factory != installed.rend(); ++factory) {
        QAccessible::installFactory(*factory);
    }
}

}  // namespace corvane::access
