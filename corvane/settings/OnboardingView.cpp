#include "corvane/settings/OnboardingView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "corvane/CorvaneConfig.h"
#include "corvane/core/ThenOn.h"
#include "corvane/kit/FollowFocus.h"
#include "corvane/kit/LinkOpener.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/PlainButton.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/settings/AccessComparison.h"
#include "corvane/settings/OnboardingParts.h"
#include "corvane/settings/TokenSheetFlow.h"

namespace corvane {

namespace {

/// The page's heading, which also names it for a screen reader.
QString onboardingHeading() {
    return QStringLiteral("Add a Hetzner Cloud project");
}

/// A numbered step: the number and a full stop in the secondary colour, then the step's text,
/// which wraps.
QWidget* onboardingStep(int number, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(onboardingText(QString::number(number) + QLatin1Char('.'),
                                     ThemeColor::secondary, Theme::font(12), row),
                      0, Qt::AlignTop);
    layout->addWidget(onboardingText(text, ThemeColor::text, Theme::font(12), row, true), 1);
    // One line to a screen reader, the number first: alone, "1." is too short a line to be read
    // as the sheet opens.
    figureaccess::exportFigure(row);
    return row;
}

/// A link in the accent colour after its symbol; opens `address` through `opener`.
PlainButton* onboardingLink(const QString& text, const QString& icon, const QUrl& address,
                            LinkOpener& opener, OnboardingColours& colours, QWidget* parent) {
    auto* link = new PlainButton(parent);
    link->setText(text);
    link->setCursor(Qt::PointingHandCursor);
    // A stop of the keyboard's chain with the kit's ring, opened by Return and Space as a click;
    // a screen reader hears a link.
    makeKeyboardStop(link, 4);
    declaredaccess::setRole(link, QAccessible::Link);
    link->row().setSpacing(4);
    link->addContent(new SymbolView(
        icon, 13, [] { return Theme::accent(); }, link));
    auto* label = new QLabel(text, link);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(12, QFont::Medium));
    label->setForegroundRole(QPalette::WindowText);  // not the button's text role
    colours.add([label] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::accent());
        label->setPalette(palette);
    });
    link->addContent(label);
    // The link is named by its text already: its label is not a line of its own.
    declaredaccess::hide(label);
    QObject::connect(link, &PlainButton::clicked, &opener,
                     [&opener, address] { opener.openLink(address); });
    return link;
}

}  // namespace

