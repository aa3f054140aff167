/*
 * Adapts the application's `Updates` object to the interface the About page reads. The getters
 * return the state `Updates` last copied, which `refresh()` renews, while the setter and the check
 * go to its checker directly.
 */
#include "corvane/shell/app/UpdatesAboutModel.h"

#include "corvane/kit/DesktopOpen.h"
#include "corvane/shell/app/Updates.h"

namespace corvane {

UpdatesAboutModel::UpdatesAboutModel(Updates& updates, QObject* parent)
    : AboutModel(parent), updates_(updates) {
    // Both signals lead to the one `changed`, so a listener reads the values again instead of
    // learning which one moved.
    connect(&updates_, &Updates::lastCheckChanged, this, &AboutModel::changed);
    connect(&updates_, &Updates::checksAutomaticallyChanged, this, &AboutModel::changed);
}

QString UpdatesAboutModel::version() const {
    return Updates::version();
}

bool UpdatesAboutModel::updatesOn() const {
    return updates_.controller() != nullptr;
}

bool UpdatesAboutModel::checksAutomatically() const {
    return updates_.checksAutomatically();
}

std::optional<fernhold::Instant> UpdatesAboutModel::lastCheck() const {
    return updates_.lastCheck();
}

// Without a checker the switch has nowhere to be kept, so the call does nothing.
void UpdatesAboutModel::setChecksAutomatically(bool on) {
    if (UpdateChecker* checker = updates_.controller()) {
        checker->setAutomaticallyChecks(on);
    }
}

void UpdatesAboutModel::checkForUpdates() {
    if (UpdateChecker* checker = updates_.controller()) {
        checker->checkForUpdates();
    }
}

void UpdatesAboutModel::refresh() {
    updates_.refresh();
}

QFuture<bool> UpdatesAboutModel::openAddress(const QUrl& address) {
    return openOnDesktop(address);
}

}  // namespace corvane
