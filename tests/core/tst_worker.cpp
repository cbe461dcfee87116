/*
 * Checks on which thread work runs and results die, and who owns a result. Work goes to a worker
 * by runOnWorker, which is awaited, or by runOnWorkerThen, which calls back; releaseOnWorker hands
 * over a value only to have it destroyed there. Shared pointers count the owners, and a witness
 * object records the destroying thread.
 */
#include "core/worker.h"
#include "support/await_task.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace solvanta;

namespace {

// Tells which thread destroyed it.
struct Witness {
    std::atomic<QThread*>* destroyedOn;
    explicit Witness(std::atomic<QThread*>* target)
        : destroyedOn(target) {}
    // Moving empties the source, so the shells left behind on the calling thread report nothing
    // and only the last holder stores its thread.
    Witness(Witness&& other) noexcept
        : destroyedOn(std::exchange(other.destroyedOn, nullptr)) {}
    Witness(const Witness&) = delete;
    ~Witness() {
        if (destroyedOn) {
            destroyedOn->store(QThread::currentThread());
        }
    }
};

// How many owners the worker's result has right after the await: the caller's alone, or also a copy
// left in the future, which would be freed later, on this thread.
QCoro::Task<long> ownersAfterAwait() {
    auto make = [] {
        return std::make_shared<int>(1);
    };
    const std::shared_ptr<int> value = co_await runOnWorker(std::move(make));
    co_return value.use_count();
}

} // namespace

class WorkerTest : public QObject {
    Q_OBJECT
private slots:
    void workRunsOffTheCallingThreadAndFailuresArriveUnwrapped() {
        auto where = [] {
            return QThread::currentThread();
        };
        QThread* worker = test::awaitTask(runOnWorker(std::move(where)));
        QVERIFY(worker != QThread::currentThread());
        auto fail = []() -> int {
            throw std::runtime_error("broken");
        };
        // The exception must arrive with its own type, not inside a wrapper of the future.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(runOnWorker(std::move(fail))));
    }

    void theResultIsHandedOverNotCopied() {
        QCOMPARE(test::awaitTask(ownersAfterAwait()), 1L);
        QObject owner;
        // Zero means the callback has not run yet; inside it the count is at least 1. The wait
        // below also keeps the captured local alive until then.
        long owners = 0;
        auto make = [] {
            return std::make_shared<int>(1);
        };
        runOnWorkerThen(&owner, std::move(make),
                        [&owners](const std::shared_ptr<int>& value) { owners = value.use_count(); });
        QTRY_VERIFY(owners != 0);
        QCOMPARE(owners, 1L);
    }

    void releasedValuesAreDestroyedByAWorker() {
        std::atomic<QThread*> destroyedOn{nullptr};
        releaseOnWorker(Witness(&destroyedOn));
        QTRY_VERIFY(destroyedOn.load() != nullptr);
        QVERIFY(destroyedOn.load() != QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(WorkerTest)
#include "tst_worker.moc"
