#pragma once

namespace corvane::menuaccess {

/// Exports every menu that a button opens (a tool button's menu, a menu popped up from a button)
/// under that button, where Qt puts it under the application: a popup is a window of its own to
/// Qt, and the ancestors of a window are the application's. A screen reader says the ancestors of
/// the control the keyboard moves to that it did not share with the control before; with the menu
/// under the application, closing it by Escape made Orca read the whole page around the button
/// before the button ("node-1 panel. CPX21 … Power push button."). Under its button, the menu's
/// items share the button and everything around it, and only the button is heard. The menu and
/// its items are otherwise exported as Qt does: a popup menu of menu items (and separators), each
/// named by its text, focused while current, pressed through assistive technology as by a click.
/// Installed once, before any menu shows; later calls do nothing.
void install();

}  // namespace corvane::menuaccess
