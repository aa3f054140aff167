#pragma once

// One sweep over a page as a screen-reader user meets it: every text the page draws is held
// against the accessible tree (each must be in the words of the element that draws it, or of a
// line of text that holds it as words; a mark for a missing value in the words it stands for)
// and every figure against what is heard of the page, line by line (its reading as it opens, its
// Tab stops, the answers it shows): each figure must be heard in a line with words beside it, its
// title.

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "support/ui/DrawnTexts.h"
#include "support/ui/HeardOpening.h"

namespace corvane::testing {

/// A text as the sweep compares it: blanks as the readings simplify them (`heardOpening`), and
/// case folded (a caption drawn in capitals is heard in the same words).
inline QString sweptForm(const QString& text) {
    return text.simplified().toCaseFolded();
}

/// Whether a heard line holds these words whole (a state's "Off", not "Turn off" or "offline").
inline bool holdsWords(const QString& line, const QString& words) {
    return QRegularExpression(QStringLiteral("(?<![\\p{L}\\p{N}])") +
                              QRegularExpression::escape(sweptForm(words)) +
                              QStringLiteral("(?![\\p{L}\\p{N}])"))
        .match(sweptForm(line))
        .hasMatch();
}

/// The words a mark drawn for a missing value ("-" for a figure not known yet) is heard in: a
/// screen reader says the mark as "dash", which tells nothing.
inline const QString missingValueWords = QStringLiteral("no data");

/// Whether a drawn text is a mark standing for a missing value.
inline bool isMissingMark(const QString& text) {
    const QString shown = text.simplified();
    return shown == QStringLiteral("-") || shown == QStringLiteral("\u2013") ||
           shown == QStringLiteral("\u2014");
}

/// A text one widget draws on the page.
struct SweptText {
    QPointer<QWidget> widget;
    QString text;
    /// The left end of its baseline, in the coordinates of the root it was found under.
    QPoint at;
};

/// What a widget is, for a fault's words: its class and object name.
inline QString sweptWidgetName(const QWidget* widget) {
    if (widget == nullptr) {
        return QStringLiteral("(gone)");
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    name.remove(QStringLiteral("corvane::"));
    if (!widget->objectName().isEmpty()) {
        name += QLatin1Char('.') + widget->objectName();
    }
    return name;
}

/// Every text drawn by `root` and the widgets under it that show, each widget's own texts (its
/// children left out) in the order the widgets are found. Windows of their own (menus, tips) are
/// left out with what they hold.
inline std::vector<SweptText> drawnOnPage(QWidget& root) {
    std::vector<SweptText> out;
    const auto add = [&out, &root](QWidget* widget) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0) {
            return;
        }
        for (const DrawnText& drawn : drawnTexts(*widget)) {
            if (!drawn.text.simplified().isEmpty()) {
                out.push_back({widget, drawn.text, widget->mapTo(&root, drawn.baseline.toPoint())});
            }
        }
    };
    add(&root);
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        bool inOtherWindow = false;
        for (QWidget* up = widget; up != &root && up != nullptr; up = up->parentWidget()) {
            inOtherWindow = inOtherWindow || up->isWindow();
        }
        if (!inOtherWindow) {
            add(widget);
        }
    }
    return out;
}

/// The accessible tree under a window as a screen reader walks it: for each element that shows,
/// its words and the element it hangs under. Elements told invisible are left out with their
/// children, as a screen reader leaves them.
class SweptTree {
public:
    explicit SweptTree(QWidget& window) {
        walk(QAccessible::queryAccessibleInterface(&window), QAccessible::Id(0));
    }

