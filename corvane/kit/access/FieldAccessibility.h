#pragma once

#include <QAccessible>

class QAccessibleInterface;
class QObject;
class QString;

namespace corvane::fieldaccess {

/// Gives the interface of a line edit: exported as Qt exports it, but for the runs of its text's
/// attributes and its placeholder. Qt gives an empty run at each character of a line edit, where
/// assistive technology expects the run that holds the character (the whole text: a line edit has
/// one look); Orca splits what it reads by those runs and so lost a field's last character
/// ("Stagin" for "Staging"). The placeholder is no part of the field's value, text or
/// description: heard there, Orca spoke it as if it were typed ("Project name text.
/// Production."), and spoke it beside a value it no longer shows. A hidden text (a password) reads
/// as the marks it shows, where Qt's own reads nothing. The field inside a spin, time or
/// date box is left to the box, as Qt leaves it. Nothing for any other object. Installed by
/// `access::install`.
QAccessible::InterfaceFactory factory();

}  // namespace corvane::fieldaccess
