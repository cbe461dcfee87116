/*
 * Checks how a catalog entry is turned into JSON and back, and how its copies behave. fullEntry()
 * supplies a filled record that the tests write out, edit through copyWith() or read back.
 * Hand-written JSON texts cover the reading side: some missing or odd values fall back to
 * defaults, while others raise AppError. The _data methods fill the tables from which the test of
 * the same name takes its rows.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "domain/models/iptv_entry.h"

#include <QTest>

using namespace solvanta;

// Lets QTest keep the two types in data columns and QFETCH them.
Q_DECLARE_METATYPE(solvanta::IptvEntry)
Q_DECLARE_METATYPE(solvanta::IptvContentType)

namespace {

// A season of 0 and an episode of -3 must survive as numbers and not be taken for absent; the
// quotes and the Ä in the name exercise the escaping.
IptvEntry fullEntry() {
    IptvEntry::Fields f;
    f.id = QStringLiteral("p1-movie-7");
    f.name = QStringLiteral("Der Film \"Ä\"");
    f.url = QStringLiteral("http://h:8080/movie/u/p/7.mp4?#");
    f.group = QStringLiteral("Filme");
    f.type = IptvContentType::movie;
    f.logoUrl = QStringLiteral("http://h/logo.png");
    f.tvgId = QStringLiteral("tv.de");
    f.seriesId = QStringLiteral("s9");
    f.tmdbId = QStringLiteral("603");
    f.imdbId = QStringLiteral("tt0133093");
    f.year = 1999;
    f.seasonNumber = 0;
    f.episodeNumber = -3;
    f.alternateUrls = {QStringLiteral("http://a"), QStringLiteral("http://b")};
    return IptvEntry(std::move(f));
}

} // namespace

class IptvEntryTest : public QObject {
    Q_OBJECT
private slots:
    // Both ways of writing must give the same bytes: toJson() builds a value that json::write()
    // prints, while writeJson() goes straight into a Writer. A changed key order or an added space
    // fails the comparison.
    void writesKeysInFixedOrder() {
        const QByteArray expected =
            "{\"id\":\"p1-movie-7\",\"name\":\"Der Film "
            "\\\"Ä\\\"\",\"url\":\"http://h:8080/movie/u/p/7.mp4?#\","
            "\"group\":\"Filme\",\"type\":\"movie\",\"logoUrl\":\"http://h/logo.png\",\"tvgId\":\"tv.de\","
            "\"seriesId\":\"s9\",\"tmdbId\":\"603\",\"imdbId\":\"tt0133093\",\"year\":1999,\"seasonNumber\":"
            "0,"
            "\"episodeNumber\":-3,\"alternateUrls\":[\"http://a\",\"http://b\"]}";
        QCOMPARE(json::write(fullEntry().toJson()), expected);
        json::Writer w;
        fullEntry().writeJson(w);
        QCOMPARE(w.bytes(), expected);
    }

    void roundTrips_data() {
        QTest::addColumn<IptvEntry>("entry");
        QTest::newRow("full") << fullEntry();
        // copyWith() hands the lambda a set of fields to edit and returns a new entry, so what the
        // lambda leaves alone stays as in the full row.
        QTest::newRow("without numbers") << fullEntry().copyWith([](IptvEntry::Fields& f) {
            f.year.reset();
            f.seasonNumber.reset();
            f.episodeNumber.reset();
            f.alternateUrls.clear();
            f.type = IptvContentType::series;
        });
    }
    void roundTrips() {
        QFETCH(IptvEntry, entry);
        // Going through text makes the writer's escaping and the parser's unescaping part of the
        // trip.
        const QByteArray text = json::write(entry.toJson());
        QCOMPARE(IptvEntry::fromJson(json::parse(text)), entry);
    }

    void absentYearIsWrittenAsNull() {
        const IptvEntry e = fullEntry().copyWith([](auto& f) { f.year.reset(); });
        QVERIFY(json::write(e.toJson()).contains("\"year\":null,"));
        // The value goes back in without passing through text; a null year must read as absent,
        // not as 0.
        QVERIFY(!IptvEntry::fromJson(e.toJson()).year().has_value());
    }

    void minimalObjectGetsDefaults() {
        // id, name and url are enough for a valid entry. Numbers then have no value rather than 0,
        // and the group gets a name instead of staying empty.
        const IptvEntry e =
            IptvEntry::fromJson(json::parse(QByteArray(R"({"id":"a","name":"b","url":"c"})")));
        QCOMPARE(e.group(), QStringLiteral("Ohne Gruppe"));
        QCOMPARE(e.type(), IptvContentType::live);
        QVERIFY(e.logoUrl().isEmpty() && e.tvgId().isEmpty() && e.seriesId().isEmpty());
        QVERIFY(e.tmdbId().isEmpty() && e.imdbId().isEmpty());
        QVERIFY(!e.year() && !e.seasonNumber() && !e.episodeNumber());
        QVERIFY(e.alternateUrls().isEmpty());
    }

    void lenientValues_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<IptvContentType>("type");
        QTest::addColumn<QStringList>("alternates");
        QTest::addColumn<QString>("group");
        QTest::newRow("unknown type is live")
            << QByteArray(R"({"id":"a","name":"b","url":"c","type":"radio"})") << IptvContentType::live
            << QStringList() << QStringLiteral("Ohne Gruppe");
        QTest::newRow("type is case-sensitive")
            << QByteArray(R"({"id":"a","name":"b","url":"c","type":"Movie"})") << IptvContentType::live
            << QStringList() << QStringLiteral("Ohne Gruppe");
        // A null group counts as absent and gets the default name, while the empty text in the
        // last row is kept as it is.
        QTest::newRow("series") << QByteArray(
                                       R"({"id":"a","name":"b","url":"c","type":"series","group":null})")
                                << IptvContentType::series << QStringList() << QStringLiteral("Ohne Gruppe");
        // A wrong element costs that element, not the record: ["x",1,null,"y"] keeps "x" and "y"
        // in their order.
        QTest::newRow("non-strings dropped from alternates")
            << QByteArray(R"({"id":"a","name":"b","url":"c","alternateUrls":["x",1,null,"y"],"group":""})")
            << IptvContentType::live << QStringList{QStringLiteral("x"), QStringLiteral("y")} << QString();
    }
    void lenientValues() {
        QFETCH(QByteArray, text);
        QFETCH(IptvContentType, type);
        QFETCH(QStringList, alternates);
        QFETCH(QString, group);
        const IptvEntry e = IptvEntry::fromJson(json::parse(text));
        QCOMPARE(e.type(), type);
        QCOMPARE(e.alternateUrls(), alternates);
        QCOMPARE(e.group(), group);
    }

    void invalidRecordsFail_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not an object") << QByteArray(R"(["id"])");
        QTest::newRow("id missing") << QByteArray(R"({"name":"b","url":"c"})");
        QTest::newRow("name null") << QByteArray(R"({"id":"a","name":null,"url":"c"})");
        QTest::newRow("url a number") << QByteArray(R"({"id":"a","name":"b","url":5})");
        // Numbers are read strictly: neither "2019" nor 2019.0 becomes 2019.
        QTest::newRow("year as text") << QByteArray(R"({"id":"a","name":"b","url":"c","year":"2019"})");
        QTest::newRow("year as real") << QByteArray(R"({"id":"a","name":"b","url":"c","year":2019.0})");
        // 99999999999 is above 2147483647, the largest 32-bit int, and must be refused rather than
        // cut down to fit.
        QTest::newRow("season out of range")
            << QByteArray(R"({"id":"a","name":"b","url":"c","seasonNumber":99999999999})");
        QTest::newRow("alternates an object")
            << QByteArray(R"({"id":"a","name":"b","url":"c","alternateUrls":{}})");
        QTest::newRow("group a number") << QByteArray(R"({"id":"a","name":"b","url":"c","group":1})");
        QTest::newRow("type a bool") << QByteArray(R"({"id":"a","name":"b","url":"c","type":true})");
    }
    void invalidRecordsFail() {
        QFETCH(QByteArray, text);
        // The texts are well-formed JSON, so the AppError comes from fromJson() and not from the
        // parser.
        QVERIFY_THROWS_EXCEPTION(AppError, IptvEntry::fromJson(json::parse(text)));
    }

    void copyWithLeavesTheOriginal() {
        const IptvEntry a = fullEntry();
        const IptvEntry b = a.copyWith([](auto& f) { f.name = QStringLiteral("Neu"); });
        QCOMPARE(a.name(), QStringLiteral("Der Film \"Ä\""));
        QCOMPARE(b.name(), QStringLiteral("Neu"));
        QCOMPARE(b.url(), a.url());
        // An edited copy must have fields of its own, or the edit would show in the original too.
        QVERIFY(!b.sharesFieldsWith(a));
    }

    void copiesShareTheFieldsAndCompareByValue() {
        const IptvEntry a = fullEntry();
        const IptvEntry copy = a; // NOLINT(performance-unnecessary-copy-initialization)
        QVERIFY(copy.sharesFieldsWith(a));
        // Equal addresses show that name() returns a reference into the shared fields, not a fresh
        // string.
        QVERIFY(&copy.name() == &a.name());
        // Built separately, so it has the same values in other storage; equality must not depend
        // on sharing.
        const IptvEntry equal = fullEntry();
        QVERIFY(!equal.sharesFieldsWith(a));
        QCOMPARE(equal, a);
        QVERIFY(a != a.copyWith([](auto& f) { f.year = 2000; }));
        QCOMPARE(IptvEntry(), IptvEntry(IptvEntry::Fields{}));
        QCOMPARE(IptvEntry().group(), iptvNoGroupName());
    }
};

QTEST_GUILESS_MAIN(IptvEntryTest)
#include "tst_iptv_entry.moc"
