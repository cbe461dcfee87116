/*
 * Checks how files are saved: the content goes to a temporary, which is then renamed over the
 * target, so the old text stays in place until the new one is complete. Writes to one path wait
 * for each other in call order, and a generator coroutine may supply the content when its turn
 * comes. The queue of pending paths is shared by the whole process, so many tests end by checking
 * that it is empty, and each test works in a data folder of its own. One test runs itself again as
 * a traced child to see the system calls.
 */
#include "core/app_error.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "support/await_task.h"
#include "support/child_run.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <sys/stat.h>

using namespace solvanta;

namespace {

// QDir leaves out names that begin with a dot unless Hidden is given, and a temporary named that
// way would go unnoticed. Subfolders are not searched, so callers must pass the folder that holds
// the real target.
QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

// The mask keeps the permission bits and drops the file type. A failed stat gives 0, which cannot
// pass for the expected 0600. Links are followed, so the mode is that of the file at the end.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Suspends without blocking the thread. The timer lives in the coroutine's frame, so it outlasts
// the suspension, and other queued work can go on until its timeout resumes the coroutine.
QCoro::Task<void> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

class AtomicFileWriterTest : public QObject {
    Q_OBJECT
private slots:
    void dataDirectoryFollowsAppData() {
        test::TempDataDir dir;
        QCOMPARE(AppDataDirectory::base(), QDir::cleanPath(dir.root() + QStringLiteral("/VarnoIPTV")));
        QCOMPARE(AppDataDirectory::file(QStringLiteral("playlists.json")),
                 dir.dataDir() + QStringLiteral("/playlists.json"));
        QCOMPARE(AppDataDirectory::childDirectory(QStringLiteral("playback")),
                 dir.dataDir() + QStringLiteral("/playback"));
        // An empty APPDATA counts as not set, and XDG_DATA_HOME takes its place. Both variables
        // belong to the whole process, so they are changed only after the checks against the first
        // location.
        qputenv("APPDATA", "");
        qputenv("XDG_DATA_HOME", (dir.root() + QStringLiteral("/xdg")).toUtf8());
        QCOMPARE(AppDataDirectory::base(), dir.root() + QStringLiteral("/xdg/VarnoIPTV"));
    }

    void writesCreateMissingFoldersAndLeaveNoTemporaries() {
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/a/b/c/file.json");
        test::awaitTask(AtomicFileWriter::write(target, QStringLiteral("[\"ä\"]")));
        // The one character ä has to become the two bytes c3 a4, and the exact comparison also
        // rules out a byte order mark.
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("[\"\xc3\xa4\"]"));
        QVERIFY(leftovers(dir.root() + QStringLiteral("/a/b/c")).isEmpty());
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }

