#pragma once

// The export of a control that declares what it is, a role and a state, instead of being exported
// by Qt for its class: a painted control (a row, a tab, a tile), a page's pane, a figure, an
// answer.

#include <QAccessible>

#include <optional>

class QWidget;

namespace corvane::declaredaccess {

/// What a control draws of its state, as assistive technology hears it. An absent value is a state
/// the control does not have (a row is not checkable); a present one is the state it has now.
struct DeclaredState {
    std::optional<bool> checked = std::nullopt;
    std::optional<bool> selected = std::nullopt;
    std::optional<bool> expanded = std::nullopt;
};

/// Exports a control the kit or a view paints itself (a row, a header, a tile, a segment) with the
/// role of what it does: a screen reader then hears "button", "tab", "list item"... instead of a
/// nameless filler. The name is the control's accessible name, falling back to the text a button
/// or label shows (`access::withoutMnemonics`, `access::shownText`); the description its
/// accessible description (a tip's text). Pressing it through assistive technology does what
/// Return does (a checkable check box or radio button offers it as a toggle, as Qt does); a page
/// or list that holds controls (a pane, a list, a grouping, a property page) and a line of static
/// text offer no press. Set before the control is first shown.
void setRole(QWidget* control, QAccessible::Role role);

/// Sets the role unless the control has one already: what a keyboard stop gets by default.
void setDefaultRole(QWidget* control, QAccessible::Role role);

/// The role set with `setRole`; nothing for a control that has none.
std::optional<QAccessible::Role> role(const QWidget* control);

/// Sets the state exported with the role and tells assistive technology what changed.
void setState(QWidget* control, const DeclaredState& state);

/// Gives the control the name a screen reader reads as it asks, without telling every change: a
/// control whose words follow each poll (a server row) would otherwise tell them all at once, sixty
/// rows sixty changes, and Orca drops what it would say while more than fifty events wait. A change
/// is told while the control has the keyboard, where a screen reader speaks it; a change made while
/// the keyboard was elsewhere is told as the control takes the keyboard, before Qt tells the focus,
/// so that a screen reader that kept the old name reads the new one. Also makes the control
/// exported as declared. The name stands before the control's accessible name.
void setName(QWidget* control, const QString& name);

/// The name `setName` gave the control, else its accessible name.
QString name(const QWidget* control);

/// Makes the control one element whose name speaks for everything drawn in it: its children are
/// not exported on their own (a server row, an alert row, a strip with a summary).
void combineChildren(QWidget* control);

/// Gives the interface of a control that declared its role or state (a button's menus listed after
/// its own children); nothing for any other object. Installed by `access::install`.
QAccessible::InterfaceFactory factory();

/// Hides a decorative part (a sparkline, a spacer, a button that only carries a shortcut) from
/// assistive technology: it is exported as an invisible element without name, role or children.
void hide(QWidget* control);

}  // namespace corvane::declaredaccess
