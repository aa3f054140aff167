/*
 * Turns a costs summary into the page's wording. Most functions here read only the summary passed
 * in and keep no state. The disclaimer is built as plain text, while the idle note is rich text,
 * so the pieces that go into its markup are escaped one by one.
 */
#include "corvane/shell/costs/CostsText.h"

#include <QDateTime>
#include <QStringList>

#include <chrono>

#include "corvane/kit/Format.h"

namespace corvane::coststext {

QString money(const fernhold::Decimal& amount, const QString& currency) {
    return Format::currency(amount, currency, 2);
}

QString lastDay(const CostsSummary& summary) {
    // The month's end is exclusive, so an end of 1 February 00:00 UTC steps back to 31 January
    // 23:59:59 and gives January's last day.
    fernhold::Instant last = summary.monthEnd - std::chrono::seconds(1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(last.time_since_epoch());
    return Format::monthDay(QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC).date());
}

QString disclaimer(const CostsSummary& summary) {
    QString text = QStringLiteral(
        "Estimated from list prices \u00D7 hours each resource existed "
        "this month, ");
    text += summary.priceKind == fernhold::PriceKind::gross ? QStringLiteral("with VAT")
                                                            : QStringLiteral("without VAT");
    text += QStringLiteral(
        ". Hetzner has no billing API, so credits and traffic overage are not included.");
    if (summary.hasUserPrices) {
        text += QStringLiteral(" Servers marked your price use the monthly price you entered.");
    }
    if (!summary.missing.empty()) {
        QStringList names(summary.missing.begin(), summary.missing.end());
        text += QStringLiteral(" No price found for: ") + names.join(QStringLiteral(", ")) +
                QStringLiteral(".");
    }
    return text;
}

std::optional<QString> idleNote(const CostsSummary& summary) {
    if (summary.idle.empty()) {
        return std::nullopt;
    }
    fernhold::Decimal total;
    // The total covers every idle line, including those the note does not name.
    for (const fernhold::CostLine& line : summary.idle) {
        total += line.monthToDate;
    }
    QStringList written;
    // At most three lines are named, to keep the note short.
    for (std::size_t i = 0; i < summary.idle.size() && i < 3; ++i) {
        const fernhold::CostLine& line = summary.idle[i];
        // Names come from the provider and must never be read as markup.
        written << QString::fromStdString(line.name).toHtmlEscaped() + QStringLiteral(" (") +
                       QString::fromStdString(line.idleReason.value_or(std::string()))
                           .toLower()
                           .toHtmlEscaped() +
                       QStringLiteral(", ") +
                       money(line.monthToDate, summary.currency).toHtmlEscaped() +
                       QStringLiteral(")");
    }
    QString tail;
    // With five idle lines, three are named and the tail reads " and 2 more"; with three or fewer
    // there is no tail.
    if (summary.idle.size() > 3) {
        tail = QStringLiteral(" and ") + QString::number(summary.idle.size() - 3) +
               QStringLiteral(" more");
    }
    return QStringLiteral("<b>Idle spend ") + money(total, summary.currency).toHtmlEscaped() +
           QStringLiteral(" this month:</b> ") + written.join(QStringLiteral(", ")) + tail +
           QStringLiteral(".");
}

}  // namespace corvane::coststext
