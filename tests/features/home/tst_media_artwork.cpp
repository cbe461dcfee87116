/*
 * Checks that generated artwork depends on nothing but its size, colours and seed. A seed string
 * is turned into a number by seedHash(), and render() paints a QImage from that number, so the
 * cases compare whole images for equality, the hash with fixed literals, and single pixels for
 * opacity.
 */
#include "features/home/widgets/media_artwork_painter.h"

#include <QTest>

using namespace solvanta;

class MediaArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void sameSeedSamePicture_data() {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QColor>>("colors");
        const QList<QColor> theme{QColor(0x16, 0x8B, 0xFF), QColor(0x06, 0x11, 0x1D)};
        QTest::newRow("poster") << "movie:Arrival" << QSize(200, 300) << theme;
        QTest::newRow("wide backdrop") << "series:Dark" << QSize(320, 180) << theme;
        QTest::newRow("three colours")
            << "live:42" << QSize(120, 120) << QList<QColor>{Qt::darkRed, Qt::darkBlue, Qt::black};
        // An empty seed is valid input too; its counterpart in the test below is then the seed
        // "x".
        QTest::newRow("empty seed") << "" << QSize(200, 300) << theme;
        QTest::newRow("arabic seed") << QString::fromUtf8("قناة") << QSize(200, 300) << theme;
    }
    void sameSeedSamePicture() {
        QFETCH(QString, seed);
        QFETCH(QSize, size);
        QFETCH(QList<QColor>, colors);
        const quint32 hash = MediaArtworkPainter::seedHash(seed);
        const QImage a = MediaArtworkPainter::render(size, colors, hash);
        const QImage b = MediaArtworkPainter::render(size, colors, hash);
        // QImage compares size and pixel content, so one differing pixel is enough to fail.
        QCOMPARE(a, b);
        // Another seed or other colours give another picture.
        QVERIFY(a != MediaArtworkPainter::render(size, colors,
                                                 MediaArtworkPainter::seedHash(seed + QLatin1Char('x'))));
        QVERIFY(a != MediaArtworkPainter::render(size, {Qt::red, Qt::black}, hash));
    }

    void seedHashIsStableAcrossRuns() {
        // Fixed values: a picture must not change between runs or builds.
        QCOMPARE(MediaArtworkPainter::seedHash(QString()), 2166136261u);
        // Two calls in one process would also agree with a hash that is seeded anew per process,
        // as Qt's qHash can be; a literal would not.
        QCOMPARE(MediaArtworkPainter::seedHash(QStringLiteral("a")), 0xE40C292Cu);
        QCOMPARE(MediaArtworkPainter::seedHash(QString::fromUtf8("ä")),
                 MediaArtworkPainter::seedHash(QString::fromUtf8("ä")));
    }

    void picturesFillTheBox() {
        // The points below are the four corners and the centre. The last valid pixel is (299,
        // 199), and rounded or uncovered corners would show as an alpha below 255.
        const QImage img = MediaArtworkPainter::render(QSize(300, 200), {Qt::darkBlue, Qt::black}, 7);
        QCOMPARE(img.size(), QSize(300, 200));
        for (const QPoint p :
             {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(150, 100)}) {
            QCOMPARE(img.pixelColor(p).alpha(), 255);
        }
    }
};

// Painting into a QImage needs no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(MediaArtworkTest)
#include "tst_media_artwork.moc"
