#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/SettingsPage.h"

class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace corvane {

/// The settings window's sidebar: the list of pages (General, Alerts, About, the "Projects"
/// heading and one row per watched project, each with its symbol) and below it the buttons that
/// add and remove a project. It shows what the window tells it and says which page the user
/// picked; it keeps only the projects as it shows them. The list has a current row only while it
/// has the keyboard: then on the chosen page's row, which stays selected either way.
///
/// Its parts by object name: "settingsSidebar" itself, with "sidebar" (the list), "addButton" and
/// "removeProjectButton".
class SettingsSidebar final : public QWidget {
    Q_OBJECT

public:
    static inline const QString projectsHeading = QStringLiteral("Projects");
    static inline const QString addTip = QStringLiteral("Add a project");
    static inline const QString removeTip = QStringLiteral("Remove the selected project");
    /// What a screen reader calls the list of pages.
    static inline const QString listName = QStringLiteral("Settings");
    /// The sidebar's narrowest and widest width, in points.
    static constexpr int narrowest = 200;
    static constexpr int widest = 280;

    explicit SettingsSidebar(std::vector<Project> projects, QWidget* parent = nullptr);

    /// Brings the project rows in line with `projects`, in place where the list kept its order:
    /// a rename changes only its row's text.
    void setProjects(std::vector<Project> projects);
    /// Marks the page's row as the current one, or none; says nothing of it.
    void select(const std::optional<SettingsPage>& page);
    /// The row of a page; null when there is none.
    QListWidgetItem* row(const SettingsPage& page) const;
    /// While the list has the keyboard, its current row is described by what `page` (the page the
    /// row chose) shows in text, so that a screen reader hears the page with its heading, the row,
    /// as the keyboard moves there, as a tab is heard with its page; the description goes once the
    /// keyboard leaves the list or moves to another row, so that a later visit hears the row
    /// alone. Nothing while the list has not the keyboard.
    void describeCurrentRow(QWidget* page);
    /// Turns the "−" on or off; turned off while it has the window's keyboard, it gives the
    /// keyboard to the list of pages.
    void setRemoveEnabled(bool enabled);

Q_SIGNALS:
    /// The user moved to the row of a page.
    void pagePicked(const std::optional<SettingsPage>& page);
    void addClicked();
    void removeClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Puts the list's current row on the selected row while the list has the keyboard, and
    /// clears it while not: a screen reader hears the current row as the focused one. `untold`:
    /// Qt does not tell of the row now (`tellKeyboardRow` will).
    void placeKeyboardRow(bool untold = false);
    /// Tells assistive technology again that the list's keyboard is on its current row.
    void tellKeyboardRow();
    void syncProjectRows();
    void paintIcons();
    void selectRow(QListWidgetItem* item);
    /// Gives `item` (or, for null, the row described last) the description `text` and tells
    /// assistive technology so.
    void describeRow(QListWidgetItem* item, const QString& text);

    std::vector<Project> projects_;
    QListWidget* list_ = nullptr;
    /// Made once the list and the buttons are: the icons are painted from then on.
    QListWidgetItem* heading_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* remove_ = nullptr;
    bool selecting_ = false;
    /// The row described by its page (`describeCurrentRow`), while it is.
    QListWidgetItem* described_ = nullptr;
};

}  // namespace corvane
