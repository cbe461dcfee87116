// Export, restore and staging of the portable backup through its public operations, with a real
// data directory, the real sealing layer and the real cipher.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "core/storage/protected_json_file.h"
#include "features/settings/data/backup_envelope.h"
#include "features/settings/data/portable_backup.h"
#include "support/await_task.h"
#include "support/backup_fixtures.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace solvanta;

namespace {

// Long enough for export, at twelve code points, and partly outside the BMP, so the exports also
// cover the UTF-8 conversion.
const QString password = test::nonBmpBackupPassword();

// The password contains the id, so a test can tell whose credentials came through. The name can be
// set freely because the size test needs a huge one.
json::Value playlist(const QString& id, bool enabled, const QString& name = QStringLiteral("Liste")) {
    return json::Value(json::Value::Object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), QStringLiteral("xtream")},
        {QStringLiteral("source"), QStringLiteral("http://example.test:8080")},
        {QStringLiteral("username"), QStringLiteral("user")},
        {QStringLiteral("password"), QStringLiteral("secret ") + id},
        {QStringLiteral("lastUpdated"), QStringLiteral("2026-03-05T10:00:00.000")},
        {QStringLiteral("enabled"), enabled},
    });
}

// The smallest payload the tests use as valid: version 1, the playlists and one preference. The
// playlists are taken as given, so several may be enabled until validation sorts that out.
json::Value payload(json::Value::Array playlists) {
    return json::Value(json::Value::Object{
        {QStringLiteral("version"), 1},
        {QStringLiteral("playlists"), json::Value(std::move(playlists))},
        {QStringLiteral("preferences"),
         json::Value(json::Value::Object{{QStringLiteral("defaultVolume"), 80.0}})},
    });
}

// Keeps the playlist order, so a result such as false, true, false also shows which playlist
// stayed enabled.
QList<bool> enabledFlags(const json::Value& value) {
    QList<bool> flags;
    for (const json::Value& item : value["playlists"].array()) {
        flags.append(item["enabled"].toBool());
    }
    return flags;
}

// Counts the ticks of a 10 ms timer on this (the UI) thread while a task runs: a task that blocks
// the thread for the key derivation leaves it at zero or one.
template <typename T> T countingTicks(QCoro::Task<T> task, int& ticks) {
    QTimer timer;
    timer.setInterval(10);
    // The timer is local and takes this connection with it, so no tick can touch the caller's
    // counter after the return.
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    // QCoro tasks start running when they are called, so the work has already begun here. The
    // ticks cover the rest of it, while this wait runs the event loop.
    return test::awaitTask(std::move(task));
}

} // namespace

// The tests share one data folder and run in the order of their declaration. The last three depend
// on it: stagingTwiceKeepsSecondJournal() leaves a journal, invalidPayloadStagesNothing() checks
// that it survives, and failedStagingLeavesNothingBehind() removes it. Moving or running one of
// those two alone breaks its precondition.
class TestPortableBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripKeepsUiThreadFree();
    void refusedBeforeAnyWork_data();
    void refusedBeforeAnyWork();
    void tooLargePayloadKeepsExistingFile();
    void exportWritesWhereTheUserChose();
    void restoreTextLimit();
    void restoreEnablesOnlyFirstEnabledPlaylist();
    void stagingTwiceKeepsSecondJournal();
    void invalidPayloadStagesNothing();
    void failedStagingLeavesNothingBehind();

private:
    // Created in initTestCase() and not with the test object, and kept until that object is
    // destroyed, so files stay from one test to the next.
    std::unique_ptr<test::TempDataDir> m_data;
};

void TestPortableBackup::initTestCase() {
    m_data = std::make_unique<test::TempDataDir>();
    QVERIFY(QDir().mkpath(m_data->dataDir())); // export makes no folders
    // Needed before the staging tests, which write and read the journal in its sealed form.
    test::installKeyFileSealing();
}

