// What a screen reader hears of the agent setup page as it opens: every step's title, and each
// field by its label.

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "agentui/AgentSetupFixture.h"
#include "corvane/agentui/AgentSetupView.h"
#include "support/Waiting.h"
#include "support/ui/FieldLabels.h"
#include "support/ui/Heard.h"
#include "support/ui/HeardOpening.h"

namespace corvane::testing {
namespace {

/// The page is read as it opens with every step's title in the order shown, each once: a title that
/// alone is no line a screen reader reads ("1. Address", two words) is heard with the line under
/// it. Each field is named by the label that shows beside it, never its placeholder: the port, and
/// the other address's field once shown.
TEST(AgentSetupHeardTest, ThePageIsReadWithEveryStepsTitleAndItsFieldsByTheirLabels) {
    AgentSetupWorld world;
    world.failPairing();
    auto page = world.open();
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "installCode"); }));
    const QStringList opening = heardOpening(&*page);
    const QString titles[] = {
        QStringLiteral("1. ADDRESS, Where Corvane reaches the agent from this computer."),
        QStringLiteral("2. OPEN THE PORT"),
        QStringLiteral("3. RUN ON THE SERVER, Run as root or with sudo."),
    };
    qsizetype after = -1;
    for (const QString& title : titles) {
        qsizetype at = -1;
        int times = 0;
        for (qsizetype i = 0; i < opening.size(); ++i) {
            if (opening[i].startsWith(title.section(QLatin1Char(','), 0, 0))) {
                at = at < 0 ? i : at;
                ++times;
            }
        }
        EXPECT_EQ(times, 1) << title.toStdString() << "\n" << opening.join('\n').toStdString();
        ASSERT_GE(at, 0) << title.toStdString();
        EXPECT_TRUE(opening[at].startsWith(title)) << opening[at].toStdString();
        EXPECT_GT(at, after) << title.toStdString();
        after = at;
    }

    EXPECT_EQ(fieldsNotNamedByALabel(*page), QStringList{});
    EXPECT_EQ(heard(agentSetupPart<QLineEdit>(*page, "portField")).name, "Port");
    auto* picker = agentSetupPart<QComboBox>(*page, "addressPicker");
    picker->setCurrentIndex(picker->findText(QStringLiteral("Other address")));
    ASSERT_TRUE(spinUntil([&] { return agentSetupShown(*page, "customField"); }));
    EXPECT_EQ(fieldsNotNamedByALabel(*page), QStringList{});
    EXPECT_EQ(heard(agentSetupPart<QLineEdit>(*page, "customField")).name, "Other address");
}

}  // namespace
}  // namespace corvane::testing
