#pragma once

namespace corvane::access {

/// Puts every piece of the application's keyboard and accessibility layer in place, in one fixed
/// order, before any window shows. First the application filters, each seeing every event before
/// the widget it is sent to; the one installed last sees an event first, so they see it in this
/// order: `menuaccess::MenuShowing`, `FocusToldAgain`, `FocusBeforeCaret`, `QuestionFocus`,
/// `KeyboardOutlives`, `KeyboardUseKept`, `WindowsOverWindows`, `MenuOnFirstItem`,
/// `ReturnPresses`, `ShownAnew`. Then the interfaces the application exports for its controls. Qt
/// asks the newest factory first; the factories are installed so that they are asked in this order,
/// the first that claims a widget giving its interface (`installedFactories` lists them so):
///  1. a menu a button opens (`menuaccess`),
///  2. a stepper (`stepperaccess`),
///  3. a line edit (`fieldaccess`): a line edit also given a stop's role stays a text field,
///  4. a combo box exported as a choice (`choiceaccess`): also given a stop's role, it stays a
///     choice with its label and value,
///  5. a control that declared its role or state (`declaredaccess`): a label that is both an answer
///     and shown only in view is an answer, exported as not showing while out of view; a button
///     that declared a role lists its menus among its children,
///  6. a button with menus that declared nothing (`menuaccess::buttonFactory`): as Qt exports
///     it, with its menus among its children,
///  7. a label shown only while in view (`inviewaccess`),
///  8. a time box marked by `timeaccess::exportTime`: its time of day as its value.
/// Each factory is put in place marked as running while it runs (`access::factoryRunning`), so
/// that `access::renew` refuses inside it. Needs a QApplication; the second and later calls do
/// nothing.
void install();

}  // namespace corvane::access
