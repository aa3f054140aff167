#include "corvane/settings/SettingsSidebar.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "corvane/kit/access/FocusOnPart.h"
#include "corvane/kit/access/KeyboardStop.h"
#include "corvane/kit/access/PageReading.h"
#include "corvane/settings/SettingsKeyboard.h"

namespace corvane {

namespace {

// The rows carry their page: the case's position, and the project's identity.
constexpr int sidebarKindRole = Qt::UserRole;
constexpr int sidebarProjectRole = Qt::UserRole + 1;
constexpr int sidebarHeadingKind = -1;
constexpr int sidebarRowHeight = 26;

int sidebarKind(const SettingsPage& page) {
    return static_cast<int>(page.page.index());
}

std::optional<SettingsPage> sidebarPageOf(const QListWidgetItem* item) {
    if (item == nullptr) {
        return std::nullopt;
    }
    switch (item->data(sidebarKindRole).toInt()) {
        case 0:
            return SettingsPage::general();
        case 1:
            return SettingsPage::alerts();
        case 2:
            return SettingsPage::about();
        case 3:
            return SettingsPage::project(item->data(sidebarProjectRole).toUuid());
        default:
            return std::nullopt;
    }
}

QListWidgetItem* sidebarFixedRow(const QString& text, const SettingsPage& page) {
    auto* item = new QListWidgetItem(text);
    item->setData(sidebarKindRole, sidebarKind(page));
    item->setSizeHint(QSize(0, sidebarRowHeight));
    return item;
}

}  // namespace

SettingsSidebar::SettingsSidebar(std::vector<Project> projects, QWidget* parent)
    : QWidget(parent), projects_(std::move(projects)) {
    setObjectName(QStringLiteral("settingsSidebar"));
    setMinimumWidth(narrowest);
    setMaximumWidth(widest);
    // The list and the bar below it read as one column.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    auto* columnLayout = new QVBoxLayout(this);
    columnLayout->setContentsMargins(0, 6, 0, 0);
    columnLayout->setSpacing(0);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("sidebar"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(16, 16));
    list_->setTextElideMode(Qt::ElideRight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setSpacing(1);
    list_->setContentsMargins(6, 0, 6, 0);
    list_->setItemDelegate(new SettingsRowDelegate(list_));
    list_->setAccessibleName(listName);
    // The list's current row is where its keyboard is, and a screen reader hears it as focused:
    // the list has one only while it has the keyboard. The chosen page's row stays selected.
    list_->installEventFilter(this);
    columnLayout->addWidget(list_, 1);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 8, 8, 8);
    barLayout->setSpacing(2);
    const auto makeButton = [bar](const QString& tip) {
        auto* button = new QToolButton(bar);
        // A Tab stop with the kit's ring over the stock button.
        makeKeyboardStop(button, 3);
        button->setAutoRaise(true);
        button->setFixedSize(20, 20);
        button->setIconSize(QSize(14, 14));
        button->setAccessibleName(tip);
        Tip::attach(button, tip);
        return button;
    };
    add_ = makeButton(addTip);
    add_->setObjectName(QStringLiteral("addButton"));
    remove_ = makeButton(removeTip);
    remove_->setObjectName(QStringLiteral("removeProjectButton"));
    barLayout->addWidget(add_);
    barLayout->addWidget(remove_);
    barLayout->addStretch(1);
    columnLayout->addWidget(bar);

    list_->addItem(sidebarFixedRow(QStringLiteral("General"), SettingsPage::general()));
    list_->addItem(sidebarFixedRow(QStringLiteral("Alerts"), SettingsPage::alerts()));
    list_->addItem(sidebarFixedRow(QStringLiteral("About"), SettingsPage::about()));
    heading_ = new QListWidgetItem(projectsHeading);
    heading_->setFlags(Qt::NoItemFlags);
    heading_->setData(sidebarKindRole, sidebarHeadingKind);
    heading_->setFont(Theme::font(11, QFont::DemiBold));
    heading_->setSizeHint(QSize(0, 30));
    heading_->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    list_->addItem(heading_);
    syncProjectRows();

    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (selecting_ || item == nullptr) {
            return;
        }
        Q_EMIT pagePicked(sidebarPageOf(item));
        placeKeyboardRow();
    });
    connect(add_, &QToolButton::clicked, this, &SettingsSidebar::addClicked);
    connect(remove_, &QToolButton::clicked, this, &SettingsSidebar::removeClicked);
}

