#pragma once

#include "corvane/core/CheckToken.h"
#include "corvane/settings/SettingsModel.h"

namespace corvane {

class Monitor;
class ProjectStore;

/// The settings window's view of the application's project store and monitor. Changes with the
/// stored projects and the selection, the set of pollers and each poll. Tokens are tested through
/// the check it is given.
class MonitorSettingsModel final : public SettingsModel {
    Q_OBJECT

public:
    MonitorSettingsModel(Monitor& monitor, CheckToken check, QObject* parent = nullptr);

    std::vector<Project> projects() const override;
    std::optional<Project> project(const QUuid& id) const override;
    std::optional<QUuid> selectedID() const override;
    std::vector<fernhold::Server> servers(const QUuid& project) const override;

    QFuture<fernhold::TokenCheck> checkToken(const std::string& token) override;
    QFuture<Outcome<QUuid>> add(const std::string& name, const std::string& token,
                                fernhold::TokenAccess access) override;
    QFuture<Outcome<Done>> replaceToken(const QUuid& id, const std::string& token,
                                        fernhold::TokenAccess access) override;
    QFuture<Outcome<Done>> remove(const QUuid& id) override;
    void update(const QUuid& id, const std::function<void(Project&)>& change) override;
    QFuture<bool> openAddress(const QUrl& address) override;

private:
    Monitor& monitor_;
    ProjectStore& store_;
    CheckToken check_;
};

}  // namespace corvane
