/*
 * Writes timing lines about a panel's opening to a trace file, and does nothing while tracing is
 * off. begin() starts an opening, spans add their time to named phases while it lasts, and the
 * event filter set by follow() times the window's paints. The first paint with rows writes the
 * phase totals and ends the opening; end() ends it otherwise. The opening flag in the one shared
 * state ties these together.
 */
#include "corvane/kit/OpenTrace.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

namespace corvane {

namespace {

struct OpenTraceState {
    std::FILE* file = nullptr;
    bool opening = false;
    std::vector<std::pair<const char*, std::int64_t>> phases;
    QPointer<QWindow> window;
    OpenTrace* filter = nullptr;
};

OpenTraceState& openTraceState() {
    static OpenTraceState state;
    return state;
}

void openTraceLine(const char* format, auto... values) {
    OpenTraceState& state = openTraceState();
    // The file is opened at the first line and stays open. When that fails, the line is dropped
    // and the next one tries again.
    if (state.file == nullptr) {
        state.file = std::fopen(qgetenv("CORVANE_OPEN_TRACE").constData(), "a");
        if (state.file == nullptr) {
            return;
        }
    }
    std::fprintf(state.file, format, values...);
    std::fflush(state.file);
}

}  // namespace

const bool OpenTrace::enabled_ = !qEnvironmentVariableIsEmpty("CORVANE_OPEN_TRACE");

std::int64_t OpenTrace::now() {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    return std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
}

void OpenTrace::begin() {
    if (!enabled_) {
        return;
    }
    OpenTraceState& state = openTraceState();
    state.opening = true;
    state.phases.clear();
    rows_ = 0;
    openTraceLine("open %lld\n", static_cast<long long>(now()));
}

void OpenTrace::end() {
    if (enabled_) {
        openTraceState().opening = false;
        openTraceLine("close %lld\n", static_cast<long long>(now()));
    }
}

void OpenTrace::follow(QWidget* panel) {
    if (!enabled_) {
        return;
    }
    OpenTraceState& state = openTraceState();
    QWindow* window = panel->windowHandle();
    // A panel without a native window yet is skipped, so the call has to come again once it has
    // one. A window followed earlier keeps the filter, but eventFilter() passes its events
    // through.
    if (window == nullptr || state.window == window) {
        return;
    }
    if (state.filter == nullptr) {
        state.filter = new OpenTrace;
    }
    state.window = window;
    window->installEventFilter(state.filter);
}

OpenTrace::Span::~Span() {
    if (name_ == nullptr) {
        return;
    }
    OpenTraceState& state = openTraceState();
    if (!state.opening) {
        return;
    }
    const std::int64_t took = now() - start_;
    for (auto& [name, total] : state.phases) {
        // Compared by content, since equal literals may have different addresses. Only the pointer
        // is stored, so a name has to outlive the opening.
        if (std::strcmp(name, name_) == 0) {
            total += took;
            return;
        }
    }
    state.phases.emplace_back(name_, took);
}

bool OpenTrace::eventFilter(QObject* watched, QEvent* event) {
    OpenTraceState& state = openTraceState();
    const bool paints = event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest;
    if (!state.opening || watched != state.window || !paints) {
        return QObject::eventFilter(watched, event);
    }
    // The window paints its widgets and hands the picture to the display while it handles the
    // event: handled here, so that its end is seen.
    const int rowsBefore = rows_;
    const std::int64_t start = now();
    {
        // The inner block ends this span before the totals are written below, so that they include
        // this paint.
        Span span("paint");
        watched->event(event);
    }
    const std::int64_t done = now();
    const int rows = rows_ - rowsBefore;
    openTraceLine("paint %lld rows=%d took=%lld\n", static_cast<long long>(done), rows,
                  static_cast<long long>((done - start) / 1000));
    if (rows > 0) {
        state.opening = false;
        QByteArray line = "phases " + QByteArray::number(static_cast<qlonglong>(done));
        // Nanoseconds become whole microseconds, rounded down: 2999 is written as 2.
        for (const auto& [name, total] : state.phases) {
            line += ' ' + QByteArray(name) + '=' + QByteArray::number(total / 1000);
        }
        openTraceLine("%s\n", line.constData());
    }
    // The window has already handled the event above; true keeps it from being delivered a second
    // time.
    return true;
}

}  // namespace corvane
