/*
 * Measures and paints wrapped text through short-lived QTextDocuments set up by one shared
 * routine, so the height reported to the layout and the lines painted follow the same rules.
 * Measurements are kept in a mutable cache keyed by text, font and format, which both size queries
 * check before use. Margins stay out of the cache and are added on return.
 */
#include "corvane/kit/WrappedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <algorithm>

namespace corvane {

WrappedLabel::WrappedLabel(const QString& text, ThemeColor colour, const QFont& font,
                           QWidget* parent)
    : ThemedLabel(text, colour, font, parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize WrappedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    // Assigning only the three keys puts the other fields back to their defaults, so both the line
    // width and the height are measured anew.
    if (!measuredNow()) {
        measured_ = {text(), font(), textFormat()};
    }
    if (measured_.line < 0) {
        QTextDocument document;
        layOut(document, -1);
        // The ideal width is fractional: 80.2 becomes 82, which leaves the line room not to wrap
        // at its own hint.
        measured_.line = qCeil(document.idealWidth()) + 1;
    }
    const int width = measured_.line + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    return {margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

int WrappedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // With margins of 8 on each side, a width of 10 would leave -6, and a negative text width
    // turns wrapping off.
    const int room = std::max(width - margins.left() - margins.right(), 1);
    if (!measuredNow()) {
        measured_ = {text(), font(), textFormat()};
    }
    // The room is at least 1, so a reset cache, whose width is -1, never matches.
    if (room != measured_.width) {
        QTextDocument document;
        layOut(document, room);
        measured_.width = room;
        measured_.height = qCeil(document.size().height());
    }
    return measured_.height + margins.top() + margins.bottom();
}

bool WrappedLabel::measuredNow() const {
    return text() == measured_.text && font() == measured_.font && textFormat() == measured_.format;
}

void WrappedLabel::layOut(QTextDocument& document, qreal width) const {
    document.setDocumentMargin(0);
    document.setDefaultFont(font());
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    if (textFormat() == Qt::RichText) {
        document.setHtml(text());
    } else {
        document.setPlainText(text());
    }
    document.setTextWidth(width);
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    const QRect box = contentsRect();
    QTextDocument document;
    layOut(document, box.width());
    QPainter painter(this);
    painter.translate(box.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The document layout draws in the Text role, so the label's own foreground colour is copied
    // there.
    context.palette.setColor(
        QPalette::Text,
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    context.clip = QRectF(0, 0, box.width(), box.height());
    document.documentLayout()->draw(&painter, context);
}

}  // namespace corvane
