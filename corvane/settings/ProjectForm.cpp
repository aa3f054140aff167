#include "corvane/settings/ProjectForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "corvane/core/SettingsStore.h"
#include "corvane/kit/FollowAppearance.h"
#include "corvane/kit/Format.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/PendingRefresh.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/kit/access/RadioGroup.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/FormSync.h"
#include "corvane/settings/ProjectChoices.h"
#include "corvane/settings/ProjectColorNames.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/settings/ServerAlertsSection.h"
#include "corvane/settings/ServerEnvironmentsSection.h"
#include "corvane/settings/ServerPriceRow.h"
#include "corvane/settings/TokenSheetFlow.h"

namespace corvane {

namespace {

/// The colours of a push button's face where its label goes, as the style draws it in the
/// application's palette now: at rest, under the pointer and pressed, each from the top of the
/// label to its bottom (a style may shade the face lighter than the palette's button, and
/// Fusion shades it from top to bottom).
std::vector<QColor> projectButtonFaces(QPushButton* button) {
    const QSize size = button->sizeHint();
    QStyleOptionButton option;
    option.initFrom(button);
    option.palette = QApplication::palette(button);
    option.rect = QRect(QPoint(0, 0), size);
    option.text = button->text();
    QStyle* style = button->style();
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int textHeight = std::min(button->fontMetrics().height(), contents.height());
    const QRect label(contents.left(), contents.center().y() - textHeight / 2, contents.width(),
                      textHeight);
    const QStyle::State rest =
        option.state & ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
    std::vector<QColor> faces;
    for (QStyle::State state :
         {rest, rest | QStyle::State_MouseOver, rest | QStyle::State_Sunken}) {
        option.state = state;
        QImage face(size, QImage::Format_ARGB32_Premultiplied);
        face.fill(Theme::surfaceOf(option.palette, ThemeColor::card));
        {
            QPainter painter(&face);
            style->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, button);
        }
        for (int y = std::max(label.top(), 0); y <= std::min(label.bottom(), size.height() - 1);
             ++y) {
            const QColor shade = face.pixelColor(size.width() / 2, y);
            if (std::find(faces.begin(), faces.end(), shade) == faces.end()) {
                faces.push_back(shade);
            }
        }
    }
    return faces;
}

FormText* projectValue(const QString& text) {
    auto* label = new FormText(text, ThemeColor::secondary, 13);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

/// A row of a fact: its title, and its value heard after it as one line of text ("Access, Read
/// only"), where a row's label would name the value and hide what it says.
FormRow* projectFact(const QString& title, QLabel* value) {
    auto* label = new FormText(title, ThemeColor::text, 13);
    auto* row = new FormRow(label, value);
    figureaccess::exportFigure(value, {label, value});
    return row;
}

/// A row holding one widget at its leading edge, at the widget's own width.
FormRow* projectLeadingRow(QWidget* widget) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(widget);
    line->addStretch(1);
    return new FormRow(holder, nullptr);
}

/// Text with spaces and tabs removed from both ends; line breaks stay.
std::string projectTrimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start))) {
        ++start;
    }
    while (end > start && blank(text.at(end - 1))) {
        --end;
    }
    return text.sliced(start, end - start).toStdString();
}

/// Sets a field's text when the user is not typing in it and it shows something else.
void projectShowText(QLineEdit* field, const QString& text) {
    if (field == nullptr || isBeingEdited(field) || field->text() == text) {
        return;
    }
    QSignalBlocker blocker(field);
    field->setText(text);
}

}  // namespace

ProjectForm::ProjectForm(SettingsModel& model, SettingsStore& settings, Project project,
                         std::vector<fernhold::Server> servers, Action remove, QWidget* parent)
    : SettingsForm(parent),
      model_(&model),
      settings_(&settings),
      project_(std::move(project)),
      servers_(std::move(servers)),
      remove_action_(std::move(remove)) {
    buildIdentity();
    buildCosts();
    // The servers' lines follow once every section is there.
    environments_ = new ServerEnvironmentsSection(project_, {}, settings);
    environments_->setObjectName(QStringLiteral("environmentsSection"));
    addSection(environments_);
    alerts_ = new ServerAlertsSection(project_, {}, settings);
    alerts_->setObjectName(QStringLiteral("alertsSection"));
    addSection(alerts_);
    buildQuickAccess();
    buildToken();
    buildRemoval();
    // A large project's lines are built a slice a turn: the page opens at once, and meanwhile
    // the application answers a screen reader asking about the row or tab that chose it (one
    // that waits too long gives the row up, and says nothing of it).
    showLines(std::min(servers_.size(), linesAtOnce));

    showProject();
    showCosts();
    refreshWhileShown(this, &model, &SettingsModel::changed, [this] { followModel(); });
    connect(&settings, &SettingsStore::changed, this, &ProjectForm::showCosts);
}

