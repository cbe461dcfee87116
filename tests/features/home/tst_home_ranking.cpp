/*
 * Checks how the home page ranks catalog entries: the points a movie, a series and a live channel
 * earn, and what rank() and pick() make of them. Two builders fill entries and progress records
 * with defaults, so a case names just the values it is about. The scoring functions are tested on
 * their own first, mostly through data tables. The later cases put a whole HomeSources through
 * rank() and, for recommendations, hand the ranking to pick() with a search text.
 */
#include "features/home/presentation/home_ranking.h"

#include <QTest>

using namespace solvanta;
using namespace std::chrono_literals;

namespace {

// A null url gets a default built from the id, while a blank one such as two spaces is kept;
// rankingAndPicking makes its movie without an address that way. An empty name falls back to the
// id.
IptvEntry entry(const QString& id, IptvContentType type, const QString& name = {}, const QString& url = {}) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name.isEmpty() ? id : name;
    f.url = url.isNull() ? QStringLiteral("http://s/") + id : url;
    f.type = type;
    return IptvEntry(std::move(f));
}

// The duration is fixed at 3600 s, so the position decides how far a title is: 600 s is a sixth of
// it. The completed flag is set by hand and does not follow from the position.
PlaybackProgress progress(const QString& id, std::chrono::microseconds position, bool completed = false,
                          qint64 updatedSeconds = 0, PlaybackMediaType type = PlaybackMediaType::Movie) {
    PlaybackProgress p;
    p.mediaId = id;
    p.mediaType = type;
    p.title = id;
    p.position = position;
    p.duration = 3600s;
    p.completed = completed;
    p.updatedAt = DateTime::fromMicrosecondsSinceEpoch(updatedSeconds * 1'000'000);
    return p;
}

QStringList movieIds(const QList<home::ScoredMovie>& movies) {
    QStringList out;
    for (const auto& m : movies) {
        out << m.entry.id();
    }
    return out;
}

} // namespace

class HomeRankingTest : public QObject {
    Q_OBJECT
private slots:
    // QTest pairs this table with movieScores through the _data suffix and runs that slot once per
    // row. The middle rows show one source of points at a time; "everything" shows that they add
    // up: 40 + 20 + 25 = 85.
    void movieScores_data() {
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<bool>("history");
        QTest::addColumn<int>("progressKind"); // 0 none, 1 resumable, 2 completed, 3 too short to resume
        QTest::addColumn<int>("score");
        QTest::newRow("nothing") << false << false << 0 << 0;
        QTest::newRow("favorite") << true << false << 0 << 40;
        QTest::newRow("history") << false << true << 0 << 20;
        QTest::newRow("resumable") << false << false << 1 << 25;
        QTest::newRow("completed") << false << false << 2 << -15;
        QTest::newRow("30 s watched") << false << false << 3 << 0;
        QTest::newRow("everything") << true << true << 1 << 85;
    }
    void movieScores() {
        QFETCH(bool, favorite);
        QFETCH(bool, history);
        QFETCH(int, progressKind);
        QFETCH(int, score);
        const QString id = QStringLiteral("m");
        QHash<QString, PlaybackProgress> records;
        if (progressKind == 1) {
            records.insert(id, progress(id, 600s));
        } else if (progressKind == 2) {
            records.insert(id, progress(id, 3500s, true));
        } else if (progressKind == 3) {
            records.insert(id, progress(id, 30s));
        }
        const QSet<QString> favorites = favorite ? QSet<QString>{id} : QSet<QString>{};
        const QSet<QString> historyIds = history ? QSet<QString>{id} : QSet<QString>{};
        QCOMPARE(home::movieScore(id, favorites, historyIds, records), score);
    }

