/*
 * Converts between text carrying "&" key marks and the words shown or spoken, and finishes lines
 * as sentences.
 */
#include "corvane/kit/access/AccessibleName.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QTextDocumentFragment>

namespace corvane::access {

QString withoutMnemonics(const QString& marked) {
    QString out;
    out.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // "A&&B &C&" gives "A&B C&": the skipped mark lets the next character through unexamined,
        // and a final "&" has nothing to mark.
        if (marked.at(i) == QLatin1Char('&') && i + 1 < marked.size()) {
            // The character after the mark is shown, a second "&" included.
            ++i;
        }
        out.append(marked.at(i));
    }
    return out;
}

QString asSentence(const QString& line) {
    static const QString ends = QStringLiteral(".!?:\u2026");
    // The empty check comes first because back() needs at least one character.
    return line.isEmpty() || ends.contains(line.back()) ? line : line + QLatin1Char('.');
}

QString withMnemonicsEscaped(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

QString keyOf(const QAbstractButton* button) {
    // An explicit shortcut wins over the key marked in the text.
    const QKeySequence key =
        button->shortcut().isEmpty() ? QKeySequence::mnemonic(button->text()) : button->shortcut();
    return key.toString(QKeySequence::NativeText);
}

QString shownText(const QLabel* label) {
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const QString plain = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    // Markup is removed first, so an "&amp;" entity is already a plain "&" when marks are read.
    return label->buddy() != nullptr ? withoutMnemonics(plain) : plain;
}

}  // namespace corvane::access
