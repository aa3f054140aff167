/*
 * Drives a project's settings page through its own widgets, by typing, clicking and handing it new
 * server lists, and compares what the page shows with what the project store, the settings and the
 * secret store then hold. Data is followed both ways: edits must reach the stores as they are
 * typed, and store changes or polls must reach the page without disturbing the field being edited.
 * The fixture supplies the page, the stored project and the fake transport. Tests that replace a
 * token queue the replies before submitting, then spin the event loop, because the check finishes
 * later.
 */
#include "corvane/settings/ProjectForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "corvane/kit/EnvironmentPicker.h"
#include "corvane/kit/ListPlaceholders.h"
#include "corvane/kit/SymbolView.h"
#include "corvane/kit/Tip.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/ProjectColorNames.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/settings/ServerAlertsSection.h"
#include "corvane/settings/ServerEnvironmentsSection.h"
#include "corvane/settings/ServerPriceRow.h"
#include "corvane/settings/SettingsForm.h"
#include "settings/ProjectFormCases.h"
#include "settings/ProjectFormFixture.h"
#include "settings/TokenSheetCases.h"
#include "support/core/TokenChecks.h"
#include "support/ui/FormLines.h"
#include "support/ui/Parts.h"
#include "support/ui/ServerLines.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"
#include "support/ui/Typing.h"

