#pragma once

// A segmented control as the user meets it: a row of segment buttons ("segment0", "segment1", ...)
// of which the chosen one is checked.

#include <QAbstractButton>
#include <QList>
#include <QVariant>

#include "corvane/core/ServerTab.h"
#include "corvane/kit/SegmentedControl.h"

namespace corvane::testing {

/// The control's segment buttons, left to right.
inline QList<QAbstractButton*> segmentButtons(const SegmentedControl& control) {
    QList<QAbstractButton*> out;
    for (int i = 0;; ++i) {
        auto* segment = control.findChild<QAbstractButton*>(QStringLiteral("segment%1").arg(i),
                                                            Qt::FindDirectChildrenOnly);
        if (segment == nullptr) {
            return out;
        }
        out << segment;
    }
}

/// The index of the checked segment; -1 when none is.
inline int checkedSegment(const SegmentedControl& control) {
    const QList<QAbstractButton*> segments = segmentButtons(control);
    for (int i = 0; i < segments.size(); ++i) {
        if (segments[i]->isChecked()) {
            return i;
        }
    }
    return -1;
}

/// Clicks the segment of the option with this value, as the user does; false when the control
/// offers no such option.
inline bool pressSegment(const SegmentedControl& control, const QVariant& value) {
    const QList<SegmentedControl::Option> options = control.options();
    const QList<QAbstractButton*> segments = segmentButtons(control);
    for (int i = 0; i < options.size() && i < segments.size(); ++i) {
        if (options[i].first == value) {
            segments[i]->click();
            return true;
        }
    }
    return false;
}

/// Picks a tab of a server page in its "tabPicker", as the user does; false when the picker does
/// not offer it.
inline bool pressServerTab(const QWidget& page, ServerTab tab) {
    const auto* picker = page.findChild<SegmentedControl*>(QStringLiteral("tabPicker"));
    return picker != nullptr &&
           pressSegment(*picker, QString::fromUtf8(rawValue(tab).data(), rawValue(tab).size()));
}

}  // namespace corvane::testing
