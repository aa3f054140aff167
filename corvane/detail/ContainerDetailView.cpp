/*
 * Shows one container of a server: a header with state dot, name and health, CPU and memory
 * meters, history charts for a chosen range, and lists of its details. Two paths feed the page.
 * The model's change signal runs a refresh, which looks the container up by name in the latest
 * agent snapshot and fills everything but the charts, or swaps the body for a note when nothing is
 * found. Showing the page or choosing another range starts an asynchronous history load, whose
 * result redraws the charts. A load counter makes sure that only the newest request may change the
 * stored history.
 */
#include "corvane/detail/ContainerDetailView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

#include "corvane/agentui/ContainerJudging.h"
#include "corvane/agentui/HealthBadge.h"
#include "corvane/agentui/IconTile.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/core/ThenOn.h"
#include "corvane/detail/ContainerCharts.h"
#include "corvane/detail/ContainerLists.h"
#include "corvane/detail/ContainerPageModel.h"
#include "corvane/detail/DetailHeader.h"
#include "corvane/kit/BackButton.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/RollingLabel.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/SegmentedControl.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/UsageColors.h"
#include "corvane/kit/access/FigureAccessibility.h"

namespace corvane {

namespace {

/// Shows `text` on a line of the header, shortened in the middle when the row is too narrow and
/// whole in its tooltip.
void showContainerLine(QLabel* line, const QString& text) {
    line->setText(text);
    // Qt renders a tooltip that looks like rich text as markup, and container and image names come
    // from outside the program, hence the detour through the plain-text helper.
    line->setToolTip(Format::plainToolTip(text));
}

QString containerText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// ---- Meters ----

struct ContainerMeters::Row {
    IconTile* tile = nullptr;
    RollingLabel* value = nullptr;
    ThemedLabel* detail = nullptr;
    UsageBar* bar = nullptr;
    // Read by the bar's colour callback whenever it is called, so a new colour needs no new bar.
    ThemeColor color = ThemeColor::green;

