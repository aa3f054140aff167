#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include "corvane/core/ServerEnvironment.h"
#include "fernhold/models/Server.h"

class QComboBox;
class QMenu;

namespace corvane {

class SettingsStore;

/// The control through which the user chooses one server's environment: automatic (from the
/// server's labels), none, production, staging or development. It shows the server's stored
/// choice and stores what the user picks. As a widget it is a drop-down list beside an optional
/// label; a menu can hold the same entries inline (addTo).
class EnvironmentPicker : public QWidget {
    Q_OBJECT

public:
    /// One entry of the picker: a title and the choice it stands for (none: automatic), or a
    /// divider.
    struct Entry {
        QString title;
        std::optional<ServerEnvironment> value;
        bool divider = false;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    /// A picker for the server of the project; `label`, when given, is shown before the list and
    /// owned by the picker.
    EnvironmentPicker(SettingsStore& settings, const QUuid& project, const fernhold::Server& server,
                      QWidget* label = nullptr, QWidget* parent = nullptr);

    /// Adds the entries to a menu as checkable items, the current choice checked; choosing one
    /// hands its value to `choose`. Build the menu's items when it is about to show, so they
    /// match the settings.
    static void addTo(QMenu* menu, const fernhold::Server& server,
                      const std::optional<ServerEnvironment>& current,
                      std::function<void(std::optional<ServerEnvironment>)> choose);

    /// A newer read of the server: its labels decide the automatic entry's title.
    void setServer(const fernhold::Server& server);

    QComboBox* comboBox() const { return combo_; }

private:
    /// The entries in order: automatic, a divider, then one per environment.
    static std::vector<Entry> entries(const fernhold::Server& server);
    void rebuild();
    void showChoice();
    void choose(int index);

    QPointer<SettingsStore> settings_;
    QUuid project_;
    fernhold::Server server_;
    QComboBox* combo_;
};

}  // namespace corvane