namespace corvane::testing {
namespace {

using fernhold::Decimal;
using fernhold::TokenAccess;

// Adds nothing to the shared fixture; TEST_F takes the suite's name from this class, so the tests
// below are reported as ProjectFormTest.
class ProjectFormTest : public ProjectFormFixture {};

TEST_F(ProjectFormTest, SevenSectionsAsDrawnWithThisDesktopsWording) {
    auto form = page(servers);
    const QList<FormSection*> sections = form->sections();
    // Stops the test on a wrong count, since the next lines index the list from 0 to 6. Comparing
    // pointers there proves both the order of the sections and which widget stands at each place.
    ASSERT_EQ(sections.size(), 7);
    EXPECT_EQ(sections[0], findPart<FormSection>(*form, "identitySection"));
    EXPECT_EQ(sections[1], findPart<FormSection>(*form, "costsSection"));
    EXPECT_EQ(sections[2], findPart<ServerEnvironmentsSection>(*form, "environmentsSection"));
    EXPECT_EQ(sections[3], findPart<ServerAlertsSection>(*form, "alertsSection"));
    EXPECT_EQ(sections[4], findPart<FormSection>(*form, "quickSection"));
    EXPECT_EQ(sections[5], findPart<FormSection>(*form, "tokenSection"));
    EXPECT_EQ(sections[6], findPart<FormSection>(*form, "removalSection"));

    EXPECT_EQ(findPart<QLabel>(*form, "headerName")->text(), QStringLiteral("Shop"));
    EXPECT_EQ(findPart<SymbolView>(*form, "headerIcon")->name(), QStringLiteral("server.rack"));
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(*form, "costsSection")),
              QStringLiteral("Costs"));
    EXPECT_EQ(findPart<FormSection>(*form, "costsSection")->footer(), ProjectForm::costsFooter);
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(*form, "quickSection")),
              QStringLiteral("Quick access"));
    EXPECT_TRUE(findPart<FormSection>(*form, "quickSection")
                    ->footer()
                    .contains(QStringLiteral("opens a terminal")));
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(*form, "tokenSection")),
              QStringLiteral("Token"));
    EXPECT_EQ(findPart<QLabel>(*form, "storedInLabel")->text(), QStringLiteral("Keyring"));
    EXPECT_EQ(findPart<QLabel>(*form, "accessLabel")->text(), QStringLiteral("Read only"));
    // Each of the token's facts is heard after its title, as one line a screen reader reads.
    EXPECT_EQ(findPart<QLabel>(*form, "accessLabel")->accessibleName(),
              QStringLiteral("Access, Read only"));
    EXPECT_EQ(findPart<QLabel>(*form, "storedInLabel")->accessibleName(),
              QStringLiteral("Stored in, Keyring"));
    EXPECT_EQ(findPart<QLabel>(*form, "addedLabel")->accessibleName(),
              QStringLiteral("Added, ") + findPart<QLabel>(*form, "addedLabel")->text());
    EXPECT_FALSE(findPart<QLabel>(*form, "addedLabel")->text().isEmpty());
    EXPECT_EQ(findPart<FormSection>(*form, "tokenSection")->footer(), ProjectForm::readOnlyFooter);
    EXPECT_EQ(testing::sectionHeader(*findPart<FormSection>(*form, "removalSection")),
              QStringLiteral("Remove project"));
    EXPECT_TRUE(findPart<FormSection>(*form, "removalSection")
                    ->footer()
                    .contains(QStringLiteral("deletes its token from your keyring")));
    EXPECT_EQ(findPart<QPushButton>(*form, "removeButton")->text(),
              QStringLiteral("Remove Project…"));
    EXPECT_EQ(findPart<QPushButton>(*form, "replaceButton")->text(),
              QStringLiteral("Replace Token…"));
    EXPECT_EQ(findPart<DecimalField>(*form, "budgetField")->placeholderText(),
              QStringLiteral("None"));
    EXPECT_EQ(findPart<QLineEdit>(*form, "consoleField")->placeholderText(),
              QStringLiteral("Paste any Console address from this project"));
    EXPECT_EQ(findPart<QLineEdit>(*form, "sshField")->placeholderText(), QStringLiteral("root"));

    // Price rows keep the order of the server list. The empty fields differ by server: 11 suggests
    // the figure 4.50, while 12 has only the words for the list price.
    EXPECT_EQ(formPriceOrder(*form), (std::vector<std::int64_t>{11, 12, 13}));
    EXPECT_EQ(findPart<DecimalField>(*formPriceRow(*form, 11), "field")->placeholderText(),
              QStringLiteral("4.50"));
    EXPECT_EQ(findPart<DecimalField>(*formPriceRow(*form, 12), "field")->placeholderText(),
              QStringLiteral("List price"));
    // This server's name contains markup characters; the label has to hold them exactly as they
    // are, neither stripped nor escaped.
    EXPECT_EQ(part<ServerNameLabel>(*formPriceRow(*form, 13), "serverName")->text(),
              QStringLiteral("<b>cache</b>"));
    // Entry 0 of the picker is the automatic choice, and its wording tells which environment that
    // choice currently gives and that a label decided it.
    EXPECT_EQ(inServerLine<EnvironmentPicker>(
                  *findPart<ServerEnvironmentsSection>(*form, "environmentsSection"), 11,
                  "environmentPicker")
                  ->comboBox()
                  ->itemText(0),
              QStringLiteral("Automatic (Production, from label)"));
    EXPECT_NE(inServerLine<QComboBox>(*findPart<ServerAlertsSection>(*form, "alertsSection"), 13,
                                      "alertMode"),
              nullptr);

    // The click is only reported: the counter goes to 1 while the project can still be read from
    // the store.
    QTest::mouseClick(findPart<QPushButton>(*form, "removeButton"), Qt::LeftButton);
    EXPECT_EQ(removes, 1);
    EXPECT_EQ(stored().name, "Shop");  // removal is the window's, after its confirmation
}

TEST_F(ProjectFormTest, WithoutServersThePageShowsTheBudgetAndTheFirstPollHint) {
    auto form = page();
    EXPECT_TRUE(formPriceOrder(*form).empty());
    // isHidden() looks at the widget's own hidden flag, so these checks do not depend on whether a
    // parent window is on screen, as isVisible() would.
    EXPECT_FALSE(findPart<DecimalField>(*form, "budgetField")->isHidden());
    EXPECT_FALSE(
        findPart<FormText>(*findPart<ServerEnvironmentsSection>(*form, "environmentsSection"),
                           "emptyHint")
            ->isHidden());
    EXPECT_EQ(findPart<FormText>(*findPart<ServerEnvironmentsSection>(*form, "environmentsSection"),
                                 "emptyHint")
                  ->text(),
              QStringLiteral("Servers appear here after the first poll."));
    // The same page gets its first servers here. It must add three price rows and hide the hint in
    // place, without being built again.
    form->setServers(servers);
    EXPECT_EQ(formPriceOrder(*form).size(), 3U);
    EXPECT_TRUE(findPart<FormText>(
                    *findPart<ServerEnvironmentsSection>(*form, "environmentsSection"), "emptyHint")
                    ->isHidden());
}