    // Fills the row's texts and its bar. Without a fraction the bar is hidden and keeps its old
    // colour and length, which the next fraction replaces before it is shown again.
    void set(const QString& valueText, const QString& detailText, std::optional<double> fraction) {
        value->setValue(valueText);
        detail->setText(detailText);
        if (fraction) {
            // Set ahead of the fraction, so that a repaint caused by the new fraction already
            // finds the matching colour.
            color = usage::barColor(*fraction);
            bar->setFraction(*fraction);
        }
        bar->setVisible(fraction.has_value());
        // The value's parent is the line widget that the constructor exported as one accessible
        // figure, so its spoken text is brought up to date after both labels have changed.
        figureaccess::update(value->parentWidget());
    }
};

ContainerMeters::ContainerMeters(QWidget* parent)
    : QWidget(parent), cpu_(std::make_unique<Row>()), memory_(std::make_unique<Row>()) {
    setObjectName(QStringLiteral("meters"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto make = [&](Row* row, const QString& symbol, SystemColor tint, const QString& title,
                    const QString& name) {
        auto* line = new QWidget(this);
        line->setObjectName(name);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(10, 9, 10, 9);
        h->setSpacing(10);
        row->tile = new IconTile(
            symbol, [tint] { return Theme::system(tint); }, 24, line);
        h->addWidget(row->tile, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 0);
        top->addWidget(
            new ThemedLabel(title, ThemeColor::text, Theme::font(13, QFont::DemiBold), line));
        top->addStretch(1);
        top->addSpacing(6);
        row->value = new RollingLabel(line);
        row->value->setObjectName(QStringLiteral("meterValue"));
        row->value->setFont(Theme::font(13, QFont::DemiBold));
        top->addWidget(row->value, 0, Qt::AlignBaseline);
        row->detail = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), line);
        row->detail->setObjectName(QStringLiteral("meterDetail"));
        // A QLabel left at its default format would interpret text that looks like markup.
        row->detail->setTextFormat(Qt::PlainText);
        top->addWidget(row->detail, 0, Qt::AlignBaseline);
        texts->addLayout(top);
        // The callback outlives this lambda's call, so it holds a copy of the pointer. The Row is
        // owned through a unique_ptr and keeps its address for as long as the meters exist.
        Row* self = row;
        row->bar = new UsageBar(
            0, [self] { return Theme::color(self->color); }, line);
        row->bar->setObjectName(QStringLiteral("meterBar"));
        // Stays hidden until an update brings a fraction, so no empty bar shows before the first
        // reading.
        row->bar->hide();
        texts->addWidget(row->bar);
        h->addLayout(texts, 1);
        column->addWidget(line);
        // Heard as one line: the title, the value and the detail ("CPU, 2.5%, of the whole
        // server").
        figureaccess::exportFigure(line);
    };
    make(cpu_.get(), QStringLiteral("cpu"), SystemColor::blue, QStringLiteral("CPU"),
         QStringLiteral("cpuMeter"));
    make(memory_.get(), QStringLiteral("memorychip"), SystemColor::purple, QStringLiteral("Memory"),
         QStringLiteral("memoryMeter"));
    // One line for both: a stopped container's memory, "Memory, -", is two words alone.
    figureaccess::exportFigureList(this);
    followAppearance(this, [this] { QWidget::update(); });
}

// Defined here because the unique_ptr members need the complete Row type to delete it, and Row is
// defined only in this file.
ContainerMeters::~ContainerMeters() = default;

void ContainerMeters::update(const fernhold::Docker::Container& container,
                             std::int64_t hostMemory) {
    const bool running = container.isRunning();
    // The CPU figure is a percentage and the bar takes a fraction: 42 becomes 0.42. A running
    // container without a reading gets an empty bar at 0, while a stopped one gets no bar.
    cpu_->set(Format::cpu(container.cpu), QStringLiteral("of the whole server"),
              running ? std::optional(container.cpu.value_or(0) / 100) : std::nullopt);
    const auto share = containerjudging::memoryShare(container, hostMemory);
    // The amount and the share are independent: memory in use is written even when no share can be
    // given, in which case the detail is empty and the bar hidden.
    memory_->set(container.memory ? Format::memory(*container.memory) : QStringLiteral("-"),
                 share ? share->of : QString(),
                 running && share ? std::optional(share->fraction) : std::nullopt);
    // Named with its class because this class's own update hides the one that schedules a repaint.
    // The repaint is needed since the CPU row changes height as its bar comes and goes, and the
    // divider is painted at that row's lower edge.
    QWidget::update();
}

void ContainerMeters::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Card::paintSurface(painter, QRectF(rect()));
    // The line under the CPU row starts under its texts.
    if (auto* first = findChild<QWidget*>(QStringLiteral("cpuMeter"))) {
        // 44 is the row's left margin of 10, the icon of 24 and the spacing of 10; the line ends
        // 10 before the right edge. At a width of 300 it runs from 44 to 290. These numbers must
        // follow the layout in the constructor.
        painter.fillRect(QRectF(44, first->geometry().bottom(), width() - 44 - 10, 1),
                         Theme::divider());
    }
}

// ---- Page ----

ContainerDetailView::ContainerDetailView(ContainerPageModel& model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("containerPage"));
    // Reads the member, as the parameter has been moved from by now.
    const QString serverName = containerText(inputs_.server.name);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // Header.
    const DetailHeader parts =
        buildDetailHeader(this, QStringLiteral("Back to ") + serverName, [this] {
            if (inputs_.back) {
                inputs_.back();
            }
        });
    dot_ = parts.dot;
    QWidget* header = parts.widget;
    auto* row = parts.row;
    back_ = parts.back;
    back_->setToolTip(Format::plainToolTip(QStringLiteral("Back to ") + serverName));
    auto* column = parts.column;
    auto* nameRow = parts.nameRow;
    // The name is as high as the server page's, which is a plain label's line.
    auto* name =
        new ThemedLabel(QString(), ThemeColor::text, Theme::font(14, QFont::DemiBold), header);
    name->setObjectName(QStringLiteral("containerName"));
    name->setElideMode(Qt::ElideMiddle);
    // The ignored width lets a long name be shortened instead of forcing the page wider.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    name_ = name;
    // The name is written once and never refreshed: the page stays bound to it, so a container
    // created again under the same name is picked up by the next refresh.
    showContainerLine(name_, inputs_.name);
    nameRow->addWidget(name_, 1, Qt::AlignVCenter);
    badge_ = new HealthBadge(QString(), header);
    badge_->setObjectName(QStringLiteral("healthBadge"));
    badge_->hide();
    nameRow->addWidget(badge_, 0, Qt::AlignVCenter);
    nameRow->addStretch(0);
    column->addLayout(nameRow);
    auto* subtitle = new ElidedLabel(ThemeColor::secondary, Theme::font(12), header);
    subtitle->setObjectName(QStringLiteral("containerSubtitle"));
    subtitle->setElideMode(Qt::ElideMiddle);
    subtitle->setSelectable(true);
    subtitle_ = subtitle;
    column->addWidget(subtitle_);
    row->addLayout(column, 1);
    page->addWidget(new Inset(header, 16, 14, 16, 0, this));

