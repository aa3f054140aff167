// The Details tab's grid of fact tiles over a real page state: which tiles show and where, the
// address button, the price tiles, the captions' ink, and how the grid follows the page.

#include "corvane/detail/ServerFactsGrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corvane/core/AppSettings.h"
#include "corvane/core/SettingsPage.h"
#include "corvane/detail/AddressEyeSymbol.h"
#include "corvane/detail/AddressTile.h"
#include "corvane/detail/FactTile.h"
#include "corvane/detail/ServerFacts.h"
#include "corvane/detail/ServerPageState.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Symbols.h"
#include "corvane/kit/Theme.h"
#include "corvane/kit/Tip.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Heard.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerPageFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/TextInk.h"

namespace corvane::testing {
namespace {

using namespace std::chrono_literals;
using fernhold::ServerStatus;

/// Every tile of the grid (the facts, the price and the cost, also while hidden), found by the
/// object names they carry.
std::vector<QWidget*> factsGridTiles(const ServerFactsGrid& grid) {
    std::vector<QWidget*> tiles;
    // Only direct children are searched, so widgets nested inside a tile are never taken for
    // tiles. The name must end in "Fact" with that exact case: a tile named otherwise would drop
    // out of the counts and row checks that use this list.
    for (QWidget* child : grid.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().endsWith(QLatin1String("Fact"))) {
            tiles.push_back(child);
        }
    }
    return tiles;
}

/// The symbol a fact tile draws beside its title.
QString factTileSymbol(const FactTile& tile) {
    // The search goes through all levels below the tile. A tile without a symbol gives an empty
    // name, so callers can compare the result without a null check.
    const auto* symbol = tile.findChild<SymbolView*>();
    return symbol != nullptr ? symbol->name() : QString();
}

/// Whether the address's eye draws the named symbol: its ink matches, pixel for pixel, that of an
/// eye symbol of that name drawn alone at the same size.
bool addressEyeDraws(AddressEyeSymbol& symbol, const QString& name) {
    // Passing no render flags leaves out the window background and the children, so the image
    // holds only what the widget paints itself. A new QImage has undefined pixels, hence the
    // transparent fill: without it two equal drawings could compare as different.
    auto ink = [](QWidget& widget) {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    };
    // The reference gets the width of the symbol under test, because image equality also covers
    // the size. Two images of different sizes are unequal whatever is drawn in them.
    AddressEyeSymbol alone(symbol.width(), nullptr);
    alone.setName(name);
    return ink(alone) == ink(symbol);
}

/// The tile's hover tip; empty without one.
QString factTileHelp(const FactTile& tile) {
    // A missing tip and a tip with empty text both read as an empty string here. A test that must
    // know the tip is gone has to ask Tip::of itself.
    const Tip* tip = Tip::of(&tile);
    return tip != nullptr ? tip->text() : QString();
}

// Holds one world, one page state over it and one grid over that state. A test may change the
// world before make(), to set what the grid starts from, or after it, to see the grid follow. The
// helpers that look at tiles need make() to have run.
class ServerFactsGridTest : public ::testing::Test {
protected:
    // Meant for one call per test. The state is built first because the grid takes a reference to
    // it, and a second call would replace the state while the previous grid still exists.
    ServerFactsGrid& make() {
        state = std::make_unique<ServerPageState>(world.model, world.actions, world.project,
                                                  world.server, MetricRange::hour);
        grid = std::make_unique<ServerFactsGrid>(*state);
        // The fixed width keeps the columns the same in every test, so positions can be compared
        // without depending on the width the grid would choose for itself.
        grid->setFixedWidth(358);
        grid->show();
        return *grid;
    }
    // Counts the tiles that are not hidden relative to the grid, so the result does not depend on
    // whether the grid's own window is visible. It dereferences the grid, which is null until
    // make() has run.
    int shownTiles() const {
        int shown = 0;
        for (QWidget* tile : factsGridTiles(*grid)) {
            shown += tile->isVisibleTo(grid.get()) ? 1 : 0;
        }
        return shown;
    }
    /// Gives the server the public IPv4 123.4.5.67, makes the grid and finds its address tile.
    AddressTile& addressTileWithPublicIPv4() {
        // A copy is changed and handed to update() before make() runs, so the address is already
        // in place when the page state and the grid are built.
        fernhold::Server server = world.server;
        server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "123.4.5.67", false};
        world.update(server);
        return *part<AddressTile>(make(), "addressFact");
    }
    void withReport() {
        // The report has a currency but no lines, so the cost comes out as zero. The price of 7
        // comes from the estimator's map, keyed by the server's ID; no price list is given, so the
        // entered price is the only source.
        fernhold::CostReport report;
        report.currency = "EUR";
        world.model.setCosts(
            world.project.id, report,
            fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net,
                                    {{ServerPageWorld::serverID, *fernhold::Decimal::parse("7")}}));
    }

    // The order of these three members matters: they are destroyed from last to first, so the grid
    // goes before the state it shows, and the state before the world it was built from.
    ServerPageWorld world;
    std::unique_ptr<ServerPageState> state;
    std::unique_ptr<ServerFactsGrid> grid;
};

