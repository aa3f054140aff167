/*
 * Turns a container and the current time into a sort rank, a status colour and text, a memory
 * share and the finished content of a panel line. The functions keep no state between calls.
 * rowLook() builds on describe() and shortImage(), so a change of wording or colour there shows in
 * the line too. describe() returns at the first case that holds, so the order of its tests decides
 * what is shown.
 */
#include "corvane/agentui/ContainerJudging.h"

#include <QStringList>

#include "corvane/kit/Format.h"

namespace corvane {

namespace {

// Shared by rank() and describe(), so that both stop counting a crash at the same age.
constexpr fernhold::TimeInterval judgingCrashWindow{86400.0};

}  // namespace

namespace containerjudging {

int rank(const fernhold::Docker::Container& container, fernhold::Instant now) {
    if (container.isUnhealthy() || container.isRestartLoop() ||
        container.crashed(judgingCrashWindow, now)) {
        return 0;
    }
    return container.isRunning() ? 1 : 2;
}

ContainerStatus describe(const fernhold::Docker::Container& container, fernhold::Instant now) {
    // Restarts win over the cases below: a running container with 4 restarts in the last hour
    // reads as restarted 4 times, not as "Up".
    if (container.state == "restarting" || container.restartsLastHour >= 3) {
        return {ThemeColor::orange, QStringLiteral("Restarted ") +
                                        QString::number(container.restartsLastHour) +
                                        QStringLiteral("\u00D7 in 1 h")};
    }
    if (container.isUnhealthy()) {
        return {ThemeColor::red, QStringLiteral("Unhealthy")};
    }
    if (container.isRunning()) {
        if (container.startedAt) {
            return {ThemeColor::green,
                    QStringLiteral("Up ") + Format::compactDuration(*container.startedAt, now)};
        }
        return {ThemeColor::green, QStringLiteral("Running")};
    }
    // Stays empty without a finish time; the texts below then end after "Stopped" or the exit
    // code.
    QString age;
    if (container.finishedAt) {
        age = QStringLiteral(" ") + Format::compactDuration(*container.finishedAt, now) +
              QStringLiteral(" ago");
    }
    // Must come before the "exited" case: an exited container whose crash no longer counts falls
    // through to "Stopped".
    if (container.crashed(judgingCrashWindow, now)) {
        return {ThemeColor::red,
                QStringLiteral("Exited with code ") + QString::number(container.exitCode) + age};
    }
    if (container.state == "exited") {
        return {ThemeColor::off, QStringLiteral("Stopped") + age};
    }
    return {ThemeColor::off, capitalizedWords(QString::fromStdString(container.state))};
}

std::optional<MemoryShare> memoryShare(const fernhold::Docker::Container& container,
                                       std::int64_t hostMemory) {
    if (!container.memory) {
        return std::nullopt;
    }
    const auto memory = static_cast<double>(*container.memory);
    // A limit below 1 counts as no limit, which also keeps zero out of the division. 128 MB used
    // against a 256 MB limit gives 0.5; without a limit, on a server with 2048 MB, it gives
    // 0.0625.
    if (!container.memoryLimit || *container.memoryLimit < 1) {
        if (hostMemory < 1) {
            return std::nullopt;
        }
        return MemoryShare{
            memory / static_cast<double>(hostMemory),
            QStringLiteral("of ") + Format::memory(hostMemory) + QStringLiteral(" server")};
    }
    return MemoryShare{
        memory / static_cast<double>(*container.memoryLimit),
        QStringLiteral("of ") + Format::memory(*container.memoryLimit) + QStringLiteral(" limit")};
}

QString shortImage(const QString& image) {
    // Skipping empty pieces makes "team/app/" give "app". A text of slashes alone leaves no pieces
    // and comes back whole.
    const QStringList pieces = image.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? image : pieces.last();
}

QString capitalizedWords(const QString& text) {
    QString result = text.toLower();
    bool start = true;
    // Only white space starts a new word, so "NOT-YET READY" becomes "Not-yet Ready".
    for (QChar& c : result) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return result;
}

ContainerRowLook rowLook(const fernhold::Docker::Container& container, fernhold::Instant now) {
    const ContainerStatus status = describe(container, now);
    ContainerRowLook look;
    look.tint = status.color;
    look.name = QString::fromStdString(container.name);
    if (container.health && *container.health != "healthy") {
        look.badge = QString::fromStdString(*container.health);
    }
    look.subtitle = shortImage(QString::fromStdString(container.image)) +
                    QStringLiteral(" \u00B7 ") + status.text;
    // Only the colours that call for attention reach the subtitle; green and off show in the
    // tile's tint alone.
    look.subtitleColor = status.color == ThemeColor::red || status.color == ThemeColor::orange
                             ? status.color
                             : ThemeColor::secondary;
    look.running = container.isRunning();
    // A stopped container keeps empty figures even if readings are present, so they cannot make
    // two looks differ.
    if (look.running) {
        if (container.memory) {
            look.memory = Format::memory(*container.memory);
        }
        if (container.cpu) {
            look.cpu = Format::cpu(container.cpu) + QStringLiteral(" CPU");
        }
    }
    return look;
}

ThemeColor healthColor(const QString& health) {
    if (health == QLatin1String("healthy")) {
        return ThemeColor::green;
    }
    if (health == QLatin1String("unhealthy")) {
        return ThemeColor::red;
    }
    return ThemeColor::orange;
}

}  // namespace containerjudging

}  // namespace corvane
