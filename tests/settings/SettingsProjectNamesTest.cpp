// The settings window and its projects' names: each project a form of its own, names shown as
// typed, renamed in place, any name kept inside the pane.

#include "corvane/settings/SettingsView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "corvane/core/AgentStore.h"
#include "corvane/core/Monitor.h"
#include "corvane/core/ProjectPoller.h"
#include "corvane/kit/AppActions.h"
#include "corvane/settings/AboutPage.h"
#include "corvane/settings/AlertsPage.h"
#include "corvane/settings/DecimalField.h"
#include "corvane/settings/GeneralPage.h"
#include "corvane/settings/OnboardingView.h"
#include "corvane/settings/ProjectForm.h"
#include "corvane/settings/ReplaceTokenView.h"
#include "corvane/settings/SettingsForm.h"
#include "corvane/shell/app/MonitorGeneralModel.h"
#include "corvane/shell/app/MonitorSettingsModel.h"
#include "corvane/shell/app/SettingsWindow.h"
#include "corvane/shell/app/Updates.h"
#include "corvane/shell/app/UpdatesAboutModel.h"
#include "settings/TokenSheetCases.h"
#include "support/core/FakeAgentClient.h"
#include "support/core/FakeDesktopNotifications.h"
#include "support/core/FakeHetznerClient.h"
#include "support/core/FakeOwnerAuth.h"
#include "support/core/FakeSleepWatcher.h"
#include "support/core/Fakes.h"
#include "support/ui/Parts.h"
#include "support/ui/SettingsFixture.h"
#include "support/ui/Settle.h"

#include "settings/SettingsViewFixture.h"

namespace corvane::testing {
namespace {

// GoogleTest builds the fixture anew for each case, so the monitor, its pollers and the projects
// added in one case do not carry over into the next.
class SettingsProjectNamesTest : public SettingsViewFixture {};

/// A project name of any length or script: the page's header shows what fits and ends in "…",
/// its tooltip holds the whole name, and the page stays inside its pane at either window width,
/// so the colours, icons and budget below are all in reach.
TEST_F(SettingsProjectNamesTest, AnyProjectNameKeepsTheProjectPageInsideItsPane) {
    // Each entry strains the layout in its own way: unbroken runs of wide letters give no place to
    // wrap, the Hebrew run of 10 characters repeated 60 times makes 600 written from the right,
    // and 500 letters with three combining marks each make 2000 characters but only 500 visible
    // ones.
    const struct {
        const char* name;
        QString text;
    } names[] = {
        {"56 letters", QString(56, QLatin1Char('M'))},
        {"80 letters", QString(80, QLatin1Char('M'))},
        {"10,000 letters", QString(10000, QLatin1Char('W'))},
        {"right to left",
         QStringLiteral("\u05E9\u05E8\u05EA \u05D9\u05D9\u05E6\u05D5\u05E8 ").repeated(60)},
        {"combining marks", QStringLiteral("e\u0301\u0323\u0308").repeated(500)},
    };
    // One window serves all the names, so the sidebar gathers a row for each and the later pages
    // are also laid out beside the long names added before them.
    auto view = makeView();
    for (const auto& n : names) {
        const QUuid id = addProject(n.text.toStdString());
        for (int width : {720, 880}) {
            SCOPED_TRACE(std::string(n.name) + " at " + std::to_string(width));
            view->resize(width, 680);
            chooseSettingsPage(*view, SettingsPage::project(id));
            waitUntilSettled(*view);
            // Looked up again on each pass, because choosing another project destroys the form of
            // the one before.
            ProjectForm* form = findPart<ProjectForm>(*view, "projectForm");
            ASSERT_NE(form, nullptr);
            // The label must still hold the whole name: what does not fit is cut when it is drawn,
            // not taken out of the text.
            EXPECT_EQ(findPart<QLabel>(*form, "headerName")->text(), n.text);
            EXPECT_EQ(findPart<QLabel>(*form, "headerName")->toolTip(), n.text);
            QWidget* pane = form->viewport();
            EXPECT_LE(form->widget()->width(), pane->width());
            // A maximum of 0 leaves nothing to scroll sideways, which also catches content that is
            // too wide while the bar itself stays hidden.
            EXPECT_EQ(form->horizontalScrollBar()->maximum(), 0);
            EXPECT_LE(findPart<QLabel>(*form, "headerName")
                          ->mapTo(pane, QPoint(findPart<QLabel>(*form, "headerName")->width(), 0))
                          .x(),
                      pane->width());
            // The last colour and the last icon sit furthest right.
            const auto colors = form->findChildren<QAbstractButton*>(QStringLiteral("colorChoice"));
            const auto icons = form->findChildren<QAbstractButton*>(QStringLiteral("iconChoice"));
            // An empty list gives nullptr instead of calling back(), which is undefined on an
            // empty list, so a missing colour or icon fails at the assertion below.
            for (QWidget* control :
                 std::initializer_list<QWidget*>{colors.isEmpty() ? nullptr : colors.back(),
                                                 icons.isEmpty() ? nullptr : icons.back(),
                                                 findPart<DecimalField>(*form, "budgetField"),
                                                 findPart<QLineEdit>(*form, "nameField")}) {
                ASSERT_NE(control, nullptr);
                // The point at x = width() lies just past the control's last pixel, so a control
                // may end exactly at the pane's edge: one at x 100 and 60 wide gives 160, which
                // fits a pane 160 wide.
                const QPoint right = control->mapTo(pane, QPoint(control->width(), 0));
                EXPECT_LE(right.x(), pane->width()) << control->metaObject()->className();
            }
        }
        // Pictures are taken of the 10,000 letters and of the 2000 characters with combining
        // marks; the Hebrew name has 600 and is passed over. The width loop has ended by now, so
        // the window is 880 wide.
        if (n.text.size() > 1000) {
            const QImage image = view->grab().toImage();
            keepGrab(image, QStringLiteral("project-long-name"), Theme::appearance());
        }
    }
}

TEST_F(SettingsProjectNamesTest, EachProjectGetsAFormOfItsOwn) {
    const QUuid alpha = addProject("Alpha");
    const QUuid beta = addProject("Beta");
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(alpha));
    // A QPointer turns null when its object is destroyed, so the check after the switch can ask
    // whether Alpha's form is gone without touching freed memory.
    QPointer<ProjectForm> first = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(first, nullptr);
    // Marks Alpha's field with a text that Beta's form must not show, which would give away a form
    // used again for the second project.
    findPart<QLineEdit>(*first, "nameField")->setText(QStringLiteral("Typed on Alpha"));

