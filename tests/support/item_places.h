#pragma once

#include <QMap>
#include <QPointF>
#include <QQuickItem>
#include <QString>

namespace solvanta::test {

// The scene place of every visible item with an objectName under `root` (itself included), for
// comparing one layout with another. Items under a hidden item are left out.
QMap<QString, QPointF> visibleNamedItemPlaces(QQuickItem* root);

} // namespace solvanta::test
