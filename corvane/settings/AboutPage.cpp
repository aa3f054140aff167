/*
 * Builds the About page of the settings: who the application is, its links, and the state of its
 * updates. The constructor lays out both sections once, and the update controls exist only if the
 * model has a checker at that moment. A user's action goes to the model, which is then told to
 * read the checker again; the page's own refresh copies the model's values into the widgets and
 * asks the checker nothing. Showings and the model's changed signal lead to the same refresh, the
 * signal only while the page is visible.
 */
#include "corvane/settings/AboutPage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "corvane/CorvaneConfig.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/settings/AboutModel.h"
#include "corvane/settings/FormSwitch.h"
#include "corvane/settings/FormSync.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside
// `corvane`; inside, the name would not link.
static void initAboutPageResources() {
    Q_INIT_RESOURCE(app);
}

namespace corvane {

namespace {

const QString aboutIconResource = QStringLiteral(":/app/corvane.svg");

void aboutInitResources() {
    // The static's initialiser runs once per process, so each user of the icon can call this
    // before loading it.
    static const bool done = [] {
        initAboutPageResources();
        return true;
    }();
    (void)done;
}

/// The application's icon drawn at its widget's size, kept square and centred.
class AboutIconView final : public QWidget {
public:
    explicit AboutIconView(int side, QWidget* parent = nullptr) : QWidget(parent) {
        aboutInitResources();
        renderer_.load(aboutIconResource);
        setFixedSize(side, side);
        setAccessibleName(QStringLiteral("Corvane"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is stretched to the whole rectangle; it stays square because the constructor
        // fixes both sides to the same length.
        renderer_.render(&painter, QRectF(rect()));
    }

private:
    QSvgRenderer renderer_;
};

/// A maker link: its title beside its symbol, tinted in the text colour of the appearance.
class AboutLinkButton final : public QPushButton {
public:
    AboutLinkButton(const AboutPageLink& link, QWidget* parent = nullptr)
        : QPushButton(link.title, parent), symbol_(link.symbol) {
        setIconSize(QSize(16, 16));
        setMinimumHeight(30);
        makeKeyboardStop(this, 3);
        applyIcon();
        followAppearance(
            this, [this] { applyIcon(); }, alsoOnPaletteChange);
    }

private:
    // The tint is set when the icon is made, so a change of appearance needs a new icon.
    void applyIcon() { setIcon(Symbols::icon(symbol_, Theme::text())); }

    QString symbol_;
};

QWidget* aboutSpace(int height) {
    auto* space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

}  // namespace

AboutPage::AboutPage(AboutModel& model, std::vector<AboutPageLink> links, QWidget* parent)
    : SettingsForm(parent),
      model_(&model),
      identity_(addSection()),
      updates_(addSection(QStringLiteral("Updates"), updatesFooter)),
      version_(
          new FormText(QStringLiteral("Version ") + model.version(), ThemeColor::secondary, 12)) {
    identity_->setObjectName(QStringLiteral("identitySection"));
    updates_->setObjectName(QStringLiteral("updatesSection"));
    // Who the application is, in one centred column.
    auto* identity = new QWidget;
    auto* column = new QVBoxLayout(identity);
    column->setContentsMargins(0, 18, 0, 18);
    column->setSpacing(6);
    auto* icon = new AboutIconView(iconSide);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* name = new FormText(QStringLiteral("Corvane"), ThemeColor::text, 22);
    name->setFont(Theme::font(22, QFont::DemiBold));
    column->addWidget(name, 0, Qt::AlignHCenter);
    version_->setAlignment(Qt::AlignHCenter);
    column->addWidget(version_, 0, Qt::AlignHCenter);
    auto* about = new FormText(description, ThemeColor::secondary, 13);
    about->setAlignment(Qt::AlignHCenter);
    // The column's spacing also applies on both sides of this widget: it is 10 - 6 = 4 high, and
    // the gap becomes 6 + 4 + 6 = 16.
    column->addWidget(aboutSpace(10 - column->spacing()));
    column->addWidget(about, 0, Qt::AlignHCenter);
    auto* welcomeText = new FormText(welcome, ThemeColor::secondary, 12);
    column->addWidget(aboutSpace(14 - column->spacing()));
    column->addWidget(welcomeText, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch();
    for (const AboutPageLink& link : links) {
        auto* button = new AboutLinkButton(link);
        // Parsed once and captured by value. A rejected address still gets its button, but the URL
        // is empty and a click does nothing.
        const QUrl url = linkUrl(link.address);
        connect(button, &QPushButton::clicked, this, [this, url] { openLink(url); });
        button->setObjectName(QStringLiteral("aboutLink"));
        buttons->addWidget(button);
    }
    buttons->addStretch();
    column->addLayout(buttons);

    // What to do when the desktop would not open a link: copy its address.
    linkOpener_ = new LinkOpener(
        [this](const QUrl& url) { return model_ ? model_->openAddress(url) : QFuture<bool>(); });
    linkOpener_->setAlignment(Qt::AlignHCenter);
    column->addWidget(linkOpener_);
    identity_->addRow(identity);

    // Must come before the refresh below, which fills the switch and the label made here.
    buildUpdates();
    if (model_) {
        // A hidden page reads nothing: it reads on each showing (showEvent).
        connect(model_, &AboutModel::changed, this, [this] {
            if (isVisible()) {
                refresh();
            }
        });
    }
    // Shows the model's values as they stand; having the checker read again is left to showEvent.
    refresh();
}

std::vector<AboutPageLink> AboutPage::configuredLinks() {
    std::vector<AboutPageLink> out;
    for (const auto& link : config::makerLinks) {
        // The three strings are passed by position, so their order in the configuration must match
        // the fields of AboutPageLink.
        out.push_back(
            {QString::fromUtf8(link[0]), QString::fromUtf8(link[1]), QString::fromUtf8(link[2])});
    }
    return out;
}

QIcon AboutPage::applicationIcon() {
    aboutInitResources();
    QSvgRenderer renderer(aboutIconResource);
    QIcon icon;
    // Each size is drawn from the SVG itself, so small icons are not scaled down from a large one.
    for (int side : {16, 24, 32, 48, 64, 96, 128, 192, 256}) {
        QPixmap pixmap(side, side);
        // A new pixmap has undefined content, which would show through around the drawing.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, side, side));
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Accepts only https with a host, after trimming outer blanks. An http address, or https without a
// host, gives an empty URL, which openLink ignores.
QUrl AboutPage::linkUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        return {};
    }
    return url;
}

// Runs once, from the constructor. Without a checker no switch or label is made, which is why
// refresh tests both for null.
void AboutPage::buildUpdates() {
    if (!model_ || !model_->updatesOn()) {
        auto* off = new FormText(updatesOffText, ThemeColor::secondary, 13);
        off->setWordWrap(true);
        updates_->addRow(off);
        return;
    }
    automatic_ = new FormSwitch(QStringLiteral("Check for updates automatically"));
    automatic_->setObjectName(QStringLiteral("automaticSwitch"));
    updates_->addRow(QStringLiteral("Check for updates automatically"), automatic_);
    connect(automatic_, &QAbstractButton::toggled, this, [this](bool on) {
        if (model_) {
            model_->setChecksAutomatically(on);
            // Reading back after the write makes the switch end on what the model reports, even if
            // the checker did not take the change.
            model_->refresh();
        }
        refresh();
    });

    lastChecked_ = new FormText(QString(), ThemeColor::secondary, 13);
    lastChecked_->setObjectName(QStringLiteral("lastCheckedLabel"));
    updates_->addRow(QStringLiteral("Last checked"), lastChecked_);

    check_ = new QPushButton(QStringLiteral("Check for Updates\u2026"));
    check_->setObjectName(QStringLiteral("checkButton"));
    makeKeyboardStop(check_, 3);
    updates_->addRow(new FormRow(static_cast<QWidget*>(nullptr), check_));
    connect(check_, &QPushButton::clicked, this, [this] {
        if (model_) {
            // This only starts the check. A later result reaches the label through the model's
            // changed signal.
            model_->checkForUpdates();
            model_->refresh();
        }
    });
}

void AboutPage::openLink(const QUrl& url) {
    // An address that is not a valid link does nothing.
    if (!url.isValid() || !model_) {
        return;
    }
    linkOpener_->openLink(url);
}

void AboutPage::showEvent(QShowEvent* event) {
    SettingsForm::showEvent(event);
    // Spontaneous events come from the window system, such as a minimised window being restored,
    // and do not count as a new visit.
    if (!event->spontaneous()) {
        // A refusal told earlier is not news on a later visit.
        linkOpener_->clear();
    }
    if (!event->spontaneous() && model_) {
        model_->refresh();
        // Called directly because the model may find nothing new and emit no signal.
        refresh();
    }
}

void AboutPage::refresh() {
    if (!model_) {
        return;
    }
    version_->setText(QStringLiteral("Version ") + model_->version());
    if (automatic_ != nullptr) {
        // A plain setChecked that changed the state would emit toggled and come back as a write to
        // the model.
        formsync::setChecked(automatic_, model_->checksAutomatically());
    }
    if (lastChecked_ != nullptr) {
        // Empty when no check is recorded, shown as "Never"; otherwise the instant is converted to
        // local time.
        const auto last = model_->lastCheck();
        lastChecked_->setText(last ? Format::dateTime(Format::localDateTime(*last))
                                   : QStringLiteral("Never"));
    }
}

}  // namespace corvane
