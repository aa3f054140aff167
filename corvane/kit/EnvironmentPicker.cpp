/*
 * Offers a server's environment choice as a combo box or as menu items, both built from one entry
 * list. In the combo box each choice travels as an integer in the item data: a pick is decoded and
 * written to the settings store, and the store's change signal makes the list select the stored
 * choice again. The menu path keeps no state and hands the picked value to its caller.
 */
#include "corvane/kit/EnvironmentPicker.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/EnvironmentTitles.h"
#include "corvane/kit/FocusRing.h"

namespace corvane {

namespace {

/// The item data of an entry in the list: -1 for automatic, else the environment's position.
int entryCode(const std::optional<ServerEnvironment>& value) {
    return value ? static_cast<int>(*value) : -1;
}

// Undoes entryCode, which holds only while each enumerator's number equals its position in
// allServerEnvironments. A code outside that range, -1 included, reads as automatic.
std::optional<ServerEnvironment> entryValue(int code) {
    if (code < 0 || code >= static_cast<int>(allServerEnvironments.size())) {
        return std::nullopt;
    }
    return allServerEnvironments[static_cast<std::size_t>(code)];
}

}  // namespace

EnvironmentPicker::EnvironmentPicker(SettingsStore& settings, const QUuid& project,
                                     const fernhold::Server& server, QWidget* label,
                                     QWidget* parent)
    : QWidget(parent),
      settings_(&settings),
      project_(project),
      server_(server),
      combo_(new QComboBox(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (label) {
        layout->addWidget(label);
    }
    layout->addWidget(combo_, 1);
    setFocusProxy(combo_);
    focusring::attach(combo_);

    rebuild();
    connect(combo_, &QComboBox::activated, this, &EnvironmentPicker::choose);
    connect(&settings, &SettingsStore::changed, this, &EnvironmentPicker::showChoice);
}

std::vector<EnvironmentPicker::Entry> EnvironmentPicker::entries(const fernhold::Server& server) {
    std::vector<Entry> out{{environmenttitles::automatic(server), std::nullopt, false},
                           {{}, std::nullopt, true}};
    for (auto environment : allServerEnvironments) {
        out.push_back({QString::fromUtf8(name(environment)), environment, false});
    }
    return out;
}

void EnvironmentPicker::addTo(QMenu* menu, const fernhold::Server& server,
                              const std::optional<ServerEnvironment>& current,
                              std::function<void(std::optional<ServerEnvironment>)> choose) {
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    // The divider is skipped before the comparison with the current choice: its empty value would
    // equal automatic.
    for (const auto& entry : entries(server)) {
        if (entry.divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(entry.value == current);
        group->addAction(action);
        // The value is captured by copy, since the entries are gone once the loop ends and the
        // action fires later.
        QObject::connect(action, &QAction::triggered, menu,
                         [choose, value = entry.value] { choose(value); });
    }
}

void EnvironmentPicker::setServer(const fernhold::Server& server) {
    // Compared before server_ is overwritten. The title is the only entry text that depends on the
    // server, so an equal one lets the list stand.
    const bool sameEntries = server.id == server_.id && environmenttitles::automatic(server) ==
                                                            environmenttitles::automatic(server_);
    server_ = server;
    if (sameEntries) {
        showChoice();
    } else {
        rebuild();
    }
}

void EnvironmentPicker::rebuild() {
    // Clearing and refilling move the current index; listeners on the combo box must not hear of
    // these passing states.
    QSignalBlocker blocker(combo_);
    combo_->clear();
    for (const auto& entry : entries(server_)) {
        if (entry.divider) {
            combo_->insertSeparator(combo_->count());
        } else {
            combo_->addItem(entry.title, entryCode(entry.value));
        }
    }
    showChoice();
}

void EnvironmentPicker::showChoice() {
    if (!settings_) {
        return;
    }
    QSignalBlocker blocker(combo_);
    // Found by data because rows and codes differ: the environment with code 1 sits in row 3,
    // after automatic and the divider. A code not in the list gives -1, which selects nothing.
    const int index =
        combo_->findData(entryCode(settings_->environmentChoice(project_, server_.id)));
    combo_->setCurrentIndex(index);
}

void EnvironmentPicker::choose(int index) {
    if (!settings_ || index < 0) {
        return;
    }
    const QVariant data = combo_->itemData(index);
    if (!data.isValid()) {
        return;  // the divider
    }
    settings_->setEnvironment(entryValue(data.toInt()), project_, server_.id);
}

}  // namespace corvane
