/*
 * Checks the way from a playlist entry to a running player: candidate stream addresses, request
 * headers, the session built from entry and origin, and the navigation into and out of the player.
 * The first tests call pure functions with tables of input and expected output. The last two drive
 * the process-wide router, so each sets its own starting location with go() and does not depend on
 * test order. There a holder keeps session, queue and queue index, while the router keeps the page
 * stack that decides where back leads.
 */
#include "app/app_router.h"
#include "domain/models/iptv_entry.h"
#include "domain/models/player_session.h"
#include "features/player/data/player_video_configuration.h"
#include "features/player/data/stream_http_headers.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"

#include <QSignalSpy>
#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

// Lets a test column and QFETCH carry this optional inside a QVariant. The macro specialises a Qt
// template, so it has to stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(std::optional<solvanta::PlaylistType>)

namespace {

// Builds an entry with just the fields these tests need. The fixed series id differs from the ids
// used in the origins, so a session that took its series from the entry would be noticed.
IptvEntry entry(QString id, IptvContentType type, QString url, QStringList alternates = {}) {
    IptvEntry::Fields f;
    f.id = std::move(id);
    // Reads f.id because the parameter id has already been moved from.
    f.name = "Name of " + f.id;
    f.url = std::move(url);
    f.type = type;
    f.alternateUrls = std::move(alternates);
    f.seriesId = "entry-series";
    return IptvEntry(std::move(f));
}

} // namespace

