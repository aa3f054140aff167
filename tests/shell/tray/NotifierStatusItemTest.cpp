// The status item as a tray host sees it over the session bus. Each run has a private D-Bus
// session of its own (the fixture asks for CORVANE_TEST_SESSION_BUS), where the fake host owns
// the watcher's name.

#include "corvane/shell/tray/NotifierStatusItem.h"

#include <algorithm>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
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
#include "shell/tray/NotifierStatusItemFixture.h"
#include "support/core/Fakes.h"
#include "support/ui/FakeStatusItem.h"
#include "support/ui/FakeStatusNotifierHost.h"
#include "support/ui/FakeTrayModel.h"

namespace corvane {
namespace {

using testing::notifierCast;
using testing::NotifierStatusItemTest;
using testing::spinUntil;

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
    testing::deliverPosted();
    clock->advance(std::chrono::seconds(1));
    host->call(item->serviceName(), NotifierStatusItem::itemPath, iface, QStringLiteral("Activate"),
               {press.x(), press.y()});
    ASSERT_TRUE(spinUntil([&] { return !controller.panelVisible(); }));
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
        testing::deliverPosted();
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
    // A second bar in the same colour at the top: reading it changes where the item sits, not
    // the picture, so the host is told of no new icon.
    const QRect top(0, 0, 1280, 30);
    const QPoint onTop(1064, 15);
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
        {"a press on another bar of the same colour", panel, onTop, panelInk, panelInk},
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
            if (at && top.contains(*at)) {
                return std::optional<TrayPanelReader::Panel>(TrayPanelReader::Panel{top, light});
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
        testing::deliverPosted();
        EXPECT_EQ(host->signalsNamed("NewIcon").size(), c.before == c.after ? 0u : 1u);
        // The pictures the host reads are drawn in that ink.
        const SniIconPixmapList pixmaps = notifierCast<SniIconPixmapList>(
            *host->itemProperty(item.serviceName(), QStringLiteral("IconPixmap")));
        ASSERT_FALSE(pixmaps.isEmpty());
        EXPECT_EQ(pixmaps.front().toImage(),
                  TrayPicture::glyph(pixmaps.front().width, QColor(Qt::green), c.after)
                      .convertToFormat(QImage::Format_ARGB32));
        if (c.after == panelInk) {
            const bool pressedOnTop = c.press && top.contains(*c.press);
            EXPECT_EQ(item.trayBar(), std::optional<QRect>(pressedOnTop ? top : bottom));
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

/// A host that drops the item while it runs (GNOME's extension gives up on an item whose set-up
/// failed) gets it registered again, whichever way it names the item; another program's item
/// leaving changes nothing.
TEST_F(NotifierStatusItemTest, AnItemTheHostDropsRegistersAgain) {
    NotifierStatusItem item;
    item.setContextMenu(&menu);
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    const QString service = item.serviceName();

    // The signal reaches the item before an answer to a later call from the same host does.
    host->drop(QStringLiteral("org.kde.StatusNotifierItem-1-1"));
    ASSERT_TRUE(host->itemProperty(service, QStringLiteral("Id")).has_value());
    EXPECT_TRUE(item.hosted());
    EXPECT_EQ(host->registrations().size(), 1u);

    std::size_t registered = 1;
    for (const QString& named : {service, service + NotifierStatusItem::itemPath}) {
        SCOPED_TRACE(named.toStdString());
        host->drop(named);
        ASSERT_TRUE(spinUntil([&] { return !item.hosted(); }));
        ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
        ASSERT_EQ(host->registrations().size(), ++registered);
        EXPECT_EQ(host->registrations().back().first, service);
    }
}

/// The D-Bus signature of a value of an a{sv} as QtDBus reads it.
QString notifierSignature(const QVariant& value) {
    if (value.canConvert<QDBusArgument>()) {
        return value.value<QDBusArgument>().currentSignature();
    }
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

/// GNOME's extension registers an item named by its bus name and, when it is told that name has
/// appeared, forgets the item's id and menu and reads them again; told so after its first reading
/// and before it looks at the answer (a busy shell), it finds neither and drops the item, and so on
/// each new registration. There the item registers by its object path, from its own connection,
/// and answers the host's first reading (one GetAll, whose values the host keeps only when they
/// have the type its interface gives) with every property it needs. Dropped, it registers again
/// the same way, under the name the host gives such an item.
TEST_F(NotifierStatusItemTest, OnGnomeTheItemRegistersByPathWithEveryPropertyTheHostReads) {
    NotifierStatusItem item;
    item.setDesktop(QStringLiteral("GNOME"));
    item.setToolTip(QStringLiteral("Corvane"));
    item.setContextMenu(&menu);
    item.setContent(content(QStringLiteral("93%"), MenuBarReadout::cpu));
    item.show();
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    const QString connection = QDBusConnection::sessionBus().baseService();
    // As "argument from sender".
    const auto registration = [&](std::size_t i) {
        const auto& [argument, sender] = host->registrations().at(i);
        return (argument + QStringLiteral(" from ") + sender).toStdString();
    };
    const std::string byPath =
        (NotifierStatusItem::itemPath + QStringLiteral(" from ") + connection).toStdString();
    ASSERT_EQ(host->registrations().size(), 1u);
    EXPECT_EQ(registration(0), byPath);

    const QDBusMessage reply = host->call(
        connection, NotifierStatusItem::itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"), {QStringLiteral("org.kde.StatusNotifierItem")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 1);
    QVariantMap all;
    reply.arguments().at(0).value<QDBusArgument>() >> all;
    struct Expected {
        const char* name;
        const char* signature;
    };
    const Expected expected[] = {
        {"Category", "s"},
        {"Id", "s"},
        {"Title", "s"},
        {"Status", "s"},
        {"WindowId", "i"},
        {"IconThemePath", "s"},
        {"Menu", "o"},
        {"ItemIsMenu", "b"},
        {"IconName", "s"},
        {"IconPixmap", "a(iiay)"},
        {"OverlayIconName", "s"},
        {"OverlayIconPixmap", "a(iiay)"},
        {"AttentionIconName", "s"},
        {"AttentionIconPixmap", "a(iiay)"},
        {"AttentionMovieName", "s"},
        {"ToolTip", "(sa(iiay)ss)"},
        {"XAyatanaLabel", "s"},
        {"XAyatanaLabelGuide", "s"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        const auto found = all.constFind(QString::fromLatin1(e.name));
        ASSERT_NE(found, all.constEnd());
        EXPECT_EQ(notifierSignature(*found), QString::fromLatin1(e.signature));
    }
    // The host shows the item once it has an id and a menu ("/NO_DBUSMENU" counts as none).
    EXPECT_EQ(all.value(QStringLiteral("Id")).toString(), QStringLiteral("corvane"));
    EXPECT_EQ(all.value(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_EQ(all.value(QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
              NotifierStatusItem::menuPath);
    EXPECT_EQ(all.value(QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("93%"));
    const QDBusMessage layout = host->call(connection, NotifierStatusItem::menuPath,
                                           QStringLiteral("com.canonical.dbusmenu"),
                                           QStringLiteral("GetLayout"), {0, -1, QStringList()});
    EXPECT_EQ(layout.type(), QDBusMessage::ReplyMessage);

    host->drop(connection + QLatin1Char('@') + NotifierStatusItem::itemPath);
    ASSERT_TRUE(spinUntil([&] { return !item.hosted(); }));
    ASSERT_TRUE(spinUntil([&] { return item.hosted(); }));
    ASSERT_EQ(host->registrations().size(), 2u);
    EXPECT_EQ(registration(1), byPath);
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
