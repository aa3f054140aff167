// A project to put in a store or a page: the one builder every view test shares, so that the
// fixtures of two pages can meet in one translation unit.
#pragma once

#include <QUuid>

#include <string>

#include "corvane/core/Project.h"

namespace corvane::testing {

/// A project with a new id, the name, and the colour and icon given.
inline Project project(const std::string& name, ProjectColor color = ProjectColor::primary,
                       std::string icon = "server.rack") {
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.color = color;
    p.icon = std::move(icon);
    return p;
}

}  // namespace corvane::testing