TEST_F(ProjectFormTest, TheNameIsStoredTrimmedAndNeverEmpty) {
    auto form = page();
    QLineEdit* name = findPart<QLineEdit>(*form, "nameField");
    EXPECT_EQ(name->text(), QStringLiteral("Shop"));

    // Two blanks on each side are typed, and the store has the trimmed name at once, before the
    // field loses focus. The header follows the stored name, not the raw text.
    retypeField(name, QStringLiteral("  Prod  "));
    EXPECT_EQ(stored().name, "Prod");
    EXPECT_EQ(findPart<QLabel>(*form, "headerName")->text(), QStringLiteral("Prod"));

    // Trailing blanks typed after it leave the trimmed name as it is: nothing is written.
    const int writes = projectWrites();
    // The count is compared only after both the blanks and Return, so neither the edits nor the
    // confirming key may cause a write when the trimmed name is still \"Prod\".
    QTest::keyClicks(name, QStringLiteral("  "));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(projectWrites(), writes);

    // Emptying stores nothing; the header keeps the old name, the field what was typed.
    retypeField(name, QString());
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(stored().name, "Prod");
    EXPECT_EQ(findPart<QLabel>(*form, "headerName")->text(), QStringLiteral("Prod"));
    // keyClicks sends one key at a time into the emptied field. The blank alone trims to nothing,
    // so \"Prod\" stays stored; the N then makes \" N\", which is stored as \"N\" while the field
    // keeps its leading blank.
    QTest::keyClicks(name, QStringLiteral(" N"));
    EXPECT_EQ(stored().name, "N");
    EXPECT_EQ(name->text(), QStringLiteral(" N"));
}

TEST_F(ProjectFormTest, TheConsoleLinkStoresTheProjectNumberOnly) {
    const QString console = consoleProjectsAddress().toString();
    struct Case {
        QString text;
        std::optional<std::string> stored;
    };
    // Each row pairs a typed text with the number expected in the store, or nullopt when no number
    // can be read. In the first row the number right after the projects address counts, 1234567,
    // and not the 99 further along the path.
    const std::vector<Case> cases = {
        {console + QStringLiteral("/1234567/servers/99"), "1234567"},
        {QStringLiteral("1234567"), "1234567"},
        {QStringLiteral(" 1234567\n"), "1234567"},
        {QStringLiteral("https://example.com/x"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("١٢٣٤"), std::nullopt},  // Arabic-Indic digits
    };
    auto form = page();
    QLineEdit* field = findPart<QLineEdit>(*form, "consoleField");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        // Every row starts from a stored 42. Without this, a row expecting nullopt could pass
        // because nothing had been stored before; now it passes only if the text really cleared
        // the old number.
        projects.update(id, [](Project& p) { p.consoleID = "42"; });
        retypeField(field, row.text);
        EXPECT_EQ(stored().consoleID, row.stored);
        EXPECT_EQ(field->text(), row.text);  // the user's text while typing
        // Leaving the field swaps the typed text for the full address of the stored number, so
        // \"1234567\" becomes the projects address followed by /1234567. Text that gave no number
        // leaves the field empty.
        leave(*form, field);
        EXPECT_EQ(field->text(),
                  row.stored ? console + QStringLiteral("/") + QString::fromStdString(*row.stored)
                             : QString());
        // What the field shows reads back as the same number.
        EXPECT_EQ(Project::consoleIDFrom(field->text().toStdString()), row.stored);
    }
}

