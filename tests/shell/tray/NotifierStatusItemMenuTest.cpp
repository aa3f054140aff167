// The status item's menu as the tray host reads and calls it over DBusMenu, in a private D-Bus
// session of its own (the fixture asks for CORVANE_TEST_SESSION_BUS).

#include "corvane/shell/tray/NotifierStatusItem.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "corvane/shell/tray/DBusMenuExporter.h"
#include "corvane/shell/tray/SessionStatusItem.h"
#include "shell/tray/NotifierStatusItemFixture.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FakeStatusNotifierHost.h"

namespace corvane {
namespace {

using NotifierStatusItemMenuTest = testing::NotifierStatusItemTest;
using testing::notifierCast;
using testing::spinUntil;

TEST_F(NotifierStatusItemMenuTest, TheMenuOffersOpenAndQuitThroughDBusMenu) {
    NotifierStatusItem item;
    item.setContextMenu(&menu);
    item.show();
    // Hosting is settled over the bus and not inside show(), so the event loop has to run until
    // the host has taken the item.
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    const QString iface = QStringLiteral("com.canonical.dbusmenu");
    const QString path = NotifierStatusItem::menuPath;

    // Asks for the root entry 0, with -1 for all levels below it and an empty list for all
    // properties.
    const QDBusMessage layoutReply = host->call(
        item.serviceName(), path, iface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage)
        << qPrintable(layoutReply.errorMessage());
    // The answer is a revision number followed by the layout tree. The count is asserted because
    // both are then read by position.
    ASSERT_EQ(layoutReply.arguments().size(), 2);
    EXPECT_GE(layoutReply.arguments().at(0).toUInt(), 1u);
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(layoutReply.arguments().at(1));
    EXPECT_EQ(layout.id, 0);
    // Two actions and the separator between them. The separator is an entry with an id of its own,
    // which is why Quit is entry 3 in the calls further down.
    ASSERT_EQ(layout.children.size(), 3);
    EXPECT_EQ(layout.children[0].properties.value("label").toString(),
              QStringLiteral("Open Corvane"));
    EXPECT_EQ(layout.children[1].properties.value("type").toString(), QStringLiteral("separator"));
    EXPECT_EQ(layout.children[2].properties.value("label").toString(),
              QStringLiteral("Quit Corvane"));

    // A click in the host's menu triggers the entry.
    for (const int id : {layout.children[0].id, layout.children[2].id}) {
        // The arguments are id, event name, data and timestamp. Data has to be wrapped as a D-Bus
        // variant and the timestamp must be unsigned, or the message would carry a different
        // signature.
        const QDBusMessage reply = host->call(
            item.serviceName(), path, iface, QStringLiteral("Event"),
            {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    }
    // Waits for the counters because a reply alone doesn't show that the action has already run.
    ASSERT_TRUE(spinUntil([&] { return opened == 1 && quits == 1; }));

    // Hovering an entry or clicking a separator or an unknown entry does nothing.
    for (const QVariantList& args :
         {QVariantList{1, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u},
          QVariantList{2, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u},
          QVariantList{99, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}}) {
        // The replies are left unread, since what matters here is that no counter moves. The ids
        // stand for Open, the separator and an entry that doesn't exist.
        host->call(item.serviceName(), path, iface, QStringLiteral("Event"), args);
    }
    // Delivers what is still queued before counting. Without this, a wrongly triggered action
    // could arrive after the checks and go unnoticed.
    testing::deliverPosted();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 1);

    const QDBusMessage group = host->call(
        item.serviceName(), path, iface, QStringLiteral("GetGroupProperties"),
        {QVariant::fromValue(QList<int>{1, 3, 42}), QStringList{QStringLiteral("label")}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << qPrintable(group.errorMessage());
    const auto items = qdbus_cast<DBusMenuItemList>(group.arguments().at(0));
    ASSERT_EQ(items.size(), 2) << "the unknown entry is left out";
    // Comparing the whole map also proves that nothing beyond the requested label is returned.
    EXPECT_EQ(items[1].properties, (QVariantMap{{"label", QStringLiteral("Quit Corvane")}}));
}

TEST_F(NotifierStatusItemMenuTest, TheMenuAnswersEveryCallOfItsInterface) {
    NotifierStatusItem item;
    item.setContextMenu(&menu);
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    const QString service = item.serviceName();
    const QString iface = QStringLiteral("com.canonical.dbusmenu");
    const QString path = NotifierStatusItem::menuPath;

    const QDBusMessage introspection =
        host->call(service, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                   QStringLiteral("Introspect"), {});
    // value(0) gives an empty variant if the call failed, so the checks below then fail with the
    // member's name instead of reading past the end of the list.
    const QString xml = introspection.arguments().value(0).toString();
    // The closing quote after each name matters: without it, "EventGroup" would satisfy the search
    // for "Event", and "AboutToShowGroup" the one for "AboutToShow".
    for (const char* member :
         {"<method name=\"GetLayout\"", "<method name=\"GetGroupProperties\"",
          "<method name=\"GetProperty\"", "<method name=\"Event\"", "<method name=\"EventGroup\"",
          "<method name=\"AboutToShow\"", "<method name=\"AboutToShowGroup\"",
          "<signal name=\"ItemsPropertiesUpdated\"", "<signal name=\"LayoutUpdated\"",
          "<signal name=\"ItemActivationRequested\"", "<property name=\"Version\" type=\"u\""}) {
        EXPECT_TRUE(xml.contains(QLatin1String(member))) << member;
    }

    // Builds the single argument of EventGroup: a list of events with the same dummy data and a
    // timestamp of 0, wrapped in a variant so that it can be marshalled.
    const auto events = [](std::initializer_list<std::pair<int, const char*>> list) {
        DBusMenuEventList out;
        for (const auto& [id, name] : list) {
            out.append(DBusMenuEvent{id, QString::fromLatin1(name), QDBusVariant(QVariant(0)), 0});
        }
        return QVariant::fromValue(out);
    };
    struct Case {
        const char* name;
        const char* method;
        QVariantList arguments;
        // When set, only the kind of reply is checked and the answer stays unused.
        bool error;
        QVariantList answer;
    };
    // Group calls tolerate unknown ids and hand them back: clicks on 1, 3 and 42 succeed and
    // return 42. If none of the ids exists, as with 42 alone, EventGroup fails as a whole. The
    // single calls fail for an unknown id at once. AboutToShowGroup returns two lists, entries
    // that need an update and unknown ids, here none and 42. The false from AboutToShow likewise
    // means that no update is needed.
    const Case cases[] = {
        {"a batch of clicks, one on no entry",
         "EventGroup",
         {events({{1, "clicked"}, {3, "clicked"}, {42, "clicked"}})},
         false,
         {QVariant::fromValue(QList<int>{42})}},
        {"a batch in which no entry exists", "EventGroup", {events({{42, "clicked"}})}, true, {}},
        {"hovering in a batch",
         "EventGroup",
         {events({{1, "hovered"}})},
         false,
         {QVariant::fromValue(QList<int>{})}},
        {"opening the root and an unknown entry",
         "AboutToShowGroup",
         {QVariant::fromValue(QList<int>{0, 1, 42})},
         false,
         {QVariant::fromValue(QList<int>{}), QVariant::fromValue(QList<int>{42})}},
        {"opening the root", "AboutToShow", {0}, false, {false}},
        {"opening no entry", "AboutToShow", {42}, true, {}},
        {"a label",
         "GetProperty",
         {1, QStringLiteral("label")},
         false,
         {QVariant::fromValue(QDBusVariant(QStringLiteral("Open Corvane")))}},
        {"a property the entry lacks", "GetProperty", {1, QStringLiteral("icon-name")}, true, {}},
        {"a property of no entry", "GetProperty", {42, QStringLiteral("label")}, true, {}},
        {"the layout under no entry", "GetLayout", {42, -1, QStringList()}, true, {}},
        {"a click on no entry",
         "Event",
         {42, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u},
         true,
         {}},
    };
    // All cases talk to the same item, so their clicks add up in the counters that are checked
    // after the loop.
    for (const Case& c : cases) {
        const QDBusMessage reply =
            host->call(service, path, iface, QString::fromLatin1(c.method), c.arguments);
        if (c.error) {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
            continue;
        }
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << c.name << ": " << qPrintable(reply.errorMessage());
        // Keeps the loop below within the reply when it holds fewer values than expected.
        ASSERT_EQ(reply.arguments().size(), c.answer.size()) << c.name;
        for (qsizetype i = 0; i < c.answer.size(); ++i) {
            const QVariant got = reply.arguments().at(i);
            // The expected value's type decides how the received one is unpacked. A list of ids
            // arrives as a raw D-Bus argument and has to be cast first, a D-Bus variant is
            // compared by its content, and a plain value such as the bool is compared directly.
            if (c.answer.at(i).metaType() == QMetaType::fromType<QList<int>>()) {
                EXPECT_EQ(qdbus_cast<QList<int>>(got.value<QDBusArgument>()),
                          c.answer.at(i).value<QList<int>>())
                    << c.name;
            } else if (c.answer.at(i).metaType() == QMetaType::fromType<QDBusVariant>()) {
                EXPECT_EQ(got.value<QDBusVariant>().variant(),
                          c.answer.at(i).value<QDBusVariant>().variant())
                    << c.name;
            } else {
                EXPECT_EQ(got, c.answer.at(i)) << c.name;
            }
        }
    }
    // Only the first batch clicked entries: each of its two once.
    ASSERT_TRUE(spinUntil([&] { return opened == 1 && quits == 1; }));
    // The wait above ends as soon as both counters reach 1. Emptying the queue afterwards gives a
    // surplus click the chance to raise them before the final check.
    testing::deliverPosted();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace corvane
