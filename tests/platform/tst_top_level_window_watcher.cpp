// The watcher hands over each top-level window's native handle once that native window exists,
// before it shows, and again when it is made anew; windows inside other windows are left out.
#include "platform/top_level_window_watcher.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace solvanta;

class TopLevelWindowWatcherTest : public QObject {
    Q_OBJECT
private slots:
    void reportsEachTopLevelWindowWhenItsNativeWindowIsMade() {
        QList<WId> created;
        platform::TopLevelWindowWatcher watcher([&created](WId window) { created.append(window); });

        QWindow main;
        QWindow inner(&main);
        QVERIFY(created.isEmpty());
        main.create();
        QCOMPARE(created, QList<WId>{main.winId()});
        QVERIFY(!main.isVisible());

        inner.create();
        QCOMPARE(created.size(), 1);

        // A native window made again (as Qt does when some settings change) is reported again.
        main.destroy();
        main.create();
        QCOMPARE(created.size(), 2);
        QCOMPARE(created.last(), main.winId());

        auto dialog = std::make_unique<QWindow>();
        dialog->setTransientParent(&main);
        dialog->show();
        QCOMPARE(created.size(), 3);
        QCOMPARE(created.last(), dialog->winId());
    }

    void stopsWithTheWatcher() {
        int created = 0;
        {
            platform::TopLevelWindowWatcher watcher([&created](WId) { ++created; });
        }
        QWindow window;
        window.create();
        QCOMPARE(created, 0);
    }
};

QTEST_MAIN(TopLevelWindowWatcherTest)
#include "tst_top_level_window_watcher.moc"
