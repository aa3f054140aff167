#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/HeardValue.h"

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/HeardValue.h"

namespace corvane::figureaccess {

namespace {

constexpr const char* figureKey = "corvaneFigure";
constexpr const char* listKey = "corvaneFigureList";
constexpr const char* wordsKey = "corvaneFigureWords";

/// The parts whose words a figure is heard by, when they are not the figure itself.
class FigureParts final : public QObject {
public:
    FigureParts(QWidget* figure, const QList<QWidget*>& parts) : QObject(figure) {
        setObjectName(QStringLiteral("figureParts"));
        for (QWidget* part : parts) {
            parts_ << part;
        }
    }
    QList<QPointer<QWidget>> parts_;
};

/// `widget` shows whenever `holder` does: neither it nor a widget between them was hidden. A
/// widget added to one that shows is shown by its layout a moment later; it counts already.
bool shownWithin(const QWidget* widget, const QWidget* holder) {
    for (const QWidget* up = widget; up != nullptr && up != holder; up = up->parentWidget()) {
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            return false;
        }
    }
    return true;
}

/// A label inside another label is a part of how that one draws (the selectable copy of an
/// elided label): the outer label's text is the whole.
bool insideLabel(const QWidget* label, const QWidget* part) {
    for (const QWidget* up = label->parentWidget(); up != nullptr && up != part;
         up = up->parentWidget()) {
        if (qobject_cast<const QLabel*>(up) != nullptr) {
            return true;
        }
    }
    return false;
}

/// The texts of the labels of `part` that show: the part itself when it is a label, else the
/// labels inside it, in the order they were made.
void wordsOfPart(QWidget* part, QStringList& words) {
    if (const QVariant own = part->property(wordsKey); own.isValid()) {
        if (const QString text = own.toString().simplified(); !text.isEmpty()) {
            words << text;
        }
        return;
    }
    QList<QLabel*> labels;
    if (auto* label = qobject_cast<QLabel*>(part)) {
        labels << label;
    } else {
        labels = part->findChildren<QLabel*>();
    }
    for (QLabel* label : labels) {
        if (label != part && (!shownWithin(label, part) || insideLabel(label, part))) {
            continue;
        }
        const QString text = access::shownText(label).simplified();
        if (!text.isEmpty()) {
            words << access::heardValue(text);
        }
    }
}

/// The nearest widget that holds both `figure` and `part`.
QWidget* holderOf(QWidget* figure, const QWidget* part) {
    QWidget* holder = figure;
    while (holder->parentWidget() != nullptr && !holder->isAncestorOf(part)) {
        holder = holder->parentWidget();
    }
    return holder;
}

QString wordsOf(QWidget* figure) {
    QStringList words;
    const auto* parts =
        figure->findChild<FigureParts*>(QStringLiteral("figureParts"), Qt::FindDirectChildrenOnly);
    if (parts == nullptr) {
        wordsOfPart(figure, words);
        return words.join(QStringLiteral(", "));
    }
    for (const QPointer<QWidget>& part : parts->parts_) {
        // The figure itself counts while it is hidden, so that it is named as it shows again;
        // another part while it shows beside it.
        if (part != nullptr && (part == figure || shownWithin(part, holderOf(figure, part)))) {
            wordsOfPart(part, words);
        }
    }
    return words.join(QStringLiteral(", "));
}

void updateList(QWidget* list) {
    QStringList lines;
    if (const auto* headings = list->findChild<FigureParts*>(QStringLiteral("figureParts"),
                                                             Qt::FindDirectChildrenOnly)) {
        for (const QPointer<QWidget>& heading : headings->parts_) {
            if (heading != nullptr && shownWithin(heading, heading->parentWidget())) {
                QStringList words;
                wordsOfPart(heading, words);
                if (!words.isEmpty()) {
                    lines << access::asSentence(words.join(QStringLiteral(", ")));
                }
            }
        }
    }
    for (QWidget* figure : list->findChildren<QWidget*>()) {
        if (figure->property(figureKey).toBool() && shownWithin(figure, list) &&
            !figure->accessibleName().isEmpty()) {
            lines << access::asSentence(figure->accessibleName());
        }
    }
    access::setNameIfChanged(list, lines.join(QLatin1Char(' ')));
}

}  // namespace

void exportFigure(QWidget* figure) {
    figure->setProperty(figureKey, true);
    declaredaccess::setDefaultRole(figure, QAccessible::StaticText);
    declaredaccess::combineChildren(figure);
    update(figure);
}

void exportFigure(QWidget* figure, const QList<QWidget*>& parts) {
    new FigureParts(figure, parts);
    for (QWidget* part : parts) {
        if (part != figure && !figure->isAncestorOf(part)) {
            declaredaccess::hide(part);
        }
    }
    exportFigure(figure);
}

void exportFigureList(QWidget* list, const QList<QWidget*>& headings) {
    delete list->findChild<FigureParts*>(QStringLiteral("figureParts"), Qt::FindDirectChildrenOnly);
    if (!headings.isEmpty()) {
        new FigureParts(list, headings);
        for (QWidget* heading : headings) {
            declaredaccess::hide(heading);
        }
    }
    list->setProperty(listKey, true);
    declaredaccess::setRole(list, QAccessible::StaticText);
    declaredaccess::combineChildren(list);
    updateList(list);
}

void setWords(QWidget* part, const QString& words) {
    part->setProperty(wordsKey, words);
}

void exportLines(QWidget* card, const QList<QStringList>& lines) {
    if (declaredaccess::role(card) != QAccessible::StaticText) {
        declaredaccess::setRole(card, QAccessible::StaticText);
        declaredaccess::combineChildren(card);
    }
    QStringList sentences;
    for (const QStringList& line : lines) {
        QStringList words;
        for (const QString& word : line) {
            if (const QString text = word.simplified(); !text.isEmpty()) {
                words << access::heardValue(text);
            }
        }
        if (!words.isEmpty()) {
            sentences << access::asSentence(words.join(QStringLiteral(", ")));
        }
    }
    access::setNameIfChanged(card, sentences.join(QLatin1Char(' ')));
}

void update(QWidget* figure) {
    if (figure->property(listKey).toBool()) {
        updateList(figure);
        return;
    }
    access::setNameIfChanged(figure, wordsOf(figure));
    for (QWidget* up = figure->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (up->property(listKey).toBool()) {
            updateList(up);
            break;
        }
    }
}

}  // namespace corvane::figureaccess
