#pragma once

#include <QEventLoop>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace solvanta {

// A task started from code that cannot co_await: it holds the task's value or error once the task
// has ended. The caller runs events until finished(), then takes the outcome.
template <typename T> class TaskRun {
public:
    // `onEnd` is called when the task has ended, to stop whatever runs the events.
    explicit TaskRun(QCoro::Task<T> task, std::function<void()> onEnd = {})
        : m_onEnd(std::move(onEnd))
        , m_running(run(std::move(task))) {}
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;

    bool finished() const { return m_done; }
    // The task's value, or its error rethrown. Only once finished().
    T take() {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*m_result);
        }
    }

private:
    QCoro::Task<void> run(QCoro::Task<T> inner) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
            } else {
                m_result = co_await std::move(inner);
            }
        } catch (...) {
            m_error = std::current_exception();
        }
        m_done = true;
        if (m_onEnd) {
            m_onEnd();
        }
    }

    std::function<void()> m_onEnd;
    bool m_done = false;
    std::exception_ptr m_error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> m_result;
    // Last, so that a task still running is destroyed before the outcome it would write.
    QCoro::Task<void> m_running;
};

// Runs an event loop until the task has finished and returns its value, rethrowing its error. For
// programs that have no event loop running of their own, such as command-line tools.
template <typename T> T runToEnd(QCoro::Task<T> task) {
    QEventLoop loop;
    TaskRun<T> run(std::move(task), [&loop] { loop.quit(); });
    if (!run.finished()) {
        loop.exec();
    }
    return run.take();
}

} // namespace solvanta
