/*
 * Runs a pairing test as a chain of event loop turns. pairTestAgent() parses the address and lets
 * the store prepare the link, then the install command is written and attempt() begins. attempt()
 * comes back through the timer after each try until a fingerprint is there or the tries are used
 * up, and conclude() then writes the result line, asks for a refresh and waits once more before
 * finished(). Both waits share step_, so whoever starts it must first drop the connection the
 * other one left.
 */
#include "corvane/shell/app/PairingRehearsal.h"

#include <QRegularExpression>
#include <QStringList>

#include <type_traits>
#include <variant>

#include "corvane/core/AgentLink.h"
#include "corvane/core/AgentStore.h"
#include "corvane/core/ThenOn.h"
#include "fernhold/agent/AgentError.h"

namespace corvane {

std::optional<AgentTestAddress> AgentTestAddress::parse(const QString& value) {
    // Dropping empty pieces shifts the rest forward: "box::9000" gives host "box" and port 9000,
    // while ":9000" gives host "9000" and the default port.
    const QStringList pieces = value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    AgentTestAddress out;
    out.host = pieces.at(0);
    if (pieces.size() > 1) {
        // toLongLong() alone would ignore blanks around the number. With the pattern, "box: 80"
        // has " 80" as its second piece, which does not match, so ok stays false and the port
        // stays 7311.
        static const QRegularExpression number(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        bool ok = false;
        const qlonglong port =
            number.match(pieces.at(1)).hasMatch() ? pieces.at(1).toLongLong(&ok, 10) : 0;
        // A port outside the range of ports reads like one that is not a number.
        if (ok && port >= 1 && port <= 65535) {
            out.port = port;
        }
    }
    return out;
}

PairingRehearsal::PairingRehearsal(AgentStore& agents, Snapshots folder,
                                   std::function<void()> refresh, Options options, QObject* parent)
    : QObject(parent),
      agents_(agents),
      folder_(std::move(folder)),
      refresh_(std::move(refresh)),
      options_(std::move(options)) {
    step_.setObjectName(QStringLiteral("agentPairingStep"));
    step_.setSingleShot(true);
    // Filled in once here, so attempt() can call tryPair without a check. The lambda holds this,
    // which is sound because options_ is a member and goes with the object.
    if (!options_.tryPair) {
        options_.tryPair = [this](const QUuid& project, std::int64_t server) {
            return agents_.tryPair(project, server);
        };
    }
}

PairingRehearsal::PairingRehearsal(AgentStore& agents, Snapshots folder,
                                   std::function<void()> refresh, QObject* parent)
    : PairingRehearsal(agents, std::move(folder), std::move(refresh), Options{}, parent) {}

void PairingRehearsal::pairTestAgent(const QString& value, const QUuid& project,
                                     std::int64_t server) {
    if (started_) {
        return;
    }
    // Set before the address is read, so a value without a host uses up the object too. A second
    // call returns silently and brings no further finished().
    started_ = true;
    project_ = project;
    server_ = server;
    const auto address = AgentTestAddress::parse(value);
    if (!address) {
        (void)folder_.write(QString::fromLatin1(commandFile), QByteArray());
        // A later turn, like every other ending: the caller connects to finished() first.
        QTimer::singleShot(0, this, [this] { conclude(QStringLiteral("not paired: no host")); });
        return;
    }
    thenOn(this,
           agents_.prepare(project, server, AgentAddress::custom, address->host, address->port),
           [this] {
               writeCommand();
               attempt();
           });
}

void PairingRehearsal::writeCommand() {
    // Without a command from the store the file is still written, but empty.
    const QString command = agents_.installCommand(project_, server_).value_or(QString());
    (void)folder_.write(QString::fromLatin1(commandFile), command.toUtf8());
}

bool PairingRehearsal::paired() const {
    // An entry in links() is not enough: a link counts as paired only once it has a fingerprint,
    // the same test result() makes.
    const auto found = agents_.links().find(AgentStore::serverKey(project_, server_));
    return found != agents_.links().end() && found->second.fingerprint.has_value();
}

void PairingRehearsal::attempt() {
    // Checked on entry, so the last try is judged too: with 120 attempts the 121st entry finds
    // attempted_ at 120 and concludes, and result() reads the link afresh. Zero attempts conclude
    // at once.
    if (attempted_ >= options_.attempts || paired()) {
        conclude(result(agents_, project_, server_));
        return;
    }
    ++attempted_;
    thenOn(this, options_.tryPair(project_, server_), [this] {
        // Each round connects again, so without this the connections would pile up and one timeout
        // would run attempt() several times.
        step_.disconnect();
        connect(&step_, &QTimer::timeout, this, &PairingRehearsal::attempt);
        step_.start(options_.spacing);
    });
}

void PairingRehearsal::conclude(const QString& result) {
    (void)folder_.write(QString::fromLatin1(resultFile), result.toUtf8());
    if (refresh_) {
        refresh_();
    }
    // Removes the connection to attempt(), which would otherwise run at the end of this wait and
    // conclude a second time.
    step_.disconnect();
    connect(&step_, &QTimer::timeout, this, &PairingRehearsal::finished);
    step_.start(options_.settle);
}

QString PairingRehearsal::result(const AgentStore& agents, const QUuid& project,
                                 std::int64_t server) {
    const auto state = agents.state(project, server);
    const auto link = agents.link(project, server);
    if (link && link->fingerprint) {
        // Stays -1 when there is no state, snapshot or docker part, which keeps that case apart
        // from 0, a docker part with an empty container list.
        long long containers = -1;
        if (state && state->snapshot && state->snapshot->docker) {
            containers = static_cast<long long>(state->snapshot->docker->containers.size());
        }
        return QStringLiteral("paired, containers: ") + QString::number(containers);
    }
    return QStringLiteral("not paired: ") + problemText(state);
}

QString PairingRehearsal::problemText(const std::optional<AgentState>& state) {
    if (!state || !state->problem) {
        return QStringLiteral("none");
    }
    return std::visit(
        [](const auto& problem) -> QString {
            using Case = std::decay_t<decltype(problem)>;
            if constexpr (std::is_same_v<Case, AgentProblem::Agent>) {
                const auto raw = fernhold::rawValue(problem.error);
                return QStringLiteral("agent(") +
                       QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())) +
                       QLatin1Char(')');
            } else if constexpr (std::is_same_v<Case, AgentProblem::OtherServer>) {
                return QStringLiteral("otherServer(") + QString::number(problem.server) +
                       QLatin1Char(')');
            } else {
                // Takes whichever alternative the branches above do not name, so a new kind of
                // problem would also read "noKey" until it gets its own branch.
                return QStringLiteral("noKey");
            }
        },
        state->problem->value);
}

}  // namespace corvane