void TestPortableBackup::roundTripKeepsUiThreadFree() {
    const json::Value original =
        payload({playlist(QStringLiteral("a"), false), playlist(QStringLiteral("b"), true)});
    const QString file = m_data->file(QStringLiteral("Solvanta-2026-03-05.svbackup"));

    int exportTicks = 0;
    countingTicks(PortableBackup::exportTo(file, original, password), exportTicks);
    const QByteArray bytes = test::TempDataDir::readFile(file);
    QVERIFY(bytes.startsWith("{\"format\":\"Solvanta-Backup-v1\","));
    // No line breaks and no spaces at all: the file must be compact JSON.
    QVERIFY(!bytes.contains('\n') && !bytes.contains(' '));

    int restoreTicks = 0;
    const json::Value restored =
        countingTicks(PortableBackup::decrypt(QString::fromUtf8(bytes), password), restoreTicks);
    // Compared with the validated payload, because that is the form a restore returns. Comparing
    // the written text also covers the order of the members.
    QCOMPARE(json::write(restored), json::write(PortableBackup::validate(original)));
    // Only "b" was enabled, so validation has nothing to switch off, and it must not enable "a"
    // for being first.
    QCOMPARE(enabledFlags(restored), (QList<bool>{false, true}));
    QCOMPARE(restored["playlists"].array()[0]["password"].toString(), QStringLiteral("secret a"));

    // Hundreds of thousands of hash rounds each way; the timer kept firing meanwhile.
    QVERIFY2(exportTicks >= 3, qPrintable(QString::number(exportTicks)));
    QVERIFY2(restoreTicks >= 3, qPrintable(QString::number(restoreTicks)));
}

void TestPortableBackup::refusedBeforeAnyWork_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    const QByteArray valid = json::write(payload({playlist(QStringLiteral("a"), true)}));
    // 11 code points in 22 UTF-16 code units: code units do not count.
    const QString elevenWide = QString::fromUtf8("\xF0\x9F\x94\x91").repeated(11);
    QTest::newRow("11 code points outside the BMP")
        << elevenWide << valid << QStringLiteral("Password too short");
    // Eleven plain characters, one short of the minimum, for the case where units and code points
    // are the same number.
    QTest::newRow("11 characters") << QStringLiteral("abcdefghijk") << valid
                                   << QStringLiteral("Password too short");
    QTest::newRow("empty password") << QString() << valid << QStringLiteral("Password too short");
    // The password is good here, so the refusal can come only from the payload, which is an array
    // and not an object.
    QTest::newRow("invalid payload") << password << QByteArray("[]") << QStringLiteral("Invalid backup");
}

void TestPortableBackup::refusedBeforeAnyWork() {
    QFETCH(QString, pass);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString file = m_data->file(QStringLiteral("refused.svbackup"));
    QCOMPARE(test::appErrorMessage(
                 [&] { test::awaitTask(PortableBackup::exportTo(file, json::parse(content), pass)); }),
             message);
    // A refusal must come before the destination is opened, otherwise an empty or partial file
    // would be left there.
    QVERIFY(!QFile::exists(file));
}

void TestPortableBackup::tooLargePayloadKeepsExistingFile() {
    // The name alone fills the whole limit, so the remaining members and the JSON punctuation push
    // the payload over it.
    const json::Value big =
        playlist(QStringLiteral("a"), true, QString(BackupEnvelope::maxPlaintextBytes, QLatin1Char('x')));
    const QString file = m_data->file(QStringLiteral("existing.svbackup"));
    test::TempDataDir::writeFile(file, "earlier backup");
    QCOMPARE(test::appErrorMessage(
                 [&] { test::awaitTask(PortableBackup::exportTo(file, payload({big}), password)); }),
             QStringLiteral("Backup too large"));
    // The user may export over an older backup, so a failure must leave that one complete.
    QCOMPARE(test::TempDataDir::readFile(file), QByteArray("earlier backup"));
}

