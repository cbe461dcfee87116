/*
 * Tests how CatalogStore names, writes and reads its cache files, and that the fast decoder treats
 * JSON just as the record's own reader does. The store tests make a temporary data directory and
 * install a key file in it before calling save or load, since saved files are sealed. A missing
 * file gives an empty list, whereas a damaged one raises an AppError and stays on disk unchanged.
 * The decoder tests need no files and compare two ways of reading the same bytes.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "features/catalog/data/catalog_entries_codec.h"
#include "features/catalog/data/catalog_store.h"
#include "support/await_task.h"
#include "support/temp_data_dir.h"
#include "support/test_sealing.h"

#include <QDir>
#include <QTest>

using namespace solvanta;

namespace {

// The name holds a non-ASCII letter and quotation marks, so a round trip also covers text encoding
// and JSON escaping. The optional fields are filled so that losing one would break the comparison.
IptvEntry entry(const QString& id, IptvContentType type = IptvContentType::live) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = QStringLiteral("Name ") + id + QStringLiteral(" ä \"q\"");
    f.url = QStringLiteral("http://h/") + id;
    f.type = type;
    f.group = QStringLiteral("Gruppe");
    f.year = 2020;
    f.alternateUrls = {QStringLiteral("http://alt/") + id};
    return IptvEntry(std::move(f));
}

} // namespace

class CatalogStoreTest : public QObject {
    Q_OBJECT
private slots:
    void safeKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("safe");
        // Letters, digits, hyphens and underscores pass through as they are.
        QTest::newRow("unchanged") << "17_demo-public-animation-tv"
                                   << "17_demo-public-animation-tv";
        QTest::newRow("blank and slash") << "a b/c"
                                         << "a_b_c";
        // Five characters stand between a and b: blank, slash, blank, backslash, blank. They
        // become one underscore, not five.
        QTest::newRow("runs collapse") << "a / \\ b"
                                       << "a_b";
        // The dot is kept and separates the two replaced letters, so their underscores do not
        // merge.
        QTest::newRow("non-ascii") << "ä.ö"
                                   << "_._";
    }
    void safeKeys() {
        QFETCH(QString, key);
        QFETCH(QString, safe);
        QCOMPARE(CatalogStore::safeCacheKey(key), safe);
    }

    void saveWritesKeyedAndDefaultFilesAndLoadsThemBack() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        const QList<IptvEntry> entries{entry(QStringLiteral("p:1")),
                                       entry(QStringLiteral("p:2"), IptvContentType::movie),
                                       entry(QStringLiteral("p:3"), IptvContentType::series)};
        // A single save with a key writes two files: catalog_p.json and the default catalog.json.
        test::awaitTask(CatalogStore::save(entries, QStringLiteral("p")));
        const QByteArray keyed = test::TempDataDir::readFile(dir.file(QStringLiteral("catalog_p.json")));
        // The prefix shows that the file was written sealed and not as plain JSON.
        QVERIFY(keyed.startsWith("Solvanta-DPAPI-v1:"));
        QVERIFY(test::TempDataDir::readFile(dir.file(QStringLiteral("catalog.json")))
                    .startsWith("Solvanta-DPAPI-v1:"));
        // With false there is no fallback, so this result can come only from the keyed file.
        // Without a key the next call reads the default file.
        QCOMPARE(test::awaitTask(CatalogStore::load(QStringLiteral("p"), false)), entries);
        QCOMPARE(test::awaitTask(CatalogStore::load(std::nullopt)), entries);
    }

    void missingKeyedFileFallsBackOnlyWhenAsked() {
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        // Saved without a key, so only the default file can supply entries for "other".
        test::awaitTask(CatalogStore::save({entry(QStringLiteral("a:1"))}, std::nullopt));
        // A missing file is not an error: without the fallback the load succeeds with an empty
        // list.
        QVERIFY(test::awaitTask(CatalogStore::load(QStringLiteral("other"), false)).isEmpty());
        QCOMPARE(test::awaitTask(CatalogStore::load(QStringLiteral("other"), true)).size(), 1);
    }

    void plainCacheFilesAreRead_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        // Valid JSON whose top level is not an array counts as an empty catalog, not as damage.
        QTest::newRow("object at top level") << QByteArray("{\"id\":\"x\"}") << 0;
        // The number and the string are passed over and the one object is kept, which leaves 1
        // entry.
        QTest::newRow("non-objects skipped")
            << QByteArray("[1,\"x\",{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\"}]") << 1;
    }
    void plainCacheFilesAreRead() {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        // The text has no sealing prefix, and load must still accept it as plain JSON.
        test::TempDataDir::writeFile(dir.file(QStringLiteral("catalog.json")), text);
        QCOMPARE(test::awaitTask(CatalogStore::load(std::nullopt)).size(), count);
    }

    void damagedCachesFailWithoutTouchingTheFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not json") << QByteArray("[{");
        // An object with a field of the wrong type fails the whole load, unlike an element that is
        // no object at all, which is skipped.
        QTest::newRow("invalid entry") << QByteArray("[{\"id\":\"a\",\"name\":1,\"url\":\"u\"}]");
        // The prefix announces sealed content, but the bytes behind it do not open with the key
        // installed here.
        QTest::newRow("sealed under another key")
            << QByteArray("Solvanta-DPAPI-v1:") + QByteArray(80, 'z').toBase64();
    }
    void damagedCachesFailWithoutTouchingTheFile() {
        QFETCH(QByteArray, text);
        test::TempDataDir dir;
        test::installKeyFileSealingAt(dir.root() + QStringLiteral("/key"));
        // Loading key "k" without fallback reads this very file, so the error cannot come from
        // another one.
        const QString file = dir.file(QStringLiteral("catalog_k.json"));
        test::TempDataDir::writeFile(file, text);
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(CatalogStore::load(QStringLiteral("k"), false)));
        // Compares the bytes after the failure: load must neither rewrite nor delete a file it
        // cannot read.
        QCOMPARE(test::TempDataDir::readFile(file), text);
    }

    // The fast cache reader must agree with the record's own reader on every input.
    void decoderAgreesWithTheRecordReader_data() {
        QTest::addColumn<QByteArray>("element");
        // Sets every field the other rows vary and puts a number among the alternate addresses, so
        // both readers must treat a foreign array element alike.
        QTest::newRow("full") << QByteArray(
            "{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"group\":\"g\",\"type\":\"movie\",\"logoUrl\":\"l\","
            "\"tvgId\":\"t\",\"seriesId\":\"s\",\"tmdbId\":\"1\",\"imdbId\":\"tt\",\"year\":1999,"
            "\"seasonNumber\":2,"
            "\"episodeNumber\":3,\"alternateUrls\":[\"x\",1,\"y\"]}");
        QTest::newRow("minimal") << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\"}");
        QTest::newRow("nulls") << QByteArray(
            "{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"group\":null,\"type\":null,"
            "\"year\":null,\"alternateUrls\":null,\"logoUrl\":null}");
        QTest::newRow("unknown type")
            << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"type\":\"radio\"}");
        // Both readers must settle on the same one of the two names.
        QTest::newRow("duplicate key")
            << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"name\":\"m\"}");
        QTest::newRow("real year") << QByteArray(
            "{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"year\":1500.0}");
        // 99999999999 does not fit in a 32-bit int, so both readers must handle the overflow in
        // the same way.
        QTest::newRow("huge year") << QByteArray(
            "{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"year\":99999999999}");
        QTest::newRow("text year") << QByteArray(
            "{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"year\":\"1999\"}");
        QTest::newRow("missing url") << QByteArray("{\"id\":\"a\",\"name\":\"n\"}");
        QTest::newRow("null id") << QByteArray("{\"id\":null,\"name\":\"n\",\"url\":\"u\"}");
        QTest::newRow("urls not array")
            << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"alternateUrls\":\"x\"}");
        QTest::newRow("group number")
            << QByteArray("{\"id\":\"a\",\"name\":\"n\",\"url\":\"u\",\"group\":5}");
    }
    void decoderAgreesWithTheRecordReader() {
        QFETCH(QByteArray, element);
        // Stays empty if the record's reader rejects the element. The test does not say which
        // outcome is right, only that both readers reach the same one.
        std::optional<IptvEntry> expected;
        try {
            expected = IptvEntry::fromJson(json::parse(element));
        } catch (const AppError&) {
        }
        std::optional<IptvEntry> actual;
        try {
            // The brackets turn the element into a catalog of one. If the decoder silently dropped
            // it, value(0) would give a default entry and not an empty optional, so a rejection
            // has to come as an AppError.
            actual = decodeCatalogEntries("[" + element + "]").value(0);
        } catch (const AppError&) {
        }
        QCOMPARE(actual.has_value(), expected.has_value());
        // When both rejected the element there is nothing to compare, and an empty optional must
        // not be dereferenced. The check above already returned if only one has a value.
        if (expected) {
            QCOMPARE(*actual, *expected);
        }
    }
};

// Files and JSON are handled without windows, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(CatalogStoreTest)
#include "tst_catalog_store.moc"
