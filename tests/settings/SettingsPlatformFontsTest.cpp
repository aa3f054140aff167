// The settings window under a platform theme that gives the application and its widget classes a
// large font (qt6ct; KDE's theme, which also sets the menus' font on its own): every control takes
// the font of the rows' labels, as without a platform theme. A platform theme is loaded when the
// application object is made, so each case runs the window in a process of its own, started with
// the theme's variables and a configuration in a temporary folder.

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "corvane/kit/Theme.h"
#include "settings/SettingsViewFixture.h"
#include "support/ChildTestRun.h"
#include "support/EnvironmentSkip.h"
#include "support/XvfbDisplay.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Settle.h"

namespace corvane::testing {
namespace {

/// The pixel size of the fonts the platform themes are given below.
constexpr int platformFontsLarge = 21;

/// What a control shows its text in, for a message.
std::string platformFontsOf(const QWidget& widget) {
    const QFontInfo info(widget.font());
    return QStringLiteral("%1 \"%2\": %3 %4 px")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName(),
             info.family())
        .arg(info.pixelSize())
        .toStdString();
}

/// The widgets of a page that show text of their own in the platform's font unless told
/// otherwise: text fields, combo boxes, spin boxes, push buttons and item views.
std::vector<QWidget*> platformFontsControls(const QWidget& root) {
    std::vector<QWidget*> out;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(widget) != nullptr ||
            qobject_cast<QComboBox*>(widget) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(widget) != nullptr ||
            qobject_cast<QPushButton*>(widget) != nullptr ||
            qobject_cast<QAbstractItemView*>(widget) != nullptr) {
            out.push_back(widget);
        }
    }
    return out;
}

class SettingsPlatformFontsTest : public SettingsViewFixture {};

/// Runs inside the platform theme's process (started by the case below); disabled elsewhere.
TEST_F(SettingsPlatformFontsTest, DISABLED_ControlsTakeTheLabelsFontInsideThePlatformTheme) {
    // As the application does at its start, before the platform theme has applied its settings
    // (it does so from the event loop).
    Theme::applyControlFonts();
    deliverPosted();
    ASSERT_EQ(QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).pixelSize(),
              platformFontsLarge)
        << "the platform theme's font is not in effect";

    const QUuid shop = addProject("Shop");
    auto view = makeView();
    struct Page {
        const char* name;
        SettingsPage page;
    };
    const Page pages[] = {{"general", SettingsPage::general()},
                          {"alerts", SettingsPage::alerts()},
                          {"project", SettingsPage::project(shop)}};
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        chooseSettingsPage(*view, page.page);
        waitUntilSettled(*view);
        // A row's label, as the page shows it.
        const QWidget* label = nullptr;
        for (const FormRow* row : view->findChildren<FormRow*>()) {
            const auto* text = row->findChild<FormText*>(QString(), Qt::FindDirectChildrenOnly);
            if (row->isVisible() && text != nullptr) {
                label = text;
                break;
            }
        }
        ASSERT_NE(label, nullptr);
        const QFontInfo labels(label->font());
        ASSERT_EQ(labels.pixelSize(), static_cast<int>(Theme::controlTextSize));

        std::vector<QWidget*> controls = platformFontsControls(*view);
        ASSERT_FALSE(controls.empty());
        // The menus a user opens there: a text field's own menu and a combo box's list.
        std::vector<std::unique_ptr<QMenu>> menus;
        if (auto* field = view->findChild<QLineEdit*>()) {
            menus.emplace_back(field->createStandardContextMenu());
            menus.back()->ensurePolished();
            controls.push_back(menus.back().get());
        }
        for (QWidget* control : controls) {
            control->ensurePolished();
            const QFontInfo shown(control->font());
            EXPECT_EQ(shown.pixelSize(), labels.pixelSize()) << platformFontsOf(*control);
            EXPECT_EQ(shown.family().toStdString(), labels.family().toStdString())
                << platformFontsOf(*control);
        }
        inLightAndDark([&](Appearance appearance) {
            keepGrab(view->grab().toImage(),
                     QStringLiteral("settings-%1-under-%2")
                         .arg(QString::fromLatin1(page.name),
                              qEnvironmentVariable("QT_QPA_PLATFORMTHEME")),
                     appearance);
        });
    }
}

bool platformFontsWrite(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

TEST_F(SettingsPlatformFontsTest, ControlsTakeTheLabelsFontUnderAPlatformThemesLargeFont) {
    struct Case {
        const char* theme;
        const char* platform;  // Qt's own desktop themes need a display
        const char* program;   // installed with the theme; null for a theme Qt brings
        const char* file;      // under the temporary XDG_CONFIG_HOME
        QByteArray settings;
        std::vector<std::pair<const char*, const char*>> variables;
    };
    const Case cases[] = {
        {"qt6ct",
         "offscreen",
         "qt6ct",
         "qt6ct/qt6ct.conf",
         "[Appearance]\nstyle=Fusion\n\n[Fonts]\n"
         "general=\"DejaVu Serif,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n"
         "fixed=\"DejaVu Sans Mono,16,-1,5,400,0,0,0,0,0,0,0,0,0,0,1\"\n",
         {}},
        {"kde",
         "xcb",
         nullptr,
         "kdeglobals",
         "[General]\nfont=DejaVu Serif,16,-1,5,50,0,0,0,0,0\n"
         "fixed=DejaVu Sans Mono,16,-1,5,50,0,0,0,0,0\n"
         "menuFont=DejaVu Serif,17,-1,5,50,0,0,0,0,0\n"
         "toolBarFont=DejaVu Serif,17,-1,5,50,0,0,0,0,0\n",
         {{"KDE_SESSION_VERSION", "5"}, {"KDE_FULL_SESSION", "true"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        if (c.program != nullptr &&
            QStandardPaths::findExecutable(QString::fromLatin1(c.program)).isEmpty()) {
            CORVANE_SKIP_WITHOUT("qt6ct is not installed (Debian package qt6ct)");
        }
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        const QString file = config.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(platformFontsWrite(file, c.settings));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString::fromLatin1(c.theme));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        for (const auto& [name, value] : c.variables) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        }
        std::unique_ptr<XvfbDisplay> display;
        if (QString::fromLatin1(c.platform) == QLatin1String("xcb")) {
            display = std::make_unique<XvfbDisplay>();
            if (display->name().isEmpty()) {
                CORVANE_SKIP_WITHOUT("Xvfb is not installed (Debian package xvfb)");
            }
            environment.insert(QStringLiteral("DISPLAY"), display->name());
        }

        ASSERT_NO_FATAL_FAILURE(expectChildTestPasses(
            environment,
            QStringLiteral("SettingsPlatformFontsTest."
                           "DISABLED_ControlsTakeTheLabelsFontInsideThePlatformTheme")));
    }
}

}  // namespace
}  // namespace corvane::testing
