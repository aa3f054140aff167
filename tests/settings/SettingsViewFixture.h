#pragma once

// The settings window over a real monitor and stores, each project polled through a fake provider
// of its own: the fixture of the settings window's tests.

#include "corvane/settings/SettingsSidebar.h"
#include "corvane/settings/SettingsView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/kit/AppActions.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/AlertsPage.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/GeneralPage.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/shell/app/MonitorGeneralModel.h"
#include "corvane/shell/app/MonitorSettingsModel.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/app/UpdatesAboutModel.h"
#include "settings/TokenSheetCases.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/core/TokenChecks.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/StandInDesktop.h"

namespace corvane::testing {

using fernhold::TokenAccess;
using fernhold::testing::FakeTransport;

/// Shows a page of the window as the user does: by choosing its row in the sidebar.
inline void chooseSettingsPage(SettingsView& view, const SettingsPage& page) {
    QListWidgetItem* row = view.row(page);
    ASSERT_NE(row, nullptr) << "no row for the page";
    findPart<QListWidget>(view, "sidebar")->setCurrentItem(row);
}

/// The monitor's settings model, counting how often the window reads the project list.
class SettingsViewCountingModel final : public SettingsModel {
public:
    SettingsViewCountingModel(Monitor& monitor, CheckToken checkToken)
        : inner_(monitor, std::move(checkToken)) {
        connect(&inner_, &SettingsModel::changed, this, &SettingsModel::changed);
    }

    std::vector<Project> projects() const override {
        ++projectReads;
        return inner_.projects();
    }
    std::optional<Project> project(const QUuid& id) const override { return inner_.project(id); }
    std::optional<QUuid> selectedID() const override { return inner_.selectedID(); }
    std::vector<fernhold::Server> servers(const QUuid& project) const override {
        return inner_.servers(project);
    }
    QFuture<Outcome<QUuid>> add(const std::string& name, const std::string& token,
                                TokenAccess access) override {
        return inner_.add(name, token, access);
    }
    QFuture<Outcome<Done>> replaceToken(const QUuid& id, const std::string& token,
                                        TokenAccess access) override {
        return inner_.replaceToken(id, token, access);
    }
    QFuture<Outcome<Done>> remove(const QUuid& id) override { return inner_.remove(id); }
    QFuture<fernhold::TokenCheck> checkToken(const std::string& token) override {
        return inner_.checkToken(token);
    }
    void update(const QUuid& id, const std::function<void(Project&)>& change) override {
        inner_.update(id, change);
    }

    QFuture<bool> openAddress(const QUrl& address) override { return desktop.open(address); }
    /// Where the page's addresses open.
    StandInDesktop desktop;
    /// How often the window asked for the project list.
    mutable int projectReads = 0;

private:
    MonitorSettingsModel inner_;
};

class SettingsViewFixture : public SettingsFixture {
protected:
    Monitor::Services services() {
        Monitor::Services out;
        out.notifications = std::make_shared<FakeDesktopNotifications>();
        out.folder = std::make_shared<MemoryDataFolder>();
        out.defaults = defaults;
        out.secrets = secrets;
        out.agentConnector = std::make_shared<FakeAgentClient>();
        out.sleepWatcher = std::make_shared<FakeSleepWatcher>();
        out.ownerAuth = std::make_shared<FakeOwnerAuth>();
        out.clock = clock;
        out.makePoller = [this](const QUuid& project, const std::string&, TokenAccess access) {
            auto api = std::make_shared<FakeHetznerClient>(access);
            apis[project] = api;
            return std::make_shared<ProjectPoller>(project, access, api, nullptr);
        };
        return out;
    }

    QUuid addProject(const std::string& name) {
        QFuture<Outcome<QUuid>> added = projects.add(name, "token-" + name, TokenAccess::readOnly);
        EXPECT_TRUE(spinUntil([&] { return added.isFinished(); }));
        return added.result().value();
    }

    /// Waits until the monitor has read the tokens it asked for, every poller has polled and no
    /// poll runs, and the loop waits on its timer. (A pass of a loop restarted meanwhile may still
    /// poll a new poller after the newest pass, which left that poller to it, has ended.)
    bool monitorWaits() {
        return spinUntil([&] {
            const auto* loop = monitor.findChild<QTimer*>(Monitor::loopTimerName);
            if (monitor.readingTokens() || loop == nullptr || !loop->isActive()) {
                return false;
            }
            return std::ranges::all_of(monitor.pollers(), [&](const auto& entry) {
                return serverReads(entry.first) > 0 && !entry.second->isLoading();
            });
        });
    }
    /// A project whose poll gave it `servers`.
    QUuid polledProject(const std::string& name, std::vector<fernhold::Server> servers) {
        const QUuid id = addProject(name);
        EXPECT_TRUE(monitorWaits());
        polled(id, std::move(servers));
        return id;
    }
    /// Lets the project's next poll bring `servers`, and waits until the monitor has it.
    void polled(const QUuid& project, std::vector<fernhold::Server> servers) {
        apis.at(project)->setServers(std::move(servers));
        const int before = serverReads(project);
        auto* loop = monitor.findChild<QTimer*>(Monitor::loopTimerName);
        ASSERT_NE(loop, nullptr);
        QTimerEvent event(loop->timerId());
        QCoreApplication::sendEvent(loop, &event);
        ASSERT_TRUE(spinUntil([&] { return serverReads(project) > before && monitorWaits(); }));
    }
    /// How often the project's provider was asked for its servers: once per poll.
    int serverReads(const QUuid& project) const {
        const auto it = apis.find(project);
        return it == apis.end() ? 0 : it->second->count(FakeHetznerClient::Endpoint::servers);
    }

    std::optional<std::string> storedToken(const QUuid& id) const {
        return secrets->secret(Keychain::cloudTokenService, uuidText(id));
    }

    SettingsView::Inputs inputs() {
        SettingsView::Inputs in;
        in.model = &settingsModel;
        in.settings = &settings;
        in.general = &general;
        in.alerts = &model;
        in.about = &about;
        in.actions = &actions;
        return in;
    }

    std::unique_ptr<SettingsView> makeView() {
        auto view = std::make_unique<SettingsView>(inputs());
        view->resize(880, 680);
        view->show();
        waitUntilSettled(*view);
        return view;
    }

    /// The project rows of the sidebar: their texts, in order.
    static QStringList projectRows(const SettingsView& view) {
        QStringList out;
        bool inProjects = false;
        for (int i = 0; i < findPart<QListWidget>(view, "sidebar")->count(); ++i) {
            QListWidgetItem* item = findPart<QListWidget>(view, "sidebar")->item(i);
            if (inProjects) {
                out << item->text();
            }
            inProjects = inProjects || item->text() == SettingsSidebar::projectsHeading;
        }
        return out;
    }

    static QPushButton* dialogButton(QMessageBox& dialog, const QString& text) {
        for (QAbstractButton* button : dialog.buttons()) {
            if (button->text() == text) {
                return qobject_cast<QPushButton*>(button);
            }
        }
        return nullptr;
    }

    /// The fake provider of each project's latest poller.
    std::map<QUuid, std::shared_ptr<FakeHetznerClient>> apis;
    Monitor monitor{projects, settings, services()};
    SettingsViewCountingModel settingsModel{monitor, checkingThrough([this] { return transport; })};
    MonitorGeneralModel general{monitor, {}};
    Updates updates{defaults};
    UpdatesAboutModel about{updates};
    AppActions actions;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

}  // namespace corvane::testing
