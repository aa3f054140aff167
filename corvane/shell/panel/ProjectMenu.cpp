#include "corvane/shell/panel/ProjectMenu.h"

#include <QAction>

#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/panel/PanelHeader.h"

namespace corvane {

std::vector<ProjectMenuItem> ProjectMenu::items(const std::vector<Project>& projects,
                                                const std::optional<QUuid>& selectedID,
                                                bool showsAll, bool updatesOn) {
    using Kind = ProjectMenuItem::Kind;
    std::vector<ProjectMenuItem> out;
    if (projects.size() >= 2) {
        out.push_back({Kind::allProjects, QStringLiteral("All Projects"),
                       QStringLiteral("square.stack.3d.up"), ProjectColor::primary, showsAll,
                       QKeySequence(), std::nullopt});
        out.push_back({});
    }
    for (const Project& project : projects) {
        out.push_back({Kind::project, QString::fromStdString(project.name),
                       QString::fromStdString(project.icon), project.color,
                       !showsAll && selectedID == project.id, QKeySequence(), project.id});
    }
    out.push_back({});
    out.push_back({Kind::addProject, QStringLiteral("Add Project…"), QStringLiteral("plus"),
                   ProjectColor::primary, false, QKeySequence(Qt::CTRL | Qt::Key_N), std::nullopt});
    out.push_back({Kind::settings, QStringLiteral("Settings…"), QStringLiteral("gearshape"),
                   ProjectColor::primary, false, QKeySequence(Qt::CTRL | Qt::Key_Comma),
                   std::nullopt});
    if (updatesOn) {
        out.push_back({});
        out.push_back({Kind::checkForUpdates, QStringLiteral("Check for Updates…"),
                       QStringLiteral("arrow.triangle.2.circlepath"), ProjectColor::primary, false,
                       QKeySequence(), std::nullopt});
    }
    return out;
}

ProjectMenu::ProjectMenu(const std::vector<ProjectMenuItem>& items, Run run, QWidget* parent)
    : QMenu(parent), items_(items) {
    setAttribute(Qt::WA_DeleteOnClose);
    for (const ProjectMenuItem& item : items_) {
        if (item.kind == ProjectMenuItem::Kind::separator) {
            addSeparator();
            continue;
        }
        // The title is a name from the user: an ampersand in it is shown, not a mnemonic.
        QString title = item.title;
        title.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* action = addAction(title);
        if (Symbols::has(item.symbol)) {
            // A primary-coloured icon follows the menu's text colour; the others keep theirs.
            QColor tint =
                item.kind == ProjectMenuItem::Kind::project && item.colour != ProjectColor::primary
                    ? projectColor(item.colour)
                    : palette().color(QPalette::WindowText);
            action->setIcon(Symbols::icon(item.symbol, tint));
        }
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setShortcut(item.key);
        action->setShortcutVisibleInContextMenu(true);
        connect(action, &QAction::triggered, this, [run, item] {
            if (run) {
                run(item);
            }
        });
    }
}

QPoint ProjectMenu::anchor(const QRect& switcherFrame) {
    return {switcherFrame.left() - 6, switcherFrame.top() + switcherFrame.height() + 4};
}

}  // namespace corvane
