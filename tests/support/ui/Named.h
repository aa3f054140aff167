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

}  // namespace corvane::testing