class TestPlayerSession : public QObject {
    Q_OBJECT
private slots:
    // The primary address comes first. If its path ends in .ts or .m3u8, a twin with the other
    // extension is added; blanks and repeats are dropped.
    void streamUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("alternates");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty primary, repeats and blanks dropped")
            << "" << QStringList{"a", "", "a", "b"} << QStringList{"a", "b"};
        QTest::newRow("nothing at all") << "" << QStringList{} << QStringList{};
        // The twin of 1.m3u8 is 1.ts, which is already an alternate, so it is listed once.
        QTest::newRow("ts form already among the alternates")
            << "http://h/live/1.m3u8" << QStringList{"http://h/live/1.ts", "http://h/backup.m3u8"}
            << QStringList{"http://h/live/1.m3u8", "http://h/live/1.ts", "http://h/backup.m3u8"};
        // The extension is matched in any case, but only those characters are replaced: "Chan"
        // keeps its capital, and query and fragment follow unchanged.
        QTest::newRow("capital extension keeps case, query and fragment")
            << "http://h:8080/live/Chan.M3U8?token=X&b=2#part" << QStringList{}
            << QStringList{"http://h:8080/live/Chan.M3U8?token=X&b=2#part",
                           "http://h:8080/live/Chan.ts?token=X&b=2#part"};
        QTest::newRow("ts gets m3u8") << "http://u:p@h:81/s/1.ts" << QStringList{}
                                      << QStringList{"http://u:p@h:81/s/1.ts", "http://u:p@h:81/s/1.m3u8"};
        // The swap must keep the encoded form; a decoded %20 would put a bare space into the
        // address.
        QTest::newRow("percent-encoding of the path kept")
            << "https://h/a%20b.ts" << QStringList{}
            << QStringList{"https://h/a%20b.ts", "https://h/a%20b.m3u8"};
        // The path here is /watch, so the .m3u8 inside the query makes no twin.
        QTest::newRow("only the path is looked at")
            << "http://h/watch?file=x.m3u8" << QStringList{} << QStringList{"http://h/watch?file=x.m3u8"};
        QTest::newRow("other extension") << "http://h/movie.mp4" << QStringList{"http://h/movie.mkv"}
                                         << QStringList{"http://h/movie.mp4", "http://h/movie.mkv"};
        // Twins come from the primary only; an alternate ending in .ts gets no .m3u8 partner.
        QTest::newRow("no ts swap for an empty primary")
            << "" << QStringList{"http://h/1.ts"} << QStringList{"http://h/1.ts"};
    }
    void streamUrls() {
        QFETCH(QString, url);
        QFETCH(QStringList, alternates);
        QFETCH(QStringList, expected);
        // List comparison is ordered, so the position of each address is checked as well as its
        // presence.
        QCOMPARE(streamUrlsForEntry(entry("e", IptvContentType::live, url, alternates)), expected);
    }

    // The referer is the origin of an http or https address: scheme, host and any port that is not
    // the default for that scheme. Path, query and user info are left out.
    void headers_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("referer"); // empty: no referer header
        QTest::newRow("rtmp") << "rtmp://h/live/1"
                              << "";
        QTest::newRow("https default port dropped") << "https://cdn.example:443/a/b.m3u8?x=1"
                                                    << "https://cdn.example";
        QTest::newRow("http other port kept") << "http://10.0.0.1:8080/live/u/p/1.ts"
                                              << "http://10.0.0.1:8080";
        QTest::newRow("http default port dropped") << "http://h:80/x"
                                                   << "http://h";
        // Port 80 is the default for http only, so on https it has to stay.
        QTest::newRow("http port on https kept") << "https://h:80/x"
                                                 << "https://h:80";
        // The user name and password must not reach the header; scheme and host are lowercased.
        QTest::newRow("case folded, no path, no user") << "HTTP://User:pw@Example.COM/Path/"
                                                       << "http://example.com";
        // Without the brackets the port could not be told from the last group of the IPv6 address.
        QTest::newRow("ipv6 host in brackets") << "http://[::1]:8000/x"
                                               << "http://[::1]:8000";
        QTest::newRow("no host") << "http:///only/path"
                                 << "";
        QTest::newRow("relative") << "/live/1.ts"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void headers() {
        QFETCH(QString, url);
        QFETCH(QString, referer);
        // These three are sent for any address, even an empty one, and in this order; a referer,
        // if there is one, comes last.
        QList<HttpHeader> expected{
            {"user-agent", "VLC/3.0.20 LibVLC/3.0.20"}, {"accept", "*/*"}, {"connection", "keep-alive"}};
        if (!referer.isEmpty()) {
            expected.append({"referer", referer});
        }
        QCOMPARE(streamHttpHeaders(url), expected);
    }

    // The origin type travels as int, which needs no meta type of its own, and is cast back in the
    // test.
    void fallbackLocation_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<QString>>("season");
        QTest::addColumn<QString>("location");
        const auto none = std::optional<QString>();
        // A movie id goes into the location as it is, while a series id is percent-encoded, as the
        // next series row shows for the same "a b".
        QTest::newRow("movie id unchanged") << int(PlaybackOriginType::MovieDetails)
                                            << std::optional<QString>("a b") << none << "/movies/a b";
        QTest::newRow("movie without id")
            << int(PlaybackOriginType::MovieDetails) << none << none << "/movies";
        QTest::newRow("series encoded with season")
            << int(PlaybackOriginType::SeriesDetails) << std::optional<QString>("a b")
            << std::optional<QString>("2") << "/series/a%20b?season=2";
        // The key must stay one path component: a raw slash would split it and a raw question mark
        // would start the query.
        QTest::newRow("series key as one component")
            << int(PlaybackOriginType::SeriesDetails) << std::optional<QString>("title:x/y?z") << none
            << "/series/title%3Ax%2Fy%3Fz";
        // A season means nothing without its series, so it is dropped and the location is the
        // plain library.
        QTest::newRow("series without id")
            << int(PlaybackOriginType::SeriesDetails) << none << std::optional<QString>("2") << "/series";
        QTest::newRow("live") << int(PlaybackOriginType::LiveTv) << none << none << "/live";
        QTest::newRow("favorites") << int(PlaybackOriginType::Favorites) << none << none << "/favorites";
        QTest::newRow("home") << int(PlaybackOriginType::Home) << none << none << "/";
        QTest::newRow("continue watching")
            << int(PlaybackOriginType::ContinueWatching) << none << none << "/";
    }
    void fallbackLocation() {
        QFETCH(int, type);
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<QString>, season);
        PlaybackOrigin origin = PlaybackOrigin::of(static_cast<PlaybackOriginType>(type));
        // Both ids get the same value, so the type alone has to choose which one is used and how
        // it is written.
        origin.movieId = id;
        origin.seriesId = id;
        origin.season = season;
        QTEST(origin.fallbackLocation(), "location");
    }

    // Covers one entry of each kind. The season appears twice, as text in the origin and as a
    // number argument; the session's seasonNumber is compared with the number.
    void sessionFromEntry() {
        const auto episode = entry("pl:ep:1", IptvContentType::series, "http://h/e1.m3u8");
        const auto origin = PlaybackOrigin::seriesDetails("series:42", QString("1"));
        const PlayerSession s = PlayerSession::fromEntry(episode, origin, 1, 3, 95s);
        QCOMPARE(s.mediaId, QStringLiteral("pl:ep:1"));
        QCOMPARE(s.mediaType, PlaybackMediaType::Episode);
        QCOMPARE(s.title, QStringLiteral("Name of pl:ep:1"));
        QCOMPARE(s.url, QStringLiteral("http://h/e1.m3u8"));
        // The session carries the complete candidate list, including the .ts twin, while url stays
        // the primary. The extra parentheses keep the commas in the braces from splitting the
        // macro arguments.
        QCOMPARE(s.streamUrls, (QStringList{"http://h/e1.m3u8", "http://h/e1.ts"}));
        QCOMPARE(s.origin, origin);
        // The start position is given in seconds and held in microseconds: 95s becomes 95,000,000.
        QCOMPARE(s.initialPosition, std::chrono::microseconds(95s));
        QVERIFY(!s.isLive);
        // The series comes from where playback started, not from the entry.
        QCOMPARE(s.seriesId, std::optional<QString>("series:42"));
        QCOMPARE(s.seasonNumber, std::optional<int>(1));
        QCOMPARE(s.episodeNumber, std::optional<int>(3));
        QVERIFY(!s.liveChannelId);
        // With no live channel id set, channelId() gives the media id.
        QCOMPARE(s.channelId(), QStringLiteral("pl:ep:1"));

        const PlayerSession movie = PlayerSession::fromEntry(entry("pl:m:1", IptvContentType::movie, "u"),
                                                             PlaybackOrigin::movieDetails());
        QCOMPARE(movie.mediaType, PlaybackMediaType::Movie);
        QCOMPARE(movie.initialPosition, std::chrono::microseconds::zero());
        // The entry does have a series id, but a movie origin names no series, so the session has
        // none.
        QVERIFY(!movie.seriesId);

        const PlayerSession live = PlayerSession::fromEntry(
            entry("pl:l:9", IptvContentType::live, "u"), PlaybackOrigin::liveTv("pl:l:9", QString("News")));
        QCOMPARE(live.mediaType, PlaybackMediaType::LiveChannel);
        QVERIFY(live.isLive);
        QCOMPARE(live.liveChannelId, std::optional<QString>("pl:l:9"));
    }

    // Only an entry known to come from a local M3U file may open local files.
    void localFilesOnlyForALocalPlaylist_data() {
        // An unknown source is treated as not local, so permission needs a positive m3uFile and is
        // never assumed.
        QTest::addColumn<std::optional<PlaylistType>>("sourceType");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("unknown") << std::optional<PlaylistType>() << false;
        QTest::newRow("m3u address") << std::optional<PlaylistType>(PlaylistType::m3uUrl) << false;
        QTest::newRow("xtream") << std::optional<PlaylistType>(PlaylistType::xtream) << false;
        QTest::newRow("m3u file") << std::optional<PlaylistType>(PlaylistType::m3uFile) << true;
    }
    void localFilesOnlyForALocalPlaylist() {
        QFETCH(std::optional<PlaylistType>, sourceType);
        QFETCH(bool, allowed);
        // The url is a local path in each row, which shows that the form of the address grants
        // nothing; only the source type passed last does.
        const PlayerSession session = PlayerSession::fromEntry(
            entry("pl:m:1", IptvContentType::movie, "/home/u/a.ts"), PlaybackOrigin::movieDetails(),
            std::nullopt, std::nullopt, 0s, sourceType);
        QCOMPARE(session.sourceType, sourceType);
        QCOMPARE(session.allowsLocalFiles(), allowed);
        // Left out, as every caller before did: no local files.
        QVERIFY(!PlayerSession::fromEntry(entry("pl:m:1", IptvContentType::movie, "u"),
                                          PlaybackOrigin::movieDetails())
                     .allowsLocalFiles());
    }

    void videoConfiguration() {
        // The flag switches the first two fields together; the third is "auto" either way.
        QCOMPARE(playerVideoConfiguration(true), (PlayerVideoConfiguration{"auto", true, "auto"}));
        QCOMPARE(playerVideoConfiguration(false), (PlayerVideoConfiguration{"no", false, "auto"}));
    }

    // Follows one holder through three opens, so later steps also prove that values from an
    // earlier open do not linger.
    void openPlayerStoresAllThreeAndPushes() {
        AppRouter& router = AppRouter::instance();
        // Puts a page on the stack for the player to cover. The depth is read afterwards because
        // the router is shared and may hold anything before.
        router.go("/series/series%3A42?season=1");
        const int depthBelow = router.depth();
        PlayerSessionHolder holder;
        // The spies must be attached before openPlayer, since a QSignalSpy records only what is
        // emitted after it is created.
        QSignalSpy sessions(&holder, &PlayerSessionHolder::sessionChanged);
        QSignalSpy queues(&holder, &PlayerSessionHolder::queueChanged);
        QSignalSpy indexes(&holder, &PlayerSessionHolder::queueIndexChanged);
        // Index -1 together with an empty session is the state before anything was opened.
        QCOMPARE(holder.queueIndex(), -1);
        QVERIFY(!holder.session());

        const QList<IptvEntry> queue{entry("e1", IptvContentType::series, "u1"),
                                     entry("e2", IptvContentType::series, "u2")};
        const auto origin = PlaybackOrigin::seriesDetails("series:42", QString("1"));
        // The three numbers are queue index, season and episode: queue[1] is e2, at index 1,
        // played as season 1, episode 2.
        openPlayer(router, holder, queue[1], origin, queue, 1, 1, 2);
        QCOMPARE(router.location(), QStringLiteral("/player"));
        // The player is pushed, not swapped in: one level more, with the series page still below
        // it.
        QCOMPARE(router.depth(), depthBelow + 1);
        QCOMPARE(holder.queue(), queue);
        QCOMPARE(holder.queueIndex(), 1);
        QCOMPARE(holder.session()->mediaId, QStringLiteral("e2"));
        QCOMPARE(holder.session()->episodeNumber, std::optional<int>(2));
        // One open gives one signal per value, so listeners are not told of half-finished steps
        // through repeated changes.
        QCOMPARE(sessions.count(), 1);
        QCOMPARE(queues.count(), 1);
        QCOMPARE(indexes.count(), 1);

        // A page lies below the player: back goes there.
        navigateBackFromPlayer(router, origin);
        QCOMPARE(router.location(), QStringLiteral("/series/series%3A42?season=1"));
        // The last session stays readable after the player is gone.
        QVERIFY(holder.session().has_value());

        // A new open without a queue replaces all three.
        openPlayer(router, holder, entry("m1", IptvContentType::movie, "u"), PlaybackOrigin::movieDetails());
        QVERIFY(holder.queue().isEmpty());
        QCOMPARE(holder.queueIndex(), -1);
        QCOMPARE(holder.session()->mediaId, QStringLiteral("m1"));
        QVERIFY(!holder.session()->sourceType);
        // The source type is the last parameter, so the defaults before it have to be written out
        // to reach it.
        openPlayer(router, holder, entry("m2", IptvContentType::movie, "/a.ts"),
                   PlaybackOrigin::movieDetails(), {}, -1, std::nullopt, std::nullopt, 0s,
                   PlaylistType::m3uFile);
        QVERIFY(holder.session()->allowsLocalFiles());
    }

    void backWithoutAPageBelowGoesToTheFallback() {
        AppRouter& router = AppRouter::instance();
        // go() leaves no page below, unlike the push in openPlayer, so back cannot pop and must
        // use the origin's fallback location.
        router.go("/player");
        QVERIFY(!router.canPop());
        // Opened from a library tile: no movie id, so the movie library.
        navigateBackFromPlayer(router, PlaybackOrigin::movieDetails());
        QCOMPARE(router.location(), QStringLiteral("/movies"));

        // The player location has to be set again, because the previous back has already moved the
        // router to /movies.
        router.go("/player");
        // The channel and group of the origin do not show up in the fallback; a live origin leads
        // to plain /live.
        navigateBackFromPlayer(router, PlaybackOrigin::liveTv("c", QString("g")));
        QCOMPARE(router.location(), QStringLiteral("/live"));
    }
};

// The router and holder are exercised here without a GUI application; only the core event system
// is available to these tests.
QTEST_GUILESS_MAIN(TestPlayerSession)
#include "tst_player_session.moc"
