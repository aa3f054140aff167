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
#include <QToolButton>

#include <gtest/gtest.h>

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
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"

namespace corvane::testing {
namespace {

using fernhold::TokenAccess;
using fernhold::testing::FakeTransport;

/// The monitor's settings model, counting the calls that rebuild pollers.
class SettingsViewCountingModel final : public SettingsModel {
public:
    explicit SettingsViewCountingModel(Monitor& monitor) : inner_(monitor) {
        connect(&inner_, &SettingsModel::changed, this, &SettingsModel::changed);
    }

    std::vector<Project> projects() const override { return inner_.projects(); }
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
    void update(const QUuid& id, const std::function<void(Project&)>& change) override {
        inner_.update(id, change);
    }
    void projectChanged() override {
        ++changes;
        inner_.projectChanged();
    }
    void reload(const QUuid& project) override { inner_.reload(project); }

    int changes = 0;

private:
    MonitorSettingsModel inner_;
};

class SettingsViewTest : public SettingsFixture {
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
        out.makePoller = [](const QUuid& project, const std::string&, TokenAccess access) {
            auto api = std::make_shared<FakeHetznerClient>(access);
            return std::make_shared<ProjectPoller>(project, access, api, nullptr);
        };
        return out;
    }

    QUuid addProject(const std::string& name) {
        QFuture<Outcome<QUuid>> added = projects.add(name, "token-" + name, TokenAccess::readOnly);
        EXPECT_TRUE(spinUntil([&] { return added.isFinished(); }));
        return added.result().value();
    }

