#pragma once
// Widgets keep their form names as object names; lower layers reach a window's widgets by name
// instead of linking against the window class. A missing widget is a programming error.
#include <QObject>
#include <QString>
#include <stdexcept>

namespace quor {

template <typename T>
T* requireChild(const QObject& root, const QString& name) {
    T* child = root.findChild<T*>(name);
    if (child == nullptr)
        throw std::logic_error("missing widget " + name.toStdString() + " in " +
                               root.objectName().toStdString());
    return child;
}

} // namespace quor
