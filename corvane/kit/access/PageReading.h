#pragma once

#include <QString>

class QWidget;

namespace corvane::pagereading {

/// A control that chooses the page shown (a tab list) was used by keys: `part`, the part of
/// `control` the keyboard is on (the chosen tab), is described by what `page` shows in text (the
/// name of each static text that shows under it, a figure with its title, a caption, a line, in
/// the order of the tree, each ending with a full stop) until the keyboard leaves `control`, so
/// that the tab is heard with the figures its page shows as it opens, and a later visit hears the
/// tab alone. Nothing while `control` has not the keyboard. Call it before the control tells that
/// the keyboard is on `part`.
void tellPage(QWidget* control, QWidget* part, QWidget* page);

/// What `page` shows in text, as `tellPage` describes a part by it: the name of each static text
/// that shows under it, in the order of the tree, each ending with a full stop, each once.
QString pageReading(QWidget* page);

}  // namespace corvane::pagereading
