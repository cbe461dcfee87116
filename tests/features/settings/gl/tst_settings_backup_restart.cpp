#include "app/app_context.h"
#include "app/app_strings_scope.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/presentation/backup_panel_model.h"

#include "support/await_task.h"
#include "support/child_run.h"
#include "support/settings_page_driver.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace solvanta;

namespace {

const QString password = QStringLiteral("umzug-auf-neuen-pc");

Playlist playlist(const QString& id, const QString& name) {
    Playlist::Fields fields;
    fields.id = id;
    fields.name = name;
    // Nothing is ever fetched from here: no test traffic leaves the machine.
    fields.source = QStringLiteral("http://127.0.0.1:9/%1.m3u").arg(id);
    return Playlist(fields);
}

QStringList names(const QList<Playlist>& playlists) {
    QStringList out;
    for (const Playlist& p : playlists) {
        out << p.name();
    }
    return out;
}

QString keyFile(const QString& root) {
    return QDir(root).filePath(QStringLiteral("key/master.key"));
}

} // namespace

// The whole way of a backup through the window, on real files: exported from a data directory with
// playlists, restored through the page after the playlists changed, and found in place after the
// program starts again on the same data directory (a second process, as after a real restart).
class SettingsBackupRestartTest : public QObject {
    Q_OBJECT
private slots:
    void exportStageAndRestart() {
        if (!test::childValue().isEmpty()) {
            QSKIP("runs in the parent only");
        }
        test::TempDataDir dir;
        test::installKeyFileSealingAt(keyFile(dir.root()));
        AppPreferences::Fields german;
        german.appLanguage = QStringLiteral("de");
        test::awaitTask(AppPreferencesStore::save(AppPreferences(german)));
        test::awaitTask(PlaylistStore::save({playlist(QStringLiteral("a"), QStringLiteral("Wohnzimmer")),
                                             playlist(QStringLiteral("b"), QStringLiteral("Sport"))}));
        const QString cache = AppDataDirectory::file(QStringLiteral("catalog_a.json"));
        test::TempDataDir::writeFile(cache, "{}");
        const QString backup = QDir(dir.root()).filePath(QStringLiteral("umzug.svbackup"));

        {
            test::SettingsPageDriver page;
            QVERIFY(page.ready());
            QVERIFY(page.click(QStringLiteral("backupExportButton")));
            QTRY_VERIFY(page.item(QStringLiteral("backupPasswordField")));
            QVERIFY(page.typeInto(QStringLiteral("backupPasswordField"), password));
            QVERIFY(page.typeInto(QStringLiteral("backupPasswordRepeatField"), password));
            QVERIFY(page.click(QStringLiteral("backupPasswordContinue")));
            QTRY_COMPARE(page.panel()->step(), BackupPanelModel::Step::ExportFile);
            page.panel()->fileChosen(QUrl::fromLocalFile(backup));
            QTRY_VERIFY_WITH_TIMEOUT(page.item(QStringLiteral("settingsMessageText")), 30000);
            QCOMPARE(page.panel()->messageKey(), QStringLiteral("backupSaved"));

            // Changes after the backup: one playlist goes, the language changes.
            PlaylistsController* playlists = AppContext::instance().playlists();
            test::awaitTask(playlists->remove(QStringLiteral("b")));
            QCOMPARE(names(test::awaitTask(PlaylistStore::load())),
                     QStringList{QStringLiteral("Wohnzimmer")});
            AppContext::instance().preferences()->setAppLanguage(QStringLiteral("en"));

            QVERIFY(page.click(QStringLiteral("backupRestoreButton")));
            QTRY_COMPARE(page.panel()->step(), BackupPanelModel::Step::RestoreFile);
            page.panel()->fileChosen(QUrl::fromLocalFile(backup));
            QTRY_VERIFY(page.item(QStringLiteral("backupPasswordField")));
            QVERIFY(page.typeInto(QStringLiteral("backupPasswordField"), password));
            QVERIFY(page.click(QStringLiteral("backupPasswordContinue")));
            QTRY_VERIFY_WITH_TIMEOUT(page.item(QStringLiteral("backupConfirmText")), 30000);
            QVERIFY(page.item(QStringLiteral("backupConfirmText"))
                        ->property("text")
                        .toString()
                        .startsWith(QStringLiteral("Restore 2 playlists?")));
            QVERIFY(page.click(QStringLiteral("backupConfirmRestore")));
            QTRY_VERIFY_WITH_TIMEOUT(page.item(QStringLiteral("backupRestartNote")), 30000);
            // Until the restart the running program keeps its data.
            QCOMPARE(AppContext::instance().playlists()->count(), 1);
            test::awaitTask(AtomicFileWriter::flush());
        }
        QVERIFY(QFile::exists(AppDataDirectory::file(QStringLiteral("pending_restore.json"))));

        const auto child =
            test::startChild(QStringLiteral("restartedProgramHasTheBackupsData"), keyFile(dir.root()));
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);

        // Replayed at the start: the playlists of the backup, the journal gone, the caches dropped,
        // and the data as it was before kept in a recovery folder.
        const QList<Playlist> restored = test::awaitTask(PlaylistStore::load());
        QCOMPARE(names(restored), (QStringList{QStringLiteral("Wohnzimmer"), QStringLiteral("Sport")}));
        QVERIFY(!QFile::exists(AppDataDirectory::file(QStringLiteral("pending_restore.json"))));
        QVERIFY(!QFile::exists(cache));
        const QStringList recovery =
            QDir(dir.dataDir()).entryList({QStringLiteral("recovery-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(recovery.size(), 1);
    }

    // The program started again on the same data directory (the child's part).
    void restartedProgramHasTheBackupsData() {
        const QString key = test::childValue();
        if (key.isEmpty()) {
            QSKIP("runs as the restarted program of exportStageAndRestart");
        }
        test::installKeyFileSealingAt(key);
        test::SettingsPageDriver page;
        QVERIFY(page.ready());
        PlaylistsController* playlists = AppContext::instance().playlists();
        QTRY_VERIFY(playlists->loaded());
        QCOMPARE(names(playlists->state()),
                 (QStringList{QStringLiteral("Wohnzimmer"), QStringLiteral("Sport")}));
        // The preferences of the backup: the language changed after it is replaced.
        QCOMPARE(AppContext::instance().preferences()->appLanguage(), QStringLiteral("de"));
        QCOMPARE(AppStringsScope::instance().language().code(), QStringLiteral("de"));
        QCOMPARE(page.item(QStringLiteral("settingsTitle"))->property("text").toString(),
                 QStringLiteral("Einstellungen"));
        // A new run of the panel: the buttons, no restart note.
        QVERIFY(page.item(QStringLiteral("backupExportButton")));
        QVERIFY(!page.item(QStringLiteral("backupRestartNote")));
    }
};

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    SettingsBackupRestartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_backup_restart.moc"
