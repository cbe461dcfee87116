#pragma once

#include "core/run_to_end.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace solvanta::test {

// Runs the event loop until the task finishes and returns its value, rethrowing its exception.
// (QCoro::waitFor hangs on a task that throws, so tests await through this instead.)
template <typename T> T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000) {
    TaskRun<T> run(std::move(task));
    QDeadlineTimer deadline(timeoutMs);
    while (!run.finished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (!run.finished()) {
        throw std::runtime_error("task did not finish in time");
    }
    return run.take();
}

} // namespace solvanta::test
