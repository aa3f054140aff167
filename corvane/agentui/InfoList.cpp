/*
 * Builds a card of facts: rows with a tile, a title, an optional detail and a value, parted by
 * thin lines. Each row paints the line over its own top edge, but the list decides which rows show
 * one, since that depends on the rows before it. The list decides again when a row is added and
 * when the card's layout is asked to renew itself, which covers rows shown or hidden later. Rows
 * and card are also exported to accessibility as single lines of text.
 */
#include "corvane/agentui/InfoList.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "corvane/agentui/IconTile.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/FigureAccessibility.h"

namespace corvane {

InfoRow::InfoRow(const QString& symbol, std::function<QColor()> tint, const QString& title,
                 const QString& value, const std::optional<QString>& detail, bool monospaced,
                 QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    // The left margin of 10, the tile of 24 and the spacing of 10 add up to dividerIndent, 44.
    // Change them together, or the divider no longer starts where the texts do.
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(10);
    tile_ = new IconTile(symbol, std::move(tint), 24, this);
    tile_->setObjectName(QStringLiteral("infoTile"));
    row->addWidget(tile_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    QFont titleFont = Theme::font(13, QFont::Medium);
    if (monospaced) {
        titleFont = Theme::monoFont(13, QFont::Medium);
    }
    titleLabel_ = new ElidedLabel(ThemeColor::text, titleFont, this);
    titleLabel_->setObjectName(QStringLiteral("infoTitle"));
    titleLabel_->setElideMode(Qt::ElideMiddle);
    titleLabel_->setSelectable(true);
    titleLabel_->setText(title);
    detailLabel_ = new ElidedLabel(ThemeColor::secondary, Theme::font(11), this);
    detailLabel_->setObjectName(QStringLiteral("infoDetail"));
    detailLabel_->setElideMode(Qt::ElideMiddle);
    column->addWidget(titleLabel_);
    column->addWidget(detailLabel_);
    row->addLayout(column, 1);
    // With a spacing of 10 this adds 0; it would add room only if the spacing fell below 8.
    row->addSpacing(8 - row->spacing() > 0 ? 8 - row->spacing() : 0);

    valueLabel_ = new QLabel(value, this);
    valueLabel_->setObjectName(QStringLiteral("infoValue"));
    valueLabel_->setTextFormat(Qt::PlainText);
    valueLabel_->setFont(Theme::font(13));
    row->addWidget(valueLabel_, 0, Qt::AlignVCenter);

    setDetail(detail);
    // Heard as one line: the title, the value, then the detail under the title.
    figureaccess::exportFigure(this, {titleLabel_, valueLabel_, detailLabel_});
    followAppearance(this, [this] { restyle(); });
    restyle();
}

void InfoRow::setTitle(const QString& title) {
    titleLabel_->setText(title);
}

// No detail and an empty detail are treated alike: the label is hidden, so the title sits alone in
// the middle of the row's height.
void InfoRow::setDetail(const std::optional<QString>& detail) {
    detailLabel_->setText(detail.value_or(QString()));
    detailLabel_->setHidden(detailLabel_->text().isEmpty());
}

void InfoRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

// The value is a plain QLabel that is handed a finished colour, so it has to be set again whenever
// the appearance changes. The title and detail labels were given a colour role instead.
void InfoRow::restyle() {
    rowpaint::setLabelColor(valueLabel_, Theme::secondary());
}

void InfoRow::setDividerShown(bool shown) {
    if (divider_ == shown) {
        return;
    }
    divider_ = shown;
    update();
}

void InfoRow::paintEvent(QPaintEvent*) {
    if (!divider_) {
        return;
    }
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The free part stays on the tile's side. In a row 300 wide the line covers 44 to 300 from
    // left to right, and 0 to 256 from right to left. A row narrower than the indent gets no line.
    const int left = rtl ? 0 : dividerIndent;
    painter.fillRect(QRect(left, 0, std::max(0, width() - dividerIndent), 1), Theme::divider());
}

InfoList::InfoList(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 0, 16, 0);
    outer->setSpacing(0);
    // The card clips its rows; the rows sit one point higher than its top.
    auto* card = new Card(this);
    card->setClipsChildren(true);
    card->setObjectName(QStringLiteral("infoCard"));
    card_ = card;
    outer->addWidget(card_);
    rows_ = new QVBoxLayout(card_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // Qt posts a LayoutRequest to the card when one of its rows is shown or hidden, and
    // eventFilter uses it to choose the dividers again.
    card_->installEventFilter(this);
    // The card's facts are heard as one line, so that a fact of two words ("Restarts, None") is
    // heard as the page opens.
    figureaccess::exportFigureList(card_);
}

// The layout makes the row a child of the card, which then owns it.
void InfoList::addRow(QWidget* row) {
    rows_->addWidget(row);
    updateDividers();
    figureaccess::update(card_);
}

void InfoList::setCaption(QWidget* caption) {
    figureaccess::exportFigureList(card_, {caption});
}

bool InfoList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == card_ && event->type() == QEvent::LayoutRequest) {
        updateDividers();
    }
    // The event is only watched, not consumed, so the card's own layout still gets it.
    return QWidget::eventFilter(watched, event);
}

void InfoList::updateDividers() {
    bool first = true;
    for (int i = 0; i < rows_->count(); ++i) {
        auto* row = qobject_cast<InfoRow*>(rows_->itemAt(i)->widget());
        // A hidden row does not use up the first place: with A hidden, B shows no divider and C
        // does. A widget that is not an InfoRow is passed over in the same way.
        if (row == nullptr || row->isHidden()) {
            continue;
        }
        // This only repaints the row and asks for no new layout, so it cannot set off the event
        // filter again.
        row->setDividerShown(!first);
        first = false;
    }
}

}  // namespace corvane
