#include "core/app_error.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"

#include <QDir>
#include <QTest>
#include <QTimer>

#include <qcoro/qcorotimer.h>

using namespace solvanta;

namespace {

QStringList leftovers(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden);
}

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
        qputenv("APPDATA", "");
        qputenv("XDG_DATA_HOME", (dir.root() + QStringLiteral("/xdg")).toUtf8());
        QCOMPARE(AppDataDirectory::base(), dir.root() + QStringLiteral("/xdg/VarnoIPTV"));
    }

    void writesCreateMissingFoldersAndLeaveNoTemporaries() {
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/a/b/c/file.json");
        test::awaitTask(AtomicFileWriter::write(target, QStringLiteral("[\"ä\"]")));
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("[\"\xc3\xa4\"]"));
        QVERIFY(leftovers(dir.root() + QStringLiteral("/a/b/c")).isEmpty());
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }

    void queuedWritesRunInCallOrderAndGeneratorsWaitForTheirTurn() {
        test::TempDataDir dir;
        const QString target = dir.root() + QStringLiteral("/order.txt");
        QStringList events;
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
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 1);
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
        test::awaitTask(std::move(b));
        QCOMPARE(seenBySecond, QByteArray("old"));
        QCOMPARE(test::TempDataDir::readFile(target), QByteArray("new"));
        QVERIFY(leftovers(dir.root()).isEmpty());
    }

    void aFileSystemErrorRemovesTheTemporary() {
        test::TempDataDir dir;
        // A folder where the file should go: the rename cannot replace it.
        const QString target = dir.root() + QStringLiteral("/occupied");
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
        try {
            test::awaitTask(AtomicFileWriter::write(target, QByteArray("x")));
            QFAIL("writing over a folder succeeded");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::FileSystem);
        }
        QVERIFY(leftovers(dir.root()).isEmpty());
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
            AtomicFileWriter::writeGenerated(b, late);
            queuedLater = true;
            co_return QByteArray("slow");
        };
        AtomicFileWriter::writeGenerated(a, slow);
        test::awaitTask(AtomicFileWriter::flush());
        QVERIFY(queuedLater);
        QCOMPARE(test::TempDataDir::readFile(a), QByteArray("slow"));
        QCOMPARE(test::TempDataDir::readFile(b), QByteArray("late"));
        QCOMPARE(AtomicFileWriter::pendingPathCount(), 0);
    }
};

QTEST_GUILESS_MAIN(AtomicFileWriterTest)
#include "tst_atomic_file_writer.moc"
