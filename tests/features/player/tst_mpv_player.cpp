// The libmpv player without a video output: loading over HTTP with the stream headers, state
// notifications, tracks, errors, and the rules it is configured with.
#include "features/player/data/mpv_core.h"
#include "features/player/data/mpv_names.h"
#include "features/player/data/mpv_player.h"
#include "features/player/data/player_error_filter.h"
#include "features/player/data/stream_reachability_probe.h"
#include "features/player/data/video_picture_layout.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/player_test_bed.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <mpv/client.h>

#include <memory>

using namespace solvanta;
using namespace std::chrono_literals;

// Lets the layout be a column of test data, which is stored in a QVariant. The macro has to stand
// outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(solvanta::VideoPictureLayout)

namespace {

// The stream headers of the address, with another user agent where a row asks for one.
PlayerRequestHeaders streamHeaders(const QString& url, const QString& userAgent) {
    PlayerRequestHeaders headers = streamHttpHeaders(url);
    for (HttpHeader& header : headers) {
        // Only the value is replaced, so the number and order of the headers stay as the player
        // gets them in use. The name is compared exactly, in lower case.
        if (header.name == QLatin1StringView("user-agent")) {
            header.value = userAgent;
        }
    }
    return headers;
}

// Reads a property as text straight from libmpv, past the state the player keeps itself. A
// property that cannot be read gives a null pointer, which becomes an empty string here; mpv_free
// accepts null as well. The text belongs to libmpv, so it is copied before it is freed.
QString mpvProperty(const MpvPlayer& player, const char* name) {
    char* value = mpv_get_property_string(player.core()->handle(), name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

// Keeps the order of the list, so a comparison also checks where the entries "auto" and "no"
// stand.
QStringList trackIds(const QList<PlayerTrack>& tracks) {
    QStringList ids;
    for (const PlayerTrack& track : tracks) {
        ids << track.id;
    }
    return ids;
}

} // namespace

// The cases share one test bed with its server and media files, while a case that needs a player
// builds its own. The server keeps the requests of earlier cases, so a case that examines them
// clears them first.
class TestMpvPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_bed = std::make_unique<test::PlayerTestBed>(); }

