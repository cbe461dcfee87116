/*
 * Checks how the playlist service's file choice turns a dialog program's output and exit code into
 * a path, no choice or an error. Each test puts a DialogStandIn on PATH before it asks, and the
 * handler installed once in initTestCase finds that script instead of a real dialog. The script
 * also writes down the arguments it was given, so the tests can see how it was called.
 */
#include "core/app_error.h"
#include "features/playlists/data/playlist_source_service.h"
#include "platform/file_dialog_handler.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace solvanta;

namespace {

// Puts a stand-in for the desktop's dialog program (a person cannot click here) first on PATH.
class DialogStandIn {
public:
    // PATH becomes this folder alone, so an empty script leaves no dialog program to be found, and
    // a script has to manage with the shell's built-in commands such as echo and exit.
    explicit DialogStandIn(const QByteArray& script) {
        m_oldPath = qgetenv("PATH");
        if (!script.isEmpty()) {
            QFile file(m_dir.filePath(QStringLiteral("zenity")));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/arguments\"\n" + script);
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", m_dir.path().toUtf8());
    }
    ~DialogStandIn() { qputenv("PATH", m_oldPath); }
    QByteArray arguments() const {
        QFile file(m_dir.filePath(QStringLiteral("arguments")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { platform::installFileDialogHandler(); }

    void choice_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("chosen"); // "" for none
        QTest::newRow("file chosen") << QByteArray("echo '/home/me/Meine Liste.m3u'\n")
                                     << QStringLiteral("/home/me/Meine Liste.m3u");
        QTest::newRow("cancelled") << QByteArray("exit 1\n") << QString();
        // Exit code 0 alone does not mean a choice: without a path in the output the result is
        // still none.
        QTest::newRow("closed without output") << QByteArray("exit 0\n") << QString();
    }
    void choice() {
        QFETCH(QByteArray, script);
        QFETCH(QString, chosen);
        DialogStandIn dialog(script);
        const std::optional<QString> path = test::awaitTask(PlaylistSourceService::chooseM3uFile());
        QCOMPARE(path.value_or(QString()), chosen);
        // Tells an absent path from an empty one, which value_or above makes look the same.
        QCOMPARE(path.has_value(), !chosen.isEmpty());
        QVERIFY(dialog.arguments().startsWith("--file-selection\n"));
    }

    void noDialogProgram() {
        DialogStandIn nothing({});
        try {
            test::awaitTask(PlaylistSourceService::chooseM3uFile());
            QFAIL("no failure");
        } catch (const AppError& error) {
            QCOMPARE(error.kind(), AppError::Kind::Platform);
            QCOMPARE(error.code(), QStringLiteral("file_dialog_unavailable"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