    // Meters, activity and charts, while the container exists.
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("containerBody"));
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    meters_ = new ContainerMeters(body_);
    body->addWidget(new Inset(meters_, 16, 12, 16, 0, body_));
    body->addWidget(new SectionCaption(QStringLiteral("Activity"), body_, QMargins(16, 18, 16, 4)));
    rangePicker_ = new SegmentedControl(body_);
    rangePicker_->setObjectName(QStringLiteral("rangePicker"));
    QList<SegmentedControl::Option> ranges;
    for (ContainerRange range : allContainerRanges) {
        const auto raw = rawValue(range);
        const QString text = QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
        // The text serves as both the option's value and its label, and the slot below parses that
        // value back into a range.
        ranges.append({text, text});
    }
    rangePicker_->setOptions(ranges);
    rangePicker_->setSelection(QString::fromLatin1(rawValue(range_).data()));
    connect(rangePicker_, &SegmentedControl::selectionChanged, this, [this](const QVariant& v) {
        if (auto range = parseContainerRange(v.toString().toStdString())) {
            setRange(*range);
        }
    });
    body->addWidget(new Inset(rangePicker_, 16, 2, 16, 0, body_));
    charts_ = new ContainerCharts(body_);
    charts_->setObjectName(QStringLiteral("containerCharts"));
    body->addWidget(new Inset(charts_, 16, 12, 16, 0, body_));
    page->addWidget(body_);

    gone_ = new QLabel(
        QStringLiteral("This container no longer exists on ") + serverName + QStringLiteral("."),
        this);
    gone_->setObjectName(QStringLiteral("containerGone"));
    gone_->setTextFormat(Qt::PlainText);
    gone_->setWordWrap(true);
    gone_->setFont(Theme::font(12));
    auto* goneBox = new Inset(gone_, 16, 16, 16, 16, this);
    goneBox->setObjectName(QStringLiteral("containerGoneBox"));
    page->addWidget(goneBox);
    page->addSpacing(14);
    page->addStretch(1);

    // The note is a plain QLabel that does not follow the theme by itself, so its colour is set
    // now and again on each appearance change.
    auto recolour = [this] {
        QPalette p = gone_->palette();
        p.setColor(QPalette::WindowText, Theme::secondary());
        gone_->setPalette(p);
    };
    recolour();
    followAppearance(this, recolour);
    // This signal refreshes the header, meters and lists but not the charts, which are redrawn
    // only by the constructor, a range change or a finished load.
    refreshWhileShown(this, &model_, &ContainerPageModel::changed, [this] { refresh(); });
    refresh();
    // Gives the charts their window and empty text before any history is there; the first load
    // starts when the page is shown.
    redrawCharts();
}

ContainerDetailView::~ContainerDetailView() = default;

