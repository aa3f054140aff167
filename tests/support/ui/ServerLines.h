#pragma once

// The server sections of a project's page as a test finds them: each server's line is the row
// "server<id>", and a line the section dropped is hidden at once and deleted later.

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "corvane/settings/RuleEditor.h"
#include "corvane/settings/SettingsForm.h"
#include "support/ui/Parts.h"

namespace corvane::testing {

/// The server's line in the section; null when the section shows none for it.
inline QWidget* serverLine(const QObject& section, std::int64_t server) {
    return shownNamed(section, QStringLiteral("server%1").arg(server));
}

/// The part of the server's line with the object name; null when there is no such line.
template <class T>
T* inServerLine(const QObject& section, std::int64_t server, const char* name) {
    QWidget* line = serverLine(section, server);
    return line != nullptr ? line->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

/// The servers' numbers in the order of their lines.
inline std::vector<std::int64_t> serverOrder(const FormSection& section) {
    static const QRegularExpression lineName(QStringLiteral("^server(\\d+)$"));
    std::vector<std::int64_t> out;
    for (const QWidget* row : section.rows()) {
        const QRegularExpressionMatch match = lineName.match(row->objectName());
        if (match.hasMatch()) {
            out.push_back(match.captured(1).toLongLong());
        }
    }
    return out;
}

/// The editors of a server's own alert rules in order; empty unless its mode is custom.
inline std::vector<RuleEditor*> serverEditors(const QObject& section, std::int64_t server) {
    const QWidget* box = shownNamed(section, QStringLiteral("serverRules%1").arg(server));
    std::vector<RuleEditor*> out;
    if (box == nullptr) {
        return out;
    }
    for (RuleEditor* editor : box->findChildren<RuleEditor*>()) {
        if (!editor->isHidden()) {
            out.push_back(editor);
        }
    }
    return out;
}

}  // namespace corvane::testing
