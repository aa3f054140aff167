/*
 * Serves a QMenu's actions over D-Bus and turns clicks reported by the host back into action
 * triggers. Nothing is cached: each call looks the entry up in the live menu by its position, and
 * both layout and property queries build their answers through `properties`. Replacing the menu or
 * changing its actions raises the shared revision and emits a signal, on which a host can fetch
 * the layout again. Calls that name an unknown entry mostly end in `refuse`, which answers with a
 * D-Bus error.
 */
#include "corvane/shell/tray/DBusMenuExporter.h"

#include <QAction>
#include <QDBusMessage>
#include <QEvent>
#include <QMenu>

namespace corvane {

namespace {

/// A menu label in dbusmenu's form: "_" marks the mnemonic, a literal "_" is doubled.
QString dbusMenuLabel(const QString& text) {
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            // A doubled ampersand is Qt's escape for a literal one and is consumed as a pair:
            // "&Open a_b" becomes "_Open a__b", and "A && B" becomes "A & B".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, QString path, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), path_(std::move(path)) {
    // Comes before the export because QtDBus can only marshal custom argument types that are
    // already registered.
    registerNotifierTypes();
    exported_ =
        bus_.registerObject(path_, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties);
}

DBusMenuExporter::~DBusMenuExporter() {
    // If registration failed, the path may belong to another object, which must not be
    // unregistered here.
    if (exported_) {
        bus_.unregisterObject(path_);
    }
}

void DBusMenuExporter::setMenu(QMenu* menu) {
    // `menu_` is a QPointer, so a menu destroyed in the meantime reads as null and is skipped.
    if (menu_) {
        menu_->removeEventFilter(this);
    }
    menu_ = menu;
    if (menu_) {
        menu_->installEventFilter(this);
    }
    // Parent 0 is the root, so the whole layout counts as changed. This is emitted for a null menu
    // too, since the old entries are gone.
    Q_EMIT LayoutUpdated(++revision_, 0);
}

bool DBusMenuExporter::eventFilter(QObject* watched, QEvent* event) {
    // The event's type comes first: the menu also sends events while it is being destroyed, when
    // it is no longer a QMenu to compare with.
    if ((event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
         event->type() == QEvent::ActionChanged) &&
        watched == menu_) {
        // Ids are positions, so adding or removing one action renumbers those after it; hence the
        // root is reported rather than a single entry.
        Q_EMIT LayoutUpdated(++revision_, 0);
    }
    return QObject::eventFilter(watched, event);
}

// Id 3 is the action at index 2. Separators and hidden actions take up ids as well, so the
// numbering matches `layout`. Without a menu, or for the root or an id out of range, the result is
// null.
QAction* DBusMenuExporter::action(int id) const {
    if (!menu_ || id < 1) {
        return nullptr;
    }
    const QList<QAction*> actions = menu_->actions();
    return id <= actions.size() ? actions.at(id - 1) : nullptr;
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (QAction* entry = action(id)) {
        if (entry->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), dbusMenuLabel(entry->text()));
        }
        all.insert(QStringLiteral("enabled"), entry->isEnabled());
        all.insert(QStringLiteral("visible"), entry->isVisible());
    }
    // An empty list asks for everything. Otherwise requested names the entry lacks are left out,
    // such as "label" on a separator.
    if (names.isEmpty()) {
        return all;
    }
    QVariantMap wanted;
    for (const QString& name : names) {
        if (all.contains(name)) {
            wanted.insert(name, all.value(name));
        }
    }
    return wanted;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, int recursionDepth,
                                            const QStringList& propertyNames) const {
    DBusMenuLayoutItem item;
    item.id = parentId;
    item.properties = properties(parentId, propertyNames);
    // The menu is one level deep: only the root has children.
    if (parentId == 0 && recursionDepth != 0 && menu_) {
        const qsizetype count = menu_->actions().size();
        for (qsizetype i = 0; i < count; ++i) {
            DBusMenuLayoutItem child;
            child.id = int(i + 1);
            child.properties = properties(child.id, propertyNames);
            item.children.append(child);
        }
    }
    return item;
}

void DBusMenuExporter::refuse(int id) {
    // An error can only be sent while a bus call is being handled. Once it is sent, QtDBus drops
    // the slot's normal return value, so what callers return after `refuse` matters only to direct
    // C++ calls.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu entry %1").arg(id));
    }
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout) {
    if (!exists(parentId)) {
        refuse(parentId);
        return revision_;
    }
    layout = this->layout(parentId, recursionDepth, propertyNames);
    return revision_;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                      const QStringList& propertyNames) {
    DBusMenuItemList items;
    for (int id : ids) {
        // Unknown ids are skipped, so one stale id doesn't cost the host the other answers.
        if (exists(id)) {
            items.append(DBusMenuItem{id, properties(id, propertyNames)});
        }
    }
    return items;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
    const QVariantMap found = exists(id) ? properties(id, {name}) : QVariantMap();
    if (!found.contains(name)) {
        // An empty variant cannot travel: the call fails instead.
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("No property %1 of menu entry %2").arg(name).arg(id));
        }
        return QDBusVariant(QString());
    }
    return QDBusVariant(found.value(name));
}

void DBusMenuExporter::handle(int id, const QString& eventId) {
    // Other event types are accepted without effect and without an error.
    if (eventId != QLatin1String("clicked")) {
        return;
    }
    QAction* entry = action(id);
    // The host may act on an outdated layout, so the entry's state is checked again at the time of
    // the click.
    if (entry != nullptr && entry->isEnabled() && !entry->isSeparator()) {
        // After the bus call has returned: the action may quit the application.
        QMetaObject::invokeMethod(entry, &QAction::trigger, Qt::QueuedConnection);
    }
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!exists(id)) {
        refuse(id);
        return;
    }
    handle(id, eventId);
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events) {
    QList<int> missing;
    for (const DBusMenuEvent& event : events) {
        if (exists(event.id)) {
            handle(event.id, event.eventId);
        } else {
            missing.append(event.id);
        }
    }
    // In a menu of three, ids 1 and 9 trigger the first entry and answer [9], while 9 alone is an
    // error. An empty batch is no error.
    if (!events.isEmpty() && missing.size() == events.size()) {
        refuse(missing.first());
    }
    return missing;
}

bool DBusMenuExporter::AboutToShow(int id) {
    if (!exists(id)) {
        refuse(id);
    }
    return false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    // The host gets this list as a second result, so it must hold only ids from this call.
    idErrors.clear();
    for (int id : ids) {
        if (!exists(id)) {
            idErrors.append(id);
        }
    }
    return {};
}

}  // namespace corvane
