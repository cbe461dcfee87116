#pragma once

#include "core/run_to_end.h"

#include <QElapsedTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <ctime>
#include <optional>

// The longest stretch in which the UI thread's event loop did not run while a task ran: a 1 ms
// precise timer stamps every turn of the loop, and the widest space between two stamps is the
// longest hold. A window redrawn at 60 Hz needs it at or under 16 ms.
namespace solvanta::bench {

struct UiThreadGap {
    double totalMs = 0;
    double longestGapMs = 0;
    // The most CPU time the UI thread spent in one stretch. On a busy machine a stretch also
    // grows while the thread waits for a core; this part is what the thread itself worked.
    double longestBusyMs = 0;
};

// CPU time of the calling thread.
inline qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The stamping itself, for a bench that drives the event loop on its own (a scrolled window).
// The clock runs from construction; the stamps from start().
class UiThreadTicker {
public:
    UiThreadTicker() {
        m_clock.start();
        m_lastTick = m_clock.nsecsElapsed();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { stamp(); });
    }

    void start() {
        m_lastTick = m_clock.nsecsElapsed();
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

    // Closes the stretch since the last stamp; the timer does it on every turn of the loop.
    void stamp() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longestGap = std::max(m_longestGap, now - m_lastTick);
        m_longestWithoutDrawing = std::max(m_longestWithoutDrawing, now - m_lastTick - m_drawingInStretch);
        m_longGapsWithoutDrawing += now - m_lastTick - m_drawingInStretch > longGapNs ? 1 : 0;
        m_drawingInStretch = 0;
        m_longGaps += now - m_lastTick > longGapNs ? 1 : 0;
        m_lastTick = now;
        const qint64 cpu = threadCpuNs();
        m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    // Time the thread spent drawing the window within the current stretch. With the software
    // renderer (no GPU here) the UI thread rasterises every frame itself, work that a GPU does on
    // the render thread; the figures "without drawing" leave it out.
    void addDrawing(qint64 ns) {
        m_drawingInStretch += ns;
        m_drawingTotal += ns;
    }
    double longestWithoutDrawingMs() const { return double(m_longestWithoutDrawing) / 1e6; }
    int longGapsWithoutDrawing() const { return m_longGapsWithoutDrawing; }
    double drawingMs() const { return double(m_drawingTotal) / 1e6; }
    qint64 clockNs() const { return m_clock.nsecsElapsed(); }

    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestGapMs() const { return double(m_longestGap) / 1e6; }
    double longestBusyMs() const { return double(m_longestBusy) / 1e6; }
    // Stretches over one frame at 60 Hz.
    int longGaps() const { return m_longGaps; }

private:
    static constexpr qint64 longGapNs = 16'000'000;

    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longestGap = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
    int m_longGaps = 0;
    qint64 m_drawingInStretch = 0;
    qint64 m_drawingTotal = 0;
    qint64 m_longestWithoutDrawing = 0;
    int m_longGapsWithoutDrawing = 0;
    QTimer m_timer;
};

// Runs `task` to its end on this thread's event loop. Its value goes to `result`, when given, so
// that freeing it is not counted (a caller that keeps a catalog frees it elsewhere).
template <typename T>
UiThreadGap measureUiThreadGap(QCoro::Task<T> task, std::optional<T>* result = nullptr) {
    UiThreadTicker ticker;
    ticker.start();
    if constexpr (std::is_void_v<T>) {
        runToEnd(std::move(task));
    } else if (result != nullptr) {
        result->emplace(runToEnd(std::move(task)));
    } else {
        runToEnd(std::move(task));
    }
    ticker.stamp();
    return {ticker.elapsedMs(), ticker.longestGapMs(), ticker.longestBusyMs()};
}

} // namespace solvanta::bench
