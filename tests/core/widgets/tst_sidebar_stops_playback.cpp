/*
 * Selects a sidebar section while a registered playback owner still needs two seconds to stop, and
 * checks that the route changes after that stop and not before. The stop coroutine notes the
 * location it sees when it ends, which settles the order.
 */
#include "app/app_router.h"
#include "core/widgets/app_sidebar_model.h"
#include "features/player/presentation/active_playback_registry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace solvanta;

class SidebarStopsPlaybackTest : public QObject {
    Q_OBJECT
private slots:
    // A player that needs two seconds to stop has stopped before the new section shows.
    void slowStopActionRunsBeforeTheNewPage() {
        AppRouter::instance().go(QStringLiteral("/"));
        bool stopped = false;
        QString locationWhenStopped;
        int owner = 0;
        ActivePlaybackRegistry::registerOwner(&owner, [&]() -> QCoro::Task<void> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(2000);
            co_await timer;
            locationWhenStopped = AppRouter::instance().location();
            stopped = true;
        });
        AppSidebarModel sidebar;
        // Created before activate() so that the signal cannot be missed.
        QSignalSpy finished(&sidebar, &AppSidebarModel::activationFinished);
        sidebar.activate(QStringLiteral("/movies"));
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/"));
        // wait() runs the event loop, which the two-second timer needs to fire; ten seconds is the
        // upper limit.
        QVERIFY(finished.wait(10000));
        QVERIFY(stopped);
        QCOMPARE(locationWhenStopped, QStringLiteral("/"));
        QCOMPARE(AppRouter::instance().location(), QStringLiteral("/movies"));
        ActivePlaybackRegistry::unregisterOwner(&owner);
    }
};

QTEST_MAIN(SidebarStopsPlaybackTest)
#include "tst_sidebar_stops_playback.moc"
