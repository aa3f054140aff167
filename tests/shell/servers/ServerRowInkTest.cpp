// The figures a server row draws in a status colour read on the row as it is drawn on the panel.

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include <string>

#include "corvane/kit/RowButtonStyle.h"
#include "corvane/kit/Theme.h"
#include "corvane/shell/servers/CompactServerRow.h"
#include "corvane/shell/servers/ServerRow.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/ServerFixtures.h"
#include "support/ui/TextInk.h"

namespace corvane {
namespace {

/// The figures drawn in a status colour (the compact row's CPU figure and traffic, the full row's
/// CPU over its threshold) read at 4.5:1 on the row as drawn on the panel, at rest, under the
/// pointer and pressed, in light and dark, each in a shade of its colour.
TEST(ServerRowInk, StatusColouredFiguresReadOnTheRow) {
    struct Case {
        const char* name;
        bool compact;
        double cpu;
        bool traffic;  // 85 % of the allowance out
        ThemeColor colour;
    };
    const Case cases[] = {
        {"compact, CPU green", true, 30, false, ThemeColor::green},
        {"compact, CPU orange", true, 70, false, ThemeColor::orange},
        {"compact, CPU red", true, 95, false, ThemeColor::red},
        {"compact, traffic orange", true, 10, true, ThemeColor::orange},
        {"full, CPU orange", false, 95, false, ThemeColor::orange},
    };
    for (const Case& c : cases) {
        fernhold::Server server = testing::makeServer(1, "web");
        if (c.traffic) {
            server.outgoingTraffic = 85;
            server.includedTraffic = 100;
        }
        const auto metrics = testing::cpuMetrics({c.cpu});
        ServerRowInput input;
        input.server = &server;
        input.metrics = &metrics;
        CompactServerRow compact;
        ServerRow full;
        RowButton* row = &compact;
        QWidget* painter = nullptr;
        QString text;
        if (c.compact) {
            const CompactServerRow::Look look = CompactServerRow::look(input);
            compact.setLook(look);
            // The traffic text as the row paints it, after its leading dot.
            ASSERT_TRUE(!c.traffic || look.traffic.has_value());
            text = c.traffic ? QStringLiteral("traffic") : look.figure;
        } else {
            const ServerRow::Look look = ServerRow::look(input);
            full.setLook(look);
            row = &full;
            text = look.cpu;
        }
        row->resize(360, row->sizeHint().height());
        testing::inLightAndDark([&](Appearance appearance) {
            const QColor panel = Theme::surfaceOf(QApplication::palette(), ThemeColor::panel);
            for (int state = 0; state < 3; ++state) {
                SCOPED_TRACE(std::string(c.name) + ", " +
                             testing::appearanceName(appearance).toStdString() + ", state " +
                             std::to_string(state));
                const QPointF at(4, 4);
                QEnterEvent enter{at, at, at};
                QEvent leave(QEvent::Leave);
                QApplication::sendEvent(row, state == 1 ? static_cast<QEvent*>(&enter) : &leave);
                row->setDown(state == 2);
                painter =
                    c.traffic ? static_cast<QWidget*>(row) : testing::labelShowing(*row, text);
                ASSERT_NE(painter, nullptr) << text.toStdString();
                const auto read = testing::readText(*row, *painter, text, panel);
                ASSERT_TRUE(read.has_value()) << text.toStdString();
                EXPECT_GE(read->contrast, 4.5) << read->ink.name().toStdString() << " on "
                                               << read->surface.name().toStdString();
                EXPECT_TRUE(testing::isShadeOf(read->ink, c.colour))
                    << read->ink.name().toStdString();
                if (state == 0) {
                    testing::keepGrab(testing::drawnOver(*row, panel),
                                      QStringLiteral("status-text-row-") +
                                          QString::fromLatin1(c.name)
                                              .replace(QStringLiteral(", "), QStringLiteral("-"))
                                              .replace(QLatin1Char(' '), QLatin1Char('-')),
                                      appearance);
                }
            }
            row->setDown(false);
        });
    }
}

}  // namespace
}  // namespace corvane
