#pragma once

#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

#include "corvane/core/Project.h"

namespace corvane {

/// One entry of the project menu.
struct ProjectMenuItem {
    enum class Kind { allProjects, project, separator, addProject, settings, checkForUpdates };

    Kind kind = Kind::separator;
    QString title;
    /// Symbol name; empty for separators.
    QString symbol;
    /// The project's colour tints its symbol (project items only).
    ProjectColor colour = ProjectColor::primary;
    bool checked = false;
    QKeySequence key;
    /// The project a project item chooses.
    std::optional<QUuid> project;

    friend bool operator==(const ProjectMenuItem&, const ProjectMenuItem&) = default;
};

/// The menu under the header's project switcher: "All Projects" (with two or more projects),
/// one item per project, "Add Project…", "Settings…", and "Check for Updates…" when updates are
/// on. Built anew for every pop-up; it deletes itself when it closes.
class ProjectMenu final : public QMenu {
    Q_OBJECT

public:
    using Run = std::function<void(const ProjectMenuItem&)>;

    /// The entries for the store's state, in menu order.
    static std::vector<ProjectMenuItem> items(const std::vector<Project>& projects,
                                              const std::optional<QUuid>& selectedID, bool showsAll,
                                              bool updatesOn);

    /// A menu of the entries; choosing one calls `run` with it.
    ProjectMenu(const std::vector<ProjectMenuItem>& items, Run run, QWidget* parent = nullptr);

    /// Where the menu's top-left corner goes, in the coordinates of the switcher's frame: 6 left
    /// of its left edge and 4 below its bottom edge.
    static QPoint anchor(const QRect& switcherFrame);
};

}  // namespace corvane
