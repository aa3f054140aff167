#pragma once

// A view's parts as a test finds them: by object name, at any depth under the view.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::testing {

/// The child of `root` of type T named `path`; null, with a failed expectation, when there is
/// none. A path of names joined by "/" is followed one name at a time ("cpuBlock/chartValue": the
/// part "chartValue" under the part "cpuBlock").
template <class T = QWidget>
T* part(const QObject& root, const char* path) {
    const QStringList names = QString::fromLatin1(path).split(QLatin1Char('/'));
    const QObject* under = &root;
    for (qsizetype i = 0; under != nullptr && i + 1 < names.size(); ++i) {
        under = under->findChild<QObject*>(names.at(i));
    }
    T* found = under != nullptr ? under->findChild<T*>(names.last()) : nullptr;
    EXPECT_NE(found, nullptr) << "no part at " << path;
    return found;
}

}  // namespace corvane::testing
