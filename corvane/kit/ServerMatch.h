#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "corvane/core/ServerEnvironment.h"
#include "fernhold/models/Server.h"

namespace corvane {

/// The type-ahead search of the server list and the panel. A server's search text is its name, its
/// type's name, its location's name and city, its project's name and its environment's name, joined
/// by blanks and lower-cased; a query keeps the servers whose text contains every blank-separated
/// word of it. Nothing else takes part: not the server's number, its addresses, its status or its
/// labels as such (labels count only through the environment they name).
class ServerMatch {
public:
    /// The user's stored environment choice for a server number; absent means automatic.
    using EnvironmentChoice = std::function<std::optional<ServerEnvironment>(std::int64_t)>;

    /// The query lower-cased and split at blanks (U+0020) only; empty pieces dropped.
    static QStringList words(const QString& query);
    /// The lower-cased search text of a server.
    static QString searchText(const fernhold::Server& server, const QString& projectName,
                              ServerEnvironment environment);
    /// True when every word occurs in the server's search text; true for no words.
    static bool matches(const fernhold::Server& server, const QString& projectName,
                        std::optional<ServerEnvironment> choice, const QStringList& words);
    /// The servers of one project that match the query, in their given order.
    static std::vector<fernhold::Server> matches(const std::vector<fernhold::Server>& servers,
                                                 const QString& projectName,
                                                 const EnvironmentChoice& choice,
                                                 const QString& query);
};

}  // namespace corvane