TEST_F(ServerFactsGridTest, EightTilesWithoutACostReportTenWithOne) {
    ServerFactsGrid& facts = make();
    EXPECT_EQ(shownTiles(), 8);
    // The report arrives after the grid was made and counted, so the step from 8 to 10 shows that
    // the existing grid adds the two tiles itself, without being built again.
    withReport();
    EXPECT_EQ(shownTiles(), 10);
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->title(), "Your price");
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->value(), "€7.00 a month");
    EXPECT_EQ(part<FactTile>(facts, "costFact")->title(), "Cost this month");
    // Zero because the report has no cost lines; the entered price of 7 does not flow into the
    // cost.
    EXPECT_EQ(part<FactTile>(facts, "costFact")->value(), "€0.00");
    EXPECT_EQ(factTileHelp(*part<FactTile>(facts, "costFact")), serverfacts::costHelp);
    // The two price tiles fill the fifth row.
    facts.layout()->activate();
    EXPECT_EQ(part<FactTile>(facts, "priceFact")->y(), part<FactTile>(facts, "costFact")->y());
    EXPECT_GT(part<FactTile>(facts, "priceFact")->y(),
              part<FactTile>(facts, "protectionFact")->y());

    // Taking the report away must hide both tiles again in the same grid. They may stay as
    // children, which is why tiles are counted by visibility and not by number.
    world.model.setCosts(world.project.id, std::nullopt,
                         fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net, {}));
    EXPECT_EQ(shownTiles(), 8);
}

TEST_F(ServerFactsGridTest, ThePriceAndTheCostShareTheRowBelowEveryFact) {
    ServerFactsGrid& facts = make();
    withReport();
    facts.layout()->activate();
    QWidget* price = part<FactTile>(facts, "priceFact");
    QWidget* cost = part<FactTile>(facts, "costFact");
    EXPECT_EQ(price->y(), cost->y());
    EXPECT_LT(price->x(), cost->x());
    // The status tile stands for the left column: the price must line up with it, which together
    // with the smaller x than the cost fixes the order within the row.
    EXPECT_EQ(price->x(), part<FactTile>(facts, "statusFact")->x());
    // The price is compared with each other tile and not just the last one, so a fact added later
    // that lands in or below the price row fails here, and its object name is printed.
    for (QWidget* tile : factsGridTiles(facts)) {
        if (tile != price && tile != cost) {
            EXPECT_GT(price->y(), tile->y()) << tile->objectName().toStdString();
        }
    }
}

