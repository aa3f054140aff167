/*
 * Shows one server's monthly price as an editable line, and keeps the rows of several servers in
 * list order. An edit or a click on the clear button goes through `store` into the settings store,
 * and `refresh` then reads the price back, so the store holds the price and the widgets only
 * mirror it. A change made elsewhere reaches the line through the store's `changed` signal and the
 * same `refresh`. A newer read of the server comes in through `setServer`, which touches the name
 * and the placeholder but not the price.
 */
#include "corvane/settings/ServerPriceRow.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/ListPrices.h"
#include "fernhold/models/Price.h"

namespace corvane {

namespace {

// The size hints and the painting share these two numbers; if they differed, names would be cut
// short or leave a gap.
constexpr int serverNameIcon = 16;
constexpr int serverNameGap = 6;

}  // namespace

ServerNameLabel::ServerNameLabel(const QString& name, QWidget* parent)
    : QWidget(parent), text_(name) {
    setFont(Theme::font(13));
    // The layout may squeeze the width down to `minimumSizeHint`, where the name is elided, but
    // the height stays at the hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(name);
    // The colours are read from the theme on each paint, so a repaint is enough when the
    // appearance flips.
    followAppearance(this, [this] { update(); });
}

void ServerNameLabel::setText(const QString& text) {
    if (text_ == text) {
        return;
    }
    // Measured before `text_` is replaced, since the old name is needed for comparison. True for a
    // narrower name as well as a wider one: either changes the size hint, so the layout must ask
    // again. Names of equal width need only the repaint.
    const bool wider =
        fontMetrics().horizontalAdvance(text) != fontMetrics().horizontalAdvance(text_);
    text_ = text;
    setAccessibleName(text);
    if (wider) {
        updateGeometry();
    }
    update();
}

QSize ServerNameLabel::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {serverNameIcon + serverNameGap + metrics.horizontalAdvance(text_),
            std::max(serverNameIcon, metrics.height())};
}

QSize ServerNameLabel::minimumSizeHint() const {
    // Room for the icon, the gap and three ellipses. Without this smaller minimum a long name
    // would hold the row at its full text width instead of being elided.
    return {
        serverNameIcon + serverNameGap + fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3,
        sizeHint().height()};
}

void ServerNameLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the icon: in a label 20 high it starts at (20 - 16) / 2 = 2.
    const qreal top = (height() - serverNameIcon) / 2.0;
    Symbols::paint(painter, QRectF(0, top, serverNameIcon, serverNameIcon),
                   QStringLiteral("server.rack"), Theme::secondary());
    const int left = serverNameIcon + serverNameGap;
    const QRect box(left, 0, width() - left, height());
    // Plain text: drawn as it is, never read as markup.
    const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, box.width());
    painter.setPen(Theme::text());
    painter.setFont(font());
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// Works from left to right, so the rows before `position` are already settled and a misplaced row
// is normally pulled forward from further on. With `first` 1, rows hint, A, B, C and the wanted
// order C, A, B, the first step moves C to position 1; A and B then stand right and stay
// untouched.
void placeServerRows(FormSection& section, int first, const std::vector<QWidget*>& rows) {
    QList<QWidget*> current = section.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int position = first + static_cast<int>(i);
        if (position < current.size() && current.at(position) == rows[i]) {
            continue;
        }
        section.insertRow(position, rows[i]);
        // A move shifts the rows behind it, so the next comparison needs the new order; the old
        // list would cause needless moves.
        current = section.rows();
    }
}

