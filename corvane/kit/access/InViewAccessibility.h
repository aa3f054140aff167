#pragma once

#include <QAccessible>

class QLabel;
class QObject;
class QString;
class QAccessibleInterface;
class QWidget;

namespace corvane::inviewaccess {

/// Exports a plain-text label as showing only while part of it lies in the view of the scroll areas
/// around it. Qt tells a label that scrolled out of view as showing: a screen reader that reads a
/// page's loose lines as the page opens (Orca does) then reads lines far below the part in view,
/// such as an empty project's line under a long list, as if they were on screen. Its name is its
/// accessible name, else the text it shows (`access::shownText`); its role static text. A label
/// that is also an answer (`announce::markAnswer`) is exported as an answer, out of view as here.
/// Set before the label is first shown.
void exportInViewOnly(QLabel* label);

/// Whether `widget` was exported as shown only in view and lies out of it now.
bool outOfView(const QWidget* widget);

/// Gives the interface of a label exported as shown only in view; nothing for any other object.
/// Installed by `access::install`.
QAccessible::InterfaceFactory factory();

}  // namespace corvane::inviewaccess
