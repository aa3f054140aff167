#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <set>

#include "corvane/core/Project.h"
#include "corvane/core/SettingsPage.h"
#include "corvane/kit/access/ClosedWindowKeeper.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"

class QLabel;
class QListWidgetItem;
class QStackedWidget;

namespace corvane {

class AboutModel;
class AboutPage;
class AlertsModel;
class AlertsPage;
class AppActions;
class FormText;
class GeneralModel;
class GeneralPage;
class SettingsModel;
class SettingsSidebar;
class SettingsStore;

/// The whole content of the settings window: a sidebar of pages (General, Alerts, About and one
/// page per watched project) with buttons that add and remove a project, and the chosen page
/// beside it. It keeps no data of its own beyond the page shown: projects, servers and pollers
/// come through the settings model, settings from the settings store.
///
/// Other parts ask for a page by setting the settings store's requested page and then showing
/// the window; the view takes each request once, when it is shown and whenever the request
/// changes, and clears it.
///
/// Its parts by object name: "settingsSplit" with the sidebar "settingsSidebar" (SettingsSidebar)
/// and "settingsDetail", the stack whose current widget is what the detail
/// column shows: "placeholder" (with "placeholderTitle"), the box of "keyringNotice" over
/// "generalPage", the Alerts page, "aboutPage" or "projectForm". The add-project sheet "addSheet"
/// and the removal question "removeDialog" are windows of their own under the settings window
/// while open; each is hidden as it closes and kept until the next one closes
/// (`ClosedWindowKeeper`).
///
/// Ctrl+W and Escape close the window; Escape in an open sheet or question cancels that first, and
/// Escape on an open list or menu closes only that.
class SettingsView final : public QWidget {
    Q_OBJECT

public:
    /// What the view and its pages read and change; every object outlives the view.
    struct Inputs {
        SettingsModel* model = nullptr;
        SettingsStore* settings = nullptr;
        GeneralModel* general = nullptr;
        AlertsModel* alerts = nullptr;
        AboutModel* about = nullptr;
        AppActions* actions = nullptr;
    };

    static inline const QString nothingSelected = QStringLiteral("Nothing Selected");
    static inline const QString noProjectSelected = QStringLiteral("No Project Selected");
    static inline const QString removeMessage = QStringLiteral(
        "Corvane stops watching this project and deletes its token from your keyring. The project "
        "on Hetzner is not changed.");
    /// The sidebar's first width and the content's smallest size, in points.
    static constexpr int sidebarIdeal = 220;
    static constexpr int contentMinimumWidth = 680;
    static constexpr int contentMinimumHeight = 500;
    /// The width of the add-project sheet.
    static constexpr int sheetWidth = 400;

    explicit SettingsView(Inputs inputs, QWidget* parent = nullptr);
    ~SettingsView() override;

    /// The sidebar's row of a page; null when there is none.
    QListWidgetItem* row(const SettingsPage& page) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The window title: the page's name, the project's name, else "Settings".
    QString title() const;
    /// Opens the add-project sheet (or raises the open one).
    void addProject();
    /// The project of the page shown, when it is a project page and the project is watched.
    std::optional<Project> selectedProject() const;
    /// Shows a page: the sidebar's choice, a request taken, the page after adding or removing.
    void setPage(const std::optional<SettingsPage>& page);
    /// The line the General page shows when a removed project's token stayed in the keyring, with
    /// the keyring's own reason.
    static QString tokenLeftText(const QString& name, const QString& reason);
    /// "Remove <name>?", or "Remove project?" without a project.
    static QString removeTitle(const std::optional<Project>& project);
    /// Asks to confirm the removal of the project (or raises the open question).
    void confirmRemoval(const Project& project);
    /// The model changed: the project rows and the page follow new projects, the form new servers.
    void followModel();
    void showRequestedPage();
    void finishAdding(bool added);
    void remove(const QUuid& id, const QString& name);
    /// Shows the page's widget, the selection, the title and the remove button's state.
    void showPage();
    void showSelection();
    void showTitle();
    void showRemoveState();

    Inputs in_;
    std::optional<SettingsPage> page_ = SettingsPage::general();
    /// The projects as the sidebar shows them.
    std::vector<Project> projects_;

    SettingsSidebar* sidebar_;
    QStackedWidget* stack_;
    QWidget* generalBox_ = nullptr;
    GeneralPage* general_ = nullptr;
    FormText* notice_ = nullptr;
    AlertsPage* alerts_ = nullptr;
    AboutPage* about_ = nullptr;
    QPointer<ProjectForm> form_;
    QWidget* placeholder_;
    QLabel* placeholderTitle_;
    class SymbolView* placeholderIcon_;
    QPointer<OnboardingView> sheet_;
    QPointer<QMessageBox> dialog_;
    /// The sheet or question that closed last, kept for a screen reader catching up.
    ClosedWindowKeeper closed_;
    /// Projects whose removal waits for the keyring.
    std::set<QUuid> removing_;
};

}  // namespace corvane