    void queuedWritesRunInCallOrderAndGeneratorsWaitForTheirTurn() {
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/order.txt");
        QStringList events;
        // A coroutine lambda reaches its captures through the closure object, not through its own
        // frame. Both generators are therefore named locals that live until the two tasks are
        // done.
        auto slowFirst = [&events]() -> QCoro::Task<QByteArray> {
            events << QStringLiteral("first generator");
            co_await sleepFor(50);
            co_return QByteArray("first");
        };
        auto second = [&events, target]() -> QCoro::Task<QByteArray> {
            // The first rename has happened by the time this generator runs.
            events << QStringLiteral("second generator saw ") +
                          QString::fromUtf8(test::TempDataDir::readFile(target));
            co_return QByteArray("second");
        };
        auto a = AtomicFileWriter::writeGenerated(target, slowFirst);
        auto b = AtomicFileWriter::writeGenerated(target, second);
        // Two writes are queued but the count is 1, because it counts paths and not writes.
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 1);
        // The later write is awaited first to show that the order comes from the calls and not
        // from who waits: b cannot finish before a has been renamed into place.
        test::awaitTask(std::move(b));
        test::awaitTask(std::move(a));
        QCOMPARE(events, (QStringList{QStringLiteral("first generator"),
                                      QStringLiteral("second generator saw first")}));
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("second"));
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }

    void aFailedWriteReachesOnlyItsCallerAndKeepsTheFile() {
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/keep.txt");
        test::awaitTask(AtomicFileWriter::write(target, QByteArray("old")));
        auto failing = []() -> QCoro::Task<QByteArray> {
            // The pause puts the throw behind a return to the event loop, so the second write is
            // already queued when the first one fails.
            co_await sleepFor(10);
            throw AppError::format(QStringLiteral("generator failed"));
        };
        QByteArray seenBySecond;
        auto second = [&seenBySecond, target]() -> QCoro::Task<QByteArray> {
            // Runs right after the failed write: the file must still hold the old text.
            seenBySecond = test::TempDataDir::readFile(target);
            co_return QByteArray("new");
        };
        auto a = AtomicFileWriter::writeGenerated(target, failing);
        auto b = AtomicFileWriter::writeGenerated(target, second);
        try {
            test::awaitTask(std::move(a));
            QFAIL("the failing write succeeded");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("generator failed"));
        }
        // This would throw if the first write's error were passed along the queue to the next one.
        test::awaitTask(std::move(b));
        QCOMPARE(seenBySecond, QByteArray("old"));
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("new"));
        QVERIFY(leftovers(dir.root()).isEmpty());
    }

    void aFileSystemErrorRemovesTheTemporary() {
        test::TempDataDir dir;
        // A folder where the file should go: the rename cannot replace it.
        const QString target = dir.root() + QStringLiteral("/occupied");
        // A failure at the rename comes after the temporary has been written, the stage at which
        // something could be left behind.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        try {
            test::awaitTask(AtomicFileWriter::write(target, QByteArray("x")));
            QFAIL("writing over a folder succeeded");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::FileSystem);
        }
        QVERIFY(leftovers(dir.root()).isEmpty());
        // A failed write has to give up its place in the queue just as a finished one does.
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }

    void flushWaitsForRunningAndLaterQueuedWrites() {
        test::TempDataDir dir;
        test::awaitTask(AtomicFileWriter::flush()); // nothing pending: completes at once
        const QString a = dir.root() + QStringLiteral("/a.txt");
        const QString b = dir.root() + QStringLiteral("/b.txt");
        bool queuedLater = false;
        auto slow = [&]() -> QCoro::Task<QByteArray> {
            co_await sleepFor(30);
            // Queued while flush is already waiting: flush must wait for it too.
            auto late = [&]() -> QCoro::Task<QByteArray> {
                co_await sleepFor(30);
                co_return QByteArray("late");
            };
            // The returned task is dropped, here and for the slow write below. Both writes carry
            // on regardless, and flush is the only thing that waits for them.
            AtomicFileWriter::writeGenerated(b, late);
            queuedLater = true;
            co_return QByteArray("slow");
        };
        AtomicFileWriter::writeGenerated(a, slow);
        // At this call only a.txt is pending; b.txt joins about 30 ms later and needs another 30
        // ms. A flush that looked at the pending paths just once would return after a.txt and
        // leave b.txt missing.
        test::awaitTask(AtomicFileWriter::flush());
        QVERIFY(queuedLater);
        QCOMPARE(test::TempDataDir::readFile(a), QByteArray("slow"));
        QCOMPARE(test::TempDataDir::readFile(b), QByteArray("late"));
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }

    // A save reported as done survives a power cut only once the folder holding the new entry is
    // flushed too: the trace of a real write shows the rename and then the folder's fsync.
    void theFolderIsFlushedAfterTheRename() {
        // The test runs in two roles. The parent starts this same function again under strace and
        // hands it the target path; the child finds that path here, does the one write and returns
        // before the parent's part.
        if (!test::childValue().isEmpty()) {
            test::awaitTask(AtomicFileWriter::write(test::childValue(), QByteArray("durable")));
            return;
        }
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/saved/file.json");
        // The function's name limits the child to this test. A rename can reach the kernel through
        // any of three system calls, so all three are traced along with fsync.
        const auto trace = test::traceChild(QString::fromLatin1(QTest::currentTestFunction()), target,
                                            QStringLiteral("rename,renameat,renameat2,fsync"));
        if (!trace) {
            QSKIP("strace is not installed");
        }
        // Shows that the child really saved the file before its trace is judged.
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("durable"));
        QVERIFY2(test::folderFlushedAfterPlacing(*trace, target), qPrintable(trace->join(u'\n')));
    }

    // Options for a file whose place the user chose (the backup export).
    void userChosenPlaces() {
        test::TempDataDir dir;
        AtomicWriteOptions chosen;
        // With these options a missing folder is an error, the finished file is open to its owner
        // alone, and a link at the target is kept while the write goes to where it leads.
        chosen.createFolders = false;
        chosen.ownerOnly = true;
        chosen.followLinks = true;

        // A chain of links stays; the file at its end is replaced, in its own folder, as 0600.
        const QString real = dir.root() + QStringLiteral("/real/data.bin");
        test::TempDataDir::writeFile(real, "old");
        // The old file is 0604, so finding 0600 afterwards shows that the mode is set anew and not
        // taken over from the file being replaced.
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QString middle = dir.root() + QStringLiteral("/middle.bin");
        const QString first = dir.root() + QStringLiteral("/links/first.bin");
        // A relative link counts from the folder that holds it: links/first.bin leads through
        // ../middle.bin to middle.bin, and that leads on to real/data.bin. Resolving either one
        // against the working directory would miss the file.
        QVERIFY(QFile::link(QStringLiteral("real/data.bin"), middle));
        QVERIFY(QDir().mkpath(dir.root() + QStringLiteral("/links")));
        QVERIFY(QFile::link(QStringLiteral("../middle.bin"), first));
        test::awaitTask(AtomicFileWriter::write(first, QByteArray("new"), chosen));
        // A rename over the given path itself would have turned the first link into an ordinary
        // file.
        QVERIFY(QFileInfo(first).isSymLink() && QFileInfo(middle).isSymLink());
        QCOMPARE(test::TempDataDir::readFile(real), QByteArray("new"));
        QCOMPARE(modeOf(real), 0600u);
        // A rename works only within one file system, so the temporary belongs beside the real
        // file, and that is the folder to search.
        QVERIFY(leftovers(dir.root() + QStringLiteral("/real")).isEmpty());

        // A link that leads nowhere yet: the file is made where it points.
        const QString dangling = dir.root() + QStringLiteral("/dangling.bin");
        // The folder real exists by now but later.bin does not, so following the link must accept
        // a missing last part.
        QVERIFY(QFile::link(QStringLiteral("real/later.bin"), dangling));
        test::awaitTask(AtomicFileWriter::write(dangling, QByteArray("later"), chosen));
        QVERIFY(QFileInfo(dangling).isSymLink());
        QCOMPARE(test::TempDataDir::readFile(dir.root() + QStringLiteral("/real/later.bin")),
                 QByteArray("later"));

        // A missing folder fails and is not made; a loop of links fails.
        const auto failure = [&](const QString& target) {
            try {
                test::awaitTask(AtomicFileWriter::write(target, QByteArray("x"), chosen));
            } catch (const AppError& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(failure(dir.root() + QStringLiteral("/missing/file.bin")),
                 QStringLiteral("The folder does not exist"));
        QVERIFY(!QFileInfo::exists(dir.root() + QStringLiteral("/missing")));
        // Each link leads to the other, so following them has no end, and the write must give up
        // with the system's own text for such a loop.
        QVERIFY(QFile::link(QStringLiteral("loop-b"), dir.root() + QStringLiteral("/loop-a")));
        QVERIFY(QFile::link(QStringLiteral("loop-a"), dir.root() + QStringLiteral("/loop-b")));
        QCOMPARE(failure(dir.root() + QStringLiteral("/loop-a")),
                 QStringLiteral("Too many levels of symbolic links"));
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);

        // The data files keep their behaviour: folders are made, a link at the target is replaced.
        const QString data = dir.root() + QStringLiteral("/made/on/the/way.json");
        // No options are passed, so the defaults apply; three folders, made/on/the, are missing at
        // this point.
        test::awaitTask(AtomicFileWriter::write(data, QByteArray("{}")));
        QCOMPARE(test::TempDataDir::readFile(data), QByteArray("{}"));
    }
};

// This main creates a QCoreApplication, whose event loop the timers in the generators depend on.
QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "tst_atomic_file_writer.moc"
