/*
 * Opens the program's window from a QML harness and works it as a user would, by route, mouse and
 * keyboard. Playlists and catalog are written through the program's own stores, open() then
 * creates the window, and goTo() moves the shared router and waits for the page. Items are found
 * by objectName. Without a window the finders return nothing, while clicking, scrolling and typing
 * need one to be open.
 */
#include "support/app_window_bed.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_store.h"
#include "support/await_task.h"
#include "support/test_sealing.h"

#include <QQmlComponent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace solvanta::test {

namespace {

// Opacity is not handed down to an item's own value: one with opacity 1 inside a parent with 0
// cannot be seen, so all ancestors are asked. Position plays no part, and an item scrolled out of
// view still counts as shown.
bool shownOnScreen(const QQuickItem* item) {
    for (const QQuickItem* i = item; i; i = i->parentItem()) {
        if (!i->isVisible() || i->opacity() <= 0) {
            return false;
        }
    }
    return true;
}

} // namespace

AppWindowBed::AppWindowBed() {
    installKeyFileSealingAt(m_dir.root() + QStringLiteral("/key"));
    AppTheme::install();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

// Drops the window while the engine that created its items still exists, whatever the order of the
// members.
AppWindowBed::~AppWindowBed() {
    close();
}

void AppWindowBed::savePlaylists(const QList<Playlist>& playlists) {
    awaitTask(PlaylistStore::save(playlists));
}

// The cache key is made from the enabled playlists alone: with one enabled and one disabled, only
// the first goes into it.
void AppWindowBed::saveCatalog(const QList<Playlist>& playlists, const QList<IptvEntry>& entries) {
    QList<Playlist> enabled;
    for (const Playlist& p : playlists) {
        if (p.enabled()) {
            enabled << p;
        }
    }
    awaitTask(CatalogStore::save(entries, CatalogController::cacheKey(enabled)));
}

bool AppWindowBed::waitForCatalog(qsizetype entryCount) {
    CatalogController* catalog = AppContext::instance().catalog();
    // The count may already be right while loading still goes on, so both are asked for. After ten
    // seconds the answer is false.
    return QTest::qWaitFor([&] { return catalog->entryCount() == entryCount && !catalog->loading(); }, 10000);
}

// Replaces a window that is already open. The result is null when the harness cannot be created or
// the window is not exposed in time; in the second case the window is kept until close() or the
// next open().
QQuickWindow* AppWindowBed::open(int width, int height, const QString& language) {
    close();
    QQmlComponent component(
        m_engine.get(),
        QUrl::fromLocalFile(QStringLiteral(SOLVANTA_TEST_SUPPORT_DIR "/../data/frame/ShellHarness.qml")));
    QObject* root = component.create();
    if (!root) {
        qWarning() << component.errors();
        return nullptr;
    }
    m_window.reset(qobject_cast<QQuickWindow*>(root));
    m_window->resize(width, height);
    m_window->property("app").value<QObject*>()->setProperty("languageCode", language);
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        return nullptr;
    }
    return m_window.get();
}

void AppWindowBed::close() {
    m_window.reset();
}

// Searches level by level for the item named "pageView" and returns its current item, or null when
// there is no window or no such item.
QQuickItem* AppWindowBed::currentPage() const {
    QList<QQuickItem*> todo;
    if (m_window) {
        todo << m_window->contentItem();
    }
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (item->objectName() == QLatin1String("pageView")) {
            return item->property("currentItem").value<QQuickItem*>();
        }
        todo << item->childItems();
    }
    return nullptr;
}

QQuickItem* AppWindowBed::goTo(const QString& location) {
    AppRouter::instance().go(location);
    // The name comes from the router after the move and not from the location, so the wait is for
    // the route the router reports. A route called "home" would be awaited as "page-home".
    const QString name = QStringLiteral("page-") + AppRouter::instance().routeName();
    QQuickItem* page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            page = currentPage();
            return page && page->objectName() == name;
        },
        5000);
    if (!shown) {
        qWarning() << "page of" << location
                   << "not shown; current:" << (page ? page->objectName() : QString()) << "router at"
                   << AppRouter::instance().location();
    }
    // After a timeout page may still point to the page shown before, so it is returned only if the
    // wait succeeded.
    return shown ? page : nullptr;
}

QList<QQuickItem*> AppWindowBed::findAllVisible(const QString& objectName) const {
    QList<QQuickItem*> out;
    if (!m_window) {
        return out;
    }
    QList<QQuickItem*> todo{m_window->contentItem()};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (item->objectName() == objectName && shownOnScreen(item)) {
            out << item;
        }
        todo << item->childItems();
    }
    return out;
}

// The search goes level by level, so among several matches this is one nearest to the top of the
// item tree.
QQuickItem* AppWindowBed::findVisible(const QString& objectName) const {
    const QList<QQuickItem*> all = findAllVisible(objectName);
    return all.isEmpty() ? nullptr : all.first();
}

void AppWindowBed::click(QQuickItem* item) {
    // A layout still waiting for its polish has not placed the item yet: a click at its old place
    // (a loaded machine leaves more time between a change and its polish) would land beside it.
    if (!QQuickTest::qWaitForPolish(m_window.get())) {
        qWarning("the window's layout was not polished in time");
    }
    scrollIntoView(item);
    // Worked out after scrolling, which moves the item within the window.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

// Goes outwards through the enclosing flickables and stops as soon as the item's centre lies
// inside the window. Only the vertical position is changed.
void AppWindowBed::scrollIntoView(QQuickItem* item) {
    const QRectF window(QPointF(0, 0), m_window->size());
    for (QQuickItem* a = item->parentItem(); a; a = a->parentItem()) {
        if (!a->inherits("QQuickFlickable")) {
            continue;
        }
        const QRectF box = item->mapRectToScene(item->boundingRect());
        if (window.contains(box.center())) {
            return;
        }
        const QRectF area = a->mapRectToScene(a->boundingRect());
        const qreal contentY = a->property("contentY").toReal();
        // Brings the item's centre to the middle of the flickable: with the item at 900, the
        // middle at 300 and contentY at 100, contentY becomes 700 and the item moves up by 600.
        a->setProperty("contentY", contentY + box.center().y() - area.center().y());
        QTest::qWait(50);
    }
}

// Each character travels as the text of a key click without a key code, so handlers that look for
// particular keys do not react to it.
void AppWindowBed::typeText(const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace solvanta::test
