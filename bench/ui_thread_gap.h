#pragma once

#include "core/run_to_end.h"

#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <optional>

// The longest stretch in which the UI thread's event loop did not run while a task ran: a 1 ms
// precise timer stamps every turn of the loop, and the widest space between two stamps is the
// longest hold. A window redrawn at 60 Hz needs it at or under 16 ms.
namespace solvanta::bench {

struct UiThreadGap {
    double totalMs = 0;
    double longestGapMs = 0;
};

// Runs `task` to its end on this thread's event loop. Its value goes to `result`, when given, so
// that freeing it is not counted (a caller that keeps a catalog frees it elsewhere).
template <typename T>
UiThreadGap measureUiThreadGap(QCoro::Task<T> task, std::optional<T>* result = nullptr) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestGap = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    timer.start();
    if constexpr (std::is_void_v<T>) {
        runToEnd(std::move(task));
    } else if (result != nullptr) {
        result->emplace(runToEnd(std::move(task)));
    } else {
        runToEnd(std::move(task));
    }
    longestGap = std::max(longestGap, clock.nsecsElapsed() - lastTick);
    return {double(clock.nsecsElapsed()) / 1e6, double(longestGap) / 1e6};
}

} // namespace solvanta::bench