    // Episodes a and c are favorites, b is in the history, b and c are resumable. Added up per
    // episode this would be 2 * 40 + 20 + 2 * 25 = 150; per kind it is 40 + 20 + 25 = 85.
    void seriesScoreCountsEachKindOnce() {
        const IptvSeries series(QStringLiteral("title:x:"), QStringLiteral("X"), QStringLiteral("G"), {}, {},
                                {}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QHash<QString, PlaybackProgress> records{{QStringLiteral("b"), progress(QStringLiteral("b"), 600s)},
                                                 {QStringLiteral("c"), progress(QStringLiteral("c"), 600s)}};
        QCOMPARE(home::seriesScore(series, {QStringLiteral("a"), QStringLiteral("c")}, {QStringLiteral("b")},
                                   records),
                 85);
        QCOMPARE(home::seriesScore(series, {}, {}, {}), 0);
    }

    // A value must have exactly the type of its column, hence the qint64(...) wrappers and the
    // decimal points: QTest compares the types at run time, and a plain int would not match.
    void liveScores_data() {
        QTest::addColumn<bool>("used");
        QTest::addColumn<int>("plays");
        QTest::addColumn<qint64>("minutesWatched");
        QTest::addColumn<qint64>("secondsAgo"); // -1: never
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<double>("score");
        QTest::newRow("never played") << false << 0 << qint64(0) << qint64(-1) << false << 0.0;
        QTest::newRow("never played, favorite") << false << 0 << qint64(0) << qint64(-1) << true << 2.0;
        // Three plays give 3 * 3 = 9, one hour gone from a window of 72 leaves 71 / 12, and 10
        // minutes give 10 / 20 = 0.5, together about 15.42.
        QTest::newRow("3 plays, 10 min, 1 h ago")
            << true << 3 << qint64(10) << qint64(3600) << false << 9 + 71.0 / 12 + 0.5;
        // 3599 s is cut to 0 whole hours, so the full 72 / 12 = 6 counts; rounded to the nearest
        // hour it would be 71 / 12.
        QTest::newRow("59 min ago counts 0 hours") << true << 0 << qint64(0) << qint64(3599) << false << 6.0;
        // 96 hours lie beyond the 72 hour window. Recency then adds 0 instead of (72 - 96) / 12 =
        // -2, which leaves the 3 points for the play.
        QTest::newRow("4 days ago") << true << 1 << qint64(0) << qint64(4 * 86400) << false << 3.0;
        // 5000 minutes count as 600, and 600 / 20 = 30; without the cap it would be 250.
        QTest::newRow("watch time capped at 600 min")
            << true << 0 << qint64(5000) << qint64(-1) << false << 30.0;
    }
    void liveScores() {
        QFETCH(bool, used);
        QFETCH(int, plays);
        QFETCH(qint64, minutesWatched);
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, favorite);
        QFETCH(double, score);
        // A fixed time is passed in as now, so secondsAgo gives the same whole hours on every run.
        const DateTime now = DateTime::fromMicrosecondsSinceEpoch(1'800'000'000'000'000LL);
        std::optional<ChannelUsage> usage;
        if (used) {
            ChannelUsage u;
            u.channelId = QStringLiteral("c");
            u.playCount = plays;
            u.totalWatchTime = std::chrono::minutes(minutesWatched);
            // With -1 lastPlayedAt stays unset, so the watch time row gets no recency points on
            // top of its 30.
            if (secondsAgo >= 0) {
                u.lastPlayedAt = DateTime::fromMicrosecondsSinceEpoch(now.microsecondsSinceEpoch() -
                                                                      secondsAgo * 1'000'000);
            }
            usage = u;
        }
        // QCOMPARE allows doubles a tiny relative difference, so 71.0 / 12 need not match to the
        // last bit.
        QCOMPARE(home::liveScore(usage, favorite, now), score);
    }

    // Movies without an address are no candidates; a completed one sorts after unplayed ones;
    // equal scores keep catalog order.
    void rankingAndPicking() {
        home::HomeSources sources;
        sources.entries = {entry("done", IptvContentType::movie),
                           entry("a", IptvContentType::movie, "Dark Knight"),
                           entry("noaddress", IptvContentType::movie, {}, QStringLiteral("  ")),
                           entry("fav", IptvContentType::movie, "Favorite"),
                           entry("b", IptvContentType::movie),
                           entry("live1", IptvContentType::live)};
        sources.progress.insert(QStringLiteral("done"), progress(QStringLiteral("done"), 3500s, true));
        sources.favoriteIds = {QStringLiteral("fav")};
        const home::HomeRanking ranking = home::rank(sources);
        // "done" comes first in the catalog, so its last place here is due to its score. The
        // scores are fav 40, a and b 0, done -15.
        QCOMPARE(movieIds(ranking.movies), (QStringList{"fav", "a", "b", "done"}));
        QCOMPARE(ranking.movies.last().score, -15);
        QCOMPARE(ranking.live.size(), 1);
        // The search text is trimmed and compared without regard to case, so it finds "Dark
        // Knight".
        QCOMPARE(movieIds(home::pick(ranking, QStringLiteral("  DARK ")).movies), QStringList{"a"});
        QVERIFY(home::pick(ranking, QStringLiteral("zzz")).movies.isEmpty());
    }

    void atMostTenRecommendationsAndEightChannels() {
        home::HomeSources sources;
        for (int i = 0; i < 30; ++i) {
            sources.entries << entry(QStringLiteral("m%1").arg(i), IptvContentType::movie)
                            << entry(QStringLiteral("l%1").arg(i), IptvContentType::live);
        }
        ChannelUsage used;
        used.channelId = QStringLiteral("l29");
        used.playCount = 1;
        sources.channelUsage.insert(used.channelId, used);
        const home::HomeRanking ranking = home::rank(sources);
        QCOMPARE(home::pick(ranking, {}).movies.size(), 10);
        // The channels are already cut to eight by rank(), while the limit of ten movies is
        // checked on the result of pick().
        QCOMPARE(ranking.live.size(), 8);
        // l29 is the last of 30 channels in the catalog. It can be among the eight only if sorting
        // comes before the cut.
        QCOMPARE(ranking.live.first().entry.id(), QStringLiteral("l29"));
    }

    // Only resumable movies and episodes whose entry the catalog still has, newest first.
    void continueWatching() {
        home::HomeSources sources;
        sources.entries = {entry("old", IptvContentType::movie), entry("new", IptvContentType::series),
                           entry("done", IptvContentType::movie), entry("chan", IptvContentType::live)};
        // The records that must drop out are newer than both that stay: done 400, gone 500 and
        // chan 600 against old 100 and new 300. One that slipped through would stand at the front.
        sources.progress.insert(QStringLiteral("old"), progress(QStringLiteral("old"), 600s, false, 100));
        sources.progress.insert(QStringLiteral("new"), progress(QStringLiteral("new"), 600s, false, 300,
                                                                PlaybackMediaType::Episode));
        sources.progress.insert(QStringLiteral("gone"), progress(QStringLiteral("gone"), 600s, false, 500));
        sources.progress.insert(QStringLiteral("done"), progress(QStringLiteral("done"), 3500s, true, 400));
        sources.progress.insert(QStringLiteral("chan"), progress(QStringLiteral("chan"), 600s, false, 600,
                                                                 PlaybackMediaType::LiveChannel));
        const home::HomeRanking ranking = home::rank(sources);
        QStringList ids;
        for (const PlaybackProgress& p : ranking.continueWatching) {
            ids << p.mediaId;
        }
        QCOMPARE(ids, (QStringList{"new", "old"}));
    }

    void datesAndMinutes() {
        // 23:30 UTC must still print as the 5th; a shift to a zone one hour ahead would make it
        // the 6th.
        QCOMPARE(
            home::formatDate(DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC))),
            QStringLiteral("05.03.2026"));
        PlaybackProgress p = progress(QStringLiteral("x"), 600s);
        // 779 s less 600 s leaves 179 s, or 2 minutes 59 seconds, which counts as 2 and is not
        // rounded up.
        p.duration = 600s + 179s;
        QCOMPARE(home::remainingMinutes(p), 2);
    }
};

QTEST_MAIN(HomeRankingTest)
#include "tst_home_ranking.moc"
