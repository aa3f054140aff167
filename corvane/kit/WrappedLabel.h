#pragma once

#include <QFont>
#include <QString>

#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"

class QTextDocument;

namespace corvane {

/// Text in a theme colour that wraps over as many lines as it needs at the width its layout gives
/// it. Lines break between words where they can and inside a word that is wider than a line, so a
/// long name makes the text taller instead of widening its row (a word-wrapped QLabel asks for
/// its widest word). Plain text unless the text format is set to Qt::RichText; text() keeps the
/// text as set.
class WrappedLabel : public ThemedLabel {
    Q_OBJECT

public:
    WrappedLabel(const QString& text, ThemeColor colour, const QFont& font,
                 QWidget* parent = nullptr);

    /// The whole text on one line, rounded up.
    QSize sizeHint() const override;
    /// No width of its own beyond its margins, one line's height.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The text laid out at `width`.
    void layOut(QTextDocument& document, qreal width) const;

    /// Whether what was measured is the present text in the present font.
    bool measuredNow() const;

    /// The text measured: its width on one line (-1 before it was measured) and its height at
    /// the last width asked for (-1 before).
    struct Measured {
        QString text;
        QFont font;
        Qt::TextFormat format = Qt::PlainText;
        int line = -1;
        int width = -1;
        int height = 0;
    };
    mutable Measured measured_;
};

}  // namespace corvane
