// What the player page writes: player time, track sheet labels and the stream details, looked up
// in the interface's German table.
#include "app/app_strings.h"
#include "features/player/presentation/player_labels.h"

#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

QString german(const QString& key, const QVariantMap& values) {
    if (key == QLatin1String("live")) {
        return AppStrings(AppLanguage::de).named(NamedText::live);
    }
    TextValues filled;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        filled.append({it.key(), it.value().toString()});
    }
    return AppStrings(AppLanguage::de).text(key, filled);
}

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
        QTest::addColumn<bool>("audio");
        QTest::addColumn<PlayerTrack>("track");
        QTest::addColumn<QString>("label");
        QTest::newRow("audio 6 channels") << true << track("1", "deu", {}, "ac3", {}, 6) << "deu · 5.1 · ac3";
        QTest::newRow("audio stereo, title")
            << true << track("2", {}, "Director", "aac", {}, 2) << "Director · Stereo · aac";
        QTest::newRow("audio layout wins") << true << track("3", "eng", {}, {}, "7.1", 8) << "eng · 7.1";
        QTest::newRow("audio nameless") << true << track("4") << "Spur 4";
        QTest::newRow("audio automatic") << true << PlayerTrack::automatic() << "Spur auto";
        QTest::newRow("subtitle nameless") << false << track("3") << "Spur 3 · ID 3";
        QTest::newRow("subtitle") << false << track("5", "eng", "Full", "subrip") << "eng · subrip · ID 5";
        QTest::newRow("subtitle off") << false << PlayerTrack::none() << "Aus";
    }
    void labelsTracks() {
        QFETCH(bool, audio);
        QFETCH(PlayerTrack, track);
        QFETCH(QString, label);
        const TrackLabel made = audio ? audioTrackLabel(track) : subtitleTrackLabel(track);
        QCOMPARE(made.text(&german), label);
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
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("movie with an error")
            << false << "http://anna:geheim@example.com:8080/movie/anna/geheim/1.mkv" << true
            << QStringList{"Typ: VOD",           "Protokoll: http",           "Host: example.com",
                           "Auflösung: 320 × ?", "Video-Codec: h264",         "Audio-Codec: Unbekannt",
                           "Dauer: 1:01:01",     "Fehler: Zugriff verweigert"};
        QTest::newRow("live without an address")
            << true << "" << false
            << QStringList{"Typ: Live",          "Protokoll: Unbekannt", "Host: Unbekannt",
                           "Auflösung: 320 × ?", "Video-Codec: h264",    "Audio-Codec: Unbekannt",
                           "Dauer: 1:01:01"};
    }
    void describesTheStream() {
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
        QStringList shown;
        for (const StreamDetailRow& row : streamDetailRows(input)) {
            shown << row.text(&german);
        }
        QCOMPARE(shown, lines);
        // The account in the address never shows.
        QVERIFY(!shown.join('\n').contains("geheim"));
    }
};

Q_DECLARE_METATYPE(solvanta::PlayerTrack)

QTEST_MAIN(TestPlayerLabels)
#include "tst_player_labels.moc"