    std::optional<std::string> storedToken(const QUuid& id) const {
        auto it = secrets->items.find({std::string(Keychain::cloudTokenService), uuidText(id)});
        if (it == secrets->items.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    SettingsView::Inputs inputs() {
        SettingsView::Inputs in;
        in.model = &settingsModel;
        in.settings = &settings;
        in.general = &general;
        in.alerts = &model;
        in.about = &about;
        in.actions = &actions;
        in.checker = TokenChecker([this] { return transport; });
        return in;
    }

    std::unique_ptr<SettingsView> makeView() {
        auto view = std::make_unique<SettingsView>(inputs());
        view->resize(880, 680);
        view->show();
        QApplication::processEvents();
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
            inProjects = inProjects || item->text() == SettingsView::projectsHeading;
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

    Monitor monitor{projects, settings, services()};
    SettingsViewCountingModel settingsModel{monitor};
    MonitorGeneralModel general{monitor, {}};
    Updates updates{defaults};
    UpdatesAboutModel about{updates};
    AppActions actions;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
};

TEST_F(SettingsViewTest, StartsOnGeneralWhateverThePanelSelected) {
    const QUuid alpha = addProject("Alpha");
    const QUuid beta = addProject("Beta");
    projects.setSelectedID(beta);

    auto view = makeView();
    EXPECT_EQ(view->page(), SettingsPage::general());
    EXPECT_EQ(view->title(), QStringLiteral("General"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("General"));
    ASSERT_NE(findPart<GeneralPage>(*view, "generalPage"), nullptr);
    EXPECT_TRUE(findPart<GeneralPage>(*view, "generalPage")->isVisible());
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->currentItem(),
              view->row(SettingsPage::general()));
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    EXPECT_TRUE(findPart<QToolButton>(*view, "addButton")->isEnabled());
    EXPECT_GE(view->minimumWidth(), SettingsView::contentMinimumWidth);
    EXPECT_GE(view->minimumHeight(), SettingsView::contentMinimumHeight);

    // Fixed rows, the heading that cannot be chosen, then the projects in the store's order.
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(0)->text(), QStringLiteral("General"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(1)->text(), QStringLiteral("Alerts"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(2)->text(), QStringLiteral("About"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->item(3)->flags() & Qt::ItemIsSelectable,
              Qt::NoItemFlags);
    EXPECT_EQ(projectRows(*view), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(view->row(SettingsPage::project(alpha))->text(), QStringLiteral("Alpha"));

    // Choosing rows in the sidebar shows their pages; the remove button follows.
    struct Case {
        SettingsPage page;
        QString title;
        bool removable;
    };
    for (const Case& row : {Case{SettingsPage::alerts(), "Alerts", false},
                            Case{SettingsPage::project(beta), "Beta", true},
                            Case{SettingsPage::about(), "About", false}}) {
        SCOPED_TRACE(row.title.toStdString());
        findPart<QListWidget>(*view, "sidebar")->setCurrentItem(view->row(row.page));
        EXPECT_EQ(view->page(), row.page);
        EXPECT_EQ(view->windowTitle(), row.title);
        EXPECT_EQ(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled(), row.removable);
    }
    EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
              findPart<AboutPage>(*view, "aboutPage"));
}

TEST_F(SettingsViewTest, WithoutProjectsThereIsNothingToRemove) {
    auto view = makeView();
    EXPECT_TRUE(projectRows(*view).isEmpty());
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());

    // No page at all: the placeholder, the plain title, nothing to remove.
    view->setPage(std::nullopt);
    EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
              findPart<QWidget>(*view, "placeholder"));
    EXPECT_EQ(findPart<QLabel>(*view, "placeholderTitle")->text(),
              QStringLiteral("Nothing Selected"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(findPart<QListWidget>(*view, "sidebar")->selectedItems().size(), 0);
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
}

TEST_F(SettingsViewTest, RequestsAreTakenOnceEach) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->setPage(SettingsPage::general());
        settings.setRequestedPage(SettingsPage::project(alpha));
        EXPECT_EQ(view->page(), SettingsPage::project(alpha));
        EXPECT_EQ(settings.requestedPage(), std::nullopt);
        ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
        EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, alpha);
        EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
                  findPart<ProjectForm>(*view, "projectForm"));
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Alpha"));
        EXPECT_TRUE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    }

    // A project that is no longer there.
    settings.setRequestedPage(SettingsPage::project(QUuid::createUuid()));
    EXPECT_EQ(settings.requestedPage(), std::nullopt);
    EXPECT_EQ(findPart<QStackedWidget>(*view, "settingsDetail")->currentWidget(),
              findPart<QWidget>(*view, "placeholder"));
    EXPECT_EQ(findPart<QLabel>(*view, "placeholderTitle")->text(),
              QStringLiteral("No Project Selected"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Settings"));
    EXPECT_FALSE(findPart<QToolButton>(*view, "removeProjectButton")->isEnabled());
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm"), nullptr);
}

TEST_F(SettingsViewTest, ARequestBeforeTheWindowExistsIsTakenAtTheFirstShow) {
    const QUuid alpha = addProject("Alpha");
    SettingsWindow window([this] { return new SettingsView(inputs()); });
    settings.setRequestedPage(SettingsPage::project(alpha));
    window.show();
    QApplication::processEvents();

    auto* view = window.window()->findChild<SettingsView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page(), SettingsPage::project(alpha));
    EXPECT_EQ(settings.requestedPage(), std::nullopt);
    // The page's title replaces the frame's first one.
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Alpha"));

    // Closing and showing again keeps the page; a later request moves it.
    window.window()->close();
    settings.setRequestedPage(SettingsPage::alerts());
    window.show();
    EXPECT_EQ(view->page(), SettingsPage::alerts());
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Alerts"));
}

TEST_F(SettingsViewTest, RemovingFromTheBarOrThePage) {
    for (bool fromPage : {false, true}) {
        for (bool confirm : {false, true}) {
            SCOPED_TRACE(std::string(fromPage ? "page" : "bar") +
                         (confirm ? " remove" : " cancel"));
            projects.setProjects({});
            secrets->items.clear();
            settingsModel.changes = 0;
            const QUuid alpha = addProject("Alpha");
            const QUuid beta = addProject("Beta");
            QFuture<void> prepared = monitor.agents().prepare(alpha, 7, AgentAddress::custom,
                                                              QStringLiteral("10.0.0.7"), 7311);
            ASSERT_TRUE(spinUntil([&] { return prepared.isFinished(); }));
            ASSERT_TRUE(monitor.agents().link(alpha, 7).has_value());

            auto view = makeView();
            view->setPage(SettingsPage::project(alpha));
            ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
            if (fromPage) {
                findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"), "removeButton")
                    ->click();
            } else {
                findPart<QToolButton>(*view, "removeProjectButton")->click();
            }
            QMessageBox* dialog = shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"));
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->text(), QStringLiteral("Remove Alpha?"));
            EXPECT_EQ(dialog->informativeText(), SettingsView::removeMessage);
            QPushButton* remove = dialogButton(*dialog, QStringLiteral("Remove"));
            ASSERT_NE(remove, nullptr);
            ASSERT_NE(dialog->button(QMessageBox::Cancel), nullptr);

            (confirm ? remove : dialog->button(QMessageBox::Cancel))->click();
            if (confirm) {
                ASSERT_TRUE(spinUntil([&] {
                    return !projects.project(alpha) && view->page() == SettingsPage::general();
                }));
                EXPECT_EQ(view->row(SettingsPage::project(alpha)), nullptr);
                EXPECT_EQ(projectRows(*view), QStringList{"Beta"});
                EXPECT_EQ(storedToken(alpha), std::nullopt);
                EXPECT_FALSE(monitor.agents().link(alpha, 7).has_value());
                EXPECT_EQ(settingsModel.changes, 1);
                EXPECT_EQ(view->windowTitle(), QStringLiteral("General"));
                EXPECT_FALSE(findPart<FormText>(*view, "keyringNotice")->isVisible());
            } else {
                spinUntil([] { return false; }, std::chrono::milliseconds(30));
                EXPECT_TRUE(projects.project(alpha).has_value());
                EXPECT_EQ(view->page(), SettingsPage::project(alpha));
                EXPECT_EQ(storedToken(alpha), "token-Alpha");
                EXPECT_TRUE(monitor.agents().link(alpha, 7).has_value());
                EXPECT_EQ(settingsModel.changes, 0);
            }
            EXPECT_TRUE(projects.project(beta).has_value());
            ASSERT_TRUE(spinUntil([&] {
                return shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")) == nullptr;
            }));
        }
    }
}

TEST_F(SettingsViewTest, ATokenLeftInTheKeyringIsToldOnTheGeneralPage) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();
    view->setPage(SettingsPage::project(alpha));
    findPart<QToolButton>(*view, "removeProjectButton")->click();
    secrets->unavailable = true;
    dialogButton(*shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")),
                 QStringLiteral("Remove"))
        ->click();
    ASSERT_TRUE(spinUntil([&] { return view->page() == SettingsPage::general(); }));

