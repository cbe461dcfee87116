/*
 * Renders the player page into PNG files, one fresh window per shot. It first makes a local clip
 * and starts a loopback server for the error scenes, then sets the player settings override. For
 * each shot it resets the shared router, opens the player through it, waits until the clip is
 * playing or the error has arrived, and grabs the window. The server answers from this thread's
 * event loop, so it works only while the waits spin it. A shot that misses its scene is counted
 * and the run goes on, but without a clip or an exposed window the run ends at once.
 */
#include "player_shots.h"
#include "test_clip.h"

#include "app/app_context.h"
#include "app/app_router.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_page_controller.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace solvanta::screenshots {

namespace {

// The `app` alias lets the C++ side reach the IptvApp inside and set its language. The window is
// visible from the start, since the loop waits for it to be exposed.
const char* windowQml = R"(
import QtQuick
import Solvanta

Window {
    property alias app: app
    visible: true
    width: 1280
    height: 720
    color: AppTheme.dark.pageBackground
    IptvApp {
        id: app
        anchors.fill: parent
    }
}
)";

// A clip with a moving test picture and two audio tracks (English, German).
bool makeClip(const QString& path) {
    // makeTestClip puts its picture source first, so the two tones are inputs 1 and 2 for `-map`.
    // The sources have no end of their own; `-t 30` stops them. The second audio stream gets six
    // channels, so the two tracks differ in more than language.
    return makeTestClip(
        path, {"-f", "lavfi", "-i", "sine=frequency=440", "-f", "lavfi", "-i", "sine=frequency=660"},
        {"-map", "0:v", "-map", "1:a", "-map", "2:a", "-t", "30", "-ac:a:1", "6", "-metadata:s:a:0",
         "language=eng", "-metadata:s:a:1", "language=deu"});
}

IptvEntry entry(const QString& id, const QString& name, const QString& url) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.url = url;
    fields.type = IptvContentType::movie;
    return IptvEntry(std::move(fields));
}

// Walks the visual tree breadth first, so the match nearest to the root wins. It follows
// childItems() rather than QObject children, because an item's visual parent need not be its
// QObject parent. `root` must not be null; null comes back when no item has the name.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem* item = todo.takeFirst();
        if (item->objectName() == name) {
            return item;
        }
        todo << item->childItems();
    }
    return nullptr;
}

} // namespace