    void sendsTheStreamHeadersExactly_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("userAgent");
        QTest::newRow("ts") << "/media/single.ts"
                            << "VLC/3.0.20 LibVLC/3.0.20";
        // A comma separates the entries of a libmpv string list, so an agent that contains commas
        // shows whether the header value arrives in one piece.
        QTest::newRow("agent with commas") << "/media/single.ts"
                                           << "Mozilla/5.0 (X11, Linux), Gecko";
        // One open leads to several requests here, and the segments must carry the same headers as
        // the playlist.
        QTest::newRow("hls playlist and segments") << "/media/hls/index.m3u8"
                                                   << "VLC/3.0.20 LibVLC/3.0.20";
    }
    void sendsTheStreamHeadersExactly() {
        QFETCH(QString, path);
        QFETCH(QString, userAgent);
        m_bed->server().clearRequests();
        MpvPlayer player(test::PlayerTestBed::settings());
        const QString referer = m_bed->server().baseUrl();
        player.open(m_bed->server().url(path), streamHeaders(m_bed->server().url(path), userAgent), true);
        // A position past 500 ms means that media data was fetched and decoded, so the requests of
        // interest have been recorded by then.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() > 500ms, 10000);
        const QList<test::HttpRequest> requests = m_bed->server().requests();
        QVERIFY(!requests.isEmpty());
        for (const test::HttpRequest& request : requests) {
            // Collects the four headers in the order they arrived. Comparing the whole list then
            // checks values, order and repetition in one step; other headers, such as the host,
            // are left out.
            QList<QByteArray> ours;
            for (const auto& [name, value] : request.headers) {
                if (name == "user-agent" || name == "accept" || name == "connection" || name == "referer") {
                    ours << name + ": " + value;
                }
            }
            const QList<QByteArray> expected{"user-agent: " + userAgent.toUtf8(), "accept: */*",
                                             "connection: keep-alive", "referer: " + referer.toUtf8()};
            QCOMPARE(ours, expected);
            // The filter above matches lower-case names only, so an additional "User-Agent" in
            // other letters would slip past it. This count ignores case and would come to 2.
            int agents = 0;
            for (const auto& header : request.headers) {
                agents += header.first.compare("user-agent", Qt::CaseInsensitive) == 0 ? 1 : 0;
            }
            QCOMPARE(agents, 1);
        }
        // Makes sure the loop above has seen a segment request and not just the playlist.
        if (path.endsWith(".m3u8")) {
            QVERIFY(!m_bed->server().requestsTo("/media/hls/segment0.ts").isEmpty());
        }
    }

    void takesDecodingFromTheVideoConfiguration_data() {
        QTest::addColumn<bool>("hardwareAcceleration");
        QTest::addColumn<QString>("hwdec");
        QTest::newRow("hardware") << true << "auto";
        QTest::newRow("software") << false << "no";
    }
    // Follows the video track through the life of an output: "no" at first, the configured track
    // once the output is ready, and "no" again when it is detached.
    void takesDecodingFromTheVideoConfiguration() {
        QFETCH(bool, hardwareAcceleration);
        QFETCH(QString, hwdec);
        MpvPlayerSettings settings = test::PlayerTestBed::settings();
        settings.video = playerVideoConfiguration(hardwareAcceleration);
        MpvPlayer player(settings);
        QCOMPARE(mpvProperty(player, mpv::property::hardwareDecoding), hwdec);
        // Idle and paused, no picture until a video output can draw; then the configured track.
        QCOMPARE(mpvProperty(player, mpv::option::idle), QStringLiteral("yes"));
        QCOMPARE(mpvProperty(player, mpv::property::pause), QStringLiteral("yes"));
        QCOMPARE(mpvProperty(player, mpv::property::videoTrack), QStringLiteral("no"));
        // A plain object will do as the output: the player is only told who is attached and when
        // it is ready, and nothing is drawn.
        QObject output;
        QVERIFY(player.attachVideoOutput(&output));
        player.videoOutputReady();
        // Polled, because the new value need not be visible as soon as the call returns.
        QTRY_COMPARE_WITH_TIMEOUT(mpvProperty(player, mpv::property::videoTrack), settings.video.vid, 5000);
        player.detachVideoOutput(&output);
        QTRY_COMPARE_WITH_TIMEOUT(mpvProperty(player, mpv::property::videoTrack), QStringLiteral("no"), 5000);
    }

    // The open path of a page: probe the address, then open where it leads with the headers of
    // the address the user chose (its origin as referer), not of the redirect target.
    void opensTheResolvedAddressWithTheHeadersOfTheChosenOne() {
        // A second server has a base address of its own, so the referer shows which of the two
        // addresses the headers were made from.
        test::LoopbackHttpServer portal;
        m_bed->server().clearRequests();
        portal.setRoute("/live/1.ts",
                        test::HttpResponse::redirect(m_bed->server().url("/media/single.ts").toUtf8()));
        const QString chosen = portal.url("/live/1.ts");
        // The probe follows the redirect and gives back the address on the media server; the
        // portal's address is kept for the headers.
        const QString resolved = test::awaitTask(resolvedStreamUrl(chosen), 30000);
        QCOMPARE(resolved, m_bed->server().url("/media/single.ts"));

        MpvPlayer player(test::PlayerTestBed::settings());
        // Nothing is loaded yet; a stop at this point must not keep the following open from
        // playing.
        player.stop();
        player.open(resolved, streamHttpHeaders(chosen), true);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.position() > 300ms, 10000);
        const QList<test::HttpRequest> requests = m_bed->server().requestsTo("/media/single.ts");
        QVERIFY(requests.size() >= 2); // the probe's and the player's
        // Covers the probe and the player alike: both have to name the portal as referer, although
        // the request goes to the media server.
        for (const test::HttpRequest& request : requests) {
            QCOMPARE(request.header("referer"), portal.baseUrl().toUtf8());
            QCOMPARE(request.header("user-agent"), QByteArray("VLC/3.0.20 LibVLC/3.0.20"));
        }
        // Only the probe asked the portal. A second request would mean that the player was given
        // the chosen address and followed the redirect again.
        QCOMPARE(portal.requestsTo("/live/1.ts").size(), 1);
    }

    // Counts the notifications through a whole run: paused load, seek, play, end, pause and a new
    // load.
    void reportsPlaybackStateOnlyOnChange() {
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy playing(&player, &MpvPlayer::playingChanged);
        QSignalSpy completed(&player, &MpvPlayer::completedChanged);
        player.open(m_bed->server().url("/media/single.ts"), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(player.duration() > 3500ms, 10000);
        QVERIFY(player.duration() < 4500ms);
        QVERIFY(!player.isPlaying());
        // The player starts out not playing, so a paused load is no change and must not be
        // announced.
        QCOMPARE(playing.count(), 0);

        // The file lasts about 4 s; starting at 3 s leaves roughly one second to play until the
        // end.
        player.seek(3000ms);
        QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 2900ms && player.position() <= 3100ms, 10000);
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(playing.count(), 1, 5000);
        QCOMPARE(playing.at(0).at(0).toBool(), true);
        // Kept open at the end: completed, and still not paused by the player itself.
        QTRY_VERIFY_WITH_TIMEOUT(player.isCompleted(), 10000);
        QCOMPARE(completed.count(), 1);
        // At the end the player still counts as playing, so the toggle pauses it. That is the
        // second change, after the one from play().
        player.togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        QCOMPARE(playing.count(), 2);

        // A new load clears completion.
        player.open(m_bed->server().url("/media/single.ts"), {}, false);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isCompleted(), 10000);
        // One notification for reaching the end and one for the new load taking the completion
        // back.
        QCOMPARE(completed.count(), 2);
    }

    void clampsTheVolume_data() {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 40.0 << 40.0;
        QTest::newRow("above") << 150.0 << 100.0;
        QTest::newRow("below") << -5.0 << 0.0;
    }
    void clampsTheVolume() {
        QFETCH(double, requested);
        QFETCH(double, expected);
        MpvPlayer player(test::PlayerTestBed::settings());
        // No row expects 55, so each request below is a real change. The spy is created only after
        // this value has arrived and therefore counts the tested change alone.
        player.setVolume(55);
        QTRY_COMPARE_WITH_TIMEOUT(player.volume(), 55.0, 5000);
        QSignalSpy changes(&player, &MpvPlayer::volumeChanged);
        player.setVolume(requested);
        QTRY_COMPARE_WITH_TIMEOUT(player.volume(), expected, 5000);
        QCOMPARE(changes.count(), 1);
        // In the row "above", 150 is asked for again while the volume already stands at 100: what
        // counts is the clamped value, not the number requested.
        player.setVolume(requested); // the same value again: no notification
        // A wrong notification could arrive late, so the count is checked again only after the
        // event loop has run for a while.
        QTest::qWait(100);
        QCOMPARE(changes.count(), 1);
    }

    void listsAndSelectsTracks() {
        MpvPlayer player(test::PlayerTestBed::settings());
        // The two general choices are there before anything is loaded; the tracks of a file are
        // added behind them.
        QCOMPARE(trackIds(player.tracks().audio), (QStringList{"auto", "no"}));
        QSignalSpy tracks(&player, &MpvPlayer::tracksChanged);
        player.open(m_bed->server().url("/media/tracks.mkv"), {}, false);
        QTRY_COMPARE_WITH_TIMEOUT(trackIds(player.tracks().audio), (QStringList{"auto", "no", "1", "2"}),
                                  10000);
        QCOMPARE(trackIds(player.tracks().subtitle), (QStringList{"auto", "no", "1"}));
        QCOMPARE(trackIds(player.tracks().video), (QStringList{"auto", "no", "1"}));
        // Index 3 is the second audio track: "auto" is 0, "no" is 1 and track "1" is 2. In the
        // same way, index 2 is the only subtitle track below.
        const PlayerTrack german = player.tracks().audio.at(3);
        QCOMPARE(german.language, QString("deu"));
        QCOMPARE(german.codec, QString("aac"));
        QCOMPARE(german.channelCount, 1);
        QCOMPARE(player.tracks().subtitle.at(2).language, QString("eng"));
        QCOMPARE(player.tracks().subtitle.at(2).codec, QString("subrip"));
        QVERIFY(tracks.count() >= 1);

        QSignalSpy selected(&player, &MpvPlayer::selectedTracksChanged);
        player.selectAudioTrack("2");
        player.selectSubtitleTrack("no");
        // Checked without waiting: the selection is announced within the call itself. The video
        // entry stays at "auto", as only audio and subtitle were chosen.
        QCOMPARE(selected.count(), 2);
        QCOMPARE(player.selectedTracks(), (PlayerTrackSelection{"auto", "2", "no"}));
        // Choosing the selected track again is no change and stays silent.
        player.selectAudioTrack("2");
        QCOMPARE(selected.count(), 2);
    }

    void reportsTheSubtitleText() {
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy text(&player, &MpvPlayer::subtitleTextChanged);
        player.open(m_bed->server().url("/media/tracks.mkv"), {}, true);
        // Chosen right after open, without waiting for the load or the track list; the choice
        // still has to take effect.
        player.selectSubtitleTrack("1");
        QTRY_COMPARE_WITH_TIMEOUT(player.subtitleText(), QString("Hello subtitle"), 10000);
        // With the track switched off the text must become empty, or the last line would stay on
        // the screen.
        player.selectSubtitleTrack("no");
        QTRY_COMPARE_WITH_TIMEOUT(player.subtitleText(), QString(), 5000);
    }

    void reportsLoadFailuresQuickly_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("not found") << "/media/missing.ts"
                                   << "Failed to open";
        // The address is a marker, not a path: the test replaces it with the address of a server
        // that is gone.
        QTest::newRow("connection refused") << "refused"
                                            << "tcp:";
    }
    void reportsLoadFailuresQuickly() {
        QFETCH(QString, address);
        QFETCH(QString, textStart);
        QString url = m_bed->server().url(address);
        if (address == "refused") {
            // The server only lends its port. It is destroyed at the end of this block, so nothing
            // listens there when the player connects, and the connection is refused instead of
            // running into a timeout.
            auto closed = std::make_unique<test::LoopbackHttpServer>();
            url = closed->url("/stream.ts");
        }
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        QElapsedTimer clock;
        clock.start();
        player.open(url, {}, true);
        // Waits longer than the 2 seconds allowed below, so a slightly late error fails with the
        // measured time in the message.
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 3000);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // One failure may be reported in several messages. Each must be free of surrounding white
        // space, but only one has to begin with the expected text.
        bool found = false;
        for (const QList<QVariant>& error : errors) {
            const QString text = error.at(0).toString();
            QCOMPARE(text, text.trimmed());
            found = found || text.startsWith(textStart);
        }
        QVERIFY2(found, qPrintable(errors.at(0).at(0).toString()));
    }

    // Addresses libmpv may not be handed never reach it: the error channel says so at once, with
    // the credentials masked, and no load happens.
    void refusesAddressesBeforeLibmpv_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("localFilesAllowed");
        QTest::newRow("file descriptor") << "fd://0" << false;
        // Refused although local files are allowed: that permission does not extend to other
        // libmpv protocols.
        QTest::newRow("filter graph") << "av://lavfi:testsrc" << true;
        QTest::newRow("local file of a network playlist") << "local" << false;
        // The path has the form of a stream address with an account in it, so the masking of the
        // error text can be checked as well.
        QTest::newRow("share path of a local playlist") << "//host/share/live/anna/geheim/1.ts" << true;
    }
    void refusesAddressesBeforeLibmpv() {
        QFETCH(QString, address);
        QFETCH(bool, localFilesAllowed);
        // The row's marker gives way to the path of a real media file; a file that did not exist
        // would fail for a different reason.
        if (address == "local") {
            address = m_bed->fixtures().transportStream();
        }
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        MediaOpenOptions options;
        options.localFilesAllowed = localFilesAllowed;
        player.open(address, {}, true, options);
        // No event loop has run since open, so the refusal is reported from within the call.
        QCOMPARE(errors.count(), 1);
        const QString text = errors.at(0).at(0).toString();
        QVERIFY2(text.startsWith("Stream address refused"), qPrintable(text));
        QVERIFY(!text.contains("anna") && !text.contains("geheim"));
        // Gives a load that had started after all the time to report an error or leave the idle
        // state.
        QTest::qWait(300);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(mpvProperty(player, mpv::property::idleActive), QStringLiteral("yes"));
        QCOMPARE(player.duration(), 0ms);
    }

    // A remote HLS playlist that names local files as its segments cannot make the player read
    // them: the same segments play from the server, and from a local playlist of a local M3U file.
    void remotePlaylistsCannotReachLocalFiles_data() {
        QTest::addColumn<QString>("playlist"); // "served" or "local"
        QTest::addColumn<QString>("segments"); // "http" or "file"
        QTest::addColumn<bool>("plays");
        QTest::newRow("served, served segments") << "served"
                                                 << "http" << true;
        QTest::newRow("served, local segments") << "served"
                                                << "file" << false;
        QTest::newRow("local, local segments") << "local"
                                               << "file" << true;
    }
    void remotePlaylistsCannotReachLocalFiles() {
        QFETCH(QString, playlist);
        QFETCH(QString, segments);
        QFETCH(bool, plays);
        // The result is not used; the call comes first because the segments in this folder are
        // needed below.
        m_bed->fixtures().hlsPlaylist();
        const QString folder = m_bed->fixtures().folder() + "/hls";
        // Two segments of 2 seconds and an end mark make a complete stream of about 4 seconds,
        // which is what the duration check of the playing rows expects.
        QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                          "#EXT-X-PLAYLIST-TYPE:VOD\n";
        for (const char* segment : {"segment0.ts", "segment1.ts"}) {
            // Both forms are absolute addresses, so the segments are found wherever the playlist
            // itself comes from.
            const QString address = segments == "http"
                                        ? m_bed->server().url("/media/hls/" + QString(segment))
                                        : QUrl::fromLocalFile(folder + "/" + segment).toString();
            text += "#EXTINF:2.0,\n" + address.toUtf8() + "\n";
        }
        text += "#EXT-X-ENDLIST\n";
        QString address;
        MediaOpenOptions options;
        if (playlist == "served") {
            m_bed->server().setRoute("/remote.m3u8",
                                     test::HttpResponse::ok(text, "application/vnd.apple.mpegurl"));
            address = m_bed->server().url("/remote.m3u8");
        } else {
            // Written beside the segments, with the kind of segment in its name.
            address = QDir(folder).filePath("local-" + segments + ".m3u8");
            // The file object lives only in this block. Leaving it closes the file and writes out
            // what is still buffered, before the player opens it.
            QFile file(address);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
            // Set for the local playlist alone; the served one is opened with the default options.
            options.localFilesAllowed = true;
        }
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        player.open(address, {}, true, options);
        if (plays) {
            QTRY_VERIFY_WITH_TIMEOUT(player.position() > 500ms, 10000);
            QVERIFY(player.duration() > 3500ms);
            // The rest of the test is for the row that must not play.
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
        // Leaves time for playback to begin in spite of the error; duration and position must then
        // still be zero.
        QTest::qWait(500);
        QCOMPARE(player.duration(), 0ms);
        QCOMPARE(player.position(), 0ms);
        // Looks at the cause as well as the effect: the options handed to the FFmpeg demuxer must
        // not mention "file".
        QVERIFY(!mpvProperty(player, mpv::property::demuxerLavfOptions).contains("file"));
    }

    // libmpv names the address it failed on; an Xtream address carries the account in its path.
    void masksCredentialsInErrors() {
        MpvPlayer player(test::PlayerTestBed::settings());
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        // The password stands in the path and in the query, so both places have to be masked.
        player.open(m_bed->server().url("/live/anna/geheim99/1.ts?password=geheim99"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 5000);
        QTest::qWait(200);
        // Masking must not remove the whole address: at least one message still has to show
        // "/live/", so that a user can tell which stream failed.
        bool namesTheStream = false;
        for (const QList<QVariant>& error : errors) {
            const QString text = error.at(0).toString();
            QVERIFY2(!text.contains("anna") && !text.contains("geheim99"), qPrintable(text));
            namesTheStream = namesTheStream || text.contains("/live/");
        }
        QVERIFY(namesTheStream);
    }

    // A load waits for an attached video output only so long; one output at a time.
    void loadsWaitForTheVideoOutputOnlySoLong_data() {
        QTest::addColumn<int>("readyAfterMs"); // -1: never
        QTest::newRow("never ready") << -1;
        QTest::newRow("ready in time") << 100;
    }
    void loadsWaitForTheVideoOutputOnlySoLong() {
        QFETCH(int, readyAfterMs);
        MpvPlayerSettings settings = test::PlayerTestBed::settings();
        // Short enough for a test, and found again in the error text as "0.4 s".
        settings.videoOutputWait = 400ms;
        MpvPlayer player(settings);
        QObject output;
        QObject second;
        QVERIFY(player.attachVideoOutput(&output));
        // A second output is turned away while the first is attached, and its detaching must not
        // remove the first.
        QVERIFY(!player.attachVideoOutput(&second));
        player.detachVideoOutput(&second); // not the attached one: changes nothing
        QVERIFY(player.hasVideoOutput());
        QSignalSpy errors(&player, &MpvPlayer::errorOccurred);
        m_bed->server().clearRequests();
        // Requests at the server stand for loads: as long as the player waits for the output, none
        // may arrive.
        const auto loads = [this] {
            return m_bed->server().requestsTo("/media/single.ts").size();
        };
        QElapsedTimer clock;
        clock.start();
        player.open(m_bed->server().url("/media/single.ts"), {}, false);
        // Looks for the timeout message only, so any other error does not count as one.
        const auto timedOut = [&] {
            for (const QList<QVariant>& error : errors) {
                if (error.at(0).toString().startsWith("Video output timeout")) {
                    return true;
                }
            }
            return false;
        };
        if (readyAfterMs >= 0) {
            QTest::qWait(readyAfterMs);
            // After 100 ms of the 400 the load must still be held back.
            QCOMPARE(loads(), 0);
            player.videoOutputReady();
            QTRY_VERIFY_WITH_TIMEOUT(loads() > 0, 10000);
            // Together with the first 100 ms this goes past the 400 ms limit, so a wait that was
            // not ended by the ready output would report its timeout by now.
            QTest::qWait(500);
            QVERIFY(!timedOut());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
        // Only the lower bound is exact; the upper one is the generous limit of the line before.
        QVERIFY(clock.elapsed() >= 400);
        const QString text = errors.at(0).at(0).toString();
        QVERIFY2(timedOut(), qPrintable(text));
        QVERIFY(text.contains("0.4 s"));
        // The load was dropped: a late output starts nothing.
        player.videoOutputReady();
        QTest::qWait(500);
        QCOMPARE(loads(), 0);
    }

    // After the release the remaining calls, a second release among them, must do no harm. Their
    // results are not checked: this part fails only by a crash or a hang.
    void releaseEndsEverything() {
        MpvPlayer player(test::PlayerTestBed::settings());
        player.open(m_bed->server().url("/media/single.ts"), {}, true);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        player.release();
        QVERIFY(player.isReleased());
        player.open(m_bed->server().url("/media/single.ts"), {}, true);
        player.seek(1000ms);
        player.setVolume(10);
        player.selectAudioTrack("1");
        player.release();
    }

    void filtersErrorMessages_data() {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected"); // null: ignored
        // These modules pass any error text, with white space removed at both ends.
        for (const char* module : {"file", "vd", "ad", "cplayer", "stream"}) {
            QTest::addRow("%s", module) << QByteArray(module) << QByteArray("error")
                                        << QByteArray("  Failed x.\n") << QString("Failed x.");
        }
        QTest::newRow("ffmpeg tcp") << QByteArray("ffmpeg") << QByteArray("error")
                                    << QByteArray("tcp: Connection refused\n")
                                    << QString("tcp: Connection refused");
        QTest::newRow("ffmpeg http") << QByteArray("ffmpeg") << QByteArray("error")
                                     << QByteArray("http: HTTP error 404 Not Found\n")
                                     << QString("http: HTTP error 404 Not Found");
        // From "ffmpeg" an http message does not pass by its beginning alone: the one with the
        // HTTP error status does, this one does not.
        QTest::newRow("ffmpeg other http")
            << QByteArray("ffmpeg") << QByteArray("error") << QByteArray("http: no location\n") << QString();
        // The text would pass under the prefix "ffmpeg"; the longer prefix is what excludes it.
        QTest::newRow("ffmpeg demuxer")
            << QByteArray("ffmpeg/demuxer") << QByteArray("error") << QByteArray("tcp: x") << QString();
        QTest::newRow("warning") << QByteArray("stream") << QByteArray("warn") << QByteArray("x")
                                 << QString();
        // Only the level "error" itself passes, not the more severe one either.
        QTest::newRow("fatal") << QByteArray("cplayer") << QByteArray("fatal") << QByteArray("x")
                               << QString();
        QTest::newRow("other module")
            << QByteArray("demux") << QByteArray("error") << QByteArray("x") << QString();
        // The module name has to match as a whole: "stream" passes, "streamx" does not.
        QTest::newRow("module prefix only")
            << QByteArray("streamx") << QByteArray("error") << QByteArray("x") << QString();
    }
    void filtersErrorMessages() {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        const auto result = playerErrorText(prefix.constData(), level.constData(), text.constData());
        // A null expectation means that the message is dropped. This is not the same as an empty
        // text, so isNull is asked and not isEmpty.
        QCOMPARE(result.has_value(), !expected.isNull());
        if (result) {
            QCOMPARE(*result, expected);
        }
    }

    // A failure read after a new load began is that load's only when it names its address.
    void tellsAnEarlierAddresssFailure_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("another");
        const QString loaded = QStringLiteral("http://h/live/u/p/2.ts");
        // The full stop that ends the sentence follows the address directly and must not be taken
        // for a part of it.
        QTest::newRow("the loaded address") << "Failed to open " + loaded + "." << false;
        QTest::newRow("an earlier address")
            << QStringLiteral("Failed to open http://h/live/u/p/1.ts.") << true;
        // The loaded address is the beginning of this one, so a search for it inside the text
        // would wrongly find a match.
        QTest::newRow("a longer address") << "Failed to open " + loaded + "?x=1." << true;
        // Without an address there is nothing to tell the loads apart, so the failure counts as
        // the current one's.
        QTest::newRow("no address named") << QStringLiteral("http: HTTP error 404 Not Found") << false;
        QTest::newRow("other failure") << QStringLiteral("Failed to recognize file format.") << false;
    }
    void tellsAnEarlierAddresssFailure() {
        QFETCH(QString, text);
        QFETCH(bool, another);
        QCOMPARE(namesAnotherAddress(text, QStringLiteral("http://h/live/u/p/2.ts")), another);
    }

    // Margins are fractions of the area, not pixels. For "wide" in 1600x600 the box is 600 * 16 /
    // 9 = 1066.67 wide, which leaves 533.33, or 266.67 on each side: 266.67 / 1600 = 1/6. For
    // "classic" in 400x600 the box is 400 * 3 / 4 = 300 high, which leaves 150 above and below:
    // 150 / 600 = 0.25.
    void laysOutThePictureModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<VideoPictureLayout>("expected");
        const QSizeF wide(1600, 600), tall(400, 600);
        QTest::newRow("automatic") << "automatic" << wide << VideoPictureLayout{};
        QTest::newRow("original") << "original" << wide << VideoPictureLayout{};
        // A mode the layout does not know gives the same result as "automatic".
        QTest::newRow("unknown") << "zoom" << wide << VideoPictureLayout{};
        QTest::newRow("fill") << "fill" << wide << VideoPictureLayout{false};
        QTest::newRow("crop") << "crop" << wide << VideoPictureLayout{true, 1.0};
        QTest::newRow("fit") << "fit" << wide << VideoPictureLayout{true, 0.0, true};
        // 16:9 box in 1600x600 is 1066.67 wide: a sixth of the width stays free on each side.
        QTest::newRow("wide in wide")
            << "wide" << wide << VideoPictureLayout{true, 0, false, 1.0 / 6.0, 0, 1.0 / 6.0, 0};
        // 4:3 box in 1600x600 is 800 wide.
        QTest::newRow("classic in wide")
            << "classic" << wide << VideoPictureLayout{true, 0, false, 0.25, 0, 0.25, 0};
        // 4:3 box in 400x600 is 300 high.
        QTest::newRow("classic in tall")
            << "classic" << tall << VideoPictureLayout{true, 0, false, 0, 0.25, 0, 0.25};
        // A default QSizeF is invalid, so no box can be computed and no margin may come from a
        // division by it; the default layout is expected.
        QTest::newRow("wide, no area") << "wide" << QSizeF() << VideoPictureLayout{};
    }
    void laysOutThePictureModes() {
        QFETCH(QString, mode);
        QFETCH(QSizeF, area);
        QFETCH(VideoPictureLayout, expected);
        const VideoPictureLayout layout = videoPictureLayout(mode, area);
        QCOMPARE(layout.keepAspect, expected.keepAspect);
        QCOMPARE(layout.panScan, expected.panScan);
        QCOMPARE(layout.neverEnlarge, expected.neverEnlarge);
        // Margins come from divisions such as 1/6 and are often 0, where Qt's relative comparison
        // of floating-point numbers is of little use; an absolute tolerance suits both.
        QVERIFY(qAbs(layout.marginLeft - expected.marginLeft) < 1e-9);
        QVERIFY(qAbs(layout.marginTop - expected.marginTop) < 1e-9);
        QVERIFY(qAbs(layout.marginRight - expected.marginRight) < 1e-9);
        QVERIFY(qAbs(layout.marginBottom - expected.marginBottom) < 1e-9);
    }

private:
    std::unique_ptr<test::PlayerTestBed> m_bed;
};

// No window is opened here, so an application without a GUI is enough; it still provides the event
// loop that the waiting checks run.
QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpv_player.moc"
