#pragma once

#include <QUnhandledException>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

namespace solvanta {

// Runs pure or blocking work on a background worker and awaits it. The work must own copies of
// everything it reads. An exception thrown by the work reaches the awaiting caller as itself (not
// wrapped in QUnhandledException).
// g++ 12 destroys the captures of a lambda temporary written inside a co_await expression twice:
// bind the lambda to a named local and pass it with std::move (scripts/check_coroutine_lambdas.py
// enforces this at build time).
template <typename F> auto runOnWorker(F work) -> QCoro::Task<decltype(work())> {
    try {
        co_return co_await QtConcurrent::run(std::move(work));
    } catch (const QUnhandledException& e) {
        if (e.exception()) {
            std::rethrow_exception(e.exception());
        }
        throw;
    }
}

} // namespace solvanta
