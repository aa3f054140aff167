/*
 * Estimates what a project's resources cost in one calendar month, both up to now and by the
 * month's end. estimate() sets up one Billing for the month and passes it through the helpers,
 * which find a price for each resource and then add a line or, as a rule, note the name as
 * missing. Billing values a line by one formula at two moments, now and the month's end, and caps
 * both at the monthly price. Backup lines are instead derived from the finished server line.
 * report() moves the result out, so it has to come last.
 */
#include "fernhold/engine/CostEstimator.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace fernhold {

namespace {

// These texts only mark a line as idle. No formula reads them, so an idle resource costs as much
// as one in use.
constexpr const char* stoppedReason = "Stopped, still billed";
constexpr const char* detachedReason = "Detached";
constexpr const char* unassignedReason = "Not assigned";

/// The working state of one estimate: the month, the moment, and the lines and missing names
/// gathered so far.
class Billing {
public:
    // The month's hours come from the interval's length, so 30 days of 24 hours give 720 and 31
    // give 744.
    Billing(Calendar::Interval month, Instant now, PriceKind kind)
        : month_(month),
          now_(now),
          kind_(kind),
          monthHours_(Decimal::fromDouble(secondsBetween(month.start, month.end) / 3600.0)) {}

    /// A line that bills a monthly price by the started hours since `since` out of the month's
    /// hours, never above the monthly price.
    const CostLine& prorated(CostLine::Kind kind, std::int64_t id, const std::string& name,
                             const Decimal& monthly, Instant since, std::optional<std::string> idle,
                             bool userPrice) {
        const Instant start = billingStart(since);
        // In a 720-hour month, a price of 7.20 and a start 100.5 hours ago make 101 started hours,
        // so 7.20 * 101 / 720 = 1.01.
        auto value = [&](Instant t) {
            Decimal share = monthly * Decimal(startedHours(start, t)) / monthHours_;
            return monthly < share ? monthly : share;
        };
        // The second value assumes the resource is kept until the month ends. One created 360
        // hours before the end of a 720-hour month is forecast at half its monthly price.
        return append(kind, id, name, value(now_), value(month_.end), std::move(idle), userPrice);
    }

    /// A line that bills an hourly price per started hour since `since`, never above the monthly
    /// price.
    const CostLine& hourly(CostLine::Kind kind, std::int64_t id, const std::string& name,
                           const Decimal& monthly, const Decimal& perHour, Instant since,
                           std::optional<std::string> idle, bool userPrice) {
        const Instant start = billingStart(since);
        auto value = [&](Instant t) {
            // At 0.01 per hour and 6.00 per month the cap is reached after 600 hours, so a full
            // 720-hour month costs 6.00 and not 7.20.
            Decimal sum = perHour * Decimal(startedHours(start, t));
            return monthly < sum ? monthly : sum;
        };
        return append(kind, id, name, value(now_), value(month_.end), std::move(idle), userPrice);
    }

    /// The hourly rule when the entry carries an hourly price, else prorating its monthly price.
    const CostLine& priced(CostLine::Kind kind, std::int64_t id, const std::string& name,
                           const LocationPrice& price, Instant since,
                           std::optional<std::string> idle) {
        // Both prices are read with the same price kind, since the hourly sum is compared with the
        // monthly price as its cap.
        const Decimal monthly = price.priceMonthly.value(kind_);
        if (price.priceHourly) {
            return hourly(kind, id, name, monthly, price.priceHourly->value(kind_), since,
                          std::move(idle), false);
        }
        return prorated(kind, id, name, monthly, since, std::move(idle), false);
    }

    // Takes a line whose amounts are already final. Like append(), it can move the stored lines,
    // so references returned earlier must not be used after it.
    void appendLine(CostLine line) { lines_.push_back(std::move(line)); }
    void missing(const std::string& name) { missing_.push_back(name); }

    // Callable only on an rvalue because it moves the lines and names out, which leaves this
    // object spent.
    CostReport report(std::string currency) && {
        return CostReport{std::move(currency), kind_, month_.start, month_.end, std::move(lines_),
                          std::move(missing_)};
    }

private:
    // The later of the two moments counts, so hours before the month are not billed again for an
    // older resource.
    Instant billingStart(Instant created) const {
        return month_.start >= created ? month_.start : created;
    }

