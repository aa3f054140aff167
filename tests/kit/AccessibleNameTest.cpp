// A name made from a text, as a screen reader hears it, along every path the layer makes one: a
// text with mnemonic marks (a button's, a menu item's, a buddy label's) is heard as it shows, and a
// user's own text (a server's name) is heard whole wherever it goes, "&" and markup included.

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corvane/kit/access/AccessibleName.h"
#include "corvane/kit/access/ComboLabel.h"
#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/FigureAccessibility.h"
#include "corvane/kit/access/InViewAccessibility.h"
#include "corvane/kit/access/KeyboardStop.h"

namespace corvane::testing {
namespace {

/// The names of the elements that label `widget`: where a screen reader takes a combo box's name.
QStringList labelNames(QWidget* widget) {
    QStringList out;
    for (const auto& [label, relation] :
         QAccessible::queryAccessibleInterface(widget)->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        out << label->text(QAccessible::Name);
    }
    return out;
}

QString nameOf(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face != nullptr ? face->text(QAccessible::Name) : QStringLiteral("(no interface)");
}

/// A text with marks shows its marked characters without the mark, "&&" as one "&", and a "&"
/// that ends it as itself; a user's text made ready for such a place comes back unchanged.
TEST(AccessibleNameTest, MnemonicMarksAreReadAsQtShowsThem) {
    const std::vector<std::pair<const char*, const char*>> marked{
        {"&Projects", "Projects"}, {"R&&D", "R&D"}, {"Save &", "Save &"}, {"&&&x", "&x"},
        {"a & b", "a  b"},         {"", ""},
    };
    for (const auto& [text, shown] : marked) {
        EXPECT_EQ(access::withoutMnemonics(QString::fromUtf8(text)).toStdString(), shown) << text;
    }
    for (const char* user : {"R&D", "<b>bold</b> & co", "&&", "&", "plain"}) {
        const QString text = QString::fromUtf8(user);
        EXPECT_EQ(access::withoutMnemonics(access::withMnemonicsEscaped(text)), text) << user;
    }
}

/// Each path by which the layer names an element from a text, given a text with an "&": what the
/// element shows is what it is heard by.
TEST(AccessibleNameTest, EveryPathNamesAnElementByTheTextItShows) {
    struct Path {
        const char* what;
        /// Builds the element on `page` from `text`, and gives the name heard.
        std::function<QString(QWidget* page, const QString& text)> heardName;
        const char* text;
        const char* heard;
    };
    const auto stopButton = [](QWidget* page, const QString& text) {
        auto* button = new QPushButton(text, page);
        declaredaccess::setRole(button, QAccessible::Button);
        return nameOf(button);
    };
    const auto menuItem = [](QWidget* page, const QString& text) {
        auto* button = new QPushButton(QStringLiteral("Projects"), page);
        auto* menu = new QMenu(button);
        menu->addAction(text);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
        return face->childCount() == 1 ? face->child(0)->text(QAccessible::Name)
                                       : QStringLiteral("(no item)");
    };
    const auto comboLabel = [](QWidget* page, const QString& text) {
        auto* combo = new QComboBox(page);
        labelComboBox(combo, text);
        return labelNames(combo).join(QLatin1Char('|'));
    };
    const auto stopLabel = [](QWidget* page, const QString& text) {
        auto* label = new QLabel(text, page);
        makeKeyboardStop(label);
        return nameOf(label);
    };
    const auto buddyLabel = [](QWidget* page, const QString& text) {
        auto* label = new QLabel(text, page);
        label->setBuddy(new QComboBox(page));
        declaredaccess::setRole(label, QAccessible::StaticText);
        return nameOf(label) + QLatin1Char('|') + access::shownText(label);
    };
    const auto figure = [](QWidget* page, const QString& text) {
        auto* tile = new QWidget(page);
        auto* line = new QHBoxLayout(tile);
        line->addWidget(new QLabel(QStringLiteral("Owner"), tile));
        line->addWidget(new QLabel(text, tile));
        figureaccess::exportFigure(tile);
        return nameOf(tile);
    };
    const auto inView = [](QWidget* page, const QString& text) {
        auto* label = new QLabel(text, page);
        inviewaccess::exportInViewOnly(label);
        return nameOf(label);
    };
    const std::vector<Path> paths{
        // Texts of our own, with marks.
        {"a button's text", stopButton, "R&&D", "R&D"},
        {"a button's text with a key", stopButton, "&Save", "Save"},
        {"a button's text ending in a mark", stopButton, "Save &", "Save &"},
        {"a menu item's text", menuItem, "R&&D", "R&D"},
        {"a menu item's text with a key", menuItem, "&Reboot", "Reboot"},
        {"a buddy label's text", buddyLabel, "R&&D", "R&D|R&D"},
        // A user's text, with no marks.
        {"a combo box labelled by a server's name", comboLabel, "Environment of <b>bold</b> & co",
         "Environment of <b>bold</b> & co"},
        {"a combo box labelled by R&D", comboLabel, "Alerts of R&D", "Alerts of R&D"},
        {"a plain label that is a stop", stopLabel, "R&D & co", "R&D & co"},
        {"a rich label that is a stop", stopLabel, "<b>R&amp;D</b> & co", "R&D & co"},
        {"a figure", figure, "R&D", "Owner, R&D"},
        {"a label shown only in view", inView, "R&D & co", "R&D & co"},
        {"a rich label shown only in view", inView, "<i>R&amp;D</i>", "R&D"},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        QWidget page;
        EXPECT_EQ(path.heardName(&page, QString::fromUtf8(path.text)).toStdString(), path.heard);
    }
}

}  // namespace
}  // namespace corvane::testing
