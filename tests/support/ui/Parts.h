#pragma once

// A view's parts as a test finds them: by the object name the view gives them, at any depth
// under the view, the way a user's tools find them.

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
T* part(const QObject& root, const QString& path) {
    const QStringList names = path.split(QLatin1Char('/'));
    const QObject* under = &root;
    for (qsizetype i = 0; under != nullptr && i + 1 < names.size(); ++i) {
        under = under->findChild<QObject*>(names.at(i));
    }
    T* found = under != nullptr ? under->findChild<T*>(names.last()) : nullptr;
    EXPECT_NE(found, nullptr) << "no part at " << path.toStdString();
    return found;
}

template <class T = QWidget>
T* part(const QObject& root, const char* path) {
    return part<T>(root, QString::fromLatin1(path));
}

/// The first descendant of `root` with the object name, when it is a T; null otherwise, for a
/// test that expects a part to be absent.
template <class T>
T* findPart(const QObject& root, const char* name) {
    return dynamic_cast<T*>(root.findChild<QObject*>(QString::fromLatin1(name)));
}

/// The first descendant of `root` with the object name that is not hidden; null when there is
/// none. (Views hide a part they drop at once and delete it later.)
template <class T = QWidget>
T* shownNamed(const QObject& root, const QString& name) {
    for (T* found : root.findChildren<T*>(name)) {
        if (!found->isHidden()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace corvane::testing
