// "solvanta-cli backup": the command-line interface scripts rely on, run as a real process.

#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "features/settings/data/portable_backup.h"
#include "support/cli_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;
using test::CliRun;
using test::runCli;

namespace {

// The playlist is disabled on purpose. Validation turns "enabled" to true, so the decrypted output
// can be told apart from a mere copy of this text.
const QByteArray payloadText =
    "{\"version\":1,\"playlists\":[{\"id\":\"p1\",\"name\":\"Heim\",\"type\":\"m3uUrl\","
    "\"source\":\"http://example.test/list.m3u\",\"lastUpdated\":\"2026-03-05T10:00:00.000\","
    "\"enabled\":false}],\"preferences\":{}}";

} // namespace

// The test functions share one directory and run in the order they are declared: initTestCase()
// writes the input files, exportThenDecrypt() adds out.svbackup, and the failure rows refer to
// these files by path.
class TestBackupCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportThenDecrypt();
    void failures_data();
    void failures();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The file is closed when the local QFile goes out of scope, so its bytes are on disk before a
    // child process opens it. A failed QVERIFY leaves only this helper, not the function that
    // called it.
    void writeFile(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Deleted with its content when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestBackupCli::initTestCase() {
    QVERIFY(m_dir.isValid());
    // A program that was not built is reported here with its path, before the tests that would
    // start it.
    QVERIFY2(QFile::exists(test::cliProgram()), qPrintable(test::cliProgram()));
    writeFile(QStringLiteral("payload.json"), payloadText);
    // Written by "echo": the line break ends the line and is not part of the password.
    writeFile(QStringLiteral("password"), "correct horse battery\n");
    // Eleven characters with no line break, one of the passwords the export has to refuse for its
    // length.
    writeFile(QStringLiteral("short-password"), "eleven char");
    // A JSON object in the shape of a backup, used by the row for the iteration count. It must be
    // turned down as unsupported, not as a wrong password.
    writeFile(QStringLiteral("old.svbackup"),
              "{\"format\":\"Solvanta-Backup-v1\",\"iterations\":100000,\"salt\":\"\",\"nonce\":\"\","
              "\"ciphertext\":\"\",\"tag\":\"\"}");
}

// Sends the payload through two separate processes, so the file alone links them. The export reads
// its password from a file with a line break at the end and the decryption gets it without one;
// this works only if the break is left out of the key.
void TestBackupCli::exportThenDecrypt() {
    const CliRun exported = runCli({QStringLiteral("backup"), QStringLiteral("export"),
                                    QStringLiteral("--password-file"), path(QStringLiteral("password")),
                                    QStringLiteral("--in"), path(QStringLiteral("payload.json")),
                                    QStringLiteral("--out"), path(QStringLiteral("out.svbackup"))});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    // Export writes its result to the file given by --out and keeps standard output empty, which
    // scripts may depend on.
    QVERIFY(exported.out.isEmpty());

    // The password from standard input this time, without the line break.
    const CliRun decrypted =
        runCli({QStringLiteral("backup"), QStringLiteral("decrypt"), QStringLiteral("--password-file"),
                QStringLiteral("-"), QStringLiteral("--in"), path(QStringLiteral("out.svbackup"))},
               "correct horse battery");
    QVERIFY2(decrypted.exitCode == 0, decrypted.err.constData());
    // The expected text is computed in this process with the same parser, validation and writer,
    // plus one line break. The command must therefore print the validated form of the payload,
    // byte for byte.
    QCOMPARE(decrypted.out, json::write(PortableBackup::validate(json::parse(payloadText))) + '\n');
    QVERIFY(decrypted.out.contains("\"enabled\":true"));
}

// The second column holds only the start of the error output, since the test compares with
// startsWith(). Rows that end in "\n" pin the whole first line; the others leave the rest open.
void TestBackupCli::failures_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("error");

    const QString passwordFile = path(QStringLiteral("password"));
    // The output path of this row is the one that the test looks for afterwards.
    QTest::newRow("password too short") << QStringList{QStringLiteral("export"),
                                                       QStringLiteral("--password-file"),
                                                       path(QStringLiteral("short-password")),
                                                       QStringLiteral("--in"),
                                                       path(QStringLiteral("payload.json")),
                                                       QStringLiteral("--out"),
                                                       path(QStringLiteral("never.svbackup"))}
                                        << QByteArray("error: Password too short\n");
    QTest::newRow("other iteration count")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("--password-file"), passwordFile,
                       QStringLiteral("--in"), path(QStringLiteral("old.svbackup"))}
        << QByteArray("error: Unsupported backup\n");
    // Valid JSON that is not a backup gives the same message as a backup with unsupported
    // parameters.
    QTest::newRow("not a backup") << QStringList{QStringLiteral("decrypt"), QStringLiteral("--password-file"),
                                                 passwordFile, QStringLiteral("--in"),
                                                 path(QStringLiteral("payload.json"))}
                                  << QByteArray("error: Unsupported backup\n");
    // Only the prefix is fixed, so the wording of the file error stays free.
    QTest::newRow("missing file") << QStringList{QStringLiteral("decrypt"), QStringLiteral("--password-file"),
                                                 passwordFile, QStringLiteral("--in"),
                                                 path(QStringLiteral("absent.svbackup"))}
                                  << QByteArray("error: ");
    // A password on the command line is refused as an unknown argument; it has to come from a file
    // or from standard input.
    QTest::newRow("password as an argument")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("--password"),
                       QStringLiteral("correct horse battery"), QStringLiteral("--in"),
                       path(QStringLiteral("out.svbackup"))}
        << QByteArray("error: unknown argument \"--password\"");
    QTest::newRow("missing output") << QStringList{QStringLiteral("export"),
                                                   QStringLiteral("--password-file"), passwordFile,
                                                   QStringLiteral("--in"),
                                                   path(QStringLiteral("payload.json"))}
                                    << QByteArray("error: --out is missing");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("import")}
                                     << QByteArray("error: unknown command \"import\"");
}

void TestBackupCli::failures() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, error);
    // The rows leave out the leading "backup", which is added here for all of them.
    const CliRun run = runCli(QStringList{QStringLiteral("backup")} + arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.startsWith(error), run.err.constData());
    // Errors go to standard error alone, so a script that reads the output never takes a message
    // for data.
    QVERIFY(run.out.isEmpty());
    // Checked after every row, though only the one with the short password names this file: a
    // refused export must not leave one behind.
    QVERIFY(!QFile::exists(path(QStringLiteral("never.svbackup"))));
}

QTEST_GUILESS_MAIN(TestBackupCli)
#include "tst_backup_cli.moc"
