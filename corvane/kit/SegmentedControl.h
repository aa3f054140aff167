#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <utility>

class QAbstractButton;
class QHBoxLayout;
class QVariantAnimation;

namespace corvane {

/// The small picker the panel's pages choose one of a few labelled values with: the titles side
/// by side on a card-coloured backing, the selected one on a raised pill. A click moves the pill
/// to the segment with a short spring while the selection itself changes at once; a selection
/// set from outside moves the pill without animation. Values are compared as QVariants (enums,
/// integers, texts...); a selection that is none of the options selects no segment. The segments
/// are buttons named "segment0", "segment1"... left to right. The keyboard reaches the control as
/// one Tab stop, which then shows the focus ring; the arrow keys pick the segment beside the
/// selected one, as a click on it does. Assistive technology hears a list of tabs named after
/// the chosen segment, which is the selected tab.
class SegmentedControl final : public QWidget {
    Q_OBJECT

public:
    using Option = std::pair<QVariant, QString>;

    explicit SegmentedControl(QWidget* parent = nullptr);
    SegmentedControl(QList<Option> options, QVariant selection, QWidget* parent = nullptr);

    void setOptions(QList<Option> options);
    QList<Option> options() const { return options_; }

    /// The bound value. Setting it from outside moves the pill at once.
    QVariant selection() const { return selection_; }
    void setSelection(const QVariant& value);

    /// The pill's rectangle as it is drawn now; empty when no segment is selected.
    QRectF pillRect() const;
    /// The segment of the option at `index`, left to right; null past the last.
    QWidget* segment(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    /// A click or an arrow key picked a different value; `selection()` already holds it.
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    /// The value under the pill: the last one picked or set, the selection at first.
    QVariant shownValue() const;
    /// Index of the selected segment, or -1 when no option equals the shown value.
    int selectedIndex() const;
    void pick(const QVariant& value);
    /// Tells assistive technology that the keyboard is on the chosen segment, as a tab bar does:
    /// a screen reader then says the tab by its name, whichever way the arrows moved.
    void tellChosen();
    void movePill(const QVariant& value, bool animated);
    void syncSegments();
    QRectF segmentRect(int index) const;

    QList<Option> options_;
    QVariant selection_;
    std::optional<QVariant> pill_;
    QList<QAbstractButton*> segments_;
    QHBoxLayout* row_;
    QVariantAnimation* slide_;
    QRectF slideFrom_;
    qreal slideProgress_ = 1.0;
};

}  // namespace corvane