    /// Whether `text`, drawn by `widget`, is in the words of the element that draws it: the
    /// element that exports the widget or, where the widget is no element of the tree, that of
    /// the nearest widget around it that is one; where the widget is an element itself, also of
    /// one inside it (a list draws its items, which are its elements). No name of an element
    /// further around it counts: a title does not say what is drawn under it. A widget hidden
    /// from assistive technology as a part of a figure that says its words (a title above its
    /// figure, a card's caption) is reached where that figure is: a line of text inside the
    /// nearest element around it that holds the text as words. A mark for a missing value is
    /// reached by the words it is heard in (`missingValueWords`), never by the mark.
    bool reaches(QWidget* widget, const QString& text) const {
        const bool missing = isMissingMark(text);
        const QString wanted = sweptForm(missing ? missingValueWords : text);
        const auto holds = [&](QAccessible::Id id) {
            const auto it = words_.find(id);
            return it != words_.end() &&
                   (missing ? holdsWords(it->second, wanted) : it->second.contains(wanted));
        };
        const auto holdsAsWords = [&](QAccessible::Id id) {
            const auto it = words_.find(id);
            return it != words_.end() && holdsWords(it->second, wanted);
        };
        bool exported = true;
        bool hidden = false;
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
            const auto it = ofWidget_.find(up);
            if (it == ofWidget_.end()) {
                // A scroll area's viewport draws what the area exports (a list's items).
                exported = exported && up->objectName() == QStringLiteral("qt_scrollarea_viewport");
                hidden = hidden || hidden_.count(up) > 0;
                if (up->isWindow()) {
                    break;
                }
                continue;
            }
            if (holds(it->second)) {
                return true;
            }
            if (hidden) {
                // Up through the unnamed boxes around it (a line's box, a card), to the first
                // element with a name or a role of its own.
                const auto inLine = [&](QAccessible::Id id) {
                    return role_.at(id) == QAccessible::StaticText && holdsAsWords(id);
                };
                for (QAccessible::Id at = it->second; at != 0; at = parentOf(at)) {
                    if (inLine(at) || inside(at, inLine)) {
                        return true;
                    }
                    if (named_.count(at) > 0 || !isBox(role_.at(at))) {
                        return false;
                    }
                }
                return false;
            }
            return exported && inside(it->second, holds);
        }
        return false;
    }

    /// Whether the element that exports `widget` (or the nearest widget around it that is an
    /// element) is a control: what it draws is its label, heard as the control is, not a figure.
    bool isControl(QWidget* widget) const {
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
            const auto it = ofWidget_.find(up);
            if (it != ofWidget_.end()) {
                switch (role_.at(it->second)) {
                    case QAccessible::Button:
                    case QAccessible::CheckBox:
                    case QAccessible::RadioButton:
                    case QAccessible::ComboBox:
                    case QAccessible::EditableText:
                    case QAccessible::PageTab:
                    case QAccessible::PageTabList:
                    case QAccessible::ListItem:
                    case QAccessible::List:
                    case QAccessible::ButtonMenu:
                    case QAccessible::ButtonDropDown:
                    case QAccessible::Link:
                    case QAccessible::SpinBox:
                    case QAccessible::Slider:
                        return true;
                    default:
                        return false;
                }
            }
        }
        return false;
    }

    /// The element that exports `widget`, or that of the nearest widget around it that is one; 0
    /// for none.
    QAccessible::Id elementOf(QWidget* widget) const {
        for (QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
            if (const auto it = ofWidget_.find(up); it != ofWidget_.end()) {
                return it->second;
            }
        }
        return 0;
    }

    /// The element `id` as a fault names it: its first words.
    QString nameOf(QAccessible::Id id) const {
        const auto it = words_.find(id);
        const QString words = it == words_.end() ? QString() : it->second.section(u'\n', 0, 0);
        return words.isEmpty() ? QStringLiteral("an element without words") : words.left(80);
    }

    /// How many times the element `id` and those inside it say a missing value in words
    /// (`missingValueWords`, whole).
    int missingHeard(QAccessible::Id id) const {
        static const QRegularExpression said(
            QStringLiteral("(?<![\\p{L}\\p{N}])") +
            QRegularExpression::escape(sweptForm(missingValueWords)) +
            QStringLiteral("(?![\\p{L}\\p{N}])"));
        int count = 0;
        if (const auto it = words_.find(id); it != words_.end()) {
            for (auto match = said.globalMatch(it->second); match.hasNext(); match.next()) {
                ++count;
            }
        }
        const auto range = children_.equal_range(id);
        for (auto it = range.first; it != range.second; ++it) {
            count += missingHeard(it->second);
        }
        return count;
    }

