#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>

class QLabel;
class QAbstractButton;

namespace corvane {

/// The search bar of the list page: the query field, the number of matches and a clear button.
/// In the field, Down and Up move the highlight, Return opens the highlighted server and Esc
/// clears the search; those keys go no further. Object names: "searchBar", its number of matches
/// "searchCount" and its clear button "clearButton".
class SearchBar final : public QWidget {
    Q_OBJECT

public:
    explicit SearchBar(QWidget* parent = nullptr);

    /// Shows the query without reporting it as an edit.
    void setQuery(const QString& query);
    /// The number of matches of the query shown, or no count (an emptied query, the keyboard
    /// still in the field). A screen reader hears the count for every new query, also one that
    /// matches as many servers as the query before.
    void setCount(std::optional<std::size_t> matches);

    QLineEdit& field() { return *field_; }

Q_SIGNALS:
    void queryEdited(const QString& query);
    void down();
    void up();
    void accepted();
    /// Esc in the field, or the clear button.
    void cleared();
    /// The keyboard went from the bar to another control of the window.
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString query() const;
    QLineEdit* field_;
    QLabel* count_;
    /// The query the count was last given for.
    QString counted_;
    QAbstractButton* clear_;
};

}  // namespace corvane