TEST_F(ProjectFormTest, TheSshUserIsStoredWithoutBlanksAroundIt) {
    auto form = page();
    EXPECT_EQ(findPart<QLineEdit>(*form, "sshField")->text(), QStringLiteral("root"));
    // A tab counts as a blank too. The store gets \"deploy\" while typing goes on, but the field
    // is tidied only on leaving; rewriting it earlier would change the text under the user's
    // cursor.
    retypeField(findPart<QLineEdit>(*form, "sshField"), QStringLiteral(" \tdeploy  "));
    EXPECT_EQ(stored().sshUser, "deploy");
    EXPECT_EQ(findPart<QLineEdit>(*form, "sshField")->text(), QStringLiteral(" \tdeploy  "));
    leave(*form, findPart<QLineEdit>(*form, "sshField"));
    EXPECT_EQ(findPart<QLineEdit>(*form, "sshField")->text(), QStringLiteral("deploy"));
    // An emptied user is stored as an empty string, unlike the project's name, where emptying the
    // field keeps the previous value.
    retypeField(findPart<QLineEdit>(*form, "sshField"), QString());
    EXPECT_EQ(stored().sshUser, "");
}

TEST_F(ProjectFormTest, TheBudgetIsStoredAboveZeroInEitherLocale) {
    for (const DecimalReading& row : decimalReadings()) {
        SCOPED_TRACE(row.name);
        // The locale is set before the page is built, so the page's texts and parsing both run
        // under it. Being declared first, it is also destroyed after the form.
        ProjectFormLocale locale(row.locale);
        // Starting from 75 makes the three outcomes distinguishable: a text that is refused leaves
        // 75, an accepted one replaces it, and one that clears the budget leaves nullopt.
        projects.update(id, [](Project& p) { p.budget = Decimal(75); });
        auto form = page();
        retypeField(findPart<DecimalField>(*form, "budgetField"), QString::fromUtf8(row.text));
        if (row.keeps) {
            EXPECT_EQ(stored().budget, Decimal(75));
        } else if (row.stored) {
            EXPECT_EQ(stored().budget, projectFormDecimal(*row.stored));
        } else {
            EXPECT_EQ(stored().budget, std::nullopt);
        }
        // On leaving, the field shows the stored budget in the current locale's format, whatever
        // was typed. For a refused text that means 75 comes back; with no budget the field is
        // empty.
        leave(*form, findPart<DecimalField>(*form, "budgetField"));
        const auto budget = stored().budget;
        EXPECT_EQ(findPart<DecimalField>(*form, "budgetField")->text(),
                  budget ? DecimalField::format(*budget) : QString());
    }
}