    // The project is gone, its secret is not.
    EXPECT_FALSE(projects.project(alpha).has_value());
    EXPECT_EQ(storedToken(alpha), "token-Alpha");
    EXPECT_TRUE(findPart<FormText>(*view, "keyringNotice")->isVisible());
    // With the keyring's own reason.
    EXPECT_EQ(findPart<FormText>(*view, "keyringNotice")->text(),
              QStringLiteral("The token of Alpha could not be removed from your keyring. The "
                             "keyring is locked."));
    EXPECT_EQ(
        grabLightAndDark(*view, QSize(880, 680), QStringLiteral("settings-token-left")).size(), 2u);
}

TEST_F(SettingsViewTest, AddingAProject) {
    auto view = makeView();
    view->setPage(SettingsPage::alerts());

    // Cancelled: nothing changes.
    findPart<QToolButton>(*view, "addButton")->click();
    ASSERT_NE(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), nullptr);
    EXPECT_TRUE(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->isVisible());
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->width(),
              SettingsView::sheetWidth);
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->windowModality(),
              Qt::WindowModal);
    shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"))->cancelButton()->click();
    EXPECT_EQ(shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")), nullptr);
    EXPECT_EQ(view->page(), SettingsPage::alerts());
    EXPECT_EQ(settingsModel.changes, 0);

    // Added: polled at once and its page opens.
    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(404, "not_found"));
    findPart<QToolButton>(*view, "addButton")->click();
    OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
    ASSERT_NE(sheet, nullptr);
    findPart<QLineEdit>(*sheet, "nameField")->setText(QStringLiteral("Shop"));
    findPart<QLineEdit>(*sheet, "tokenField")->setText(QString::fromStdString(sheetToken));
    findPart<QPushButton>(*sheet, "submitButton")->click();
    ASSERT_TRUE(spinUntil(
        [&] { return shownNamed<OnboardingView>(*view, QStringLiteral("addSheet")) == nullptr; }));
    ASSERT_EQ(projects.projects().size(), 1u);
    const QUuid shop = projects.projects().front().id;
    EXPECT_EQ(settingsModel.changes, 1);
    EXPECT_EQ(view->page(), SettingsPage::project(shop));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(projectRows(*view), QStringList{"Shop"});
    ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, shop);
}

