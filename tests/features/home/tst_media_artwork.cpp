#include "features/home/widgets/media_artwork_painter.h"

#include <QTest>

using namespace solvanta;

class MediaArtworkTest : public QObject {
    Q_OBJECT

private slots:
    void sameSeedSamePicture() {
        const QList<QColor> colors{QColor(0x16, 0x8B, 0xFF), QColor(0x06, 0x11, 0x1D)};
        const quint32 seed = MediaArtworkPainter::seedHash(QStringLiteral("movie:Arrival"));
        const QImage a = MediaArtworkPainter::render(QSize(200, 300), colors, seed);
        const QImage b = MediaArtworkPainter::render(QSize(200, 300), colors, seed);
        QCOMPARE(a, b);
        QVERIFY(a !=
                MediaArtworkPainter::render(QSize(200, 300), colors,
                                            MediaArtworkPainter::seedHash(QStringLiteral("movie:Dune"))));
        QVERIFY(a != MediaArtworkPainter::render(QSize(200, 300), {Qt::red, Qt::black}, seed));
    }

    void seedHashIsStableAcrossRuns() {
        // Fixed values: a picture must not change between runs or builds.
        QCOMPARE(MediaArtworkPainter::seedHash(QString()), 2166136261u);
        QCOMPARE(MediaArtworkPainter::seedHash(QStringLiteral("a")), 0xE40C292Cu);
        QCOMPARE(MediaArtworkPainter::seedHash(QString::fromUtf8("ä")),
                 MediaArtworkPainter::seedHash(QString::fromUtf8("ä")));
    }

    void picturesFillTheBox() {
        const QImage img = MediaArtworkPainter::render(QSize(300, 200), {Qt::darkBlue, Qt::black}, 7);
        QCOMPARE(img.size(), QSize(300, 200));
        for (const QPoint p :
             {QPoint(0, 0), QPoint(299, 0), QPoint(0, 199), QPoint(299, 199), QPoint(150, 100)}) {
            QCOMPARE(img.pixelColor(p).alpha(), 255);
        }
    }
};

QTEST_GUILESS_MAIN(MediaArtworkTest)
#include "tst_media_artwork.moc"