TEST_F(ProjectFormTest, WithCostsOffOnlyTheNoticeShowsAndNothingStoredIsLost) {
    // The budget and the price are stored before costs are switched off, so the later checks can
    // tell hidden values from lost ones.
    projects.update(id, [](Project& p) { p.budget = Decimal(150); });
    settings.setPrice(Decimal(9), id, 11);
    auto form = page(servers);
    EXPECT_TRUE(findPart<FormText>(*form, "costsOffLabel")->isHidden());

    settings.modify([](AppSettings& s) { s.showsCosts = false; });
    EXPECT_FALSE(findPart<FormText>(*form, "costsOffLabel")->isHidden());
    EXPECT_EQ(findPart<FormText>(*form, "costsOffLabel")->text(),
              QStringLiteral("Cost estimates are off. Turn them on in General."));
    // Counts the rows of the section that are not hidden. Together with the notice seen above, a
    // total of 1 means that the budget and all price rows are out of sight.
    int shown = 0;
    for (QWidget* row : findPart<FormSection>(*form, "costsSection")->rows()) {
        shown += row->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(findPart<FormSection>(*form, "costsSection")->footer().isEmpty());
    EXPECT_TRUE(findPart<FormSection>(*form, "costsSection")->footerLabel()->isHidden());
    EXPECT_EQ(stored().budget, Decimal(150));
    EXPECT_EQ(settings.price(id, 11), Decimal(9));

    // Switching costs on again has to bring back the row with the price stored at the start, shown
    // as \"9\" without decimals, and the footer that was emptied.
    settings.modify([](AppSettings& s) { s.showsCosts = true; });
    EXPECT_TRUE(findPart<FormText>(*form, "costsOffLabel")->isHidden());
    EXPECT_FALSE(formPriceRow(*form, 11)->isHidden());
    EXPECT_EQ(findPart<DecimalField>(*formPriceRow(*form, 11), "field")->text(),
              QStringLiteral("9"));
    EXPECT_EQ(findPart<FormSection>(*form, "costsSection")->footer(), ProjectForm::costsFooter);
}

TEST_F(ProjectFormTest, ColoursAndIconsAreStoredAndTheCurrentOneSavesAgain) {
    auto form = page();
    EXPECT_EQ(projectcolornames::colorName(ProjectColor::primary),
              QStringLiteral("Black or white"));
    EXPECT_EQ(projectcolornames::colorName(ProjectColor::indigo), QStringLiteral("Indigo"));
    // Tip::of returns a pointer that the next line follows, so a missing tip has to end the test
    // here. Colours carry their name both as a tip and for screen readers.
    ASSERT_NE(Tip::of(formColorChoice(*form, ProjectColor::gray)), nullptr);
    EXPECT_EQ(Tip::of(formColorChoice(*form, ProjectColor::gray))->text(), QStringLiteral("Gray"));
    EXPECT_EQ(formColorChoice(*form, ProjectColor::gray)->accessibleName(), QStringLiteral("Gray"));
    EXPECT_EQ(formIconChoice(*form, 17)->accessibleName(), QStringLiteral("chart.bar"));
    EXPECT_EQ(Tip::of(formIconChoice(*form, 17)), nullptr);
    // Icons are addressed by index. 17 is the last one and 18 gives null, so there are 18 choices;
    // they have an accessible name but, unlike the colours, no tip.
    EXPECT_EQ(formIconChoice(*form, 18), nullptr);

    formColorChoice(*form, ProjectColor::teal)->click();
    EXPECT_EQ(stored().color, ProjectColor::teal);
    formIconChoice(*form, 5)->click();
    EXPECT_EQ(stored().icon, "bolt");
    EXPECT_EQ(findPart<SymbolView>(*form, "headerIcon")->name(), QStringLiteral("bolt"));

    // The current colour and icon write the list again with the same value.
    int writes = projectWrites();
    // Choosing the colour or icon that is already set still counts as a write, once per click.
    // This differs from the name field, where an unchanged trimmed value writes nothing.
    formColorChoice(*form, ProjectColor::teal)->click();
    EXPECT_EQ(projectWrites(), writes + 1);
    formIconChoice(*form, 5)->click();
    EXPECT_EQ(projectWrites(), writes + 2);
    EXPECT_EQ(stored().color, ProjectColor::teal);
    EXPECT_EQ(stored().icon, "bolt");
}

TEST_F(ProjectFormTest, AReplacedTokenChangesTheAccessAndReloadsOnce) {
    auto form = page();
    findPart<QPushButton>(*form, "replaceButton")->click();
    ReplaceTokenView* sheet = shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isWindow());
    EXPECT_EQ(sheet->width(), ReplaceTokenView::sheetWidth);
    // The button is pressed again while the sheet is open. Getting the same pointer back shows
    // that no second sheet replaced the first.
    findPart<QPushButton>(*form, "replaceButton")->click();
    EXPECT_EQ(shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet")),
              sheet);  // one sheet at a time

    // Replies are handed out in the order they were queued, so the server list must come first to
    // answer the read check, and the 404 second to answer the write probe. Both have to be in
    // place before the submit click starts the check.
    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(404, "not_found"));  // the write probe passes: read & write
    findPart<QLineEdit>(*sheet, "tokenField")->setText(QStringLiteral("new-token\n"));
    findPart<QPushButton>(*sheet, "submitButton")->click();
    // The check ends in a later turn of the event loop, and success is seen by the sheet going
    // away. After this point the sheet pointer must not be used.
    ASSERT_TRUE(spinUntil([&] {
        return shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet")) == nullptr;
    }));
    // Lets posted events run before counting, so that a second reload still waiting in the queue
    // would be noticed and not missed.
    deliverPosted();

    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(stored().access, TokenAccess::readWrite);
    // The secret is filed under the service name and the project's id. Its value lacks the newline
    // that was put into the field, so the token is trimmed on its way to the keyring.
    EXPECT_EQ(secrets->items.at({std::string(Keychain::cloudTokenService), uuidText(id)}),
              "new-token");
    EXPECT_EQ(findPart<QLabel>(*form, "accessLabel")->text(), QStringLiteral("Read & write"));
    EXPECT_EQ(findPart<QLabel>(*form, "accessLabel")->accessibleName(),
              QStringLiteral("Access, Read & write"));
    EXPECT_EQ(findPart<FormSection>(*form, "tokenSection")->footer(), ProjectForm::readWriteFooter);
}

