#include "core/widgets/artwork_cache.h"
#include "support/loopback_http_server.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSemaphore>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>

using namespace solvanta;
using test::HttpResponse;

namespace {

QByteArray pngBytes(QColor colour) {
    QImage image(64, 96, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The cache's bound, its failure markers and the order in which waiting downloads start.
class ArtworkCacheTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::LoopbackHttpServer> m_server;
    std::unique_ptr<ArtworkCache> m_cache;

    QString address(const QByteArray& path) const { return m_server->url(QString::fromLatin1(path)); }
    ArtworkEntry* load(const QByteArray& path) {
        ArtworkEntry* entry = m_cache->acquire(address(path));
        if (!QTest::qWaitFor([&] { return entry->state() != ArtworkEntry::State::Pending; }, 10000)) {
            return nullptr;
        }
        return entry;
    }
    QList<QByteArray> requestedPaths() const {
        QList<QByteArray> out;
        for (const test::HttpRequest& r : m_server->requests()) {
            out << r.path;
        }
        return out;
    }

private slots:
    void init() {
        m_server = std::make_unique<test::LoopbackHttpServer>();
        m_cache = std::make_unique<ArtworkCache>();
        artwork::Limits limits;
        limits.open = std::chrono::milliseconds(500); // the other scheme's try against a plain server
        m_cache->setLimits(limits);
    }
    void cleanup() {
        m_cache.reset();
        m_server.reset();
    }

    // The least recently shown image leaves first when the bytes exceed the bound; it is then
    // downloaded again when shown, while the images still held are not.
    void boundedLeastRecentlyUsed() {
        const QByteArray a = pngBytes(Qt::red), b = pngBytes(Qt::green), c = pngBytes(Qt::blue);
        m_server->setRoute("/a.png", HttpResponse::ok(a, "image/png"));
        m_server->setRoute("/b.png", HttpResponse::ok(b, "image/png"));
        m_server->setRoute("/c.png", HttpResponse::ok(c, "image/png"));
        m_cache->setMaxBytes(a.size() + b.size() + c.size() / 2);
        QCOMPARE(m_cache->maxBytes(), qint64(a.size() + b.size() + c.size() / 2));

        QCOMPARE(load("/a.png")->state(), ArtworkEntry::State::Loaded);
        QCOMPARE(load("/b.png")->state(), ArtworkEntry::State::Loaded);
        QCOMPARE(m_cache->heldBytes(), qint64(a.size() + b.size()));
        // Shown again (the decoder reads it): a is now used more recently than b.
        QVERIFY(m_cache->bytes(address("/a.png")));
        QCOMPARE(load("/c.png")->state(), ArtworkEntry::State::Loaded);
        QVERIFY(m_cache->heldBytes() <= m_cache->maxBytes());
        QVERIFY(!m_cache->bytes(address("/b.png")));
        QCOMPARE(*m_cache->bytes(address("/a.png")), a);
        QCOMPARE(*m_cache->bytes(address("/c.png")), c);

        QCOMPARE(load("/a.png")->state(), ArtworkEntry::State::Loaded);
        QCOMPARE(m_server->requestsTo("/a.png").size(), 1);
        QCOMPARE(load("/b.png")->state(), ArtworkEntry::State::Loaded);
        QCOMPARE(m_server->requestsTo("/b.png").size(), 2);
        QCOMPARE(m_cache->downloadsStarted(), 4);
        QVERIFY(m_cache->heldBytes() <= m_cache->maxBytes());
    }

    // A failed address keeps its marker without bytes: shown again, it is not requested again.
    void failureIsRememberedWithoutBytes() {
        m_server->setRoute("/missing.png", HttpResponse::withStatus(404, "no"));
        ArtworkEntry* entry = load("/missing.png");
        QVERIFY(entry);
        QCOMPARE(entry->state(), ArtworkEntry::State::Failed);
        m_cache->release(address("/missing.png"));
        const int requests = m_server->requestCount();
        QCOMPARE(m_cache->acquire(address("/missing.png"))->state(), ArtworkEntry::State::Failed);
        QTest::qWait(100);
        QCOMPARE(m_server->requestCount(), requests);
        QCOMPARE(m_cache->heldBytes(), qint64(0));
        QCOMPARE(m_cache->downloadsStarted(), 1);
    }

    // Six slow downloads hold the server's slots and free them one by one. Meanwhile twenty tiles
    // ask and fifteen of them leave the screen again, then one more asks: it starts first, then the
    // other waiting ones from the newest, and those that left are never requested.
    void visibleTilesFirst() {
        const HttpResponse image = HttpResponse::ok(pngBytes(Qt::yellow), "image/png");
        // Each slot is freed by the test, and only after the download it let in has reached the
        // server; the tiles hold theirs until the end. Two slots freed at once would start two
        // downloads whose arrival order is chance.
        auto gates = std::make_shared<std::array<QSemaphore, ArtworkCache::parallelPerServer>>();
        auto tilesGate = std::make_shared<QSemaphore>();
        const auto heldImage = [tilesGate, image](const test::HttpRequest&) {
            tilesGate->tryAcquire(1, 10000); // a failed test must not hold the server forever
            return image;
        };
        QList<ArtworkEntry*> blockers;
        for (int i = 0; i < ArtworkCache::parallelPerServer; ++i) {
            const QByteArray path = "/busy/" + QByteArray::number(i) + ".png";
            m_server->setRoute(path, [gates, i, image](const test::HttpRequest&) {
                (*gates)[i].tryAcquire(1, 10000); // a failed test must not hold the server forever
                return image;
            });
            blockers << m_cache->acquire(address(path));
        }
        QVERIFY(m_server->waitForRequests(ArtworkCache::parallelPerServer));
        for (int i = 1; i <= 20; ++i) {
            const QByteArray path = "/tile/" + QByteArray::number(i) + ".png";
            m_server->setRoute(path, heldImage);
            m_cache->acquire(address(path));
        }
        for (int i = 1; i <= 15; ++i) {
            m_cache->release(address("/tile/" + QByteArray::number(i) + ".png"));
        }
        m_server->setRoute("/tile/now.png", heldImage);
        ArtworkEntry* now = m_cache->acquire(address("/tile/now.png"));
        for (int i = 0; i < ArtworkCache::parallelPerServer; ++i) {
            (*gates)[i].release();
            QVERIFY(m_server->waitForRequests(ArtworkCache::parallelPerServer + 1 + i));
        }
        tilesGate->release(ArtworkCache::parallelPerServer);
        QTRY_VERIFY_WITH_TIMEOUT(now->state() == ArtworkEntry::State::Loaded, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount(), ArtworkCache::parallelPerServer + 6, 10000);

        QList<QByteArray> tiles;
        for (const QByteArray& path : requestedPaths()) {
            if (path.startsWith("/tile/")) {
                tiles << path;
            }
        }
        QCOMPARE(tiles, (QList<QByteArray>{"/tile/now.png", "/tile/20.png", "/tile/19.png", "/tile/18.png",
                                           "/tile/17.png", "/tile/16.png"}));
        QTest::qWait(200);
        QCOMPARE(m_server->requestCount(), ArtworkCache::parallelPerServer + 6);
        QCOMPARE(m_cache->downloadsStarted(), ArtworkCache::parallelPerServer + 6);
    }

    // Going with downloads running and waiting: the running ones end with it, and nothing more is
    // requested afterwards.
    void destructionStopsItsDownloads() {
        const HttpResponse slow = HttpResponse::ok(pngBytes(Qt::cyan), "image/png").withHeaderDelay(600);
        QList<QPointer<ArtworkEntry>> entries;
        for (int i = 0; i <= ArtworkCache::parallelPerServer; ++i) {
            const QByteArray path = "/slow/" + QByteArray::number(i) + ".png";
            m_server->setRoute(path, slow);
            entries << m_cache->acquire(address(path));
        }
        QVERIFY(m_server->waitForRequests(ArtworkCache::parallelPerServer));
        QCOMPARE(entries.first()->state(), ArtworkEntry::State::Pending);

        m_cache.reset();
        QVERIFY(std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.isNull(); }));
        QTest::qWait(1000); // past the answers of the running ones
        QCOMPARE(m_server->requestCount(), ArtworkCache::parallelPerServer);
    }
};

QTEST_MAIN(ArtworkCacheTest)
#include "tst_artwork_cache.moc"
