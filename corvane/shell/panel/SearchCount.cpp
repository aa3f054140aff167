/*
 * Turns a match count into the bar's words, with zero and one worded apart from larger counts.
 */
#include "corvane/shell/panel/SearchCount.h"

namespace corvane::searchcount {

QString countText(std::size_t matches) {
    if (matches == 0) {
        return QStringLiteral("No match");
    }
    return QStringLiteral("%1 match%2 · ↩ opens")
        .arg(matches)
        .arg(matches == 1 ? QString() : QStringLiteral("es"));
}

}  // namespace corvane::searchcount
