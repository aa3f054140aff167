/*
 * Registers the application to start at login by keeping a desktop file at a given path, and reads
 * that file back to tell whether the entry is in force. The file holds the whole state: setEnabled
 * writes or removes it, and isEnabled parses it afresh on each call, so changes made to it from
 * outside are seen. The executable's path passes through two layers of escaping on its way into
 * the Exec line.
 */
#include "corvane/platform/LoginItem.h"

#include "corvane/platform/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace corvane {

AutostartLoginItem::AutostartLoginItem(QString desktopFile, QString executable)
    : path_(std::move(desktopFile)), executable_(std::move(executable)) {}

QString AutostartLoginItem::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart/corvane.desktop"));
}

QString AutostartLoginItem::defaultExecutable() {
    return QCoreApplication::applicationFilePath();
}

QString AutostartLoginItem::quotedExecArgument(const QString& argument) {
    // Inside double quotes the Exec key reserves '"', '`', '$' and '\', each written after a
    // backslash; '%' starts a field code and is written twice.
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += QLatin1Char('"');
    for (QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += QLatin1Char('\\');
            quoted += c;
        } else if (c == u'%') {
            quoted += QStringLiteral("%%");
        } else {
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    // The key's value is then a string value of the file, whose own escapes apply on top.
    QString value;
    value.reserve(quoted.size());
    // This pass must come second, since a reader undoes the string escapes first and the quoting
    // after. For example, /opt/a$b is "/opt/a\$b" after the first pass and "/opt/a\\$b" after this
    // one; a backslash in the path ends up as four.
    for (QChar c : quoted) {
        if (c == u'\\') {
            value += QStringLiteral("\\\\");
        } else if (c == u'\n') {
            value += QStringLiteral("\\n");
        } else if (c == u'\t') {
            value += QStringLiteral("\\t");
        } else if (c == u'\r') {
            value += QStringLiteral("\\r");
        } else {
            value += c;
        }
    }
    return value;
}

QByteArray AutostartLoginItem::desktopEntry(const QString& executable) {
    QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Corvane\n");
    text += QStringLiteral("Exec=") + quotedExecArgument(executable) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nX-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartLoginItem::isEnabled() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    // A desktop environment switches an entry off by marking it hidden or not enabled.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            // Keys count only inside this group, so the same key under another header changes
            // nothing.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) {
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) {
            continue;
        }
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // The match is exact and case-sensitive. An entry with neither key counts as enabled, as
        // does an empty file.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    return true;
}

bool AutostartLoginItem::setEnabled(bool enabled) {
    // A file that is already gone counts as success, so disabling twice does no harm.
    if (!enabled) {
        return !QFileInfo::exists(path_) || QFile::remove(path_);
    }
    // Checked only when enabling, so an entry can still be removed when the executable is unknown.
    if (executable_.isEmpty()) {
        return false;
    }
    return writeFileAtomically(path_, desktopEntry(executable_));
}

}  // namespace corvane