private:
    /// An element that only holds others: no page, card or control of its own.
    static bool isBox(QAccessible::Role role) {
        return role == QAccessible::Client || role == QAccessible::Grouping ||
               role == QAccessible::NoRole;
    }

    QAccessible::Id parentOf(QAccessible::Id id) const {
        const auto it = parent_.find(id);
        return it == parent_.end() ? 0 : it->second;
    }

    template <class Holds>
    bool inside(QAccessible::Id id, const Holds& holds) const {
        const auto range = children_.equal_range(id);
        for (auto it = range.first; it != range.second; ++it) {
            if (holds(it->second) || inside(it->second, holds)) {
                return true;
            }
        }
        return false;
    }

    void walk(QAccessibleInterface* face, QAccessible::Id parent) {
        if (face == nullptr) {
            return;
        }
        if (face->state().invisible) {
            if (auto* widget = qobject_cast<QWidget*>(face->object());
                widget != nullptr && widget->isVisible()) {
                hidden_.insert(widget);
            }
            return;
        }
        const QAccessible::Id id = QAccessible::uniqueId(face);
        if (!parent_.emplace(id, parent).second) {
            return;
        }
        if (parent != 0) {
            children_.emplace(parent, id);
        }
        QString words;
        for (const QString& one : accessibleWords(face)) {
            words += sweptForm(one) + QLatin1Char('\n');
        }
        words_[id] = words;
        role_[id] = face->role();
        if (!face->text(QAccessible::Name).isEmpty()) {
            named_.insert(id);
        }
        if (auto* widget = qobject_cast<QWidget*>(face->object());
            widget != nullptr && !ofWidget_.count(widget)) {
            ofWidget_[widget] = id;
        }
        for (int i = 0; i < face->childCount(); ++i) {
            walk(face->child(i), id);
        }
    }

    std::map<QAccessible::Id, QAccessible::Id> parent_;
    std::multimap<QAccessible::Id, QAccessible::Id> children_;
    std::map<QAccessible::Id, QString> words_;
    std::map<QAccessible::Id, QAccessible::Role> role_;
    std::set<QAccessible::Id> named_;
    std::map<const QWidget*, QAccessible::Id> ofWidget_;
    /// The widgets that show but are told invisible: hidden from assistive technology.
    std::set<const QWidget*> hidden_;
};

/// Whether a drawn text is a figure: it holds a number, a digit that starts no part of a name
/// ("12%", "€595", "2 of 4 running", "Version 0.1.0", not "db-1", "CX22" or "IPv4").
inline bool isFigure(const QString& text) {
    static const QRegularExpression number(QStringLiteral("(?<![\\p{L}\\p{N}_.\\-])\\p{N}"));
    return number.match(text).hasMatch();
}

/// Whether a text holds a word of three letters or more: a title's word, where a unit ("GB",
/// "MB/s") or a sign ("€", "%") is not one.
inline bool holdsWord(const QString& text) {
    static const QRegularExpression word(QStringLiteral("\\p{L}{3,}"));
    return word.match(text).hasMatch();
}

/// Whether a heard line carries the figure beside a title: the line holds the figure, and a
/// word besides the figure's own, unless the figure carries its title in its own words ("2 of 4
/// running", "12 alerts").
inline bool carriesFigure(const QString& line, const QString& figure) {
    const QString heard = sweptForm(line);
    const QString wanted = sweptForm(figure);
    const qsizetype at = heard.indexOf(wanted);
    if (at < 0) {
        return false;
    }
    if (holdsWord(wanted)) {
        return true;
    }
    QString rest = heard;
    rest.remove(at, wanted.size());
    return holdsWord(rest);
}

/// The part of a drawn text a reading must hold: an elided text ("worker-07 of the sh…") by what
/// shows before its "…".
inline QString sweptShown(const QString& drawn) {
    QString shown = drawn.simplified();
    if (shown.endsWith(QChar(0x2026)) && shown.size() > 1) {
        shown.chop(1);
        shown = shown.simplified();
    }
    return shown;
}

/// The facts of a drawn line, each of which must be heard: its parts between " · " ("CX22 ·
/// 🇩🇪 Falkenstein · Off" is a type, a place and a status, which a row may say in another order or
/// apart), each without a mark drawn in its title's place (the arrow of "↑ 3 KB/s" or of a
/// forecast's "→ €93.00 by Jan 31", the dot of "· 109% traffic"), which the words say by the
/// title. A line without a " · " is one fact.
inline QStringList sweptFacts(const QString& shown) {
    static const QRegularExpression between(QStringLiteral("\\s+\u00b7\\s+"));
    static const QRegularExpression mark(QStringLiteral("^[\u2191\u2193\u2192\u00b7\u2022]\\s+"));
    QStringList facts;
    for (QString part : shown.split(between, Qt::SkipEmptyParts)) {
        part.remove(mark);
        part = part.simplified();
        if (!part.isEmpty()) {
            facts << part;
        }
    }
    return facts;
}

/// A text the sweep leaves out, with why: on the pages whose case name holds `where` (all when
/// empty), a drawn text `what` names and `leaves` picks out (given the widget that draws it and
/// the text as it shows).
struct SweepLeftOut {
    const char* where;
    const char* what;
    const char* why;
    std::function<bool(const QWidget& widget, const QString& text)> leaves;
};

