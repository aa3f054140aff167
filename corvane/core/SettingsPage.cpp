#include "corvane/core/SettingsPage.h"

#include <QHashFunctions>

namespace corvane {

QUuid SettingsPage::projectID() const {
    if (const auto* project = std::get_if<Project>(&page)) {
        return project->id;
    }
    return {};
}

}  // namespace corvane

std::size_t std::hash<corvane::SettingsPage>::operator()(
    const corvane::SettingsPage& value) const noexcept {
    // The case by its position, and for a project page its identity.
    return qHashMulti(0, value.page.index(), value.projectID());
}
