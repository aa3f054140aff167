#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace corvane::figureaccess {

/// Exports a figure a page shows (a fact tile, a row of facts, a chart's header, a meter) as one
/// line of static text whose name is the words it shows, in order: its title beside its figure,
/// then a detail ("CPU, 12% now · avg 12%", "Status, Running"). The words are the texts of the
/// labels inside `figure` that show, in the order they were made (that of their layout), joined
/// by ", "; its labels are not exported on their own, so nothing is heard twice. A screen reader
/// reads a page's lines of text as the page opens but leaves out a line of fewer than three words
/// (a title alone, "CPU", or a figure alone, "100%"), and a label that labels something: the
/// title heard only beside its figure is heard at all. Call `update` whenever its texts change.
void exportFigure(QWidget* figure);

/// The same for a figure whose title and value lie apart (the uptime card's title sits above its
/// percentage): `figure` is exported with the words of `parts` (labels, or widgets whose labels
/// count), in the order given; the parts outside `figure` are hidden from assistive technology.
void exportFigure(QWidget* figure, const QList<QWidget*>& parts);

/// Exports a card of short figures (a container's status, restarts, image...) as one line of
/// text: the words of `headings` (the card's caption above it, hidden from assistive technology
/// on its own), then each figure's words in order, each ending with a full stop. A figure of two
/// words ("Restarts, None") is left out of a page's reading on its own; in its card it is heard,
/// and a card of one such figure is heard with its caption. Called again, it sets the headings.
void exportFigureList(QWidget* list, const QList<QWidget*>& headings = {});

/// A part of a figure that shows its words as a colour or a symbol, with no label (a status dot,
/// a figure's icon): in the figure it is heard by `words`, in its place among the parts. Call
/// `update` on the figure after a change.
void setWords(QWidget* part, const QString& words);

/// Exports a card that paints its lines itself, with no label to read (the rows of a disk's use,
/// a list of volumes) as a card of short figures is: one line of text, each of `lines` its words
/// in the order they show, joined as a figure's ("Images, 1.2 GB reclaimable, 3.4 GB"), ending
/// with a full stop; an empty word is left out. Called again with its new lines; assistive
/// technology is told only of a change.
void exportLines(QWidget* card, const QList<QStringList>& lines);

/// After a figure's texts changed or a part showed or hid: its name follows (told to assistive
/// technology, which keeps the name it read until told), and so does the list that holds it.
void update(QWidget* figure);

}  // namespace corvane::figureaccess
