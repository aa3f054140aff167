#pragma once

// The costs page's world, shared by its tests: two projects with reports, and the rows as shown.

#include <QLayout>
#include <QStringList>

#include <vector>

#include "corvane/shell/costs/CostsRowView.h"
#include "corvane/shell/costs/CostsView.h"
#include "support/ui/CostsFixtures.h"
#include "support/ui/Parts.h"

namespace corvane::testing {

/// The page's rows in the order shown.
inline std::vector<CostsRowView*> costRowViews(const CostsView& view) {
    std::vector<CostsRowView*> rows;
    QLayout* layout = part(view, "costRows")->layout();
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* row = qobject_cast<CostsRowView*>(layout->itemAt(i)->widget())) {
            rows.push_back(row);
        }
    }
    return rows;
}

/// Two projects with reports and data: Shop (one server, one volume), Lab (one server).
struct TwoProjects {
    Project shop = costsProject("Shop", "100");
    Project lab = costsProject("Lab", "50");
    CostsSource source;

    TwoProjects() {
        source.projects = {shop, lab};
        source.scope = {shop, lab};
        source.now = at("2025-01-20T00:00:00Z");
        ProjectData shopData;
        shopData.servers = {server(1, "web")};
        shopData.volumes = {volume(3, 40)};
        source.data[shop.id] = shopData;
        source.reports[shop.id] = report({line(Kind::server, 1, "web", "8.00", "20.00"),
                                          line(Kind::volume, 3, "data", "1.00", "2.00")});
        ProjectData labData;
        labData.servers = {server(2, "gpu", "ccx33")};
        source.data[lab.id] = labData;
        source.reports[lab.id] = report({line(Kind::server, 2, "gpu", "30.00", "90.00")});
    }
};

inline QStringList rowIDs(const CostsView& view) {
    QStringList ids;
    for (CostsRowView* row : costRowViews(view)) {
        ids << row->row().id;
    }
    return ids;
}

}  // namespace corvane::testing
