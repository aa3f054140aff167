/*
 * Builds a fixed column of captions, rows and cards from one container, its volumes and a point in
 * time. The constructor installs the column layout, then runs the section steps, and each appends
 * its widgets at the end, so the order of the calls is the order on the page. A step with no data
 * to show returns before it adds its caption, which leaves no empty section behind. The texts are
 * worked out once during construction: ages such as the creation time are measured against the
 * given time and do not advance while the widget lives.
 */
#include "corvane/detail/ContainerLists.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <map>

#include "corvane/agentui/AgentNotice.h"
#include "corvane/agentui/ContainerJudging.h"
#include "corvane/agentui/InfoList.h"
#include "corvane/detail/ContainerListFacts.h"
#include "corvane/kit/Card.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/ThemedLabel.h"

namespace corvane {

namespace {

// Returns a function instead of a colour, so the theme is asked each time the row calls it and not
// once when the row is built. The enum is captured by value because the function outlives this
// call.
std::function<QColor()> listTint(SystemColor color) {
    return [color] { return Theme::system(color); };
}

QString listText(const std::string& text) {
    return QString::fromStdString(text);
}

QString listDateTime(fernhold::Instant instant) {
    return Format::dateTime(Format::localDateTime(instant));
}

}  // namespace

ContainerLists::ContainerLists(const fernhold::Docker::Container& container,
                               const std::vector<fernhold::Docker::Volume>& volumes,
                               fernhold::Instant now, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("containerLists"));
    // The layout has to be installed before the first section step, since those steps fetch it
    // again through layout().
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addContainer(container, now);
    // A missing port list and an empty one mean different things here. Missing brings the upgrade
    // notice in place of network and storage; empty takes the other branch, where a container with
    // mounts still gets its storage list. The health section follows in both cases.
    if (!container.ports) {
        auto* notice = new AgentNotice(AgentNotice::Kind::info,
                                       QStringLiteral("Update the agent to 0.1.1 or later to see "
                                                      "ports, volumes, networks and history for "
                                                      "each container."),
                                       std::nullopt, std::nullopt, this);
        notice->setObjectName(QStringLiteral("upgradeNotice"));
        column->addWidget(new Inset(notice, 16, 14, 16, 0, this));
    } else {
        addNetwork(container);
        addStorage(container, volumes);
    }
    addHealth(container);
}

