/*
 * Drives the real settings page in its window by mouse and keyboard, and checks the result on
 * screen, in the preferences controller and on disk. One data directory, one window and one backup
 * folder are made at the start and shared by every case, so changes to preferences carry over from
 * case to case and the order of the cases matters. The page itself is reopened before each case.
 * Backup flows are followed through the steps of the panel, and chosen files are handed to the
 * panel directly instead of being picked in a file dialog. A restore is only staged here; the file
 * that marks it is looked for, but no restart takes place.
 */
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_strings_scope.h"
#include "app/app_theme.h"
#include "core/json/json_reader.h"
#include "core/storage/app_data_directory.h"
#include "core/storage/atomic_file_writer.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/app_preferences_store.h"
#include "features/settings/data/portable_backup.h"
#include "features/settings/presentation/backup_panel_model.h"

#include "support/await_task.h"
#include "support/item_places.h"
#include "support/settings_page_driver.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QQmlProperty>
#include <QTest>

#include <algorithm>

#include <memory>

using namespace solvanta;
using Step = BackupPanelModel::Step;

namespace {

// Long enough for the rule of at least 12 characters, so cases using it test something other than
// its length.
const QString goodPassword = QStringLiteral("richtig-langes-pw");

// The content of the backup that the restore cases read. Its two playlists are what the
// confirmation text counts when it asks about 2 playlists.
const char* const twoPlaylistPayload =
    "{\"version\":1,\"playlists\":["
    "{\"id\":\"r1\",\"name\":\"Eins\",\"type\":\"m3uUrl\",\"source\":\"http://127.0.0.1:1/1.m3u\"},"
    "{\"id\":\"r2\",\"name\":\"Zwei\",\"type\":\"m3uUrl\",\"source\":\"http://127.0.0.1:1/2.m3u\"}],"
    "\"preferences\":{\"appLanguage\":\"de\"}}";

// The sources lie on a closed loopback port: the catalog's import at start fails at once and sends
// nothing beyond this machine.
Playlist playlist(const QString& id, const QString& name, bool enabled) {
    // The type is not set here and keeps its default.
    Playlist::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.source = QStringLiteral("http://127.0.0.1:1/%1.m3u").arg(id);
    fields.enabled = enabled;
    return Playlist(fields);
}

// Waits for the file writer to finish before loading, so that a check compares what reached the
// disk and not what the controller holds in memory.
AppPreferences storedPreferences() {
    test::awaitTask(AtomicFileWriter::flush());
    return test::awaitTask(AppPreferencesStore::load());
}

// This file exists while a restore is staged. The path is asked for on each call, as it depends on
// the data directory that initTestCase sets up.
QString pendingJournal() {
    return AppDataDirectory::file(QStringLiteral("pending_restore.json"));
}

} // namespace

// The settings page in the running program, on a data directory of its own, in German: each
// control changes its preference at once and on disk, the language switches the window, and the
// backup panel's flows with every way out of them.
class SettingsPageTest : public QObject {
    Q_OBJECT
private slots:
    // The order counts: key first, then the data directory, then the saved preferences and
    // playlists, and the window last, so that the program finds all of it when it starts.
    void initTestCase() {
        test::installKeyFileSealing();
        // The program's own style and palette, as the program installs them before its window.
        AppTheme::install();
        // Has to exist before the saves below, which write into the current data directory.
        m_dir = std::make_unique<test::TempDataDir>();
        // Backups go into a folder of their own, apart from the data directory of the program.
        m_files = std::make_unique<QTemporaryDir>();
        AppPreferences::Fields german;
        // The cases compare German texts, so the language is fixed instead of being left to a
        // default.
        german.appLanguage = QStringLiteral("de");
        // Favourites and history are filled so that the two clearing rows have something to clear.
        german.favoriteIds = {QStringLiteral("a"), QStringLiteral("b")};
        german.historyIds = {QStringLiteral("h1")};
        test::awaitTask(AppPreferencesStore::save(AppPreferences(german)));
        // One playlist is disabled; the export case later counts both, so a disabled one must be
        // in the backup too.
        test::awaitTask(PlaylistStore::save({playlist(QStringLiteral("p1"), QStringLiteral("Eins"), true),
                                             playlist(QStringLiteral("p2"), QStringLiteral("Zwei"), false)}));
        m_page = std::make_unique<test::SettingsPageDriver>();
        QVERIFY(m_page->ready());
        // Preferences load in the background. A case that clicked earlier could change values that
        // the load then replaces.
        QTRY_VERIFY(AppContext::instance().preferences()->loaded());
    }

    void cleanupTestCase() {
        // The window goes before its data directory, so that nothing on the page still uses files
        // that are being removed.
        m_page.reset();
        m_dir.reset();
    }

    void init() {
        // Every case starts on a fresh page with the buttons.
        QVERIFY(m_page->reopen());
        // Runs before each case and each data row, so a flow that the case before left open is
        // noticed here and not halfway through the next one.
        QVERIFY(!m_page->panel()->busy());
    }