// Finds the container by exact name in the current snapshot and returns a copy. No agent state, no
// snapshot, no Docker part and no such name all give none, and refresh then shows the note in
// place of the body.
std::optional<fernhold::Docker::Container> ContainerDetailView::container() const {
    const auto state = model_.agentState(inputs_.project, inputs_.server.id);
    if (!state || !state->snapshot || !state->snapshot->docker) {
        return std::nullopt;
    }
    const std::string wanted = inputs_.name.toStdString();
    for (const auto& candidate : state->snapshot->docker->containers) {
        if (candidate.name == wanted) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::int64_t ContainerDetailView::hostMemory() const {
    const auto state = model_.agentState(inputs_.project, inputs_.server.id);
    // 0 stands for an unknown total while there is no snapshot.
    return state && state->snapshot ? state->snapshot->memory.total : 0;
}

void ContainerDetailView::refresh() {
    const auto found = container();
    const QString serverName = containerText(inputs_.server.name);
    // The colour kept when no container is found; a found one replaces it with the colour judged
    // from its state.
    ThemeColor dotColor = ThemeColor::off;
    if (!found) {
        badge_->hide();
        showContainerLine(subtitle_, serverName);
    } else {
        dotColor = containerjudging::describe(*found, model_.now()).color;
        if (found->health) {
            badge_->setHealth(QString::fromStdString(*found->health));
            badge_->show();
        } else {
            badge_->hide();
        }
        showContainerLine(subtitle_,
                          containerText(found->image) + QStringLiteral(" \u00B7 ") + serverName);
        meters_->update(*found, hostMemory());
        const auto state = model_.agentState(inputs_.project, inputs_.server.id);
        std::vector<fernhold::Docker::Volume> volumes;
        if (state && state->snapshot && state->snapshot->docker) {
            volumes = state->snapshot->docker->volumes;
        }
        // The lists are rebuilt only when what they show changed.
        if (!lists_ || listed_ != found || listedVolumes_ != volumes) {
            // Deleting the widget also takes it out of the body's layout, and on the first pass
            // the pointer is null, which delete accepts. The new lists are then appended below the
            // charts.
            delete lists_;
            lists_ = new ContainerLists(*found, volumes, model_.now(), body_);
            body_->layout()->addWidget(lists_);
            listed_ = found;
            // Moved only after the lists have been built from it.
            listedVolumes_ = std::move(volumes);
        }
    }
    dot_->setColor(dotColor);
    body_->setVisible(found.has_value());
    // Toggles the box around the note, so that its margins of 16 disappear together with the text.
    gone_->parentWidget()->setVisible(!found.has_value());
}

void ContainerDetailView::redrawCharts() {
    charts_->update(range_, history_, failed_, model_.now());
}

void ContainerDetailView::setRange(ContainerRange range) {
    // Choosing the current range again does nothing, which also ends the round trip if setting the
    // picker's selection below reports a change.
    if (range == range_) {
        return;
    }
    // Must be set before the redraw and the load, since both take the range from this member.
    range_ = range;
    rangePicker_->setSelection(QString::fromLatin1(rawValue(range_).data()));
    // The history held is filtered to the new window until the new one arrives.
    redrawCharts();
    load();
}

void ContainerDetailView::load() {
    // Each request takes the next number, and only the latest may store its result. If request 4
    // for one range is still under way when request 5 starts, `load_` is 5, so a late answer to 4
    // is dropped whichever arrives first.
    const std::uint64_t mine = ++load_;
    const fernhold::Instant since = model_.now() - lookBack(range_);
    thenOn(this, model_.containerHistory(inputs_.project, inputs_.server.id, inputs_.name, since),
           [this, mine](std::optional<fernhold::ContainerHistory> result) {
               if (mine != load_) {
                   return;  // a newer load was asked for: this outcome is stale
               }
               if (result) {
                   failed_ = false;
                   history_ = std::move(result);
               } else {
                   // The history already held is kept, so its points inside the window stay drawn;
                   // the failure text appears only in a chart without points. The flag lasts until
                   // a later load succeeds.
                   failed_ = true;
               }
               redrawCharts();
           });
}

void ContainerDetailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the page comes on screen, not when the window system merely re-shows it.
    if (!event->spontaneous()) {
        load();
    }
}

}  // namespace corvane
