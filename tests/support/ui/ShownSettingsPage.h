#pragma once

// Which page the settings window shows, read as the user reads it: the page's row in the sidebar
// is the selected one.

#include <QListWidgetItem>

#include "corvane/core/SettingsPage.h"
#include "corvane/settings/SettingsView.h"

namespace corvane::testing {

/// Whether the settings window shows this page: its sidebar row is there and selected.
inline bool showsPage(const SettingsView& view, const SettingsPage& page) {
    const QListWidgetItem* row = view.row(page);
    return row != nullptr && row->isSelected();
}

}  // namespace corvane::testing