/// The tiles of one row share their top and their height: with and without the address's eye,
/// with and without the price row, whatever the number of facts.
TEST(ServerFactsGridRows, TilesOfOneRowShareTheirTopAndHeight) {
    // Four combinations run, each with a world, state and grid of its own, so an address or a
    // report from one round cannot leak into the next.
    for (const bool address : {false, true}) {
        for (const bool report : {false, true}) {
            SCOPED_TRACE(std::string(address ? "an address" : "no address") +
                         (report ? ", a cost report" : ", no cost report"));
            ServerPageWorld world;
            if (address) {
                fernhold::Server server = world.server;
                server.publicNet.ipv4 = fernhold::PublicNet::Address{1, "123.4.5.67", false};
                world.update(server);
            }
            ServerPageState state(world.model, world.actions, world.project, world.server,
                                  MetricRange::hour);
            ServerFactsGrid grid(state);
            grid.setFixedWidth(358);
            grid.show();
            if (report) {
                fernhold::CostReport costs;
                costs.currency = "EUR";
                world.model.setCosts(world.project.id, costs,
                                     fernhold::CostEstimator(std::nullopt, fernhold::PriceKind::net,
                                                             {{ServerPageWorld::serverID,
                                                               *fernhold::Decimal::parse("7")}}));
            }
            // Tops and heights are read only once the grid has come to rest, because the report
            // and the show() above may both have left layout work pending.
            waitUntilSettled(grid);
            // The cast is unchecked, so the grid's layout has to stay a QGridLayout. It is needed
            // to ask for each tile's row, which a plain QLayout cannot tell.
            auto* layout = static_cast<QGridLayout*>(grid.layout());
            std::map<int, std::vector<QWidget*>> rows;
            for (QWidget* tile : factsGridTiles(grid)) {
                if (tile->isVisibleTo(&grid)) {
                    // These start at zero because getItemPosition leaves them untouched for an
                    // index it does not know. A shown tile that is not in the layout would
                    // therefore be counted in row 0, where the limit of two tiles can catch it.
                    int row = 0;
                    int column = 0;
                    int rowSpan = 0;
                    int columnSpan = 0;
                    layout->getItemPosition(layout->indexOf(tile), &row, &column, &rowSpan,
                                            &columnSpan);
                    rows[row].push_back(tile);
                }
            }
            // The eye takes part in the layout only when there is an address. This confirms that
            // the two address rounds really differ in what could change the tile's height.
            EXPECT_EQ(part<QWidget>(grid, "addressFact/addressEye")->isVisibleTo(&grid), address);
            // Two tiles to a row; a fact alone on the last row of facts has no neighbour.
            std::size_t shown = 0;
            for (const auto& [row, tiles] : rows) {
                shown += tiles.size();
            }
            // Rounded up, so an odd tile takes a row of its own: 8 tiles need 4 rows, 10 need 5,
            // and 9 would need 5 as well. More rows than that would mean a gap before the last
            // row.
            EXPECT_EQ(rows.size(), (shown + 1) / 2);
            for (const auto& [row, tiles] : rows) {
                // A fatal check, since the comparison below looks only at the first two tiles and
                // would pass over a third.
                ASSERT_LE(tiles.size(), 2u) << "row " << row;
                if (tiles.size() < 2) {
                    continue;
                }
                EXPECT_EQ(tiles[0]->y(), tiles[1]->y()) << tiles[0]->objectName().toStdString();
                EXPECT_EQ(tiles[0]->height(), tiles[1]->height())
                    << tiles[0]->objectName().toStdString() << " beside "
                    << tiles[1]->objectName().toStdString();
            }
        }
    }
}

TEST_F(ServerFactsGridTest, EveryTileDrawsASymbolOfItsOwn) {
    // A name without a drawing would show the dashed square of an unknown symbol.
    ServerFactsGrid& facts = make();
    // Without a report the price and cost tiles are hidden, so the report puts all ten in the
    // state a user sees before their symbols are checked.
    withReport();
    for (QWidget* tile : factsGridTiles(facts)) {
        // Tiles that are not a FactTile are passed over, as factTileSymbol takes only that type.
        if (auto* fact = qobject_cast<FactTile*>(tile)) {
            EXPECT_TRUE(Symbols::has(factTileSymbol(*fact)))
                << tile->objectName().toStdString() << " " << factTileSymbol(*fact).toStdString();
        }
    }
}

