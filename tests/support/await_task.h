#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace solvanta::test {

// Runs the event loop until the task finishes and returns its value, rethrowing its exception.
// (QCoro::waitFor hangs on a task that throws, so tests await through this instead.)
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000) {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&](QCoro::Task<T> inner) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                result = true;
            } else {
                result = co_await std::move(inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task));
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (!done) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace solvanta::test