void SettingsSidebar::setProjects(std::vector<Project> projects) {
    projects_ = std::move(projects);
    syncProjectRows();
}

void SettingsSidebar::syncProjectRows() {
    const std::vector<Project>& projects = projects_;
    const int first = list_->row(heading_) + 1;
    bool sameOrder = list_->count() - first == static_cast<int>(projects.size());
    for (std::size_t i = 0; sameOrder && i < projects.size(); ++i) {
        sameOrder = list_->item(first + static_cast<int>(i))->data(sidebarProjectRole).toUuid() ==
                    projects[i].id;
    }
    if (!sameOrder) {
        const bool was = std::exchange(selecting_, true);
        if (described_ != nullptr && list_->row(described_) >= first) {
            described_ = nullptr;
        }
        while (list_->count() > first) {
            delete list_->takeItem(first);
        }
        for (const Project& project : projects) {
            auto* item = new QListWidgetItem;
            item->setData(sidebarKindRole, sidebarKind(SettingsPage::project(project.id)));
            item->setData(sidebarProjectRole, project.id);
            item->setSizeHint(QSize(0, sidebarRowHeight));
            list_->addItem(item);
        }
        selecting_ = was;
    }
    // Names and icons are brought up to date in place: typing a name changes only the row's text.
    for (std::size_t i = 0; i < projects.size(); ++i) {
        QListWidgetItem* item = list_->item(first + static_cast<int>(i));
        const QString name = QString::fromStdString(projects[i].name);
        if (item->text() != name) {
            item->setText(name);
            item->setToolTip(name.toHtmlEscaped());
        }
    }
    paintIcons();
}

void SettingsSidebar::paintIcons() {
    const QColor tint = Theme::secondary();
    // The fixed pages' symbols take the accent colour, the projects' their own colour; the
    // selected row shows them in the selection's text colour, where theirs could vanish.
    const QColor selected = list_->palette().color(QPalette::HighlightedText);
    const qreal ratio = devicePixelRatioF();
    const auto rowIcon = [&](const QString& name, const QColor& color) {
        QIcon icon = Symbols::icon(name, color);
        icon.addPixmap(Symbols::pixmap(name, 16, selected, ratio), QIcon::Selected);
        return icon;
    };
    list_->item(0)->setIcon(rowIcon(QStringLiteral("gearshape"), Theme::accent()));
    list_->item(1)->setIcon(rowIcon(QStringLiteral("bell.badge"), Theme::accent()));
    list_->item(2)->setIcon(rowIcon(QStringLiteral("info.circle"), Theme::accent()));
    heading_->setForeground(tint);
    const std::vector<Project>& projects = projects_;
    const int first = list_->row(heading_) + 1;
    for (std::size_t i = 0; i < projects.size() && first + static_cast<int>(i) < list_->count();
         ++i) {
        list_->item(first + static_cast<int>(i))
            ->setIcon(
                rowIcon(QString::fromStdString(projects[i].icon), projectColor(projects[i].color)));
    }
    add_->setIcon(Symbols::icon(QStringLiteral("plus"), Theme::text()));
    remove_->setIcon(Symbols::icon(QStringLiteral("minus"), Theme::text()));
}

QListWidgetItem* SettingsSidebar::row(const SettingsPage& page) const {
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (item != heading_ && sidebarPageOf(item) == page) {
            return item;
        }
    }
    return nullptr;
}

void SettingsSidebar::select(const std::optional<SettingsPage>& page) {
    selectRow(page ? row(*page) : nullptr);
}

void SettingsSidebar::selectRow(QListWidgetItem* item) {
    const bool was = std::exchange(selecting_, true);
    if (item == nullptr) {
        list_->setCurrentItem(nullptr);
        list_->clearSelection();
    } else if (!item->isSelected() || list_->selectedItems().size() != 1) {
        list_->selectionModel()->select(list_->model()->index(list_->row(item), 0),
                                        QItemSelectionModel::ClearAndSelect);
    }
    selecting_ = was;
    placeKeyboardRow();
}

