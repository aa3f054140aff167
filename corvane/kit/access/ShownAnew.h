#pragma once

#include <QObject>

namespace corvane {

/// Exports a widget anew each time the application shows it by itself (a tab's page as its tab is
/// chosen, a card that shows once its figures come, a row added): its element gets a new
/// identity, so that assistive technology asks again what it is and whether it shows. A screen
/// reader keeps the states it first read of an element; of one read while hidden, Qt tells later
/// only that it shows again, never that it is visible, and Orca's flat review and its reading
/// under the pointer leave that element out, with all it holds, for as long as it lives: a tab's
/// page, read hidden as the page opened on another tab, was on no line of a review. A widget
/// shown only with the widget around it (a page's parts as the panel opens) keeps its element,
/// and so do a window and an answer (`announce::markAnswer`), which is spoken as it shows. Only
/// while someone listens (`access::listening`). Installed on the application by `access::install`.
class ShownAnew final : public QObject {
    Q_OBJECT

public:
    explicit ShownAnew(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvane
