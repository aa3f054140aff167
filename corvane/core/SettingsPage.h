#pragma once

#include <cstddef>
#include <variant>

#include <QUuid>

namespace corvane {

/// One page of the settings window. Never stored.
struct SettingsPage {
    struct General {
        friend bool operator==(const General&, const General&) = default;
    };
    struct Alerts {
        friend bool operator==(const Alerts&, const Alerts&) = default;
    };
    struct About {
        friend bool operator==(const About&, const About&) = default;
    };
    /// The page of one project, where its per-server prices, environments and alerts are set.
    struct Project {
        QUuid id;
        friend bool operator==(const Project&, const Project&) = default;
    };

    std::variant<General, Alerts, About, Project> page;

    static SettingsPage general() { return {General{}}; }
    static SettingsPage alerts() { return {Alerts{}}; }
    static SettingsPage about() { return {About{}}; }
    static SettingsPage project(const QUuid& id) { return {Project{id}}; }

    /// The project of a project page; null for the other pages.
    QUuid projectID() const;

    /// Same page, and for project pages the same project.
    friend bool operator==(const SettingsPage&, const SettingsPage&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::SettingsPage> {
    std::size_t operator()(const corvane::SettingsPage& value) const noexcept;
};
