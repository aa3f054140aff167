#include "corvane/shell/panel/PanelFooter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/shell/panel/MenuPanel.h"

namespace corvane {

namespace {

/// The key label of a footer button: small text on a card-coloured rounded rectangle.
class KeyCap final : public QLabel {
public:
    KeyCap(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
        setFont(Theme::font(10, QFont::Medium));
        setContentsMargins(4, 1, 4, 1);
        setForegroundRole(QPalette::WindowText);
        applyColour();
        followAppearance(this, [this] { applyColour(); });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(shape, Theme::card());
        }
        QLabel::paintEvent(event);
    }

private:
    void applyColour() {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, Theme::secondary());
        setPalette(p);
        update();
    }
};

/// A labelled footer button: symbol, title and the key label on a small card.
QAbstractButton* footerButton(const QString& title, const QString& icon, const QString& key,
                              QWidget* parent) {
    auto* button = new PlainButton(parent);
    button->row().setSpacing(5);
    button->setMinimumHeight(28);
    button->addContent(new SymbolView(
        icon, 13, [] { return Theme::secondary(); }, button));
    button->addContent(new ThemedLabel(title, ThemeColor::secondary, Theme::font(12), button));
    button->addContent(new KeyCap(key, button));
    button->setAccessibleName(title);
    makeKeyboardStop(button);
    return button;
}

}  // namespace

PanelFooter::PanelFooter(QWidget* parent)
    : QWidget(parent),
      api_(new ThemedLabel(QString(), ThemeColor::secondary, Theme::font(11), this)),
      settings_(footerButton(QStringLiteral("Settings"), QStringLiteral("gearshape"),
                             QStringLiteral("Ctrl+,"), this)),
      quit_(footerButton(QStringLiteral("Quit"), QStringLiteral("power"), QStringLiteral("Ctrl+Q"),
                         this)) {
    setObjectName(QStringLiteral("panelFooter"));
    api_->setObjectName(QStringLiteral("apiText"));
    settings_->setObjectName(QStringLiteral("settingsButton"));
    quit_->setObjectName(QStringLiteral("quitButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 16, 6);
    row->setSpacing(8);
    api_->hide();
    row->addWidget(api_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    row->addWidget(quit_, 0, Qt::AlignVCenter);

    connect(settings_, &QAbstractButton::clicked, this, &PanelFooter::settingsRequested);
    connect(quit_, &QAbstractButton::clicked, this, &PanelFooter::quitRequested);

    // The shortcuts belong to the footer: hidden with it (lock page, onboarding, no projects),
    // none of them works. Ctrl+Q is not among them: the application's own Ctrl+Q quits in every
    // state of the panel, and a second one on the same keys would make both ambiguous.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_R), &PanelFooter::refreshRequested);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &PanelFooter::addProjectRequested);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), &PanelFooter::serversRequested);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), &PanelFooter::costsRequested);
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), &PanelFooter::settingsRequested);
    followAppearance(this, [this] { update(); });
}

template <class Signal>
void PanelFooter::addShortcut(const QKeySequence& keys, Signal signal) {
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, signal);
    shortcuts_.append(shortcut);
}

void PanelFooter::setApi(const std::optional<QString>& text, const QString& help) {
    api_->setVisible(text.has_value());
    api_->setText(text.value_or(QString()));
    api_->setToolTip(text ? help : QString());
}

void PanelFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Opaque: rows scrolled below the footer never show between its line and its buttons.
    MenuPanel::paintBackground(*this, painter);
    painter.fillRect(QRect(0, 0, width(), 1), Theme::divider());
}

}  // namespace corvane
