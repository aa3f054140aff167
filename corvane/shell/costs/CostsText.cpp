#include "corvane/shell/costs/CostsText.h"

#include <QDateTime>

#include <chrono>

#include "corvane/kit/Format.h"

namespace corvane::coststext {

QString money(const fernhold::Decimal& amount, const QString& currency) {
    return Format::currency(amount, currency, 2);
}

QString lastDay(const CostsSummary& summary) {
    fernhold::Instant last = summary.monthEnd - std::chrono::seconds(1);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(last.time_since_epoch());
    return Format::monthDay(QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::UTC).date());
}

}  // namespace corvane::coststext
