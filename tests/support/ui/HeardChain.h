#pragma once

// What a screen reader hears round a chain of Tab: at each stop, the element with the keyboard
// by its name, role and states (tests/support/ui/Heard.h), compared with a table.

#include <QAccessible>
#include <QComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "support/Waiting.h"
#include "support/ui/FocusChain.h"
#include "support/ui/Heard.h"

namespace corvane::testing {

/// What a screen reader hears at a stop: the element with the keyboard there (a list's current
/// row for the list). A combo box is heard by its label, which comes through the "labelled by"
/// relation and stands for its name here, and by its value, the entry it shows, which a screen
/// reader reads as the combo box's text.
inline Heard heardAtStop(QWidget* stop) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
    if (face == nullptr) {
        return heard(face);
    }
    if (QAccessibleInterface* child = face->focusChild(); child != nullptr && child != face) {
        face = child;
    }
    Heard out = heard(face);
    if (face->role() == QAccessible::ComboBox) {
        const auto labels = face->relations(QAccessible::Label);
        out.name = labels.isEmpty() ? QStringLiteral("(no label)")
                                    : labels.first().first->text(QAccessible::Name);
        if (auto* combo = qobject_cast<QComboBox*>(stop)) {
            EXPECT_EQ(face->text(QAccessible::Value), combo->currentText())
                << out.name.toStdString();
            QAccessibleTextInterface* value = face->textInterface();
            EXPECT_TRUE(value != nullptr &&
                        value->text(0, value->characterCount()) == combo->currentText())
                << out.name.toStdString() << " is not heard with its value";
        }
    }
    return out;
}

/// Walks the chain of Tab from `start` round to it again and tells what is heard at each stop,
/// `start` last. A control that keeps the keyboard for a press of Tab (a time's hours, then its
/// minutes) is one stop.
inline std::vector<Heard> heardChain(QWidget* start) {
    std::vector<Heard> out;
    start->setFocus(Qt::TabFocusReason);
    if (!spinUntil([&] { return start->hasFocus(); })) {
        ADD_FAILURE() << focusChainName(start).toStdString() << " did not take the keyboard";
        return out;
    }
    QWidget* previous = start;
    for (int i = 0; i < 400; ++i) {
        QWidget* now = pressTab();
        if (now == nullptr) {
            ADD_FAILURE() << "Tab after " << focusChainName(previous).toStdString()
                          << " left the keyboard nowhere";
            return out;
        }
        if (now == previous) {
            continue;
        }
        out.push_back(heardAtStop(now));
        if (now == start) {
            return out;
        }
        previous = now;
    }
    ADD_FAILURE() << "the chain never came round";
    return out;
}

/// What is heard at each stop of one walk round the chain of Tab from where the keyboard is,
/// that place itself left out.
inline std::vector<Heard> heardRound() {
    std::vector<Heard> out;
    const std::vector<QWidget*> stops = walkFocusChain(false, [](QWidget*) {});
    EXPECT_FALSE(stops.empty());
    for (std::size_t i = 1; i + 1 < stops.size(); ++i) {
        out.push_back(heard(stops[i]));
    }
    return out;
}

/// Compares what was heard with the table, stop by stop; on a difference prints all that was
/// heard, to read as a screen reader user hears the page.
inline void expectHeard(const std::vector<Heard>& got, const std::vector<Heard>& want) {
    const std::size_t common = std::min(got.size(), want.size());
    bool same = got.size() == want.size();
    for (std::size_t i = 0; i < common; ++i) {
        EXPECT_EQ(got[i], want[i]) << "stop " << i + 1;
        same = same && got[i] == want[i];
    }
    EXPECT_EQ(got.size(), want.size()) << "stops heard";
    if (!same) {
        for (const Heard& one : got) {
            std::cout << "  {\"" << one.name.toStdString() << "\", \"" << one.role.toStdString()
                      << "\", \"" << one.states.toStdString() << "\"},\n";
        }
    }
}

}  // namespace corvane::testing
