#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

#include <memory>

namespace solvanta::test {

// One object made from QML text on an engine of its own that finds the application's module
// ("import Solvanta"). The url names the text in messages and resolves its relative imports.
class InlineQml {
public:
    InlineQml(const QByteArray& qml, const QUrl& url);

    // Null when the text did not compile or the object could not be made; errorString says why.
    QObject* root() const { return m_root.get(); }
    QString errorString() const { return m_component.errorString(); }

private:
    QQmlEngine m_engine;
    QQmlComponent m_component;
    std::unique_ptr<QObject> m_root;
};

} // namespace solvanta::test
