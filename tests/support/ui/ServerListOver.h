#pragma once

// The panel's server list page made of a real server list over a fake model: it follows the
// panel's query as the application's page does, without the row lookup a test here does not use.

#include <QString>

#include <functional>
#include <optional>

#include "corvane/shell/panel/PopoverView.h"
#include "corvane/shell/servers/ServerList.h"
#include "support/ui/FakeServerListModel.h"

namespace corvane::testing {

/// A factory for `PanelPages::serverList`: each page a `ServerList` bound to `model`, which must
/// outlive the pages.
inline std::function<ServerListPage(const ServerListInputs&)> serverListOver(
    FakeServerListModel& model) {
    return [&model](const ServerListInputs& inputs) {
        auto* list = new ServerList;
        list->bind(model);
        list->setQuery(inputs.query);
        ServerListPage page;
        page.widget = list;
        page.update = [list](const QString& query, const std::optional<DetailTarget>&) {
            list->setQuery(query);
        };
        return page;
    };
}

}  // namespace corvane::testing
