/*
 * Filters servers by a typed query. The query is folded and split into words once, each server's
 * fields are joined into one folded text, and a server stays when that text contains every word.
 * Both sides go through the same folding, since the substring test compares characters exactly.
 */
#include "corvane/kit/ServerMatch.h"

namespace corvane {

namespace {

// Canonically equivalent texts compare equal once both are composed the same way.
QString folded(const QString& text) {
    return text.toLower().normalized(QString::NormalizationForm_C);
}

}  // namespace

QStringList ServerMatch::words(const QString& query) {
    // A query of blanks alone gives an empty list, which later matches every server.
    return folded(query).split(u' ', Qt::SkipEmptyParts);
}

QString ServerMatch::searchText(const fernhold::Server& server, const QString& projectName,
                                ServerEnvironment environment) {
    QString environmentName;
    if (environment != ServerEnvironment::none) {
        environmentName = QString::fromUtf8(name(environment));
    }
    QStringList texts = {
        QString::fromStdString(server.name),
        QString::fromStdString(server.serverType.name),
        QString::fromStdString(server.location.name),
        QString::fromStdString(server.location.city),
        projectName,
        environmentName,
    };
    // Words hold no blank, so the joining blank stops a word from matching across two fields. With
    // name "Web-1" and project "Shop", the query "SHOP web" matches in either order, while "1shop"
    // does not.
    return folded(texts.join(u' '));
}

bool ServerMatch::matches(const fernhold::Server& server, const QString& projectName,
                          std::optional<ServerEnvironment> choice, const QStringList& words) {
    if (words.isEmpty()) {
        return true;
    }
    QString text = searchText(server, projectName, shownEnvironment(server.labels, choice));
    for (const QString& word : words) {
        if (!text.contains(word)) {
            return false;
        }
    }
    return true;
}

std::vector<fernhold::Server> ServerMatch::matches(const std::vector<fernhold::Server>& servers,
                                                   const QString& projectName,
                                                   const EnvironmentChoice& choice,
                                                   const QString& query) {
    QStringList wanted = words(query);
    std::vector<fernhold::Server> out;
    for (const fernhold::Server& server : servers) {
        // An empty `choice` function counts as no stored choice; calling it would throw.
        std::optional<ServerEnvironment> chosen =
            choice ? choice(server.id) : std::optional<ServerEnvironment>();
        if (matches(server, projectName, chosen, wanted)) {
            out.push_back(server);
        }
    }
    return out;
}

}  // namespace corvane
