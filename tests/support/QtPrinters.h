#pragma once

// How GoogleTest prints Qt's strings in a failure: as the text they hold, in quotes, rather than
// the bytes of the object. Given to every test source that uses Qt by the build (a forced include
// of the Qt test support libraries, tests/CMakeLists.txt), so that a comparison prints `Which is:
// "Saved"` wherever it is written. The printers are found by argument-dependent lookup: they stand
// in the namespace of the types they print.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

namespace corvane::testing {

/// `text` in double quotes, with quotes, backslashes and control characters escaped as C++ writes
/// them; other characters, non-ASCII ones included, as UTF-8.
inline void printQuoted(const std::string& text, std::ostream* out) {
    static const char hex[] = "0123456789ABCDEF";
    *out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                *out << "\\\"";
                break;
            case '\\':
                *out << "\\\\";
                break;
            case '\n':
                *out << "\\n";
                break;
            case '\t':
                *out << "\\t";
                break;
            case '\r':
                *out << "\\r";
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    *out << "\\x" << hex[byte >> 4] << hex[byte & 0xf];
                } else {
                    *out << c;
                }
        }
    }
    *out << '"';
}

}  // namespace corvane::testing

QT_BEGIN_NAMESPACE

inline void PrintTo(const QString& text, std::ostream* out) {
    if (text.isNull()) {
        *out << "null QString";
        return;
    }
    corvane::testing::printQuoted(text.toStdString(), out);
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    corvane::testing::printQuoted(bytes.toStdString(), out);
}

inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        *out << (i == 0 ? " " : ", ");
        PrintTo(texts.at(i), out);
    }
    *out << (texts.isEmpty() ? "}" : " }");
}

QT_END_NAMESPACE
