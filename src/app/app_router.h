#pragma once

#include "app/route_table.h"
#include "core/navigation/navigator.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace solvanta {

// The one router of the process (start location "/"). It owns the page stack; the shell's page
// view mirrors it through `stackChanged`, so QML never decides where the application is.
//
// A page of the stack is described to QML as a map: "url" (the page file), "properties" (path
// parameters and fixed values the page declares as required properties: movieId, seriesId with
// season (undefined when absent), playlistId, titleKey and contentType), "location" and "route"
// (the route's name).
class AppRouter : public QObject, public Navigator {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(QString route READ routeName NOTIFY locationChanged)
    Q_PROPERTY(int depth READ depth NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    Q_PROPERTY(bool topLevel READ isTopLevel NOTIFY locationChanged)
    Q_PROPERTY(bool primaryPage READ isPrimaryPage NOTIFY locationChanged)
    Q_PROPERTY(QVariantList pages READ pages NOTIFY locationChanged)
    // A page that must handle back requests itself (the player, until it has closed): an object
    // with `bool backRequested()`; when it answers true, back() does nothing more.
    Q_PROPERTY(QObject* backGuard READ backGuard WRITE setBackGuard NOTIFY backGuardChanged)

public:
    enum class Change { Push, Pop, Replace };
    Q_ENUM(Change)

    static AppRouter& instance();
    static AppRouter* create(QQmlEngine*, QJSEngine*);

    QString location() const { return m_stack.last().location; }
    QString path() const { return m_stack.last().path; }
    QString routeName() const { return routes::routeName(m_stack.last().route); }
    RouteMatch current() const { return m_stack.last(); }
    const QList<RouteMatch>& stack() const { return m_stack; }
    int depth() const { return static_cast<int>(m_stack.size()); }
    bool isTopLevel() const { return routes::isTopLevel(path()); }
    bool isPrimaryPage() const { return routes::isPrimary(path()); }
    QVariantList pages() const;

    // Navigator. A location that names no page is refused: the stack stays as it is.
    Q_INVOKABLE void push(const QString& location) override;
    Q_INVOKABLE void pop() override;
    Q_INVOKABLE void go(const QString& location) override;
    bool canPop() const override { return m_stack.size() > 1; }

    // The same with the answer whether the location was taken.
    bool tryPush(const QString& location);
    bool tryGo(const QString& location);

    // The platform's back request. On a top-level page other than "/" it goes home; elsewhere it
    // pops. Returns false when nothing was done, so the platform may handle it in its own way.
    Q_INVOKABLE bool back();

    QObject* backGuard() const { return m_backGuard; }
    void setBackGuard(QObject* guard);

    // The description of one page as the shell's page view takes it.
    static QVariantMap pageDescription(const RouteMatch& match);

signals:
    void locationChanged();
    void backGuardChanged();
    // Emitted after the stack has changed; the page view applies the same change.
    void stackChanged(solvanta::AppRouter::Change change);

private:
    explicit AppRouter(QObject* parent = nullptr);
    void changed(Change change);

    QList<RouteMatch> m_stack;
    QPointer<QObject> m_backGuard;
};

} // namespace solvanta
