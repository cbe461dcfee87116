// Renders the application frame without a display (run it under Xvfb) at the window sizes and
// languages that matter for layout, and writes one PNG per view into the given folder. Everything
// it stores goes to a temporary data directory of its own.
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "app_window_qml.h"
#include "core/json/json_reader.h"
#include "core/run_to_end.h"
#include "features/playlists/data/playlist_store.h"
#include "features/settings/data/portable_backup.h"
#include "features/settings/presentation/backup_panel_model.h"
#include "library_fixture_shots.h"
#include "library_page_shots.h"
#include "live_shots.h"
#include "platform/data_protection_handler.h"
#include "player_shots.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Playlists to show on the list beside the fixture's: one verified account and one source whose
// test failed.
QList<solvanta::Playlist> samplePlaylists() {
    using namespace solvanta;
    const DateTime updated = DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 7), QTime(18, 4, 9)));
    return {
        Playlist({.id = QStringLiteral("1741366000000000"),
                  .name = QStringLiteral("Heimserver"),
                  .type = PlaylistType::xtream,
                  .source = QStringLiteral("http://tv.example.net:8080"),
                  .username = QStringLiteral("anna"),
                  .password = QStringLiteral("geheim"),
                  .channelCount = 1262,
                  .lastUpdated = updated,
                  .enabled = false,
                  .verified = true,
                  .contentCounts = {1200, 48, 14}}),
        Playlist(
            {.id = QStringLiteral("1741366000000001"),
             .name = QStringLiteral("Export mit Zugangsdaten"),
             .type = PlaylistType::m3uUrl,
             .source = QStringLiteral(
                 "http://tv.example.net:8080/get.php?username=anna&password=geheim&type=m3u_plus&output=ts"),
             .lastUpdated = updated,
             .enabled = false,
             .verified = false}),
    };
}

// The sample playlists join the fixture's own playlist, which stays the active one.
QCoro::Task<void> addSamplePlaylists() {
    QList<solvanta::Playlist> list = co_await solvanta::PlaylistStore::load();
    list.append(samplePlaylists());
    co_await solvanta::PlaylistStore::save(std::move(list));
}

// What the settings page's backup panel shows in a shot.
enum class Backup { Buttons, Busy, RestartNote, PasswordRefused };

struct Shot {
    int width;
    const char* language;
    const char* location;
    bool menuOpen;
    const char* name;
    int height = 720;
    Backup backup = Backup::Buttons;
    // Scrolled to the end of the page (where the backup panel is).
    bool scrolledDown = false;
};

// Holds every background worker while it is closed, so that an export stays busy for its shot.
class WorkerGate {
public:
    void close() {
        m_held = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < m_held; ++i) {
            QThreadPool::globalInstance()->start([this] { m_open.acquire(); });
        }
    }
    void open() {
        m_open.release(std::exchange(m_held, 0));
        QThreadPool::globalInstance()->waitForDone();
    }
    ~WorkerGate() { open(); }

private:
    QSemaphore m_open;
    int m_held = 0;
};

const QString backupPassword = QStringLiteral("correct horse battery");

const char* backupPayload = R"({"version":1,"playlists":[
{"id":"p1","name":"Wohnzimmer","type":"m3uUrl","source":"http://example.test/a.m3u","enabled":true},
{"id":"p2","name":"Sport","type":"m3uUrl","source":"http://example.test/b.m3u","enabled":false}],
"preferences":{"appLanguage":"de"}})";

bool waitFor(const std::function<bool()>& condition, const char* what) {
    if (QTest::qWaitFor(condition, 20000)) {
        return true;
    }
    std::fprintf(stderr, "the settings page did not reach: %s\n", what);
    return false;
}

// Brings the backup panel of the settings page into the shot's state, the way a user would get
// there, with the file dialog's answer given straight to the panel.
bool prepareBackup(QQuickWindow* window, Backup state, const QString& folder, const QString& backupFile,
                   WorkerGate& gate) {
    if (state == Backup::Buttons) {
        return true;
    }
    auto* panelItem = window->findChild<QQuickItem*>(QStringLiteral("backupPanel"));
    auto* panel = panelItem ? panelItem->property("model").value<solvanta::BackupPanelModel*>() : nullptr;
    if (!panel) {
        std::fprintf(stderr, "no backup panel on the page\n");
        return false;
    }
    using Step = solvanta::BackupPanelModel::Step;
    if (state == Backup::Busy) {
        gate.close();
        panel->startExport();
        panel->passwordEntered(backupPassword);
        panel->fileChosen(QDir(folder).filePath(QStringLiteral("shot.svbackup")));
        return panel->busy();
    }
    if (state == Backup::PasswordRefused) {
        // The export's password dialog after "Continue" with empty fields.
        panel->startExport();
        QObject* dialog = window->findChild<QObject*>(QStringLiteral("backupPasswordDialog"));
        if (!dialog || !waitFor([&] { return dialog->property("opened").toBool(); }, "the password dialog")) {
            return false;
        }
        return QMetaObject::invokeMethod(dialog, "submit");
    }
    panel->startRestore();
    panel->fileChosen(backupFile);
    panel->passwordEntered(backupPassword);
    if (!waitFor([&] { return panel->step() == Step::Confirm; }, "the confirmation")) {
        return false;
    }
    panel->confirmAnswered(true);
    return waitFor([&] { return panel->restartPending(); }, "the restart note");
}

} // namespace