/// What one page in one state is swept over: the widget whose drawn texts count, the window it
/// shows in, what is heard of it, and words its state must be heard in.
struct SweptPage {
    QWidget* drawn = nullptr;
    QWidget* window = nullptr;
    QStringList heard;
    /// A state the page draws as a colour or a symbol, which must be heard in these words.
    QStringList stateWords;
    /// Where only a part of the page opened (a tab chosen by keys): the control it opened under.
    /// The figures drawn lower than its bottom edge are the part's; those above were heard as the
    /// page opened. Null: every figure of the page.
    QWidget* partUnder = nullptr;
    /// A page met again (the way back to it): its figures were heard as it first opened, and only
    /// whether each drawn text is reachable counts.
    bool metBefore = false;
};

/// The faults of one page: "unreached" for a drawn text no element offers, "bare" for a figure
/// heard with no title beside it, "unheard" for a figure neither read nor at a Tab stop, and
/// "state" for a state not heard in words. A text matching a row of `leftOut` whose `where` is
/// in `caseName` is not swept; the rows used are added to `used`. Fails (an empty page) when the
/// page drew no text at all.
inline QStringList sweepFaults(const QString& caseName, const SweptPage& page,
                               const std::vector<SweepLeftOut>& leftOut,
                               std::set<const SweepLeftOut*>* used = nullptr) {
    QStringList faults;
    if (page.drawn == nullptr || page.window == nullptr) {
        return {QStringLiteral("no page to sweep")};
    }
    const std::vector<SweptText> texts = drawnOnPage(*page.drawn);
    if (texts.empty()) {
        return {QStringLiteral("the page drew no text")};
    }
    const SweptTree tree(*page.window);
    const auto leftOutRow = [&](const QWidget* widget, const QString& text) -> const SweepLeftOut* {
        for (const SweepLeftOut& row : leftOut) {
            if (caseName.contains(QString::fromUtf8(row.where)) && widget != nullptr &&
                row.leaves(*widget, text)) {
                return &row;
            }
        }
        return nullptr;
    };
    // Each missing value drawn is heard as words of its own: an element that draws three says
    // "no data" three times, not once for all of them.
    std::map<QAccessible::Id, int> missingDrawn;
    for (const SweptText& drawn : texts) {
        const QString shown = sweptShown(drawn.text);
        if (const SweepLeftOut* row = leftOutRow(drawn.widget, shown); row != nullptr) {
            if (used != nullptr) {
                used->insert(row);
            }
            continue;
        }
        const QString who = QStringLiteral(" (%1)").arg(sweptWidgetName(drawn.widget));
        const QStringList facts = sweptFacts(shown);
        const QString of = facts.size() > 1 ? QStringLiteral(" of \"%1\"").arg(shown) + who : who;
        bool reached = true;
        for (const QString& fact : facts) {
            if (tree.reaches(drawn.widget, fact)) {
                if (isMissingMark(fact)) {
                    ++missingDrawn[tree.elementOf(drawn.widget)];
                }
                continue;
            }
            faults << QStringLiteral("unreached \"%1\"").arg(fact) + of +
                          (isMissingMark(fact)
                               ? QStringLiteral(": a missing value, to be heard as \"%1\"")
                                     .arg(missingValueWords)
                               : QString());
            reached = false;
        }
        if (!reached || tree.isControl(drawn.widget) || page.metBefore) {
            continue;
        }
        if (page.partUnder != nullptr &&
            drawn.at.y() <=
                page.partUnder->mapTo(page.drawn, QPoint(0, page.partUnder->height())).y()) {
            continue;
        }
        for (const QString& fact : facts) {
            if (!isFigure(fact)) {
                continue;
            }
            bool heard = false;
            bool titled = false;
            for (const QString& line : page.heard) {
                heard = heard || sweptForm(line).contains(sweptForm(fact));
                titled = titled || carriesFigure(line, fact);
            }
            if (!heard) {
                faults << QStringLiteral("unheard \"%1\"").arg(fact) + of;
            } else if (!titled) {
                faults << QStringLiteral("bare \"%1\"").arg(fact) + of;
            }
        }
    }
    for (const auto& [element, drawnCount] : missingDrawn) {
        if (const int heardCount = tree.missingHeard(element); heardCount < drawnCount) {
            faults << QStringLiteral("%1 missing values drawn, \"%2\" heard %3 times (%4)")
                          .arg(drawnCount)
                          .arg(missingValueWords)
                          .arg(heardCount)
                          .arg(tree.nameOf(element));
        }
    }
    for (const QString& words : page.stateWords) {
        bool heard = false;
        for (const QString& line : page.heard) {
            heard = heard || holdsWords(line, words);
        }
        if (!heard) {
            faults << QStringLiteral("state \"%1\" not heard").arg(words);
        }
    }
    faults.removeDuplicates();
    return faults;
}

}  // namespace corvane::testing