ProjectForm::~ProjectForm() = default;

QString ProjectForm::consoleText(const std::optional<std::string>& consoleID) {
    if (!consoleID) {
        return {};
    }
    return consoleProjectsAddress().toString() + QLatin1Char('/') +
           QString::fromStdString(*consoleID);
}

// ---- building ----

void ProjectForm::buildIdentity() {
    identity_ = addSection();
    identity_->setObjectName(QStringLiteral("identitySection"));
    // The header: the project's icon in its colour and its name, in the headline font.
    auto* header = new QWidget;
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(8);
    headerIcon_ = new SymbolView(
        QString::fromStdString(project_.icon), 16, [this] { return projectColor(project_.color); },
        header);
    headerIcon_->setObjectName(QStringLiteral("headerIcon"));
    // A long name ends in "…" (the whole of it in the tooltip) rather than widening the page.
    auto* headerName = new ThemedLabel(QString::fromStdString(project_.name), ThemeColor::text,
                                       Theme::font(13, QFont::DemiBold), header);
    headerName->setElideMode(Qt::ElideRight);
    headerName->setToolTip(headerName->text());
    headerName_ = headerName;
    headerName_->setObjectName(QStringLiteral("headerName"));
    line->addWidget(headerIcon_, 0, Qt::AlignVCenter);
    line->addWidget(headerName_, 1, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(identity_->layout())->insertWidget(0, header);

    name_ = new QLineEdit(QString::fromStdString(project_.name));
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setMinimumWidth(260);
    identity_->addRow(QStringLiteral("Name"), name_);
    connect(name_, &QLineEdit::textEdited, this, &ProjectForm::saveName);
    connect(name_, &QLineEdit::returnPressed, this, &ProjectForm::saveName);

    auto* colors = new QWidget;
    auto* colorLine = new QHBoxLayout(colors);
    colorLine->setContentsMargins(0, 0, 0, 0);
    // 6 points between the circles, less the room their boxes take beyond them for the rings.
    colorLine->setSpacing(std::max(0, 6 - (projectCircleBox - projectCircle)));
    for (ProjectColor color : allProjectColors) {
        auto* choice = new ProjectColorChoice(color, colors);
        choice->setObjectName(QStringLiteral("colorChoice"));
        choice->setAccessibleName(projectcolornames::colorName(color));
        Tip::attach(choice, projectcolornames::colorName(color));
        // The choice shows at once, before the model's news of it: the arrows that choose it
        // take the keyboard to a choice that is heard checked already.
        connect(choice, &QAbstractButton::clicked, this, [this, color] {
            write([color](Project& p) { p.color = color; });
            followModel();
        });
        colorLine->addWidget(choice, 0, Qt::AlignVCenter);
        colors_.push_back(choice);
    }
    // The colours are one stop of the keyboard, as a radio group of the desktop is.
    radiogroup::join(QList<QAbstractButton*>(colors_.begin(), colors_.end()));
    identity_->addRow(QStringLiteral("Color"), colors);

    auto* icons = new QWidget;
    icons->setObjectName(QStringLiteral("iconGrid"));
    auto* grid = new QGridLayout(icons);
    grid->setContentsMargins(0, 0, 0, 0);
    // 6 points between the tiles, less the room their boxes take around them for the ring.
    grid->setHorizontalSpacing(std::max(0, 6 - (projectTileBox - projectTile)));
    grid->setVerticalSpacing(std::max(0, 6 - (projectTileBox - projectTile)));
    constexpr int columns = 9;
    for (std::size_t i = 0; i < Project::icons.size(); ++i) {
        const std::string symbol(Project::icons[i]);
        auto* tile = new ProjectIconTile(
            QString::fromStdString(symbol), [this] { return project_.color; }, icons);
        tile->setObjectName(QStringLiteral("iconChoice"));
        connect(tile, &QAbstractButton::clicked, this, [this, symbol] {
            write([symbol](Project& p) { p.icon = symbol; });
            followModel();
        });
        grid->addWidget(tile, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        icons_.push_back(tile);
    }
    // So are the icons, in their order: Right and Down go on to the next line at a line's end.
    radiogroup::join(QList<QAbstractButton*>(icons_.begin(), icons_.end()));
    identity_->addRow(QStringLiteral("Icon"), icons);
}

void ProjectForm::buildCosts() {
    costs_ = addSection(QStringLiteral("Costs"), costsFooter);
    costs_->setObjectName(QStringLiteral("costsSection"));
    budget_ = new DecimalField;
    budget_->setObjectName(QStringLiteral("budgetField"));
    budget_->setPlaceholderText(QStringLiteral("None"));
    budget_->setAlignment(Qt::AlignRight);
    budget_->setFixedWidth(120);
    budgetRow_ = costs_->addRow(QStringLiteral("Monthly budget"), budget_);
    connect(budget_, &DecimalField::valueEdited, this,
            [this](const std::optional<fernhold::Decimal>& value) {
                std::optional<fernhold::Decimal> budget;
                if (value && *value > fernhold::Decimal(0)) {
                    budget = value;
                }
                write([budget](Project& p) { p.budget = budget; });
            });
    costsOff_ = new FormText(costsOffText, ThemeColor::secondary, 13);
    costsOff_->setObjectName(QStringLiteral("costsOffLabel"));
    costs_->addRow(costsOff_);
    // The price lines follow, one per server, with the other sections' lines.
}

void ProjectForm::buildQuickAccess() {
    quick_ = addSection(QStringLiteral("Quick access"), quickFooter);
    quick_->setObjectName(QStringLiteral("quickSection"));
    console_ = new QLineEdit;
    console_->setObjectName(QStringLiteral("consoleField"));
    console_->setPlaceholderText(QStringLiteral("Paste any Console address from this project"));
    console_->setMinimumWidth(320);
    quick_->addRow(QStringLiteral("Console link"), console_);
    connect(console_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const auto id = Project::consoleIDFrom(text.toStdString());
        write([id](Project& p) { p.consoleID = id; });
    });
    console_->installEventFilter(this);

    ssh_ = new QLineEdit;
    ssh_->setObjectName(QStringLiteral("sshField"));
    ssh_->setPlaceholderText(QStringLiteral("root"));
    ssh_->setMinimumWidth(200);
    quick_->addRow(QStringLiteral("SSH user"), ssh_);
    connect(ssh_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string user = projectTrimBlanks(text);
        write([user](Project& p) { p.sshUser = user; });
    });
    ssh_->installEventFilter(this);
}

