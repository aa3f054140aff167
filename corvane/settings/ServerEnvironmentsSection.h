#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "corvane/settings/SettingsForm.h"
#include "fernhold/models/Server.h"

namespace corvane {

class EnvironmentPicker;
class ServerNameLabel;
class SettingsStore;
struct Project;

/// The "Server environments" section of a project's page: one environment picker per server,
/// labelled with the server's name. "Automatic" leaves the environment to the server's labels;
/// the other entries store the user's choice under the server's key. Follows the servers of each
/// poll in place: a server keeps its line, renamed or moved, and only servers that came or went
/// add or drop one.
class ServerEnvironmentsSection final : public FormSection {
    Q_OBJECT

public:
    static inline const QString headerText = QStringLiteral("Server environments");
    static inline const QString footerText = QStringLiteral(
        "Automatic uses the server's env or environment label in Hetzner, for example env=prod. "
        "Production servers show a PROD tag in the list.");

    ServerEnvironmentsSection(const Project& project, const std::vector<fernhold::Server>& servers,
                              SettingsStore& settings, QWidget* parent = nullptr);
    ~ServerEnvironmentsSection() override;

    /// A newer list of the project's servers.
    void setServers(const std::vector<fernhold::Server>& servers);
    /// Lines for more servers, after those there.
    void appendServers(std::span<const fernhold::Server> servers);

    // A server's line is the row "server<id>" with the picker "environmentPicker".

private:
    struct Line;

    std::unique_ptr<Line> makeLine(const fernhold::Server& server);

    QUuid project_;
    SettingsStore& settings_;
    FormText* empty_;
    std::vector<std::unique_ptr<Line>> lines_;
};

}  // namespace corvane
