#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/settings/SettingsForm.h"
#include "fernhold/engine/RuleConfig.h"
#include "fernhold/engine/ServerAlertOverride.h"
#include "fernhold/models/Server.h"

namespace corvane {

class SettingsStore;

/// The "Server alerts" section of a project's page: for every server of the project, whether it
/// follows the global rules, has rules of its own (then a compact editor per kind a server can
/// override) or raises no per-server alerts. Reads and stores each server's override through the
/// settings store and follows the store in place: a server's editors are built when its stored
/// mode becomes custom and dropped when it leaves custom, and are otherwise only refreshed.
class ServerAlertsSection final : public FormSection {
    Q_OBJECT

public:
    static inline const QString headerText = QStringLiteral("Server alerts");
    static inline const QString footerText = QStringLiteral(
        "Global rules come from the Alerts page. Custom gives this server its own thresholds. Off "
        "mutes alerts for this server.");
    /// How far a server's editors sit in from the leading edge.
    static constexpr int editorIndent = 20;

    ServerAlertsSection(const Project& project, std::vector<fernhold::Server> servers,
                        SettingsStore& settings, QWidget* parent = nullptr);
    ~ServerAlertsSection() override;

    /// A newer list of the project's servers: names change in place, and only servers that came
    /// or went add or drop their lines.
    void setServers(std::vector<fernhold::Server> servers);
    /// Lines for more servers, after those there; the lines there are not looked at again.
    void appendServers(std::span<const fernhold::Server> servers);

    // A server's line is the row "server<id>" (its name "serverName", its picker "alertMode")
    // and below it the box "serverRules<id>" of its editors, shown while the mode is custom.

    /// What a server's editor reads: its own rule of the kind, else the global rule.
    fernhold::RuleConfig rule(fernhold::RuleKind kind, std::int64_t server) const;

private:
    /// What the mode picker does: a first custom choice copies the global rules of the moment;
    /// off keeps the server's rules; global removes the server's entry.
    void choose(fernhold::ServerAlertOverride::Mode mode, std::int64_t server);
    /// What a server's editor writes: the rule replaces every rule of its kind in the server's
    /// list, at the end.
    void storeRule(const fernhold::RuleConfig& rule, std::int64_t server);
    /// The title of a mode's entry: "Global rules", "Custom", "Off".
    static QString modeTitle(fernhold::ServerAlertOverride::Mode mode);
    struct Line;

    /// A new server's line: its name, its mode picker and the (hidden) box of its editors.
    std::unique_ptr<Line> makeLine(const fernhold::Server& server);
    void refresh();
    void refreshLine(Line& line);
    /// Shows the stored mode in a line's picker and builds, drops or refreshes its editors, all
    /// but showing their box; whether the mode is custom.
    bool fillLine(Line& line);
    Line* lineOf(std::int64_t server) const;

    QUuid project_;
    QPointer<SettingsStore> settings_;
    FormText* empty_;
    std::vector<std::unique_ptr<Line>> lines_;
};

}  // namespace corvane