    /// Hours begun from `start` to `t`: one second already counts as an hour; 0 before start.
    static std::int64_t startedHours(Instant start, Instant t) {
        // The clamp matters for a resource created after `t`, whose negative span would otherwise
        // give negative hours and a negative cost.
        const double seconds = std::max(0.0, secondsBetween(start, t));
        // Rounds up: 3600 seconds are 1 hour, 3601 seconds are 2, and 0 seconds stay 0.
        return static_cast<std::int64_t>(std::ceil(seconds / 3600.0));
    }

    // The returned reference points into lines_ and holds only until the next line is added,
    // because growth can move the elements.
    const CostLine& append(CostLine::Kind kind, std::int64_t id, const std::string& name,
                           Decimal monthToDate, Decimal forecast, std::optional<std::string> idle,
                           bool userPrice) {
        lines_.push_back(CostLine{kind, id, name, std::move(monthToDate), std::move(forecast),
                                  std::move(idle), userPrice});
        return lines_.back();
    }

    Calendar::Interval month_;
    Instant now_;
    PriceKind kind_;
    Decimal monthHours_;
    std::vector<CostLine> lines_;
    std::vector<std::string> missing_;
};

}  // namespace

CostEstimator::CostEstimator(std::optional<Pricing> pricing, PriceKind priceKind,
                             std::map<std::int64_t, Decimal> serverPrices, const Calendar& timeZone)
    : pricing_(std::move(pricing)),
      priceKind_(priceKind),
      serverPrices_(std::move(serverPrices)),
      calendar_(timeZone) {}

// Absent means that the caller should fall back to the list price. A stored price of zero or less
// counts as not set, so it does not make a server free.
std::optional<Decimal> CostEstimator::userPrice(std::int64_t server) const {
    auto found = serverPrices_.find(server);
    if (found == serverPrices_.end()) {
        return std::nullopt;
    }
    const Decimal& value = found->second;
    if (value <= Decimal(0)) {
        return std::nullopt;
    }
    // The stored price is taken to be without VAT: 10.00 at a rate of 19 becomes 11.90 for gross.
    // Without a price list there is no rate, and the value is returned as stored.
    if (priceKind_ == PriceKind::gross && pricing_) {
        return value * (Decimal(1) + pricing_->vatRate / Decimal(100));
    }
    return value;
}

// The prices carried by the server's own type win, and the price list is only the fallback. There
// the first type with the same name decides: if it has no price for the location, the result is
// absent and no further type is tried.
std::optional<LocationPrice> CostEstimator::listPrice(const Server& server) const {
    if (auto own = price(server.serverType.prices, server.location.name)) {
        return own;
    }
    if (pricing_) {
        for (const auto& type : pricing_->serverTypes) {
            if (type.name == server.serverType.name) {
                return price(type.prices, server.location.name);
            }
        }
    }
    return std::nullopt;
}

