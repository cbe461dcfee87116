/*
 * Checks the playlist record: its JSON form, its defaults, its partial copies, the built-in demo
 * and the names of its types. sample() gives a filled record that the tests write out, read back
 * or copy with changes. Reading treats bad input in two ways: nulls in optional fields, unknown
 * type names and unreadable times give defaults, whereas a missing required field or a value of
 * the wrong JSON type raises an AppError of the Format kind.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"
#include "domain/models/playlist.h"

#include <QTest>

using namespace solvanta;

namespace {

// Designated initializers must follow the declaration order of Fields. enabled and verified are
// the reverse of their defaults, so losing either in a round trip would be noticed. lastUpdated
// has microseconds and no zone, expiresAt milliseconds and a Z.
Playlist sample() {
    return Playlist(Playlist::Fields{
        .id = "pl-1",
        .name = "Mein Anbieter",
        .type = PlaylistType::xtream,
        .source = "http://example.test:8080",
        .epgUrl = "http://example.test/epg.xml",
        .username = "user",
        .password = "p\"ss",
        .channelCount = 1234,
        .lastUpdated = *DateTime::parseIso8601(QStringLiteral("2025-03-07T18:04:09.120007")),
        .enabled = false,
        .verified = true,
        .statusMessage = "Verbindung erfolgreich.",
        .contentCounts = {10, 20, 30},
        .expiresAt = DateTime::parseIso8601(QStringLiteral("2026-01-01T00:00:00.000Z")),
    });
}

} // namespace

class PlaylistTest : public QObject {
    Q_OBJECT
private slots:
    void toJsonWritesKeysInOrder() {
        // Compared byte for byte: key order counts, the quote in the password is escaped, and each
        // time is written back in the form it was parsed from.
        QCOMPARE(
            json::write(sample().toJson()),
            QByteArray(
                "{\"id\":\"pl-1\",\"name\":\"Mein Anbieter\",\"type\":\"xtream\",\"source\":\"http://exam"
                "ple.test:8080\",\"epgUrl\":\"http://example.test/epg.xml\",\"username\":\"user\",\"passw"
                "ord\":\"p\\\"ss\",\"channelCount\":1234,\"lastUpdated\":\"2025-03-07T18:04:09.120007\",\""
                "enabled\":false,\"verified\":true,\"statusMessage\":\"Verbindung erfolgreich.\",\"conten"
                "tCounts\":{\"live\":10,\"movies\":20,\"series\":30},\"expiresAt\":\"2026-01-01T00:00:00."
                "000Z\"}"));
    }

    void jsonRoundTripGivesAnEqualRecord() {
        const Playlist original = sample();
        QVERIFY(Playlist::fromJson(json::parse(json::write(original.toJson()))) == original);
        // An expiresAt left out of the argument means "keep", so removing the date needs a flag of
        // its own.
        const Playlist noExpiry = original.copyWith({.clearExpiresAt = true});
        const json::Value written = json::parse(json::write(noExpiry.toJson()));
        QVERIFY(written["expiresAt"].isNull());
        // A playlist without an expiry reads back without one; no current time is filled in, as
        // happens for lastUpdated.
        QVERIFY(!Playlist::fromJson(written).expiresAt());
        QVERIFY(Playlist::fromJson(written) == noExpiry);
    }

    void missingKeysTakeTheirDefaults() {
        // An absent lastUpdated becomes the time of reading. That has no fixed value to compare
        // with, so the clock is taken before and after, and the result must lie between the two,
        // ends included.
        const DateTime before = DateTime::now();
        const Playlist p =
            Playlist::fromJson(json::parse(QByteArray(R"({"id":"a","name":"A","source":"s"})")));
        QCOMPARE(p.type(), PlaylistType::m3uUrl);
        QVERIFY(p.enabled());
        QVERIFY(!p.verified());
        QCOMPARE(p.epgUrl(), QString());
        QCOMPARE(p.channelCount(), 0);
        QCOMPARE(p.contentCounts(), PlaylistContentCounts::none);
        QVERIFY(!p.expiresAt());
        QVERIFY(p.lastUpdated() >= before && p.lastUpdated() <= DateTime::now());
    }

    void nullsAndUnknownValuesTakeDefaults_data() {
        QTest::addColumn<QByteArray>("text");
        // Null is treated like an absent key, for flags too: enabled comes out true, not false.
        QTest::newRow("nulls") << QByteArray(
            R"({"id":"a","name":"A","source":"s","type":null,"epgUrl":null,"channelCount":null,)"
            R"("lastUpdated":null,"enabled":null,"verified":null,"contentCounts":null,"expiresAt":null})");
        // "rtsp" is no known type name and falls back to m3uUrl. "gestern" and "bald" are text but
        // not times; the record still loads, without an expiry.
        QTest::newRow("unknown type, bad times") << QByteArray(
            R"({"id":"a","name":"A","source":"s","type":"rtsp","lastUpdated":"gestern","expiresAt":"bald"})");
        // A counts object with a null in it and two keys left out gives the same as no object at
        // all.
        QTest::newRow("null counts inside")
            << QByteArray(R"({"id":"a","name":"A","source":"s","contentCounts":{"live":null}})");
    }
    void nullsAndUnknownValuesTakeDefaults() {
        QFETCH(QByteArray, text);
        const Playlist p = Playlist::fromJson(json::parse(text));
        QCOMPARE(p.type(), PlaylistType::m3uUrl);
        QVERIFY(p.enabled());
        QVERIFY(!p.verified());
        QCOMPARE(p.contentCounts(), PlaylistContentCounts::none);
        QVERIFY(!p.expiresAt());
    }

    // Each row has a single fault in an otherwise valid record, so a row that loads points
    // straight to the field that was not checked.
    void wrongTypesMakeTheRecordInvalid_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("missing id") << QByteArray(R"({"name":"A","source":"s"})");
        QTest::newRow("null name") << QByteArray(R"({"id":"a","name":null,"source":"s"})");
        QTest::newRow("numeric source") << QByteArray(R"({"id":"a","name":"A","source":5})");
        QTest::newRow("numeric password") << QByteArray(R"({"id":"a","name":"A","source":"s","password":1})");
        QTest::newRow("text enabled") << QByteArray(R"({"id":"a","name":"A","source":"s","enabled":"true"})");
        // 5.0 is refused although it equals a whole number; the count must be written as an
        // integer.
        QTest::newRow("real count") << QByteArray(R"({"id":"a","name":"A","source":"s","channelCount":5.0})");
        QTest::newRow("numeric type") << QByteArray(R"({"id":"a","name":"A","source":"s","type":2})");
        // Text that is no time is tolerated, but a number in its place is not.
        QTest::newRow("numeric time") << QByteArray(R"({"id":"a","name":"A","source":"s","lastUpdated":17})");
        QTest::newRow("counts array")
            << QByteArray(R"({"id":"a","name":"A","source":"s","contentCounts":[]})");
        QTest::newRow("text in counts")
            << QByteArray(R"({"id":"a","name":"A","source":"s","contentCounts":{"live":"3"}})");
    }
    void wrongTypesMakeTheRecordInvalid() {
        QFETCH(QByteArray, text);
        // The catch block is needed to look at the kind of the error as well as its type. QFAIL
        // returns from the test if nothing is thrown.
        try {
            Playlist::fromJson(json::parse(text));
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::Format);
        }
    }

    void copyWithReplacesOnlyWhatIsGiven() {
        const Playlist p = sample();
        // The final 1 is a single microsecond, which a detour through milliseconds would lose.
        const DateTime later = DateTime::fromMicrosecondsSinceEpoch(1'800'000'000'000'001);
        // Four fields are named; the others are left unset and must be carried over from p.
        const Playlist changed = p.copyWith({.channelCount = 7,
                                             .lastUpdated = later,
                                             .enabled = true,
                                             .statusMessage = QStringLiteral("neu")});
        QCOMPARE(changed.channelCount(), 7);
        QCOMPARE(changed.lastUpdated(), later);
        QVERIFY(changed.enabled());
        QCOMPARE(changed.statusMessage(), QStringLiteral("neu"));
        QCOMPARE(changed.id(), p.id());
        QCOMPARE(changed.password(), p.password());
        QCOMPARE(changed.verified(), p.verified());
        QCOMPARE(changed.contentCounts(), p.contentCounts());
        QCOMPARE(changed.expiresAt(), p.expiresAt());
        QVERIFY(p.copyWith({}) == p);
        // The flag wins over a date given in the same call.
        QVERIFY(!p.copyWith({.expiresAt = later, .clearExpiresAt = true}).expiresAt());
        QCOMPARE(p.copyWith({.expiresAt = later}).expiresAt(), std::optional<DateTime>(later));
    }

    void demoPlaylist() {
        const Playlist demo = Playlist::demo();
        QCOMPARE(demo.id(), QStringLiteral("demo-public-animation-tv"));
        QCOMPARE(demo.name(), QStringLiteral("Solvanta Demo TV"));
        QCOMPARE(demo.type(), PlaylistType::m3uUrl);
        QVERIFY(demo.source().startsWith(QLatin1String("https://")));
        QVERIFY(demo.source().endsWith(QLatin1String(".m3u8")));
        QVERIFY(demo.enabled());
        QVERIFY(demo.verified());
        QCOMPARE(demo.statusMessage(), QStringLiteral("Public demo playlist."));
        // The outer parentheses keep the commas inside the braces from being read as separators of
        // the macro's arguments.
        QCOMPARE(demo.contentCounts(), (PlaylistContentCounts{1, 0, 0}));
        QVERIFY(!demo.expiresAt());
    }

    void typeNamesAndLabels() {
        for (PlaylistType t : {PlaylistType::m3uUrl, PlaylistType::m3uFile, PlaylistType::xtream}) {
            // Writing and reading a type name have to undo each other for each of the three
            // values.
            QCOMPARE(playlistTypeFromName(playlistTypeName(t)), t);
        }
        QCOMPARE(playlistTypeLabel(PlaylistType::m3uFile), QStringLiteral("M3U-Datei"));
        QCOMPARE(playlistTypeLabel(PlaylistType::xtream), QStringLiteral("Xtream API"));
    }
};

QTEST_GUILESS_MAIN(PlaylistTest)
#include "tst_playlist.moc"
