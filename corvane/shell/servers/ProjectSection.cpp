#include "corvane/shell/servers/ProjectSection.h"

#include <QApplication>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "corvane/kit/Format.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/ProjectSummary.h"
#include "corvane/shell/servers/ServerRowNames.h"

namespace corvane {

using namespace rowpaint;

// ---- ProjectHeader ----

ProjectHeader::Look ProjectHeader::look(const Project& project, bool hasPoller,
                                        const ProjectData* data,
                                        const std::vector<fernhold::FiringAlert>& visibleAlerts,
                                        bool collapsed) {
    return Look{QString::fromStdString(project.icon),
                project.color,
                QString::fromStdString(project.name),
                projectsummary::summary(hasPoller, data, visibleAlerts),
                projectsummary::summaryColor(hasPoller, visibleAlerts),
                collapsed};
}

namespace {

constexpr qreal headerSide = 16;
constexpr qreal headerTop = 14;
constexpr qreal headerBottom = 2;

const QFont& headerNameFont() {
    return rowFont(12, QFont::DemiBold);
}
const QFont& headerSummaryFont() {
    return rowFont(11, QFont::Normal);
}

qreal headerLine() {
    return std::max(lineHeight(headerNameFont()), lineHeight(headerSummaryFont()));
}

}  // namespace

ProjectHeader::ProjectHeader(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    makeKeyboardStop(this);
    setToolTip(QStringLiteral("Hide servers"));
}

bool ProjectHeader::setLook(const Look& look) {
    if (look == look_) {
        return false;
    }
    const bool folded = tellsFolds_ && look.collapsed != look_.collapsed;
    look_ = look;
    setToolTip(look_.collapsed ? QStringLiteral("Show servers") : QStringLiteral("Hide servers"));
    // A screen reader hears the title and summary, whether the section is open, and the help.
    setAccessibleName(look_.summary.isEmpty() ? look_.name
                                              : look_.name + QStringLiteral(", ") + look_.summary);
    declaredaccess::setState(this, {.expanded = !look_.collapsed});
    if (folded) {
        // Qt tells a screen reader of no change of "expanded", so Orca heard the new state only
        // as the header next took the keyboard: a fold or an unfold the user asked for is told
        // as it shows, in the words Orca says of the header's state.
        announce::echo(this,
                       look_.collapsed ? QStringLiteral("Collapsed") : QStringLiteral("Expanded"));
    }
    update();
    return true;
}

QSize ProjectHeader::sizeHint() const {
    return QSize(320, static_cast<int>(headerTop + headerLine() + headerBottom));
}

QRectF ProjectHeader::chevronRect() const {
    const qreal mid = headerTop + headerLine() / 2;
    return QRectF(width() - headerSide - 10, mid - 5, 10, 10);
}

void ProjectHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal line = headerLine();
    const qreal mid = headerTop + line / 2;
    const qreal iconSide = 12;
    const QRectF icon(headerSide, mid - iconSide / 2, iconSide, iconSide);
    Symbols::paint(painter, icon, look_.icon, projectColor(look_.color));

    const QRectF chevron = chevronRect();
    painter.save();
    painter.translate(chevron.center());
    painter.rotate(chevronRotation());
    painter.translate(-chevron.center());
    Symbols::paint(painter, chevron, QStringLiteral("chevron.down"), Theme::secondary());
    painter.restore();

    const qreal summaryWidth =
        look_.summary.isEmpty()
            ? 0
            : QFontMetricsF(headerSummaryFont()).horizontalAdvance(look_.summary) + 1;
    const QRectF summary(chevron.left() - 6 - summaryWidth, headerTop, summaryWidth, line);
    // In an alert's colour, the shade of it that reads as text on the header, hovered or not.
    drawPlain(painter, summary, look_.summary, headerSummaryFont(),
              surface::statusText(look_.summaryColor, this), Qt::AlignLeft);
    const qreal nameStart = icon.right() + 6;
    const qreal nameEnd = (look_.summary.isEmpty() ? chevron.left() : summary.left()) - 8;
    drawPlain(painter, QRectF(nameStart, headerTop, std::max<qreal>(nameEnd - nameStart, 0), line),
              look_.name, headerNameFont(), Theme::text(), Qt::AlignLeft);
}

// ---- ProjectSection ----

ProjectSection::Changes& ProjectSection::Changes::operator+=(const Changes& other) {
    created += other.created;
    updated += other.updated;
    removed += other.removed;
    unmade += other.unmade;
    return *this;
}

ProjectSection::ProjectSection(const QUuid& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("projectSection"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The keyboard's next stop either way shows before it is needed: Tab, or a key held down,
    // moves on before the list has scrolled and reached the rows beyond the view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && now->parentWidget() == this) {
            showReached();
        }
    });
}

