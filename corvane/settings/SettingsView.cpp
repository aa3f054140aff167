#include "corvane/settings/SettingsView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <exception>
#include <utility>

#include "corvane/core/Outcome.h"
#include "corvane/core/SettingsStore.h"
#include "corvane/core/ThenOn.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/AlertsPage.h"
#include "corvane/settings/GeneralPage.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/settings/SettingsKeyboard.h"
#include "corvane/settings/SettingsModel.h"
#include "corvane/settings/SettingsSidebar.h"
#include "corvane/settings/TokenSheetFlow.h"

namespace corvane {

namespace {

/// What a failed outcome says: the keyring's reason, or nothing when it gives none.
QString settingsViewFailureText(const Outcome<Done>& outcome) {
    if (!outcome.error()) {
        return QString();
    }
    try {
        std::rethrow_exception(outcome.error());
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what()).trimmed();
    } catch (...) {
        return QString();
    }
}

bool settingsViewIsProject(const std::optional<SettingsPage>& page) {
    return page && std::holds_alternative<SettingsPage::Project>(page->page);
}

}  // namespace

SettingsView::SettingsView(Inputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
    setMinimumSize(contentMinimumWidth, contentMinimumHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("settingsSplit"));
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    // The sidebar: the list of pages, and below it the add and remove buttons.
    projects_ = in_.model->projects();
    sidebar_ = new SettingsSidebar(projects_, splitter);

    // The detail column.
    stack_ = new QStackedWidget(splitter);
    stack_->setObjectName(QStringLiteral("settingsDetail"));
    // A plain pane: the page it shows carries the name, and a screen reader entering a page says
    // that name, not "layered pane".
    declaredaccess::setRole(stack_, QAccessible::Pane);
    placeholder_ = new QWidget(stack_);
    placeholder_->setObjectName(QStringLiteral("placeholder"));
    auto* placeholderLayout = new QVBoxLayout(placeholder_);
    placeholderLayout->addStretch(1);
    placeholderIcon_ = new SymbolView(
        QStringLiteral("gearshape"), 40, [] { return Theme::secondary(); }, placeholder_);
    placeholderLayout->addWidget(placeholderIcon_, 0, Qt::AlignHCenter);
    placeholderTitle_ = new QLabel(placeholder_);
    placeholderTitle_->setObjectName(QStringLiteral("placeholderTitle"));
    placeholderTitle_->setTextFormat(Qt::PlainText);
    placeholderTitle_->setFont(Theme::font(17, QFont::Bold));
    placeholderTitle_->setAlignment(Qt::AlignCenter);
    placeholderLayout->addWidget(placeholderTitle_);
    placeholderLayout->addStretch(1);
    stack_->addWidget(placeholder_);

    splitter->addWidget(sidebar_);
    splitter->addWidget(stack_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({sidebarIdeal, 10'000});

    connect(sidebar_, &SettingsSidebar::pagePicked, this, &SettingsView::setPage);
    connect(sidebar_, &SettingsSidebar::addClicked, this, &SettingsView::addProject);
    connect(sidebar_, &SettingsSidebar::removeClicked, this, [this] {
        if (std::optional<Project> project = selectedProject()) {
            confirmRemoval(*project);
        }
    });
    // The window closes from the keyboard as the desktop's windows do: Ctrl+W (and the desktop's
    // own close keys), and Escape. An open sheet or question is a window of its own, whose keys
    // never reach these: Escape there cancels it and leaves this window open.
    QList<QKeySequence> closeKeys = QKeySequence::keyBindings(QKeySequence::Close);
    if (const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W); !closeKeys.contains(ctrlW)) {
        closeKeys.prepend(ctrlW);
    }
    closeKeys.append(QKeySequence(Qt::Key_Escape));
    auto* closing = new QShortcut(this);
    closing->setKeys(closeKeys);
    closing->setContext(Qt::WindowShortcut);
    // A key pressed while a list or a menu was open is that popup's, even when the popup already
    // closed on it before the window's keys were looked at.
    auto* popupKeys = new PopupKeys(this);
    connect(closing, &QShortcut::activated, this, [this, popupKeys] {
        if (!popupKeys->takePopupsKey()) {
            window()->close();
        }
    });

    refreshWhileShown(this, in_.model, &SettingsModel::changed, [this] { followModel(); });
    connect(in_.settings, &SettingsStore::requestedPageChanged, this,
            &SettingsView::showRequestedPage);

    showPage();
}

SettingsView::~SettingsView() {
    // The sheet and the dialog are windows of their own, parented to the window.
    delete sheet_.data();
    delete dialog_.data();
}

void SettingsView::followModel() {
    // Each poll changes the model; the rows and the page are touched only for new projects.
    if (std::vector<Project> projects = in_.model->projects(); projects != projects_) {
        projects_ = std::move(projects);
        sidebar_->setProjects(projects_);
        showPage();
    }
    if (form_) {
        form_->setServers(in_.model->servers(form_->project().id));
    }
}

QListWidgetItem* SettingsView::row(const SettingsPage& page) const {
    return sidebar_->row(page);
}

void SettingsView::setPage(const std::optional<SettingsPage>& page) {
    if (page_ == page) {
        return;
    }
    page_ = page;
    showPage();
}

std::optional<Project> SettingsView::selectedProject() const {
    if (!settingsViewIsProject(page_)) {
        return std::nullopt;
    }
    return in_.model->project(page_->projectID());
}

QString SettingsView::title() const {
    if (!page_) {
        return QStringLiteral("Settings");
    }
    switch (page_->page.index()) {
        case 0:
            return QStringLiteral("General");
        case 1:
            return QStringLiteral("Alerts");
        case 2:
            return QStringLiteral("About");
        default:
            if (std::optional<Project> project = selectedProject()) {
                return QString::fromStdString(project->name);
            }
            return QStringLiteral("Settings");
    }
}

QString SettingsView::removeTitle(const std::optional<Project>& project) {
    return QStringLiteral("Remove %1?")
        .arg(project ? QString::fromStdString(project->name) : QStringLiteral("project"));
}

QString SettingsView::tokenLeftText(const QString& name, const QString& reason) {
    const QString text = QStringLiteral("The token of %1 could not be removed from your keyring.");
    if (reason.isEmpty()) {
        return text.arg(name);
    }
    return text.arg(name) + QLatin1Char(' ') + reason;
}

void SettingsView::showPage() {
    QWidget* shown = placeholder_;
    const std::optional<Project> project = selectedProject();
    if (!page_) {
        placeholderTitle_->setText(nothingSelected);
        placeholderIcon_->setName(QStringLiteral("gearshape"));
    } else if (settingsViewIsProject(page_) && !project) {
        placeholderTitle_->setText(noProjectSelected);
        placeholderIcon_->setName(QStringLiteral("server.rack"));
    } else if (project) {
        // The form is built anew only for another project; a rename keeps it.
        if (!form_ || form_->project().id != project->id) {
            delete form_.data();
            const QUuid id = project->id;
            form_ = new ProjectForm(
                *in_.model, *in_.settings, *project, in_.model->servers(id),
                [this, id] {
                    if (std::optional<Project> found = in_.model->project(id)) {
                        confirmRemoval(*found);
                    }
                },
                stack_);
            form_->setObjectName(QStringLiteral("projectForm"));
            stack_->addWidget(form_);
        }
        shown = form_;
    } else {
        switch (page_->page.index()) {
            case 0:
                if (generalBox_ == nullptr) {
                    generalBox_ = new QWidget(stack_);
                    auto* box = new QVBoxLayout(generalBox_);
                    box->setContentsMargins(0, 0, 0, 0);
                    box->setSpacing(0);
                    notice_ = new FormText(QString(), ThemeColor::red, 12, generalBox_);
                    notice_->setObjectName(QStringLiteral("keyringNotice"));
                    notice_->setWordWrap(true);
                    notice_->setContentsMargins(20, 12, 20, 0);
                    notice_->hide();
                    // Heard as it shows, wherever the keyboard landed after the removal.
                    announce::markAnswer(notice_);
                    announce::endWithPage(notice_);
                    box->addWidget(notice_);
                    general_ =
                        new GeneralPage(*in_.general, *in_.settings, *in_.actions, generalBox_);
                    general_->setObjectName(QStringLiteral("generalPage"));
                    box->addWidget(general_, 1);
                    stack_->addWidget(generalBox_);
                }
                shown = generalBox_;
                break;
            case 1:
                if (alerts_ == nullptr) {
                    alerts_ = new AlertsPage(*in_.alerts, *in_.settings, stack_);
                    stack_->addWidget(alerts_);
                }
                shown = alerts_;
                break;
            default:
                if (about_ == nullptr) {
                    about_ = new AboutPage(*in_.about, AboutPage::configuredLinks(), stack_);
                    about_->setObjectName(QStringLiteral("aboutPage"));
                    stack_->addWidget(about_);
                }
                shown = about_;
                break;
        }
    }
    // A form left behind (another page, or its project gone) goes.
    if (form_ && shown != form_) {
        delete form_.data();
    }
    // The page is named as its row and the window's title are: a screen reader says where the
    // user is as the keyboard comes into it.
    const QString pageName = shown == placeholder_ ? placeholderTitle_->text() : title();
    if (shown->accessibleName() != pageName) {
        shown->setAccessibleName(pageName);
    }
    stack_->setCurrentWidget(shown);
    showSelection();
    // Chosen by keys in the sidebar, the page is heard with its row, as the keyboard stays there.
    sidebar_->describeCurrentRow(shown);
    showTitle();
    showRemoveState();
}

void SettingsView::showSelection() {
    sidebar_->select(page_);
}

void SettingsView::showTitle() {
    if (window() != nullptr) {
        window()->setWindowTitle(title());
    }
}

void SettingsView::showRemoveState() {
    const std::optional<Project> project = selectedProject();
    sidebar_->setRemoveEnabled(project.has_value() && !removing_.contains(project->id));
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window's frame gives itself a first title; the page's replaces it.
    showTitle();
    showRequestedPage();
}

void SettingsView::showRequestedPage() {
    const std::optional<SettingsPage> requested = in_.settings->requestedPage();
    if (!requested) {
        return;
    }
    setPage(requested);
    in_.settings->setRequestedPage(std::nullopt);
}

void SettingsView::addProject() {
    if (sheet_) {
        sheet_->raise();
        sheet_->activateWindow();
        return;
    }
    QPointer<SettingsModel> model = in_.model;
    sheet_ = new OnboardingView(
        [model](const std::string& token) {
            return model ? model->checkToken(token) : QFuture<fernhold::TokenCheck>();
        },
        [model](const std::string& name, const std::string& token, fernhold::TokenAccess access) {
            return model ? model->add(name, token, access) : QFuture<Outcome<QUuid>>();
        },
        [model](const QUrl& address) {
            return model ? model->openAddress(address) : QFuture<bool>();
        },
        true,
        // The sheet reports a stored project also once it is gone, and so, when the window goes
        // while the keyring still stores the token, after this view: the report then finds none.
        [view = QPointer<SettingsView>(this)](bool added) {
            if (view) {
                view->finishAdding(added);
            }
        },
        window());
    sheet_->setObjectName(QStringLiteral("addSheet"));
    sheet_->setWindowFlags(Qt::Sheet | Qt::Dialog);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->setWindowTitle(SettingsSidebar::addTip);
    sheet_->setFixedWidth(sheetWidth);
    sheet_->installEventFilter(this);
    TokenSheetFlow::present(sheet_, sheet_->firstField());
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    // Closing the sheet through its window's frame cancels it, as its Cancel button does. The
    // event's type comes first: the sheet also sends events while it is being destroyed, when
    // it is no longer an OnboardingView to compare with.
    if (event->type() == QEvent::Close && watched == sheet_.data()) {
        if (QPushButton* cancel = sheet_->cancelButton()) {
            event->ignore();
            cancel->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsView::finishAdding(bool added) {
    if (OnboardingView* sheet = sheet_.data()) {
        sheet_.clear();
        sheet->removeEventFilter(this);
        closed_.keep(sheet);
    }
    if (!added) {
        return;
    }
    const std::optional<QUuid> selected = in_.model->selectedID();
    setPage(selected ? std::optional(SettingsPage::project(*selected)) : std::nullopt);
}

void SettingsView::confirmRemoval(const Project& project) {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    auto* dialog = new QMessageBox(window());
    dialog->setObjectName(QStringLiteral("removeDialog"));
    dialog->setIcon(QMessageBox::Warning);
    dialog->setTextFormat(Qt::PlainText);
    dialog->setWindowTitle(QStringLiteral("Remove Project"));
    dialog->setText(removeTitle(project));
    dialog->setInformativeText(removeMessage);
    QPushButton* removeButton =
        dialog->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    QPushButton* cancel = dialog->addButton(QMessageBox::Cancel);
    dialog->setDefaultButton(cancel);
    dialog->setEscapeButton(cancel);
    const QUuid id = project.id;
    const QString name = QString::fromStdString(project.name);
    connect(dialog, &QMessageBox::finished, this, [this, dialog, removeButton, id, name] {
        const bool removes = dialog->clickedButton() == removeButton;
        if (dialog_ == dialog) {
            dialog_.clear();
        }
        closed_.keep(dialog);
        if (removes) {
            remove(id, name);
        }
    });
    dialog_ = dialog;
    dialog->open();
}

void SettingsView::remove(const QUuid& id, const QString& name) {
    if (removing_.contains(id)) {
        return;
    }
    removing_.insert(id);
    showRemoveState();
    thenOn(this, in_.model->remove(id), [this, id, name](const Outcome<Done>& removed) {
        removing_.erase(id);
        setPage(SettingsPage::general());
        showRemoveState();
        if (notice_ != nullptr) {
            // The project is gone either way; a token still in the keyring is worth a line,
            // with the keyring's reason.
            announce::showText(notice_, removed.ok()
                                            ? std::nullopt
                                            : std::optional(tokenLeftText(
                                                  name, settingsViewFailureText(removed))));
        }
    });
}

}  // namespace corvane
