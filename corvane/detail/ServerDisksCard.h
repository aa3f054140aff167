#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

#include "corvane/detail/ServerDisks.h"

class QVBoxLayout;

namespace corvane {

class FactLine;
class ServerPageState;
class SymbolView;
class ThemedLabel;
class UsageBar;

/// One row of the disk card: the symbol, the name (with a red "read-only" mark) over the meta
/// line, the figure on the right (the agent's usage, else the provider's size), a usage bar
/// under it while the agent reports the disk, and a hairline at the bottom unless it is last.
/// Its parts by object name: "diskName", "diskMeta", "diskReadOnly" (the mark, hidden unless the
/// disk is read-only), "diskFigure" (colour and size from the reading; empty and hidden when the
/// row shows none) and "diskBar" (hidden without the agent's reading).
class DiskRow final : public QWidget {
    Q_OBJECT

public:
    explicit DiskRow(const serverdisks::Row& row, QWidget* parent = nullptr);

    void set(const serverdisks::Row& row);
    const serverdisks::Row& row() const { return row_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    serverdisks::Row row_;
    SymbolView* icon_;
    FactLine* name_;
    ThemedLabel* readOnly_;
    FactLine* meta_;
    FactLine* figure_;
    UsageBar* bar_;
};

/// The Details tab's card of the server's storage: the local disk, the attached volumes and the
/// agent's further file systems (see serverdisks::plan). Rows are kept by their key (volume id,
/// device) and updated in place on each poll and each agent reading. Its layout holds the rows
/// shown ("diskRow"), in order.
class ServerDisksCard final : public QWidget {
    Q_OBJECT

public:
    explicit ServerDisksCard(ServerPageState& state, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Reads the server, the project's volumes and the agent's file systems anew.
    void refresh();
    ServerPageState& state_;
    QVBoxLayout* column_;
    std::map<QString, DiskRow*> byKey_;
    std::vector<DiskRow*> order_;
};

}  // namespace corvane