namespace {

/// Takes a child out of view at once and deletes it once control returns to the event loop, so
/// that a child whose own signal led here is not deleted under its feet.
template <class W>
void discard(W*& widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->deleteLater();
        widget = nullptr;
    }
}

}  // namespace

ProjectSection::Changes ProjectSection::apply(const SectionPlan& plan, bool compact) {
    Budget unlimited;
    return apply(plan, compact, unlimited);
}

ProjectSection::Changes ProjectSection::apply(const SectionPlan& plan, bool compact,
                                              Budget& budget) {
    Changes changes;
    bool moved = false;
    if (plan.header) {
        if (header_ == nullptr) {
            header_ = new ProjectHeader(this);
            header_->setObjectName(QStringLiteral("projectHeader"));
            connect(header_, &QAbstractButton::clicked, this, [this] {
                // The fold the user asks for is told; one a search brings or takes back is not.
                const QPointer<ProjectHeader> header = header_;
                header->setTellsFolds(true);
                Q_EMIT toggleRequested();
                if (header != nullptr) {
                    header->setTellsFolds(false);
                }
            });
            header_->show();
            moved = true;
        }
        header_->setLook(*plan.header);
    } else if (header_ != nullptr) {
        discard(header_);
        moved = true;
    }

    const bool wantsPlaceholder = plan.body == SectionPlan::Body::placeholder;
    const bool wantsEmpty =
        plan.body == SectionPlan::Body::notLoaded || plan.body == SectionPlan::Body::noServers;
    if (!wantsPlaceholder && placeholder_ != nullptr) {
        discard(placeholder_);
        moved = true;
    }
    if (!wantsEmpty && empty_ != nullptr) {
        discard(empty_);
        moved = true;
    }
    if (plan.body == SectionPlan::Body::rows) {
        const std::vector<RowButton*> before = order_;
        changes += applyRows(plan.rows, plan.setAside, compact, budget);
        // Rows that came, went or changed places need placing.
        moved = moved || order_ != before;
    } else if (plan.body == SectionPlan::Body::collapsed) {
        moved = moved || !order_.empty();
        foldRows();
    } else {
        const auto cleared = clearRows();
        moved = moved || cleared.removed > 0;
        changes += cleared;
    }
    if (wantsPlaceholder && placeholder_ == nullptr) {
        placeholder_ = new ServerRowPlaceholder(this);
        placeholder_->setObjectName(QStringLiteral("rowPlaceholder"));
        placeholder_->show();
        moved = true;
    }
    if (wantsEmpty) {
        QString text = QStringLiteral("Not loaded. See the message above.");
        std::optional<EmptyLine::Link> link;
        if (plan.body == SectionPlan::Body::noServers) {
            text = QStringLiteral("No servers in this project yet.");
            link =
                EmptyLine::Link{QStringLiteral("Open Hetzner Console"), consoleProjectsAddress()};
        }
        if (empty_ == nullptr) {
            empty_ = new EmptyLine(text, link, this);
            empty_->setObjectName(QStringLiteral("emptyLine"));
            empty_->show();
            moved = true;
        } else if (empty_->text() != text || empty_->link() != link) {
            empty_->setContent(text, link);
        }
    }
    if (moved) {
        relayout();
        updateGeometry();
    }
    return changes;
}

