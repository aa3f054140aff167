#include "corvane/settings/SettingsForm.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

#include "corvane/kit/FocusRing.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Surface.h"
#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/ChoiceAccessibility.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/settings/FormTabOrder.h"

namespace corvane {

namespace {

/// Space between the card's edge and its rows, and between the rows' two sides.
constexpr int formCardInset = 12;
constexpr int formCardRadius = 8;

/// Keeps the wheel from changing a drop-down list or a time that the pointer passes over while
/// the page scrolls: until the control has the focus, its wheel events go to the page.
class FormWheelGuard final : public QObject {
public:
    using QObject::QObject;

    static FormWheelGuard* shared() {
        static auto* guard = new FormWheelGuard(QCoreApplication::instance());
        return guard;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget != nullptr && !widget->hasFocus()) {
                event->ignore();  // passed on to the scrolling page
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void formGuardWheel(QWidget* control) {
    if (control == nullptr) {
        return;
    }
    QList<QWidget*> targets = control->findChildren<QWidget*>();
    targets.prepend(control);
    for (QWidget* target : targets) {
        if (qobject_cast<QComboBox*>(target) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(target) != nullptr) {
            target->setFocusPolicy(Qt::StrongFocus);
            target->installEventFilter(FormWheelGuard::shared());
            focusring::attach(target);
        }
    }
}

}  // namespace

// ---- FormStack ----

FormStack::FormStack(bool card, QWidget* parent)
    : QWidget(parent), card_(card), column_(new QVBoxLayout(this)) {
    column_->setSpacing(spacing);
    if (card_) {
        column_->setContentsMargins(formCardInset, 8, formCardInset, 8);
        surface::declareCard(this);
    } else {
        column_->setContentsMargins(0, 0, 0, 0);
    }
    followAppearance(this, [this] { update(); });
}

QWidget* FormStack::insertWidget(int index, QWidget* widget) {
    // A widget already in the stack moves.
    column_->removeWidget(widget);
    if (index < 0 || index > column_->count()) {
        index = column_->count();
    }
    column_->insertWidget(index, widget);
    update();
    SettingsForm::rowsChanged(this);
    return widget;
}

void FormStack::appendWidgets(const QList<QWidget*>& widgets) {
    if (widgets.isEmpty()) {
        return;
    }
    QWidget* previous = nullptr;
    for (int i = column_->count() - 1; i >= 0 && previous == nullptr; --i) {
        previous = formtaborder::lastStop(column_->itemAt(i)->widget());
    }
    // Shown as they are added, with the column laid out once after: a widget that shows lays out
    // every layout around it, the column's rows and all, and the column would be laid out once a
    // widget rather than once.
    column_->setEnabled(false);
    for (QWidget* widget : widgets) {
        column_->addWidget(widget);
        if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            widget->show();
        }
    }
    column_->setEnabled(true);
    column_->invalidate();
    update();
    if (previous != nullptr) {
        formtaborder::followAfter(previous, widgets);
    } else {
        // Nothing before them to follow: the page's order is followed again.
        SettingsForm::rowsChanged(this);
    }
}

void FormStack::removeWidget(QWidget* widget) {
    if (widget == nullptr || column_->indexOf(widget) < 0) {
        return;
    }
    column_->removeWidget(widget);
    widget->hide();
    widget->deleteLater();
    update();
    SettingsForm::rowsChanged(this);
}

QList<QWidget*> FormStack::widgets() const {
    QList<QWidget*> out;
    for (int i = 0; i < column_->count(); ++i) {
        if (QWidget* widget = column_->itemAt(i)->widget()) {
            out << widget;
        }
    }
    return out;
}

void FormStack::setIndent(int indent) {
    QMargins margins = column_->contentsMargins();
    margins.setLeft((card_ ? formCardInset : 0) + indent);
    column_->setContentsMargins(margins);
}

void FormStack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (card_) {
        QPainterPath outline;
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), formCardRadius,
                               formCardRadius);
        painter.fillPath(outline, Theme::card());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(outline);
    }
    // A divider above every shown widget but the first, from the leading margin to the trailing
    // one.
    const QMargins margins = column_->contentsMargins();
    bool first = true;
    for (QWidget* widget : widgets()) {
        if (widget->isHidden()) {
            continue;
        }
        if (!first) {
            const qreal y = widget->geometry().top() - spacing / 2.0 - 0.5;
            painter.fillRect(
                QRectF(margins.left(), y, width() - margins.left() - margins.right(), 1),
                Theme::divider());
        }
        first = false;
    }
}

// ---- FormText ----

FormText::FormText(const QString& text, ThemeColor color, qreal pointSize, QWidget* parent)
    : QLabel(parent), role_(color) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(Theme::font(pointSize));
    applyColor();
    followAppearance(this, [this] { applyColor(); });
}

void FormText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColor();
    }
    QLabel::changeEvent(event);
}

void FormText::applyColor() {
    // In a status colour, the shade that reads as text on what lies behind it.
    rowpaint::setLabelColor(this, surface::statusText(role_, this));
}

// ---- FormRow ----

FormRow::FormRow(const QString& text, QWidget* control, QWidget* parent)
    : FormRow(new FormText(text, ThemeColor::text, 13), control, parent) {
    if (control_ != nullptr && control_->accessibleName().isEmpty()) {
        control_->setAccessibleName(text);
    }
}

