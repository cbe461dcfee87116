/*
 * Checks the registry that stops active players one after another, each under a time limit. An
 * owner is known by its address and registers a coroutine that stops it; stopAll runs these in the
 * order of registration, and the tests read that order from a log the actions write to. A gate
 * keeps an action or a timeout suspended until the test opens it, so the limit can be reached
 * without real waiting. The registry is used through static calls, so its content outlasts a test
 * and is cleared after each one.
 */
#include "features/player/presentation/active_playback_registry.h"

#include "support/await_task.h"

#include <QElapsedTimer>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include <stdexcept>

using namespace solvanta;
using namespace std::chrono_literals;

// Something a coroutine can wait on until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Remembers the opening, so a wait that begins afterwards returns at once instead of waiting
    // for a signal that has already gone.
    bool isOpen = false;
    QCoro::Task<void> wait() {
        if (!isOpen) {
            co_await qCoro(this, &Gate::opened);
        }
    }
    void open() {
        // Set before the signal: whatever the signal resumes already finds the gate open.
        isOpen = true;
        emit opened();
    }
signals:
    void opened();
};

namespace {

// Only the addresses serve, as keys; the values are not read.
int ownerA, ownerB, ownerC;

// An action that ends without suspending. The log is held by reference and must outlive every run
// of the action.
ActivePlaybackRegistry::StopAction recording(QStringList& log, QString name) {
    return [&log, name]() -> QCoro::Task<void> {
        log.append(name);
        co_return;
    };
}

// Two entries tell a started action from a finished one, so a test can see it suspended in
// between.
ActivePlaybackRegistry::StopAction hanging(QStringList& log, QString name, Gate& gate) {
    return [&log, &gate, name]() -> QCoro::Task<void> {
        log.append(name + " started");
        co_await gate.wait();
        log.append(name + " finished");
    };
}

// Stands in for the 3-second timer: records what was asked and ends when the test says so.
struct VirtualTimeouts {
    // Grows by one for each wait begun; the destructor compares its size with the waits that have
    // ended.
    QList<std::chrono::milliseconds> requested;
    int ended = 0;
    Gate expiry;

    // The waiter holds a pointer to this object, so cleanup takes it out of the registry after the
    // test.
    ActivePlaybackRegistry::TimeoutWaiter waiter() {
        return [this](std::chrono::milliseconds limit) -> QCoro::Task<void> {
            requested.append(limit);
            co_await expiry.wait();
            ++ended;
        };
    }

    // Lets every wait still pending end before the gate goes, so that none is left suspended.
    ~VirtualTimeouts() {
        expiry.open();
        (void)QTest::qWaitFor([this] { return ended == requested.size(); }, 1000);
    }
};

} // namespace

class TestActivePlaybackRegistry : public QObject {
    Q_OBJECT
private slots:
    // Runs after failed tests too. Owners a test never registered are simply ignored.
    void cleanup() {
        for (const void* owner : {static_cast<const void*>(&ownerA), static_cast<const void*>(&ownerB),
                                  static_cast<const void*>(&ownerC)}) {
            ActivePlaybackRegistry::unregisterOwner(owner);
        }
        // An empty waiter brings back the real timer, which the last test relies on.
        ActivePlaybackRegistry::setTimeoutWaiter({});
        QCOMPARE(ActivePlaybackRegistry::count(), 0);
    }

    void emptyRegistryCompletesAtOnce() {
        VirtualTimeouts timeouts;
        ActivePlaybackRegistry::setTimeoutWaiter(timeouts.waiter());
        auto task = ActivePlaybackRegistry::stopAll();
        // Checked before any event loop runs: with no owners nothing may suspend.
        QVERIFY(task.isReady());
        test::awaitTask(std::move(task));
        QVERIFY(timeouts.requested.isEmpty());
    }

    void sameOwnerTwiceKeepsOnePlaceWithTheSecondAction() {
        QStringList log;
        ActivePlaybackRegistry::registerOwner(&ownerA, recording(log, "a1"));
        ActivePlaybackRegistry::registerOwner(&ownerB, recording(log, "b"));
        ActivePlaybackRegistry::registerOwner(&ownerA, recording(log, "a2"));
        QCOMPARE(ActivePlaybackRegistry::count(), 2);
        test::awaitTask(ActivePlaybackRegistry::stopAll());
        // The second action of A runs first, although it was registered after B: the new action
        // takes over the old place.
        QCOMPARE(log, (QStringList{"a2", "b"}));
        ActivePlaybackRegistry::unregisterOwner(&ownerC); // absent: no error
        ActivePlaybackRegistry::unregisterOwner(&ownerA);
        QVERIFY(!ActivePlaybackRegistry::isRegistered(&ownerA));
        QVERIFY(ActivePlaybackRegistry::isRegistered(&ownerB));
    }