    // The page's texts from top to bottom, in German.
    void everyElementInItsOrder() {
        QVERIFY(m_page->settle());
        QList<QQuickItem*> texts;
        // Searches the page at any depth and also returns hidden items, which the loop below
        // filters out.
        const auto labels = m_page->item(QStringLiteral("page-settings"))->findChildren<QQuickItem*>();
        for (QQuickItem* label : labels) {
            // The classes are compared by name, which needs no private Qt headers. Text inputs are
            // included because a control may show its value in one.
            if (label->isVisible() && (label->inherits("QQuickText") || label->inherits("QQuickTextInput")) &&
                !label->property("text").toString().isEmpty()) {
                texts << label;
            }
        }
        // In reading order: by line (vertical centres a few pixels apart share one; rows lie at least
        // 20 pixels apart), then from the left.
        const auto centre = [](QQuickItem* item) {
            // Centres are compared instead of top edges, since texts of different height on one
            // row have different tops.
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        };
        std::stable_sort(texts.begin(), texts.end(), [&](QQuickItem* a, QQuickItem* b) {
            const QPointF ca = centre(a), cb = centre(b);
            // Centres at 100 and 104 count as one line and are ordered by x; 100 and 120 are two
            // lines. The tolerance gives a consistent order only while rows lie much further apart
            // than 6 pixels.
            return qAbs(ca.y() - cb.y()) > 6 ? ca.y() < cb.y() : ca.x() < cb.x();
        });
        QStringList shown;
        for (QQuickItem* label : std::as_const(texts)) {
            shown << label->property("text").toString();
        }
        // "Sprache" stands here twice because the page shows it twice. "80 %" and "Immer
        // nachfragen" are default values, so this case has to run before those that change them.
        const QStringList expected{
            QStringLiteral("Einstellungen"),
            QStringLiteral("Sprache"),
            QStringLiteral("Sprache"),
            QStringLiteral("Deutsch"),
            QStringLiteral("Wichtiger Hinweis"),
            QStringLiteral(
                "Solvanta ist ausschließlich ein Media-Player für eigene und legal autorisierte Playlists "
                "und Streaming-Quellen.\n\nSolvanta verkauft, liefert oder bewirbt keine Playlists, Sender, "
                "Filme, Serien, IPTV-Abonnements oder Streaming-Inhalte.\n\nNutzer sind selbst dafür "
                "verantwortlich, nur Quellen zu verwenden, für die sie die erforderlichen Rechte oder "
                "Berechtigungen besitzen."),
            QStringLiteral("Player"),
            QStringLiteral("Hardwarebeschleunigung"),
            QStringLiteral("GPU-Decodierung verwenden"),
            QStringLiteral("Automatisch abspielen"),
            QStringLiteral("Wiedergabe fortsetzen"),
            QStringLiteral("Immer nachfragen"),
            QStringLiteral("Letzten Live-Sender automatisch starten"),
            QStringLiteral("Standardlautstärke"),
            QStringLiteral("80 %"),
            QStringLiteral("Datenschutz & Daten"),
            QStringLiteral("Sicheres Backup und PC-Wechsel"),
            QStringLiteral(
                "Playlists, Zugangsdaten, Favoriten und Einstellungen mit eigenem Passwort sichern. Lokale "
                "M3U-Dateien und Wiedergabefortschritt sind nicht enthalten; Senderlisten werden neu "
                "geladen."),
            QStringLiteral("Backup speichern"),
            QStringLiteral("Backup wiederherstellen"),
            QStringLiteral("Windows-Datenschutz"),
            QStringLiteral(
                "Playlists und Stream-Adressen sind für dein Windows-Konto verschlüsselt. Auf einem anderen "
                "PC fügst du deine Quellen erneut hinzu."),
            QStringLiteral("Wiedergabeverlauf löschen"),
            QStringLiteral("Favoriten löschen"),
        };
        for (const QString& text : expected) {
            // After each hit the list is cut behind it, so the next text must come later and a
            // repeated text needs a second hit. Further texts in between are allowed.
            const qsizetype at = shown.indexOf(text);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + text));
            shown = shown.mid(at + 1);
        }
    }

    void switchesAndChoicesChangeAtOnceAndAreSaved() {
        AppPreferencesController* preferences = AppContext::instance().preferences();
        QVERIFY(m_page->click(QStringLiteral("hardwareAccelerationSwitch")));
        // The expected values assume untouched preferences: the first two switches start on and
        // the third starts off.
        QCOMPARE(preferences->hardwareAcceleration(), false);
        QVERIFY(m_page->click(QStringLiteral("autoPlaySwitch")));
        QCOMPARE(preferences->autoPlay(), false);
        QVERIFY(m_page->click(QStringLiteral("autoStartLastLiveSwitch")));
        QCOMPARE(preferences->autoStartLastLive(), true);

        QVERIFY(m_page->click(QStringLiteral("resumeBehaviorSelector")));
        // The drop-down opens with a delay, so its entry is waited for before it is read or
        // clicked. Index 2 is the third choice.
        QTRY_VERIFY(m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2));
        QCOMPARE(
            m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2)->property("text").toString(),
            QStringLiteral("Immer von vorne"));
        QVERIFY(m_page->clickItem(m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2)));
        QCOMPARE(preferences->resumeBehaviorName(), QStringLiteral("fromStart"));
        // The controller changes at once, but the text shown in the closed selector may follow a
        // little later.
        QTRY_COMPARE(
            m_page->item(QStringLiteral("resumeBehaviorSelector"))->property("displayText").toString(),
            QStringLiteral("Immer von vorne"));

        // The two clearing rows act at once, without a question.
        QVERIFY(m_page->click(QStringLiteral("clearPlaybackHistoryRow")));
        QVERIFY(preferences->historyIds().isEmpty());
        // Clearing the history must leave the two favourites alone; they are cleared by the row
        // after it.
        QCOMPARE(preferences->favoriteIds().size(), 2);
        QVERIFY(m_page->click(QStringLiteral("clearFavoritesRow")));
        QVERIFY(preferences->favoriteIds().isEmpty());
        QVERIFY(!m_page->item(QStringLiteral("backupPasswordDialog")));

        // Read once after all clicks, so it also shows that no later save has undone an earlier
        // one.
        const AppPreferences stored = storedPreferences();
        QCOMPARE(stored.hardwareAcceleration(), false);
        QCOMPARE(stored.autoPlay(), false);
        QCOMPARE(stored.autoStartLastLive(), true);
        QCOMPARE(stored.resumeBehavior(), ResumeBehavior::fromStart);
        QVERIFY(stored.historyIds().isEmpty());
        QVERIFY(stored.favoriteIds().isEmpty());
    }

    // A drag over the slider moves it in steps of 5, and every step is on disk before the next.
    void volumeIsSavedAtEveryStep() {
        QQuickItem* slider = m_page->item(QStringLiteral("defaultVolumeSlider"));
        QQuickItem* label = m_page->item(QStringLiteral("defaultVolumeValue"));
        QVERIFY(slider && label);
        QCOMPARE(slider->property("stepSize").toDouble(), 5.0);
        // The drag below starts from this value, so the case relies on the volume not having been
        // changed before.
        QCOMPARE(label->property("text").toString(), QStringLiteral("80 %"));

        QVERIFY(m_page->settle());
        // The handle is itself an item held in a property of the slider; its size and place are
        // needed to grab it.
        QQuickItem* handle = slider->property("handle").value<QQuickItem*>();
        const auto sceneX = [&](double value) {
            // The handle's centre travels the groove less the handle's own width.
            const double left = slider->property("leftPadding").toDouble() + handle->width() / 2;
            // With no padding, an available width of 220 and a handle 20 wide, the centre runs
            // from 10 to 210, so 80 lies at 10 + 200 * 0.8 = 170.
            const double width = slider->property("availableWidth").toDouble() - handle->width();
            return slider->mapToScene(QPointF(left + width * value / 100.0, 0)).x();
        };
        const int y = qRound(handle->mapToScene(QPointF(0, handle->height() / 2)).y());
        // Presses on the centre of the handle, so the press alone should not move the value away
        // from 80.
        int x = qRound(sceneX(80));
        QTest::mousePress(m_page->window(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        // Two steps up and then a long way down, all within one press of the button.
        for (int value : {85, 90, 70}) {
            // Dragged a pixel at a time to a little past the step, which the slider snaps back to.
            const int target = qRound(sceneX(value + (value > 80 ? 1 : -1)));
            // Continues from where the last drag ended. On the way from 90 to 70 the handle also
            // passes 85, 80 and 75.
            while (x != target) {
                x += x < target ? 1 : -1;
                QTest::mouseMove(m_page->window(), QPoint(x, y));
            }
            QTRY_COMPARE(AppContext::instance().preferences()->defaultVolume(), double(value));
            // The button is still held down here, so saving cannot depend on its release.
            QCOMPARE(storedPreferences().defaultVolume(), double(value));
            QCOMPARE(label->property("text").toString(), QStringLiteral("%1 %").arg(value));
        }
        QTest::mouseRelease(m_page->window(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        // Letting go a little beside the step must not store a value between steps.
        QCOMPARE(storedPreferences().defaultVolume(), 70.0);
    }

    // Choosing a language switches texts and direction of the whole window at once, and is saved.
    void languageSwitchesTheWindowLive() {
        // The frame is reached through the "item" property of the object named appFrame.
        QObject* frame = m_page->item(QStringLiteral("appFrame"))->property("item").value<QObject*>();
        QVERIFY(frame);
        const auto mirrored = [&] {
            // An attached property cannot be read by its dotted name with QObject::property(), so
            // QQmlProperty looks it up in the QML context of the frame.
            return QQmlProperty(frame, QStringLiteral("LayoutMirroring.enabled"), qmlContext(frame))
                .read()
                .toBool();
        };
        QVERIFY(!mirrored());
        // Both pointers are kept over the switch on purpose: the same title object must later show
        // the new text.
        QQuickItem* sidebar = m_page->item(QStringLiteral("fixedSidebar"));
        QQuickItem* title = m_page->item(QStringLiteral("settingsTitle"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Einstellungen"));
        // From left to right, the sidebar starts at the left edge of the window.
        QCOMPARE(sidebar->mapToScene(QPointF(0, 0)).x(), 0.0);

        QVERIFY(m_page->click(QStringLiteral("languageSelector")));
        // The entries used here are 0 for German, 1 for English and 2 for Arabic.
        QTRY_VERIFY(m_page->dropDownEntry(QStringLiteral("languageSelector"), 2));
        QCOMPARE(m_page->dropDownEntry(QStringLiteral("languageSelector"), 2)->property("text").toString(),
                 QStringLiteral("العربية"));
        QVERIFY(m_page->clickItem(m_page->dropDownEntry(QStringLiteral("languageSelector"), 2)));
        QTRY_VERIFY(mirrored());
        QCOMPARE(AppStringsScope::instance().language().code(), QStringLiteral("ar"));
        // The same page, not a new one: texts and direction changed in place.
        QCOMPARE(m_page->item(QStringLiteral("settingsTitle")), title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("الإعدادات"));
        // The sidebar has moved from the left edge to the right side of the window. Layout follows
        // the language change later, so this is waited for.
        QTRY_VERIFY(sidebar->mapToScene(QPointF(0, 0)).x() > 1000);
        QCOMPARE(storedPreferences().appLanguage(), QStringLiteral("ar"));
        // The resume choices follow too: the one chosen and those in the drop-down.
        const QHash<QString, QString> arabicResume{
            {QStringLiteral("ask"), QStringLiteral("السؤال دائماً")},
            {QStringLiteral("automatic"), QStringLiteral("تلقائي")},
            {QStringLiteral("fromStart"), QStringLiteral("دائماً من البداية")}};
        // Looks up the expected text by the current choice, so it holds whether or not an earlier
        // case changed that choice.
        QTRY_COMPARE(
            m_page->item(QStringLiteral("resumeBehaviorSelector"))->property("displayText").toString(),
            arabicResume.value(AppContext::instance().preferences()->resumeBehaviorName()));
        QVERIFY(m_page->click(QStringLiteral("resumeBehaviorSelector")));
        QTRY_VERIFY(m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2));
        QCOMPARE(
            m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2)->property("text").toString(),
            QStringLiteral("دائماً من البداية"));
        // Escape closes the list without choosing, so the stored behaviour stays as it is.
        QTest::keyClick(m_page->window(), Qt::Key_Escape);
        // The list has to be gone before the next click, which is meant for another selector.
        QTRY_VERIFY(!m_page->dropDownEntry(QStringLiteral("resumeBehaviorSelector"), 2));

        QVERIFY(m_page->click(QStringLiteral("languageSelector")));
        QTRY_VERIFY(m_page->dropDownEntry(QStringLiteral("languageSelector"), 1));
        QVERIFY(m_page->clickItem(m_page->dropDownEntry(QStringLiteral("languageSelector"), 1)));
        // English runs from left to right again, so the mirroring must also go off, not only on.
        QTRY_VERIFY(!mirrored());
        QCOMPARE(title->property("text").toString(), QStringLiteral("Settings"));

        // German is chosen again because the cases after this one compare German texts.
        QVERIFY(m_page->click(QStringLiteral("languageSelector")));
        QTRY_VERIFY(m_page->dropDownEntry(QStringLiteral("languageSelector"), 0));
        QVERIFY(m_page->clickItem(m_page->dropDownEntry(QStringLiteral("languageSelector"), 0)));
        QTRY_COMPARE(title->property("text").toString(), QStringLiteral("Einstellungen"));
        QCOMPARE(storedPreferences().appLanguage(), QStringLiteral("de"));
    }

    // A page left open while the language changes is laid out as if it had been opened in the new
    // language: the program's own window mirrors the frame from above, not only the frame itself.
    void aPageOpenDuringALanguageSwitchIsLaidOutAgain_data() {
        // Pages outside the settings, each given by the location the router is sent to.
        QTest::addColumn<QString>("location");
        QTest::newRow("playlist list") << QStringLiteral("/playlists");
        QTest::newRow("playlist form") << QStringLiteral("/playlists/add");
        QTest::newRow("movie library") << QStringLiteral("/movies");
    }
    // Measures the same page twice in Arabic: once after switching while it was open, and once
    // after opening it afresh. Items standing in different places were not laid out again by the
    // switch.
    void aPageOpenDuringALanguageSwitchIsLaidOutAgain() {
        QFETCH(QString, location);
        AppPreferencesController* preferences = AppContext::instance().preferences();
        QVERIFY(showPage(location));
        // Set through the controller, since the language selector is not on these pages.
        preferences->setAppLanguage(QStringLiteral("ar"));
        QTRY_COMPARE(AppStringsScope::instance().language().code(), QStringLiteral("ar"));
        QVERIFY(m_page->settle());
        const QMap<QString, QPointF> switched = placesOnPage();
        // The page is left and entered again, so that the second measurement comes from a page
        // opened in Arabic.
        AppRouter::instance().go(QStringLiteral("/"));
        QTRY_VERIFY(!pageItem(location));
        QVERIFY(showPage(location));
        const QMap<QString, QPointF> opened = placesOnPage();
        // Goes back to German before the comparisons, because a failed check leaves the function
        // at once and would leave the following cases in Arabic.
        preferences->setAppLanguage(QStringLiteral("de"));
        QTRY_COMPARE(AppStringsScope::instance().language().code(), QStringLiteral("de"));

        // Guards against passing with nothing compared, for example if hardly any named item was
        // found.
        QVERIFY(opened.size() > 5);
        QStringList moved;
        for (auto it = opened.cbegin(); it != opened.cend(); ++it) {
            const auto before = switched.constFind(it.key());
            // Items found in only one of the two measurements are passed over; only a changed
            // place counts.
            if (before != switched.cend() && *before != it.value()) {
                moved << QStringLiteral("%1 at (%2, %3) opened, (%4, %5) switched")
                             .arg(it.key())
                             .arg(it.value().x())
                             .arg(it.value().y())
                             .arg(before->x())
                             .arg(before->y());
            }
        }
        // All moved items are collected first, so one failure lists every one with both places.
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(QStringLiteral("; "))));
    }

    // Export passwords the dialog refuses: it stays open with the message under the first field.
    void exportPasswordRules_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        // The two entries are equal, so only the length is wrong: 11 characters where 12 are
        // needed.
        QTest::newRow("11 characters") << QStringLiteral("elf-zeichen") << QStringLiteral("elf-zeichen");
        // Long enough, so only the difference between the two fields can be the reason for
        // refusing it.
        QTest::newRow("repeat differs") << goodPassword << goodPassword + QLatin1Char('x');
        QTest::newRow("empty") << QString() << QString();
    }
    void exportPasswordRules() {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QVERIFY(m_page->click(QStringLiteral("backupExportButton")));
        QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordField")));
        // The panel already counts as busy while the dialog is open, before anything is written.
        QVERIFY(m_page->panel()->busy());
        QVERIFY(m_page->item(QStringLiteral("backupBusyBar")));
        QVERIFY(m_page->item(QStringLiteral("backupPasswordRepeatField")));
        QCOMPARE(
            m_page->item(QStringLiteral("backupPasswordField"))->property("passwordCharacter").toString(),
            QStringLiteral("•"));
        QCOMPARE(m_page->object(QStringLiteral("backupPasswordDialog"))->property("width").toDouble(), 380.0);
        // The first field has the focus, so a user can type without clicking into it.
        QVERIFY(m_page->item(QStringLiteral("backupPasswordField"))->hasActiveFocus());
        QVERIFY(!m_page->item(QStringLiteral("backupPasswordError")));

        // For the empty row the fields are not touched at all, as they are when the dialog has
        // just opened.
        if (!password.isEmpty()) {
            QVERIFY(m_page->typeInto(QStringLiteral("backupPasswordField"), password));
            QVERIFY(m_page->typeInto(QStringLiteral("backupPasswordRepeatField"), repeat));
        }
        QVERIFY(m_page->click(QStringLiteral("backupPasswordContinue")));
        QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordError")));
        QCOMPARE(m_page->item(QStringLiteral("backupPasswordError"))->property("text").toString(),
                 QStringLiteral("Mindestens 12 Zeichen und identische Passwörter erforderlich."));
        // The refusal keeps the step, so no file dialog follows and the user can correct the
        // entry.
        QCOMPARE(m_page->panel()->step(), Step::ExportPassword);

        // Cancelled: nothing happens, the buttons come back, and the dialog keeps no text.
        QVERIFY(m_page->click(QStringLiteral("backupPasswordCancel")));
        QTRY_COMPARE(m_page->panel()->step(), Step::Idle);
        QVERIFY(!m_page->item(QStringLiteral("backupBusyBar")));
        QVERIFY(m_page->item(QStringLiteral("backupExportButton"))->isEnabled());
        QVERIFY(m_page->panel()->messageKey().isEmpty());
        // Searches the whole window by name, which also finds a field that is hidden in a closed
        // dialog. If the dialog was destroyed with its fields, there is nothing left to check.
        const auto fields =
            m_page->window()->findChildren<QQuickItem*>(QStringLiteral("backupPasswordField"));
        for (QQuickItem* field : fields) {
            QVERIFY(field->property("text").toString().isEmpty());
        }
    }

    void exportWritesABackupWithTheLatestChange() {
        const QString target = QDir(m_files->path()).filePath(QStringLiteral("export.svbackup"));
        QVERIFY(enterExportPassword(goodPassword));
        QTRY_COMPARE(m_page->panel()->step(), Step::ExportFile);
        QCOMPARE(m_page->panel()->dialog(), BackupPanelModel::Dialog::SaveFileDialog);
        // The suggested name is built from the current date, so it is compared with the same
        // function and not with a fixed text.
        QCOMPARE(m_page->panel()->suggestedFileName(), BackupPanelModel::fileNameFor(QDate::currentDate()));
        // Fixes the form of the name with a chosen date: month and day have two digits, so 3 and 5
        // become 03 and 05.
        QCOMPARE(BackupPanelModel::fileNameFor(QDate(2026, 3, 5)),
                 QStringLiteral("Solvanta-2026-03-05.svbackup"));
        QObject* saveDialog = m_page->object(QStringLiteral("backupSaveDialog"));
        QCOMPARE(saveDialog->property("nameFilters").toStringList(),
                 QStringList{QStringLiteral("Solvanta Backup (*.svbackup)")});
        QCOMPARE(saveDialog->property("defaultSuffix").toString(), QStringLiteral("svbackup"));
        QVERIFY(saveDialog->property("selectedFile")
                    .toUrl()
                    .toString()
                    .endsWith(m_page->panel()->suggestedFileName()));

        // A preference changed just before is in the backup.
        AppContext::instance().preferences()->setDefaultVolume(35);
        m_page->panel()->fileChosen(QUrl::fromLocalFile(target));
        // Checked without waiting: the step changes within the call itself, so there is no moment
        // in which a second export could start.
        QCOMPARE(m_page->panel()->step(), Step::Exporting);
        QCOMPARE(m_page->panel()->dialog(), BackupPanelModel::Dialog::NoDialog);
        QTRY_VERIFY(!saveDialog->property("visible").toBool());
        // While it runs both buttons are disabled and a second click does nothing.
        QVERIFY(!m_page->item(QStringLiteral("backupExportButton"))->isEnabled());
        QVERIFY(!m_page->item(QStringLiteral("backupRestoreButton"))->isEnabled());
        QVERIFY(m_page->item(QStringLiteral("backupBusyBar")));
        // The click is sent to the disabled button; the unchanged step after it shows that it had
        // no effect.
        QVERIFY(m_page->click(QStringLiteral("backupExportButton")));
        QCOMPARE(m_page->panel()->step(), Step::Exporting);

        QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("settingsMessageText")), 30000);
        QCOMPARE(m_page->item(QStringLiteral("settingsMessageText"))->property("text").toString(),
                 QStringLiteral("Verschlüsseltes Backup gespeichert."));
        QVERIFY(!m_page->panel()->busy());
        // The file is read back and decrypted with the same password, which proves its content and
        // not only that a file was written.
        const QByteArray text = test::TempDataDir::readFile(target);
        const json::Value payload =
            test::awaitTask(PortableBackup::decrypt(QString::fromUtf8(text), goodPassword));
        QCOMPARE(payload["playlists"].size(), qsizetype(2));
        // The 35 was set right before the file was chosen, so the export must not miss a change
        // that was only just made.
        QCOMPARE(payload["preferences"]["defaultVolume"].toDouble(), 35.0);
    }

    void exportToAMissingFolderFails() {
        QVERIFY(enterExportPassword(goodPassword));
        QTRY_COMPARE(m_page->panel()->step(), Step::ExportFile);
        // The folder "missing" is not created, so writing fails after the password and the file
        // have been accepted.
        m_page->panel()->fileChosen(QDir(m_files->path()).filePath(QStringLiteral("missing/x.svbackup")));
        QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("settingsMessageText")), 30000);
        QCOMPARE(
            m_page->item(QStringLiteral("settingsMessageText"))->property("text").toString(),
            QStringLiteral("Backup konnte nicht gespeichert werden. Speicherort und Schreibrechte prüfen."));
        // A failed export frees the panel too, so the user can try again at another place.
        QVERIFY(!m_page->panel()->busy());
    }

    // Each dialog of either flow, cancelled: no message, nothing written, the buttons back.
    void cancellingAnyDialogEndsQuietly_data() {
        // Serves both to choose the way through the flow and, except for "outside", as the name of
        // the object that is cancelled.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("save dialog") << QStringLiteral("backupSaveDialog");
        QTest::newRow("open dialog") << QStringLiteral("backupOpenDialog");
        QTest::newRow("restore password") << QStringLiteral("backupPasswordCancel");
        QTest::newRow("confirmation") << QStringLiteral("backupConfirmCancel");
        QTest::newRow("confirmation, outside") << QStringLiteral("outside");
    }
    void cancellingAnyDialogEndsQuietly() {
        QFETCH(QString, dialog);
        // Removes what an earlier case may have staged, so the check at the end speaks about this
        // case only.
        QFile::remove(pendingJournal());
        if (dialog == QLatin1String("backupSaveDialog")) {
            QVERIFY(enterExportPassword(goodPassword));
            QTRY_COMPARE(m_page->panel()->step(), Step::ExportFile);
            QTRY_VERIFY(m_page->object(dialog)->property("visible").toBool());
            // The file dialog is turned down through its own method instead of a click, as if the
            // user had closed it.
            QVERIFY(QMetaObject::invokeMethod(m_page->object(dialog), "reject"));
        } else {
            QVERIFY(m_page->click(QStringLiteral("backupRestoreButton")));
            QTRY_COMPARE(m_page->panel()->step(), Step::RestoreFile);
            if (dialog == QLatin1String("backupOpenDialog")) {
                QTRY_VERIFY(m_page->object(dialog)->property("visible").toBool());
                QVERIFY(QMetaObject::invokeMethod(m_page->object(dialog), "reject"));
            } else {
                m_page->panel()->fileChosen(backupFile());
                QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordField")));
                // Restoring asks for the password once; only an export, which sets a new one, asks
                // for it twice.
                QVERIFY(!m_page->item(QStringLiteral("backupPasswordRepeatField")));
                if (dialog == QLatin1String("backupPasswordCancel")) {
                    QVERIFY(m_page->click(dialog));
                } else {
                    QVERIFY(m_page->typeInto(QStringLiteral("backupPasswordField"), goodPassword));
                    QVERIFY(m_page->click(QStringLiteral("backupPasswordContinue")));
                    // The confirmation appears only after the backup has been decrypted, so this
                    // wait is longer than the others.
                    QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("backupConfirmText")), 30000);
                    QCOMPARE(
                        m_page->item(QStringLiteral("backupConfirmText"))->property("text").toString(),
                        QStringLiteral("2 Playlists wiederherstellen? Beim nächsten Start werden aktuelle "
                                       "Playlists, Favoriten und Einstellungen ersetzt. Eine geschützte "
                                       "Rückfallkopie bleibt lokal erhalten."));
                    if (dialog == QLatin1String("outside")) {
                        // A point in the corner of the window, away from the dialog: clicking
                        // beside it counts as cancelling.
                        QTest::mouseClick(m_page->window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                    } else {
                        QVERIFY(m_page->click(dialog));
                    }
                }
            }
        }
        // The end is the same for every way out, whichever dialog it was and however far the flow
        // had come.
        QTRY_COMPARE(m_page->panel()->step(), Step::Idle);
        QVERIFY(m_page->panel()->messageKey().isEmpty());
        QVERIFY(!m_page->panel()->restartPending());
        QVERIFY(m_page->item(QStringLiteral("backupRestoreButton"))->isEnabled());
        QVERIFY(!QFile::exists(pendingJournal()));
    }

    // Files and passwords the restore refuses, each with the read error in the bar and nothing staged.
    void restoreRefuses_data() {
        // Picks the file that is prepared below; the wrong password row uses a proper backup, the
        // others a bad or absent file.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("password");
        // Tells whether the flow gets as far as the password dialog or ends when the file is
        // chosen.
        QTest::addColumn<bool>("asksPassword");
        QTest::newRow("wrong password")
            << QStringLiteral("backup") << QStringLiteral("falsches-passwort") << true;
        QTest::newRow("foreign file") << QStringLiteral("foreign") << goodPassword << true;
        // A missing file is noticed only after the password has been entered, so the dialog still
        // appears.
        QTest::newRow("missing file") << QStringLiteral("missing") << goodPassword << true;
        QTest::newRow("over 16 MiB") << QStringLiteral("huge") << goodPassword << false;
        // A file of exactly the limit is still accepted for reading and fails later, because its
        // content is no backup; one byte more is refused at once.
        QTest::newRow("exactly 16 MiB") << QStringLiteral("limit") << goodPassword << true;
    }
    void restoreRefuses() {
        QFETCH(QString, file);
        QFETCH(QString, password);
        QFETCH(bool, asksPassword);
        QFile::remove(pendingJournal());
        // For the missing row this path stays as it is and nothing is created there.
        QString path = QDir(m_files->path()).filePath(file);
        if (file == QLatin1String("backup")) {
            path = backupFile();
        } else if (file == QLatin1String("foreign")) {
            test::TempDataDir::writeFile(path, "{\"format\":\"Other-Backup\",\"data\":\"x\"}");
        } else if (file == QLatin1String("huge") || file == QLatin1String("limit")) {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // Sets the length without writing any content: 16777216 bytes for "limit" and 16777217
            // for "huge".
            QVERIFY(sparse.resize(BackupPanelModel::defaultFileSizeLimit +
                                  (file == QLatin1String("huge") ? 1 : 0)));
        }
        QCOMPARE(m_page->panel()->fileSizeLimit(), qint64(16777216));

        QVERIFY(m_page->click(QStringLiteral("backupRestoreButton")));
        QTRY_COMPARE(m_page->panel()->step(), Step::RestoreFile);
        m_page->panel()->fileChosen(QUrl::fromLocalFile(path));
        if (asksPassword) {
            QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordField")));
            // An empty password is refused by the dialog itself.
            QVERIFY(m_page->click(QStringLiteral("backupPasswordContinue")));
            QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordError")));
            // Typed into the dialog that has just refused the empty entry, which shows that it can
            // still be used.
            QVERIFY(m_page->typeInto(QStringLiteral("backupPasswordField"), password));
            QVERIFY(m_page->click(QStringLiteral("backupPasswordContinue")));
        } else {
            // No waiting here: the size is checked within fileChosen(), and the flow is over when
            // it returns.
            QCOMPARE(m_page->panel()->step(), Step::Idle);
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("settingsMessageText")), 30000);
        // One message covers all rows, so the user is not told which of the possible causes it
        // was.
        QCOMPARE(m_page->item(QStringLiteral("settingsMessageText"))->property("text").toString(),
                 QStringLiteral("Backup nicht lesbar: Passwort falsch, Datei beschädigt oder Format nicht "
                                "unterstützt. Es wurde keine neue Wiederherstellung vorbereitet."));
        QVERIFY(!m_page->item(QStringLiteral("backupConfirmText")));
        QVERIFY(!m_page->panel()->busy());
        QVERIFY(!QFile::exists(pendingJournal()));

        // The bar goes by itself.
        m_page->panel()->setMessageDuration(50);
        m_page->panel()->startRestore();
        m_page->panel()->fileCancelled();
        QTRY_VERIFY(!m_page->item(QStringLiteral("settingsMessageText")));
        // For the wrong password row this deletes the shared backup, which backupFile() makes
        // again when it is next needed.
        QFile::remove(path);
    }

    // A staged restore replaces the buttons with the restart note for the life of the page.
    void restoreStagesAndShowsTheRestartNote() {
        // Without this, a file left from before would satisfy the check for a staged restore
        // below.
        QFile::remove(pendingJournal());
        QVERIFY(m_page->click(QStringLiteral("backupRestoreButton")));
        QTRY_COMPARE(m_page->panel()->step(), Step::RestoreFile);
        m_page->panel()->fileChosen(backupFile());
        QTRY_VERIFY(m_page->item(QStringLiteral("backupPasswordField")));
        QVERIFY(m_page->typeInto(QStringLiteral("backupPasswordField"), goodPassword));
        QVERIFY(m_page->click(QStringLiteral("backupPasswordContinue")));
        QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("backupConfirmRestore")), 30000);
        QVERIFY(m_page->click(QStringLiteral("backupConfirmRestore")));
        QTRY_VERIFY_WITH_TIMEOUT(m_page->item(QStringLiteral("backupRestartNote")), 30000);
        QCOMPARE(m_page->item(QStringLiteral("backupRestartNote"))->property("text").toString(),
                 QStringLiteral(
                     "Wiederherstellung vorbereitet. Solvanta vollständig schließen und erneut starten. "
                     "Änderungen bis zum Neustart werden dabei ersetzt."));
        // The buttons are gone and not merely disabled, so no further export or restore can be
        // started from this page.
        QVERIFY(!m_page->item(QStringLiteral("backupExportButton")));
        QVERIFY(!m_page->item(QStringLiteral("backupRestoreButton")));
        QVERIFY(!m_page->item(QStringLiteral("backupBusyBar")));
        QVERIFY(QFile::exists(pendingJournal()));

        // Back on the page later: the buttons again, the restore still staged.
        QVERIFY(m_page->reopen());
        QVERIFY(m_page->item(QStringLiteral("backupExportButton")));
        QVERIFY(!m_page->item(QStringLiteral("backupRestartNote")));
        // The note belongs to the page, but the staged restore lives on disk and outlasts it.
        QVERIFY(QFile::exists(pendingJournal()));
    }

