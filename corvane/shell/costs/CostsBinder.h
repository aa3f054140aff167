#pragma once

#include <QObject>

#include <memory>

#include "corvane/core/Clock.h"
#include "corvane/shell/costs/CostsView.h"

namespace corvane {

class Monitor;

/// Keeps a costs page in step with the core: on every change of the monitor (projects, scope,
/// settings, pollers, price list) it reads the projects, their cost reports and their pollers'
/// data and hands them to the page. Owned by the page.
class CostsBinder final : public QObject {
    Q_OBJECT

public:
    CostsBinder(Monitor& monitor, CostsView* view,
                std::shared_ptr<Clock> clock = SystemClock::shared());

    /// What the page needs of the core now.
    static CostsSource read(const Monitor& monitor, fernhold::Instant now);

    /// Reads the core and updates the page.
    void refresh();

private:
    Monitor& monitor_;
    CostsView* view_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace corvane
