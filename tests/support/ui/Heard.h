#pragma once

// What a screen reader hears of a widget through Qt's accessibility interface: its name, its role
// and the states a person acts on, and the whole accessible tree of a page as indented lines.

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <ostream>

namespace corvane::testing {

/// A role as a screen reader says it; the enum's number for roles no page uses.
inline QString roleWord(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
            return QStringLiteral("button");
        case QAccessible::CheckBox:
            return QStringLiteral("check box");
        case QAccessible::RadioButton:
            return QStringLiteral("radio button");
        case QAccessible::ComboBox:
            return QStringLiteral("combo box");
        case QAccessible::EditableText:
            return QStringLiteral("text field");
        case QAccessible::Link:
            return QStringLiteral("link");
        case QAccessible::PageTab:
            return QStringLiteral("tab");
        case QAccessible::PageTabList:
            return QStringLiteral("tab list");
        case QAccessible::ListItem:
            return QStringLiteral("list item");
        case QAccessible::SpinBox:
            return QStringLiteral("spin box");
        case QAccessible::ButtonMenu:
            return QStringLiteral("menu button");
        case QAccessible::ButtonDropDown:
            return QStringLiteral("drop-down button");
        case QAccessible::StaticText:
            return QStringLiteral("text");
        case QAccessible::Graphic:
            return QStringLiteral("image");
        case QAccessible::List:
            return QStringLiteral("list");
        case QAccessible::Pane:
            return QStringLiteral("panel");
        case QAccessible::Dialog:
            return QStringLiteral("dialog");
        case QAccessible::Client:
            return QStringLiteral("filler");
        case QAccessible::PopupMenu:
            return QStringLiteral("menu");
        case QAccessible::MenuItem:
            return QStringLiteral("menu item");
        case QAccessible::NoRole:
            return QStringLiteral("none");
        default:
            return QStringLiteral("role %1").arg(static_cast<int>(role));
    }
}