FormRow::FormRow(QWidget* label, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(label), control_(control) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    followfocus::showWithContext(this);
    if (label_ != nullptr) {
        line->addWidget(label_, 1, Qt::AlignVCenter);
    } else {
        line->addStretch(1);
    }
    if (control_ != nullptr) {
        line->addWidget(control_, 0, Qt::AlignVCenter | Qt::AlignRight);
        formGuardWheel(control_);
    }
    // A combo box is named by the label beside it (see labelComboBox) and heard with its value.
    if (auto* combo = qobject_cast<QComboBox*>(control_)) {
        choiceaccess::exportChoice(combo);
        if (auto* plain = qobject_cast<QLabel*>(label_)) {
            // A buddy's "&" is a mnemonic mark to Qt: the text is shown, and heard, as it is.
            plain->setText(access::withMnemonicsEscaped(plain->text()));
            plain->setBuddy(combo);
        } else if (!combo->accessibleName().isEmpty()) {
            labelComboBox(combo, combo->accessibleName());
        }
    }
}

QString FormRow::text() const {
    if (auto* plain = qobject_cast<QLabel*>(label_)) {
        return access::shownText(plain);
    }
    return {};
}

// ---- FormSection ----

FormSection::FormSection(const QString& header, const QString& footer, QWidget* parent)
    : QWidget(parent),
      header_(new FormText(header, ThemeColor::secondary, 11, this)),
      card_(new FormStack(true, this)),
      footer_(new FormText(footer, ThemeColor::secondary, 11, this)) {
    header_->setFont(Theme::font(11, QFont::DemiBold));
    header_->setObjectName(QStringLiteral("sectionHeader"));
    card_->setObjectName(QStringLiteral("sectionCard"));
    footer_->setWordWrap(true);
    followfocus::showWithContext(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* headerLine = new QHBoxLayout;
    headerLine->setContentsMargins(formCardInset, 0, formCardInset, 0);
    headerLine->addWidget(header_);
    auto* footerLine = new QHBoxLayout;
    footerLine->setContentsMargins(formCardInset, 0, formCardInset, 0);
    footerLine->addWidget(footer_);
    column->addLayout(headerLine);
    column->addWidget(card_);
    column->addLayout(footerLine);

    setHeader(header);
    setFooter(footer);
}

void FormSection::setHeader(const QString& text) {
    header_->setText(text);
    header_->setVisible(!text.isEmpty());
}

QString FormSection::footer() const {
    return footer_->text();
}

void FormSection::setFooter(const QString& text) {
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

QWidget* FormSection::addRow(QWidget* row) {
    return insertRow(-1, row);
}

FormRow* FormSection::addRow(const QString& label, QWidget* control) {
    auto* row = new FormRow(label, control);
    addRow(row);
    return row;
}

QWidget* FormSection::insertRow(int index, QWidget* row) {
    return card_->insertWidget(index, row);
}

void FormSection::appendRows(const QList<QWidget*>& rows) {
    card_->appendWidgets(rows);
}

void FormSection::removeRow(QWidget* row) {
    card_->removeWidget(row);
}

QList<QWidget*> FormSection::rows() const {
    return card_->widgets();
}

// ---- SettingsForm ----

SettingsForm::SettingsForm(QWidget* parent)
    : QScrollArea(parent), column_(new QWidget), sections_(new QVBoxLayout) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is no control of its own: Tab goes from one of its controls to the next, and the
    // page scrolls to show the one with the focus, however it came there.
    setFocusPolicy(Qt::NoFocus);
    followFocus(this);

    // The column keeps a readable width and stays centred in wider windows.
    auto* page = new QWidget;
    // Never squeezed below its natural height: a short window scrolls instead.
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    centre->addStretch(0);
    centre->addWidget(column_, 1);
    centre->addStretch(0);
    column_->setMaximumWidth(columnWidth);
    sections_->setParent(nullptr);
    column_->setLayout(sections_);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(18);
    sections_->addStretch(1);
    setWidget(page);
}

FormSection* SettingsForm::addSection(FormSection* section) {
    // The last item of the column is the stretch that keeps the sections at the top.
    sections_->insertWidget(sections_->count() - 1, section);
    return section;
}

FormSection* SettingsForm::addSection(const QString& header, const QString& footer) {
    return addSection(new FormSection(header, footer));
}

void SettingsForm::rowsChanged(QWidget* inside) {
    for (QWidget* at = inside; at != nullptr; at = at->parentWidget()) {
        if (auto* form = qobject_cast<SettingsForm*>(at)) {
            form->followRows();
            return;
        }
    }
}

void SettingsForm::followRows() {
    // Widgets made later join the focus chain at its end, wherever they show: a server's rules
    // that appear under it would be reached after the page's last button. Once per turn of
    // changes, however many rows they touched.
    if (std::exchange(rowsDue_, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            rowsDue_ = false;
            formtaborder::follow(widget());
        },
        Qt::QueuedConnection);
}

QList<FormSection*> SettingsForm::sections() const {
    QList<FormSection*> out;
    for (int i = 0; i < sections_->count(); ++i) {
        if (auto* section = qobject_cast<FormSection*>(sections_->itemAt(i)->widget())) {
            out << section;
        }
    }
    return out;
}

}  // namespace corvane