/// Both token sheets, as the window opens them: centred on the window, and after every message
/// a failed test or the keyring can bring, tall enough that no line runs into another.
TEST_F(SettingsViewTest, TokenSheetsOpenOverTheWindowAndFitEveryMessage) {
    std::vector<std::string> messages;
    for (const TokenSheetCase& row : tokenSheetCases()) {
        if (row.message) {
            messages.push_back(row.name);
        }
    }
    messages.push_back("keyring refuses");
    const QUuid shop = addProject("Shop");
    auto view = makeView();
    view->move(240, 160);
    QApplication::processEvents();

    struct SheetCase {
        const char* name;
        std::function<QWidget*()> open;
        std::function<QLineEdit*(QWidget*)> token;
        std::function<QPushButton*(QWidget*)> submit;
        std::function<QPushButton*(QWidget*)> cancel;
        std::function<QLabel*(QWidget*)> message;
    };
    const SheetCase sheets[] = {
        {"add",
         [&]() -> QWidget* {
             findPart<QToolButton>(*view, "addButton")->click();
             OnboardingView* sheet = shownNamed<OnboardingView>(*view, QStringLiteral("addSheet"));
             if (sheet != nullptr) {
                 findPart<QLineEdit>(*sheet, "nameField")->setText(QStringLiteral("Shop"));
             }
             return sheet;
         },
         [](QWidget* w) { return findPart<QLineEdit>(*w, "tokenField"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "submitButton"); },
         [](QWidget* w) { return static_cast<OnboardingView*>(w)->cancelButton(); },
         [](QWidget* w) { return findPart<QLabel>(*w, "messageLabel"); }},
        {"replace",
         [&]() -> QWidget* {
             view->setPage(SettingsPage::project(shop));
             findPart<QPushButton>(*findPart<ProjectForm>(*view, "projectForm"), "replaceButton")
                 ->click();
             return shownNamed<ReplaceTokenView>(*findPart<ProjectForm>(*view, "projectForm"),
                                                 QStringLiteral("tokenSheet"));
         },
         [](QWidget* w) { return findPart<QLineEdit>(*w, "tokenField"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "submitButton"); },
         [](QWidget* w) { return findPart<QPushButton>(*w, "cancelButton"); },
         [](QWidget* w) { return findPart<QLabel>(*w, "messageLabel"); }},
    };
    for (const SheetCase& sheetCase : sheets) {
        for (const std::string& message : messages) {
            SCOPED_TRACE(std::string(sheetCase.name) + ", " + message);
            transport = std::make_shared<FakeTransport>();
            secrets->failSaves = message == "keyring refuses";
            if (secrets->failSaves) {
                transport->enqueue(sheetServerList());
                transport->enqueue(sheetReply(404, "not_found"));
            }
            for (const TokenSheetCase& row : tokenSheetCases()) {
                if (row.name == message) {
                    transport->enqueue(row.read);
                    if (row.probe) {
                        transport->enqueue(*row.probe);
                    }
                }
            }
            QWidget* sheet = sheetCase.open();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(sheet->isWindow());
            QApplication::processEvents();
            const QPoint middle = view->geometry().center();
            EXPECT_LE((sheet->geometry().center() - middle).manhattanLength(), 1)
                << sheet->geometry().center().x() << "," << sheet->geometry().center().y();
            EXPECT_TRUE(crampedWidgets(sheet).empty());

            sheetCase.token(sheet)->setText(QString::fromStdString(sheetToken));
            sheetCase.submit(sheet)->click();
            ASSERT_TRUE(spinUntil([&] { return sheetCase.submit(sheet)->isEnabled(); }));
            QApplication::processEvents();
            const QLabel* shown = sheetCase.message(sheet);
            EXPECT_TRUE(shown->isVisibleTo(sheet));
            EXPECT_FALSE(shown->text().isEmpty());
            for (const std::string& problem : crampedWidgets(sheet)) {
                ADD_FAILURE() << problem;
            }
            const QPixmap picture = sheet->grab();
            if (message == "read 500") {
                keepGrab(picture.toImage(), QStringLiteral("sheet-") + sheetCase.name,
                         Theme::appearance());
            }
            sheetCase.cancel(sheet)->click();
            QApplication::processEvents();
        }
    }
    secrets->failSaves = false;
}