void ContainerLists::addContainer(const fernhold::Docker::Container& container,
                                  fernhold::Instant now) {
    // The cast is unchecked and holds because the constructor sets a QVBoxLayout on this widget.
    // Another kind of layout there would have to be matched in each section step.
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* caption = new SectionCaption(QStringLiteral("Container"), this, QMargins(16, 20, 16, 4));
    column->addWidget(caption);
    auto* list = new InfoList(this);
    list->setCaption(caption);
    list->setObjectName(QStringLiteral("containerList"));
    auto add = [&](const QString& symbol, SystemColor tint, const QString& title,
                   const QString& value, const std::optional<QString>& detail) {
        list->addRow(new InfoRow(symbol, listTint(tint), title, value, detail, false));
    };

    // The status arrives with a theme colour, while rows take a system tint, so it is translated:
    // green stays green, off becomes gray, and every other colour becomes orange.
    const ContainerStatus status = containerjudging::describe(container, now);
    add(QStringLiteral("power"),
        status.color == ThemeColor::green ? SystemColor::green
        : status.color == ThemeColor::off ? SystemColor::gray
                                          : SystemColor::orange,
        QStringLiteral("Status"), status.text,
        container.startedAt
            ? std::optional(QStringLiteral("Started ") + listDateTime(*container.startedAt))
            : std::nullopt);
    // The health text is compared exactly, before it is capitalised for display. "healthy" is
    // green, "unhealthy" is red, and any other text, such as "starting", is orange. Without a
    // health value the row is left out.
    if (container.health) {
        const QString health = listText(*container.health);
        add(QStringLiteral("heart.text.square"),
            health == QLatin1String("healthy")     ? SystemColor::green
            : health == QLatin1String("unhealthy") ? SystemColor::red
                                                   : SystemColor::orange,
            QStringLiteral("Health"), containerjudging::capitalizedWords(health),
            container.healthLog && container.healthLog->time
                ? std::optional(QStringLiteral("Checked ") +
                                Format::compactDuration(*container.healthLog->time, now) +
                                QStringLiteral(" ago"))
                : std::nullopt);
    }
    // The value is the total count, while the tint and the detail look at recent restarts. Outside
    // a restart loop, 12 restarts in total with none in the last hour read "12" in teal with no
    // detail; with 3 in the last hour the row turns orange and adds "3 in the last hour".
    add(QStringLiteral("arrow.clockwise"),
        container.isRestartLoop() || container.restartsLastHour >= 3 ? SystemColor::orange
                                                                     : SystemColor::teal,
        QStringLiteral("Restarts"),
        container.restartCount == 0 ? QStringLiteral("None")
                                    : QString::number(container.restartCount),
        container.restartsLastHour >= 1
            ? std::optional(QString::number(container.restartsLastHour) +
                            QStringLiteral(" in the last hour"))
            : std::nullopt);
    // Both conditions matter: a running container gets no exit row even if it carries a finish
    // time from an earlier run, and a stopped one without a finish time gets none either.
    if (!container.isRunning() && container.finishedAt) {
        const bool clean = containerlistfacts::cleanExit(container);
        add(QStringLiteral("xmark.octagon"), clean ? SystemColor::gray : SystemColor::red,
            QStringLiteral("Exit code"), QString::number(container.exitCode),
            clean ? QStringLiteral("Stopped normally") : QStringLiteral("Stopped with an error"));
    }
    const QString image = listText(container.image);
    // The full image text is added as detail only when it contains a slash. "nginx:1.25" gets a
    // single line, while "registry.local/team/api:2" also shows its whole path under the short
    // form.
    add(QStringLiteral("shippingbox"), SystemColor::brown, QStringLiteral("Image"),
        containerjudging::shortImage(image),
        image.contains(QLatin1Char('/')) ? std::optional(image) : std::nullopt);
    if (container.project) {
        add(QStringLiteral("square.stack.3d.up"), SystemColor::indigo,
            QStringLiteral("Compose project"), listText(*container.project), std::nullopt);
    }
    if (container.createdAt) {
        add(QStringLiteral("calendar"), SystemColor::gray, QStringLiteral("Created"),
            Format::compactDuration(*container.createdAt, now) + QStringLiteral(" ago"),
            listDateTime(*container.createdAt));
    }
    column->addWidget(list);
}

void ContainerLists::addNetwork(const fernhold::Docker::Container& container) {
    // Missing lists are treated as empty ones, so the section is skipped only when there is
    // neither a port nor a network to show.
    const auto ports = container.ports.value_or(std::vector<fernhold::Docker::Container::Port>{});
    const auto networks = container.networks.value_or(std::vector<std::string>{});
    if (ports.empty() && networks.empty()) {
        return;
    }
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* caption = new SectionCaption(QStringLiteral("Network"), this, QMargins(16, 20, 16, 4));
    column->addWidget(caption);
    auto* list = new InfoList(this);
    list->setCaption(caption);
    list->setObjectName(QStringLiteral("networkList"));
    for (const auto& port : ports) {
        const QString inside =
            QString::number(port.privatePort) + QLatin1Char('/') + listText(port.type);
        // A published port reads from outside to inside: public 8080 and private 80 over tcp give
        // "8080 → 80/tcp". An unpublished one gives just "80/tcp".
        const QString title = port.publicPort ? QString::number(*port.publicPort) +
                                                    QStringLiteral(" \u2192 ") + inside
                                              : inside;
        const PortReach how = containerlistfacts::reach(port);
        std::optional<QString> detail;
        if (port.ip && *port.ip != "0.0.0.0" && *port.ip != "::") {
            detail = QStringLiteral("Bound to ") + listText(*port.ip);
        }
        list->addRow(new InfoRow(how.symbol, listTint(how.tint), title, how.text, detail, true));
    }
    for (const auto& network : networks) {
        list->addRow(new InfoRow(QStringLiteral("point.3.connected.trianglepath.dotted"),
                                 listTint(SystemColor::cyan), listText(network),
                                 QStringLiteral("Network"), std::nullopt, false));
    }
    column->addWidget(list);
}

