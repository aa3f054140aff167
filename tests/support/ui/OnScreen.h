#pragma once

// Where a screen reader finds a window's words on screen. Orca's flat review builds its lines from
// the elements that show and whose place on screen lies in their window, and a pointer finds an
// element by its place: an element that carries words and shows, but has no place in its window,
// is heard as a page opens yet reached by neither.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace corvane::testing {

namespace onscreen {

/// The words an element carries: its name, its description, or its text where it has one.
inline QString wordsOf(QAccessibleInterface* face) {
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description}) {
        if (const QString text = face->text(kind).simplified(); !text.isEmpty()) {
            return text;
        }
    }
    if (QAccessibleTextInterface* text = face->textInterface(); text != nullptr) {
        return text->text(0, text->characterCount()).simplified();
    }
    return {};
}

/// The part of `widget` in view, on screen: none while a scroll area around it shows another part
/// of its content, or while it is hidden.
inline QRect inView(const QWidget& widget) {
    if (!widget.isVisible()) {
        return {};
    }
    const QRect part = widget.visibleRegion().boundingRect();
    return part.isEmpty() ? QRect() : part.translated(widget.mapToGlobal(QPoint(0, 0)));
}

/// What an element is, for a fault's words: its role, its widget's class and object name, and
/// the start of its words.
inline QString described(QAccessibleInterface* face, const QString& words) {
    QString what = QString::fromLatin1(
        face->object() != nullptr ? face->object()->metaObject()->className() : "(no object)");
    what.remove(QStringLiteral("corvane::"));
    if (face->object() != nullptr && !face->object()->objectName().isEmpty()) {
        what += QLatin1Char('.') + face->object()->objectName();
    }
    return QStringLiteral("%1 (role %2) \"%3\"")
        .arg(what)
        .arg(static_cast<int>(face->role()))
        .arg(words.left(60));
}

inline void walk(QAccessibleInterface* face, const QRect& window, const QRect& shown,
                 QStringList& faults) {
    if (face == nullptr) {
        return;
    }
    const QAccessible::State state = face->state();
    // Told not showing: a screen reader leaves it out with all it holds.
    if (state.invisible || state.offscreen) {
        return;
    }
    QRect inViewHere = shown;
    if (auto* widget = qobject_cast<QWidget*>(face->object())) {
        inViewHere = inView(*widget);
        if (inViewHere.isEmpty()) {
            // Scrolled out of view or covered: not on screen, rightly.
            return;
        }
    }
    const QString words = wordsOf(face);
    if (!words.isEmpty()) {
        const QRect place = face->rect();
        if (place.isEmpty()) {
            faults << QStringLiteral("%1: shows, but has no place on screen")
                          .arg(described(face, words));
        } else if (!place.intersects(window)) {
            faults << QStringLiteral("%1: its place (%2, %3, %4×%5) lies outside its window")
                          .arg(described(face, words))
                          .arg(place.x())
                          .arg(place.y())
                          .arg(place.width())
                          .arg(place.height());
        } else if (!place.intersects(inViewHere)) {
            // Inside its window, but away from the part of its widget (or of the widget around
            // it) that is in view: scrolled away within it, or placed where it is not drawn.
            if (qobject_cast<QWidget*>(face->object()) != nullptr) {
                faults << QStringLiteral("%1: its place lies away from where it is drawn")
                              .arg(described(face, words));
            }
            return;
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        walk(face->child(i), window, inViewHere, faults);
    }
}

}  // namespace onscreen

/// The elements of `root` and under it that carry words (a name, a description, a text) and show,
/// yet have no place on screen inside their window: a rectangle with room in it that meets the
/// window's and, for an element of a widget, the part of that widget in view. Each fault is one
/// sentence naming the element. Elements told invisible or off screen are left out with what they
/// hold, as a screen reader leaves them, and so are widgets scrolled out of view (nothing of them
/// in view of the scroll areas around them); an element that is no widget (a list's item) lying
/// outside the part in view of the widget around it is taken as scrolled away. `root` shows in
/// its window; nothing is said of a root that does not show.
inline QStringList offScreenWords(QWidget& root) {
    QStringList faults;
    if (!root.isVisible()) {
        return faults;
    }
    QWidget* window = root.window();
    const QRect windowPlace(window->mapToGlobal(QPoint(0, 0)), window->size());
    onscreen::walk(QAccessible::queryAccessibleInterface(&root), windowPlace,
                   onscreen::inView(root), faults);
    return faults;
}

}  // namespace corvane::testing
