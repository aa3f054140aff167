#include "corvane/shell/tray/NotifierStatusItem.h"

#include <algorithm>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "corvane/shell/tray/DBusMenuExporter.h"
#include "corvane/shell/tray/SessionStatusItem.h"
#include "corvane/shell/tray/StatusBarController.h"
#include "corvane/shell/tray/TrayPicture.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FakeStatusNotifierHost.h"
#include "support/ui/FakeTrayModel.h"

namespace corvane {
namespace {

using testing::FakeStatusNotifierHost;
using testing::spinUntil;

template <class T>
T notifierCast(const QVariant& value) {
    return qdbus_cast<T>(value.value<QDBusArgument>());
}

class NotifierStatusItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("CORVANE_TEST_SESSION_BUS") != QLatin1String("1")) {
            GTEST_SKIP() << "needs the private session bus of scripts/test-session";
        }
        // The host is judged by the test's own desktop name, not the one running the tests.
        qunsetenv("XDG_CURRENT_DESKTOP");
        host = std::make_unique<FakeStatusNotifierHost>();
        ASSERT_TRUE(host->start());
        menu.addAction(QStringLiteral("Open Corvane"), [this] { ++opened; });
        menu.addSeparator();
        menu.addAction(QStringLiteral("Quit Corvane"), [this] { ++quits; });
    }

    /// A session item whose XEmbed fallback is a fake that the test can see.
    std::unique_ptr<SessionStatusItem> makeSessionItem() {
        SessionStatusItem::Makers makers =
            SessionStatusItem::systemMakers(QDBusConnection::sessionBus());
        makers.embedded = [this] {
            auto fake = std::make_unique<testing::FakeStatusItem>();
            embedded = fake.get();
            return fake;
        };
        return std::make_unique<SessionStatusItem>(QDBusConnection::sessionBus(), makers);
    }

    static StatusItemContent content(QString readout, MenuBarReadout kind,
                                     std::optional<QColor> dot = QColor(Qt::green)) {
        StatusItemContent c;
        c.dot = dot;
        c.readout = std::move(readout);
        c.kind = kind;
        return c;
    }

    std::unique_ptr<FakeStatusNotifierHost> host;
    QMenu menu;
    int opened = 0;
    int quits = 0;
    testing::FakeStatusItem* embedded = nullptr;
};

