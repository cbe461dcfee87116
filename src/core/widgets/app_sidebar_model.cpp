/*
 * Turns the route table into sidebar entries, matches the current path against them and carries
 * out the choice of an entry. The entry list and the selection are worked out from the table on
 * each call; only the path, the on-screen flag and the clock texts are stored. A path change also
 * refreshes the clock. Choosing an entry runs as a coroutine that may outlive the sidebar, so it
 * reports its outcome by signal.
 */
#include "core/widgets/app_sidebar_model.h"

#include "app/app_router.h"
#include "core/widgets/playback_stop.h"

#include <QPointer>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

namespace solvanta {

namespace {

// The entries in table order: the routes that name a sidebar entry.
QList<const RouteRecord*> navigationRoutes() {
    QList<const RouteRecord*> out;
    for (const RouteRecord& r : routes::table()) {
        if (r.sidebar.label) {
            out << &r;
        }
    }
    return out;
}

// Both parameters are held by value because the coroutine suspends: a reference to the caller's
// path could dangle by the time it resumes.
QCoro::Task<void> activateEntry(QPointer<AppSidebarModel> self, QString path) {
    co_await stopActivePlayback();
    // The sidebar may have been destroyed or taken off screen during the wait; only a surviving
    // one can still report false.
    if (!self || !self->onScreen()) {
        if (self) {
            emit self->activationFinished(path, false);
        }
        co_return;
    }
    emit self->closeMenuRequested();
    AppRouter::instance().go(path);
    // Closing the menu or navigating can destroy the sidebar, hence the second check.
    if (self) {
        emit self->activationFinished(path, true);
    }
}

} // namespace

AppSidebarModel::AppSidebarModel(QObject* parent)
    : QObject(parent) {
    rebuild();
}

QVariantList AppSidebarModel::entries() {
    QVariantList out;
    for (const RouteRecord* r : navigationRoutes()) {
        const QString label = QString::fromLatin1(r->sidebar.label);
        out << QVariantMap{
            {QStringLiteral("label"), label},
            {QStringLiteral("path"), QString::fromLatin1(r->pattern)},
            {QStringLiteral("icon"), QString::fromLatin1(r->sidebar.icon)},
            {QStringLiteral("identity"), QStringLiteral("nav-") + label},
        };
    }
    return out;
}

bool AppSidebarModel::isSelected(const QString& entryPath, const QString& currentPath) {
    // Every absolute path begins with "/", so the prefix test below would select this entry on all
    // pages.
    if (entryPath == QLatin1String("/")) {
        return currentPath == QLatin1String("/");
    }
    return currentPath.startsWith(entryPath);
}

QString AppSidebarModel::clockTime(const QDateTime& at) {
    return at.toString(QStringLiteral("HH:mm"));
}

QString AppSidebarModel::clockDate(const QDateTime& at) {
    return at.toString(QStringLiteral("dd.MM.yyyy"));
}

void AppSidebarModel::setCurrentPath(const QString& path) {
    if (path == m_currentPath) {
        return;
    }
    m_currentPath = path;
    emit currentPathChanged();
    rebuild();
}

QString AppSidebarModel::selectedPath() const {
    // The first match in table order wins; without a match the result is an empty string.
    for (const RouteRecord* r : navigationRoutes()) {
        const QString p = QString::fromLatin1(r->pattern);
        if (isSelected(p, m_currentPath)) {
            return p;
        }
    }
    return {};
}

void AppSidebarModel::setOnScreen(bool onScreen) {
    if (onScreen == m_onScreen) {
        return;
    }
    m_onScreen = onScreen;
    emit onScreenChanged();
}

void AppSidebarModel::rebuild() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString t = clockTime(now);
    const QString d = clockDate(now);
    // Both texts start empty, so the constructor's call always fills them; later calls within the
    // same minute emit nothing.
    if (t == m_time && d == m_date) {
        return;
    }
    m_time = t;
    m_date = d;
    emit clockChanged();
}

void AppSidebarModel::activate(const QString& path) {
    // Runs on by itself; it catches nothing because none of its steps throws.
    activateEntry(QPointer<AppSidebarModel>(this), path);
}

} // namespace solvanta
