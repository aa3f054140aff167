#pragma once

// The answers of the token test that both token sheets must show: provider answers to the read
// and to the write probe, and what the user sees for each.

#include <QImage>
#include <QLabel>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fernhold/client/HTTPTransport.h"
#include "fernhold/client/TokenAccess.h"
#include "support/FakeTransport.h"
#include "support/ui/AppearanceGrabs.h"
#include "support/ui/Settle.h"

namespace corvane::testing {

/// A token that must never show in a message.
inline const std::string sheetToken = "hcloud-7Qm2xV9pL4sT8wZ1bN6cR3dF5gH0jK";

inline std::string sheetError(const std::string& code) {
    return R"({"error":{"code":")" + code + R"(","message":"Provider text"}})";
}

inline fernhold::testing::FakeTransport::Reply sheetReply(int status, const std::string& code) {
    return {status, sheetError(code), {}, nullptr};
}

inline fernhold::testing::FakeTransport::Reply sheetServerList() {
    return {200,
            R"({"servers":[],"meta":{"pagination":{"page":1,"per_page":50,"next_page":null}}})",
            {},
            nullptr};
}

struct TokenSheetCase {
    const char* name;
    fernhold::testing::FakeTransport::Reply read;
    /// The answer to the write probe; none when the read step already decides.
    std::optional<fernhold::testing::FakeTransport::Reply> probe;
    /// The message shown, or none when the token is accepted.
    std::optional<std::string> message;
    /// The access an accepted token gets.
    std::optional<fernhold::TokenAccess> access;
};

inline std::vector<TokenSheetCase> tokenSheetCases() {
    using fernhold::TokenAccess;
    const std::string rejected =
        "Hetzner did not accept this token. Check that you copied all of it.";
    return {
        {"read 401", sheetReply(401, "unauthorized"), std::nullopt, rejected, std::nullopt},
        {"read 500", sheetReply(500, "server_error"), std::nullopt,
         "Could not check this token's permissions (HTTP 500, server_error). It was not saved.",
         std::nullopt},
        {"read 429", sheetReply(429, "rate_limit_exceeded"), std::nullopt,
         "Could not reach Hetzner: rate limit reached, try again in a minute. The token was not "
         "saved.",
         std::nullopt},
        {"no network",
         {0,
          "",
          {},
          [] {
              throw fernhold::TransportError(fernhold::TransportError::Kind::cannotConnect,
                                             "no route to host");
          }},
         std::nullopt,
         "Could not reach Hetzner: no route to host. The token was not saved.",
         std::nullopt},
        {"probe 404 not_found", sheetServerList(), sheetReply(404, "not_found"), std::nullopt,
         TokenAccess::readWrite},
        {"probe 403 token_readonly", sheetServerList(), sheetReply(403, "token_readonly"),
         std::nullopt, TokenAccess::readOnly},
        {"probe 403 forbidden", sheetServerList(), sheetReply(403, "forbidden"), std::nullopt,
         TokenAccess::readOnly},
        {"probe 401", sheetServerList(), sheetReply(401, "unauthorized"), rejected, std::nullopt},
        {"probe 500", sheetServerList(), sheetReply(500, "server_error"),
         "Could not check this token's permissions (HTTP 500, server_error). It was not saved.",
         std::nullopt},
    };
}

/// The message a token sheet shows, as the user reads it: its message line's text while the line
/// shows; none while it is hidden.
inline std::optional<QString> sheetMessage(const QWidget& sheet) {
    const auto* label = sheet.findChild<QLabel*>(QStringLiteral("messageLabel"));
    if (label == nullptr || label->isHidden()) {
        return std::nullopt;
    }
    return label->text();
}

/// What is wrong with the layout of a shown view: a visible widget lower than its content needs
/// (its lines would run into the next one), sticking out of its parent, or overlapping a visible
/// sibling. Empty when every widget has its own room.
inline std::vector<std::string> crampedWidgets(const QWidget* root) {
    std::vector<std::string> out;
    auto name = [](const QWidget* w) {
        const QString named = w->objectName();
        const QString text = w->property("text").toString().left(24);
        return std::string(w->metaObject()->className()) + " " + named.toStdString() + " '" +
               text.toStdString() + "'";
    };
    std::vector<const QWidget*> children;
    for (const QObject* object : root->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        if (child != nullptr && !child->isWindow() && child->isVisibleTo(root)) {
            children.push_back(child);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        const int needed = child->hasHeightForWidth() ? child->heightForWidth(child->width())
                                                      : child->minimumSizeHint().height();
        if (child->height() < needed) {
            out.push_back(name(child) + " is " + std::to_string(child->height()) + " high, needs " +
                          std::to_string(needed));
        }
        if (!root->rect().contains(child->geometry())) {
            out.push_back(name(child) + " sticks out of " + name(root));
        }
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            if (child->geometry().intersects(children[j]->geometry())) {
                out.push_back(name(child) + " overlaps " + name(children[j]));
            }
        }
        const std::vector<std::string> inner = crampedWidgets(child);
        out.insert(out.end(), inner.begin(), inner.end());
    }
    return out;
}

/// Runs `body` once for each way a keyring fails to keep a token: refusing the save, then locked.
/// Before each, sets `secrets` so and puts in `transport` a new transport that answers as for a
/// read-and-write token (the server list, then a write probe that finds nothing). Stops after a
/// fatal failure in `body`.
template <class Secrets, class Body>
void forEachKeyringFailure(Secrets& secrets,
                           std::shared_ptr<fernhold::testing::FakeTransport>& transport,
                           Body body) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "refusing");
        secrets.unavailable = locked;
        secrets.failSaves = !locked;
        transport = std::make_shared<fernhold::testing::FakeTransport>();
        transport->enqueue(sheetServerList());
        transport->enqueue(sheetReply(404, "not_found"));
        body();
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

/// Grabs a sheet fitted to `width` in light and in dark, keeps the pictures as `name` (for a look,
/// CORVANE_GRAB_DIR) and expects the sheet's background to follow the appearance: a light corner
/// in light, a dark one in dark.
inline void expectSheetFollowsAppearance(QWidget& sheet, int width, const QString& name) {
    sheet.setAutoFillBackground(true);
    std::vector<QImage> grabs;
    inLightAndDark([&](Appearance appearance) {
        ASSERT_TRUE(fitToWidth(sheet, width));
        grabs.push_back(sheet.grab().toImage());
        EXPECT_EQ(grabs.back().width(), width);
        keepGrab(grabs.back(), name, appearance);
    });
    ASSERT_EQ(grabs.size(), 2u);
    const QPoint corner(2, 2);
    EXPECT_GT(grabs[0].pixelColor(corner).lightness(), 128);
    EXPECT_LT(grabs[1].pixelColor(corner).lightness(), 128);
}

}  // namespace corvane::testing
