/*
 * Shows one server's system readings with a header menu and a question that stands between the
 * menu's remove entry and the actual removal. The constructor builds the three parts first,
 * because refresh() and setConfirmingRemove() use the member pointers unchecked, and only then
 * follows the model. refresh() reads link and state from the model and passes figures down to the
 * rows, which update their labels and their accessible figures. Removal runs from the menu through
 * setConfirmingRemove() to the confirm button, which calls the model; Cancel, Escape and hiding
 * the card close the question instead.
 */
#include "corvane/agentui/AgentSystemCard.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "corvane/agentui/AgentFigures.h"
#include "corvane/agentui/AgentPanelModel.h"
#include "corvane/agentui/UsageBar.h"
#include "corvane/kit/ElidedLabel.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/Inset.h"
#include "corvane/kit/ProminentButton.h"
#include "corvane/kit/SectionCaption.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/UsageColors.h"
#include "corvane/kit/access/Announcement.h"
#include "corvane/kit/access/AppKeyboard.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane {

namespace {

/// A divider over the bottom edge of a row: 1 high, inset 10 on both sides.
void agentSystemDivider(QWidget* row) {
    // Must be called from the row's own paintEvent, since Qt allows painting on a widget only
    // there. For a row 300 wide and 36 high the line starts at x 10, y 35 and is 280 long.
    QPainter painter(row);
    painter.fillRect(QRect(10, row->height() - 1, row->width() - 20, 1), Theme::divider());
}

/// The menu's items in the text colour, except those marked "destructive", which are red.
class AgentSystemMenuStyle final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The style is asked to draw other elements too. Unless this is a menu item drawn for a
        // QMenu, the call goes on to the base style unchanged.
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && menu != nullptr && item != nullptr) {
            // The style option does not carry the action, so it is looked up by the middle of the
            // item's rectangle.
            const QAction* action = menu->actionAt(item->rect.center());
            if (action != nullptr && action->property("destructive").toBool()) {
                // The option is const and belongs to the caller, so the colours are changed in a
                // copy.
                QStyleOptionMenuItem red(*item);
                // Styles paint menus on the window or the base colour: legible on either.
                const QColor window = item->palette.color(QPalette::Window);
                const QColor base = item->palette.color(QPalette::Base);
                QColor ink = Theme::destructiveOn(window);
                // The red chosen for the window colour is kept if it also reads on the base
                // colour. With a contrast of 3.9 against base, say, it is chosen again for base;
                // with 5 it stays.
                if (Theme::contrast(ink, base) < 4.5) {
                    ink = Theme::destructiveOn(base);
                }
                // Styles differ in which role they take menu text from, so all three get the same
                // ink.
                for (QPalette::ColorRole role :
                     {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
                    red.palette.setColor(role, ink);
                }
                QProxyStyle::drawControl(element, &red, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

/// The "ellipsis.circle" symbol as a plain button at its natural size; no menu arrow.
class AgentSystemMenuButton final : public QToolButton {
public:
    explicit AgentSystemMenuButton(QWidget* parent) : QToolButton(parent) {
        setCursor(Qt::PointingHandCursor);
        makeKeyboardStop(this);
        setAutoRaise(true);
        // The menu opens on the press itself, with no delay and no separate arrow part.
        setPopupMode(QToolButton::InstantPopup);
        // The symbol's colour is read while painting, so a change of appearance needs only a
        // repaint.
        followAppearance(this, [this] { update(); });
    }
    QSize sizeHint() const override { return QSize(16, 16); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The base class is not called, which is what leaves out the button frame and the menu arrow.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setOpacity(0.6);
        }
        const QRectF symbol(QPointF(0, 0), QSizeF(12, 12));
        // The symbol is moved from its own centre to the button's. In a 16 by 16 button the
        // centres are 6 and 8, so it shifts by 2 and leaves 2 free on each side.
        Symbols::paint(painter, symbol.translated(QRectF(rect()).center() - symbol.center()),
                       QStringLiteral("ellipsis.circle"), Theme::secondary());
    }
};

}  // namespace

AgentUsageRow::AgentUsageRow(const QString& symbol, const QString& title, bool divider,
                             QWidget* parent)
    : QWidget(parent), title_(title), divider_(divider) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(5);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* icon = new SymbolView(
        symbol, 12, [] { return Theme::secondary(); }, this);
    icon->setFixedWidth(16);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(new ThemedLabel(title, ThemeColor::text, Theme::font(12, QFont::DemiBold), this),
                   0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addStretch(1);
    value_ = new ThemedLabel(QString(), ThemeColor::text, Theme::font(12), this);
    value_->setObjectName(QStringLiteral("agentUsageValue"));
    row->addWidget(value_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // The colour callback reads fraction_ from the row whenever the bar asks, so the bar needs no
    // word of colour changes, but it must not outlive the row. As a child of the row it does not.
    bar_ = new UsageBar(
        0, [this] { return Theme::color(usage::barColor(fraction_)); }, this);
    bar_->setObjectName(QStringLiteral("agentUsageBar"));
    column->addWidget(bar_);
    figureaccess::exportFigure(this);
}

void AgentUsageRow::set(double fraction, const QString& value) {
    // Stored before the bar is touched, because the bar's colour callback reads this field and
    // would otherwise answer for the previous value.
    fraction_ = fraction;
    value_->setText(value);
    bar_->setFraction(fraction);
    bar_->update();
    // Assistive technology is told last, once label and bar hold the new reading.
    figureaccess::update(this);
}

void AgentUsageRow::paintEvent(QPaintEvent*) {
    if (divider_) {
        agentSystemDivider(this);
    }
}

AgentFactRow::AgentFactRow(const QString& title, bool divider, QWidget* parent)
    : QWidget(parent), title_(title), divider_(divider) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(0);
    row->addWidget(new ThemedLabel(title, ThemeColor::secondary, Theme::font(12), this), 0,
                   Qt::AlignVCenter);
    row->addSpacing(8);
    // The value takes what the title leaves and is shortened in the middle to fit it.
    auto* value = new ElidedLabel(ThemeColor::text, Theme::font(12), this);
    value->setObjectName(QStringLiteral("agentFactValue"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setElideMode(Qt::ElideMiddle);
    value->setSelectable(true);
    valueLabel_ = value;
    row->addWidget(valueLabel_, 1, Qt::AlignVCenter);
    figureaccess::exportFigure(this);
}

void AgentFactRow::setValue(const QString& value) {
    // refresh() sets every fact each time it has a snapshot, and most facts seldom change. An
    // equal value leaves the label and the accessible figure untouched.
    if (value == value_) {
        return;
    }
    value_ = value;
    // The tooltip goes before the new text comes, so one that belonged to the old value cannot
    // stay behind.
    valueLabel_->setToolTip(QString());
    valueLabel_->setText(value);
    figureaccess::update(this);
}

void AgentFactRow::paintEvent(QPaintEvent*) {
    if (divider_) {
        agentSystemDivider(this);
    }
}

AgentSystemCard::AgentSystemCard(AgentPanelModel& model, agentpanel::Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("agentSystemCardPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildConfirmation());
    column->addWidget(buildUsage());
    agentpanel::follow(this, model_, [this] { refresh(); });
    // A newly built child counts as not hidden. Hiding the question here keeps it from showing
    // with the card and lets setConfirmingRemove() recognise the first real opening by isHidden().
    setConfirmingRemove(false);
}

QWidget* AgentSystemCard::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("agentSystemHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 20, 16, 4);
    row->setSpacing(6);
    row->addWidget(new SectionCaption(QStringLiteral("SYSTEM"), header), 0, Qt::AlignVCenter);
    row->addStretch(1);
    agentLine_ = new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(10), header);
    agentLine_->setObjectName(QStringLiteral("agentLine"));
    row->addWidget(agentLine_, 0, Qt::AlignVCenter);

    menuButton_ = new AgentSystemMenuButton(header);
    menuButton_->setObjectName(QStringLiteral("agentMenuButton"));
    menuButton_->setAccessibleName(QStringLiteral("Agent"));
    // setMenu() does not take ownership, so the menu is made a child of the button and goes with
    // it.
    menu_ = new QMenu(menuButton_);
    menu_->setObjectName(QStringLiteral("agentMenu"));
    auto* style = new AgentSystemMenuStyle;
    // setStyle() does not take ownership either; with the menu as parent, the style is deleted
    // along with it.
    style->setParent(menu_);
    menu_->setStyle(style);
    connect(menu_->addAction(QStringLiteral("Setup and firewall help")), &QAction::triggered, this,
            [this] { openSetup(); });
    connect(menu_->addAction(QStringLiteral("Change key…")), &QAction::triggered, this,
            [this] { openSetup(); });
    connect(menu_->addAction(QStringLiteral("Pair again")), &QAction::triggered, this,
            [this] { model_.pairAgain(inputs_.project.id, inputs_.server.id); });
    menu_->addSeparator();
    QAction* remove = menu_->addAction(QStringLiteral("Remove agent from Corvane…"));
    // AgentSystemMenuStyle looks for this property when it draws the item; without it the entry
    // would have the ordinary text colour.
    remove->setProperty("destructive", true);
    // This only puts up the question. The model is not called until the confirm button is clicked.
    connect(remove, &QAction::triggered, this, [this] { setConfirmingRemove(true); });
    menuButton_->setMenu(menu_);
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
    return header;
}

QWidget* AgentSystemCard::buildConfirmation() {
    auto* box = new Card(10, this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* question = new ThemedLabel(QStringLiteral("Remove the agent from Corvane?"),
                                     ThemeColor::text, Theme::font(13, QFont::DemiBold), box);
    question->setObjectName(QStringLiteral("agentRemoveQuestion"));
    // The question is heard as it opens, whichever button then takes the keyboard.
    announce::markAnswer(question);
    column->addWidget(question);
    auto* detail = new ThemedLabel(
        QStringLiteral("Corvane stops reading it and deletes its key. The agent keeps running on "
                       "the server until you run sudo corvane-agent uninstall there."),
        ThemeColor::secondary, Theme::font(12), box);
    detail->setWordWrap(true);
    column->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), box);
    cancel_->setObjectName(QStringLiteral("agentRemoveCancel"));
    cancel_->setCursor(Qt::PointingHandCursor);
    makeKeyboardStop(cancel_, 3);
    // Escape reaches Cancel through cancelByKey (the page weighs it against going back).
    connect(cancel_, &QPushButton::clicked, this, [this] { setConfirmingRemove(false); });
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    // Red, and ringed inside its fill while it has the keyboard, as every destructive button.
    auto* remove = new ProminentButton(QStringLiteral("Remove"), box);
    remove->setDestructive(true);
    remove_ = remove;
    remove_->setObjectName(QStringLiteral("agentRemoveConfirm"));
    connect(remove_, &QPushButton::clicked, this, [this] {
        // The card goes with the agent: the keyboard goes to the page, which says where the user
        // is, rather than on to whatever control comes next.
        AppKeyboard::enterPage(this);
        // Hiding a widget that has the focus makes Qt pass the focus on to another, so the
        // question closes only after the keyboard has been moved.
        setConfirmingRemove(false);
        // The model is called last: by then the question is closed and the keyboard has moved,
        // whatever the change does to this card.
        model_.remove(inputs_.project.id, inputs_.server.id);
    });
    buttons->addWidget(remove_);
    column->addLayout(buttons);
    // The member is the inset, not the box within it. A layout gives hidden widgets no room, so a
    // closed question takes its margins away with it.
    confirmation_ = new Inset(box, 16, 0, 16, 8, this);
    confirmation_->setObjectName(QStringLiteral("agentRemoveConfirmation"));
    // The question shows whole with either of its buttons.
    followfocus::showWithContext(confirmation_);
    return confirmation_;
}

QWidget* AgentSystemCard::buildUsage() {
    auto* card = new Card(9, this);
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    memory_ = new AgentUsageRow(QStringLiteral("memorychip"), QStringLiteral("Memory"), true, card);
    memory_->setObjectName(QStringLiteral("agentMemoryRow"));
    swap_ = new AgentUsageRow(QStringLiteral("arrow.left.arrow.right"), QStringLiteral("Swap"),
                              true, card);
    swap_->setObjectName(QStringLiteral("agentSwapRow"));
    system_ = new AgentFactRow(QStringLiteral("Operating system"), true, card);
    system_->setObjectName(QStringLiteral("agentSystemRow"));
    kernel_ = new AgentFactRow(QStringLiteral("Kernel"), true, card);
    kernel_->setObjectName(QStringLiteral("agentKernelRow"));
    boot_ = new AgentFactRow(QStringLiteral("Booted"), true, card);
    boot_->setObjectName(QStringLiteral("agentBootRow"));
    // The last row has no divider, as nothing follows it. A row added after it should take over
    // that role, with this one then asking for a divider.
    load_ = new AgentFactRow(QStringLiteral("Load"), false, card);
    load_->setObjectName(QStringLiteral("agentLoadRow"));
    // The list type is spelled out because the rows are of two classes, and a bare braced list of
    // differing pointer types would not compile.
    for (QWidget* row :
         std::initializer_list<QWidget*>{memory_, swap_, system_, kernel_, boot_, load_}) {
        rows->addWidget(row);
    }
    usage_ = new Inset(card, 16, 0, 16, 0, this);
    usage_->setObjectName(QStringLiteral("agentUsageCard"));
    return usage_;
}

void AgentSystemCard::refresh() {
    const QUuid& project = inputs_.project.id;
    const std::int64_t server = inputs_.server.id;
    const std::optional<AgentLink> link = model_.link(project, server);
    const std::optional<AgentState> state = model_.state(project, server);

    const bool seen = state && state->seen;
    // Line and readings are shown independently: an agent that has been seen but has no snapshot
    // still gets its line, while the usage card stays hidden.
    agentLine_->setVisible(seen);
    if (seen) {
        agentLine_->setText(AgentFigures::agentLine(link, *state->seen, model_.now()));
    }

    const bool reading = state && state->snapshot;
    usage_->setVisible(reading);
    // Without a snapshot the rows keep their previous values out of sight; they are all set again
    // before the next reading is on screen.
    if (!reading) {
        return;
    }
    const fernhold::AgentSnapshot& snapshot = *state->snapshot;
    const fernhold::AgentSnapshot::Memory& memory = snapshot.memory;
    memory_->set(memory.usedFraction(), AgentFigures::memoryValue(memory));
    // Hidden or not, the swap row gets its values, so it is up to date whenever it shows. Hidden,
    // it leaves no gap between memory and operating system.
    swap_->setVisible(AgentFigures::showsSwap(memory));
    swap_->set(memory.swapFraction(), AgentFigures::swapValue(memory));
    system_->setValue(QString::fromStdString(snapshot.host.os));
    kernel_->setValue(AgentFigures::kernelText(snapshot.host));
    boot_->setValue(AgentFigures::bootTime(snapshot.host));
    load_->setValue(AgentFigures::loadText(snapshot.host));
}

void AgentSystemCard::setConfirmingRemove(bool confirming) {
    // Asked before setVisible(), which would change the answer. A second request while the
    // question is up gives false, so neither the scroll position nor the keyboard is moved again.
    const bool opens = confirming && confirmation_->isHidden();
    confirmingRemove_ = confirming;
    confirmation_->setVisible(confirming);
    if (opens) {
        // It opens below the fold as often as not: it comes into view whole as the page makes room.
        followfocus::revealWhenPlaced(confirmation_);
        // The keyboard follows the question, to the button that changes nothing.
        AppKeyboard::enterQuestion(cancel_);
    }
}

bool AgentSystemCard::cancelByKey() {
    // isVisible() also takes the parents into account, so a question on a card that is not on
    // screen does not use up the key. False tells the caller that Escape is still free for
    // something else.
    if (!confirmingRemove_ || !isVisible()) {
        return false;
    }
    setConfirmingRemove(false);
    return true;
}

void AgentSystemCard::keyPressEvent(QKeyEvent* event) {
    // Escape is consumed only if it closed the question. Otherwise the event goes to QWidget,
    // which ignores it so that the parent gets its turn.
    if (event->key() == Qt::Key_Escape && cancelByKey()) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AgentSystemCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The question belongs to one showing of the card.
    setConfirmingRemove(false);
}

void AgentSystemCard::openSetup() {
    // The callback may be unset; the two menu entries that lead here then do nothing.
    if (inputs_.openSetup) {
        inputs_.openSetup();
    }
}

}  // namespace corvane
