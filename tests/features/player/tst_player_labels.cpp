// What the player page writes: player time, track sheet labels and the stream details, composed in
// the interface's languages.
#include "app/app_strings.h"
#include "features/player/presentation/player_labels.h"

#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(solvanta::PlayerTrack)

namespace {

PlayerTrack track(const QString& id, std::optional<QString> language = {}, std::optional<QString> title = {},
                  std::optional<QString> codec = {}, std::optional<QString> layout = {},
                  std::optional<int> channels = {}) {
    return PlayerTrack{id, title, language, codec, layout, channels};
}

} // namespace

class TestPlayerLabels : public QObject {
    Q_OBJECT

private slots:
    void formatsPlayerTime_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 s") << qint64(5000) << "00:05";
        QTest::newRow("fraction cut") << qint64(65999) << "01:05";
        QTest::newRow("59:59") << qint64(3599000) << "59:59";
        QTest::newRow("one hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("ten hours") << qint64(36000000) << "10:00:00";
        QTest::newRow("negative") << qint64(-4000) << "00:00";
    }
    void formatsPlayerTime() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatPlayerTime(std::chrono::milliseconds{ms}), text);
    }

    void labelsTracks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<PlayerTrack>("track");
        QTest::addColumn<QString>("label");
        QTest::newRow("audio 6 channels")
            << "de" << true << track("1", "deu", {}, "ac3", {}, 6) << "deu · 5.1 · ac3";
        QTest::newRow("audio stereo, title")
            << "de" << true << track("2", {}, "Director", "aac", {}, 2) << "Director · Stereo · aac";
        QTest::newRow("audio layout wins")
            << "de" << true << track("3", "eng", {}, {}, "7.1", 8) << "eng · 7.1";
        QTest::newRow("audio nameless") << "de" << true << track("4") << "Spur 4";
        QTest::newRow("audio automatic") << "de" << true << PlayerTrack::automatic() << "Spur auto";
        QTest::newRow("subtitle nameless") << "de" << false << track("3") << "Spur 3 · ID 3";
        QTest::newRow("subtitle") << "de" << false << track("5", "eng", "Full", "subrip")
                                  << "eng · subrip · ID 5";
        QTest::newRow("subtitle off") << "de" << false << PlayerTrack::none() << "Aus";
        // Only the keyed names change with the language; names and details of the stream stay.
        QTest::newRow("en audio nameless")
            << "en" << true << track("4", {}, {}, "aac", {}, 2) << "Track 4 · Stereo · aac";
        QTest::newRow("en audio named")
            << "en" << true << track("1", "deu", {}, "ac3", {}, 6) << "deu · 5.1 · ac3";
        QTest::newRow("en subtitle nameless")
            << "en" << false << track("3", {}, {}, "ass") << "Track 3 · ass · ID 3";
        QTest::newRow("en subtitle off") << "en" << false << PlayerTrack::none() << "Off";
        QTest::newRow("ar audio nameless") << "ar" << true << track("4") << "المسار 4";
        QTest::newRow("ar subtitle off") << "ar" << false << PlayerTrack::none() << "إيقاف";
    }
    void labelsTracks() {
        QFETCH(QString, language);
        QFETCH(bool, audio);
        QFETCH(PlayerTrack, track);
        QFETCH(QString, label);
        const TrackLabel made = audio ? audioTrackLabel(track) : subtitleTrackLabel(track);
        QCOMPARE(made.text(AppStrings(AppLanguage::fromCode(language))), label);
    }

    // A sheet row carries its id, whether it is in use, and the whole label in the given language.
    void shapesSheetRows_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<PlayerTrack>("track");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("label");
        QTest::newRow("de subtitle off, in use") << "de" << false << PlayerTrack::none() << true << "Aus";
        QTest::newRow("en subtitle off") << "en" << false << PlayerTrack::none() << false << "Off";
        QTest::newRow("en audio automatic, in use")
            << "en" << true << PlayerTrack::automatic() << true << "Track auto";
        QTest::newRow("de audio with details")
            << "de" << true << track("7", "eng", {}, "aac", {}, 2) << false << "eng · Stereo · aac";
        QTest::newRow("ar subtitle nameless")
            << "ar" << false << track("3", {}, {}, "ass") << true << "المسار 3 · ass · ID 3";
    }
    void shapesSheetRows() {
        QFETCH(QString, language);
        QFETCH(bool, audio);
        QFETCH(PlayerTrack, track);
        QFETCH(bool, selected);
        QFETCH(QString, label);
        const TrackSheetRow row{track.id, selected,
                                audio ? audioTrackLabel(track) : subtitleTrackLabel(track)};
        const QVariantMap shown = row.toVariant(AppStrings(AppLanguage::fromCode(language)));
        QCOMPARE(shown.keys(), (QStringList{"id", "label", "selected"}));
        QCOMPARE(shown.value("id").toString(), track.id);
        QCOMPARE(shown.value("selected").toBool(), selected);
        QCOMPARE(shown.value("label").toString(), label);
    }

    // The audio sheet offers "auto" and the stream's tracks; the subtitle sheet "off" first.
    void listsSheetRows() {
        PlayerTrackLists lists;
        lists.audio << track("1", "eng") << track("2", "deu");
        lists.subtitle << track("3", "eng");
        QStringList audio;
        for (const PlayerTrack& t : audioSheetTracks(lists)) {
            audio << t.id;
        }
        QCOMPARE(audio, (QStringList{"auto", "1", "2"}));
        QStringList subtitles;
        for (const PlayerTrack& t : subtitleSheetTracks(lists)) {
            subtitles << t.id;
        }
        QCOMPARE(subtitles, (QStringList{"no", "3"}));
        QVERIFY(hasSubtitleChoice(lists));
    }

    void describesTheStream_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("movie with an error")
            << "de" << false << "http://anna:geheim@example.com:8080/movie/anna/geheim/1.mkv" << true
            << QStringList{"Typ: VOD",           "Protokoll: http",           "Host: example.com",
                           "Auflösung: 320 × ?", "Video-Codec: h264",         "Audio-Codec: Unbekannt",
                           "Dauer: 1:01:01",     "Fehler: Zugriff verweigert"};
        QTest::newRow("live without an address")
            << "de" << true << "" << false
            << QStringList{"Typ: Live",          "Protokoll: Unbekannt", "Host: Unbekannt",
                           "Auflösung: 320 × ?", "Video-Codec: h264",    "Audio-Codec: Unbekannt",
                           "Dauer: 1:01:01"};
        // Labels, keyed values and the error follow the language; plain values stay.
        QTest::newRow("en movie with an error")
            << "en" << false << "https://example.com/movie/1.mkv" << true
            << QStringList{"Type: VOD",           "Protocol: https",     "Host: example.com",
                           "Resolution: 320 × ?", "Video codec: h264",   "Audio codec: Unknown",
                           "Duration: 1:01:01",   "Error: Access denied"};
        QTest::newRow("ar live") << "ar" << true << "" << false
                                 << QStringList{"النوع: مباشر",        "البروتوكول: غير معروف",
                                                "الخادم: غير معروف",   "الدقة: 320 × ?",
                                                "ترميز الفيديو: h264", "ترميز الصوت: غير معروف",
                                                "المدة: 1:01:01"};
    }
    void describesTheStream() {
        QFETCH(QString, language);
        QFETCH(bool, live);
        QFETCH(QString, url);
        QFETCH(bool, error);
        QFETCH(QStringList, lines);
        StreamDetailsInput input;
        input.isLive = live;
        input.primaryUrl = url;
        input.videoWidth = 320;
        input.videoCodec = QStringLiteral("h264");
        input.duration = 3661s;
        if (error) {
            input.friendlyError = QStringLiteral("Zugriff verweigert");
        }
        const QStringList shown =
            streamDetailsText(streamDetailRows(input), AppStrings(AppLanguage::fromCode(language)))
                .split('\n');
        QCOMPARE(shown, lines);
        // The account in the address never shows.
        QVERIFY(!shown.join('\n').contains("geheim"));
    }
};

QTEST_MAIN(TestPlayerLabels)
#include "tst_player_labels.moc"
