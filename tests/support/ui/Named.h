#pragma once

// Finding a view's parts the way a test reads them: by object name.

#include <QObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::testing {

/// The descendant of `parent` with the object name; a test failure (and null) when there is none.
template <class T = QWidget>
T* named(const QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) {
        ADD_FAILURE() << "no part named " << name.toStdString();
    }
    return found;
}

/// The first descendant of `parent` with the object name that is not hidden; null when there is
/// none. (Views hide a part they drop at once and delete it later.)
template <class T = QWidget>
T* shownNamed(const QObject& parent, const QString& name) {
    for (T* found : parent.findChildren<T*>(name)) {
        if (!found->isHidden()) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace corvane::testing
