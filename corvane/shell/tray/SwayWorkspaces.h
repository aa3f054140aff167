#pragma once

#include <QByteArray>
#include <QRect>

#include <vector>

namespace corvane {

/// How sway's answers about its workspaces read.
namespace swayworkspaces {

/// The rectangles of the visible workspaces in a GET_WORKSPACES answer; none for anything that
/// is not such an answer.
std::vector<QRect> parseWorkspaces(const QByteArray& json);

}  // namespace swayworkspaces

}  // namespace corvane
