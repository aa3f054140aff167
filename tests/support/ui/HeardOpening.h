#pragma once

// What a screen reader reads of a page as the keyboard enters the pane that shows it.

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane::testing {

/// Orca 43's reading of a pane as the keyboard enters it (its "unrelated labels"): the name of
/// each static text under `face` that shows, stands in no relation (a label that labels a control
/// is left out) and has at least `minimumWords` words as Orca counts them (a shorter one it takes
/// for a control's label: under a pane it asks three), each name once, in the order of the tree.
inline void heardOpening(QAccessibleInterface* face, int minimumWords, QStringList& lines) {
    if (face == nullptr || face->state().invisible) {
        return;
    }
    if (face->role() == QAccessible::StaticText && face->relations().isEmpty()) {
        const QString name = face->text(QAccessible::Name).simplified();
        if (name.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() >= minimumWords &&
            !lines.contains(name)) {
            lines << name;
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        heardOpening(face->child(i), minimumWords, lines);
    }
}

inline QStringList heardOpening(QWidget* page, int minimumWords = 3) {
    QStringList lines;
    heardOpening(QAccessible::queryAccessibleInterface(page), minimumWords, lines);
    return lines;
}

}  // namespace corvane::testing
