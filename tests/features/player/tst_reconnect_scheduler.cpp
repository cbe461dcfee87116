/*
 * Runs a scheduler that holds at most one delayed coroutine, using real timers and an event loop.
 * Most tests give it actions that append a name to a log, so the log's content shows what ran and
 * in which order. Polling checks wait for an expected entry, and the fixed waits after them leave
 * time for an entry that must not come.
 */
#include "features/player/data/reconnect_scheduler.h"

#include <QTest>

#include <stdexcept>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// The log is captured by reference and has to outlive any run of the action, while the name is
// copied into the closure.
ReconnectScheduler::Action recording(QStringList& log, QString name) {
    return [&log, name]() -> QCoro::Task<void> {
        log.append(name);
        co_return;
    };
}

} // namespace

class TestReconnectScheduler : public QObject {
    Q_OBJECT
private slots:
    void secondScheduleWhilePendingIsDropped() {
        ReconnectScheduler scheduler;
        QStringList log;
        QVERIFY(scheduler.schedule(10ms, recording(log, "first")));
        QVERIFY(scheduler.isPending());
        QVERIFY(!scheduler.schedule(1ms, recording(log, "second")));
        QTRY_COMPARE(log, QStringList{"first"});
        QVERIFY(!scheduler.isPending());
        // The dropped action asked for 1 ms, so had it been queued after all it would show up
        // within these 30 ms.
        QTest::qWait(30);
        QCOMPARE(log, QStringList{"first"});
    }

    void cancelledActionNeverRunsAndNewScheduleIsAccepted() {
        ReconnectScheduler scheduler;
        QStringList log;
        QVERIFY(scheduler.schedule(20ms, recording(log, "cancelled")));
        scheduler.cancel();
        QVERIFY(!scheduler.isPending());
        QVERIFY(scheduler.schedule(5ms, recording(log, "after cancel")));
        QTRY_COMPARE(log, QStringList{"after cancel"});
        // The cancelled action was due after 20 ms, and this wait goes past that moment.
        QTest::qWait(40);
        QCOMPARE(log, QStringList{"after cancel"});
    }

    void actionMayScheduleTheNextReconnect() {
        // The timer field is clear when the action runs, so a failing reconnect can queue the next.
        ReconnectScheduler scheduler;
        QStringList log;
        bool rescheduled = false;
        QVERIFY(scheduler.schedule(1ms, [&]() -> QCoro::Task<void> {
            log.append("first");
            rescheduled = scheduler.schedule(1ms, recording(log, "second"));
            co_return;
        }));
        QTRY_COMPARE(log, (QStringList{"first", "second"}));
        QVERIFY(rescheduled);
    }

    void failingActionIsContained() {
        ReconnectScheduler scheduler;
        QStringList log;
        QVERIFY(scheduler.schedule(1ms, []() -> QCoro::Task<void> {
            throw std::runtime_error("reconnect failed");
            // Never reached, but it makes the lambda a coroutine, so the exception is stored in
            // the returned task instead of leaving the call directly.
            co_return;
        }));
        QTRY_VERIFY(!scheduler.isPending());
        QVERIFY(scheduler.schedule(1ms, recording(log, "next")));
        QTRY_COMPARE(log, QStringList{"next"});
    }

    void destroyedSchedulerRunsNothing() {
        // Declared outside the inner block, because the log is read after the scheduler is gone.
        QStringList log;
        {
            ReconnectScheduler scheduler;
            QVERIFY(scheduler.schedule(5ms, recording(log, "orphan")));
        }
        QTest::qWait(30);
        QVERIFY(log.isEmpty());
    }

    void cancelBumpsTheGeneration() {
        ReconnectScheduler scheduler;
        const int before = scheduler.generation();
        scheduler.cancel();
        scheduler.cancel();
        // The second cancel finds nothing pending and still counts, so the generation tells cancel
        // calls apart, not cancelled actions.
        QCOMPARE(scheduler.generation(), before + 2);
    }
};

QTEST_GUILESS_MAIN(TestReconnectScheduler)
#include "tst_reconnect_scheduler.moc"
