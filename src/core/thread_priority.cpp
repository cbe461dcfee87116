#include "core/thread_priority.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#else
#include <QThread>
#endif

namespace solvanta {

void lowerCurrentThreadPriority() {
#if defined(Q_OS_LINUX)
    // Qt lowers a thread here only to SCHED_IDLE, which a busy machine starves. A nice value of the
    // thread alone (Linux keeps one per thread) leaves it a tenth of a core's share next to the UI
    // thread.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#else
    // Below normal on Windows: the UI thread wins a contended core, the thread still runs.
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace solvanta
