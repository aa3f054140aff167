#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "corvane/snapshots/Snapshots.h"

namespace corvane {

class AgentStore;
struct AgentState;

/// Where the pairing rehearsal looks for an agent: "host", or "host:port".
struct AgentTestAddress {
    static constexpr std::int64_t defaultPort = 7311;

    QString host;
    std::int64_t port = defaultPort;

    /// The value is cut at every ":" and empty pieces are dropped: the first piece is the host,
    /// the second the port when it is a decimal number (an optional sign and digits) from 1 to
    /// 65535, else 7311; further pieces are ignored. None when no piece is left.
    static std::optional<AgentTestAddress> parse(const QString& value);

    friend bool operator==(const AgentTestAddress&, const AgentTestAddress&) = default;
};

/// Points a server's agent link at a given address, writes the command that installs and pairs
/// the agent into the run's folder ("agent-command.txt"), keeps trying to pair for a bounded time
/// and writes the outcome there ("agent-result.txt": one line without a line break). It goes
/// through the agent store for everything and never blocks: every step is a turn of the event
/// loop. The link it makes stays; removing it is the run's task.
class PairingRehearsal : public QObject {
    Q_OBJECT

public:
    struct Options {
        int attempts = 120;
        /// After each attempt.
        std::chrono::milliseconds spacing{2000};
        /// After the result was written and the monitor asked to poll.
        std::chrono::milliseconds settle{4000};
        /// One pairing attempt; the agent store's own when empty.
        std::function<QFuture<void>(const QUuid&, std::int64_t)> tryPair;
    };

    static constexpr const char* commandFile = "agent-command.txt";
    static constexpr const char* resultFile = "agent-result.txt";

    /// `refresh` asks the monitor to poll every project now.
    PairingRehearsal(AgentStore& agents, Snapshots folder, std::function<void()> refresh,
                     Options options, QObject* parent = nullptr);
    PairingRehearsal(AgentStore& agents, Snapshots folder, std::function<void()> refresh,
                     QObject* parent = nullptr);

    /// Starts the test; finished() follows after the final wait. Once per object.
    void pairTestAgent(const QString& value, const QUuid& project, std::int64_t server);

Q_SIGNALS:
    void finished();

private:
    /// The result line for the server's state and link as they are now.
    static QString result(const AgentStore& agents, const QUuid& project, std::int64_t server);
    /// A developer's rendering of a state's problem: "agent(refused)", "otherServer(123)",
    /// "noKey", or "none".
    static QString problemText(const std::optional<AgentState>& state);
    void writeCommand();
    void attempt();
    void conclude(const QString& result);
    bool paired() const;

    AgentStore& agents_;
    Snapshots folder_;
    std::function<void()> refresh_;
    Options options_;
    QUuid project_;
    std::int64_t server_ = 0;
    int attempted_ = 0;
    bool started_ = false;
    /// Paces the attempts and the final wait.
    QTimer step_;
};

}  // namespace corvane