TEST_F(ProjectFormTest, AKeyringRefusalChangesNothingAndDoesNotReload) {
    auto form = page();
    // Only saving is made to fail. The two replies below are the same ones that lead to success in
    // the test above, so the refusal can come from nothing but the keyring.
    secrets->failSaves = true;
    findPart<QPushButton>(*form, "replaceButton")->click();
    ReplaceTokenView* sheet = shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet"));
    ASSERT_NE(sheet, nullptr);
    transport->enqueue(sheetServerList());
    transport->enqueue(sheetReply(404, "not_found"));
    findPart<QLineEdit>(*sheet, "tokenField")->setText(QStringLiteral("new-token"));
    findPart<QPushButton>(*sheet, "submitButton")->click();
    // Waits for the check to end and not for the sheet to close, because here the sheet must stay
    // open with its message.
    ASSERT_TRUE(spinUntil([&] { return !sheet->checking(); }));
    deliverPosted();

    EXPECT_EQ(shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet")), sheet);
    EXPECT_EQ(sheetMessage(*sheet), QStringLiteral("The token could not be saved to the keyring."));
    // No reload and the old access level: the project may not be marked as read & write when the
    // token that allows it was never stored.
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(stored().access, TokenAccess::readOnly);
    EXPECT_EQ(findPart<QLabel>(*form, "accessLabel")->text(), QStringLiteral("Read only"));
    EXPECT_EQ(findPart<FormSection>(*form, "tokenSection")->footer(), ProjectForm::readOnlyFooter);
    findPart<QPushButton>(*sheet, "cancelButton")->click();
    ASSERT_TRUE(spinUntil([&] {
        return shownNamed<ReplaceTokenView>(*form, QStringLiteral("tokenSheet")) == nullptr;
    }));
}

TEST_F(ProjectFormTest, APollWhileTypingKeepsTheFieldItsTextAndItsCursor) {
    for (bool inPrice : {false, true}) {
        SCOPED_TRACE(inPrice ? "price field" : "name field");
        auto form = page(servers);
        // The row and the picker are remembered so they can be compared after the poll. Keeping
        // the same widgets is what preserves focus and cursor; rebuilding the lines would lose
        // both.
        ServerPriceRow* web = formPriceRow(*form, 11);
        EnvironmentPicker* picker = inServerLine<EnvironmentPicker>(
            *findPart<ServerEnvironmentsSection>(*form, "environmentsSection"), 11,
            "environmentPicker");
        QLineEdit* field = inPrice ? static_cast<QLineEdit*>(findPart<DecimalField>(*web, "field"))
                                   : findPart<QLineEdit>(*form, "nameField");
        retypeField(field, inPrice ? QStringLiteral("12.5") : QStringLiteral("Shop Two"));
        // The cursor is put in the middle deliberately. QLineEdit::setText moves it to the end, so
        // even writing back the same \"12.5\" would show as position 4 instead of 2.
        field->setCursorPosition(2);
        const QString text = field->text();

        // Reordered, one renamed; and a store change of the same project meanwhile.
        auto next = servers;
        // Swapping the ends turns 11, 12, 13 into 13, 12, 11. next[2] is therefore server 11, the
        // one whose price field is being edited in the second round, and it is renamed as well as
        // moved.
        std::swap(next[0], next[2]);
        next[2].name = "web-renamed";
        form->setServers(next);
        // The stored price now contradicts the 12.5 typed in the second round. The field with
        // focus must keep the user's text, while the SSH field, which nobody is editing, takes the
        // new value.
        settings.setPrice(Decimal(99), id, 11);
        projects.update(id, [](Project& p) { p.sshUser = "admin"; });

        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->text(), text);
        EXPECT_EQ(field->cursorPosition(), 2);
        EXPECT_EQ(formPriceRow(*form, 11), web);
        EXPECT_EQ(inServerLine<EnvironmentPicker>(
                      *findPart<ServerEnvironmentsSection>(*form, "environmentsSection"), 11,
                      "environmentPicker"),
                  picker);
        EXPECT_EQ(part<ServerNameLabel>(*web, "serverName")->text(), QStringLiteral("web-renamed"));
        EXPECT_EQ(formPriceOrder(*form), (std::vector<std::int64_t>{13, 12, 11}));
        EXPECT_EQ(serverOrder(*findPart<ServerEnvironmentsSection>(*form, "environmentsSection")),
                  (std::vector<std::int64_t>{13, 12, 11}));
        // Servers 13 and 12 take two of the four places ahead of this row; the other two belong to
        // rows that are not price rows.
        EXPECT_EQ(findPart<FormSection>(*form, "costsSection")->rows().indexOf(web), 4);
        EXPECT_EQ(findPart<QLineEdit>(*form, "sshField")->text(), QStringLiteral("admin"));
        // Removes the price of 99 again, so the second round starts its page without a stored
        // price for server 11.
        settings.setPrice(std::nullopt, id, 11);
    }
}

