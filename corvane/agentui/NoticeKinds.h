#pragma once

#include <QColor>
#include <QString>

namespace corvane {

/// What a notice of the agent panels is about: a problem, a warning, or information.
enum class NoticeKind { problem, warning, info };

/// How a notice's kind shows.
namespace noticekinds {

/// The kind's symbol: an "i" in a circle for information, else a triangle with "!".
QString symbolOf(NoticeKind kind);
/// The kind's colour: red, orange, or the information colour.
QColor colorOf(NoticeKind kind);

}  // namespace noticekinds

}  // namespace corvane