    // No turn of the event loop comes between this and the checks, so the old form has to be
    // destroyed during the switch itself; one merely handed to deleteLater() would still be there.
    findPart<QListWidget>(*view, "sidebar")->setCurrentItem(view->row(SettingsPage::project(beta)));
    ASSERT_NE(findPart<ProjectForm>(*view, "projectForm"), nullptr);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm")->project().id, beta);
    EXPECT_EQ(
        findPart<QLineEdit>(*findPart<ProjectForm>(*view, "projectForm"), "nameField")->text(),
        QStringLiteral("Beta"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Beta"));
}

TEST_F(SettingsProjectNamesTest, TypingANameRenamesTheRowAndTitleInPlace) {
    const QUuid alpha = addProject("Alpha");
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(alpha));
    ProjectForm* form = findPart<ProjectForm>(*view, "projectForm");
    ASSERT_NE(form, nullptr);
    QLineEdit* field = findPart<QLineEdit>(*form, "nameField");
    // The row, the form and the field are kept as pointers, so that the checks after typing can
    // tell an object changed in place from a new one with the same text.
    QListWidgetItem* row = view->row(SettingsPage::project(alpha));
    // A widget has the focus only while its window is the active one, so without this the
    // hasFocus() check below could not hold.
    QApplication::setActiveWindow(view.get());
    field->setFocus();
    // The first key then replaces "Alpha"; without the selection the letters would be added to the
    // old name.
    field->selectAll();
    // Four separate edits, each going to the store while the field is still in use: a form built
    // anew after the "S" would take the focus and the cursor away in the middle of the word.
    QTest::keyClicks(field, QStringLiteral("Shop"));

    EXPECT_EQ(projects.project(alpha)->name, "Shop");
    EXPECT_EQ(row->text(), QStringLiteral("Shop"));
    EXPECT_EQ(view->row(SettingsPage::project(alpha)), row);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Shop"));
    EXPECT_EQ(findPart<ProjectForm>(*view, "projectForm"), form);
    EXPECT_EQ(findPart<QLineEdit>(*form, "nameField"), field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("Shop"));
}

TEST_F(SettingsProjectNamesTest, NamesAreShownAsTyped) {
    // Qt would take the tags for rich text where a label guesses its format, and the ampersand for
    // a shortcut mark where a text allows one.
    const QString name = QStringLiteral("<i>x</i> & co");
    const QUuid id = addProject(name.toStdString());
    auto view = makeView();
    chooseSettingsPage(*view, SettingsPage::project(id));
    EXPECT_EQ(view->row(SettingsPage::project(id))->text(), name);
    EXPECT_EQ(view->windowTitle(), name);
    // click() has to return with the question still open for the next line to find it, so the
    // question must not run a blocking loop of its own.
    findPart<QToolButton>(*view, "removeProjectButton")->click();
    ASSERT_NE(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog")), nullptr);
    EXPECT_EQ(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))->text(),
              QStringLiteral("Remove ") + name + QStringLiteral("?"));
    // The default format, Qt::AutoText, would draw the name in italics while text() still returned
    // it as typed, so the text check alone could not tell.
    EXPECT_EQ(shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))->textFormat(),
              Qt::PlainText);
    // Answered with Cancel so that the question is not left open when the view is destroyed.
    shownNamed<QMessageBox>(*view, QStringLiteral("removeDialog"))
        ->button(QMessageBox::Cancel)
        ->click();
}

}  // namespace
}  // namespace corvane::testing
