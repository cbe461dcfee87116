/*
 * Renders the live TV page with its preview playing, and the programme sheet of the player page.
 * Each shot puts a guide into the shared guide controller or clears it, routes to /live, opens a
 * window, chooses a channel and waits until the preview's position has advanced before taking the
 * picture; sheet shots first go on to the player page. The player settings, guide and route
 * outlive a window, so the settings are overridden before the first one opens and all three are
 * reset after the loop.
 */
#include "live_shots.h"

#include "app_window_qml.h"
#include "guide_fixture_shots.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/live_tv/presentation/live_preview_controller.h"
#include "features/live_tv/presentation/live_tv_view_model.h"
#include "features/player/presentation/player_page_controller.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <memory>

namespace solvanta::screenshots {

namespace {

// Without a guide; with the generated guide; that guide's programme sheet on the player page.
enum class Scene { Plain, Guide, Sheet };

// Searches breadth-first, so of several visible matches the one nearest the root wins. Children of
// a hidden item are queued as well but cannot match, since isVisible() is false below a hidden
// parent. The root must not be null; null comes back when nothing matches.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (item->objectName() == name && item->isVisible()) {
            return item;
        }
        todo << item->childItems();
    }
    return nullptr;
}

// Opens the selected channel on the player page and its programme sheet; false when it did not.
bool openProgrammeSheet(QQuickWindow* window, LiveTvViewModel* model) {
    // Relies on the caller having selected a channel. The controller is looked up on each poll
    // below because the player page appears only after this call.
    model->openSelected();
    PlayerPageController* player = nullptr;
    const bool playing = QTest::qWaitFor(
        [&] {
            player = window->findChild<PlayerPageController*>(QStringLiteral("playerPageController"));
            return player && player->player() && player->player()->position().count() > 1000;
        },
        20000);
    // Skipped when playback did not start, so that case and a missing button both end in the false
    // below.
    QQuickItem* button = playing ? findItem(window->contentItem(), QStringLiteral("epgButton")) : nullptr;
    if (!button || !button->isEnabled()) {
        return false;
    }
    // The click needs scene coordinates: an unscaled 40 x 40 button placed at (100, 200) is hit at
    // (120, 220).
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    auto* sheet = window->findChild<QObject*>(QStringLiteral("programmeSheet"));
    return sheet && QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 3000);
}

} // namespace