void ProjectForm::buildToken() {
    token_ = addSection(QStringLiteral("Token"));
    token_->setObjectName(QStringLiteral("tokenSection"));
    access_ = projectValue({});
    access_->setObjectName(QStringLiteral("accessLabel"));
    token_->addRow(projectFact(QStringLiteral("Access"), access_));
    added_ = projectValue({});
    added_->setObjectName(QStringLiteral("addedLabel"));
    token_->addRow(projectFact(QStringLiteral("Added"), added_));
    storedIn_ = projectValue(QStringLiteral("Keyring"));
    storedIn_->setObjectName(QStringLiteral("storedInLabel"));
    token_->addRow(projectFact(QStringLiteral("Stored in"), storedIn_));
    replace_ = new QPushButton(QStringLiteral("Replace Token…"));
    replace_->setObjectName(QStringLiteral("replaceButton"));
    makeKeyboardStop(replace_, 3);
    token_->addRow(projectLeadingRow(replace_));
    connect(replace_, &QPushButton::clicked, this, &ProjectForm::replaceToken);
}

void ProjectForm::buildRemoval() {
    removal_ = addSection(QStringLiteral("Remove project"), removalFooter);
    removal_->setObjectName(QStringLiteral("removalSection"));
    remove_ = new QPushButton(QStringLiteral("Remove Project…"));
    remove_->setObjectName(QStringLiteral("removeButton"));
    makeKeyboardStop(remove_, 3);
    auto paintRed = [button = remove_] {
        QPalette palette = button->palette();
        // Legible on the button's face, in either appearance.
        palette.setColor(QPalette::ButtonText, Theme::destructiveOn(projectButtonFaces(button)));
        button->setPalette(palette);
    };
    paintRed();
    followAppearance(remove_, paintRed);
    removal_->addRow(projectLeadingRow(remove_));
    connect(remove_, &QPushButton::clicked, this, [this] {
        if (remove_action_) {
            remove_action_();
        }
    });
}

// ---- following the stores and the polls ----