namespace {

/// The value side of a price line: field, "a month", clear button.
QWidget* priceRowValue(DecimalField* field, QAbstractButton* clear) {
    auto* value = new QWidget;
    auto* line = new QHBoxLayout(value);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(field, 0, Qt::AlignVCenter);
    line->addWidget(new FormText(QStringLiteral("a month"), ThemeColor::secondary, 13, value), 0,
                    Qt::AlignVCenter);
    line->addWidget(clear, 0, Qt::AlignVCenter);
    return value;
}

/// The clear button: the symbol alone, dimmed while pressed; never takes the focus.
class PriceClearButton final : public QAbstractButton {
public:
    PriceClearButton() {
        // A click leaves the focus where it was, possibly in the price field beside it, which is
        // why the click handler also calls `showNow`.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(16, 16);
        setCursor(Qt::ArrowCursor);
        followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = Theme::secondary();
        if (isDown()) {
            tint.setAlphaF(tint.alphaF() * 0.6);
        }
        Symbols::paint(painter, QRectF(1, 1, 14, 14), QStringLiteral("xmark.circle.fill"), tint);
    }
};

/// What a screen reader calls the price field of the server of that name: the page holds one for
/// each server.
QString priceFieldName(const QString& server) {
    return QStringLiteral("Monthly price of %1").arg(server);
}

QAbstractButton* priceClearButton() {
    auto* button = new PriceClearButton;
    button->setAccessibleName(ServerPriceRow::clearTip);
    Tip::attach(button, ServerPriceRow::clearTip);
    // Invisible and disabled while no price is stored, but keeping its place in the line.
    QSizePolicy policy = button->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    button->setSizePolicy(policy);
    return button;
}

}  // namespace

ServerPriceRow::ServerPriceRow(const Project& project, const fernhold::Server& server,
                               SettingsStore& settings, QWidget* parent)
    : FormRow(new ServerNameLabel(QString::fromStdString(server.name)),
              priceRowValue(new DecimalField, priceClearButton()), parent),
      project_(project.id),
      server_(server),
      settings_(&settings) {
    // The cast holds because the base constructor was given a `ServerNameLabel` just above. The
    // widgets are built in that call, before the members exist, and are fetched back here.
    name_ = static_cast<ServerNameLabel*>(label());
    name_->setObjectName(QStringLiteral("serverName"));
    field_ = control()->findChild<DecimalField*>();
    field_->setObjectName(QStringLiteral("field"));
    clear_ = control()->findChild<PriceClearButton*>();
    clear_->setObjectName(QStringLiteral("clearButton"));
    field_->setFixedWidth(fieldWidth);
    field_->setAlignment(Qt::AlignRight);
    field_->setAccessibleName(priceFieldName(name_->text()));
    field_->setPlaceholderText(listprices::listPrice(server_));

    connect(field_, &DecimalField::valueEdited, this, &ServerPriceRow::store);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        store(std::nullopt);
        // The button empties the field also while the user is in it.
        field_->showNow(std::nullopt);
    });
    connect(&settings, &SettingsStore::changed, this, &ServerPriceRow::refresh);
    refresh();
}

// Setters run only for what differs, so a poll without news leaves the widgets alone. The price is
// not read again here: the call expects a newer read of the same server, as the id is the key of
// its price.
void ServerPriceRow::setServer(const fernhold::Server& server) {
    const QString name = QString::fromStdString(server.name);
    if (name_->text() != name) {
        name_->setText(name);
        field_->setAccessibleName(priceFieldName(name));
    }
    server_ = server;
    const QString placeholder = listprices::listPrice(server_);
    if (field_->placeholderText() != placeholder) {
        field_->setPlaceholderText(placeholder);
    }
}

void ServerPriceRow::refresh() {
    // The pointer turns null when the store is destroyed; the line then keeps what it last showed.
    if (!settings_) {
        return;
    }
    // One reading for the field and the button.
    const auto price = settings_->price(project_, server_.id);
    field_->setValue(price);
    const bool stored = price.has_value();
    // `isHidden` tells the button's own state, while `isVisible` would also be false whenever the
    // page is not shown. After a clear, `stored` is false and the button still enabled, so both
    // are switched off; the next refresh finds them matching and skips.
    if (clear_->isEnabled() != stored || clear_->isHidden() == stored) {
        clear_->setEnabled(stored);
        clear_->setVisible(stored);
    }
}

// An empty `price` removes the stored one, which brings the list price back as placeholder.
void ServerPriceRow::store(const std::optional<fernhold::Decimal>& price) {
    if (settings_) {
        settings_->setPrice(price, project_, server_.id);
    }
    // The store tells the page when it changed; an unchanged store still shows its value.
    refresh();
}

}  // namespace corvane
