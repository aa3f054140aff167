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
    /// The number of matches, or no count (an emptied query, the keyboard still in the field).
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
    QAbstractButton* clear_;
};

}  // namespace corvane