private:
    // The shown page of the route at `location`, or null.
    QQuickItem* pageItem(const QString& location) const {
        // The object name of a page is "page-" followed by the name of its route. The location is
        // compared as well, so a page that belongs to another address is not taken for the one
        // asked for.
        const QString name = AppRouter::instance().routeName();
        QQuickItem* page = m_page->item(QStringLiteral("page-") + name);
        return page && AppRouter::instance().location() == location ? page : nullptr;
    }
    // Waits up to 10 seconds until the page is there and fully opaque, and then for the window to
    // settle, since places measured during a transition would not be final. Returns false if any
    // of this fails.
    bool showPage(const QString& location) {
        AppRouter::instance().go(location);
        return QTest::qWaitFor(
                   [&] {
                       QQuickItem* page = pageItem(location);
                       return page && page->opacity() == 1.0;
                   },
                   10000) &&
               m_page->settle();
    }
    // The scene places of the shown page's visible named items.
    QMap<QString, QPointF> placesOnPage() const {
        // Keyed by item name, so two measurements of the same page can be compared item by item.
        return test::visibleNamedItemPlaces(
            m_page->item(QStringLiteral("page-") + AppRouter::instance().routeName()));
    }

    // Opens the export dialog and enters the same password twice. It returns once Continue is
    // clicked, so callers still have to wait for the next step.
    bool enterExportPassword(const QString& password) {
        if (!m_page->click(QStringLiteral("backupExportButton")) ||
            !QTest::qWaitFor([&] { return m_page->item(QStringLiteral("backupPasswordField")) != nullptr; },
                             5000)) {
            // The dialog did not open in time, so there is no field to type into.
            return false;
        }
        return m_page->typeInto(QStringLiteral("backupPasswordField"), password) &&
               m_page->typeInto(QStringLiteral("backupPasswordRepeatField"), password) &&
               m_page->click(QStringLiteral("backupPasswordContinue"));
    }

    // A backup of two playlists under goodPassword, made once.
    QString backupFile() {
        const QString path = QDir(m_files->path()).filePath(QStringLiteral("two.svbackup"));
        // Decided by the file and not by a flag, so the backup is made again if a case has deleted
        // it.
        if (!QFile::exists(path)) {
            const json::Value payload = json::parse(QByteArray(twoPlaylistPayload));
            // Written directly by the backup code and not through the page, so the restore cases
            // do not depend on the export flow.
            test::awaitTask(PortableBackup::exportTo(path, payload, goodPassword));
        }
        return path;
    }

    // Held by pointer because it may only be made after the key is installed, and is given up by
    // hand at the end.
    std::unique_ptr<test::TempDataDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_files;
    // Declared last, so even without cleanupTestCase the window would be destroyed before the two
    // directories.
    std::unique_ptr<test::SettingsPageDriver> m_page;
};

// This macro provides a GUI application, which the window and the simulated mouse and keys need.
QTEST_MAIN(SettingsPageTest)
#include "tst_settings_page.moc"