    void failingAndHangingActionsDoNotStopTheNext() {
        VirtualTimeouts timeouts;
        ActivePlaybackRegistry::setTimeoutWaiter(timeouts.waiter());
        QStringList log;
        Gate stuck;
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception ends up in the task instead of leaving the call itself.
        ActivePlaybackRegistry::registerOwner(&ownerA, [&log]() -> QCoro::Task<void> {
            log.append("a fails");
            throw std::runtime_error("player already gone");
            co_return;
        });
        ActivePlaybackRegistry::registerOwner(&ownerB, hanging(log, "b", stuck));
        ActivePlaybackRegistry::registerOwner(&ownerC, recording(log, "c"));

        auto task = ActivePlaybackRegistry::stopAll();
        QCoreApplication::processEvents();
        // The hanging action holds the line until its limit is reached, and no longer.
        QCOMPARE(log, (QStringList{"a fails", "b started"}));
        // A single request, for B: the action that failed at once asked for no time limit.
        QCOMPARE(timeouts.requested, QList<std::chrono::milliseconds>{3000ms});
        QVERIFY(!task.isReady());

        timeouts.expiry.open();
        test::awaitTask(std::move(task));
        QCOMPARE(log, (QStringList{"a fails", "b started", "c"}));

        // The timed-out action was not cancelled: it may still finish later.
        stuck.open();
        QTRY_COMPARE(log.last(), QStringLiteral("b finished"));
    }

    void actionsFinishingInTimeNeedNoTimeout() {
        VirtualTimeouts timeouts;
        ActivePlaybackRegistry::setTimeoutWaiter(timeouts.waiter());
        QStringList log;
        Gate quick;
        ActivePlaybackRegistry::registerOwner(&ownerA, hanging(log, "a", quick));
        ActivePlaybackRegistry::registerOwner(&ownerB, recording(log, "b"));
        auto task = ActivePlaybackRegistry::stopAll();
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList{"a started"});
        // The expiry gate is still closed here, so only the finished action can move the line on
        // to B.
        quick.open();
        test::awaitTask(std::move(task));
        QCOMPARE(log, (QStringList{"a started", "a finished", "b"}));
    }

    // B still runs after A has left, and C, added meanwhile, stays registered without being run.
    void changesDuringStopAllDoNotTouchTheSnapshot() {
        QStringList log;
        ActivePlaybackRegistry::registerOwner(&ownerA, [&log]() -> QCoro::Task<void> {
            log.append("a");
            // A player that leaves the registry from inside its own stop action, and a newcomer.
            ActivePlaybackRegistry::unregisterOwner(&ownerA);
            ActivePlaybackRegistry::registerOwner(&ownerC, recording(log, "c"));
            co_return;
        });
        ActivePlaybackRegistry::registerOwner(&ownerB, recording(log, "b"));
        test::awaitTask(ActivePlaybackRegistry::stopAll());
        QCOMPARE(log, (QStringList{"a", "b"}));
        QVERIFY(!ActivePlaybackRegistry::isRegistered(&ownerA));
        QVERIFY(ActivePlaybackRegistry::isRegistered(&ownerC));
    }

    void realTimerCutsAHangingActionAfterThreeSeconds() {
        QStringList log;
        Gate never;
        ActivePlaybackRegistry::registerOwner(&ownerA, hanging(log, "a", never));
        ActivePlaybackRegistry::registerOwner(&ownerB, recording(log, "b"));
        QElapsedTimer clock;
        clock.start();
        test::awaitTask(ActivePlaybackRegistry::stopAll());
        // Only the lower bound is checked: the cut-off never comes early.
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(log, (QStringList{"a started", "b"}));
        // Lets the suspended action end while the log and the gate it refers to still exist.
        never.open();
        QTRY_COMPARE(log.last(), QStringLiteral("a finished"));
    }
};

QTEST_GUILESS_MAIN(TestActivePlaybackRegistry)
#include "tst_active_playback_registry.moc"