TEST_F(ServerFactsGridTest, ThePriceTilesRequestTheProjectsPageAndShowTheSettingsOnce) {
    int shown = 0;
    std::optional<SettingsPage> requestedWhenShown;
    // The callback notes the requested page at the moment the settings are shown. Were the page
    // requested only afterwards, the noted value would be empty and the test would fail, even
    // though the final state looks right.
    world.actions.setShowSettings([&] {
        ++shown;
        requestedWhenShown = world.settings.requestedPage();
    });
    ServerFactsGrid& facts = make();
    withReport();
    for (FactTile* tile : {part<FactTile>(facts, "priceFact"), part<FactTile>(facts, "costFact")}) {
        // Both the count and the request are cleared for each tile; otherwise the second tile
        // could pass on what the first one left behind.
        shown = 0;
        world.settings.setRequestedPage(std::nullopt);
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(shown, 1) << tile->title().toStdString();
        EXPECT_EQ(requestedWhenShown, SettingsPage::project(world.project.id));
    }
    // Other tiles do nothing on a click.
    shown = 0;
    // The same callback is still installed, so a count of zero means that the click did not reach
    // it.
    QTest::mouseClick(part<FactTile>(facts, "statusFact"), Qt::LeftButton);
    EXPECT_EQ(shown, 0);
}

TEST_F(ServerFactsGridTest, TheEyeShowsAndHidesTheAddress) {
    AddressTile* tile = &addressTileWithPublicIPv4();
    QAbstractButton* eye = part<QAbstractButton>(*tile, "addressEye");
    auto* value = part<QLabel>(*tile, "addressValue");
    EXPECT_EQ(value->text(), "•••.•.•.••");
    // Masked, it is heard as hidden, never as its bullets.
    EXPECT_EQ(heard(value).name, "IPv4, hidden");
    EXPECT_TRUE(part<QLabel>(*tile, "addressValue")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    ASSERT_TRUE(eye->isVisibleTo(tile));
    // The pointers to the eye, its symbol and the value label are kept across the clicks below, so
    // the tile has to update these widgets in place and not replace them.
    auto* symbol = part<AddressEyeSymbol>(*eye, "addressEyeSymbol");
    EXPECT_TRUE(addressEyeDraws(*symbol, "eye"));
    // The second name is checked too, to prove that the comparison can tell the two drawings
    // apart. If both matched, the checks after the clicks would mean nothing.
    EXPECT_FALSE(addressEyeDraws(*symbol, "eye.slash"));
    EXPECT_EQ(eye->toolTip(), "Show address");
    EXPECT_EQ(eye->accessibleName(), "Show address");

    QTest::mouseClick(eye, Qt::LeftButton);
    // The choice is held in the page state and not in the tile alone, so the click has to reach
    // the state before the label can change.
    EXPECT_TRUE(state->showsIP());
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "123.4.5.67");
    EXPECT_EQ(heard(value).name, "IPv4, 123.4.5.67");
    EXPECT_TRUE(addressEyeDraws(*symbol, "eye.slash"));
    EXPECT_EQ(eye->toolTip(), "Hide address");
    EXPECT_EQ(eye->accessibleName(), "Hide address");

    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(state->showsIP());
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "•••.•.•.••");
    EXPECT_EQ(heard(value).name, "IPv4, hidden");
    EXPECT_TRUE(addressEyeDraws(*symbol, "eye"));

    // The address is removed while it is masked. "None" must then appear in plain text, not as
    // bullets, and the eye must go, because there is nothing left to reveal.
    fernhold::Server server = world.server;
    server.publicNet.ipv4.reset();
    world.update(server);
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "None");
    EXPECT_EQ(heard(value).name, "IPv4, None");
    EXPECT_FALSE(eye->isVisibleTo(tile));
}

// The eye's new name is not said while it has the keyboard: the address it shows is told as an
// answer; hiding it tells nothing new.
TEST_F(ServerFactsGridTest, TheAddressTheEyeShowsIsHeardAsItShows) {
    AddressTile* tile = &addressTileWithPublicIPv4();
    auto* eye = part<QAbstractButton>(*tile, "addressEye");
    // The starting point: building the tile with an address tells nothing, so what is heard after
    // the click comes from the click.
    EXPECT_EQ(heardEcho(tile), "(nothing told)");
    eye->click();
    EXPECT_EQ(heardEcho(tile), "123.4.5.67");
    eye->click();
    EXPECT_EQ(part<QLabel>(*tile, "addressValue")->text(), "•••.•.•.••");
    // The echo still holds the address from the first click. Had hiding it been announced, the
    // bullets would have replaced it here.
    EXPECT_EQ(heardEcho(tile), "123.4.5.67") << "the mask is not told";
}

