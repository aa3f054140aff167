#pragma once

// The project page's world, shared by its tests: one stored project with three servers, the page
// when opened, and helpers that find its colour and icon choices and its price lines.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <cstdint>
#include <memory>
#include <vector>

#include "corvane/settings/ProjectColorNames.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ServerPriceRow.h"
#include "corvane/settings/SettingsForm.h"
#include "settings/ProjectFormCases.h"
#include "support/FakeTransport.h"
#include "support/core/TokenChecks.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"

namespace corvane::testing {

/// The form's colour button of a colour; the buttons come in the order of `allProjectColors`.
inline QAbstractButton* formColorChoice(const ProjectForm& form, ProjectColor color) {
    const QList<QAbstractButton*> choices =
        form.findChildren<QAbstractButton*>(QStringLiteral("colorChoice"));
    for (std::size_t i = 0; i < allProjectColors.size(); ++i) {
        if (allProjectColors[i] == color && static_cast<qsizetype>(i) < choices.size()) {
            return choices.at(static_cast<qsizetype>(i));
        }
    }
    return nullptr;
}

/// The form's icon button at an index of `Project::icons`; null past the last.
inline QAbstractButton* formIconChoice(const ProjectForm& form, qsizetype index) {
    const QList<QAbstractButton*> tiles =
        part(form, "iconGrid")->findChildren<QAbstractButton*>(QStringLiteral("iconChoice"));
    return index < tiles.size() ? tiles.at(index) : nullptr;
}

/// The price lines of the Costs section, in their order.
inline std::vector<ServerPriceRow*> formPriceRows(const ProjectForm& form) {
    std::vector<ServerPriceRow*> rows;
    for (QWidget* row : part<FormSection>(form, "costsSection")->rows()) {
        if (auto* price = qobject_cast<ServerPriceRow*>(row)) {
            rows.push_back(price);
        }
    }
    return rows;
}

/// The price line of a server; null for a server not in the list.
inline ServerPriceRow* formPriceRow(const ProjectForm& form, std::int64_t server) {
    for (ServerPriceRow* row : formPriceRows(form)) {
        if (row->objectName() == QStringLiteral("priceRow%1").arg(server)) {
            return row;
        }
    }
    return nullptr;
}

/// The servers' numbers in the order of their price lines.
inline std::vector<std::int64_t> formPriceOrder(const ProjectForm& form) {
    std::vector<std::int64_t> order;
    for (ServerPriceRow* row : formPriceRows(form)) {
        order.push_back(row->objectName().mid(QStringLiteral("priceRow").size()).toLongLong());
    }
    return order;
}

/// One stored project, "Shop", with three servers, and its page when opened.
class ProjectFormFixture : public SettingsFixture {
protected:
    void SetUp() override {
        id = resultOf(projects.add("Shop", "old-token", fernhold::TokenAccess::readOnly));
        servers = {projectFormServer(11, "web-1"), projectFormServer(12, "db-1", ""),
                   projectFormServer(13, "<b>cache</b>")};
        servers[0].labels["env"] = "prod";
        projectsModel.tokenCheck = checkingThrough([this] { return transport; });
    }

    std::unique_ptr<ProjectForm> page(std::vector<fernhold::Server> list = {}) {
        auto form = std::make_unique<ProjectForm>(projectsModel, settings, *projects.project(id),
                                                  std::move(list), [this] { ++removes; });
        form->resize(700, 900);
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }
    Project stored() const { return *projects.project(id); }
    int projectWrites() { return defaults->writes["projects"]; }
    /// Moves the focus to another field of the page.
    static void leave(ProjectForm& form, QLineEdit* field) {
        (field == findPart<QLineEdit>(form, "sshField") ? findPart<QLineEdit>(form, "nameField")
                                                        : findPart<QLineEdit>(form, "sshField"))
            ->setFocus();
    }

    QUuid id;
    std::vector<fernhold::Server> servers;
    std::shared_ptr<fernhold::testing::FakeTransport> transport =
        std::make_shared<fernhold::testing::FakeTransport>();
    int removes = 0;
    /// The store's word that the project's token was replaced: its poller is rebuilt on it.
    QSignalSpy reloads{&projects, &ProjectStore::tokenReplaced};
};

}  // namespace corvane::testing