/// A project name of any length or script: the page's header shows what fits and ends in "…",
/// its tooltip holds the whole name, and the page stays inside its pane at either window width,
/// so the colours, icons and budget below are all in reach.
TEST_F(SettingsViewTest, AnyProjectNameKeepsTheProjectPageInsideItsPane) {
    const struct {
        const char* name;
        QString text;
    } names[] = {
        {"56 letters", QString(56, QLatin1Char('M'))},
        {"80 letters", QString(80, QLatin1Char('M'))},
        {"10,000 letters", QString(10000, QLatin1Char('W'))},
        {"right to left",
         QStringLiteral("\u05E9\u05E8\u05EA \u05D9\u05D9\u05E6\u05D5\u05E8 ").repeated(60)},
        {"combining marks", QStringLiteral("e\u0301\u0323\u0308").repeated(500)},
    };
    auto view = makeView();
    for (const auto& n : names) {
        const QUuid id = addProject(n.text.toStdString());
        for (int width : {720, 880}) {
            SCOPED_TRACE(std::string(n.name) + " at " + std::to_string(width));
            view->resize(width, 680);
            view->setPage(SettingsPage::project(id));
            QApplication::processEvents();
            ProjectForm* form = findPart<ProjectForm>(*view, "projectForm");
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(findPart<QLabel>(*form, "headerName")->text(), n.text);
            EXPECT_EQ(findPart<QLabel>(*form, "headerName")->toolTip(), n.text);
            QWidget* pane = form->viewport();
            EXPECT_LE(form->widget()->width(), pane->width());
            EXPECT_EQ(form->horizontalScrollBar()->maximum(), 0);
            EXPECT_LE(findPart<QLabel>(*form, "headerName")
                          ->mapTo(pane, QPoint(findPart<QLabel>(*form, "headerName")->width(), 0))
                          .x(),
                      pane->width());
            // The last colour and the last icon sit furthest right.
            const auto colors = form->findChildren<QAbstractButton*>(QStringLiteral("colorChoice"));
            const auto icons = form->findChildren<QAbstractButton*>(QStringLiteral("iconChoice"));
            for (QWidget* control :
                 std::initializer_list<QWidget*>{colors.isEmpty() ? nullptr : colors.back(),
                                                 icons.isEmpty() ? nullptr : icons.back(),
                                                 findPart<DecimalField>(*form, "budgetField"),
                                                 findPart<QLineEdit>(*form, "nameField")}) {
                ASSERT_NE(control, nullptr);
                const QPoint right = control->mapTo(pane, QPoint(control->width(), 0));
                EXPECT_LE(right.x(), pane->width()) << control->metaObject()->className();
            }
        }
        if (n.text.size() > 1000) {
            const QImage image = view->grab().toImage();
            keepGrab(image, QStringLiteral("project-long-name"), Theme::appearance());
        }
    }
}