/// The eye is a control whose symbol is all there is of it: as drawn (at its size, with its
/// anti-aliased strokes) its ink stands out by 3:1 from the tile below it, in light and dark,
/// showing and hiding.
TEST_F(ServerFactsGridTest, TheEyeStandsOutFromItsTile) {
    auto* tile = &addressTileWithPublicIPv4();
    ServerFactsGrid& facts = *grid;
    auto* eye = part<QAbstractButton>(*tile, "addressEye");
    inLightAndDark([&](Appearance appearance) {
        for (bool shown : {false, true}) {
            // The state carries over between the two appearances: the first ends with the address
            // shown, so the second needs a click to get back to hidden. Clicking without this
            // check would swap the two cases.
            if (state->showsIP() != shown) {
                QTest::mouseClick(eye, Qt::LeftButton);
            }
            waitUntilSettled(facts);

            // The tile as it shows; its surface beside the symbol, inside the button's corner.
            const QImage shot = facts.grab().toImage();
            // Widget coordinates are used directly as pixel positions in the grab, which holds
            // while one widget unit is one pixel.
            const QRect button(eye->mapTo(&facts, QPoint(0, 0)), eye->size());
            const QColor surface = shot.pixelColor(button.topLeft() + QPoint(1, 1));
            // The pixel near the top middle of the tile must have the same colour as the button's
            // corner. This shows that the corner is bare tile, so the contrast is measured against
            // the right surface.
            EXPECT_EQ(surface, shot.pixelColor(tile->mapTo(&facts, QPoint(tile->width() / 2, 2))));
            // A colour has a contrast of 1 with itself, so that is the lowest possible start. The
            // highest value over the button wins: anti-aliased edges are paler, and the strongest
            // part of a stroke is what has to reach 3.
            double strongest = 1;
            // Both bounds are inclusive because QRect's bottom() and right() name the last row and
            // column inside the rectangle.
            for (int y = button.top(); y <= button.bottom(); ++y) {
                for (int x = button.left(); x <= button.right(); ++x) {
                    strongest =
                        std::max(strongest, Theme::contrast(shot.pixelColor(x, y), surface));
                }
            }
            const QString symbol = shown ? QStringLiteral("eye.slash") : QStringLiteral("eye");
            EXPECT_GE(strongest, 3.0)
                << appearanceName(appearance).toStdString() << " " << symbol.toStdString();
            keepGrab(shot, QStringLiteral("facts-address-") + symbol, appearance);
        }
    });
}

/// The captions drawn in green (Status while running, Protection while locked) read at 4.5:1 on
/// their tiles as drawn on the panel, in light and dark, and stay green.
TEST_F(ServerFactsGridTest, GreenCaptionsReadOnTheirTiles) {
    fernhold::Server server = world.server;
    server.status = ServerStatus::running;
    server.protection = {true, false};
    world.update(server);
    ServerFactsGrid& facts = make();
    inLightAndDark([&](Appearance appearance) {
        // Read inside the callback, since the application's palette differs between light and
        // dark; a colour taken once outside would be wrong for one of them.
        const QColor panel = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
        for (const char* tile : {"statusFact", "protectionFact"}) {
            SCOPED_TRACE(appearanceName(appearance).toStdString() + " " + tile);
            auto* root = part<QWidget>(facts, tile);
            // The right side is made a std::string so that the text is compared; two char pointers
            // would compare by address.
            const QString caption = tile == std::string("statusFact")
                                        ? QStringLiteral("Status")
                                        : QStringLiteral("Protection");
            QLabel* label = labelShowing(*root, caption);
            // A fatal check returns from this lambda only, so the rest of this appearance is
            // skipped while the other one still runs.
            ASSERT_NE(label, nullptr);
            const std::optional<TextReading> read = readText(facts, *label, caption, panel);
            ASSERT_TRUE(read.has_value());
            // The surface found around the text must be the tile's own colour. The factor 2 turns
            // widget units into pixels of this image: a point at (85, 2) is looked up at (170, 4).
            EXPECT_EQ(read->surface,
                      drawnOver(facts, panel)
                          .pixelColor(root->mapTo(&facts, QPoint(root->width() / 2, 2)) * 2));
            EXPECT_GE(read->contrast, 4.5)
                << read->ink.name().toStdString() << " on " << read->surface.name().toStdString();
            EXPECT_TRUE(isShadeOf(read->ink, ThemeColor::green)) << read->ink.name().toStdString();
        }
        keepGrab(drawnOver(facts, panel), QStringLiteral("status-text-facts"), appearance);
    });
}

