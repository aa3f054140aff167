#pragma once

// Plain pages for a panel whose test does not look at them: each a title and a short line, with a
// "Back" button where the page has a way back, named after the page it stands for.

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <utility>

#include "corvane/kit/Theme.h"
#include "corvane/kit/ThemedLabel.h"
#include "corvane/shell/panel/PopoverView.h"

namespace corvane::testing {

/// A page with a title, an optional line and, when given, a "Back" button running `back`.
inline QWidget* standInPage(const QString& title, const QString& line,
                            const std::function<void()>& back = {}) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(12);
    if (back) {
        auto* button = new QPushButton(QStringLiteral("Back"), page);
        button->setFocusPolicy(Qt::NoFocus);
        QObject::connect(button, &QPushButton::clicked, page, [back] { back(); });
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    auto* heading =
        new ThemedLabel(title, ThemeColor::text, Theme::font(15, QFont::DemiBold), page);
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    if (!line.isEmpty()) {
        auto* text = new ThemedLabel(line, ThemeColor::secondary, Theme::font(12), page);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    return page;
}

/// A detail page's stand-in, named as the real page is ("agentSetupPage", "containerPage",
/// "serverPage"), whose "Back" goes where the page's own would.
inline QWidget* standInDetail(const DetailPage& page) {
    const QString kind = page.target.agent ? QStringLiteral("Agent setup")
                         : page.target.container
                             ? QStringLiteral("Container ") + *page.target.container
                             : QStringLiteral("Server page");
    QWidget* shown = standInPage(QString::fromStdString(page.server.name), kind, page.back);
    shown->setObjectName(page.target.agent       ? QStringLiteral("agentSetupPage")
                         : page.target.container ? QStringLiteral("containerPage")
                                                 : QStringLiteral("serverPage"));
    return shown;
}

/// The pages given, with a stand-in for every page the test left out.
inline PanelPages withStandIns(PanelPages pages) {
    if (!pages.lock) {
        pages.lock = [] { return standInPage(QStringLiteral("Corvane is locked"), QString()); };
    }
    if (!pages.onboarding) {
        pages.onboarding = [](bool canCancel, std::function<void(bool added)> done) {
            return standInPage(QStringLiteral("Add a project"), QString(),
                               canCancel ? std::function<void()>([done] { done(false); })
                                         : std::function<void()>());
        };
    }
    if (!pages.detail) {
        pages.detail = [](const DetailPage& page) { return standInDetail(page); };
    }
    if (!pages.serverList) {
        pages.serverList = [](const ServerListInputs&) {
            return ServerListPage{standInPage(QStringLiteral("Servers"), QString()), {}, {}};
        };
    }
    if (!pages.costs) {
        pages.costs = [](const CostsInputs&) {
            return CostsPage{standInPage(QStringLiteral("Costs"), QString()), {}};
        };
    }
    return pages;
}

}  // namespace corvane::testing
