#include "features/series/data/series_grouping_service.h"

#include <QTest>

using namespace solvanta;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

IptvEntry episode(const QString& id, const QString& name,
                  const QString& url = QStringLiteral("http://h/x.mp4")) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = url;
    f.type = IptvContentType::series;
    return IptvEntry(std::move(f));
}

QList<int> episodeNumbers(const IptvSeason& season) {
    QList<int> numbers;
    for (const IptvEpisode& e : season.episodes) {
        numbers << e.episodeNumber;
    }
    return numbers;
}

} // namespace

class SeriesGroupingTest : public QObject {
    Q_OBJECT
private slots:
    void normalizesTitles_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("episode marker and quality") << "Dark S01E02 HD"
                                                    << "Dark";
        QTest::newRow("x form") << "Dark 1x02"
                                << "Dark";
        QTest::newRow("quality in parentheses and language") << "Dark (FHD) - DE"
                                                             << "Dark";
        QTest::newRow("year survives") << "Dark (2017)"
                                       << "Dark (2017)";
        QTest::newRow("marker only keeps raw") << "  S01E01 "
                                               << "S01E01";
        QTest::newRow("german") << "Tatort Staffel 3 Folge 12"
                                << "Tatort";
        QTest::newRow("season episode words") << "Lost Season 2 Episode 5 1080p"
                                              << "Lost";
        QTest::newRow("dotted") << "Show.S01.E02"
                                << "Show.";
        QTest::newRow("episode word") << "Chernobyl Episode 3"
                                      << "Chernobyl";
        QTest::newRow("lone E number") << "Chernobyl E03 | ENG"
                                       << "Chernobyl";
        QTest::newRow("trailing dashes") << "Babylon Berlin S02E01 –"
                                         << "Babylon Berlin";
        QTest::newRow("arabic with marker") << "باب الحارة S01E05 - AR"
                                            << "باب الحارة";
        QTest::newRow("h.265 and hevc") << "Dune H.265 HEVC"
                                        << "Dune";
        QTest::newRow("no ascii case folding of kelvin") << "Show 4\u212A"
                                                         << "Show 4\u212A";
        QTest::newRow("inner white space collapses") << "The   Office  S01E01"
                                                     << "The Office";
    }
    void normalizesTitles() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(normalizeSeriesTitle(raw), expected);
    }

    void detectsNumbers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<std::optional<int>>("episodeNumber");
        QTest::addColumn<int>("expectedSeason");
        QTest::addColumn<std::optional<int>>("expectedEpisode");
        const std::optional<int> none;
        QTest::newRow("S02E05") << "Dark S02E05" << none << none << 2 << std::optional<int>(5);
        QTest::newRow("3x07") << "Dark 3x07" << none << none << 3 << std::optional<int>(7);
        QTest::newRow("Staffel") << "Dark Staffel 2 Folge 4" << none << none << 2 << std::optional<int>(4);
        QTest::newRow("E12") << "Dark E12" << none << none << 1 << std::optional<int>(12);
        QTest::newRow("Episode 12") << "Dark Episode 12" << none << none << 1 << std::optional<int>(12);
        QTest::newRow("none") << "Dark" << none << none << 1 << none;
        QTest::newRow("dots") << "Show.S01.E02" << none << none << 1 << std::optional<int>(2);
        QTest::newRow("hyphen breaks Staffel") << "Staffel 1 - Folge 2" << none << none << 1 << none;
        QTest::newRow("leading zeros") << "x s007e0009" << none << none << 7 << std::optional<int>(9);
        QTest::newRow("own season wins over title")
            << "Dark S05E09" << std::optional<int>(2) << none << 2 << none;
        QTest::newRow("own episode only")
            << "Dark" << none << std::optional<int>(4) << 1 << std::optional<int>(4);
    }
    void detectsNumbers() {
        QFETCH(QString, name);
        QFETCH(std::optional<int>, season);
        QFETCH(std::optional<int>, episodeNumber);
        QFETCH(int, expectedSeason);
        QFETCH(std::optional<int>, expectedEpisode);
        IptvEntry entry = episode(QStringLiteral("p:1"), name).copyWith([&](IptvEntry::Fields& f) {
            f.seasonNumber = season;
            f.episodeNumber = episodeNumber;
        });
        QCOMPARE(detectEpisodeNumbers(entry), (EpisodeNumbers{expectedSeason, expectedEpisode}));
    }

    void buildsKeys_data() {
        QTest::addColumn<QString>("seriesId");
        QTest::addColumn<QString>("tmdbId");
        QTest::addColumn<QString>("imdbId");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<QString>("key");
        QTest::newRow("series id trimmed and lowered") << " ABC "
                                                       << "7"
                                                       << "" << std::optional<int>() << "series:abc";
        QTest::newRow("tmdb") << "  "
                              << " 42 "
                              << "tt1" << std::optional<int>() << "tmdb:42";
        QTest::newRow("imdb") << ""
                              << ""
                              << "TT0101" << std::optional<int>() << "imdb:tt0101";
        QTest::newRow("title with year") << ""
                                         << ""
                                         << "" << std::optional<int>(2017) << "title:dark:2017";
        QTest::newRow("title without year") << ""
                                            << ""
                                            << "" << std::optional<int>() << "title:dark:";
    }
    void buildsKeys() {
        QFETCH(QString, seriesId);
        QFETCH(QString, tmdbId);
        QFETCH(QString, imdbId);
        QFETCH(std::optional<int>, year);
        QFETCH(QString, key);
        const IptvEntry entry =
            episode(QStringLiteral("p:1"), QStringLiteral("DARK S01E01")).copyWith([&](auto& f) {
                f.seriesId = seriesId;
                f.tmdbId = tmdbId;
                f.imdbId = imdbId;
                f.year = year;
            });
        QCOMPARE(buildSeriesGroupKey(entry), key);
    }

    void groupsSortsAndNumbers() {
        QList<IptvEntry> entries{
            episode(QStringLiteral("p:1"), QStringLiteral("Zeta S01E03")),
            episode(QStringLiteral("p:2"), QStringLiteral("Zeta")),
            IptvEntry(IptvEntry::Fields{QStringLiteral("p:m"), QStringLiteral("Movie"),
                                        QStringLiteral("http://m")}),
            episode(QStringLiteral("p:3"), QStringLiteral("Zeta S01E01")),
            episode(QStringLiteral("p:4"), QStringLiteral("zeta")).copyWith([](auto& f) {
                f.logoUrl = QStringLiteral("  http://p.png ");
            }),
            episode(QStringLiteral("p:5"), QStringLiteral("alpha S02E01")),
            episode(QStringLiteral("p:6"), QStringLiteral("Alpha S01E01")),
            episode(QStringLiteral("p:7"), QStringLiteral("Zeta S01E03")),
        };
        const QList<IptvSeries> series = groupSeriesEntries(entries);
        QCOMPARE(series.size(), 2);
        QCOMPARE(series[0].title(), QStringLiteral("alpha"));
        QCOMPARE(series[0].key(), QStringLiteral("title:alpha:"));
        QCOMPARE(series[0].seasons().size(), 2);
        QCOMPARE(series[0].seasons()[0].number, 1);
        const IptvSeries& zeta = series[1];
        QCOMPARE(zeta.title(), QStringLiteral("Zeta"));
        QCOMPARE(zeta.posterUrl(), QStringLiteral("http://p.png"));
        QCOMPARE(zeta.entryIds(), (QStringList{"p:1", "p:2", "p:3", "p:4", "p:7"}));
        // 3, none, 1, none and a duplicate 3: numbered first, then the unnumbered after the largest.
        QCOMPARE(episodeNumbers(zeta.seasons()[0]), (QList<int>{1, 3, 3, 4, 5}));
        QCOMPARE(zeta.seasons()[0].episodes[3].id, QStringLiteral("p:2"));
        QCOMPARE(zeta.seasons()[0].episodes[3].title, QStringLiteral("Zeta"));
        QCOMPARE(zeta.totalEpisodeCount(), 5);
    }

    void seriesWithoutAddressesKeepsIdsAndPoster() {
        const QList<IptvSeries> series = groupSeriesEntries({
            episode(QStringLiteral("p:1"), QStringLiteral("Dark S01E01"), QStringLiteral("  ")),
            episode(QStringLiteral("p:2"), QStringLiteral("Dark S01E02"), QString()).copyWith([](auto& f) {
                f.logoUrl = QStringLiteral("http://poster");
            }),
        });
        QCOMPARE(series.size(), 1);
        QVERIFY(series[0].seasons().isEmpty());
        QCOMPARE(series[0].totalEpisodeCount(), 0);
        QCOMPARE(series[0].entryIds().size(), 2);
        QCOMPARE(series[0].posterUrl(), QStringLiteral("http://poster"));
        QVERIFY(groupSeriesEntries({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(SeriesGroupingTest)
#include "tst_series_grouping.moc"
