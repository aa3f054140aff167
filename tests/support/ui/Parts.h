#pragma once

// A view's parts as a test finds them: by object name, at any depth under the view.

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::testing {

/// The child of `root` of type T named `name`; null, with a failed expectation, when there is
/// none.
template <class T = QWidget>
T* part(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no part named " << name;
    return found;
}

}  // namespace corvane::testing
