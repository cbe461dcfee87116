#include "core/thread_priority.h"

#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

using namespace solvanta;

class ThreadPriorityTest : public QObject {
    Q_OBJECT
private slots:
    // The lowered thread yields to the others; the rest of the process, the UI thread among them,
    // keeps its priority.
    void onlyTheCallingThreadIsLowered() {
        const int before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        int lowered = before;
        std::thread background([&lowered] {
            lowerCurrentThreadPriority();
            lowered = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        });
        background.join();
        QVERIFY2(lowered > before, qPrintable(QStringLiteral("nice %1 -> %2").arg(before).arg(lowered)));
        QCOMPARE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), before);
    }
};

QTEST_GUILESS_MAIN(ThreadPriorityTest)
#include "tst_thread_priority.moc"
