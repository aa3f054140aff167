/*
 * Keeps one environment picker per server in step with the project's server list. The section
 * reads and writes no setting itself: it hands the store, the project's id and the server to each
 * EnvironmentPicker. Both ways of adding servers build their lines through makeLine() and finish
 * by showing the hint exactly when no line is left.
 */
#include "corvane/settings/ServerEnvironmentsSection.h"

#include <QComboBox>

#include <array>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/EnvironmentPicker.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/ServerLines.h"
#include "corvane/settings/ServerPriceRow.h"

namespace corvane {

// The picker is kept beside the row so that a newer server list can update it in place.
struct ServerEnvironmentsSection::Line : ServerLine {
    EnvironmentPicker* picker = nullptr;
};

ServerEnvironmentsSection::ServerEnvironmentsSection(const Project& project,
                                                     const std::vector<fernhold::Server>& servers,
                                                     SettingsStore& settings, QWidget* parent)
    : FormSection(headerText, footerText, parent),
      project_(project.id),
      settings_(settings),
      empty_(addServerLinesHint(*this)) {
    setServers(servers);
}

// Defined here because destroying the owned lines needs the complete Line type.
ServerEnvironmentsSection::~ServerEnvironmentsSection() = default;

void ServerEnvironmentsSection::setServers(const std::vector<fernhold::Server>& servers) {
    followServerLines(
        *this, 1, lines_, servers,  // after the hint
        [](Line& line, const fernhold::Server& server) {
            const QString name = QString::fromStdString(server.name);
            // An unchanged name skips the relabelling, so a repeated list does not touch the label
            // or the combo box's accessible name.
            if (line.name->text() != name) {
                line.name->setText(name);
                labelComboBox(line.picker->comboBox(),
                              serverChoiceName(QStringLiteral("Environment"), name));
            }
            // Called even when the name is the same, since the picker holds a server and other
            // parts of it may differ in the newer list.
            line.picker->setServer(server);
        },
        [this](const fernhold::Server& server) { return makeLine(server); },
        [](const Line& line) { return std::array<QWidget*, 1>{line.row}; });
    formsync::setShown(empty_, lines_.empty());
}

void ServerEnvironmentsSection::appendServers(std::span<const fernhold::Server> servers) {
    appendServerLines(
        *this, lines_, servers, [this](const fernhold::Server& server) { return makeLine(server); },
        [](const Line& line) { return std::array<QWidget*, 1>{line.row}; });
    formsync::setShown(empty_, lines_.empty());
}

std::unique_ptr<ServerEnvironmentsSection::Line> ServerEnvironmentsSection::makeLine(
    const fernhold::Server& server) {
    auto line = std::make_unique<Line>();
    line->server = server.id;
    auto* label = new ServerNameLabel(QString::fromStdString(server.name));
    line->name = label;
    // The picker gets its server at construction, so an appended line is complete without a later
    // setServer().
    line->picker = new EnvironmentPicker(settings_, project_, server);
    labelComboBox(line->picker->comboBox(), serverChoiceName(QStringLiteral("Environment"),
                                                             QString::fromStdString(server.name)));
    line->picker->setObjectName(QStringLiteral("environmentPicker"));
    line->row = new FormRow(label, line->picker);
    line->row->setObjectName(QStringLiteral("server%1").arg(server.id));
    return line;
}

}  // namespace corvane
