#include "corvane/platform/DefaultsStore.h"

#include "corvane/platform/AtomicFile.h"

#include "fernhold/support/JsonReader.h"
#include "fernhold/support/Parsing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

namespace {

/// A file name beside `path` that names no file yet: `stem` + ".unreadable-<UTC time>" +
/// `suffix`, with a counter when that name is taken.
QString freeNameBeside(const QString& path, const QString& stem, const QString& suffix) {
    const QDir folder = QFileInfo(path).dir();
    const QString time =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QString name = stem + QStringLiteral(".unreadable-") + time + suffix;
    for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n) {
        name = stem + QStringLiteral(".unreadable-") + time + QLatin1Char('-') +
               QString::number(n) + suffix;
    }
    return folder.filePath(name);
}

/// The text with every number that no double can hold (1e400, say) written as null, so that the
/// one value that holds it is unreadable instead of the whole file. Strings are skipped whole;
/// anything else is left for the parser to judge.
std::string withHugeNumbersAsNull(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') {
                    ++i;
                }
            }
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-')) {
            ++end;
        }
        // Too small a number reads as zero; only one beyond the largest double is refused.
        if (auto value = fernhold::parseDouble(text.substr(i, end - i));
            value && std::isinf(*value)) {
            out.append(text.substr(copied, i - copied));
            out.append("null");
            copied = end;
        }
        i = end;
    }
    out.append(text.substr(copied));
    return out;
}

/// The text with the values that would make the whole file unreadable made harmless: a byte
/// that is not UTF-8 (a name saved by an editor in another encoding) becomes U+FFFD, a number
/// beyond a double becomes null. None when there is nothing to mend.
std::optional<std::string> mendedSettingsText(const QByteArray& bytes) {
    const QByteArray utf8 = QString::fromUtf8(bytes).toUtf8();
    std::string mended = withHugeNumbersAsNull(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (mended.size() == static_cast<std::size_t>(bytes.size()) &&
        std::equal(mended.begin(), mended.end(), bytes.constData())) {
        return std::nullopt;
    }
    return mended;
}

std::string serialised(const nlohmann::ordered_json& document) {
    // Texts that are not valid UTF-8 are written with replacement characters instead of failing
    // the whole write.
    return document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

JsonFileDefaults::JsonFileDefaults(QString path) : path_(std::move(path)) {
    load();
}

QString JsonFileDefaults::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("defaults.json"));
}

void JsonFileDefaults::load() {
    // A copy left by a write that was cut off is never read: it goes.
    removeStaleTemporaries(path_);
    QFile file(path_);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot read the settings file %s: %s", qPrintable(path_),
                 qPrintable(file.errorString()));
        keepAsideBeforeWrite_ = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    auto parsed = fernhold::JsonReader::parseValue(text);
    if (!parsed) {
        // One bad value costs only that value, not every project. The file as it is still goes
        // aside before the first change rewrites it.
        if (auto mended = mendedSettingsText(bytes)) {
            parsed = fernhold::JsonReader::parseValue(*mended);
            if (parsed && parsed->is_object()) {
                qWarning(
                    "The settings file %s holds numbers out of range or text that is not UTF-8; "
                    "those values are read as null or with replacement characters",
                    qPrintable(path_));
                keepAsideBeforeWrite_ = true;
            }
        }
    }
    if (!parsed || !parsed->is_object()) {
        qWarning(
            "The settings file %s is not a JSON object; it is kept aside before the next "
            "change",
            qPrintable(path_));
        keepAsideBeforeWrite_ = true;
        return;
    }
    root_ = std::move(*parsed);
}

std::optional<nlohmann::ordered_json> JsonFileDefaults::value(const std::string& key) const {
    auto it = root_.find(key);
    if (it == root_.end()) {
        return std::nullopt;
    }
    return *it;
}

void JsonFileDefaults::setValue(const std::string& key, nlohmann::ordered_json document) {
    // Compared as written, so that 1 and 1.0 (equal as JSON values) still count as a change.
    if (auto stored = root_.find(key);
        saved_ && stored != root_.end() && serialised(*stored) == serialised(document)) {
        // The file already holds this document: nothing to replace.
        return;
    }
    root_[key] = std::move(document);
    writeThrough();
}

void JsonFileDefaults::remove(const std::string& key) {
    if (root_.erase(key) == 0) {
        return;
    }
    writeThrough();
}

bool JsonFileDefaults::preserve(const std::string& key, const nlohmann::ordered_json& document) {
    const QString base = QFileInfo(path_).completeBaseName() + QLatin1Char('.') +
                         QString::fromStdString(key).remove(QLatin1Char('/'));
    const QString target = freeNameBeside(path_, base, QStringLiteral(".json"));
    const std::string text = serialised(document);
    if (!writeFileAtomically(target, QByteArray::fromStdString(text))) {
        qWarning("Cannot keep a copy of the unreadable \"%s\" at %s", key.c_str(),
                 qPrintable(target));
        return false;
    }
    return true;
}

void JsonFileDefaults::writeThrough() {
    if (keepAsideBeforeWrite_) {
        const QString target = freeNameBeside(path_, QFileInfo(path_).fileName(), QString());
        if (!QFile::copy(path_, target)) {
            // Replacing the file now would lose it: keep the values in memory only.
            qWarning("Cannot copy the unreadable settings file %s aside; changes are not saved",
                     qPrintable(path_));
            saved_ = false;
            return;
        }
        keepAsideBeforeWrite_ = false;
    }
    const std::string text = serialised(root_);
    saved_ = writeFileAtomically(path_, QByteArray::fromStdString(text));
    if (!saved_) {
        qWarning("Cannot write the settings file %s", qPrintable(path_));
    }
}

}  // namespace corvane
