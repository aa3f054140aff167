/*
 * Turns cost reports and project data into the rows of the costs list. Amounts come from the
 * report, while server names, volume sizes and address counts come from the project data; servers
 * are joined to their lines by id. Volumes and addresses collapse into one row each. Rows are
 * gathered in a fixed sequence and then stable-sorted by spend, so that sequence decides between
 * equal amounts.
 */
#include "corvane/shell/costs/CostsRow.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QStringList>

#include "corvane/kit/Format.h"

namespace corvane {

namespace {

using Kind = fernhold::CostLine::Kind;

// Whole gigabytes of the summed sizes, truncated toward zero; a sum that is not finite or does not
// fit reads as the nearest representable bound (0 for not-a-number).
std::int64_t wholeGigabytes(double sum) {
    // Not-a-number is handled first because it fails both range comparisons below and would reach
    // the cast.
    if (std::isnan(sum)) {
        return 0;
    }
    double truncated = std::trunc(sum);
    // Just under the largest 64-bit value of about 9.223e18, so whatever passes both checks fits
    // the cast, which is undefined outside that range. Infinities are caught as well; 99.9 becomes
    // 99.
    constexpr double upper = 9.2e18;
    if (truncated >= upper) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (truncated <= -upper) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(truncated);
}

QString serverMeta(const fernhold::Server& server, bool userPrice) {
    QStringList parts{QString::fromStdString(server.serverType.name).toUpper()};
    if (server.backupWindow) {
        parts << QStringLiteral("backups");
    }
    if (server.status == fernhold::ServerStatus::off) {
        parts << QStringLiteral("off");
    }
    if (userPrice) {
        parts << QStringLiteral("your price");
    }
    return Format::joined(parts);
}

}  // namespace

std::vector<CostsRow> CostsRow::group(const fernhold::CostReport& report, const ProjectData& data,
                                      const QUuid& project) {
    std::vector<CostsRow> rows;

    // Scans the whole report for each server, since server and backup lines are separate entries
    // sharing a resource id. With 4.00 for the server and 0.80 for its backup the row shows 4.80.
    for (const fernhold::Server& server : data.servers) {
        bool found = false;
        bool userPrice = false;
        fernhold::Decimal sum;
        for (const fernhold::CostLine& line : report.lines) {
            if ((line.kind == Kind::server || line.kind == Kind::backup) &&
                line.resourceID == server.id) {
                found = true;
                userPrice = userPrice || line.userPrice;
                sum += line.monthToDate;
            }
        }
        // The flag decides, not the sum, so a server whose lines total zero keeps its row while
        // one without lines gets none.
        if (!found) {
            continue;
        }
        // The values fill the fields in declaration order, so reordering the fields of CostsRow
        // means changing this initialiser and the others like it.
        rows.push_back(CostsRow{QStringLiteral("server") + QString::number(server.id),
                                QString::fromStdString(server.name), serverMeta(server, userPrice),
                                sum, server.id, project, std::nullopt});
    }

    for (const fernhold::CostLine& line : report.lines) {
        if (line.kind == Kind::loadBalancer || line.kind == Kind::storageBox) {
            QString meta = line.kind == Kind::loadBalancer ? QStringLiteral("Load Balancer")
                                                           : QStringLiteral("Storage Box");
            rows.push_back(CostsRow{QString::fromStdString(line.id()),
                                    QString::fromStdString(line.name), meta, line.monthToDate,
                                    std::nullopt, std::nullopt, std::nullopt});
        }
    }

    std::int64_t volumeLines = 0;
    fernhold::Decimal volumeSum;
    bool hasIPs = false;
    fernhold::Decimal ipSum;
    for (const fernhold::CostLine& line : report.lines) {
        if (line.kind == Kind::volume) {
            ++volumeLines;
            volumeSum += line.monthToDate;
        } else if (line.kind == Kind::primaryIP || line.kind == Kind::floatingIP) {
            hasIPs = true;
            ipSum += line.monthToDate;
        }
    }

    if (volumeLines > 0) {
        // The count in the text comes from the report's volume lines, the size from the project's
        // volumes. Sizes are added before truncating, so 10.6 and 10.6 read as 21 GB.
        double size = 0;
        for (const fernhold::Volume& volume : data.volumes) {
            size += volume.size;
        }
        QString meta = Format::counted(volumeLines, QStringLiteral("volume")) +
                       QStringLiteral(" \u00B7 ") + QString::number(wholeGigabytes(size)) +
                       QStringLiteral(" GB");
        rows.push_back(CostsRow{QStringLiteral("volumes"), QStringLiteral("Volumes"), meta,
                                volumeSum, std::nullopt, std::nullopt, std::nullopt});
    }

    if (hasIPs) {
        // The text stays empty when the data holds no addresses although the report has lines for
        // them; the row still appears with its amount.
        QStringList parts;
        if (!data.primaryIPs.empty()) {
            parts << QString::number(data.primaryIPs.size()) + QStringLiteral(" primary");
        }
        if (!data.floatingIPs.empty()) {
            parts << QString::number(data.floatingIPs.size()) + QStringLiteral(" floating");
        }
        rows.push_back(CostsRow{QStringLiteral("ips"), QStringLiteral("IP addresses"),
                                parts.join(QStringLiteral(", ")), ipSum, std::nullopt, std::nullopt,
                                std::nullopt});
    }

    sortBySpend(rows);
    return rows;
}

CostsRow CostsRow::forProject(const Project& project, const fernhold::CostReport& report,
                              std::size_t servers) {
    return CostsRow{QString::fromStdString(uuidText(project.id)),
                    QString::fromStdString(project.name),
                    Format::counted(static_cast<std::int64_t>(servers), QStringLiteral("server")),
                    report.monthToDate(),
                    std::nullopt,
                    std::nullopt,
                    project};
}

void CostsRow::sortBySpend(std::vector<CostsRow>& rows) {
    // Swapping the operands gives descending order while keeping the comparison strict, as the
    // sort requires. Amounts 5, 9, 5 become 9, 5, 5 with the first 5 still ahead.
    std::stable_sort(rows.begin(), rows.end(), [](const CostsRow& a, const CostsRow& b) {
        return b.monthToDate < a.monthToDate;
    });
}

}  // namespace corvane
