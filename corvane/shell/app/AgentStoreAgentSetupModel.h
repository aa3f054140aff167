#pragma once

#include <functional>
#include <memory>

#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/core/Clock.h"
#include "corvane/kit/DesktopOpen.h"

namespace corvane {

class AgentStore;

/// The setup page's and the agent panels' view of the application's agent store. It hears of
/// the store's links, states and pairing keys. Addresses open through `open`, the desktop unless
/// told otherwise (an empty `open`).
class AgentStoreAgentSetupModel final : public AgentSetupModel {
    Q_OBJECT

public:
    AgentStoreAgentSetupModel(AgentStore& agents,
                              std::shared_ptr<Clock> clock = SystemClock::shared(),
                              std::function<QFuture<bool>(const QUrl&)> open = {},
                              QObject* parent = nullptr);

    std::optional<AgentLink> link(const QUuid& project, std::int64_t server) const override;
    std::optional<AgentState> state(const QUuid& project, std::int64_t server) const override;
    std::optional<QString> installCommand(const QUuid& project, std::int64_t server) const override;
    std::optional<QString> rotationCommand(const QUuid& project,
                                           std::int64_t server) const override;
    bool needsUpdate(const QUuid& project, std::int64_t server) const override;
    QString latestVersion() const override;
    QString updateCommand() const override;
    fernhold::Instant now() const override;

    QFuture<void> prepare(const QUuid& project, std::int64_t server, AgentAddress address,
                          const QString& host, std::int64_t port) override;
    QFuture<void> tryPair(const QUuid& project, std::int64_t server) override;
    QFuture<void> startRotation(const QUuid& project, std::int64_t server) override;
    QFuture<void> tryRotation(const QUuid& project, std::int64_t server) override;
    void cancelRotation(const QUuid& project, std::int64_t server) override;
    QFuture<bool> openAddress(const QUrl& address) override;
    void pairAgain(const QUuid& project, std::int64_t server) override;
    void remove(const QUuid& project, std::int64_t server) override;

    /// What the commands show in place of a pairing key while keys are masked.
    static constexpr const char* maskedKey =
        "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
        "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
    /// Masked, the install and re-key commands show the key as a row of dots (for pictures of
    /// the pages: a screenshot run's images must not carry a live key). Off by default.
    void setMasksKeys(bool masks);

private:
    std::optional<QString> masked(const QUuid& project, std::int64_t server,
                                  std::optional<QString> command) const;

    AgentStore& agents_;
    std::shared_ptr<Clock> clock_;
    std::function<QFuture<bool>(const QUrl&)> open_;
    bool masksKeys_ = false;
};

}  // namespace corvane