TEST_F(NotifierStatusItemTest, RegistersWithTheWatcherAndShowsItsProperties) {
    NotifierStatusItem item;
    item.setToolTip(QStringLiteral("Corvane"));
    item.setContextMenu(&menu);
    item.setContent(content(QStringLiteral("93%"), MenuBarReadout::cpu));
    QSignalSpy hosted(&item, &StatusItem::hostedChanged);
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    EXPECT_EQ(hosted.count(), 1);
    ASSERT_EQ(host->registrations().size(), 1u);
    EXPECT_EQ(host->registrations()[0].first, item.serviceName());

    const QString service = item.serviceName();
    struct Expected {
        const char* name;
        QVariant value;
    };
    const Expected texts[] = {
        {"Id", QStringLiteral("corvane")},
        {"Title", QStringLiteral("Corvane")},
        {"Category", QStringLiteral("ApplicationStatus")},
        {"Status", QStringLiteral("Active")},
        {"ItemIsMenu", false},
        {"XAyatanaLabel", QStringLiteral("93%")},
        {"XAyatanaLabelGuide", QStringLiteral("100%")},
    };
    for (const Expected& e : texts) {
        const std::optional<QVariant> value =
            host->itemProperty(service, QString::fromLatin1(e.name));
        ASSERT_TRUE(value) << e.name;
        EXPECT_EQ(*value, e.value) << e.name;
    }
    const std::optional<QVariant> menuPath = host->itemProperty(service, QStringLiteral("Menu"));
    ASSERT_TRUE(menuPath);
    EXPECT_EQ(menuPath->value<QDBusObjectPath>().path(), NotifierStatusItem::menuPath);

    // The pictures at the sizes hosts choose from, each square and not empty.
    const std::optional<QVariant> pixmaps =
        host->itemProperty(service, QStringLiteral("IconPixmap"));
    ASSERT_TRUE(pixmaps);
    const SniIconPixmapList list = notifierCast<SniIconPixmapList>(*pixmaps);
    std::vector<int> sizes;
    for (const SniIconPixmap& p : list) {
        sizes.push_back(p.width);
        EXPECT_EQ(p.width, p.height);
        const QImage image = p.toImage();
        ASSERT_FALSE(image.isNull()) << p.width;
        EXPECT_EQ(image.pixelColor(p.width / 2, p.height / 2).alpha() > 0 ||
                      image.pixelColor(p.width / 4, p.height / 2).alpha() > 0,
                  true)
            << p.width;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));

    const std::optional<QVariant> tip = host->itemProperty(service, QStringLiteral("ToolTip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(notifierCast<SniToolTip>(*tip).title, QStringLiteral("Corvane"));
}

TEST_F(NotifierStatusItemTest, TheLabelAndItsGuideFollowEachReadoutKind) {
    NotifierStatusItem item;
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    host->listen(item.serviceName());

    struct Case {
        MenuBarReadout kind;
        const char* readout;
        const char* guide;
    };
    const Case cases[] = {
        {MenuBarReadout::cpu, "7%", "100%"},
        {MenuBarReadout::cost, "€1,204", "€8,888"},
        {MenuBarReadout::alerts, "3", "99"},
        {MenuBarReadout::none, "", ""},
    };
    for (const Case& c : cases) {
        host->forgetSignals();
        item.setContent(content(QString::fromUtf8(c.readout), c.kind));
        ASSERT_TRUE(spinUntil([&] { return !host->signalsNamed("XAyatanaNewLabel").empty(); }))
            << c.readout;
        const QDBusMessage signal = host->signalsNamed("XAyatanaNewLabel").front();
        EXPECT_EQ(signal.arguments().value(0).toString(), QString::fromUtf8(c.readout));
        EXPECT_EQ(signal.arguments().value(1).toString(), QString::fromUtf8(c.guide));
        EXPECT_EQ(host->itemProperty(item.serviceName(), QStringLiteral("XAyatanaLabelGuide")),
                  QVariant(QString::fromUtf8(c.guide)));
    }
}

TEST_F(NotifierStatusItemTest, ANewDotOrAppearanceSendsNewIconAndARedrawOfTheSameSendsNothing) {
    NotifierStatusItem item;
    item.setContent(content(QString(), MenuBarReadout::none, QColor(Qt::green)));
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    host->listen(item.serviceName());
    // Settle the match rules with a round trip before changing anything.
    host->itemProperty(item.serviceName(), QStringLiteral("Id"));

    StatusItemContent red = content(QString(), MenuBarReadout::none, QColor(Qt::red));
    item.setContent(red);
    ASSERT_TRUE(spinUntil([&] { return host->signalsNamed("NewIcon").size() == 1; }));
    red.appearance = Appearance::dark;
    item.setContent(red);
    ASSERT_TRUE(spinUntil([&] { return host->signalsNamed("NewIcon").size() == 2; }));
    item.setContent(red);
    host->itemProperty(item.serviceName(), QStringLiteral("Id"));
    EXPECT_EQ(host->signalsNamed("NewIcon").size(), 2u);
    EXPECT_TRUE(host->signalsNamed("XAyatanaNewLabel").empty());
}

TEST_F(NotifierStatusItemTest, ActivationsReportTheHostsPosition) {
    NotifierStatusItem item;
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    QSignalSpy activated(&item, &StatusItem::activated);
    const QString iface = QStringLiteral("org.kde.StatusNotifierItem");
    const QString path = NotifierStatusItem::itemPath;
    struct Case {
        const char* method;
        int x, y;
        std::optional<QPoint> at;
    };
    const Case cases[] = {
        {"Activate", 1200, 12, QPoint(1200, 12)},
        {"SecondaryActivate", 40, 700, QPoint(40, 700)},
        {"ContextMenu", 300, 5, QPoint(300, 5)},  // a right press that reaches us
        {"Activate", 0, 0, std::nullopt},         // a host that does not know
    };
    for (const Case& c : cases) {
        activated.clear();
        const QDBusMessage reply =
            host->call(item.serviceName(), path, iface, QString::fromLatin1(c.method), {c.x, c.y});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << c.method;
        ASSERT_EQ(activated.count(), 1) << c.method;
        EXPECT_EQ(activated.first().first().value<std::optional<QPoint>>(), c.at) << c.method;
    }
}

TEST_F(NotifierStatusItemTest, EveryActivationOpensAndGnomeIsToldToAskOnEachPress) {
    // GNOME's extension waits for double presses once an activation has answered plainly; there
    // the item answers with an error, after handling the press all the same.
    struct Case {
        const char* desktop;
        QDBusMessage::MessageType answer;
    };
    const Case cases[] = {
        {"GNOME", QDBusMessage::ErrorMessage},
        {"KDE", QDBusMessage::ReplyMessage},
        {"", QDBusMessage::ReplyMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        NotifierStatusItem item;
        item.setDesktop(QString::fromLatin1(c.desktop));
        item.show();
        ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
        QSignalSpy activated(&item, &StatusItem::activated);
        for (int press = 0; press < 2; ++press) {
            const QDBusMessage reply = host->call(item.serviceName(), NotifierStatusItem::itemPath,
                                                  QStringLiteral("org.kde.StatusNotifierItem"),
                                                  QStringLiteral("Activate"), {10, 5});
            EXPECT_EQ(reply.type(), c.answer);
            EXPECT_NE(reply.errorName(),
                      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
        }
        EXPECT_EQ(activated.count(), 2);
    }
}

TEST_F(NotifierStatusItemTest, ActivateFromTheHostTogglesThePanelUnderThePress) {
    testing::FakeTrayModel model;
    AppActions actions;
    auto clock = std::make_shared<testing::ManualClock>();
    auto owned = std::make_unique<NotifierStatusItem>();
    NotifierStatusItem* item = owned.get();
    StatusBarController controller(std::move(owned), actions, model, clock);
    ASSERT_TRUE(spinUntil([&] { return item->hosted(); }));
    const QString iface = QStringLiteral("org.kde.StatusNotifierItem");

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint press(screen.left() + 400, screen.top() + 10);
    host->call(item->serviceName(), NotifierStatusItem::itemPath, iface, QStringLiteral("Activate"),
               {press.x(), press.y()});
    ASSERT_TRUE(spinUntil([&] { return controller.panelVisible(); }));
    EXPECT_EQ(controller.panel().geometry().left() + PanelPlacement::width / 2, press.x());

    // The panel stands (its first paint done); a press a second later closes it.
    QCoreApplication::processEvents();
    clock->advance(std::chrono::seconds(1));
    host->call(item->serviceName(), NotifierStatusItem::itemPath, iface, QStringLiteral("Activate"),
               {press.x(), press.y()});
    ASSERT_TRUE(spinUntil([&] { return !controller.panelVisible(); }));
}

TEST_F(NotifierStatusItemTest, TheMenuOffersOpenAndQuitThroughDBusMenu) {
    NotifierStatusItem item;
    item.setContextMenu(&menu);
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    const QString iface = QStringLiteral("com.canonical.dbusmenu");
    const QString path = NotifierStatusItem::menuPath;

    const QDBusMessage layoutReply = host->call(
        item.serviceName(), path, iface, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layoutReply.type(), QDBusMessage::ReplyMessage)
        << qPrintable(layoutReply.errorMessage());
    ASSERT_EQ(layoutReply.arguments().size(), 2);
    EXPECT_GE(layoutReply.arguments().at(0).toUInt(), 1u);
    const auto layout = qdbus_cast<DBusMenuLayoutItem>(layoutReply.arguments().at(1));
    EXPECT_EQ(layout.id, 0);
    ASSERT_EQ(layout.children.size(), 3);
    EXPECT_EQ(layout.children[0].properties.value("label").toString(),
              QStringLiteral("Open Corvane"));
    EXPECT_EQ(layout.children[1].properties.value("type").toString(), QStringLiteral("separator"));
    EXPECT_EQ(layout.children[2].properties.value("label").toString(),
              QStringLiteral("Quit Corvane"));

    // A click in the host's menu triggers the entry.
    for (const int id : {layout.children[0].id, layout.children[2].id}) {
        const QDBusMessage reply = host->call(
            item.serviceName(), path, iface, QStringLiteral("Event"),
            {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))), 0u});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorMessage());
    }
    ASSERT_TRUE(spinUntil([&] { return opened == 1 && quits == 1; }));

    // Hovering an entry or clicking a separator or an unknown entry does nothing.
    for (const QVariantList& args :
         {QVariantList{1, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(0)), 0u},
          QVariantList{2, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u},
          QVariantList{99, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u}}) {
        host->call(item.serviceName(), path, iface, QStringLiteral("Event"), args);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 1);

    const QDBusMessage group = host->call(
        item.serviceName(), path, iface, QStringLiteral("GetGroupProperties"),
        {QVariant::fromValue(QList<int>{1, 3, 42}), QStringList{QStringLiteral("label")}});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << qPrintable(group.errorMessage());
    const auto items = qdbus_cast<DBusMenuItemList>(group.arguments().at(0));
    ASSERT_EQ(items.size(), 2) << "the unknown entry is left out";
    EXPECT_EQ(items[1].properties, (QVariantMap{{"label", QStringLiteral("Quit Corvane")}}));
}

