#pragma once

#include <QAccessible>

#include <span>

namespace corvane::access {

/// Puts every piece of the application's keyboard and accessibility layer in place, in one fixed
/// order, before any window shows: the keyboard's application filters (`AppKeyboard`, then
/// `FocusBeforeCaret`, which sees the focus first), and the interfaces the application exports
/// for its controls. Qt asks the newest factory first; the factories are installed so that they
/// are asked in this order, the first that claims a widget giving its interface:
///  1. a menu a button opens (`menuaccess`),
///  2. a stepper (`stepperaccess`),
///  3. a line edit (`fieldaccess`): a line edit also given a stop's role stays a text field,
///  4. a combo box exported as a choice (`choiceaccess`): also given a stop's role, it stays a
///     choice with its label and value,
///  5. a control that declared its role or state (`stopaccess`): a label that is both an answer
///     and shown only in view is an answer, exported as not showing while out of view; a button
///     that declared a role lists its menus among its children,
///  6. a button with menus that declared nothing (`menuaccess::buttonFactory`): as Qt exports
///     it, with its menus among its children,
///  7. a label shown only while in view (`inviewaccess`).
/// Needs a QApplication; the second and later calls do nothing.
void install();

/// A base of every interface the application's factories make, so that one made only to learn
/// which kind wins can be dropped unregistered.
class Exported {
public:
    virtual ~Exported() = default;
};

/// The application's factories in the order they are asked, the first first.
std::span<const QAccessible::InterfaceFactory> factoriesInOrder();

/// After `object` was given an export: drops the interface assistive technology has for it when
/// the installed factories would now give another kind (Qt's own, made before, or a lesser
/// export's), so that the next question gets the one that wins. An interface of the winning kind
/// stays, with its identity.
void renew(QObject* object);

}  // namespace corvane::access
