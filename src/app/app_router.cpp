/*
 * Keeps the stack of matched routes and turns it into page descriptions for QML. Locations are
 * matched before the stack is touched, so a refused one leaves no trace and sends no signal. Push,
 * go and pop all change the stack first and then announce it through one shared method, while back
 * requests pass the guard before they become a go or a pop.
 */
#include "app/app_router.h"

#include <QFile>
#include <QQmlEngine>

namespace solvanta {

namespace {

const QString modulePrefix = QStringLiteral("qrc:/Solvanta/");

} // namespace

AppRouter::AppRouter(QObject* parent)
    : QObject(parent) {
    // Dereferenced unchecked, so the route table must always match "/". The getters read the last
    // entry and rely on the stack never being empty.
    m_stack << *routes::match(QStringLiteral("/"));
}

AppRouter& AppRouter::instance() {
    static AppRouter* router = new AppRouter();
    return *router;
}

AppRouter* AppRouter::create(QQmlEngine*, QJSEngine*) {
    AppRouter* router = &instance();
    QQmlEngine::setObjectOwnership(router, QQmlEngine::CppOwnership);
    return router;
}

QVariantMap AppRouter::pageDescription(const RouteMatch& match) {
    const QString file = routes::pageFile(match.route);
    // A page the module lacks is a fault of the route table, reported here and by the page view.
    if (!QFile::exists(QStringLiteral(":/Solvanta/") + file)) {
        // Only logged: the description is still built and returned with the missing page's
        // address.
        qCritical("Route %s names the page %s, which the application module does not hold",
                  qPrintable(routes::routeName(match.route)), qPrintable(file));
    }
    QVariantMap page;
    page.insert(QStringLiteral("url"), modulePrefix + file);
    page.insert(QStringLiteral("properties"), routes::pageProperties(match));
    page.insert(QStringLiteral("location"), match.location);
    page.insert(QStringLiteral("route"), routes::routeName(match.route));
    return page;
}

QVariantList AppRouter::pages() const {
    QVariantList out;
    out.reserve(m_stack.size());
    for (const RouteMatch& m : m_stack) {
        out << pageDescription(m);
    }
    return out;
}

bool AppRouter::tryPush(const QString& location) {
    const auto m = routes::match(location);
    if (!m) {
        return false;
    }
    m_stack << *m;
    changed(Change::Push);
    return true;
}

bool AppRouter::tryGo(const QString& location) {
    const auto m = routes::match(location);
    if (!m) {
        return false;
    }
    m_stack = routes::stackFor(*m);
    changed(Change::Replace);
    return true;
}

void AppRouter::push(const QString& location) {
    tryPush(location);
}

void AppRouter::go(const QString& location) {
    tryGo(location);
}

void AppRouter::pop() {
    if (!canPop()) {
        return;
    }
    m_stack.removeLast();
    changed(Change::Pop);
}

void AppRouter::setBackGuard(QObject* guard) {
    if (guard == m_backGuard) {
        return;
    }
    // Held as a QPointer, which turns null by itself when the guard is destroyed; backGuardChanged
    // is not emitted then.
    m_backGuard = guard;
    emit backGuardChanged();
}

bool AppRouter::back() {
    if (m_backGuard) {
        bool handled = false;
        // The direct call is needed to get the answer back at once. If the guard lacks the method,
        // handled stays false and the normal steps follow.
        QMetaObject::invokeMethod(m_backGuard, "backRequested", Qt::DirectConnection,
                                  Q_RETURN_ARG(bool, handled));
        if (handled) {
            return true;
        }
    }
    // Tested before canPop, so a top-level page goes home even with other pages beneath it. On "/"
    // alone neither branch applies and the result is false.
    if (isTopLevel() && path() != QLatin1String("/")) {
        go(QStringLiteral("/"));
        return true;
    }
    if (canPop()) {
        pop();
        return true;
    }
    return false;
}

void AppRouter::changed(Change change) {
    // The page view hears of the change before bindings on the location properties read again.
    emit stackChanged(change);
    emit locationChanged();
}

} // namespace solvanta
