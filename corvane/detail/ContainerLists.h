#pragma once

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

#include "corvane/detail/ContainerListFacts.h"
#include "fernhold/agent/Docker.h"
#include "fernhold/support/Instant.h"

namespace corvane {

/// The container page's lists under its charts: "Container" (status, health, restarts, exit,
/// image, compose project, age), then "Network" and "Storage" (or the agent upgrade notice when
/// the agent reports no ports), then the last health check. Built from one snapshot's container
/// and volumes; the page builds them anew when those change.
class ContainerLists final : public QWidget {
    Q_OBJECT

public:
    ContainerLists(const fernhold::Docker::Container& container,
                   const std::vector<fernhold::Docker::Volume>& volumes, fernhold::Instant now,
                   QWidget* parent = nullptr);

private:
    void addContainer(const fernhold::Docker::Container& container, fernhold::Instant now);
    void addNetwork(const fernhold::Docker::Container& container);
    void addStorage(const fernhold::Docker::Container& container,
                    const std::vector<fernhold::Docker::Volume>& volumes);
    void addHealth(const fernhold::Docker::Container& container);
};

}  // namespace corvane
