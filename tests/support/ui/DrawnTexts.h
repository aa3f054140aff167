#pragma once

// The texts a widget paints itself (its child widgets left out), read off its painter the way
// they reach the screen: every run of text with where it stands, runs that continue one another
// on a line joined into one text. For what a view draws without a label to find.

#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace corvane::testing {

/// One text as drawn: the left end of its baseline in the widget's coordinates, the line it
/// stands on (0 the top line), and the text.
struct DrawnText {
    QPointF baseline;
    int line;
    QString text;
};

namespace drawntexts {

struct Run {
    QPointF baseline;
    qreal width;
    qreal ascent;
    QString text;
};

/// Takes every run of text a painter draws, with the transform it is drawn under; draws nothing.
class RecordingEngine final : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & QPaintEngine::DirtyTransform) {
            transform_ = state.transform();
        }
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    // Qt's own two forms of a polygon call each other until an engine defines one of them.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        const QPointF start = transform_.map(p);
        const QPointF end = transform_.map(p + QPointF(item.width(), 0));
        const qreal ascent = transform_.map(QLineF(p, p - QPointF(0, item.ascent()))).length();
        runs.push_back({start, end.x() - start.x(), ascent, item.text()});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Run> runs;

private:
    QTransform transform_;
};

/// A surface of the widget's size and resolution that keeps what is drawn on it as text runs.
class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(const QWidget& widget)
        : size_(widget.size()), dpiX_(widget.logicalDpiX()), dpiY_(widget.logicalDpiY()) {}

    QPaintEngine* paintEngine() const override { return &engine; }

    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return static_cast<int>(std::lround(size_.width() * 25.4 / dpiX_));
            case PdmHeightMM:
                return static_cast<int>(std::lround(size_.height() * 25.4 / dpiY_));
            case PdmNumColors:
                return 0;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return dpiY_;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    int dpiX_;
    int dpiY_;
};

}  // namespace drawntexts

/// The texts the widget paints itself, line by line from the top and, on a line, left to right.
/// Texts whose baselines lie within half a text's ascent of each other share a line.
inline std::vector<DrawnText> drawnTexts(QWidget& widget) {
    drawntexts::RecordingDevice device(widget);
    widget.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    std::vector<drawntexts::Run> runs = device.engine.runs;
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.baseline.y() < b.baseline.y(); });
    std::vector<std::vector<drawntexts::Run>> lines;
    for (const drawntexts::Run& run : runs) {
        if (lines.empty() || run.baseline.y() - lines.back().front().baseline.y() >=
                                 std::min(run.ascent, lines.back().front().ascent) / 2) {
            lines.emplace_back();
        }
        lines.back().push_back(run);
    }
    std::vector<DrawnText> texts;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::vector<drawntexts::Run>& onLine = lines[line];
        std::stable_sort(onLine.begin(), onLine.end(), [](const auto& a, const auto& b) {
            return a.baseline.x() < b.baseline.x();
        });
        const drawntexts::Run* last = nullptr;
        for (const drawntexts::Run& run : onLine) {
            // A run that starts where the one before it ends, on the same baseline, continues it
            // (text is drawn in runs of one font and direction).
            if (last != nullptr && std::abs(run.baseline.y() - last->baseline.y()) < 0.5 &&
                std::abs(run.baseline.x() - (last->baseline.x() + last->width)) < 1) {
                texts.back().text += run.text;
            } else {
                texts.push_back({run.baseline, static_cast<int>(line), run.text});
            }
            last = &run;
        }
    }
    return texts;
}

/// The texts the widget paints itself, as in `drawnTexts`, without where they stand.
inline QStringList drawnTextList(QWidget& widget) {
    QStringList out;
    for (const DrawnText& text : drawnTexts(widget)) {
        out << text.text;
    }
    return out;
}

}  // namespace corvane::testing