TEST_F(ProjectFormTest, APollThatChangesNothingTouchesNoLine) {
    auto form = page(servers);
    // The lists hold widget pointers. Equality after the second setServers therefore means the
    // very same widgets in the same order, not just lines that look alike.
    const QList<QWidget*> rows = findPart<FormSection>(*form, "costsSection")->rows();
    const QList<QWidget*> environments =
        findPart<ServerEnvironmentsSection>(*form, "environmentsSection")->rows();
    form->setServers(servers);
    EXPECT_EQ(findPart<FormSection>(*form, "costsSection")->rows(), rows);
    EXPECT_EQ(findPart<ServerEnvironmentsSection>(*form, "environmentsSection")->rows(),
              environments);

    // A server that is gone takes its lines with it; a new one gets them.
    auto next = servers;
    // Dropping index 1 removes server 12 and leaves 11 and 13; the new server 14 goes last. All
    // three sections must let go of the lines for 12.
    next.erase(next.begin() + 1);
    next.push_back(projectFormServer(14, "new"));
    form->setServers(next);
    EXPECT_EQ(formPriceRow(*form, 12), nullptr);
    EXPECT_EQ(inServerLine<EnvironmentPicker>(
                  *findPart<ServerEnvironmentsSection>(*form, "environmentsSection"), 12,
                  "environmentPicker"),
              nullptr);
    EXPECT_EQ(inServerLine<QComboBox>(*findPart<ServerAlertsSection>(*form, "alertsSection"), 12,
                                      "alertMode"),
              nullptr);
    EXPECT_NE(formPriceRow(*form, 14), nullptr);
    EXPECT_EQ(formPriceOrder(*form), (std::vector<std::int64_t>{11, 13, 14}));
}