// The backup goes to the file the user chose: a link there keeps leading to it, no folder is made on
// the way, and the file, which holds every stored password, is readable by its owner only.
void TestPortableBackup::exportWritesWhereTheUserChose() {
    const json::Value original = payload({playlist(QStringLiteral("a"), true)});
    const QString folder = m_data->root() + QStringLiteral("/backups");
    const QString real = folder + QStringLiteral("/archive/2026.svbackup");
    test::TempDataDir::writeFile(real, "older backup");
    // Starts readable for group and others (0644), so the 0600 below proves that the export
    // narrows the rights of an existing file and does not take them over.
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                            QFile::ReadOther));
    const QString link = folder + QStringLiteral("/latest.svbackup");
    // The target is relative and resolves from the folder of the link, not from the working
    // directory.
    QVERIFY(QFile::link(QStringLiteral("archive/2026.svbackup"), link));

    test::awaitTask(PortableBackup::exportTo(link, original, password));
    QVERIFY(QFileInfo(link).isSymLink());
    // Read through the real path: had the export replaced the link with a file, this would still
    // be "older backup".
    const QByteArray bytes = test::TempDataDir::readFile(real);
    QCOMPARE(json::write(test::awaitTask(PortableBackup::decrypt(QString::fromUtf8(bytes), password))),
             json::write(PortableBackup::validate(original)));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(real).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions.
    QCOMPARE(info.st_mode & 0777, 0600u);
    // The temporary file would lie beside the real target and hold the same backup, so none may
    // remain there.
    QVERIFY(QDir(folder + QStringLiteral("/archive")).entryList({QStringLiteral("*.tmp")}).isEmpty());

    // The parent folder is absent. The export must report that and not create it, which the last
    // check confirms.
    const QString missing = folder + QStringLiteral("/gone/new.svbackup");
    QCOMPARE(test::appErrorMessage(
                 [&] { test::awaitTask(PortableBackup::exportTo(missing, original, password)); }),
             QStringLiteral("The folder does not exist"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/gone")));
}

void TestPortableBackup::restoreTextLimit() {
    // At the limit the text is read (and is no JSON); one code unit more is refused unread.
    const QString atLimit(BackupEnvelope::maxTextLength, QLatin1Char(' '));
    // Blanks are no JSON value, so the parser's own error shows that the text got past the length
    // check.
    QVERIFY(test::appErrorMessage([&] {
                test::awaitTask(PortableBackup::decrypt(atLimit, password));
            }).startsWith(QLatin1String("Invalid JSON")));
    const QString overLimit = atLimit + QLatin1Char(' ');
    QCOMPARE(test::appErrorMessage([&] { test::awaitTask(PortableBackup::decrypt(overLimit, password)); }),
             QStringLiteral("Backup too large"));
}

void TestPortableBackup::restoreEnablesOnlyFirstEnabledPlaylist() {
    // Written by an independent implementation (Python's "cryptography"), with several playlists
    // enabled: the restore reads it and keeps only the first enabled.
    const json::Value raw =
        payload({playlist(QStringLiteral("a"), false), playlist(QStringLiteral("b"), true),
                 playlist(QStringLiteral("c"), true)});
    const QString passwordFile = m_data->file(QStringLiteral("python-password"));
    const QString plainFile = m_data->file(QStringLiteral("python-payload.json"));
    const QString backupFile = m_data->file(QStringLiteral("python.svbackup"));
    test::TempDataDir::writeFile(passwordFile, password.toUtf8());
    test::TempDataDir::writeFile(plainFile, json::write(raw));
    const QString failure =
        test::runBackupInterop({QStringLiteral("encrypt"), passwordFile, plainFile, backupFile});
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QString text = QString::fromUtf8(test::TempDataDir::readFile(backupFile));
    const json::Value restored = test::awaitTask(PortableBackup::decrypt(text, password));
    // "a" was off and stays off, "b" is the first enabled one, and "c" is switched off.
    QCOMPARE(enabledFlags(restored), (QList<bool>{false, true, false}));
    // Being switched off costs a playlist nothing else: "c" keeps its password.
    QCOMPARE(restored["playlists"].array()[2]["password"].toString(), QStringLiteral("secret c"));
}

void TestPortableBackup::stagingTwiceKeepsSecondJournal() {
    const QString journalFile = m_data->file(QStringLiteral("pending_restore.json"));
    const json::Value first = payload({playlist(QStringLiteral("a"), true)});
    // Both playlists are enabled, so the journal also shows whether staging validates: only "x"
    // may stay on.
    const json::Value second =
        payload({playlist(QStringLiteral("x"), true), playlist(QStringLiteral("y"), true)});

    test::awaitTask(PortableBackup::stage(first));
    // Read before the second staging, which replaces the file; afterwards the first identifier
    // would be gone.
    const json::Value firstJournal = json::parse(test::awaitTask(ProtectedJsonFile::read(journalFile)));
    test::awaitTask(PortableBackup::stage(second));
    // Sealed on disk: the credentials are not in the clear.
    QVERIFY(test::TempDataDir::readFile(journalFile).startsWith("Solvanta-DPAPI-v1:"));
    const json::Value journal = json::parse(test::awaitTask(ProtectedJsonFile::read(journalFile)));

    // The validated payload, then the restore identifier as the last member.
    json::Value::Object members = journal.object();
    QCOMPARE(members.back().first, QStringLiteral("restoreId"));
    const QString restoreId = members.back().second.toString();
    // Without the identifier the rest must equal the validated payload, so staging adds this one
    // member and nothing else.
    members.pop_back();
    QCOMPARE(json::write(json::Value(members)), json::write(PortableBackup::validate(second)));
    QCOMPARE(enabledFlags(journal), (QList<bool>{true, false}));

    static const QRegularExpression idShape(QStringLiteral("^(\\d+)-(\\d+)$"));
    const auto match = idShape.match(restoreId);
    QVERIFY2(match.hasMatch(), qPrintable(restoreId));
    bool ok = false;
    // 4294967295 is the largest 32-bit unsigned number. The conversion stands left of && and so
    // sets ok before ok is read.
    QVERIFY(match.captured(2).toULongLong(&ok) <= 4294967295ULL && ok);
    const qint64 micros = match.captured(1).toLongLong(&ok);
    // The first part is the time in microseconds; divided by 1000 it must lie within 60000 ms, one
    // minute, of the clock now. Seconds or milliseconds in its place would be far off.
    QVERIFY(ok && qAbs(micros / 1000 - QDateTime::currentMSecsSinceEpoch()) < 60000);
    // Each staging gets an identifier of its own, so two restores can be told apart.
    QVERIFY(firstJournal["restoreId"].toString() != restoreId);
}

void TestPortableBackup::invalidPayloadStagesNothing() {
    const QString journalFile = m_data->file(QStringLiteral("pending_restore.json"));
    const QByteArray before = test::TempDataDir::readFile(journalFile);
    // Relies on the journal left by the previous test; without one, the comparison at the end
    // would prove nothing.
    QVERIFY(!before.isEmpty());
    const json::Value invalid(json::Value::Object{{QStringLiteral("version"), 2}});
    QCOMPARE(test::appErrorMessage([&] { test::awaitTask(PortableBackup::stage(invalid)); }),
             QStringLiteral("Invalid backup"));
    // Compares the sealed bytes, so even writing the old content again under a new seal would
    // probably show.
    QCOMPARE(test::TempDataDir::readFile(journalFile), before);
}

// The journal cannot be written (its name is taken by a folder, which even the superuser cannot
// replace with a file): staging fails with a clear error, and nothing of it stays behind.
void TestPortableBackup::failedStagingLeavesNothingBehind() {
    const QString journalFile = m_data->file(QStringLiteral("pending_restore.json"));
    // Frees the name of the journal that the earlier tests left; the check fails if there was
    // none.
    QVERIFY(QFile::remove(journalFile));
    // The folder has to contain something, since an empty one could be removed and replaced.
    QVERIFY(QDir().mkpath(journalFile + QStringLiteral("/kept")));
    const QString message = test::appErrorMessage(
        [&] { test::awaitTask(PortableBackup::stage(payload({playlist(QStringLiteral("a"), true)}))); });
    // The wording of the error is left open and only its presence is required, because the cause
    // comes from the file system.
    QVERIFY2(message != QStringLiteral("<no error>"), qPrintable(message));
    QVERIFY(QFileInfo(journalFile + QStringLiteral("/kept")).isDir());
    // A temporary file left here would be a copy of the journal with its credentials, so the data
    // folder is searched for one.
    const QStringList left = QDir(m_data->dataDir()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u',')));
    // Frees the journal's name again, so the shared folder does not keep blocking later stagings.
    QVERIFY(QDir(journalFile).removeRecursively());
}

// Runs the tests on a QCoreApplication; its event loop is what the awaited tasks and the tick
// timer depend on.
QTEST_GUILESS_MAIN(TestPortableBackup)
#include "tst_portable_backup.moc"
