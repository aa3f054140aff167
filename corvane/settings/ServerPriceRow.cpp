#include "corvane/settings/ServerPriceRow.h"

#include <QHBoxLayout>

#include "corvane/core/AppSettings.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/settings/DecimalField.h"
#include "fernhold/models/Price.h"

namespace corvane {

ServerNameLabel::ServerNameLabel(const QString& name, QWidget* parent)
    : QWidget(parent), text_(new FormText(name, ThemeColor::text, 13, this)) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    line->addWidget(new SymbolView(
        QStringLiteral("server.rack"), 16, [] { return Theme::secondary(); }, this));
    line->addWidget(text_, 1);
}

void placeServerRows(FormSection& section, int first, const std::vector<QWidget*>& rows) {
    QList<QWidget*> current = section.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int position = first + static_cast<int>(i);
        if (position < current.size() && current.at(position) == rows[i]) {
            continue;
        }
        section.insertRow(position, rows[i]);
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

QAbstractButton* priceClearButton() {
    auto* button = new PlainButton;
    button->addContent(
        new SymbolView(QStringLiteral("xmark.circle.fill"), 14, [] { return Theme::secondary(); }));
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
    name_ = static_cast<ServerNameLabel*>(label())->text();
    field_ = control()->findChild<DecimalField*>();
    clear_ = control()->findChild<PlainButton*>();
    field_->setFixedWidth(fieldWidth);
    field_->setAlignment(Qt::AlignRight);
    field_->setAccessibleName(QStringLiteral("Monthly price"));
    field_->setPlaceholderText(listPrice(server_));

    connect(field_, &DecimalField::valueEdited, this, &ServerPriceRow::store);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        store(std::nullopt);
        // The button empties the field also while the user is in it.
        field_->showNow(std::nullopt);
    });
    connect(&settings, &SettingsStore::changed, this, &ServerPriceRow::refresh);
    refresh();
}

QString ServerPriceRow::listPrice(const fernhold::Server& server) {
    // The prices the server's own type carries, never the provider's price list: they are there
    // with every read of the server.
    const auto entry = fernhold::price(server.serverType.prices, server.location.name);
    if (!entry) {
        return QStringLiteral("List price");
    }
    return DecimalField::format(entry->priceMonthly.net, 2);
}

QString ServerPriceRow::serverName() const {
    return name_->text();
}

void ServerPriceRow::setServer(const fernhold::Server& server) {
    const QString name = QString::fromStdString(server.name);
    if (name_->text() != name) {
        name_->setText(name);
    }
    server_ = server;
    const QString placeholder = listPrice(server_);
    if (field_->placeholderText() != placeholder) {
        field_->setPlaceholderText(placeholder);
    }
}

void ServerPriceRow::refresh() {
    if (!settings_) {
        return;
    }
    // One reading for the field and the button.
    const auto price = settings_->price(project_, server_.id);
    field_->setValue(price);
    const bool stored = price.has_value();
    if (clear_->isEnabled() != stored || clear_->isHidden() == stored) {
        clear_->setEnabled(stored);
        clear_->setVisible(stored);
    }
}

void ServerPriceRow::store(const std::optional<fernhold::Decimal>& price) {
    if (settings_) {
        settings_->setPrice(price, project_, server_.id);
    }
    // The store tells the page when it changed; an unchanged store still shows its value.
    refresh();
}

}  // namespace corvane
