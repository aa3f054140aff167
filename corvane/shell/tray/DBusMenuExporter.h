#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "corvane/shell/tray/NotifierTypes.h"

class QAction;
class QMenu;

namespace corvane {

/// A QMenu published on the session bus as com.canonical.dbusmenu, so that a tray host can show
/// it as the item's own menu. Entries are numbered from 1 in the menu's order; 0 is the root.
/// Clicking an entry in the host triggers its action. Hosts speak version 3 of the interface, one
/// call at a time (`Event`, `AboutToShow`) or in batches (`EventGroup`, `AboutToShowGroup`); an
/// entry they name that does not exist is an error of the call, as the interface describes.
class DBusMenuExporter final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    /// Publishes the object at `path` on `bus` (the menu is not owned and may be null).
    DBusMenuExporter(QDBusConnection bus, QString path, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    void setMenu(QMenu* menu);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   corvane::DBusMenuLayoutItem& layout);
    corvane::DBusMenuItemList GetGroupProperties(const QList<int>& ids,
                                                 const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    /// The events in order; answers the entries that do not exist (an error when none does).
    QList<int> EventGroup(const corvane::DBusMenuEventList& events);
    /// The menu never changes on opening: no entry needs an update.
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const corvane::DBusMenuItemList& updatedProps,
                                const corvane::DBusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// The layout from `parentId` down, `recursionDepth` levels (-1: all), with the named
    /// properties (empty: all).
    DBusMenuLayoutItem layout(int parentId, int recursionDepth,
                              const QStringList& propertyNames) const;
    QAction* action(int id) const;
    bool exists(int id) const { return id == 0 || action(id) != nullptr; }
    /// Answers the current bus call with an error about the entry `id`.
    void refuse(int id);
    void handle(int id, const QString& eventId);
    QVariantMap properties(int id, const QStringList& names) const;

    QDBusConnection bus_;
    QString path_;
    QPointer<QMenu> menu_;
    uint revision_ = 1;
    bool exported_ = false;
};

}  // namespace corvane
