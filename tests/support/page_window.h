#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace solvanta::test {

// One page of the application in a window of its own, for tests that click and type on it. The
// QML text's root must be a Window; items are found by their objectName.
class PageWindow {
public:
    PageWindow();
    ~PageWindow();

    // Creates the window from `qml` with the given initial properties and waits until it is
    // exposed; false (with a warning) when it could not be made.
    bool open(const QByteArray& qml, const QVariantMap& properties = {});
    void close();

    QQuickWindow* window() const { return m_window.get(); }
    // The view model of the window's page: the window's "page" property and its "viewModel".
    template <typename T> T* viewModel() const {
        QObject* page = m_window ? m_window->property("page").value<QObject*>() : nullptr;
        return page ? page->property("viewModel").value<T*>() : nullptr;
    }
    // Every item of the scene, popups included, depth first.
    QList<QQuickItem*> items() const;
    // The first visible item with that name, or null.
    QQuickItem* find(const QString& name) const;
    QList<QQuickItem*> findAll(const QString& namePrefix) const;

    void click(QQuickItem* item, QPointF at = QPointF(-1, -1));
    // Clicks the field unless it has the focus, then types the text (Latin-1) key by key.
    void type(QQuickItem* field, const QString& text);

private:
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace solvanta::test
