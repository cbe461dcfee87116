/*
 * Pins down the exact error text for stored records that cannot be read. A table pairs a record
 * name and a JSON text with the expected message; the test picks the matching fromJson() by that
 * name and compares the message and kind of the AppError it throws. A second test covers the
 * opposite side, absent and null fields that must not fail.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "domain/models/iptv_entry.h"
#include "domain/models/playlist.h"
#include "features/settings/data/app_preferences.h"

#include <QTest>

#include <functional>

using namespace solvanta;

// The three stored records share one strict field reader; each keeps its own wording, which users
// see on the storage error screen and in backup errors.
class RecordFieldErrorsTest : public QObject {
    Q_OBJECT
private slots:
    // Messages are compared whole, so a changed word or quote fails the row. An IptvEntry is
    // called "catalog entry" in them, not by its type name.
    void messagesNameTheRecordAndTheField_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        // The required fields without braces: a row puts "{" in front and the field under test
        // with "}" behind, as in {"id":"p","name":"n","source":"s","enabled":1}. As these three
        // are valid, the message must be about the added field.
        const QByteArray playlist = R"("id":"p","name":"n","source":"s")";
        QTest::newRow("playlist without id") << "playlist" << QByteArray(R"({"name":"n","source":"s"})")
                                             << R"(Invalid playlist: "id" must be a string)";
        QTest::newRow("playlist with a null name")
            << "playlist" << QByteArray(R"({"id":"p","name":null,"source":"s"})")
            << R"(Invalid playlist: "name" must be a string)";
        QTest::newRow("playlist text as number") << "playlist"
                                                 << "{" + playlist + R"(,"username":5})"
                                                 << R"(Invalid playlist: "username" must be a string)";
        QTest::newRow("playlist count as text") << "playlist"
                                                << "{" + playlist + R"(,"channelCount":"7"})"
                                                << R"(Invalid playlist: "channelCount" must be an integer)";
        // 7.0 gets the same message as the text "7": a real number is no integer here, even with
        // nothing but zero after the point.
        QTest::newRow("playlist count as real") << "playlist"
                                                << "{" + playlist + R"(,"channelCount":7.0})"
                                                << R"(Invalid playlist: "channelCount" must be an integer)";
        // 4294967296 is 2 to the power of 32; cut down to 32 bits it would silently become 0. It
        // is an integer, so the message adds "in range".
        QTest::newRow("playlist count beyond int")
            << "playlist"
            << "{" + playlist + R"(,"channelCount":4294967296})"
            << R"(Invalid playlist: "channelCount" must be an integer in range)";
        QTest::newRow("playlist flag as number") << "playlist"
                                                 << "{" + playlist + R"(,"enabled":1})"
                                                 << R"(Invalid playlist: "enabled" must be a boolean)";
        // Times are stored as text, so the message asks for a string and not for a time.
        QTest::newRow("playlist time as number") << "playlist"
                                                 << "{" + playlist + R"(,"expiresAt":0})"
                                                 << R"(Invalid playlist: "expiresAt" must be a string)";
        // With no object there are no fields to look at, so the message names none.
        QTest::newRow("playlist not an object")
            << "playlist" << QByteArray("[]") << "Invalid playlist: not an object";
        QTest::newRow("preferences list as text") << "preferences" << QByteArray(R"({"favoriteIds":"a"})")
                                                  << R"(Invalid preferences: "favoriteIds" must be an array)";
        QTest::newRow("preferences volume as text")
            << "preferences" << QByteArray(R"({"defaultVolume":"80"})")
            << R"(Invalid preferences: "defaultVolume" must be a number)";
        QTest::newRow("preferences flag as text") << "preferences" << QByteArray(R"({"autoPlay":"yes"})")
                                                  << R"(Invalid preferences: "autoPlay" must be a boolean)";
        QTest::newRow("preferences text as flag") << "preferences" << QByteArray(R"({"appLanguage":true})")
                                                  << R"(Invalid preferences: "appLanguage" must be a string)";
        QTest::newRow("entry without url") << "entry" << QByteArray(R"({"id":"i","name":"n"})")
                                           << R"(Invalid catalog entry: "url" must be a string)";
        QTest::newRow("entry number as text")
            << "entry" << QByteArray(R"({"id":"i","name":"n","url":"u","year":"2020"})")
            << R"(Invalid catalog entry: "year" must be an integer)";
        // -2147483649 is one below the smallest 32-bit int. The entry says "is out of range" where
        // the playlist says "must be an integer in range"; a shared reader has to keep both
        // wordings.
        QTest::newRow("entry number beyond int")
            << "entry" << QByteArray(R"({"id":"i","name":"n","url":"u","seasonNumber":-2147483649})")
            << R"(Invalid catalog entry: "seasonNumber" is out of range)";
        QTest::newRow("entry text as list")
            << "entry" << QByteArray(R"({"id":"i","name":"n","url":"u","logoUrl":[]})")
            << R"(Invalid catalog entry: "logoUrl" must be a string)";
    }
    void messagesNameTheRecordAndTheField() {
        QFETCH(QString, record);
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        // Parsed outside the try block, so an AppError caught below comes from reading the record
        // and not from malformed JSON.
        const json::Value value = json::parse(json);
        // Picks the reader by the name in the row. The last branch takes any other name, so a
        // misspelt record in a new row would be read as a catalog entry.
        const std::function<void()> read = [&] {
            if (record == u"playlist") {
                Playlist::fromJson(value);
            } else if (record == u"preferences") {
                AppPreferences::fromJson(value);
            } else {
                IptvEntry::fromJson(value);
            }
        };
        try {
            read();
            // Returns from the test, so a record that loads without complaint counts as a failure.
            QFAIL("read without an error");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), message);
            QCOMPARE(error.kind(), AppError::Kind::Format);
        }
    }

    // Absent and null fields take the record's defaults; text fields of a playlist read as empty
    // text, not as a null text.
    void absentFieldsTakeTheDefaults() {
        const Playlist playlist = Playlist::fromJson(
            json::parse(QByteArray(R"({"id":"p","name":"n","source":"s","username":null})")));
        // QString compares null and empty as equal, so a plain comparison could not tell them
        // apart; isNull() is what checks the rule.
        QVERIFY(!playlist.username().isNull());
        QVERIFY(playlist.username().isEmpty());
        QCOMPARE(playlist.channelCount(), 0);
        QVERIFY(playlist.enabled());
        QVERIFY(!playlist.verified());
        // A null year must come back as no value, not as 0.
        const IptvEntry entry =
            IptvEntry::fromJson(json::parse(QByteArray(R"({"id":"i","name":"n","url":"u","year":null})")));
        QVERIFY(!entry.year().has_value());
    }
};

QTEST_GUILESS_MAIN(RecordFieldErrorsTest)
#include "tst_record_field_errors.moc"