ProjectSection::Changes ProjectSection::applyRows(const std::vector<SectionRow>& rows,
                                                  const std::vector<std::int64_t>& setAside,
                                                  bool compact, Budget& budget) {
    Changes changes;
    if (compact != compact_) {
        changes += clearRows();
        compact_ = compact;
    }
    // The rows up to the one the budget must reach are made whatever it says.
    std::size_t through = 0;
    if (budget.through) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].input.server->id == *budget.through) {
                through = i + 1;
            }
        }
    }
    std::unordered_set<std::int64_t> waiting(setAside.begin(), setAside.end());
    std::vector<RowButton*> next;
    next.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SectionRow& planned = rows[i];
        const std::int64_t id = planned.input.server->id;
        RowButton* widget = nullptr;
        bool fresh = false;
        if (auto found = byServer_.find(id); found != byServer_.end()) {
            widget = found->second;
        } else if (auto parked = aside_.find(id); parked != aside_.end()) {
            // Back from the search's leaving out: shown once placed, like the others in reach.
            widget = parked->second;
            aside_.erase(parked);
            byServer_.emplace(id, widget);
        } else if (budget.rows == 0 && i >= through) {
            // Out of budget: this row and those after it come with a later apply; the ones made
            // already wait hidden for it.
            for (std::size_t j = i; j < rows.size(); ++j) {
                waiting.insert(rows[j].input.server->id);
            }
            changes.unmade += static_cast<int>(rows.size() - i);
            break;
        } else {
            if (budget.rows > 0) {
                --budget.rows;
            }
            widget = compact ? static_cast<RowButton*>(new CompactServerRow(this))
                             : static_cast<RowButton*>(new ServerRow(this));
            connect(widget, &QAbstractButton::clicked, this, [this, id] { Q_EMIT rowClicked(id); });
            widget->setObjectName(serverrownames::rowName(id));
            byServer_.emplace(id, widget);
            fresh = true;
        }
        const bool changed =
            compact ? static_cast<CompactServerRow*>(widget)->setLook(
                          CompactServerRow::look(planned.input))
                    : static_cast<ServerRow*>(widget)->setLook(ServerRow::look(planned.input));
        widget->setHighlighted(planned.highlighted);
        if (fresh) {
            // Shown once placed, when in reach.
            ++changes.created;
        } else if (changed) {
            ++changes.updated;
        }
        next.push_back(widget);
    }
    if (next.size() != byServer_.size()) {
        std::unordered_set<RowButton*> kept(next.begin(), next.end());
        for (auto it = byServer_.begin(); it != byServer_.end();) {
            if (kept.count(it->second) != 0) {
                ++it;
                continue;
            }
            RowButton* gone = it->second;
            if (waiting.count(it->first) != 0) {
                gone->hide();
                aside_.emplace(it->first, gone);
            } else {
                discard(gone);
                ++changes.removed;
            }
            it = byServer_.erase(it);
        }
    }
    // A row set aside whose server the search no longer leaves out went with its server.
    for (auto it = aside_.begin(); it != aside_.end();) {
        if (waiting.count(it->first) == 0) {
            discard(it->second);
            ++changes.removed;
            it = aside_.erase(it);
        } else {
            ++it;
        }
    }
    order_ = std::move(next);
    return changes;
}

ProjectSection::Changes ProjectSection::clearRows() {
    Changes changes;
    for (RowButton* row : order_) {
        discard(row);
        ++changes.removed;
    }
    for (auto& [server, row] : aside_) {
        discard(row);
        ++changes.removed;
    }
    order_.clear();
    byServer_.clear();
    aside_.clear();
    return changes;
}

void ProjectSection::foldRows() {
    // Hidden, not deleted: unfolded, the same rows come back and tell a screen reader only the
    // words that changed meanwhile. Made anew, sixty rows told sixty names, and Orca dropped the
    // "Expanded" told among them.
    for (auto& [server, row] : byServer_) {
        row->hide();
        aside_.emplace(server, row);
    }
    byServer_.clear();
    order_.clear();
}

RowButton* ProjectSection::rowOf(std::int64_t server) const {
    auto found = byServer_.find(server);
    return found == byServer_.end() ? nullptr : found->second;
}

QList<QWidget*> ProjectSection::stack() const {
    QList<QWidget*> out;
    if (header_ != nullptr) {
        out.append(header_);
    }
    if (placeholder_ != nullptr) {
        out.append(placeholder_);
    }
    if (empty_ != nullptr) {
        out.append(empty_);
    }
    for (RowButton* row : order_) {
        out.append(row);
    }
    return out;
}

QSize ProjectSection::sizeHint() const {
    return QSize(320, height_);
}

QSize ProjectSection::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void ProjectSection::relayout() {
    int y = 0;
    const int w = width();
    for (QWidget* widget : stack()) {
        // A line that wraps (a note under the empty line) takes the height it needs at this width.
        const int h =
            widget->hasHeightForWidth() ? widget->heightForWidth(w) : widget->sizeHint().height();
        widget->setGeometry(0, y, w, h);
        y += h;
    }
    height_ = y;
    showReached();
}

void ProjectSection::setReach(int top, int bottom) {
    if (top == reachTop_ && bottom == reachBottom_) {
        return;
    }
    reachTop_ = top;
    reachBottom_ = bottom;
    showReached();
}

void ProjectSection::showReached() {
    const std::size_t count = order_.size();
    std::size_t focused = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (order_[i]->hasFocus()) {
            focused = i;
        }
    }
    const auto nextToFocus = [&](std::size_t i) {
        return focused < count && (i + 1 == focused || i == focused || i == focused + 1);
    };
    for (std::size_t i = 0; i < count; ++i) {
        RowButton* row = order_[i];
        const QRect placed = row->geometry();
        const bool wanted = i == 0 || i + 1 == count || nextToFocus(i) ||
                            (placed.bottom() >= reachTop_ && placed.top() <= reachBottom_);
        if (row->isHidden() == wanted) {
            row->setVisible(wanted);
        }
    }
}

bool ProjectSection::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        relayout();
        updateGeometry();
    }
    return QWidget::event(event);
}

void ProjectSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = height_;
    relayout();
    // A wrapping line is taller or shorter at the new width: the list places what follows anew.
    if (height_ != before) {
        updateGeometry();
    }
}

}  // namespace corvane
