// The video item under a real OpenGL context: the picture is drawn, upright, in every picture mode,
// and items come and go while playing without a crash.
#include "features/player/data/mpv_core.h"
#include "features/player/data/mpv_names.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/mpv_video_item.h"
#include "support/graphics_driver.h"
#include "support/inline_qml.h"
#include "support/player_test_bed.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include <mpv/client.h>

#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

bool isLit(QRgb pixel) {
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) > 48;
}

// The smallest rectangle that holds every pixel that is not black.
QRect litArea(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isLit(line[x])) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool near(const QRect& actual, const QRectF& expected, int tolerance = 2) {
    return qAbs(actual.left() - expected.left()) <= tolerance &&
           qAbs(actual.top() - expected.top()) <= tolerance &&
           qAbs(actual.right() + 1 - expected.right()) <= tolerance &&
           qAbs(actual.bottom() + 1 - expected.bottom()) <= tolerance;
}

// The position libmpv reports at this moment, in seconds; -1 when it has none.
double currentPosition(const MpvPlayer& player) {
    double seconds = -1;
    if (mpv_get_property(player.core()->handle(), mpv::property::timePosition, MPV_FORMAT_DOUBLE, &seconds) <
        0) {
        return -1;
    }
    return seconds;
}

QImage grab(QQuickWindow& window) {
    return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

QByteArray describe(const QRect& drawn) {
    return QStringLiteral("drawn %1,%2 %3x%4")
        .arg(drawn.x())
        .arg(drawn.y())
        .arg(drawn.width())
        .arg(drawn.height())
        .toUtf8();
}

// A window filled by one video item with a player of its own. The item gets the player only on
// `show`, after the case has set up the item and the window the way a page would.
struct PlayerView {
    explicit PlayerView(QSize size)
        : item(new MpvVideoItem(window.contentItem())) {
        window.resize(size);
        item->setSize(size);
    }
    // False when the window never appears.
    bool show() {
        item->setPlayer(&player);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    QQuickWindow window;
    MpvPlayer player{test::PlayerTestBed::settings()};
    MpvVideoItem* item;
};

} // namespace

class TestMpvVideoItem : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_bed = std::make_unique<test::PlayerTestBed>();
    }

    void drawsTheStreamUpright_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("hls") << "/media/hls/index.m3u8";
        QTest::newRow("ts") << "/media/single.ts";
    }
    void drawsTheStreamUpright() {
        QFETCH(QString, path);
        PlayerView view(QSize(320, 180));
        QVERIFY(view.show());
        QSignalSpy frames(view.item, &MpvVideoItem::frameRendered);
        view.player.open(m_bed->server().url(path), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
        // Colour bars: grey at the top left, dark blue at the bottom left, nothing black at the edges.
        QTRY_VERIFY_WITH_TIMEOUT(litArea(grab(view.window)) == QRect(0, 0, 320, 180), 5000);
        const QImage image = grab(view.window);
        const QRgb topLeft = image.pixel(10, 10);
        QVERIFY2(qRed(topLeft) > 150 && qGreen(topLeft) > 150 && qBlue(topLeft) > 150,
                 qPrintable(QString::number(topLeft, 16)));
        const QRgb bottomLeft = image.pixel(10, 170);
        QVERIFY2(qRed(bottomLeft) < 100 && qBlue(bottomLeft) > qRed(bottomLeft),
                 qPrintable(QString::number(bottomLeft, 16)));
        QCOMPARE(view.player.videoWidth(), 320);
        QCOMPARE(view.player.videoHeight(), 180);
    }

    void drawsEachPictureMode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRectF>("expected");
        const QString bars = "/media/single.ts";    // 320x180, 16:9
        const QString square = "/media/tracks.mkv"; // 240x180, 4:3
        const QSize twoToOne(480, 240);
        QTest::newRow("fill") << "fill" << bars << twoToOne << QRectF(0, 0, 480, 240);
        QTest::newRow("crop") << "crop" << bars << twoToOne << QRectF(0, 0, 480, 240);
        QTest::newRow("automatic") << "automatic" << bars << twoToOne << QRectF(26.67, 0, 426.67, 240);
        QTest::newRow("original") << "original" << bars << twoToOne << QRectF(26.67, 0, 426.67, 240);
        QTest::newRow("fit never enlarges") << "fit" << bars << twoToOne << QRectF(80, 30, 320, 180);
        QTest::newRow("fit scales down") << "fit" << bars << QSize(160, 160) << QRectF(0, 35, 160, 90);
        QTest::newRow("classic box") << "classic" << bars << twoToOne << QRectF(80, 30, 320, 180);
        QTest::newRow("wide box") << "wide" << square << QSize(300, 300) << QRectF(37.5, 65.63, 225, 168.75);
        QTest::newRow("automatic 4:3")
            << "automatic" << square << QSize(300, 300) << QRectF(0, 37.5, 300, 225);
        QTest::newRow("fill 4:3") << "fill" << square << QSize(300, 300) << QRectF(0, 0, 300, 300);
    }
    void drawsEachPictureMode() {
        QFETCH(QString, mode);
        QFETCH(QString, path);
        QFETCH(QSize, window);
        QFETCH(QRectF, expected);
        PlayerView view(window);
        view.item->setPictureMode(mode);
        QVERIFY(view.show());
        QSignalSpy frames(view.item, &MpvVideoItem::frameRendered);
        view.player.open(m_bed->server().url(path), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
        QRect drawn;
        QTRY_VERIFY2_WITH_TIMEOUT(near(drawn = litArea(grab(view.window)), expected),
                                  describe(drawn).constData(), 5000);
    }

    void followsAModeChangeWhilePlaying() {
        PlayerView view(QSize(480, 240));
        view.window.setColor(Qt::black); // the part of the window the item leaves free
        QVERIFY(view.show());
        view.player.open(m_bed->server().url("/media/single.ts"), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(near(litArea(grab(view.window)), QRectF(26.67, 0, 426.67, 240)), 10000);
        view.item->setPictureMode("fit");
        QTRY_VERIFY_WITH_TIMEOUT(near(litArea(grab(view.window)), QRectF(80, 30, 320, 180)), 5000);
        // The boxes follow the size of the area.
        view.item->setPictureMode("classic");
        view.item->setSize(QSizeF(480, 120));
        QRect drawn;
        QTRY_VERIFY2_WITH_TIMEOUT(near(drawn = litArea(grab(view.window)), QRectF(160, 15, 160, 90)),
                                  describe(drawn).constData(), 5000);
    }

    void itemsComeAndGoWhilePlaying() {
        QQuickWindow view;
        view.resize(160, 90);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The minute-long stream outlasts the rounds that draw it without opening it again, however
        // slowly they run.
        m_bed->fixtures().longFile();
        const QString longStream = m_bed->server().url("/media/long.mkv");
        auto player = std::make_unique<MpvPlayer>(test::PlayerTestBed::settings());
        player->open(longStream, {}, true);
        for (int round = 0; round < 6; ++round) {
            if (round == 3) {
                // A new player for the second half, the old one released while nothing draws it.
                player = std::make_unique<MpvPlayer>(test::PlayerTestBed::settings());
                player->open(longStream, {}, true);
            }
            auto* item = new MpvVideoItem(view.contentItem());
            item->setSize(QSizeF(160, 90));
            QSignalSpy frames(item, &MpvVideoItem::frameRendered);
            item->setPlayer(player.get());
            if (round % 2 == 1) {
                // Half of the rounds open again, which waits until the new item can draw.
                player->open(longStream, {}, true);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying(), 5000);
            delete item;
            QTest::qWait(50);
        }
        // The player goes first while an item still draws it, then the window with its item.
        auto* item = new MpvVideoItem(view.contentItem());
        item->setSize(QSizeF(160, 90));
        QSignalSpy frames(item, &MpvVideoItem::frameRendered);
        item->setPlayer(player.get());
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
        player.reset();
        QTest::qWait(100);
        QVERIFY(item->player() == nullptr);
    }

    void drawsTheSubtitleLineOverThePicture() {
        const test::InlineQml qml("import QtQuick\nimport Solvanta\n"
                                  "Item { width: 480; height: 270\n"
                                  "  MpvVideoItem { objectName: 'video'; anchors.fill: parent }\n"
                                  "  SubtitleText { objectName: 'subtitle' }\n"
                                  "}",
                                  QUrl(QStringLiteral("qrc:/Solvanta/test.qml")));
        QObject* root = qml.root();
        QVERIFY2(root, qPrintable(qml.errorString()));
        auto* rootItem = qobject_cast<QQuickItem*>(root);
        QQuickWindow view;
        view.resize(480, 270);
        rootItem->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        MpvPlayer player(test::PlayerTestBed::settings());
        auto* video = root->findChild<MpvVideoItem*>("video");
        QVERIFY(video);
        QVERIFY(video->setProperty("player", QVariant::fromValue(&player)));
        QCOMPARE(video->player(), &player);
        auto* subtitle = root->findChild<QQuickItem*>("subtitle");
        QVERIFY(subtitle);
        connect(&player, &MpvPlayer::subtitleTextChanged, subtitle,
                [&] { subtitle->setProperty("text", player.subtitleText()); });
        QVERIFY(!subtitle->isVisible());

        player.open(m_bed->server().url("/media/tracks.mkv"), {}, false);
        player.selectSubtitleTrack("1");
        QTRY_VERIFY_WITH_TIMEOUT(subtitle->isVisible(), 10000);
        // A dark band centred at the bottom, 24 pixels above the edge, with white text on it.
        auto* bandItem = subtitle->childItems().value(0);
        QVERIFY(bandItem);
        const QRect band =
            bandItem->mapRectToScene(QRectF(0, 0, bandItem->width(), bandItem->height())).toRect();
        QCOMPARE(band.bottom() + 1, 270 - 24);
        QVERIFY(qAbs(band.center().x() - 240) <= 1);
        QVERIFY(band.width() > 100 && band.height() >= 32);
        const QImage image = grab(view);
        int dark = 0, white = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                dark += qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel))) < 100 ? 1 : 0;
                white += qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230 ? 1 : 0;
            }
        }
        const int area = band.width() * band.height();
        QVERIFY2(dark > area / 2 && white > 100,
                 qPrintable(QStringLiteral("dark %1 white %2 of %3").arg(dark).arg(white).arg(area)));
    }

    // A resume starts where it was asked to: the start is part of the load, so the first frame
    // drawn is already there (a seek sent right after the load would be refused and start at 0).
    void startsAtTheRequestedPosition_data() {
        QTest::addColumn<bool>("play");
        QTest::newRow("paused") << false;
        QTest::newRow("playing") << true;
    }
    void startsAtTheRequestedPosition() {
        QFETCH(bool, play);
        m_bed->fixtures().longFile();
        PlayerView view(QSize(160, 90));
        QVERIFY(view.show());
        double atFirstFrame = -2;
        connect(view.item, &MpvVideoItem::frameRendered, view.item, [&] {
            if (atFirstFrame == -2) {
                atFirstFrame = currentPosition(view.player);
            }
        });
        MediaOpenOptions options;
        options.start = 40s;
        view.player.open(m_bed->server().url("/media/long.mkv"), {}, play, options);
        QTRY_VERIFY_WITH_TIMEOUT(atFirstFrame != -2, 10000);
        QVERIFY2(atFirstFrame >= 40.0 && atFirstFrame < 42.0, qPrintable(QString::number(atFirstFrame)));
        QTRY_VERIFY_WITH_TIMEOUT(view.player.position() >= 40s, 5000);
        // The sound track's encoder padding may add some milliseconds.
        QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(view.player.duration()), 60s);

        // The start belongs to that load only: the next one begins at the beginning.
        view.player.open(m_bed->server().url("/media/long.mkv"), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(view.player.position() < 1s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(currentPosition(view.player) >= 0, 10000);
        QVERIFY(currentPosition(view.player) < 1.0);
    }

    // An item that cannot draw (no size, hidden) never lets a load start: the load fails after the
    // player's wait instead of waiting for ever.
    void aLoadWithoutADrawingItemFails_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("inWindow");
        QTest::newRow("no size") << QSizeF(0, 0) << true;
        QTest::newRow("outside any window") << QSizeF(160, 90) << false;
    }
    void aLoadWithoutADrawingItemFails() {
        QFETCH(QSizeF, size);
        QFETCH(bool, inWindow);
        QQuickWindow window;
        window.resize(160, 90);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MpvPlayerSettings settings = test::PlayerTestBed::settings();
        settings.videoOutputWait = 500ms;
        MpvPlayer player(settings);
        auto* item = new MpvVideoItem(inWindow ? window.contentItem() : nullptr);
        std::unique_ptr<MpvVideoItem> unowned(inWindow ? nullptr : item);
        item->setSize(size);
        item->setPlayer(&player);
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        player.open(m_bed->server().url("/media/single.ts"), {}, true);
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        QVERIFY(errors.at(0).at(0).toString().startsWith("Video output timeout"));
        QCOMPARE(player.duration(), 0ms);
        // Once it can draw, the next load plays.
        item->setSize(QSizeF(160, 90));
        item->setParentItem(window.contentItem());
        QSignalSpy frames(item, &MpvVideoItem::frameRendered);
        player.open(m_bed->server().url("/media/single.ts"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
    }

    // One item draws a player; a second one is refused and the first keeps drawing.
    void aSecondItemForThePlayerIsRefused() {
        PlayerView view(QSize(160, 90));
        QVERIFY(view.show());
        auto* second = new MpvVideoItem(view.window.contentItem());
        second->setSize(QSizeF(80, 45));
        QSignalSpy refused(second, &MpvVideoItem::errorChanged);
        second->setPlayer(&view.player);
        QCOMPARE(refused.count(), 1);
        QVERIFY(second->player() == nullptr);
        QVERIFY(!second->error().isEmpty());
        QVERIFY(view.item->error().isEmpty());

        QSignalSpy frames(view.item, &MpvVideoItem::frameRendered);
        QSignalSpy secondFrames(second, &MpvVideoItem::frameRendered);
        view.player.open(m_bed->server().url("/media/single.ts"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 10000);
        QVERIFY(secondFrames.isEmpty());

        // When the first lets go, the second may take the player.
        view.item->setPlayer(nullptr);
        second->setPlayer(&view.player);
        QCOMPARE(second->player(), &view.player);
        QVERIFY(second->error().isEmpty());
        view.player.open(m_bed->server().url("/media/single.ts"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!secondFrames.isEmpty(), 10000);
    }

    // Every case has drawn through the driver by now.
    void cleanupTestCase() { test::keepGraphicsDriverLoaded(); }

private:
    std::unique_ptr<test::PlayerTestBed> m_bed;
};

QTEST_MAIN(TestMpvVideoItem)
#include "tst_mpv_video_item.moc"
