#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace solvanta {

namespace detail {
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace detail

// Runs pure or blocking work on a background worker and awaits it. The work must own copies of
// everything it reads. An exception thrown by the work reaches the awaiting caller as itself (not
// wrapped in QUnhandledException).
// The result is taken out of the future, not copied: a copy left in the future's store would be
// freed with the future's last watcher, later and on this thread (130,000 catalog entries take 40 ms
// to free, after the caller has long let go of its own).
// g++ 12 destroys the captures of a lambda temporary written inside a co_await expression twice:
// bind the lambda to a named local and pass it with std::move (scripts/check_coroutine_lambdas.py
// enforces this at build time).
template <typename F> auto runOnWorker(F work) -> QCoro::Task<decltype(work())> {
    using Result = decltype(work());
    QFuture<Result> future = QtConcurrent::run(std::move(work));
    if (!future.isFinished()) {
        // Resuming happens inside the watcher's signal, so the watcher must outlive this frame.
        const std::unique_ptr<QFutureWatcher<Result>, detail::DeleteLater> watcher(
            new QFutureWatcher<Result>);
        watcher->setFuture(future);
        co_await qCoro(watcher.get(), &QFutureWatcherBase::finished);
    }
    try {
        if constexpr (std::is_void_v<Result>) {
            future.waitForFinished();
        } else {
            co_return future.takeResult();
        }
    } catch (const QUnhandledException& e) {
        if (e.exception()) {
            std::rethrow_exception(e.exception());
        }
        throw;
    }
}

// Runs `work` on a background worker and hands its result to `deliver` on the owner's thread, for
// owners that keep no coroutine running; nothing is delivered once the owner is gone. Whether the
// result is still wanted is the owner's to decide in `deliver`.
template <typename Work, typename Deliver> void runOnWorkerThen(QObject* owner, Work work, Deliver deliver) {
    using Result = decltype(work());
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, owner,
                     [watcher, deliver = std::move(deliver)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>) {
                             deliver();
                         } else {
                             // Taken, not copied, as in runOnWorker.
                             deliver(watcher->future().takeResult());
                         }
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

// Hands the last reference to a large value to a background worker, which frees it there: freeing a
// catalog of 100,000 entries takes tens of milliseconds that the UI thread cannot spare. Values shared
// elsewhere only lose this reference.
template <typename T> void releaseOnWorker(T value) {
    auto held = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace solvanta
