#pragma once

#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

#include "corvane/settings/SettingsForm.h"
#include "fernhold/models/Server.h"
#include "fernhold/support/Decimal.h"

class QAbstractButton;

namespace corvane {

class DecimalField;
class SettingsStore;
struct Project;

/// The label of a server's line on a project's page: the rack symbol and the server's name as
/// plain text, painted in the theme's colours (one widget, for pages of hundreds of servers). A
/// name too long for the line ends in an ellipsis.
class ServerNameLabel final : public QWidget {
    Q_OBJECT

public:
    explicit ServerNameLabel(const QString& name, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

/// One server's line in the Costs section of a project's page: the monthly price the user pays
/// for it, which the cost estimate then uses instead of the list price. The field shows the
/// stored price, or the list price in grey as its placeholder; a clear button beside it, which
/// keeps its place while invisible, removes the stored price. Follows the settings store in
/// place and never rewrites the field while the user types in it. Its parts by object name: the
/// server's name "serverName", the price "field" and "clearButton".
class ServerPriceRow final : public FormRow {
    Q_OBJECT

public:
    static constexpr int fieldWidth = 80;
    static inline const QString clearTip = QStringLiteral("Use the list price");

    ServerPriceRow(const Project& project, const fernhold::Server& server, SettingsStore& settings,
                   QWidget* parent = nullptr);

    /// A newer read of the server: its name and list price.
    void setServer(const fernhold::Server& server);
    /// Shows the stored price again (the settings changed).
    void refresh();

private:
    void store(const std::optional<fernhold::Decimal>& price);

    QUuid project_;
    fernhold::Server server_;
    QPointer<SettingsStore> settings_;
    ServerNameLabel* name_;
    DecimalField* field_;
    QAbstractButton* clear_;
};

/// Puts the rows of a section's servers in list order from a position on (rows before it stay),
/// moving only when a row is not where it belongs: an unchanged order touches no row.
void placeServerRows(FormSection& section, int first, const std::vector<QWidget*>& rows);

}  // namespace corvane