void ContainerLists::addStorage(const fernhold::Docker::Container& container,
                                const std::vector<fernhold::Docker::Volume>& volumes) {
    if (!container.mounts || container.mounts->empty()) {
        return;
    }
    // Indexes the sizes by volume name, so each named mount below finds its size with one lookup.
    std::map<std::string, std::int64_t> sizes;
    for (const auto& volume : volumes) {
        sizes.emplace(volume.name, volume.size);  // the first of a name stays
    }
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* caption = new SectionCaption(QStringLiteral("Storage"), this, QMargins(16, 20, 16, 4));
    column->addWidget(caption);
    auto* list = new InfoList(this);
    list->setCaption(caption);
    list->setObjectName(QStringLiteral("storageList"));
    bool binds = false;
    for (const auto& mount : *container.mounts) {
        // Once one bind mount is seen the flag stays set, so the note under the list appears once
        // however many there are.
        binds = binds || mount.type == "bind";
        QString symbol = QStringLiteral("folder");
        SystemColor tint = SystemColor::blue;
        if (mount.type == "volume") {
            symbol = QStringLiteral("cylinder");
            tint = SystemColor::orange;
        } else if (mount.type == "tmpfs") {
            symbol = QStringLiteral("memorychip");
            tint = SystemColor::purple;
        }
        // The kind is the fallback text. It is replaced only when the mount has a name that is
        // among the volumes: a negative size then reads "Size unknown", and zero or more is
        // formatted as a size. A bind mount without a name keeps "Bind mount".
        QString value = containerlistfacts::kind(mount);
        if (mount.name) {
            if (auto it = sizes.find(*mount.name); it != sizes.end()) {
                value = it->second < 0 ? QStringLiteral("Size unknown") : Format::size(it->second);
            }
        }
        // The name takes precedence over the source path, so a named volume does not show where it
        // lies on the host. A read-only mount named "pgdata" reads "pgdata · read-only".
        QStringList parts;
        if (mount.name) {
            parts << listText(*mount.name);
        } else if (mount.source) {
            parts << listText(*mount.source);
        }
        // A mount that does not say whether it is read-only gets no label, the same as a writable
        // one.
        if (mount.readOnly.value_or(false)) {
            parts << QStringLiteral("read-only");
        }
        list->addRow(new InfoRow(symbol, listTint(tint), listText(mount.destination), value,
                                 parts.join(QStringLiteral(" \u00B7 ")), true));
    }
    column->addWidget(list);
    if (binds) {
        auto* note = new ThemedLabel(
            QStringLiteral("Docker measures the size of volumes only. Bind mounts are folders on "
                           "the server; their space counts toward the server's disk."),
            ThemeColor::secondary, Theme::font(11), this);
        note->setObjectName(QStringLiteral("bindMountNote"));
        note->setWordWrap(true);
        column->addWidget(new Inset(note, 16, 6, 16, 0, this));
    }
}

void ContainerLists::addHealth(const fernhold::Docker::Container& container) {
    // A check that printed nothing gets no card, whatever its exit code; the "Health" row above
    // does not depend on this.
    if (!container.healthLog || container.healthLog->output.empty()) {
        return;
    }
    const auto& log = *container.healthLog;
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(
        new SectionCaption(QStringLiteral("Last health check"), this, QMargins(16, 20, 16, 4)));
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("healthCard"));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(6);
    // Exit code 0 is the only pass. This one result picks the symbol, the text and the colour
    // together, so they cannot disagree; code 1 gives a red "Failed with code 1".
    const bool passed = log.exitCode == 0;
    const ThemeColor role = passed ? ThemeColor::green : ThemeColor::red;
    auto* labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    labelRow->addWidget(new SymbolView(
        passed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"), 12,
        [role] { return Theme::color(role); }, card));
    auto* verdict = new ThemedLabel(
        passed ? QStringLiteral("Passed")
               : QStringLiteral("Failed with code ") + QString::number(log.exitCode),
        role, Theme::font(12, QFont::DemiBold), card);
    verdict->setObjectName(QStringLiteral("healthVerdict"));
    labelRow->addWidget(verdict);
    labelRow->addStretch(1);
    stack->addLayout(labelRow);
    const QFont mono = Theme::monoFont(11);
    auto* output = new QLabel(listText(log.output), card);
    output->setObjectName(QStringLiteral("healthOutput"));
    // The output comes from a command inside the container. QLabel would otherwise guess the
    // format and could render it as rich text; as plain text, "<b>ok</b>" appears exactly as
    // printed.
    output->setTextFormat(Qt::PlainText);
    output->setFont(mono);
    output->setWordWrap(true);
    output->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(output);
    column->addWidget(new Inset(card, 16, 0, 16, 0, this));
}

}  // namespace corvane
