#pragma once

namespace corvane::fieldaccess {

/// Exports every line edit of the application as Qt does, but for the runs of its text's
/// attributes: Qt gives an empty run at each character of a line edit, where assistive technology
/// expects the run that holds the character (the whole text: a line edit has one look). Orca
/// splits what it reads by those runs and so lost a field's last character ("Stagin" for
/// "Staging"). Installed once, before any window shows; later calls do nothing.
void install();

}  // namespace corvane::fieldaccess
