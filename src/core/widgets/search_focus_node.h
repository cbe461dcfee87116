#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace solvanta {

// The one keyboard-focus target "global-search" of the process, shared by every search field.
// Fields attach themselves while they exist; Ctrl+F gives focus to the newest attached field that
// is on screen, so the search field of the current page receives the typing. Pages without one
// are not affected.
class SearchFocusNode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString name READ name CONSTANT FINAL)

public:
    static SearchFocusNode& instance();
    static SearchFocusNode* create(QQmlEngine*, QJSEngine*);

    QString name() const { return QStringLiteral("global-search"); }

    Q_INVOKABLE void attach(QQuickItem* field);
    Q_INVOKABLE void detach(QQuickItem* field);
    // Moves keyboard focus to the search field on screen; false when there is none.
    Q_INVOKABLE bool requestFocus();

    // The field that would receive focus now, if any.
    QQuickItem* target() const;

private:
    explicit SearchFocusNode(QObject* parent = nullptr);
    QList<QPointer<QQuickItem>> m_fields;
};

} // namespace solvanta