TEST_F(SettingsViewTest, EachProjectGetsAFormOfItsOwn) {
    const QUuid alpha = addProject("Alpha");
    const QUuid beta = addProject("Beta");
    auto view = makeView();
    view->setPage(SettingsPage::project(alpha));
    QPointer<ProjectForm> first = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(first, nullptr);
    findPart<QLineEdit>(*first, "nameField")->setText(QStringLiteral("Typed on Alpha"));

    findPart<QListWidget>(*view, "sidebar")->setCurrentItem(view->row(SettingsPage::project(beta)));
    ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, beta);
    EXPECT_EQ(
        findPart<QLineEdit>(*findPart<ProjectForm>(*view, "projectForm"), "nameField")->text(),
        QStringLiteral("Beta"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Beta"));
}

TEST_F(SettingsViewTest, TypingANameRenamesTheRowAndTitleInPlace) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();
    view->setPage(SettingsPage::project(alpha));
    ProjectForm* form = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(form, nullptr);
    QLineEdit* field = findPart<QLineEdit>(*form, "nameField");
    QListWidgetItem* row = view->row(SettingsPage::project(alpha));
    QApplication::setActiveWindow(view.get());
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Shop"));

    EXPECT_EQ(projects.project(alpha)->name, "Shop");
    EXPECT_EQ(row->text(), QStringLiteral("Shop"));
    EXPECT_EQ(view->row(SettingsPage::project(alpha)), row);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm"), form);
    EXPECT_EQ(findPart<QLineEdit>(*form, "nameField"), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Shop"));
}

TEST_F(SettingsViewTest, NamesAreShownAsTyped) {
    const QString name = QStringLiteral("<i>x</i> & co");
    const QUuid id = addProject(name.toStdString());
    auto view = makeView();
    view->setPage(SettingsPage::project(id));
    EXPECT_EQ(view->row(SettingsPage::project(id))->text(), name);
    EXPECT_EQ(view->windowTitle(), name);
    findPart<QToolButton>(*view, "removeProjectButton")->click();
    ASSERT_NE(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")), nullptr);
    EXPECT_EQ(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))->text(),
              QStringLiteral("Remove ") + name + QStringLiteral("?"));
    EXPECT_EQ(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))->textFormat(),
              Qt::PlainText);
    shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))
        ->button(QMessageBox::Cancel)
        ->click();
}

TEST_F(SettingsViewTest, EveryPageRendersInBothAppearances) {
    const QUuid alpha = addProject("Production");
    addProject("Staging");
    projects.update(alpha, [](Project& project) { project.color = ProjectColor::green; });
    auto view = makeView();
    struct Case {
        std::optional<SettingsPage> page;
        QString name;
    };
    for (const Case& row :
         {Case{SettingsPage::general(), "general"}, Case{SettingsPage::alerts(), "alerts"},
          Case{SettingsPage::about(), "about"}, Case{SettingsPage::project(alpha), "project"},
          Case{SettingsPage::project(QUuid::createUuid()), "no-project"},
          Case{std::nullopt, "nothing"}}) {
        SCOPED_TRACE(row.name.toStdString());
        view->setPage(row.page);
        const std::vector<QImage> images =
            grabLightAndDark(*view, QSize(880, 680), QStringLiteral("settings-") + row.name);
        ASSERT_EQ(images.size(), 2u);
        EXPECT_NE(images[0], images[1]);
    }
}

}  // namespace
}  // namespace corvane::testing
