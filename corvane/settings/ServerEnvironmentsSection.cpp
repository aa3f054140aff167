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

namespace {

/// What a screen reader calls the environment choice of the server of that name: the page has a
/// second choice for each server, its alerts.
QString environmentChoiceName(const QString& server) {
    return QStringLiteral("Environment of %1").arg(server);
}

}  // namespace

struct ServerEnvironmentsSection::Line {
    std::int64_t server = 0;
    FormRow* row = nullptr;
    ServerNameLabel* name = nullptr;
    EnvironmentPicker* picker = nullptr;
};

ServerEnvironmentsSection::ServerEnvironmentsSection(const Project& project,
                                                     const std::vector<fernhold::Server>& servers,
                                                     SettingsStore& settings, QWidget* parent)
    : FormSection(headerText, footerText, parent),
      project_(project.id),
      settings_(settings),
      empty_(new FormText(emptyText, ThemeColor::secondary, 13)) {
    empty_->setObjectName(QStringLiteral("emptyHint"));
    addRow(empty_);
    setServers(servers);
}

ServerEnvironmentsSection::~ServerEnvironmentsSection() = default;

void ServerEnvironmentsSection::setServers(const std::vector<fernhold::Server>& servers) {
    followServerLines(
        *this, 1, lines_, servers,  // after the hint
        [](Line& line, const fernhold::Server& server) {
            const QString name = QString::fromStdString(server.name);
            if (line.name->text() != name) {
                line.name->setText(name);
                labelComboBox(line.picker->comboBox(), environmentChoiceName(name));
            }
            line.picker->setServer(server);
        },
        [this](const fernhold::Server& server) {
            auto line = std::make_unique<Line>();
            line->server = server.id;
            auto* label = new ServerNameLabel(QString::fromStdString(server.name));
            line->name = label;
            line->picker = new EnvironmentPicker(settings_, project_, server);
            labelComboBox(line->picker->comboBox(),
                          environmentChoiceName(QString::fromStdString(server.name)));
            line->picker->setObjectName(QStringLiteral("environmentPicker"));
            line->row = new FormRow(label, line->picker);
            line->row->setObjectName(QStringLiteral("server%1").arg(server.id));
            return line;
        },
        [](const Line& line) { return std::array<QWidget*, 1>{line.row}; });
    formsync::setShown(empty_, lines_.empty());
}

}  // namespace corvane
