#pragma once

// What Qt tells assistive technology during each stretch of a run inside a child process, as lines
// the child prints and its parent reads back. The child marks each stretch with a line
// "<mark> <name>" ("phase poll", "key n") and notes every event Qt tells during it as a line
// "told <event> <class> <object name>" (or another first word, for an event the parent is not to
// count), then prints them all and an end line; the parent gathers the "told" lines under the
// stretch they came in.

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cassert>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/ui/Settle.h"

namespace corvane::testing {

/// While it lives, notes a line for every accessibility event Qt tells about an object, in place
/// of the handler before it, and marks the stretches of the run. `describe` gives the start of an
/// event's line ("told show", "dropped hide"), to which the object's class and name are added, or
/// nothing for an event not noted. Qt tells nothing while no screen reader listens: such a run
/// happens on a display with an accessibility bus, inside a `ScreenReaderBusFixture`. One at a
/// time, main thread only.
class ToldLines {
public:
    using Describe = std::optional<std::string> (*)(const QAccessibleEvent& event);

    /// Notes as `describe` says; a stretch's line starts with `mark` ("phase", "key").
    ToldLines(std::string mark, Describe describe) : mark_(std::move(mark)), describe_(describe) {
        assert(current() == nullptr);
        current() = this;
        before_ = QAccessible::installUpdateHandler(&ToldLines::note);
    }
    ~ToldLines() { stop(); }
    ToldLines(const ToldLines&) = delete;
    ToldLines& operator=(const ToldLines&) = delete;

    /// Starts the stretch `name`.
    void start(const std::string& name) { lines_.push_back(mark_ + " " + name); }

    /// Stops noting, gives Qt back the handler before, and prints every line noted and then
    /// `endLine`.
    void print(const char* endLine) {
        stop();
        for (const std::string& line : lines_) {
            std::cout << line << '\n';
        }
        std::cout << endLine << std::endl;
    }

private:
    static ToldLines*& current() {
        static ToldLines* noting = nullptr;
        return noting;
    }

    static void note(QAccessibleEvent* event) {
        ToldLines* self = current();
        if (self == nullptr || event->object() == nullptr) {
            return;
        }
        if (const std::optional<std::string> start = self->describe_(*event)) {
            self->lines_.push_back(*start + " " + event->object()->metaObject()->className() + " " +
                                   event->object()->objectName().toStdString());
        }
    }

    void stop() {
        if (current() == this) {
            QAccessible::installUpdateHandler(before_);
            current() = nullptr;
        }
    }

    std::string mark_;
    Describe describe_;
    QAccessible::UpdateHandler before_ = nullptr;
    std::vector<std::string> lines_;
};

/// One stretch of a run and what Qt told during it, each "told" line without its first word.
struct StretchTold {
    std::string name;
    std::vector<std::string> told;
};

/// The "told" lines of `stretch`, one a line: what a failure about it shows.
inline std::string toldText(const StretchTold& stretch) {
    std::string all;
    for (const std::string& told : stretch.told) {
        all += told + "\n";
    }
    return all;
}

/// The stretches marked `mark` in a child's `output`, each with the "told" lines printed after its
/// mark and before the next; lines before the first mark, and those of other first words, are left
/// out.
inline std::vector<StretchTold> stretchesTold(const QString& output, std::string_view mark) {
    const std::string opening = std::string(mark) + " ";
    const std::string told = "told ";
    std::vector<StretchTold> out;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const std::string text = line.trimmed().toStdString();
        if (text.rfind(opening, 0) == 0) {
            out.push_back({text.substr(opening.size()), {}});
        } else if (text.rfind(told, 0) == 0 && !out.empty()) {
            out.back().told.push_back(text.substr(told.size()));
        }
    }
    return out;
}

/// Types `key` on the widget the keyboard is on, or on `fallback` when none is, and waits until
/// `window` has settled.
template <typename Key>
void pressSettled(const QWidget& window, QWidget* fallback, Key key) {
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : fallback;
    QTest::keyClick(target, key);
    EXPECT_TRUE(waitUntilSettled(window));
}

}  // namespace corvane::testing
