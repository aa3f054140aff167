#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "corvane/core/Project.h"
#include "corvane/core/ProjectData.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/servers/ServerRow.h"
#include "fernhold/engine/FiringAlert.h"

namespace corvane {

class EmptyLine;
class RowButton;
class ServerRowPlaceholder;

/// The clickable header of one project's section in the server list: the project's icon in its
/// colour, its name, a short coloured summary of its state, and a chevron that points down while
/// the section is open and to the trailing side while it is collapsed. A click anywhere across
/// its width asks to toggle the section.
class ProjectHeader : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        QString icon;
        ProjectColor color = ProjectColor::primary;
        QString name;
        QString summary;
        ThemeColor summaryColor = ThemeColor::secondary;
        bool collapsed = false;
        friend bool operator==(const Look&, const Look&) = default;
    };

    static Look look(const Project& project, bool hasPoller, const ProjectData* data,
                     const std::vector<fernhold::FiringAlert>& visibleAlerts, bool collapsed);

    explicit ProjectHeader(QWidget* parent = nullptr);

    bool setLook(const Look& look);
    /// While set, a look that folds or unfolds the section is told to a screen reader as it
    /// shows ("Collapsed", "Expanded"): the section sets it while the header's own click is
    /// answered, so that only a fold the user asked for is heard.
    void setTellsFolds(bool tells) { tellsFolds_ = tells; }

    QSize sizeHint() const override;
    /// The chevron's rotation in degrees (0 or -90).
    qreal chevronRotation() const { return look_.collapsed ? -90 : 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Where the chevron is drawn.
    QRectF chevronRect() const;

    Look look_;
    bool tellsFolds_ = false;
};

/// One row of a section as the list planned it.
struct SectionRow {
    ServerRowInput input;
    /// The row is the highlighted search hit.
    bool highlighted = false;
};

/// What one section of the server list shows.
struct SectionPlan {
    enum class Body {
        rows,         ///< the server rows
        collapsed,    ///< nothing under the header
        placeholder,  ///< the token is being read or the first poll still runs
        notLoaded,    ///< no poller, or the first poll failed
        noServers,    ///< the project has no server
    };

    QUuid project;
    /// Absent with a single section in view.
    std::optional<ProjectHeader::Look> header;
    Body body = Body::rows;
    std::vector<SectionRow> rows;
    /// The servers of the section a search leaves out: their rows, once made, wait hidden for the
    /// search to bring them back, so that a shorter query shows them again without making them
    /// anew (and without telling a screen reader of every one).
    std::vector<std::int64_t> setAside;
};

/// One project's section of the server list: the optional header and the rows, a placeholder or
/// an empty line under it. Rows are kept by server number and updated in place; a row is only
/// created, moved or repainted when the plan asks for something new. Rows outside the section's
/// reach (`setReach`; the list gives the part in view and some way around it) are placed but wait
/// hidden until it reaches them, so that showing the panel shows only what can be seen; the
/// section's first and last rows (the ends of the keyboard's path through it), a row holding
/// the keyboard and the rows on either side of it always show. Rows the plan sets aside, and the
/// rows of a collapsed section, wait hidden out of the rows' order until a plan lists them again.
/// Object names: "projectSection"; its parts "projectHeader", "rowPlaceholder", "emptyLine", and
/// each row `serverrownames::rowName(server)`. A part it drops is hidden at once and deleted later.
class ProjectSection : public QWidget {
    Q_OBJECT

public:
    /// What applying a plan did to the rows.
    struct Changes {
        int created = 0;
        int updated = 0;
        int removed = 0;
        /// Rows the plan lists that are not made yet: the budget ran out before them.
        int unmade = 0;
        Changes& operator+=(const Changes& other);
    };

    /// How many rows one `apply` may make: `rows` new ones at most, the rows already made not
    /// counted; past it, the section shows the planned rows up to the first it could not make
    /// (those after it that were made wait hidden, set aside). The row of `through`, when the plan
    /// lists it, is made whatever the budget, and so are the rows before it.
    struct Budget {
        std::size_t rows = std::numeric_limits<std::size_t>::max();
        std::optional<std::int64_t> through;
    };

    explicit ProjectSection(const QUuid& project, QWidget* parent = nullptr);

    const QUuid& project() const { return project_; }
    Changes apply(const SectionPlan& plan, bool compact);
    /// As `apply`, making no more rows than `budget` allows; the rows it makes are taken off it.
    Changes apply(const SectionPlan& plan, bool compact, Budget& budget);

    /// The row widgets in list order (ServerRow or CompactServerRow).
    const std::vector<RowButton*>& rows() const { return order_; }
    /// The row of a server, shown or waiting hidden out of reach; null when the section has none.
    RowButton* rowOf(std::int64_t server) const;

    /// The span from `top` to `bottom` in the section's own coordinates whose rows show; by
    /// default all of them.
    void setReach(int top, int bottom);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggleRequested();
    void rowClicked(std::int64_t server);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Changes applyRows(const std::vector<SectionRow>& rows,
                      const std::vector<std::int64_t>& setAside, bool compact, Budget& budget);
    Changes clearRows();
    /// Sets every row aside, hidden, for a collapsed section: they come back as it opens.
    void foldRows();
    void relayout();
    /// Shows the rows in reach and hides the others.
    void showReached();
    QList<QWidget*> stack() const;

    QUuid project_;
    ProjectHeader* header_ = nullptr;
    EmptyLine* empty_ = nullptr;
    ServerRowPlaceholder* placeholder_ = nullptr;
    bool compact_ = true;
    /// The height of the stack as last laid out.
    int height_ = 0;
    int reachTop_ = std::numeric_limits<int>::min();
    int reachBottom_ = std::numeric_limits<int>::max();
    std::vector<RowButton*> order_;
    std::unordered_map<std::int64_t, RowButton*> byServer_;
    /// Rows set aside by a search or a fold, hidden, by server number.
    std::unordered_map<std::int64_t, RowButton*> aside_;
};

}  // namespace corvane
