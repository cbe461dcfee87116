// The player page on a real window with real libmpv: keyboard shortcuts, full screen through the
// window channel (the Linux handler) with the controls hiding after 4 s, closing while in full
// screen, the audio track sheet, the error overlay with the stream details, and for a live channel
// the programme guide in the top bar and its sheet.
#include "app/app_context.h"
#include "app/app_router.h"
#include "app/app_theme.h"
#include "features/guide/presentation/guide_controller.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_page_controller.h"
#include "platform/window_mode_handler.h"
#include "support/await_task.h"
#include "support/graphics_driver.h"
#include "support/player_test_bed.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// The root is a Window, so that create() yields a QQuickWindow. Nothing is passed to the page:
// what to play comes from the session that openAddress sets up beforehand.
const char* harness = R"(
import QtQuick
import Solvanta

Window {
    width: 960
    height: 540
    visible: true
    color: "black"
    EmbeddedPlayerPage {
        anchors.fill: parent
    }
}
)";

// Always a movie; openAddress changes the type when a test needs a live channel.
IptvEntry movieEntry(const QString& id, const QString& url) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = QStringLiteral("Film ") + id;
    fields.url = url;
    fields.type = IptvContentType::movie;
    return IptvEntry(std::move(fields));
}

} // namespace

class TestEmbeddedPlayerPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PlayerTestBed> m_bed;
    std::unique_ptr<test::TempDataDir> m_data;
    // Declared before m_window: members are destroyed in reverse order, so the window goes before
    // the engine that created its contents.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;

    // Opens the page the way the library does, on a window of its own.
    PlayerPageController* open(const QString& path, std::chrono::microseconds initial = 0us) {
        // The id is derived from the path, so opening the same path twice gives the same entry id.
        return openAddress(m_bed->server().url(path), QStringLiteral("page-") + path, initial);
    }
    // Returns null when the harness cannot be created or its window is not exposed, so callers
    // check the result first. The controller is a child of m_window and is valid only until the
    // next open or cleanup().
    PlayerPageController* openAddress(const QString& address, const QString& id,
                                      std::chrono::microseconds initial = 0us, bool live = false) {
        // The previous page goes first, so that it does not react to the route and session set for
        // the new one.
        m_window.reset();
        // Gives the player a known page below it, the one keyboardShortcuts expects to return to
        // after Escape.
        AppRouter::instance().go(QStringLiteral("/movies"));
        IptvEntry entry = movieEntry(id, address);
        if (live) {
            // The entry is rebuilt from a copy of its fields with only the type changed; id, name
            // and address stay the same.
            IptvEntry::Fields fields = entry.fields();
            fields.type = IptvContentType::live;
            entry = IptvEntry(std::move(fields));
        }
        // Has to run before the component is created, since the harness gives the page no other
        // hint of what to play. The empty list and -1 mean that there is no queue.
        openPlayer(AppRouter::instance(), *AppContext::instance().player(), entry,
                   live ? PlaybackOrigin::liveTv(id) : PlaybackOrigin::movieDetails(), {}, -1, std::nullopt,
                   std::nullopt, initial);
        QQmlComponent component(m_engine.get());
        component.setData(harness, QUrl(QStringLiteral("qrc:/tests/PlayerHarness.qml")));
        // The cast gives null both when creation fails and when the root is not a window; the
        // component's error text then says why.
        m_window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!m_window) {
            qWarning() << component.errorString();
            return nullptr;
        }
        if (!QTest::qWaitForWindowExposed(m_window.get())) {
            return nullptr;
        }
        // Shortcuts and active focus in Qt Quick depend on the window being active, so the key
        // tests need this.
        m_window->requestActivate();
        return m_window->findChild<PlayerPageController*>(QStringLiteral("playerPageController"));
    }

    // Walks the visual tree breadth first from the content item and returns the match nearest the
    // root, or null. Hidden items are found too, so tests that care about visibility check it
    // themselves.
    QQuickItem* find(const QString& name) const {
        QList<QQuickItem*> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem* item = todo.takeFirst();
            if (item->objectName() == name) {
                return item;
            }
            todo << item->childItems();
        }
        return nullptr;
    }
    // Searches the QObject tree instead of the visual one, which also reaches sheets and dialogs
    // that are not items themselves.
    QObject* findObject(const QString& name) const { return m_window->findChild<QObject*>(name); }
    // Clicks the item's centre in window coordinates: a 40 by 20 item is hit at its own point (20,
    // 10). The item must not be null, and whatever lies on top at that point gets the click.
    void click(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void key(Qt::Key k) { QTest::keyClick(m_window.get(), k); }

private slots:
    void initTestCase() {
        // The graphics API can only be chosen before the first Qt Quick window sets up its scene
        // graph.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        // Lets QSignalSpy store the milliseconds argument of streamOpened, which resumeQuestion
        // reads back.
        qRegisterMetaType<std::chrono::milliseconds>();
        m_bed = std::make_unique<test::PlayerTestBed>();
        m_bed->fixtures().longFile();
        // Gives the error tests an address that fails the same way on each attempt, including the
        // retry.
        m_bed->server().setRoute("/forbidden", test::HttpResponse::withStatus(403));
        m_data = std::make_unique<test::TempDataDir>();
        m_data->writeNoPlaylists();
        test::installKeyFileSealing();
        PlayerPageController::setPlayerSettingsOverride(test::PlayerTestBed::settings());
        // A callback rather than a pointer, because each test replaces m_window; the handler gets
        // whichever window is current when it asks, or null between tests.
        platform::installWindowModeHandler([this]() -> QWindow* { return m_window.get(); });
        AppTheme::install();
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        // The preferences finish loading later, so no test may read or change them before this.
        QTRY_VERIFY_WITH_TIMEOUT(AppContext::instance().preferences()->loaded(), 5000);
    }
    // Runs after each test and each data row, also after a failed one, so no page keeps playing
    // into the next.
    void cleanup() {
        m_window.reset();
        test::keepGraphicsDriverLoaded();
    }

    void keyboardShortcuts() {
        // Starting at 20 s leaves room to jump in both directions.
        PlayerPageController* page = open(QStringLiteral("/media/long.mkv"), 20s);
        QVERIFY(page);
        MpvPlayer* player = page->player();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 20s, 10000);
        key(Qt::Key_Right);
        // Playing on for the 5 s of the timeout would only get from 20 s to about 25 s, so
        // reaching 29 s takes a jump.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 29s, 5000);
        key(Qt::Key_Left);
        // The position was at least 29 s, so falling below 25 s proves a jump back.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() < 25s, 5000);
        key(Qt::Key_M);
        QTRY_VERIFY_WITH_TIMEOUT(page->muted(), 3000);
        key(Qt::Key_M);
        // Unmuting has to bring back the volume of 80, not just clear the flag.
        QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 80.0, 3000);
        key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!page->playing(), 3000);
        key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(page->playing(), 3000);
        // With a modifier the keys do nothing.
        QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
        // That nothing happens cannot be polled for, so a fixed pause gives a wrong mute time to
        // show up.
        QTest::qWait(300);
        QVERIFY(!page->muted());

        // F twice: full screen and back to the window with the controls shown.
        key(Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(page->fullscreen(), 3000);
        QCOMPARE(m_window->visibility(), QWindow::FullScreen);
        // The player stack moves to another parent for full screen instead of being created anew,
        // and the check after the second F expects it back in the player area.
        QCOMPARE(find("playerStack")->parentItem(), find("fullscreenLayer"));
        key(Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(!page->fullscreen(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->visibility() != QWindow::FullScreen, 3000);
        QCOMPARE(find("playerStack")->parentItem(), find("playerArea"));
        QVERIFY(page->controlsVisible());

        // Escape leaves the page: back to the page below, the session cleared, the resume saved.
        key(Qt::Key_Escape);
        // The window made by the harness owns the page, not the router, so the controller can
        // still be read after it has closed.
        QTRY_VERIFY_WITH_TIMEOUT(page->closed(), 3000);
        QCOMPARE(AppRouter::instance().path(), QStringLiteral("/movies"));
        QVERIFY(!AppContext::instance().player()->hasSession());
    }

    // In full screen the controls go 4 s after the last click and come back with the next one;
    // closing only leaves full screen and playback goes on.
    void fullscreenControlsAndClose() {
        PlayerPageController* page = open(QStringLiteral("/media/long.mkv"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->player()->position() > 0ms, 10000);
        // Looked up once and used again after the switch, which works because the button moves
        // along with the stack.
        QQuickItem* button = find("fullscreenButton");
        QVERIFY(button);
        QCOMPARE(button->property("label").toString(), QStringLiteral("Vollbild"));
        click(button);
        QTRY_VERIFY_WITH_TIMEOUT(page->fullscreen(), 3000);
        QCOMPARE(button->property("label").toString(), QStringLiteral("Vollbild verlassen"));
        QElapsedTimer shown;
        shown.start();
        QVERIFY(page->controlsVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page->controlsVisible(), 6000);
        // The timer starts only after full screen was noticed, a little later than the click that
        // began the 4 s. The limit of 3800 ms allows 200 ms for that delay.
        QVERIFY2(shown.elapsed() >= 3800, qPrintable(QString::number(shown.elapsed())));
        click(find("videoClickArea"));
        QTRY_VERIFY_WITH_TIMEOUT(page->controlsVisible(), 2000);

        // In full screen Escape only leaves full screen; in the window, as in keyboardShortcuts,
        // the same key closes the page.
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!page->fullscreen(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->visibility() != QWindow::FullScreen, 3000);
        QVERIFY(!page->closing());
        QVERIFY(page->playing());
        // The playing flag alone could be stale, so the position must also move on from this
        // sample.
        const auto before = page->player()->position();
        QTRY_VERIFY_WITH_TIMEOUT(page->player()->position() > before, 3000);
        QCOMPARE(AppRouter::instance().path(), playerRoute);
    }

    // The audio sheet lists "auto" and the stream's two tracks; choosing one selects it and
    // becomes the preferred audio language.
    void audioTrackSheet() {
        PlayerPageController* page = open(QStringLiteral("/media/tracks.mkv"));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->player()->tracks().audio.size(), 4, 10000); // auto, no, eng, deu
        QVERIFY(page->audioSheetEnabled());
        click(find("audioTrackButton"));
        auto* sheet = findObject("audioSheet");
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 3000);
        // The player has four choices, but "no" gets no row in the sheet: 4 - 1 = 3.
        QCOMPARE(sheet->property("rows").toList().size(), 3);
        // The German track is row 2 counted from 0 (auto, eng, deu), and its track id, checked
        // below, is 2 as well.
        QQuickItem* german = find("trackRow-2");
        QVERIFY(german);
        const QString label = german->property("text").toString();
        // Only the language at the start and the codec at the end are fixed; the part between them
        // may vary.
        QVERIFY2(label.startsWith(QStringLiteral("deu · ")) && label.endsWith(QStringLiteral(" · aac")),
                 qPrintable(label));
        click(german);
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), 3000);
        QCOMPARE(page->player()->selectedTracks().audio, QStringLiteral("2"));
        // The preference keeps the language code, not the track id, which has a meaning only
        // within one stream.
        QCOMPARE(AppContext::instance().preferences()->preferredAudioLanguage(), QStringLiteral("deu"));
    }

    // The resume question on the page: each way of answering it decides where playback starts.
    void resumeQuestion_data() {
        // The answer is the object name of the button to click, except "escape", which the test
        // turns into a key press. Escape counts as starting over, hence its start of 0.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qint64>("startMs");
        QTest::newRow("Fortsetzen") << "resumeContinue" << qint64(40000);
        QTest::newRow("Von vorne") << "resumeFromStart" << qint64(0);
        QTest::newRow("Escape") << "escape" << qint64(0);
    }
    void resumeQuestion() {
        QFETCH(QString, answer);
        QFETCH(qint64, startMs);
        // The preferences are shared, so this setting also holds for the tests that run later.
        AppContext::instance().preferences()->setResumeBehaviorName(QStringLiteral("ask"));
        // One id per answer, for example resume-escape, keeps the progress of one row from
        // reaching the next.
        const QString id = QStringLiteral("resume-") + answer;
        PlayerSession saved = PlayerSession::fromEntry(movieEntry(id, m_bed->server().url("/media/long.mkv")),
                                                       PlaybackOrigin::movieDetails());
        // Awaited, so that the position of 40 s out of 60 s is stored before the page opens and
        // looks for it.
        test::awaitTask(AppContext::instance().playbackData()->saveProgress(saved, 40s, 60s));
        PlayerPageController* page = openAddress(m_bed->server().url("/media/long.mkv"), id);
        QVERIFY(page);
        // Attached before the question is answered. Exactly one signal is expected, so opening the
        // stream early and then again after the answer would be caught.
        QSignalSpy opened(page, &PlayerPageController::streamOpened);
        QObject* dialog = findObject("resumeDialog");
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 5000);
        QCOMPARE(findObject("resumeText")->property("text").toString(),
                 QStringLiteral("Wiedergabe bei 00:40 fortsetzen?"));
        // A click beside the dialog does not close it.
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::qWait(200);
        QVERIFY(dialog->property("visible").toBool());
        if (answer == "escape") {
            key(Qt::Key_Escape);
        } else {
            click(find(answer));
        }
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 5000);
        // The second signal argument is the start position: 40000 ms after continuing, 0 after the
        // other two answers.
        QCOMPARE(opened.first().at(1).value<std::chrono::milliseconds>(), std::chrono::milliseconds{startMs});
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), 3000);
        // Escape must be used up by the dialog and not go on to close the page.
        QVERIFY(!page->closing());
    }

    // "Extern öffnen" hands the address, as one argument, to the desktop's opener: characters a
    // shell would act on reach it unchanged and start nothing.
    void opensExternallyWithoutAShell() {
        QTemporaryDir bin;
        const QString record = bin.filePath("opened.txt");
        const QString marker = bin.filePath("injected");
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8());
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // The folder comes first in the search path, so this xdg-open is found before an installed
        // one; the old path stays behind it for everything else.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        // In a shell, & and ; would end the command and cut the address short. The forbidden route
        // makes the page show its error overlay, which holds the button for opening externally.
        const QString address =
            m_bed->server().url("/forbidden") + QStringLiteral("?a=1&b=2;touch%20") + marker;
        PlayerPageController* page = openAddress(address, QStringLiteral("external"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), 5000);
        click(find("playerErrorExternal"));
        QTRY_VERIFY_WITH_TIMEOUT(findObject("externalDialog")->property("opened").toBool(), 3000);
        click(find("externalConfirm"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 5000);
        // The environment belongs to the whole process, so the old path is put back as soon as the
        // opener has run.
        qputenv("PATH", path);
        QFile written(record);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The shell creates the file before printf fills it, so it may be empty at first. The
        // comma expression closes and reopens it on each try until there is content.
        QTRY_VERIFY_WITH_TIMEOUT(written.size() > 0 ||
                                     (written.close(), written.open(QIODevice::ReadOnly), written.size() > 0),
                                 3000);
        // Skipping empty parts drops the piece after the last line break.
        const QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("1"));
        QCOMPARE(lines.value(1), address);
        QTest::qWait(300);
        QVERIFY(!QFile::exists(marker));
    }

    // A live channel with a guide shows its running programme in the top bar, and the "EPG" button
    // opens the sheet of today's and tomorrow's programmes with the running one highlighted and in
    // view; without a guide for the channel the button stays disabled.
    void programmeGuide_data() {
        QTest::addColumn<bool>("withGuide");
        QTest::newRow("with a guide") << true;
        QTest::newRow("without") << false;
    }
    void programmeGuide() {
        QFETCH(bool, withGuide);
        const QString id = QStringLiteral("p1:live/guide");
        // Taken once, so that all programmes join without gaps or overlaps.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QHash<QString, QList<guide::Programme>> byEntry;
        QList<guide::Programme> programmes;
        // Twelve half-hour programmes before the running one, so that it must be scrolled to.
        for (int i = 12; i >= 1; --i) {
            programmes << guide::Programme{now.addSecs(-1800 * i - 600),
                                           now.addSecs(-1800 * (i - 1) - 600),
                                           QStringLiteral("Vorher %1").arg(i),
                                           {},
                                           {},
                                           {},
                                           {}};
        }
        // Began 10 minutes ago and has 20 minutes left, so it remains the running one for the
        // length of the test.
        programmes << guide::Programme{now.addSecs(-600),
                                       now.addSecs(1200),
                                       QStringLiteral("Laufend"),
                                       QStringLiteral("Folge 3"),
                                       {},
                                       {},
                                       {}}
                   << guide::Programme{
                          now.addSecs(1200), now.addSecs(4800), QStringLiteral("Spätfilm"), {}, {}, {}, {}};
        // Without a guide for this channel the programmes go to another id, so the button must
        // depend on the channel and not on whether there is a guide at all.
        byEntry.insert(withGuide ? id : QStringLiteral("p1:live/other"), programmes);
        AppContext::instance().guide()->adopt(guide::GuideIndex::fromProgrammes(std::move(byEntry)));

        PlayerPageController* page =
            openAddress(m_bed->server().url(QStringLiteral("/media/long.mkv")), id, 0us, true);
        QVERIFY(page);
        QTRY_VERIFY(page->isLive());
        QQuickItem* button = find(QStringLiteral("epgButton"));
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->isEnabled(), withGuide);
        QCOMPARE(find(QStringLiteral("playerNow"))->isVisible(), withGuide);
        auto* sheet = findObject(QStringLiteral("programmeSheet"));
        QVERIFY(sheet);
        // Clicked in both rows: the disabled button must leave the sheet closed.
        click(button);
        if (!withGuide) {
            QTest::qWait(300);
            QVERIFY(!sheet->property("visible").toBool());
            // The guide is shared, so each way out of the test takes the programmes away again.
            AppContext::instance().guide()->adopt(nullptr);
            return;
        }
        QCOMPARE(find(QStringLiteral("playerNow"))->property("title").toString(), QStringLiteral("Laufend"));
        QCOMPARE(find(QStringLiteral("playerNext"))->property("title").toString(),
                 QStringLiteral("Spätfilm"));
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 3000);
        // The running programme is highlighted and lies inside the list's view.
        QQuickItem* list = find(QStringLiteral("programmeList"));
        QVERIFY(list);
        // The rows are children of the list's content item, not of the list itself. The name
        // prefix used below keeps anything else in there out.
        const QList<QQuickItem*> rows = list->property("contentItem").value<QQuickItem*>()->childItems();
        QQuickItem* current = nullptr;
        for (QQuickItem* item : rows) {
            if (item->objectName().startsWith(QLatin1String("programme-")) &&
                item->property("current").toBool()) {
                current = item;
            }
        }
        QVERIFY(current);
        QCOMPARE(current->property("title").toString(), QStringLiteral("Laufend"));
        // Mapped into the list's own coordinates, where its view starts at (0, 0). The whole row
        // has to fit inside, so one that is cut off at an edge fails.
        const QRectF inList = current->mapRectToItem(list, QRectF(0, 0, current->width(), current->height()));
        QVERIFY2(QRectF(0, 0, list->width(), list->height()).contains(inList),
                 qPrintable(QStringLiteral("at %1 of %2").arg(inList.y()).arg(list->height())));
        // The loop above keeps only the last match, so a separate count is needed to show that no
        // second row is highlighted.
        int marked = 0;
        for (QQuickItem* item : rows) {
            marked += item->objectName().startsWith(QLatin1String("programme-")) &&
                      item->property("current").toBool();
        }
        QCOMPARE(marked, 1);
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->property("visible").toBool(), 3000);
        AppContext::instance().guide()->adopt(nullptr);
    }

    void errorOverlayAndStreamDetails() {
        PlayerPageController* page = open(QStringLiteral("/forbidden"));
        QVERIFY(page);
        // The overlay is looked up on each try and tested for null before its visibility is read.
        QTRY_VERIFY_WITH_TIMEOUT(find("errorOverlay") && find("errorOverlay")->isVisible(), 5000);
        QCOMPARE(find("playerErrorMessage")->property("text").toString(),
                 QStringLiteral("Zugriff verweigert"));
        click(find("playerErrorDetails"));
        auto* details = findObject("streamDetailsText");
        QVERIFY(details);
        QTRY_VERIFY_WITH_TIMEOUT(findObject("streamDetailsDialog")->property("opened").toBool(), 3000);
        // The first three lines and the last one have fixed places; lines between them are not
        // checked.
        const QStringList lines = details->property("text").toString().split('\n');
        QCOMPARE(lines.first(), QStringLiteral("Typ: VOD"));
        QCOMPARE(lines.at(1), QStringLiteral("Protokoll: http"));
        QCOMPARE(lines.at(2), QStringLiteral("Host: 127.0.0.1"));
        QCOMPARE(lines.last(), QStringLiteral("Fehler: Zugriff verweigert"));
        click(find("streamDetailsClose"));
        QTRY_VERIFY_WITH_TIMEOUT(!findObject("streamDetailsDialog")->property("visible").toBool(), 3000);
        // Try again: a fresh open from the first address, failing the same way.
        QSignalSpy opened(page, &PlayerPageController::streamOpened);
        click(find("playerErrorRetry"));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 3000);
        // Checked after the new streamOpened, because the first attempt had already set an error
        // and the flag alone would not prove a second failure.
        QTRY_VERIFY_WITH_TIMEOUT(page->hasError(), 5000);
    }
};

QTEST_MAIN(TestEmbeddedPlayerPage)
#include "tst_embedded_player_page.moc"