/// The states a person acts on, in a fixed order, joined by blanks: "checked", "unchecked",
/// "selected", "expanded", "collapsed", "disabled"; a tab or other selectable part that is not
/// selected says nothing.
inline QString stateWords(const QAccessible::State& state) {
    QStringList words;
    if (state.checkable) {
        words << (state.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    }
    if (state.selected) {
        words << QStringLiteral("selected");
    }
    if (state.expandable) {
        words << (state.expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    }
    if (state.disabled) {
        words << QStringLiteral("disabled");
    }
    return words.join(QLatin1Char(' '));
}

/// One control as heard: name, role and states.
struct Heard {
    QString name;
    QString role;
    QString states;

    friend bool operator==(const Heard&, const Heard&) = default;
    friend void PrintTo(const Heard& heard, std::ostream* out) {
        *out << '"' << heard.name.toStdString() << "\" " << heard.role.toStdString();
        if (!heard.states.isEmpty()) {
            *out << " [" << heard.states.toStdString() << ']';
        }
    }
};

inline Heard heard(QAccessibleInterface* face) {
    if (face == nullptr) {
        return {QStringLiteral("(no interface)"), {}, {}};
    }
    return {face->text(QAccessible::Name), roleWord(face->role()), stateWords(face->state())};
}

inline Heard heard(QWidget* widget) {
    return heard(QAccessible::queryAccessibleInterface(widget));
}

/// The named panes around `widget` within its window, innermost first: what a screen reader says
/// of where the user is as the keyboard comes into them from elsewhere.
inline QStringList heardPanesAround(QWidget* widget) {
    QStringList names;
    for (QWidget* up = widget != nullptr ? widget->parentWidget() : nullptr; up != nullptr;
         up = up->isWindow() ? nullptr : up->parentWidget()) {
        const Heard pane = heard(up);
        if (pane.role == QStringLiteral("panel") && !pane.name.isEmpty()) {
            names << pane.name;
        }
    }
    return names;
}

/// The description a screen reader reads after the name (a tip's text).
inline QString heardDescription(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face != nullptr ? face->text(QAccessible::Description) : QString();
}

/// What a screen reader says of `answer` as it starts showing: its words, when it shows and is
/// exported as a notification (which a screen reader speaks as it shows, wherever the keyboard
/// is); else what keeps it unheard. It reads what the answer shows now, not how often it was told:
/// an answer given again in the same words is heard again only if it is told again, which
/// `AnswersTold` (support/ui/AnswersTold.h) counts.
inline QString heardAnswer(QWidget* answer) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(answer);
    if (face == nullptr || face->role() != QAccessible::Notification) {
        return QStringLiteral("(not told: %1)")
            .arg(face != nullptr ? roleWord(face->role()) : QStringLiteral("no element"));
    }
    if (!answer->isVisible()) {
        return QStringLiteral("(not shown)");
    }
    return face->text(QAccessible::Name);
}

/// What a screen reader last heard of the words `near` had told once more as an answer
/// (`announce::echo`): the words while they show, else why nothing is heard.
inline QString heardEcho(QWidget* near) {
    QWidget* echo =
        near->findChild<QWidget*>(QStringLiteral("answerEcho"), Qt::FindDirectChildrenOnly);
    return echo != nullptr ? heardAnswer(echo) : QStringLiteral("(nothing told)");
}

/// The tree under `face` as a screen reader walks it, one element a line, indented by depth;
/// elements that are invisible (hidden parts, widgets not shown) are left out with their children.
inline void heardTree(QAccessibleInterface* face, QStringList& lines, int depth = 0) {
    if (face == nullptr || face->state().invisible) {
        return;
    }
    Heard one = heard(face);
    QString line = QString(depth * 2, QLatin1Char(' ')) + one.role;
    if (!one.name.isEmpty()) {
        line += QStringLiteral(" \"") + one.name + QLatin1Char('"');
    }
    if (!one.states.isEmpty()) {
        line += QStringLiteral(" [") + one.states + QLatin1Char(']');
    }
    const QString description = face->text(QAccessible::Description);
    if (!description.isEmpty()) {
        line += QStringLiteral(" (") + description + QLatin1Char(')');
    }
    lines << line;
    for (int i = 0; i < face->childCount(); ++i) {
        heardTree(face->child(i), lines, depth + 1);
    }
}

inline QStringList heardTree(QWidget* widget) {
    QStringList lines;
    heardTree(QAccessible::queryAccessibleInterface(widget), lines);
    return lines;
}

/// The loose lines a screen reader reads of a page as the page opens (Orca reads them after the
/// page's name): the names of the static texts under `widget` that show, in tree order. An element
/// that does not show (hidden, or told to be out of view) is left out with its children.
inline void heardLines(QAccessibleInterface* face, QStringList& lines) {
    if (face == nullptr || face->state().invisible || face->state().offscreen) {
        return;
    }
    if (face->role() == QAccessible::StaticText && !face->text(QAccessible::Name).isEmpty()) {
        lines << face->text(QAccessible::Name);
    }
    for (int i = 0; i < face->childCount(); ++i) {
        heardLines(face->child(i), lines);
    }
}

inline QStringList heardLines(QWidget* widget) {
    QStringList lines;
    heardLines(QAccessible::queryAccessibleInterface(widget), lines);
    return lines;
}

/// The elements around `to` that a screen reader says before it as the keyboard moves there from
/// `from` (Orca says the ancestors the two do not share), outermost first, each as "role" or
/// "role \"name\"".
inline QStringList heardNewAncestors(QAccessibleInterface* from, QAccessibleInterface* to) {
    QList<QAccessibleInterface*> shared;
    for (QAccessibleInterface* up = from; up != nullptr; up = up->parent()) {
        shared << up;
    }
    QStringList said;
    for (QAccessibleInterface* up = to != nullptr ? to->parent() : nullptr;
         up != nullptr && !shared.contains(up); up = up->parent()) {
        const Heard one = heard(up);
        said.prepend(one.name.isEmpty() ? one.role
                                        : one.role + QStringLiteral(" \"") + one.name + '"');
    }
    return said;
}

}  // namespace corvane::testing
