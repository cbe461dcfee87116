/*
 * Builds a window from QML text, then finds items by walking its scene and sends them mouse and
 * key events. Searches go through the same walk, and input needs a window that is open.
 */
#include "support/page_window.h"

#include <QQmlComponent>
#include <QTest>

namespace solvanta::test {

PageWindow::PageWindow() {
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

PageWindow::~PageWindow() = default;

bool PageWindow::open(const QByteArray& qml, const QVariantMap& properties) {
    // The old window goes first, so after a failed load there is none, not a stale one.
    m_window.reset();
    QQmlComponent component(&m_engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/page_test/Window.qml")));
    if (component.isError()) {
        qWarning() << component.errors();
        return false;
    }
    QObject* root = component.createWithInitialProperties(properties);
    if (!root) {
        qWarning() << component.errors();
        return false;
    }
    m_window.reset(qobject_cast<QQuickWindow*>(root));
    if (!m_window) {
        // The cast gave null, so the window pointer never took ownership and the object must be
        // deleted here.
        delete root;
        return false;
    }
    return QTest::qWaitForWindowExposed(m_window.get());
}

void PageWindow::close() {
    m_window.reset();
}

QList<QQuickItem*> PageWindow::items() const {
    QList<QQuickItem*> out;
    if (!m_window) {
        return out;
    }
    QList<QQuickItem*> todo{m_window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        out << item;
        // Children go in front of the waiting items, which makes the walk depth first. With A
        // holding B and C, and B holding D, the list runs [A], [B, C], [D, C], [C] and the result
        // is A, B, D, C.
        todo = item->childItems() + todo;
    }
    return out;
}

QQuickItem* PageWindow::find(const QString& name) const {
    for (QQuickItem* item : items()) {
        if (item->objectName() == name && item->isVisible()) {
            return item;
        }
    }
    return nullptr;
}

QList<QQuickItem*> PageWindow::findAll(const QString& namePrefix) const {
    QList<QQuickItem*> out;
    for (QQuickItem* item : items()) {
        if (item->objectName().startsWith(namePrefix) && item->isVisible()) {
            out << item;
        }
    }
    return out;
}

void PageWindow::click(QQuickItem* item, QPointF at) {
    // A negative x, as in the default argument, selects the centre: an 80 by 20 item is clicked at
    // (40, 10).
    if (at.x() < 0) {
        at = QPointF(item->width() / 2, item->height() / 2);
    }
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
}

void PageWindow::type(QQuickItem* field, const QString& text) {
    if (!field->hasActiveFocus()) {
        click(field);
    }
    for (const QChar c : text) {
        QTest::keyClick(m_window.get(), c.toLatin1());
    }
}

} // namespace solvanta::test