OnboardingView::OnboardingView(CheckToken check, Add add, OpenAddress open, bool canCancel,
                               std::function<void(bool added)> done, QWidget* parent)
    : QWidget(parent),
      check_(std::move(check)),
      add_(std::move(add)),
      done_(std::move(done)),
      colours_(new OnboardingColours(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    // The header: what is needed, how to get it, and what the two permissions mean.
    auto* header = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(onboardingText(onboardingHeading(), ThemeColor::text,
                                           Theme::font(15, QFont::DemiBold), header, true));
    headerLayout->addWidget(
        onboardingText(QStringLiteral("Corvane needs an API token for each project."),
                       ThemeColor::secondary, Theme::font(12), header, true));
    auto* steps = new QWidget(header);
    auto* stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(0, 0, 0, 0);
    stepsLayout->setSpacing(4);
    const QString stepTexts[] = {
        QStringLiteral("Open the project in the Hetzner Console."),
        QStringLiteral("Go to Security, then API tokens, then Generate API token."),
        QStringLiteral("Choose the permission and copy the token."),
    };
    for (int i = 0; i < 3; ++i) {
        stepsLayout->addWidget(onboardingStep(i + 1, stepTexts[i], steps));
    }
    headerLayout->addWidget(steps);
    headerLayout->addWidget(new AccessComparison(header));
    auto* links = new QWidget(header);
    auto* linksLayout = new QHBoxLayout(links);
    linksLayout->setContentsMargins(0, 0, 0, 0);
    linksLayout->setSpacing(16);
    linkOpener_ = new LinkOpener(std::move(open), header);
    consoleLink_ =
        onboardingLink(QStringLiteral("Hetzner Console"), QStringLiteral("arrow.up.right.square"),
                       consoleProjectsAddress(), *linkOpener_, *colours_, links);
    consoleLink_->setObjectName(QStringLiteral("consoleLink"));
    docsLink_ = onboardingLink(QStringLiteral("How to create a token"), QStringLiteral("book"),
                               QUrl(QString::fromUtf8(config::tokenDocsUrl)), *linkOpener_,
                               *colours_, links);
    docsLink_->setObjectName(QStringLiteral("docsLink"));
    linksLayout->addWidget(consoleLink_);
    linksLayout->addWidget(docsLink_);
    linksLayout->addStretch(1);
    headerLayout->addWidget(links);
    headerLayout->addWidget(linkOpener_);
    column->addWidget(header);

    name_ = onboardingField(QStringLiteral("Production"), false, this);
    name_->setObjectName(QStringLiteral("nameField"));
    column->addWidget(onboardingCaptioned(QStringLiteral("Project name"), name_, this));
    token_ = onboardingField(QStringLiteral("Paste the token"), true, this);
    token_->setObjectName(QStringLiteral("tokenField"));
    column->addWidget(onboardingCaptioned(QStringLiteral("API token"), token_, this));

    flow_ = std::make_unique<TokenSheetFlow>(this, token_, canCancel, [this] {
        return !onboardingTrimmed(name_->text()).empty() &&
               !onboardingTrimmed(token_->text()).empty();
    });
    column->addWidget(flow_->messageLabel());
    column->addWidget(flow_->buttons().row);
    if (QPushButton* cancelButton = flow_->buttons().cancel) {
        connect(cancelButton, &QPushButton::clicked, this, &OnboardingView::cancel);
    }
    connect(flow_->buttons().submit, &QPushButton::clicked, this, &OnboardingView::verify);

    column->addWidget(onboardingText(
        QStringLiteral("Corvane checks what the token can do before saving it, and stores it in "
                       "your keyring only. You can replace it later in Settings."),
        ThemeColor::secondary, Theme::font(11), this, true));
    column->addStretch(1);

    for (QLineEdit* field : {name_, token_}) {
        connect(field, &QLineEdit::textChanged, this, [this] { flow_->showButtons(); });
        connect(field, &QLineEdit::returnPressed, this, &OnboardingView::verify);
    }
    flow_->showButtons();
}

OnboardingView::~OnboardingView() = default;

bool OnboardingView::checking() const {
    return flow_->checking();
}

bool OnboardingView::canSubmit() const {
    return flow_->canSubmit();
}

QPushButton* OnboardingView::cancelButton() const {
    return flow_->buttons().cancel;
}

QLineEdit* OnboardingView::firstField() const {
    return name_;
}

bool OnboardingView::event(QEvent* event) {
    if (event->type() == QEvent::ShowToParent) {
        // A page inside another view (the panel's) is given the keyboard as a whole and hands it
        // on to the name field. A sheet that is a window of its own is opened with the keyboard
        // in that field instead (TokenSheetFlow::present): as a window's proxy the field would
        // close the window's chain of Tab on itself.
        setFocusProxy(isWindow() ? nullptr : name_);
        if (!isWindow()) {
            // Inside the panel the keyboard goes straight into the name field: the page around it
            // is a pane named by its heading, which a screen reader says as the keyboard enters.
            declaredaccess::setRole(this, QAccessible::Pane);
            setAccessibleName(onboardingHeading());
        }
    }
    return QWidget::event(event);
}

void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown on a scrolling page (the panel's), the page keeps the control with the keyboard in
    // view.
    for (QWidget* at = parentWidget(); at != nullptr; at = at->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(at);
            area != nullptr && area->widget() != nullptr && area->widget()->isAncestorOf(this)) {
            followFocus(area);
        }
    }
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
    if (!flow_->handleKey(
            event, [this] { verify(); }, [this] { cancel(); })) {
        QWidget::keyPressEvent(event);
    }
}

void OnboardingView::verify() {
    // The fields keep what the user typed; the trimmed texts are tested and stored.
    const std::string name = onboardingTrimmed(name_->text());
    const std::string token = onboardingTrimmed(token_->text());
    // Return with a field still empty takes the keyboard to it, the name first: the user is
    // taken to what is missing, and a screen reader says the field as it takes the keyboard.
    if (!checking() && (name.empty() || token.empty())) {
        QLineEdit* missing = name.empty() ? name_ : token_;
        if (!missing->hasFocus()) {
            missing->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    const std::shared_ptr<TokenSheetFlow::Attempt> attempt = flow_->begin();
    if (!attempt) {
        return;
    }
    thenOn(this, check_(token), [this, attempt, name, token](const fernhold::TokenCheck& check) {
        if (attempt->dropped) {
            return;
        }
        const std::optional<fernhold::TokenAccess> access = check.access();
        if (!access) {
            flow_->end(QString::fromStdString(check.explanation()));
            return;
        }
        const QFuture<Outcome<QUuid>> adding = add_(name, token, *access);
        attempt->pending = adding;
        // The answer is applied also when this sheet is gone by then: adding the first
        // project replaces the panel's page before the store's future reports back, and
        // the host must still hear of the new project.
        QPointer<OnboardingView> self(this);
        thenOn(QCoreApplication::instance(), adding,
               [self, attempt, done = done_](const Outcome<QUuid>& added) {
                   if (attempt->dropped) {
                       return;
                   }
                   if (self) {
                       self->flow_->end(added.ok() ? std::nullopt
                                                   : std::optional<QString>(
                                                         QString::fromUtf8(keyringRefusedMessage)));
                   }
                   if (added.ok() && done) {
                       done(true);
                   }
               });
    });
}

void OnboardingView::cancel() {
    if (flow_->cancel() && done_) {
        done_(false);
    }
}

}  // namespace corvane