TEST_F(NotifierStatusItemTest, TheMenuAnswersEveryCallOfItsInterface) {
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
    const QString xml = introspection.arguments().value(0).toString();
    for (const char* member :
         {"<method name=\"GetLayout\"", "<method name=\"GetGroupProperties\"",
          "<method name=\"GetProperty\"", "<method name=\"Event\"", "<method name=\"EventGroup\"",
          "<method name=\"AboutToShow\"", "<method name=\"AboutToShowGroup\"",
          "<signal name=\"ItemsPropertiesUpdated\"", "<signal name=\"LayoutUpdated\"",
          "<signal name=\"ItemActivationRequested\"", "<property name=\"Version\" type=\"u\""}) {
        EXPECT_TRUE(xml.contains(QLatin1String(member))) << member;
    }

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
        bool error;
        QVariantList answer;
    };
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
    for (const Case& c : cases) {
        const QDBusMessage reply =
            host->call(service, path, iface, QString::fromLatin1(c.method), c.arguments);
        if (c.error) {
            EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.name;
            continue;
        }
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << c.name << ": " << qPrintable(reply.errorMessage());
        ASSERT_EQ(reply.arguments().size(), c.answer.size()) << c.name;
        for (qsizetype i = 0; i < c.answer.size(); ++i) {
            const QVariant got = reply.arguments().at(i);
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
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(NotifierStatusItemTest, TheHostDecidesTheMenuThePicturesAndTheToolTip) {
    struct Case {
        const char* desktop;
        bool menu;
        bool readoutInIcon;
        TrayInk ink;
    };
    const Case cases[] = {
        // GNOME draws the label, keeps its left press for a menu and has a dark top bar.
        {"GNOME", false, false, TrayInk::forPanelTone(Appearance::dark)},
        {"KDE", true, true, TrayInk::forAppearance(Appearance::light)},
        {"", true, true, TrayInk::forAppearance(Appearance::light)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        host->stop();
        ASSERT_TRUE(host->start());
        NotifierStatusItem item;
        item.setDesktop(QString::fromLatin1(c.desktop));
        item.setToolTip(QStringLiteral("Corvane"));
        item.setContextMenu(&menu);
        item.setContent(content(QStringLiteral("93%"), MenuBarReadout::cpu));
        item.show();
        ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
        const QString service = item.serviceName();
        EXPECT_EQ(item.ink(), c.ink);

        const std::optional<QVariant> menuPath =
            host->itemProperty(service, QStringLiteral("Menu"));
        ASSERT_TRUE(menuPath);
        // Every host finds a menu; where its left press would open it, the menu is empty.
        EXPECT_EQ(menuPath->value<QDBusObjectPath>().path(), NotifierStatusItem::menuPath);
        const QDBusMessage layout = host->call(service, NotifierStatusItem::menuPath,
                                               QStringLiteral("com.canonical.dbusmenu"),
                                               QStringLiteral("GetLayout"), {0, -1, QStringList()});
        ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage);
        ASSERT_EQ(layout.arguments().size(), 2);
        EXPECT_EQ(qdbus_cast<DBusMenuLayoutItem>(layout.arguments().at(1)).children.size(),
                  c.menu ? 3 : 0);

        const std::optional<QVariant> pixmaps =
            host->itemProperty(service, QStringLiteral("IconPixmap"));
        ASSERT_TRUE(pixmaps);
        const SniIconPixmapList list = notifierCast<SniIconPixmapList>(*pixmaps);
        ASSERT_FALSE(list.isEmpty());
        for (const SniIconPixmap& p : list) {
            const QImage expected =
                c.readoutInIcon
                    ? TrayPicture::readout(p.width, QStringLiteral("93%"), QColor(Qt::green), c.ink)
                    : TrayPicture::glyph(p.width, QColor(Qt::green), c.ink);
            EXPECT_EQ(p.toImage(), expected.convertToFormat(QImage::Format_ARGB32)) << p.width;
        }
        // The readout is the tool tip's text on every host, under the title.
        const std::optional<QVariant> tip = host->itemProperty(service, QStringLiteral("ToolTip"));
        ASSERT_TRUE(tip);
        EXPECT_EQ(notifierCast<SniToolTip>(*tip).title, QStringLiteral("Corvane"));
        EXPECT_EQ(notifierCast<SniToolTip>(*tip).description, QStringLiteral("93%"));

        // A new readout: a new tool tip everywhere, a new icon where the icon shows it.
        host->listen(service);
        host->itemProperty(service, QStringLiteral("Id"));
        item.setContent(content(QStringLiteral("7%"), MenuBarReadout::cpu));
        ASSERT_TRUE(spinUntil([&] { return !host->signalsNamed("NewToolTip").empty(); }));
        host->itemProperty(service, QStringLiteral("Id"));
        QCoreApplication::processEvents();
        EXPECT_EQ(host->signalsNamed("NewIcon").size(), c.readoutInIcon ? 1u : 0u);
        EXPECT_EQ(notifierCast<SniToolTip>(*host->itemProperty(service, QStringLiteral("ToolTip")))
                      .description,
                  QStringLiteral("7%"));
        host->forgetSignals();
    }
}

TEST_F(NotifierStatusItemTest, OnPlasmaTheInkFollowsThePanelThatHoldsTheItem) {
    // Plasma's light panel beside the dark look of the windows. The watcher's process (kded)
    // has no dock window; the panel may not be on the screen yet when the item registers, and
    // a press tells where the item is.
    const QColor light(0xef, 0xf0, 0xf1);
    const QRect bottom(0, 756, 1280, 44);
    const TrayPanelReader::Panel panel{bottom, light};
    const QPoint onPanel(1064, 777);
    struct Case {
        const char* name;
        std::optional<TrayPanelReader::Panel> byWatcher;  // what the screen shows at registration
        std::optional<QPoint> press;                      // where the host says the press was
        TrayInk before;
        TrayInk after;
    };
    const TrayInk panelInk = TrayInk::forPanel(light);
    const TrayInk ownInk = TrayInk::forAppearance(Appearance::dark);
    const Case cases[] = {
        {"the panel on the screen at registration", panel, std::nullopt, panelInk, panelInk},
        {"the panel shown after registration, then a press on it", std::nullopt, onPanel, ownInk,
         panelInk},
        {"a press whose place the host does not tell", std::nullopt, QPoint(0, 0), ownInk, ownInk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host->stop();
        ASSERT_TRUE(host->start());
        std::vector<std::pair<qint64, std::optional<QPoint>>> asked;
        NotifierStatusItem item;
        item.setDesktop(QStringLiteral("KDE"));
        item.setPanelReader([&](qint64 pid, std::optional<QPoint> at) {
            asked.emplace_back(pid, at);
            if (at && bottom.contains(*at)) {
                return std::optional<TrayPanelReader::Panel>(panel);
            }
            return c.byWatcher;
        });
        StatusItemContent dark = content(QString(), MenuBarReadout::none);
        dark.appearance = Appearance::dark;
        item.setContent(dark);
        item.show();
        ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().first, QCoreApplication::applicationPid())
            << "the panel is looked for by the watcher's process";
        EXPECT_EQ(item.ink(), c.before);
        EXPECT_EQ(item.trayBar(), c.byWatcher ? std::optional<QRect>(bottom) : std::nullopt);

        host->listen(item.serviceName());
        host->itemProperty(item.serviceName(), QStringLiteral("Id"));
        host->forgetSignals();
        host->call(item.serviceName(), NotifierStatusItem::itemPath,
                   QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"),
                   {c.press->x(), c.press->y()});
        EXPECT_EQ(item.ink(), c.after);
        host->itemProperty(item.serviceName(), QStringLiteral("Id"));
        QCoreApplication::processEvents();
        EXPECT_EQ(host->signalsNamed("NewIcon").size(), c.before == c.after ? 0u : 1u);
        // The pictures the host reads are drawn in that ink.
        const SniIconPixmapList pixmaps = notifierCast<SniIconPixmapList>(
            *host->itemProperty(item.serviceName(), QStringLiteral("IconPixmap")));
        ASSERT_FALSE(pixmaps.isEmpty());
        EXPECT_EQ(pixmaps.front().toImage(),
                  TrayPicture::glyph(pixmaps.front().width, QColor(Qt::green), c.after)
                      .convertToFormat(QImage::Format_ARGB32));
        if (c.after == panelInk) {
            EXPECT_EQ(item.trayBar(), std::optional<QRect>(bottom));
        }
    }
}

TEST_F(NotifierStatusItemTest, TheSessionItemFollowsTheWatcherAwayAndBack) {
    auto session = makeSessionItem();
    ASSERT_EQ(session->kind(), SessionStatusItem::Kind::notifier);
    session->setContextMenu(&menu);
    session->setToolTip(QStringLiteral("Corvane"));
    session->setContent(content(QStringLiteral("93%"), MenuBarReadout::cpu));
    session->show();
    ASSERT_TRUE(spinUntil([&] { return host->registrations().size() == 1; }));
    EXPECT_TRUE(session->hosted());

    // The watcher goes away: the XEmbed item takes over with everything the old one had.
    host->stop();
    ASSERT_TRUE(spinUntil([&] { return session->kind() == SessionStatusItem::Kind::embedded; }));
    ASSERT_NE(embedded, nullptr);
    EXPECT_TRUE(embedded->shown);
    EXPECT_EQ(embedded->content.readout, QStringLiteral("93%"));
    EXPECT_EQ(embedded->toolTip, QStringLiteral("Corvane"));
    EXPECT_EQ(embedded->menu, &menu);
    QSignalSpy activated(session.get(), &StatusItem::activated);
    embedded->click(QPoint(5, 5));
    EXPECT_EQ(activated.count(), 1) << "presses reach the controller through the session item";

    // It comes back (a panel restarting): the item registers again.
    ASSERT_TRUE(host->start());
    ASSERT_TRUE(spinUntil([&] { return session->kind() == SessionStatusItem::Kind::notifier; }));
    ASSERT_TRUE(spinUntil([&] { return host->registrations().size() == 1; }));
    const QString service = host->registrations()[0].first;
    EXPECT_EQ(host->itemProperty(service, QStringLiteral("XAyatanaLabel")),
              QVariant(QStringLiteral("93%")));
}

TEST_F(NotifierStatusItemTest, WithoutAWatcherTheSessionStartsWithXEmbed) {
    host->stop();
    ASSERT_TRUE(spinUntil([&] {
        return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
            NotifierStatusItem::watcherService);
    }));
    auto session = makeSessionItem();
    EXPECT_EQ(session->kind(), SessionStatusItem::Kind::embedded);
    ASSERT_NE(embedded, nullptr);
    embedded->host = false;
    EXPECT_FALSE(session->hosted()) << "no watcher and no XEmbed tray: no tray at all";
}

}  // namespace
}  // namespace corvane
