#pragma once

#include "corvane/shell/panel/PanelModel.h"

namespace corvane {

class Monitor;

/// The panel's view of the application's monitor and its stores. Changes with the projects, the
/// selection and the scope (not with the collapsed sections), the settings, the set of pollers
/// and each poller's data, the lock's locked state, and whether a project in view is being
/// polled.
class MonitorPanelModel final : public PanelModel {
    Q_OBJECT

public:
    explicit MonitorPanelModel(Monitor& monitor, QObject* parent = nullptr);

    bool locked() const override;
    std::vector<Project> projects() const override;
    std::vector<Project> scope() const override;
    std::optional<QUuid> selectedID() const override;
    bool showsAll() const override;
    std::optional<QString> problem() const override;
    std::optional<fernhold::Instant> lastUpdated() const override;
    std::optional<fernhold::RateLimit> rateLimit() const override;
    bool polling() const override;
    std::vector<fernhold::Server> servers(const QUuid& project) const override;
    AppSettings settings() const override;
    void refreshNow() override;
    void refreshIfStale() override;
    void chooseProject(const std::optional<QUuid>& project) override;
    void setCompactList(bool compact) override;

private:
    /// Notes the answers that are compared and emits changed().
    void announce();

    Monitor& monitor_;
    /// The answers of the last announcement that have signals wider than the answer itself.
    bool locked_ = false;
    bool polling_ = false;
};

}  // namespace corvane