/// A large project's page opens with the lines of its first servers and builds the others a slice
/// a turn of the event loop, by itself: every section ends with one line a server, in the order of
/// the newest poll, which may land while the lines are still being built; Tab goes through them
/// in that order, a server's own rules after its mode.
TEST_F(ProjectFormTest, ALargeProjectsLinesFollowTheFirstOnesByThemselves) {
    std::vector<fernhold::Server> many;
    for (std::int64_t s = 1; s <= 200; ++s) {
        many.push_back(projectFormServer(s, "node-" + std::to_string(s)));
    }
    // Server 170 gets its own alert rules before the page is built, so its line has extra controls
    // for the Tab check at the end. It lies far beyond the first 12 lines, which means those
    // controls are built late.
    settings.setOverride({fernhold::ServerAlertOverride::Mode::custom, {}}, stored().id, 170);
    auto form = page(many);
    const auto lineNumbers = [&form](const char* section) {
        return serverOrder(*findPart<FormSection>(*form, section));
    };
    const std::vector<std::int64_t> first = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Ties the written-out list to the form's constant. If the number of lines built at once
    // changes, the test stops here with a clear reason.
    ASSERT_EQ(first.size(), ProjectForm::linesAtOnce);
    EXPECT_FALSE(form->linesBuilt());
    EXPECT_EQ(formPriceOrder(*form), first);
    EXPECT_EQ(lineNumbers("environmentsSection"), first);
    EXPECT_EQ(lineNumbers("alertsSection"), first);

    // A poll meanwhile: the first server gone, a new one last, one far down renamed.
    many.erase(many.begin());
    many.push_back(projectFormServer(201, "node-201"));
    // The list now runs from id 2 to 201, so index i holds id i + 2 and this is server 152. Its
    // line does not exist yet, so it must be created with the new name.
    many[150].name = "renamed";
    form->setServers(many);
    ASSERT_TRUE(spinUntil([&] { return form->linesBuilt(); }));
    std::vector<std::int64_t> all;
    for (const fernhold::Server& server : many) {
        all.push_back(server.id);
    }
    // Checks the whole order in each section, so a line missing, doubled or misplaced by the poll
    // in mid-build would show.
    ASSERT_EQ(formPriceOrder(*form), all);
    ASSERT_EQ(lineNumbers("environmentsSection"), all);
    ASSERT_EQ(lineNumbers("alertsSection"), all);
    const auto* renamed = inServerLine<QComboBox>(*findPart<FormSection>(*form, "alertsSection"),
                                                  many[150].id, "alertMode");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->accessibleName(), QStringLiteral("Alerts of renamed"));

    // The chain of Tab, from the name on, through the servers' controls as the page shows them.
    ASSERT_TRUE(waitUntilSettled(*form));
    const auto* alerts = findPart<FormSection>(*form, "alertsSection");
    const auto* environments = findPart<FormSection>(*form, "environmentsSection");
    // The expected stops go section by section, not server by server: every price field, then
    // every environment picker, then every alert mode, and the replace button last. Server 170
    // puts its rule controls directly after its mode.
    std::vector<QWidget*> expected;
    for (const fernhold::Server& server : many) {
        expected.push_back(formPriceRow(*form, server.id)->findChild<DecimalField*>());
    }
    for (const fernhold::Server& server : many) {
        expected.push_back(
            inServerLine<EnvironmentPicker>(*environments, server.id, "environmentPicker")
                ->comboBox());
    }
    for (const fernhold::Server& server : many) {
        expected.push_back(inServerLine<QComboBox>(*alerts, server.id, "alertMode"));
        if (server.id == 170) {
            auto* rules = alerts->findChild<QWidget*>(QStringLiteral("serverRules170"));
            ASSERT_NE(rules, nullptr);
            ASSERT_TRUE(rules->isVisible());
            const auto fields = rules->findChildren<QComboBox*>();
            ASSERT_FALSE(fields.isEmpty());
            expected.insert(expected.end(), fields.begin(), fields.end());
        }
    }
    expected.push_back(findPart<QPushButton>(*form, "replaceButton"));
    const std::set<QWidget*> wanted(expected.begin(), expected.end());
    // A lookup that found nothing would have put a null into the list. Catching it here gives a
    // clearer failure than a mismatch in the chain.
    ASSERT_EQ(wanted.count(nullptr), 0U);
    std::vector<QWidget*> chain;
    QWidget* start = findPart<QLineEdit>(*form, "nameField");
    // The focus chain is a ring, so the walk ends when it is back at the name field. Widgets that
    // are not expected are skipped, which makes this a check of relative order only.
    for (QWidget* at = start->nextInFocusChain(); at != start; at = at->nextInFocusChain()) {
        if (wanted.contains(at)) {
            chain.push_back(at);
        }
    }
    // The sizes must agree before the loop indexes both lists with the same counter.
    ASSERT_EQ(chain.size(), expected.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        ASSERT_EQ(chain[i], expected[i]) << "stop " << i << " of " << chain.size();
    }
}

}  // namespace
}  // namespace corvane::testing
