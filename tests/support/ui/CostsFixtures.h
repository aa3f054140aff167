// Small builders of cost reports, polled data and projects for the costs page's tests.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "corvane/shell/costs/CostsModel.h"
#include "corvane/shell/costs/CostsView.h"
#include "fernhold/engine/CostLine.h"
#include "fernhold/engine/CostReport.h"
#include "support/Literals.h"
#include "support/ui/ProjectFixture.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

using Kind = fernhold::CostLine::Kind;
using fernhold::testing::at;
using fernhold::testing::dec;

inline fernhold::CostLine line(Kind kind, std::int64_t id, std::string name,
                               const std::string& monthToDate, const std::string& forecast = "0",
                               std::optional<std::string> idleReason = std::nullopt,
                               bool userPrice = false) {
    fernhold::CostLine out;
    out.kind = kind;
    out.resourceID = id;
    out.name = std::move(name);
    out.monthToDate = dec(monthToDate);
    out.forecast = dec(forecast);
    out.idleReason = std::move(idleReason);
    out.userPrice = userPrice;
    return out;
}

inline fernhold::CostReport report(std::vector<fernhold::CostLine> lines,
                                   std::string currency = "EUR",
                                   fernhold::PriceKind kind = fernhold::PriceKind::net,
                                   fernhold::Instant monthEnd = at("2025-02-01T00:00:00Z"),
                                   std::vector<std::string> missing = {}) {
    fernhold::CostReport out;
    out.currency = std::move(currency);
    out.priceKind = kind;
    out.monthStart = at("2025-01-01T00:00:00Z");
    out.monthEnd = monthEnd;
    out.lines = std::move(lines);
    out.missingPrices = std::move(missing);
    return out;
}

inline fernhold::Server server(std::int64_t id, std::string name, std::string type = "cx22",
                               fernhold::ServerStatus status = fernhold::ServerStatus::running,
                               bool backups = false) {
    fernhold::Server out;
    out.id = id;
    out.name = std::move(name);
    out.status = status;
    out.serverType.name = std::move(type);
    if (backups) {
        out.backupWindow = "22-02";
    }
    return out;
}

inline fernhold::Volume volume(std::int64_t id, double size) {
    fernhold::Volume out;
    out.id = id;
    out.size = size;
    return out;
}

/// A project for the costs pages, with a monthly budget when one is given.
inline Project costsProject(const std::string& name,
                            std::optional<std::string> budget = std::nullopt) {
    Project out = project(name);
    if (budget) {
        out.budget = dec(*budget);
    }
    return out;
}

/// The costs page drawn at the panel's row width and the height it asks for there.
/// The costs page's model as the test sets it: each source set is a change the page hears of.
class CostsFakeModel final : public CostsModel {
public:
    CostsSource source() const override {
        ++reads;
        return source_;
    }
    void set(CostsSource source) {
        source_ = std::move(source);
        Q_EMIT changed();
    }

    mutable int reads = 0;

private:
    CostsSource source_;
};

inline QImage grabCostsPage(CostsView& view) {
    view.resize(360, 100);
    view.show();
    fitToWidth(view, 360);

    return view.grab().toImage();
}

}  // namespace corvane::testing