void SettingsSidebar::placeKeyboardRow(bool untold) {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    const QModelIndex row = list_->hasFocus() && !selected.isEmpty()
                                ? list_->model()->index(list_->row(selected.first()), 0)
                                : QModelIndex();
    if (list_->selectionModel()->currentIndex() == row) {
        return;
    }
    const bool was = std::exchange(selecting_, true);
    {
        // Qt tells the new current row as the focused element, from the view's handler of the
        // selection model's news: kept from it, it tells nothing.
        const QSignalBlocker quiet(untold ? list_->selectionModel() : nullptr);
        list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    if (untold) {
        list_->viewport()->update();
    }
    selecting_ = was;
}

bool SettingsSidebar::eventFilter(QObject* watched, QEvent* event) {
    // Before the list's own handling: taking the keyboard, the list finds its current row on the
    // chosen page's (it would otherwise move to its first row, and pick that page).
    if (watched == list_ && event->type() == QEvent::FocusIn) {
        // Qt tells of the list taking the keyboard only after this, and a screen reader that
        // hears the row first and then the list (as the window opens, or back by Tab) keeps the
        // list alone when it is busy: which page is current goes unsaid. The row is placed
        // untold, and told once the list's own news is out, as the last word of the move.
        placeKeyboardRow(true);
        QMetaObject::invokeMethod(this, &SettingsSidebar::tellKeyboardRow, Qt::QueuedConnection);
    } else if (watched == list_ && event->type() == QEvent::FocusOut) {
        describeRow(nullptr, QString());
        placeKeyboardRow();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSidebar::tellKeyboardRow() {
    const QModelIndex current = list_->selectionModel()->currentIndex();
    if (!current.isValid()) {
        return;
    }
    access::tellFocusOn(list_, [row = current.row()](QAccessibleInterface* list) {
        QAccessibleTableInterface* table = list->tableInterface();
        return table != nullptr ? table->cellAt(row, 0) : nullptr;
    });
}

void SettingsSidebar::describeCurrentRow(QWidget* page) {
    QListWidgetItem* current = list_->currentItem();
    if (!list_->hasFocus() || current == nullptr || page == nullptr) {
        describeRow(nullptr, QString());
        return;
    }
    describeRow(current, pagereading::pageReading(page));
}

void SettingsSidebar::describeRow(QListWidgetItem* item, const QString& text) {
    if (described_ != nullptr && described_ != item && list_->row(described_) >= 0) {
        // The row described before is heard alone again.
        QListWidgetItem* before = std::exchange(described_, nullptr);
        describeRow(before, QString());
    }
    described_ = item;
    if (item == nullptr || item->data(Qt::AccessibleDescriptionRole).toString() == text) {
        return;
    }
    const bool was = std::exchange(selecting_, true);
    item->setData(Qt::AccessibleDescriptionRole, text.isEmpty() ? QVariant() : QVariant(text));
    selecting_ = was;
    if (text.isEmpty()) {
        described_ = nullptr;
    }
    // Qt tells no change of a row's data to assistive technology, which may have kept the
    // description it read before.
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table != nullptr ? table->cellAt(list_->row(item), 0) : nullptr;
    if (const int index = cell != nullptr ? list->indexOfChild(cell) : -1; index >= 0) {
        QAccessibleEvent changed(list_, QAccessible::DescriptionChanged);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
}

void SettingsSidebar::setRemoveEnabled(bool enabled) {
    if (!enabled && remove_->isEnabled() && window()->focusWidget() == remove_) {
        // The "−" that asked for a removal goes off while the removal runs, and stays off on the
        // page that follows: the keyboard goes to the list, which says the page then chosen,
        // whether the window has the keyboard now or gets it back once the question has gone.
        // Qt would move on along the Tab chain, into the page of the project that goes.
        list_->setFocus(Qt::OtherFocusReason);
    }
    remove_->setEnabled(enabled);
}

void SettingsSidebar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (heading_ != nullptr &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)) {
        paintIcons();
    }
}

}  // namespace corvane
