#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "corvane/detail/ContainerRange.h"
#include "corvane/kit/Theme.h"
#include "fernhold/agent/ContainerHistory.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/models/Server.h"

class QLabel;
class QVBoxLayout;

namespace corvane {

class DetailStatusDot;

class BackButton;
class ContainerCharts;
class ContainerLists;
class ContainerMeters;
class ContainerPageModel;
class HealthBadge;
class SegmentedControl;

/// The page of one Docker container of a server as the server's agent last reported it: header
/// (back, status dot, name, health badge, image and server), CPU and memory meters, "Activity"
/// with the range picker and the two history charts. Everything but the history follows the
/// agent store's states in place; the history loads when the page is shown and on each range
/// change, and only the newest load's outcome is applied.
///
/// The parts by object name: "backButton", "statusDot", "containerName", "healthBadge",
/// "containerSubtitle"; "containerBody" (while the container exists) with "meters",
/// "rangePicker", "containerCharts" and "containerLists"; "containerGone" ("This container no
/// longer exists on …") instead of the body.
class ContainerDetailView final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        fernhold::Server server;
        QUuid project;
        /// The container's name as the agent reports it.
        QString name;
        /// Leaves the page.
        std::function<void()> back;
    };

    ContainerDetailView(ContainerPageModel& model, Inputs inputs, QWidget* parent = nullptr);
    ~ContainerDetailView() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The container in the server's last snapshot; none when any link of the chain is missing.
    std::optional<fernhold::Docker::Container> container() const;
    /// The memory total of the snapshot that holds the container; 0 without a snapshot.
    std::int64_t hostMemory() const;
    /// Header, meters and lists from the current snapshot.
    void refresh();
    void redrawCharts();
    void setRange(ContainerRange range);
    /// Fetches the history for the current range.
    void load();

    ContainerPageModel& model_;
    Inputs inputs_;
    ContainerRange range_ = ContainerRange::day;
    std::optional<fernhold::ContainerHistory> history_;
    bool failed_ = false;
    /// Counts loads: an answer applies only while its load is the newest.
    std::uint64_t load_ = 0;

    BackButton* back_ = nullptr;
    DetailStatusDot* dot_ = nullptr;
    QLabel* name_ = nullptr;
    HealthBadge* badge_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* body_ = nullptr;
    ContainerMeters* meters_ = nullptr;
    SegmentedControl* rangePicker_ = nullptr;
    ContainerCharts* charts_ = nullptr;
    QLabel* gone_ = nullptr;
    ContainerLists* lists_ = nullptr;
    /// What the lists were built from.
    std::optional<fernhold::Docker::Container> listed_;
    std::vector<fernhold::Docker::Volume> listedVolumes_;
};

/// The container page's card of two meters, CPU and memory: a tile, the title, the value on a
/// rolling label, a detail, and while the container runs a usage bar in the meter colour. The
/// rows are "cpuMeter" and "memoryMeter", each with its "meterValue", "meterDetail" and
/// "meterBar".
class ContainerMeters final : public QWidget {
    Q_OBJECT

public:
    explicit ContainerMeters(QWidget* parent = nullptr);
    ~ContainerMeters() override;

    void update(const fernhold::Docker::Container& container, std::int64_t hostMemory);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row;
    std::unique_ptr<Row> cpu_;
    std::unique_ptr<Row> memory_;
};

}  // namespace corvane
