#pragma once

// Finding a view's parts the way a user's tools do: by the object name the view gives them.

#include <QObject>
#include <QString>

namespace corvane::testing {

/// The first descendant of `parent` with the object name, when it is a T; null otherwise.
template <class T>
T* child(const QObject& parent, const char* name) {
    return dynamic_cast<T*>(parent.findChild<QObject*>(QString::fromLatin1(name)));
}

}  // namespace corvane::testing