void ProjectForm::followModel() {
    if (!model_) {
        return;
    }
    const auto stored = model_->project(project_.id);
    // A project removed meanwhile keeps its last record; its writes do nothing.
    if (!stored || *stored == project_) {
        return;
    }
    project_ = *stored;
    showProject();
}

void ProjectForm::showProject() {
    const QString name = QString::fromStdString(project_.name);
    if (headerName_->text() != name) {
        headerName_->setText(name);
        headerName_->setToolTip(name);
    }
    const QString icon = QString::fromStdString(project_.icon);
    if (headerIcon_->name() != icon) {
        headerIcon_->setName(icon);
    } else {
        headerIcon_->update();
    }
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        static_cast<ProjectColorChoice*>(colors_[i])
            ->setSelected(allProjectColors[i] == project_.color);
    }
    for (std::size_t i = 0; i < icons_.size(); ++i) {
        auto* tile = static_cast<ProjectIconTile*>(icons_[i]);
        tile->setSelected(Project::icons[i] == project_.icon);
        tile->recolor();
    }
    budget_->setValue(project_.budget);
    projectShowText(console_, consoleText(project_.consoleID));
    projectShowText(ssh_, QString::fromStdString(project_.sshUser));

    const QString access = QString::fromUtf8(fernhold::title(project_.access));
    if (access_->text() != access) {
        access_->setText(access);
        figureaccess::update(access_);
    }
    const QString added = Format::abbreviatedDate(Format::localDateTime(project_.addedAt).date());
    if (added_->text() != added) {
        added_->setText(added);
        figureaccess::update(added_);
    }
    const QString footer =
        project_.access == fernhold::TokenAccess::readWrite ? readWriteFooter : readOnlyFooter;
    if (token_->footer() != footer) {
        token_->setFooter(footer);
    }
}

void ProjectForm::showCosts() {
    if (!settings_) {
        return;
    }
    const bool shows = settings_->value().showsCosts;
    formsync::setShown(budgetRow_, shows);
    formsync::setShown(costsOff_, !shows);
    for (auto& [id, row] : prices_) {
        formsync::setShown(row, shows);
    }
    const QString footer = shows ? costsFooter : QString();
    if (costs_->footer() != footer) {
        costs_->setFooter(footer);
    }
}

bool ProjectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && leavesField(static_cast<QFocusEvent*>(event)) &&
        (watched == console_ || watched == ssh_)) {
        // Once the user leaves the field it shows what was stored.
        QSignalBlocker blocker(watched);
        auto* field = static_cast<QLineEdit*>(watched);
        const QString text = watched == console_ ? consoleText(project_.consoleID)
                                                 : QString::fromStdString(project_.sshUser);
        if (field->text() != text) {
            field->setText(text);
        }
    }
    return SettingsForm::eventFilter(watched, event);
}

// ---- writing ----

void ProjectForm::write(const std::function<void(Project&)>& change) {
    if (model_) {
        model_->update(project_.id, change);
    }
}

void ProjectForm::saveName() {
    const std::string trimmed = name_->text().trimmed().toStdString();
    if (trimmed.empty() || trimmed == project_.name) {
        return;
    }
    write([trimmed](Project& p) { p.name = trimmed; });
}

void ProjectForm::replaceToken() {
    if (sheet_) {
        sheet_->raise();
        sheet_->activateWindow();
        return;
    }
    QPointer<SettingsModel> model = model_;
    const QUuid id = project_.id;
    auto save = [model, id](const std::string& token, fernhold::TokenAccess access) {
        if (!model) {
            return QFuture<Outcome<Done>>();
        }
        return model->replaceToken(id, token, access);
    };
    CheckToken check = [model = model_](const std::string& token) {
        return model ? model->checkToken(token) : QFuture<fernhold::TokenCheck>();
    };
    sheet_ = new ReplaceTokenView(project_, std::move(check), save, this);
    sheet_->setObjectName(QStringLiteral("tokenSheet"));
    sheet_->setWindowFlags(Qt::Dialog);
    sheet_->setWindowModality(Qt::WindowModal);
    sheet_->setWindowTitle(QStringLiteral("Replace Token"));
    connect(sheet_, &ReplaceTokenView::finished, this, [this, sheet = sheet_] {
        // The sheet is closed at once and kept, hidden, until the next one closes.
        if (sheet_ == sheet) {
            sheet_ = nullptr;
        }
        if (sheet) {
            sheet->close();
            closed_.keep(sheet);
        }
    });
    TokenSheetFlow::present(sheet_, sheet_->firstField());
}

}  // namespace corvane
