#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace corvane {

/// The look every clickable list row of the panel shares (server rows, cost rows, the rows of
/// the agent panels): no frame of its own, and behind the content a square highlight of the card
/// colour that is full while the row is pressed and faint while the pointer rests on it.
class RowButtonStyle {
public:
    /// Opacity of the card colour behind a row: 1 while pressed, else 0.6 while hovered, else 0.
    static qreal highlightOpacity(bool pressed, bool hovering);
};

/// A clickable list row in the row button style. Either give it a content widget, or derive from
/// it and paint the content after calling `RowButton::paintEvent`, which paints the backgrounds.
/// A row can also be marked as the highlighted search hit: then the card colour fills it even
/// when it is neither pressed nor hovered.
class RowButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit RowButton(QWidget* parent = nullptr);

    /// Puts a widget over the whole row (the row takes ownership); any earlier content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    void setHighlighted(bool highlighted);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    QWidget* content_ = nullptr;
    bool hovering_ = false;
    bool highlighted_ = false;
};

/// Drawing helpers of the custom-painted list rows. Texts are always drawn as plain text.
namespace rowpaint {
/// The system font at a size and weight, made once per process.
const QFont& rowFont(qreal size, QFont::Weight weight = QFont::Normal);
/// The height of one line of the font, rounded up.
qreal lineHeight(const QFont& font);
/// Sets the text colour of a label, unless it already has it.
void setLabelColor(QWidget* label, const QColor& color);
/// One line of plain text, vertically centred in the rectangle and elided at its end.
void drawPlain(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment alignment);
/// The same, shortened where `elide` says when it does not fit.
void drawElided(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                const QColor& color, Qt::Alignment alignment, Qt::TextElideMode elide);
/// A filled capsule (a rounded rectangle whose radius is half its shorter side).
void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& color);
/// A row's divider: a line of the divider colour 1 high over the bottom edge, inset 16 on both
/// sides.
void drawDivider(QPainter& painter, const QRect& rowRect);
}  // namespace rowpaint

}  // namespace corvane