int renderLiveShots(QQmlEngine& engine, const QDir& out) {
    // The null audio output of mpv needs no sound device but still keeps playback running at
    // normal speed, which the position checks below depend on. The preview and the player page
    // take their settings separately, so both are overridden.
    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(false);
    settings.audioOutput = QStringLiteral("null");
    LivePreviewController::setPlayerSettingsOverride(settings);
    PlayerPageController::setPlayerSettingsOverride(settings);

    // Rows that name no scene use the default, Plain.
    const struct {
        int width;
        int height;
        const char* language;
        const char* name;
        Scene scene = Scene::Plain;
    } shots[] = {
        {1280, 720, "de", "live-de-1280x720.png"},
        {1280, 720, "ar", "live-ar-1280x720.png"},
        {1920, 1080, "de", "live-de-1920x1080.png"},
        {1920, 1080, "ar", "live-ar-1920x1080.png"},
        {900, 720, "de", "live-de-900x720.png"},
        {900, 720, "ar", "live-ar-900x720.png"},
        {1280, 720, "de", "live-guide-de-1280x720.png", Scene::Guide},
        {1280, 720, "ar", "live-guide-ar-1280x720.png", Scene::Guide},
        {900, 720, "de", "live-guide-de-900x720.png", Scene::Guide},
        {1280, 720, "de", "player-epg-de-1280x720.png", Scene::Sheet},
        {1280, 720, "ar", "player-epg-ar-1280x720.png", Scene::Sheet},
    };
    int failures = 0;
    for (const auto& shot : shots) {
        GuideController* guides = AppContext::instance().guide();
        // The controller keeps its guide between shots, so a plain shot has to clear what an
        // earlier one left.
        if (shot.scene == Scene::Plain) {
            guides->adopt(nullptr);
        } else {
            QStringList ids;
            for (const IptvEntry& channel : AppContext::instance().catalog()->liveEntries()) {
                ids << channel.id();
            }
            // Made anew from the current time for each shot, so the programmes fit the moment of
            // the picture however long the earlier shots took.
            guides->adopt(generatedGuide(ids, QDateTime::currentDateTimeUtc()));
        }
        // Set before the window exists, so that it starts on the live page even when the shot
        // before ended on the player page.
        AppRouter::instance().go(QStringLiteral("/live"));
        QQmlComponent component(&engine);
        component.setData(appWindowQml, QUrl(QStringLiteral("qrc:/screenshots/LiveWindow.qml")));
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return failures + 1;
        }
        window->resize(shot.width, shot.height);
        AppContext::instance().preferences()->setAppLanguage(QString::fromLatin1(shot.language));
        window->property("app").value<QObject*>()->setProperty("languageCode",
                                                               QString::fromLatin1(shot.language));
        if (!QTest::qWaitForWindowExposed(window)) {
            return failures + 1;
        }
        QTest::qWait(400); // page transition
        auto* model = window->findChild<LiveTvViewModel*>();
        // Waits for the last channel to be restored as well, so that a late restore does not
        // replace the channel chosen below.
        bool listed =
            model && QTest::qWaitFor([&] { return model->ready() && model->lastLiveRestored(); }, 10000);
        if (listed) {
            // The sixth of every channel, chosen as a click would.
            model->selectCategory(QVariant());
            // The null category stands for all channels. More than six must be visible before
            // index 5, the sixth counting from zero, is selected. If that does not happen in time,
            // listed turns false and the shot fails below whatever selectChannel() does.
            listed = QTest::qWaitFor(
                [&] { return model->visibleCount() > 6 && model->selectedCategory().isNull(); }, 5000);
            model->selectChannel(5);
        }
        LivePreviewController* preview = model ? model->preview() : nullptr;
        // Without a model listed is false, so the null preview is not touched. The player itself
        // may still be missing at first and is checked on each poll.
        const bool playing =
            listed &&
            QTest::qWaitFor([&] { return preview->player() && preview->player()->position().count() > 3000; },
                            20000);
        if (!playing) {
            std::fprintf(stderr, "the preview did not play for %s\n", shot.name);
            ++failures;
            // Keeps a picture of the state the page was stuck in, for example
            // failed-live-de-1280x720.png.
            window->grabWindow().save(
                out.filePath(QStringLiteral("failed-") + QString::fromLatin1(shot.name)));
            continue;
        }
        if (shot.scene == Scene::Sheet && !openProgrammeSheet(window, model)) {
            std::fprintf(stderr, "the programme sheet did not open for %s\n", shot.name);
            ++failures;
            continue;
        }
        // The pointer rests on the empty foot of the preview pane, so no row or item shows its hover.
        const bool rightToLeft = QString::fromLatin1(shot.language) == QLatin1String("ar");
        // The Arabic layout is mirrored, so the preview pane's foot is on the left: at 1280 x 720
        // the pointer goes to (40, 690), for German to (1240, 690). In a sheet shot it stays where
        // the button was clicked.
        if (shot.scene != Scene::Sheet) {
            QTest::mouseMove(window, QPoint(rightToLeft ? 40 : shot.width - 40, shot.height - 30));
        }
        QTest::qWait(800); // logos and the last frame on screen
        const QString path = out.filePath(QString::fromLatin1(shot.name));
        if (!window->grabWindow().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        // Destroys the window before the next pass changes the guide and route under it; the short
        // wait lets pending events of the teardown run.
        root.reset();
        QTest::qWait(100);
    }
    AppContext::instance().guide()->adopt(nullptr);
    AppRouter::instance().go(QStringLiteral("/live"));
    // An empty optional removes the override, so windows opened later get their usual player
    // settings.
    LivePreviewController::setPlayerSettingsOverride(std::nullopt);
    PlayerPageController::setPlayerSettingsOverride(std::nullopt);
    return failures;
}

} // namespace solvanta::screenshots
