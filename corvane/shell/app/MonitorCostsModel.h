#pragma once

#include <memory>

#include "corvane/core/Clock.h"
#include "corvane/shell/costs/CostsModel.h"

namespace corvane {

class Monitor;

/// The costs page's view of the application's monitor: every project, the ones in view, their
/// cost reports and their pollers' data. Changes with the projects and their scope, the settings,
/// the set of pollers and each poller's data, and the price list.
class MonitorCostsModel final : public CostsModel {
    Q_OBJECT

public:
    MonitorCostsModel(Monitor& monitor, std::shared_ptr<Clock> clock, QObject* parent = nullptr);

    CostsSource source() const override;

private:
    Monitor& monitor_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
