/*
 * Maps a notice's kind to its symbol and colour.
 */
#include "corvane/agentui/NoticeKinds.h"

#include "corvane/kit/Theme.h"

namespace corvane::noticekinds {

// Problem and warning share the triangle, so only the colour tells them apart.
QString symbolOf(NoticeKind kind) {
    return kind == NoticeKind::info ? QStringLiteral("info.circle.fill")
                                    : QStringLiteral("exclamationmark.triangle.fill");
}

QColor colorOf(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::problem:
            return Theme::red();
        case NoticeKind::warning:
            return Theme::orange();
        case NoticeKind::info:
            // Information takes the return below the switch, which also gives the function a
            // result on every path.
            break;
    }
    return Theme::info();
}

}  // namespace corvane::noticekinds
