#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

#include "corvane/agentui/DockerGrouping.h"
#include "fernhold/support/Instant.h"

// The cards of a server's Docker tab: one card per container group, the disk-usage card and the
// volumes card. DockerPanel lays them out and keeps them up to date.

namespace corvane {

class ContainerRow;
class RowButton;

/// What a group header shows.
struct DockerGroupHeaderLook {
    /// "stop.circle", "square.stack.3d.up" or "shippingbox".
    QString symbol;
    QString name;
    bool compose = false;
    /// "2 need attention"; empty without trouble.
    QString attention;
    /// "2 of 3 running", or the member count alone for the stopped group.
    QString counts;
    bool expanded = false;

    static DockerGroupHeaderLook of(const DockerGroup& group, bool expanded, fernhold::Instant now);

    friend bool operator==(const DockerGroupHeaderLook&, const DockerGroupHeaderLook&) = default;
};

/// The header of a group card: a plain button over the whole header whose click flips the group.
/// The chevron points down while the group is open.
class DockerGroupHeader final : public QAbstractButton {
    Q_OBJECT

public:
    explicit DockerGroupHeader(QWidget* parent = nullptr);

    void setLook(const DockerGroupHeaderLook& look);
    const DockerGroupHeaderLook& look() const { return look_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DockerGroupHeaderLook look_;
};

/// One group on a card: the header and, while open, one row per member that opens the container's
/// page. Rows are kept by container id and updated in place.
class DockerGroupCard final : public QWidget {
    Q_OBJECT

public:
    DockerGroupCard(std::function<void(const QString& name)> open, QWidget* parent = nullptr);

    void setGroup(const DockerGroup& group, bool expanded, fernhold::Instant now);
    bool isExpanded() const { return header_->look().expanded; }
    DockerGroupHeader* header() const { return header_; }
    /// The member rows in order; empty while the group is closed.
    const std::vector<RowButton*>& rows() const { return order_; }
    /// The row of a container id; null when none shows.
    RowButton* row(const QString& containerId) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// The container row a member row holds.
    static ContainerRow* containerOf(const RowButton* row);
    void place();

    std::function<void(const QString& name)> open_;
    QString id_;
    DockerGroupHeader* header_;
    std::map<QString, RowButton*> rows_;
    std::vector<RowButton*> order_;
};

/// The disk-usage card: four painted lines, heard as one line of text, each row's title, what is
/// reclaimable and its size.
class DockerDiskCard final : public QWidget {
    Q_OBJECT

public:
    explicit DockerDiskCard(QWidget* parent = nullptr);
    void setRows(std::vector<DockerDiskRow> rows);
    const std::vector<DockerDiskRow>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DockerDiskRow> rows_;
};

/// The volumes card: one painted line per volume, heard as one line of text, each volume's name,
/// size and users.
class DockerVolumeCard final : public QWidget {
    Q_OBJECT

public:
    explicit DockerVolumeCard(QWidget* parent = nullptr);
    void setRows(std::vector<DockerVolumeRow> rows);
    const std::vector<DockerVolumeRow>& rows() const { return rows_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<DockerVolumeRow> rows_;
};

}  // namespace corvane
