/*
 * Keeps one line per server in step with the overrides in the settings store. A picker writes
 * through choose() and an editor through storeRule(); the store's changed signal then runs
 * refresh(), and fillLine() brings the picker and editors to the stored state. The callbacks carry
 * a server's id instead of a pointer to its line, as lines come and go with the server list. The
 * store is held weakly, and the methods that use it return early once it is gone.
 */
#include "corvane/settings/ServerAlertsSection.h"

#include <QComboBox>

#include <array>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/ServerLines.h"
#include "corvane/settings/ServerPriceRow.h"

namespace corvane {

using fernhold::RuleConfig;
using fernhold::RuleKind;
using ServerAlertMode = fernhold::ServerAlertOverride::Mode;

/// One server's lines: its mode picker, and below it the box of its editors while custom.
struct ServerAlertsSection::Line : ServerLine {
    QComboBox* mode = nullptr;
    FormStack* box = nullptr;
    // Empty while the line is not custom; fillLine() takes an empty list as the sign that the
    // editors have yet to be built.
    std::vector<RuleEditor*> editors;
};

ServerAlertsSection::ServerAlertsSection(const Project& project,
                                         std::vector<fernhold::Server> servers,
                                         SettingsStore& settings, QWidget* parent)
    : FormSection(headerText, footerText, parent),
      project_(project.id),
      settings_(&settings),
      empty_(addServerLinesHint(*this)) {
    // Lines are placed from position 1, so the hint has to be in the section already; the
    // initializer of empty_ sees to that.
    setServers(std::move(servers));
    connect(&settings, &SettingsStore::changed, this, &ServerAlertsSection::refresh);
}

// Defined here, where Line is a complete type, because lines_ owns its elements through
// unique_ptr.
ServerAlertsSection::~ServerAlertsSection() = default;

QString ServerAlertsSection::modeTitle(ServerAlertMode mode) {
    switch (mode) {
        case ServerAlertMode::global:
            return QStringLiteral("Global rules");
        case ServerAlertMode::custom:
            return QStringLiteral("Custom");
        case ServerAlertMode::off:
            return QStringLiteral("Off");
    }
    return {};
}

void ServerAlertsSection::setServers(std::vector<fernhold::Server> servers) {
    followServerLines(
        *this, 1, lines_, servers,  // after the hint
        [](Line& line, const fernhold::Server& server) {
            line.name->setText(QString::fromStdString(server.name));
            labelComboBox(line.mode, serverChoiceName(QStringLiteral("Alerts"), line.name->text()));
        },
        [this](const fernhold::Server& server) { return makeLine(server); },
        [](const Line& line) {
            return std::array<QWidget*, 2>{line.row, line.box};
        });
    // makeLine() leaves the picker without the stored mode and the box hidden, so a new line shows
    // its real state only after this call.
    refresh();
}

void ServerAlertsSection::appendServers(std::span<const fernhold::Server> servers) {
    appendServerLines(
        *this, lines_, servers,
        [this](const fernhold::Server& server) {
            // Filled as stored before it joins the page: its editors join with it.
            auto line = makeLine(server);
            fillLine(*line);
            return line;
        },
        [](const Line& line) {
            return std::array<QWidget*, 2>{line.row, line.box};
        });
    // Counts on one new line per server at the end of lines_: with 10 lines after appending 3, the
    // loop visits 7, 8 and 9. An empty span visits none.
    for (std::size_t i = lines_.size() - servers.size(); i < lines_.size(); ++i) {
        // Shown once in the page, not as windows of their own.
        formsync::setShown(lines_[i]->box, !lines_[i]->editors.empty());
    }
    formsync::setShown(empty_, lines_.empty());
}

std::unique_ptr<ServerAlertsSection::Line> ServerAlertsSection::makeLine(
    const fernhold::Server& server) {
    auto line = std::make_unique<Line>();
    line->server = server.id;
    // A long name ends in "…" rather than widening the page.
    auto* label = new ServerNameLabel(QString::fromStdString(server.name));
    line->name = label;
    line->mode = new QComboBox;
    for (ServerAlertMode mode : fernhold::ServerAlertOverride::allModes) {
        line->mode->addItem(modeTitle(mode), static_cast<int>(mode));
    }
    line->name->setObjectName(QStringLiteral("serverName"));
    line->mode->setObjectName(QStringLiteral("alertMode"));
    line->mode->setAccessibleName(serverChoiceName(QStringLiteral("Alerts"), label->text()));
    line->row = new FormRow(label, line->mode);
    line->row->setObjectName(QStringLiteral("server%1").arg(server.id));
    line->box = new FormStack(false);
    line->box->setObjectName(QStringLiteral("serverRules%1").arg(server.id));
    line->box->setIndent(editorIndent);
    line->box->hide();
    const std::int64_t id = server.id;
    connect(line->mode, &QComboBox::activated, this, [this, id](int index) {
        // The line is looked up when the user chooses, not captured, since setServers() may have
        // dropped it by then; lineOf() returns null in that case.
        if (Line* shown = lineOf(id)) {
            choose(static_cast<ServerAlertMode>(shown->mode->itemData(index).toInt()), id);
        }
    });
    return line;
}

RuleConfig ServerAlertsSection::rule(RuleKind kind, std::int64_t server) const {
    if (!settings_) {
        return {};
    }
    const auto stored = settings_->override(project_, server);
    // The first rule of the kind wins. A server without one falls through to the global rule, so
    // an editor has something to show even when the stored list lacks its kind.
    for (const RuleConfig& rule : stored.rules) {
        if (rule.kind == kind) {
            return rule;
        }
    }
    return settings_->rule(kind);
}

void ServerAlertsSection::storeRule(const RuleConfig& rule, std::int64_t server) {
    if (!settings_) {
        return;
    }
    // The override is read, altered and written back whole, so the mode and the rules of other
    // kinds stay as they were.
    auto stored = settings_->override(project_, server);
    std::erase_if(stored.rules, [&rule](const RuleConfig& r) { return r.kind == rule.kind; });
    stored.rules.push_back(rule);
    settings_->setOverride(stored, project_, server);
}

void ServerAlertsSection::choose(ServerAlertMode mode, std::int64_t server) {
    if (!settings_) {
        return;
    }
    auto rules = settings_->override(project_, server).rules;
    // Only an empty list is filled from the global rules. A server that goes from custom to off
    // and back finds its own thresholds again, because its rules were passed along with the mode.
    if (mode == ServerAlertMode::custom && rules.empty()) {
        for (RuleKind kind : fernhold::ServerAlertOverride::kinds) {
            rules.push_back(settings_->rule(kind));
        }
    }
    settings_->setOverride({mode, std::move(rules)}, project_, server);
    // The store tells us when it changed; an equal value still shows the stored mode.
    refresh();
}

ServerAlertsSection::Line* ServerAlertsSection::lineOf(std::int64_t server) const {
    for (const auto& line : lines_) {
        if (line->server == server) {
            return line.get();
        }
    }
    return nullptr;
}

void ServerAlertsSection::refresh() {
    formsync::setShown(empty_, lines_.empty());
    for (const auto& line : lines_) {
        refreshLine(*line);
    }
}

void ServerAlertsSection::refreshLine(Line& line) {
    if (!settings_) {
        return;
    }
    // fillLine() runs first, as the argument, so the editors are in the box before it appears and
    // gone before it is hidden.
    formsync::setShown(line.box, fillLine(line));
}

bool ServerAlertsSection::fillLine(Line& line) {
    if (!settings_) {
        return false;
    }
    const ServerAlertMode mode = settings_->override(project_, line.server).mode;
    formsync::setCurrentData(line.mode, static_cast<int>(mode));

    const bool custom = mode == ServerAlertMode::custom;
    // Building and dropping happen only when the mode crosses into or out of custom. New editors
    // need no refresh here, as the RuleEditor constructor ends with one.
    if (custom && line.editors.empty()) {
        const std::int64_t id = line.server;
        for (RuleKind kind : fernhold::ServerAlertOverride::kinds) {
            auto* editor = new RuleEditor(
                kind, [this, kind, id] { return rule(kind, id); },
                [this, id](const RuleConfig& rule) { storeRule(rule, id); }, true);
            line.box->addWidget(editor);
            line.editors.push_back(editor);
        }
    } else if (!custom && !line.editors.empty()) {
        for (RuleEditor* editor : line.editors) {
            line.box->removeWidget(editor);
        }
        // Cleared together with the removal, so that no pointer outlives an editor's place in the
        // box and a later custom choice builds a new set.
        line.editors.clear();
    } else {
        // An editor's own write can arrive here through the store's signal while that editor is
        // still inside change(). storeRule() leaves the mode alone, so the editor is refreshed and
        // not removed in the middle of its call.
        for (RuleEditor* editor : line.editors) {
            editor->refresh();
        }
    }
    return custom;
}

}  // namespace corvane
