/*
 * Walks the item tree level by level and records scene positions by objectName. When several
 * visible items share a name, the one reached last replaces the others.
 */
#include "support/item_places.h"

#include <QList>

namespace solvanta::test {

QMap<QString, QPointF> visibleNamedItemPlaces(QQuickItem* root) {
    QMap<QString, QPointF> out;
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (!item || !item->isVisible()) {
            continue;
        }
        if (!item->objectName().isEmpty()) {
            out.insert(item->objectName(), item->mapToScene(QPointF(0, 0)));
        }
        todo << item->childItems();
    }
    return out;
}

} // namespace solvanta::test
