#include "corvane/kit/FocusRing.h"

#include <QEvent>

#include <utility>

namespace corvane::focusring {

namespace {

/// Paints the ring over its control once the control has painted itself.
class RingOver final : public QObject {
public:
    static inline const QString name = QStringLiteral("focusRing");

    RingOver(QWidget* control, qreal radius, Faces faces)
        : QObject(control), radius_(radius), faces_(std::move(faces)) {
        setObjectName(name);
        control->installEventFilter(this);
    }

    void set(qreal radius, Faces faces) {
        radius_ = radius;
        faces_ = std::move(faces);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (watched != parent() || event->type() != QEvent::Paint || !shown(control)) {
            return QObject::eventFilter(watched, event);
        }
        // The control paints first (past the filters), the ring over it.
        watched->event(event);
        const std::vector<QColor> faces = faces_ ? faces_() : cardFaces();
        QPainter painter(control);
        paint(painter, QRectF(control->rect()).adjusted(1, 1, -1, -1), radius_,
              colour(control, faces));
        return true;
    }

private:
    qreal radius_;
    Faces faces_;
};

}  // namespace

void attach(QWidget* control, qreal radius, Faces faces) {
    if (control == nullptr) {
        return;
    }
    if (auto* existing = dynamic_cast<RingOver*>(
            control->findChild<QObject*>(RingOver::name, Qt::FindDirectChildrenOnly))) {
        existing->set(radius, std::move(faces));
        return;
    }
    new RingOver(control, radius, std::move(faces));
}

void attach(QWidget* control) {
    attach(control, 3, [control] { return styledFaces(control->palette()); });
}

std::vector<QColor> styledFaces(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    std::vector<QColor> faces{window.darker(140), window.lighter(140)};
    for (const QColor& face : {palette.color(QPalette::Button), palette.color(QPalette::Base)}) {
        // The shading a style lays over a face: a gradient, lighter at the top and darker when
        // pressed; in the dark, bevels and frames up to nearly twice as light as the face.
        for (const int factor : {100, 105, 110, 120, 140, 160, 190}) {
            faces.push_back(face.lighter(factor));
        }
        for (const int factor : {105, 110, 120, 140}) {
            faces.push_back(face.darker(factor));
        }
    }
    return faces;
}

}  // namespace corvane::focusring
