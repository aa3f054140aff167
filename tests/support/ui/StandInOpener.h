#pragma once

// A stand-in for the desktop's opener: an `xdg-open` of the test's own, first on the PATH while
// it lives, that notes what it was given and ends as the test asks.

#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "corvane/kit/DesktopOpen.h"
#include "corvane/kit/LinkOpener.h"
#include "support/Waiting.h"

namespace corvane::testing {

class StandInOpener {
public:
    /// How the stand-in ends: at once with success, with failure (no handler for the address)
    /// or killed by a signal, or not until the stand-in is gone (an opener that waits for the
    /// browser it started).
    enum class Ends { opened, refused, crashing, lingering };

    explicit StandInOpener(Ends ends)
        : path_(qgetenv("PATH")), patience_(defaultDesktopOpenPatience()) {
        // An opening's answer is the stand-in's end however long that takes on a busy machine,
        // and a lingering one's patience runs out at once: no answer hangs on a length of time.
        setDefaultDesktopOpenPatience(ends == Ends::lingering
                                          ? std::chrono::milliseconds(1)
                                          : std::chrono::milliseconds(std::chrono::hours(1)));
        EXPECT_TRUE(folder_.isValid());
        const QString script = folder_.filePath(QStringLiteral("xdg-open"));
        QByteArray end = "exit 0\n";
        if (ends == Ends::refused) {
            end = "echo 'xdg-open: no method available for opening' >&2\nexit 3\n";
        } else if (ends == Ends::crashing) {
            end = "rm -f \"$here/run.$$\"\nkill -SEGV $$\n";
        } else if (ends == Ends::lingering) {
            end = "while [ ! -e \"$here/release\" ]; do sleep 0.05; done\nexit 4\n";
        }
        // Every argument on a line of its own, the file moved into place once whole.
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "#!/bin/sh\nhere=\"$(dirname \"$0\")\"\n"
            "touch \"$here/run.$$\"\ntrap 'rm -f \"$here/run.$$\"' EXIT\n"
            "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done"
            " > \"$here/given.part\"\n"
            "mv \"$here/given.part\" \"$here/given\"\n" +
            end);
        file.close();
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + path_);
    }

    ~StandInOpener() {
        // A lingering stand-in ends; the folder goes once it has.
        QFile release(folder_.filePath(QStringLiteral("release")));
        release.open(QIODevice::WriteOnly);
        release.close();
        qputenv("PATH", path_);
        setDefaultDesktopOpenPatience(patience_);
        spinUntil([this] { return ended(); });
    }

    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    /// The arguments the stand-in was started with, once it ran.
    std::optional<QStringList> given() const {
        QFile file(folder_.filePath(QStringLiteral("given")));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    /// Waits until the stand-in ran; the arguments it was given.
    QStringList waitUntilGiven() const {
        EXPECT_TRUE(spinUntil([this] { return given().has_value(); })) << "the opener never ran";
        return given().value_or(QStringList{});
    }

private:
    bool ended() const {
        // No stand-in of this folder runs any more: each notes its run until it ends.
        return QDir(folder_.path()).entryList({QStringLiteral("run.*")}, QDir::Files).isEmpty();
    }

    QTemporaryDir folder_;
    QByteArray path_;
    std::chrono::milliseconds patience_;
};

/// The note of a refused address under the place of `widget` that opened it: shown, and what it
/// says over which address.
struct RefusalNote {
    bool shown = false;
    QString said;
    QString address;
};

inline RefusalNote refusalNoteIn(const QWidget& place) {
    RefusalNote note;
    for (const LinkOpener* opener : place.findChildren<LinkOpener*>()) {
        if (opener->isVisibleTo(&place)) {
            note.shown = true;
            note.said = opener->findChild<QLabel*>(QStringLiteral("linkFailureText"))->text();
            note.address = opener->findChild<QLabel*>(QStringLiteral("linkAddress"))->text();
        }
    }
    return note;
}

/// Waits until a note of a refused address shows in `place`; false when none came.
inline bool waitForRefusalIn(const QWidget& place) {
    return spinUntil([&place] { return refusalNoteIn(place).shown; });
}

/// Hears, from its making on, the desktop taking an address that a place opened.
class OpenedWatch {
public:
    explicit OpenedWatch(const QWidget& place) {
        for (LinkOpener* opener : place.findChildren<LinkOpener*>()) {
            QObject::connect(opener, &LinkOpener::opened, &hearing_, [this] { ++opened_; });
        }
        EXPECT_GT(place.findChildren<LinkOpener*>().size(), 0) << "the place opens nothing";
    }
    /// Waits until the desktop took an address; false when it never did.
    bool waitUntilOpened() const {
        return spinUntil([this] { return opened_ > 0; });
    }

private:
    QObject hearing_;
    int opened_ = 0;
};

/// A press of a link of a place while the desktop's opener ends as `ends`, and the address the
/// opener must be given.
struct DesktopLinkStep {
    const char* what;
    /// The object name of the link's button.
    const char* link;
    StandInOpener::Ends ends;
    QString address;
};

/// Presses the step's link in `place` over a stand-in opener: the opener is given the step's
/// address; when it refuses, the place says so with the address, when it opens, nothing is said.
inline void expectLinkThroughDesktop(const QWidget& place, const DesktopLinkStep& step) {
    StandInOpener desktop(step.ends);
    OpenedWatch watch(place);
    auto* link = place.findChild<QAbstractButton*>(QString::fromLatin1(step.link));
    ASSERT_NE(link, nullptr) << step.link;
    link->click();
    EXPECT_EQ(desktop.waitUntilGiven(), QStringList{step.address});
    if (step.ends == StandInOpener::Ends::refused) {
        ASSERT_TRUE(spinUntil([&] { return refusalNoteIn(place).address == step.address; }));
        EXPECT_EQ(refusalNoteIn(place).said, LinkOpener::refusedLinkText);
    } else {
        ASSERT_TRUE(watch.waitUntilOpened());
        EXPECT_FALSE(refusalNoteIn(place).shown);
    }
}

}  // namespace corvane::testing
