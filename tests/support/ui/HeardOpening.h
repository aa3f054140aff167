#pragma once

// What a screen reader reads of a page: as the keyboard enters the pane that shows it, where the
// keyboard lands, at each Tab stop and in the answers that show, line by line as it is heard.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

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

/// The words an element offers a screen reader: its name, description and value, and its text
/// where it has one.
inline QStringList accessibleWords(QAccessibleInterface* face) {
    QStringList words;
    if (face == nullptr) {
        return words;
    }
    for (QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value}) {
        const QString text = face->text(kind);
        if (!text.isEmpty()) {
            words << text;
        }
    }
    if (QAccessibleTextInterface* text = face->textInterface(); text != nullptr) {
        const QString all = text->text(0, text->characterCount());
        if (!all.isEmpty()) {
            words << all;
        }
    }
    return words;
}

namespace heardlines {

/// The name of every static text under `face` that shows, as a page's reading says each: a
/// sentence, a full stop added where it ends in none.
inline void staticTexts(QAccessibleInterface* face, QStringList& out) {
    if (face == nullptr || face->state().invisible) {
        return;
    }
    if (face->role() == QAccessible::StaticText) {
        const QString name = face->text(QAccessible::Name).simplified();
        static const QString ends = QStringLiteral(".!?:\u2026");
        if (!name.isEmpty()) {
            out << (ends.contains(name.back()) ? name : name + QLatin1Char('.'));
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        staticTexts(face->child(i), out);
    }
}

}  // namespace heardlines

/// The lines of `window`'s static texts that show, as a page's reading says them, the longest
/// first: a line that begins with another line's words is that longer line.
inline QStringList readingLinesOf(QWidget& window) {
    QStringList texts;
    heardlines::staticTexts(QAccessible::queryAccessibleInterface(&window), texts);
    texts.removeDuplicates();
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return texts;
}

/// The lines a text told of an element is heard as: where it is a page's reading (lines of the
/// window's static texts `texts`, one after another, as a tab chosen by keys or a settings row
/// is described), each of those lines; otherwise the text whole. A figure is titled only inside
/// its own line, never by the rest of the page read with it.
inline QStringList heardLines(const QString& told, const QStringList& texts) {
    const QString text = told.simplified();
    QStringList lines;
    qsizetype at = 0;
    while (at < text.size()) {
        const QString rest = text.mid(at);
        const auto line = std::find_if(texts.begin(), texts.end(), [&](const QString& one) {
            return rest.startsWith(one) &&
                   (rest.size() == one.size() || rest.at(one.size()) == QLatin1Char(' '));
        });
        if (line == texts.end()) {
            return {told};
        }
        lines << *line;
        at += line->size() + 1;
    }
    return lines.isEmpty() ? QStringList{told} : lines;
}

/// The words of an element as they are heard, each a line of its own (`heardLines`).
inline QStringList heardWords(QAccessibleInterface* face, const QStringList& texts) {
    QStringList lines;
    for (const QString& words : accessibleWords(face)) {
        lines << heardLines(words, texts);
    }
    return lines;
}

/// What a screen reader says as the keyboard lands where it is in `window`: the control's name,
/// description and value, then the part it is on (a tab list's chosen tab), and, where the
/// keyboard is on a pane or a window, the pane's reading as it opens (`heardOpening`), as is the
/// reading of the dialog it is in.
inline QStringList heardWhereTheKeyboardIs(QWidget& window) {
    QStringList lines;
    QWidget* focus = window.focusWidget();
    if (focus == nullptr || !focus->isVisible()) {
        focus = &window;
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focus);
    if (face == nullptr) {
        return lines;
    }
    const QStringList texts = readingLinesOf(*focus->window());
    lines << heardWords(face, texts);
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* part = face->child(i);
        if (part != nullptr && !part->state().invisible &&
            (part->state().focused || (part->role() == QAccessible::PageTab &&
                                       (part->state().selected || part->state().checked)))) {
            lines << heardWords(part, texts);
        }
    }
    const QAccessible::Role role = face->role();
    if (role == QAccessible::Pane || role == QAccessible::Dialog || role == QAccessible::Window ||
        focus->isWindow()) {
        lines << heardOpening(focus);
    } else if (QAccessibleInterface* around =
                   QAccessible::queryAccessibleInterface(focus->window());
               around != nullptr && around->role() == QAccessible::Dialog) {
        // A dialog is read as it opens, its title and lines, before the control the keyboard is on.
        lines << heardOpening(focus->window());
    }
    return lines;
}

/// What the Tab stops under `root` say as Tab reaches each: every control that shows, is enabled
/// and takes Tab, by its words.
inline QStringList heardAtTabStops(QWidget& root) {
    QStringList lines;
    const QStringList texts = readingLinesOf(*root.window());
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (widget->isVisible() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
            widget->window() == root.window()) {
            lines << heardWords(QAccessible::queryAccessibleInterface(widget), texts);
        }
    }
    return lines;
}

/// The answers under `root` that show: a screen reader spoke each as it showed.
inline QStringList heardAnswersShown(QWidget& root) {
    QStringList lines;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        if (widget->isVisible() && face != nullptr && face->role() == QAccessible::Notification) {
            lines << face->text(QAccessible::Name);
        }
    }
    return lines;
}

}  // namespace corvane::testing
