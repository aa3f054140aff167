#pragma once

#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "corvane/kit/Theme.h"

class QVBoxLayout;

namespace corvane {

/// A label of the settings pages: plain text in one of the theme's colours, taken again whenever
/// the appearance flips. Wraps its words when asked to.
class FormText : public QLabel {
    Q_OBJECT

public:
    FormText(const QString& text, ThemeColor color, qreal pointSize, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ThemeColor role_;
};

/// One line of a form section: a label on the leading side and a control on the trailing side,
/// centred on each other.
class FormRow : public QWidget {
    Q_OBJECT

public:
    /// A row whose label is `text` as plain text.
    FormRow(const QString& text, QWidget* control, QWidget* parent = nullptr);
    /// A row with a label widget of its own (taken over); either side may be null.
    FormRow(QWidget* label, QWidget* control, QWidget* parent = nullptr);

    /// The text the label shows when it is a plain label, else empty.
    QString text() const;

protected:
    /// The two sides, for a row that builds them itself.
    QWidget* label() const { return label_; }
    QWidget* control() const { return control_; }

private:
    QWidget* label_;
    QWidget* control_;
};

/// A column of widgets with a divider in the theme's divider colour between two that are shown.
/// The card of a form section is one; an editor of several lines nests another inside a row.
class FormStack : public QWidget {
    Q_OBJECT

public:
    /// `card`: paint the rounded card behind the column and keep its widgets off the card's edge.
    explicit FormStack(bool card = false, QWidget* parent = nullptr);

    /// Puts a widget at a position (at the end when out of range); the stack takes it over. A
    /// widget of the stack moves there.
    QWidget* insertWidget(int index, QWidget* widget);
    QWidget* addWidget(QWidget* widget) { return insertWidget(-1, widget); }
    /// Puts widgets after the last one (the stack takes them over), their Tab stops behind the
    /// last stop of those before them: the page's order is not walked again.
    void appendWidgets(const QList<QWidget*>& widgets);
    /// Takes a widget out of the stack and deletes it.
    void removeWidget(QWidget* widget);
    /// The widgets in order, shown or not.
    QList<QWidget*> widgets() const;
    /// Space before the leading edge of every widget (and its divider).
    void setIndent(int indent);

    /// The space between two widgets; their divider runs through its middle.
    static constexpr int spacing = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool card_;
    QVBoxLayout* column_;
};

/// One group of a settings page: an optional header above a rounded card of rows, and an optional
/// footer in the secondary colour below it. The card draws a divider between two visible rows.
/// Its parts by object name: "sectionHeader" (hidden while empty) and "sectionCard".
class FormSection : public QWidget {
    Q_OBJECT

public:
    explicit FormSection(const QString& header = {}, const QString& footer = {},
                         QWidget* parent = nullptr);

    void setHeader(const QString& text);
    QString footer() const;
    void setFooter(const QString& text);
    FormText* footerLabel() const { return footer_; }

    /// Adds a row at the end (the section takes it over) and returns it.
    QWidget* addRow(QWidget* row);
    FormRow* addRow(const QString& label, QWidget* control);
    /// Puts a row at a position among the rows (at the end when out of range); a row of the
    /// section moves there.
    QWidget* insertRow(int index, QWidget* row);
    /// Adds rows at the end, as `FormStack::appendWidgets` does.
    void appendRows(const QList<QWidget*>& rows);
    /// Takes a row out of the section and deletes it.
    void removeRow(QWidget* row);
    /// The rows in order, shown or not.
    QList<QWidget*> rows() const;

private:
    FormText* header_;
    FormStack* card_;
    FormText* footer_;
};

/// A settings page: a scrolling column of form sections on the window's background, each as wide
/// as the page. The page scrolls to show the control the keyboard goes to, and Tab goes through
/// its controls in the order they show, also after rows came, went or moved.
class SettingsForm : public QScrollArea {
    Q_OBJECT

public:
    explicit SettingsForm(QWidget* parent = nullptr);

    /// Adds a section at the end (the form takes it over) and returns it.
    FormSection* addSection(FormSection* section);
    FormSection* addSection(const QString& header = {}, const QString& footer = {});
    /// The sections in order, shown or not.
    QList<FormSection*> sections() const;

    /// Rows came, went or moved at `inside` (a widget of a form or one not placed yet): the Tab
    /// order of the form around it follows the page again once the change is done.
    static void rowsChanged(QWidget* inside);

    /// The width the form's column keeps at most; wider windows centre it.
    static constexpr int columnWidth = 620;
    /// The space around the column, to the window's edges or to the scroll bar.
    static constexpr int pageMargin = 20;

private:
    /// Links the controls into the focus chain in the order the page shows them, once the
    /// changes under way are done.
    void followRows();

    QWidget* column_;
    QVBoxLayout* sections_;
    bool rowsDue_ = false;
};

}  // namespace corvane