int main(int argc, char* argv[]) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // A data directory of our own, with the sealing key beside it, so no shot touches the user's data.
    QTemporaryDir data;
    if (!data.isValid()) {
        std::fprintf(stderr, "cannot create a temporary data directory\n");
        return 1;
    }
    qputenv("APPDATA", QFile::encodeName(data.path()));
    solvanta::platform::MasterKeyStore::Options sealing;
    sealing.useSecretService = false;
    sealing.keyFilePath = QDir(data.path()).filePath(QStringLiteral("master.key"));
    solvanta::platform::installDataProtectionHandler(sealing);
    const QString backupFile = QDir(data.path()).filePath(QStringLiteral("Solvanta-2026-03-05.svbackup"));
    try {
        solvanta::runToEnd(solvanta::PortableBackup::exportTo(
            backupFile, solvanta::json::parse(QByteArray(backupPayload)), backupPassword));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write the sample backup: %s\n", e.what());
        return 1;
    }

    solvanta::AppTheme::install();
    // Before anything reads data: every page then shows the fixture, never the user's own data.
    solvanta::screenshots::LibraryFixture fixture;
    QCoro::waitFor(addSamplePlaylists());
    if (!fixture.load()) {
        std::fprintf(stderr, "the fixture catalog did not load\n");
        return 1;
    }
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));

    const Shot shots[] = {
        {1280, "de", "/", false, "frame-de-1280x720.png"},
        {900, "de", "/settings", false, "frame-de-900x720.png"},
        {900, "de", "/settings", true, "frame-de-900x720-menu.png"},
        {1280, "ar", "/", false, "frame-ar-1280x720.png"},
        {900, "ar", "/settings", false, "frame-ar-900x720.png"},
        {900, "ar", "/settings", true, "frame-ar-900x720-menu.png"},
        {1280, "de", "/playlists", false, "playlists-de-1280x720.png"},
        {900, "de", "/playlists", false, "playlists-de-900x720.png"},
        {1920, "de", "/playlists/edit/1741366000000000", false, "playlist-form-de-1920x1080.png", 1080},
        {900, "de", "/playlists/edit/1741366000000001", false, "playlist-form-failed-de-900x720.png"},
        {1280, "ar", "/playlists", false, "playlists-ar-1280x720.png"},
        {1920, "ar", "/playlists/edit/1741366000000000", false, "playlist-form-ar-1920x1080.png", 1080},
        {900, "ar", "/playlists", false, "playlists-ar-900x720.png"},
        {900, "ar", "/playlists/edit/1741366000000001", false, "playlist-form-failed-ar-900x720.png"},
        {1920, "de", "/playlists/edit/1741366000000001", false, "playlist-form-failed-de-1920x1080.png",
         1080},
        {1920, "ar", "/playlists/edit/1741366000000001", false, "playlist-form-failed-ar-1920x1080.png",
         1080},
        {1280, "de", "/settings", false, "settings-de-1280x720.png"},
        {1920, "de", "/settings", false, "settings-de-1920x1080-busy.png", 1080, Backup::Busy, true},
        {900, "de", "/settings", false, "settings-de-900x720-restart.png", 720, Backup::RestartNote, true},
        {1280, "ar", "/settings", false, "settings-ar-1280x720.png"},
        {1920, "ar", "/settings", false, "settings-ar-1920x1080-busy.png", 1080, Backup::Busy, true},
        {900, "ar", "/settings", false, "settings-ar-900x720-restart.png", 720, Backup::RestartNote, true},
        {1280, "de", "/settings", false, "settings-de-1280x720-password.png", 720, Backup::PasswordRefused,
         true},
        {1280, "ar", "/settings", false, "settings-ar-1280x720-password.png", 720, Backup::PasswordRefused,
         true},
        // Library pages.
        {1280, "de", "/movies", false, "movies-de-1280x720.png"},
        {900, "de", "/movies", false, "movies-de-900x720.png"},
        {1280, "ar", "/movies", false, "movies-ar-1280x720.png"},
        {900, "ar", "/movies", false, "movies-ar-900x720.png"},
        {1280, "de", "/series", false, "series-de-1280x720.png"},
        {900, "de", "/series", false, "series-de-900x720.png"},
        {1280, "ar", "/series", false, "series-ar-1280x720.png"},
        {900, "ar", "/series", false, "series-ar-900x720.png"},
        {1280, "de", "/favorites", false, "favorites-de-1280x720.png"},
        {900, "de", "/favorites", false, "favorites-de-900x720.png"},
        {1280, "ar", "/favorites", false, "favorites-ar-1280x720.png"},
        {900, "ar", "/favorites", false, "favorites-ar-900x720.png"},
    };
    int failures = 0;
    WorkerGate gate;
    // SOLVANTA_SHOTS=live renders the live TV shots only (while working on that page).
    const bool liveOnly = qEnvironmentVariable("SOLVANTA_SHOTS") == QLatin1String("live");
    for (const Shot& shot : shots) {
        if (liveOnly) {
            break;
        }
        QQmlComponent component(&engine);
        component.setData(solvanta::screenshots::appWindowQml,
                          QUrl(QStringLiteral("qrc:/screenshots/Window.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        window->resize(shot.width, shot.height);
        QObject* iptvApp = window->property("app").value<QObject*>();
        // The page's language drop-down shows the preference, so it is set as well.
        solvanta::AppContext::instance().preferences()->setAppLanguage(QString::fromLatin1(shot.language));
        iptvApp->setProperty("languageCode", QString::fromLatin1(shot.language));
        solvanta::AppRouter::instance().go(QString::fromLatin1(shot.location));
        if (!QTest::qWaitForWindowExposed(window)) {
            return 1;
        }
        // The frame decides between sidebar and slide-in menu from its width: wait for the
        // window's size to reach it first.
        if (!QTest::qWaitFor([&] { return iptvApp->property("width").toInt() == shot.width; }, 5000)) {
            std::fprintf(stderr, "the window did not reach a width of %d\n", shot.width);
            return 1;
        }
        QTest::qWait(300); // page transition
        if (shot.menuOpen) {
            QObject* shell = iptvApp->property("shell").value<QObject*>();
            QObject* menu = shell->property("menu").value<QObject*>();
            // Pressed like a user would: the button hides while the menu is open.
            auto* button = shell->findChild<QQuickItem*>(QStringLiteral("menuButton"));
            if (!button || !button->isVisible()) {
                std::fprintf(stderr, "no floating menu button\n");
                return 1;
            }
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            if (!QTest::qWaitFor([&] { return menu->property("position").toDouble() >= 1.0; }, 5000)) {
                std::fprintf(stderr, "the menu did not open\n");
                return 1;
            }
        }
        if (shot.scrolledDown) {
            auto* scroller = window->findChild<QQuickItem*>(QStringLiteral("settingsScroller"));
            if (!scroller) {
                std::fprintf(stderr, "no settings page to scroll\n");
                return 1;
            }
            const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
            scroller->setProperty("contentY", std::max<qreal>(0, end));
        }
        if (!prepareBackup(window, shot.backup, data.path(), backupFile, gate)) {
            return 1;
        }
        QTest::qWait(1200); // artwork and the last frame on screen
        const QString path = out.filePath(QString::fromLatin1(shot.name));
        const QImage image = window->grabWindow();
        if (shot.backup == Backup::Busy &&
            !window->findChild<QQuickItem*>(QStringLiteral("backupBusyBar"))->isVisible()) {
            std::fprintf(stderr, "the export ended before %s was taken\n", shot.name);
            ++failures;
        }
        gate.open();
        if (shot.backup == Backup::Busy) {
            // The export finishes before its page goes.
            const auto ended = [&] {
                return !window->findChild<QQuickItem*>(QStringLiteral("backupBusyBar"))->isVisible();
            };
            if (!QTest::qWaitFor(ended, 20000)) {
                std::fprintf(stderr, "the export of %s did not end\n", shot.name);
                ++failures;
            }
        }
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
    }
    // Before the player's shots, which move to a data directory of their own.
    if (!liveOnly) {
        failures += solvanta::screenshots::renderLibraryPageShots(engine, out);
        failures += solvanta::screenshots::renderPlayerShots(engine, out);
    }
    failures += solvanta::screenshots::renderLiveShots(engine, out);
    return failures ? 1 : 0;
}