TEST_F(ServerFactsGridTest, TilesFollowTheLoadsTheServerAndTheSettings) {
    fernhold::Server server = world.server;
    server.status = ServerStatus::running;
    // The creation lies further back than the reboot below, so the two are told apart: counted
    // from creation the status would read 2 d, counted from the reboot it reads 2 h.
    server.created = world.clock->now() - 48h;
    server.protection = {true, false};
    server.publicNet.firewalls = std::vector<fernhold::PublicNet::FirewallRef>{{7, "applied"}};
    world.update(server);
    fernhold::Firewall firewall;
    firewall.id = 7;
    firewall.name = "web";
    // The client's answers are set up before the grid exists but are not asked for until start(),
    // which leaves room to check the tiles in their unloaded state first.
    world.client->setFirewalls({firewall});
    fernhold::ServerAction reboot;
    reboot.command = "reboot_server";
    reboot.status = "success";
    reboot.started = world.clock->now() - 2h;
    reboot.resources = {{ServerPageWorld::serverID, "server"}};
    world.client->setActionsOf(ServerPageWorld::serverID, {reboot});

    ServerFactsGrid& facts = make();
    // Before the loads: the name alone, no help, the last action unknown, firewalls by id.
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Running");
    EXPECT_EQ(factTileHelp(*part<FactTile>(facts, "statusFact")), "");
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->accent(), ThemeColor::green);
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->title(), "Last action");
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->value(), "None in 90 days");
    EXPECT_EQ(part<FactTile>(facts, "firewallFact")->value(), "#7");
    EXPECT_EQ(part<FactTile>(facts, "protectionFact")->value(), "Delete locked");
    EXPECT_EQ(part<FactTile>(facts, "protectionFact")->accent(), ThemeColor::green);

    // The spy has to exist before start(), because it counts only signals sent after it was
    // connected.
    QSignalSpy firewalls(state.get(), &ServerPageState::firewallsChanged);
    state->start();
    ASSERT_TRUE(spinUntil([&] { return firewalls.count() == 1; }));
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Running · 2 h");
    EXPECT_TRUE(
        factTileHelp(*part<FactTile>(facts, "statusFact")).startsWith("Running for 2h. Since "));
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->title(), "Last action · 2 h ago");
    EXPECT_EQ(part<FactTile>(facts, "lastActionFact")->value(), "Reboot");
    EXPECT_EQ(part<FactTile>(facts, "firewallFact")->value(), "web");

    // The server starts anew: no accent and no help, and the tip is gone.
    server.status = ServerStatus::starting;
    world.update(server);
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->value(), "Starting");
    EXPECT_EQ(part<FactTile>(facts, "statusFact")->accent(), std::nullopt);
    // Asked directly, because factTileHelp gives an empty string for a tip with empty text as well
    // and could not show that the tip was removed.
    EXPECT_EQ(Tip::of(part<FactTile>(facts, "statusFact")), nullptr);
    EXPECT_TRUE(part<FactTile>(facts, "statusFact")->accessibleDescription().isEmpty());

    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->value(), "Global rules");
    EXPECT_EQ(factTileSymbol(*part<FactTile>(facts, "alertsFact")), "bell");
    fernhold::ServerAlertOverride off;
    off.mode = fernhold::ServerAlertOverride::Mode::off;
    // The override is stored under the project and the server together. The tile must pick it up
    // from the settings' change alone, with no new load of the page.
    world.settings.setOverride(off, world.project.id, ServerPageWorld::serverID);
    EXPECT_EQ(part<FactTile>(facts, "alertsFact")->value(), "Off");
    EXPECT_EQ(factTileSymbol(*part<FactTile>(facts, "alertsFact")), "bell.slash");
}

}  // namespace
}  // namespace corvane::testing
