#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class QAccessibleInterface;
class QWidget;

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
/// the elements that exist are made anew: one never asked for was read by nobody, and asking for
/// it would make it. Only while someone listens (`access::listening`). Installed on the
/// application by `access::install`, which puts `noteExported` in place as the factory Qt asks
/// first.
class ShownAnew final : public QObject {
    Q_OBJECT

public:
    explicit ShownAnew(QObject* parent);
    ~ShownAnew() override;

    ShownAnew(const ShownAnew&) = delete;
    ShownAnew& operator=(const ShownAnew&) = delete;

    /// A factory that makes no interface: it notes each widget Qt is about to make an element
    /// of, for the `ShownAnew` that lives. Qt asks it first, so it sees every element made.
    static QAccessibleInterface* noteExported(const QString& key, QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Whether `widget`'s element was made and not yet dropped here.
    bool exported(QWidget* widget);
    /// Adds `widget`, then its parts in its window, whose elements were made.
    void collectExported(QWidget* widget, QList<QWidget*>& into);

    /// The widgets whose elements were made, by address; a widget gone since leaves a null.
    QHash<QObject*, QPointer<QObject>> exported_;
    /// The size at which the entries of widgets gone are taken out.
    qsizetype pruneAt_ = 1024;
};

}  // namespace corvane