namespace {

/// The servers at the user's or the list price, each with its backup share when backups are on.
void costBillServers(const CostEstimator& estimator, const std::vector<Server>& servers,
                     Billing& billing) {
    const std::optional<Pricing>& pricing = estimator.pricing();
    // Stays absent without a price list, and then no backup lines are made even for servers that
    // have a price. A percentage of 20 becomes a share of 0.2.
    std::optional<Decimal> backupShare;
    if (pricing) {
        backupShare = pricing->serverBackupPercentage / Decimal(100);
    }
    for (const auto& server : servers) {
        std::optional<std::string> idle;
        if (server.status == ServerStatus::off) {
            idle = stoppedReason;
        }
        const CostLine* line = nullptr;
        // The user's price goes first and is always prorated by the month, while a list price may
        // be billed by the hour.
        if (auto user = estimator.userPrice(server.id)) {
            line = &billing.prorated(CostLine::Kind::server, server.id, server.name, *user,
                                     server.created, idle, true);
        } else if (auto list = estimator.listPrice(server)) {
            line = &billing.priced(CostLine::Kind::server, server.id, server.name, *list,
                                   server.created, idle);
        } else {
            billing.missing(server.name);
            // Skips the backup step too, since there is no server line to take a share of and
            // `line` is still null.
            continue;
        }
        if (server.backupWindow && backupShare) {
            // The amounts are copied out of `line` before appendLine() can move the stored lines.
            // They need no cap of their own because the server's amounts are already capped: 4.00
            // to date at a share of 0.2 gives 0.80.
            CostLine backup{CostLine::Kind::backup,
                            server.id,
                            server.name,
                            line->monthToDate * *backupShare,
                            line->forecast * *backupShare,
                            idle,
                            line->userPrice};
            billing.appendLine(std::move(backup));
        }
    }
}

/// The volumes by their size; a detached one is idle.
void costBillVolumes(const CostEstimator& estimator, const std::vector<Volume>& volumes,
                     Billing& billing) {
    const std::optional<Pricing>& pricing = estimator.pricing();
    for (const auto& volume : volumes) {
        if (!pricing) {
            billing.missing(volume.name);
            continue;
        }
        // The size scales the monthly price before prorating: 100 GB at 0.05 make 5.00 for a full
        // month.
        const Decimal monthly = pricing->volumePerGBMonth.value(estimator.priceKind()) *
                                Decimal::fromDouble(volume.size);
        std::optional<std::string> idle;
        if (!volume.server) {
            idle = detachedReason;
        }
        billing.prorated(CostLine::Kind::volume, volume.id, volume.name, monthly, volume.created,
                         std::move(idle), false);
    }
}

/// The primary and floating addresses; an unassigned one is idle.
void costBillAddresses(const CostEstimator& estimator, const Inventory& inventory,
                       Billing& billing) {
    const std::optional<Pricing>& pricing = estimator.pricing();
    for (const auto& address : inventory.primaryIPs) {
        std::optional<LocationPrice> found;
        // Without a price list or with an empty one no lookup is made, and the address is handled
        // as having no price.
        if (pricing && !pricing->primaryIps.empty()) {
            found = pricing->primaryIP(address.type, address.location.name);
        }
        if (!found) {
            // Addresses of the IPv6 family without a price are left out without a word.
            if (address.type != IPType::ipv6) {
                billing.missing(address.name);
            }
            continue;
        }
        std::optional<std::string> idle;
        if (address.isUnassigned()) {
            idle = unassignedReason;
        }
        billing.priced(CostLine::Kind::primaryIP, address.id, address.name, *found, address.created,
                       std::move(idle));
    }
    for (const auto& address : inventory.floatingIPs) {
        std::optional<LocationPrice> found;
        if (pricing && !pricing->floatingIps.empty()) {
            found = pricing->floatingIP(address.type, address.homeLocation.name);
        }
        if (!found) {
            billing.missing(address.name);
            continue;
        }
        std::optional<std::string> idle;
        if (!address.server) {
            idle = unassignedReason;
        }
        // Only the monthly price is used here, even if the entry also carries an hourly one,
        // unlike the primary addresses above.
        billing.prorated(CostLine::Kind::floatingIP, address.id, address.name,
                         found->priceMonthly.value(estimator.priceKind()), address.created,
                         std::move(idle), false);
    }
}

/// The load balancers and storage boxes at the prices their types carry.
void costBillTyped(const Inventory& inventory, Billing& billing) {
    // These prices come with the resource's own type, so the lines appear even when there is no
    // price list. Neither kind is ever marked idle.
    for (const auto& balancer : inventory.loadBalancers) {
        auto found = price(balancer.loadBalancerType.prices, balancer.location.name);
        if (!found) {
            billing.missing(balancer.name);
            continue;
        }
        billing.priced(CostLine::Kind::loadBalancer, balancer.id, balancer.name, *found,
                       balancer.created, std::nullopt);
    }
    for (const auto& box : inventory.storageBoxes) {
        auto found = price(box.storageBoxType.prices, box.location.name);
        if (!found) {
            billing.missing(box.name);
            continue;
        }
        billing.priced(CostLine::Kind::storageBox, box.id, box.name, *found, box.created,
                       std::nullopt);
    }
}

}  // namespace

CostReport CostEstimator::estimate(const Inventory& inventory, Instant now) const {
    // The month is the one that contains `now` in the calendar given to the constructor.
    Billing billing(calendar_.monthInterval(now), now, priceKind_);
    // The order of these calls is the order of the lines in the report, with each backup line
    // right after its server.
    costBillServers(*this, inventory.servers, billing);
    costBillVolumes(*this, inventory.volumes, billing);
    costBillAddresses(*this, inventory, billing);
    costBillTyped(inventory, billing);
    // Without a price list the currency falls back to EUR, as lines can still exist from user
    // prices or from prices the resources carry.
    return std::move(billing).report(pricing_ ? pricing_->currency : std::string("EUR"));
}

}  // namespace fernhold
