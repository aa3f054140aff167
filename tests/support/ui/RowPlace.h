#pragma once

// What the server rows show of a test server's type and place (`testing::makeServer` builds a
// CX22 in Falkenstein).

#include <QString>

#include "corvane/kit/Format.h"

namespace corvane::testing {

/// "CX22 · " and the place: the flag, or the country code where no installed font draws flags.
inline QString typeAndPlace() {
    return QStringLiteral("CX22 · ") +
           Format::country(QStringLiteral("DE"), Format::flagsDrawable()) +
           QStringLiteral(" Falkenstein");
}

}  // namespace corvane::testing