int renderPlayerShots(QQmlEngine& engine, const QDir& out) {
    QTemporaryDir data;
    // Set before the loop builds the app, so code that reads APPDATA from then on gets the
    // temporary folder. QTemporaryDir removes that folder on return.
    qputenv("APPDATA", data.path().toLocal8Bit());
    const QString clip = data.filePath(QStringLiteral("clip.mp4"));
    if (!makeClip(clip)) {
        std::fprintf(stderr, "ffmpeg could not make the player's clip\n");
        return 1;
    }
    // Every request of the failing stream is refused.
    QTcpServer refusing;
    // No port is given, so the system picks a free one; the error scenes read it back with
    // serverPort().
    refusing.listen(QHostAddress::LocalHost);
    QObject::connect(&refusing, &QTcpServer::newConnection, &refusing, [&refusing] {
        while (QTcpSocket* socket = refusing.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the pending reply has been written.
                socket->disconnectFromHost();
            });
        }
    });
    // The override is in place before the first window exists, so it is there for every player
    // page of the loop. The null audio output lets the clip play without a sound device.
    MpvPlayerSettings settings;
    settings.video = playerVideoConfiguration(false);
    settings.audioOutput = QStringLiteral("null");
    PlayerPageController::setPlayerSettingsOverride(settings);

    enum class Scene { Controls, Sheet, Error };
    // `width` has a default, so only the narrow shots give one. The size in `name` is plain text
    // and must be kept in step by hand.
    struct Shot {
        const char* language;
        Scene scene;
        const char* name;
        int width = 1280;
    };
    // Controls and errors are taken at both widths, the sheet only at 1280: 4 + 2 + 4 = 10 shots.
    const Shot shots[] = {
        {"de", Scene::Controls, "player-de-1280x720.png"},
        {"ar", Scene::Controls, "player-ar-1280x720.png"},
        {"de", Scene::Controls, "player-de-900x720.png", 900},
        {"ar", Scene::Controls, "player-ar-900x720.png", 900},
        {"de", Scene::Sheet, "player-sheet-de-1280x720.png"},
        {"ar", Scene::Sheet, "player-sheet-ar-1280x720.png"},
        {"de", Scene::Error, "player-error-de-1280x720.png"},
        {"ar", Scene::Error, "player-error-ar-1280x720.png"},
        {"de", Scene::Error, "player-error-de-900x720.png", 900},
        {"ar", Scene::Error, "player-error-ar-900x720.png", 900},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        // The router outlives each window and still holds the last shot's player page. go()
        // replaces the whole stack, so every player opens above /movies alone.
        AppRouter::instance().go(QStringLiteral("/movies"));
        QQmlComponent component(&engine);
        component.setData(windowQml, QUrl(QStringLiteral("qrc:/screenshots/PlayerWindow.qml")));
        // Declared after the component, so the window is destroyed before it on every way out of
        // the loop body.
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return failures + 1;
        }
        // Overrides the 1280 of the QML text; the height stays 720 for all shots.
        window->setWidth(shot.width);
        window->property("app").value<QObject*>()->setProperty("languageCode",
                                                               QString::fromLatin1(shot.language));
        const bool failing = shot.scene == Scene::Error;
        const QString url =
            failing ? QStringLiteral("http://127.0.0.1:%1/movie/user/secret/1.mkv").arg(refusing.serverPort())
                    : clip;
        openPlayer(AppRouter::instance(), *AppContext::instance().player(),
                   entry(QStringLiteral("shot"), QStringLiteral("Big Buck Test Pattern"), url),
                   PlaybackOrigin::movieDetails(), {}, -1, std::nullopt, std::nullopt,
                   std::chrono::microseconds::zero(), PlaylistType::m3uFile);
        QTest::qWait(400); // page transition
        // Looked up only after the transition, when the page should exist. If it is null, the `&&`
        // below skips the 20 second wait and the shot counts as failed.
        auto* controller = window->findChild<PlayerPageController*>(QStringLiteral("playerPageController"));
        const bool ready = controller && QTest::qWaitFor(
                                             [&] {
                                                 return failing
                                                            ? controller->hasError()
                                                            : controller->player()->position().count() > 2000;
                                             },
                                             20000);
        // Saves what the window shows under a `failed-` name, so the cause can be seen, and moves
        // on to the next shot.
        if (!ready) {
            std::fprintf(stderr, "the player did not reach the scene of %s: %s\n", shot.name,
                         controller && controller->error() ? qPrintable(*controller->error()) : "");
            ++failures;
            window->grabWindow().save(
                out.filePath(QStringLiteral("failed-") + QString::fromLatin1(shot.name)));
            continue;
        }
        if (shot.scene == Scene::Sheet) {
            QQuickItem* button = findItem(window->contentItem(), QStringLiteral("audioTrackButton"));
            // Scene coordinates are those of the window, which is what mouseClick takes. A 40 x 40
            // button at (1000, 600) is clicked at (1020, 620).
            const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        }
        QTest::qWait(500);
        const QString path = out.filePath(QString::fromLatin1(shot.name));
        if (!window->grabWindow().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        } else {
            std::printf("%s\n", qPrintable(path));
        }
        // Destroys the window here and not at the end of the body, so the events of the next 100
        // ms are handled with it already gone, before the next shot starts.
        root.reset();
        QTest::qWait(100);
    }
    PlayerPageController::setPlayerSettingsOverride(std::nullopt);
    return failures;
}

} // namespace solvanta::screenshots
