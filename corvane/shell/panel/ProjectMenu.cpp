/*
 * Turns the projects and the current choice into menu rows, and shows those rows as a popup menu.
 * `items` decides which rows appear, in what order and which is checked, as plain data without a
 * widget. The constructor makes one action or separator of each row and hands the chosen row back
 * through `run`. A private style, set on the menu alone, widens the rows by a column and paints
 * the check mark and the icon there itself.
 */
#include "corvane/shell/panel/ProjectMenu.h"

#include <QAction>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include <algorithm>

#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/AccessibleName.h"
#include "corvane/shell/panel/PanelHeader.h"

namespace corvane {

namespace {

/// Marks the chosen item the way desktop menus do, with a check mark in a column of its own
/// before the icon, instead of the frame the style draws around the icon of a checked item.
class ProjectMenuStyle final : public QProxyStyle {
public:
    // Added to the icon width both when a row is measured and when it is drawn. The two must
    // agree, or the title would be drawn in a row measured for another width.
    static constexpr int markColumn = 18;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The option is const and belongs to the caller, so a widened copy goes to the
                // base style.
                QStyleOptionMenuItem wider(*item);
                wider.maxIconWidth += markColumn;
                return QProxyStyle::sizeFromContents(type, &wider, size, widget);
            }
        }
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr ||
            item->menuItemType == QStyleOptionMenuItem::Separator) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The style draws the row, its highlight, title and shortcut; the mark and the icon are
        // ours.
        QStyleOptionMenuItem plain(*item);
        // The base style starts the title after the widened column. With no icon and no check type
        // in the copy it paints neither, so the marks below are not doubled.
        plain.maxIconWidth += markColumn;
        plain.icon = QIcon();
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        QProxyStyle::drawControl(element, &plain, painter, widget);

        const bool enabled = (item->state & State_Enabled) != 0;
        // A disabled row keeps its disabled text colour even while it is highlighted.
        const bool selected = enabled && (item->state & State_Selected) != 0;
        const QColor ink =
            item->palette.color(enabled ? QPalette::Active : QPalette::Disabled,
                                selected ? QPalette::HighlightedText : QPalette::Text);
        const QRect row = item->rect;
        if (item->checked) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // The mark spans x 6 to 17, inside the 18 of its column. In a row at y 0 of height 24,
            // `center().y()` is 11, so the mark runs from 5.5 to 16.5.
            Symbols::paint(*painter, QRectF(row.x() + 6, row.center().y() - 5.5, 11, 11),
                           QStringLiteral("checkmark"), ink);
            painter->restore();
        }
        if (!item->icon.isNull()) {
            const int side = pixelMetric(PM_SmallIconSize, option, widget);
            // Taken from the untouched option, not the widened copy. With a width of 20 and a side
            // of 16, the box starts 22 into the row and the icon 24.
            const int column = std::max(item->maxIconWidth, side);
            const QRect box(row.x() + markColumn + 4, row.y(), column, row.height());
            const QRect iconRect(box.x() + (box.width() - side) / 2,
                                 box.y() + (box.height() - side) / 2, side, side);
            item->icon.paint(painter, iconRect, Qt::AlignCenter,
                             enabled ? QIcon::Normal : QIcon::Disabled);
        }
    }
};

/// The widest a title may be.
constexpr int titleRoom = 240;

}  // namespace

// Two projects with updates on give nine entries, three of them separators; one project drops the
// first row and its separator.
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
    // `showsAll` overrides `selectedID`, and an empty `selectedID` matches no project.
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
    : QMenu(parent) {
    // The menu deletes itself once closed, so it must be created with `new`, and pointers to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* style = new ProjectMenuStyle;
    // `setStyle` takes no ownership; the parent frees the style with the menu.
    style->setParent(this);
    setStyle(style);
    for (const ProjectMenuItem& item : items) {
        if (item.kind == ProjectMenuItem::Kind::separator) {
            addSeparator();
            continue;
        }
        // The title is a name from the user: a long one ends in "…", so the menu stays narrower
        // than the panel, and an ampersand in it is shown, not a mnemonic.
        QAction* action = addAction(access::withMnemonicsEscaped(
            fontMetrics().elidedText(item.title, Qt::ElideRight, titleRoom)));
        if (Symbols::has(item.symbol)) {
            // A primary-coloured icon follows the menu's text colour; the others keep theirs.
            QColor tint =
                item.kind == ProjectMenuItem::Kind::project && item.colour != ProjectColor::primary
                    ? projectColor(item.colour)
                    : palette().color(QPalette::WindowText);
            action->setIcon(Symbols::icon(item.symbol, tint));
        }
        // Checkable comes first, since `setChecked` has no effect on an action that is not.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        action->setShortcut(item.key);
        action->setShortcutVisibleInContextMenu(true);
        // `run` and `item` are captured by copy, because the caller's list may be gone when the
        // action fires. An empty `run` makes a choice do nothing.
        connect(action, &QAction::triggered, this, [run, item] {
            if (run) {
                run(item);
            }
        });
    }
}

// The result is in the coordinates of the frame passed in: left 20, top 10 and height 28 give (14,
// 42).
QPoint ProjectMenu::anchor(const QRect& switcherFrame) {
    return {switcherFrame.left() - 6, switcherFrame.top() + switcherFrame.height() + 4};
}

}  // namespace corvane
