#include "core/worker.h"
#include "support/await_task.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

using namespace solvanta;

namespace {

// Tells which thread destroyed it.
struct Witness {
    std::atomic<QThread*>* destroyedOn;
    explicit Witness(std::atomic<QThread*>* target)
        : destroyedOn(target) {}
    Witness(Witness&& other) noexcept
        : destroyedOn(std::exchange(other.destroyedOn, nullptr)) {}
    Witness(const Witness&) = delete;
    ~Witness() {
        if (destroyedOn) {
            destroyedOn->store(QThread::currentThread());
        }
    }
};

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
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, test::awaitTask(runOnWorker(std::move(fail))));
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
