/*
 * Tests the rules that turn the two lines of an M3U entry into a catalog entry: whether it is
 * live, movie or series, and which ids and numbers its attributes yield. Group and address are
 * joined into one search text for keywords, and markers in the path of the address come before
 * them. The same rules are reached through a one-off function, a classifier object kept from entry
 * to entry, the playlist parser and the count of the source test, and these must agree.
 */
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/playlists/data/source_text_check.h"
#include "features/sources/m3u_attribute_reader.h"
#include "features/sources/m3u_entry_classifier.h"

#include <QTest>

using namespace solvanta;

// Needed for these types to be stored in the data columns and fetched again.
Q_DECLARE_METATYPE(solvanta::IptvContentType)
Q_DECLARE_METATYPE(std::optional<int>)

class M3uEntryRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Rows whose group and address carry conflicting hints fix which rule wins; the others fix
    // what counts as a hint at all.
    void classification_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("url");
        QTest::addColumn<IptvContentType>("type");
        const auto live = IptvContentType::live;
        const auto movie = IptvContentType::movie;
        const auto series = IptvContentType::series;
        // Path markers, in their order, win over keywords.
        QTest::newRow("series path in group Filme") << "Filme"
                                                    << "http://h/series/u/p/1.mkv" << series;
        // Markers match in any letter case, and the path beats the group "Serien".
        QTest::newRow("movie path") << "Serien"
                                    << "http://h/MOVIE/u/p/1.ts" << movie;
        QTest::newRow("vod path") << ""
                                  << "http://h/vod/1" << movie;
        QTest::newRow("live path beats movie group") << "Movies"
                                                     << "http://h/live/u/p/1.ts" << live;
        // Both markers are in the path; series is decided first although /movie/ stands earlier in
        // the text.
        QTest::newRow("series before movie path") << ""
                                                  << "http://h/movie/series/1" << series;
        // Markers are looked for in the path, keywords in the whole address: /live/ in the query
        // is ignored, while film in the same query makes a movie.
        QTest::newRow("marker only in the query is no marker") << ""
                                                               << "http://h/x?a=/live/&b=film" << movie;
        // Keywords.
        QTest::newRow("Movies group") << "Top Movies"
                                      << "http://h/stream/123" << movie;
        QTest::newRow("capital MP4 without group") << ""
                                                   << "http://h/a/B.MP4" << movie;
        QTest::newRow("mkv ending") << ""
                                    << "http://h/a/b.mkv" << movie;
        // The ending has to close the whole address; with ?x=1 behind it, .mp4 says nothing.
        QTest::newRow("mp4 not at the end") << ""
                                            << "http://h/a/b.mp4?x=1" << live;
        QTest::newRow("Ramadan with year") << "Ramadan 2024"
                                           << "http://h/1" << series;
        // A port and digits hold no hint, so the entry falls back to live.
        QTest::newRow("Sport with digits") << "Sport"
                                           << "http://h:8080/12345" << live;
        QTest::newRow("host begins with vod.") << ""
                                               << "http://vod.example.com/12345" << movie;
        QTest::newRow("series wins over movie keywords") << "Serien & Filme"
                                                         << "http://h/1" << series;
        QTest::newRow("serie") << "Serie A"
                               << "http://h/1" << series;
        QTest::newRow("season") << ""
                                << "http://h/x?season=2" << series;
        QTest::newRow("episode") << "EPISODES"
                                 << "http://h/1" << series;
        QTest::newRow("tv show") << "TV Shows"
                                 << "http://h/1" << series;
        QTest::newRow("tv show across group and address") << "tv"
                                                          << "show://h/1" << series;
        // Arabic words for series are covered here and words for films further down. أفلام and
        // افلام differ in their first letter, so both spellings have to be matched.
        QTest::newRow("Arabic series") << QStringLiteral("مسلسلات رمضان") << "http://h/1" << series;
        QTest::newRow("Arabic season") << QStringLiteral("موسم") << "http://h/1" << series;
        QTest::newRow("Arabic episode") << QStringLiteral("حلقة 5") << "http://h/1" << series;
        QTest::newRow("Arabic drama") << QStringLiteral("دراما") << "http://h/1" << series;
        QTest::newRow("dizi") << "Yerli Dizi"
                              << "http://h/1" << series;
        // Ignoring case has to cover É as well as the ASCII letters.
        QTest::newRow("série upper-case") << QStringLiteral("SÉRIE TV") << "http://h/1" << series;
        QTest::newRow("film") << "Filme"
                              << "http://h/1" << movie;
        QTest::newRow("cinema") << "CINEMA"
                                << "http://h/1" << movie;
        QTest::newRow("Arabic film") << QStringLiteral("فيلم") << "http://h/1" << movie;
        QTest::newRow("Arabic films alif hamza") << QStringLiteral("أفلام") << "http://h/1" << movie;
        QTest::newRow("Arabic films alif") << QStringLiteral("افلام") << "http://h/1" << movie;
        QTest::newRow("Arabic cinema") << QStringLiteral("سينما") << "http://h/1" << movie;
        QTest::newRow("Arabic cartoon") << QStringLiteral("كرتون") << "http://h/1" << movie;
        QTest::newRow("Arabic action") << QStringLiteral("اكشن") << "http://h/1" << movie;
        QTest::newRow("Arabic action hamza") << QStringLiteral("أكشن") << "http://h/1" << movie;
        QTest::newRow("news") << "News"
                              << "http://h/1.m3u8" << live;
        // Decoding the address.
        QTest::newRow("escaped keyword") << ""
                                         << "http://h/a%20b/%73eries.ts" << series;
        // The eight escaped bytes are UTF-8 for فيلم, so the keyword is found after decoding.
        QTest::newRow("escaped Arabic") << ""
                                        << "http://h/%D9%81%D9%8A%D9%84%D9%85" << movie;
        // A plus is not read as a space; otherwise "tv+show" would become "tv show" and the entry
        // a series.
        QTest::newRow("plus stays") << ""
                                    << "http://h/tv+show" << live;
        // Addresses that cannot be decoded are searched as far as they decode.
        QTest::newRow("bad escape, keyword after") << ""
                                                   << "http://h/100%/film" << movie;
        QTest::newRow("bad escape, keyword in group") << "Serien"
                                                      << "http://h/%zz" << series;
        QTest::newRow("non-ASCII address") << "" << QStringLiteral("http://h/Série/ä") << series;
        // %ff and %fe are not valid UTF-8, yet the vod.php after them still makes a movie.
        QTest::newRow("escapes not UTF-8") << ""
                                           << "http://h/%ff%fe/vod.php" << movie;
        // The address is lower-cased before it is decoded. %53 turns into a capital S afterwards,
        // and "Series" does not match the keyword "series".
        QTest::newRow("escape decoded to capitals") << ""
                                                    << "http://h/%53ERIES" << live;
        // The space in the host makes the address unparsable, so its query is not split off. The
        // /live/ in it then counts as a marker and beats film, the reverse of the query row
        // further up.
        QTest::newRow("unparsable address keeps its query") << ""
                                                            << "http://h h/x?y=/live/&film" << live;
    }
    void classification() {
        QFETCH(QString, group);
        QFETCH(QString, url);
        QFETCH(IptvContentType, type);
        QCOMPARE(classifyM3uEntry(group, url), type);
        // The object is used on an unrelated entry first and then twice on the row, so anything
        // carried over from one call to the next could show as a different type.
        M3uEntryClassifier classifier;
        QCOMPARE(classifier.classify(u"other", u"http://h/1"), IptvContentType::live);
        QCOMPARE(classifier.classify(group, url), type);
        QCOMPARE(classifier.classify(group, url), type);
    }

    void haystackDecodesWhatItCan() {
        // The result is the group, a space and the lower-cased address with its escapes decoded.
        // %41 gives A, which stays a capital; %zz is no escape and stays; %E2%82%AC are the three
        // bytes of €; %C3 lacks its second byte and stays as %c3; the plus and the lone % at the
        // end are left alone.
        QCOMPARE(m3u::classificationHaystack(u"g", u"HTTP://H/%41%zz%E2%82%AC%C3+x%"),
                 QStringLiteral("g http://h/A%zz€%c3+x%"));
    }

    // An empty expected text means that the id is absent, and none that the number is; 0 would be
    // a different result.
    void attributes_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("seriesId");
        QTest::addColumn<QString>("tvgId");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<std::optional<int>>("season");
        QTest::addColumn<std::optional<int>>("episode");
        const std::optional<int> none;
        QTest::newRow("none") << ""
                              << ""
                              << "" << none << none << none;
        // The names for one field are tried in a fixed order, and the first with non-blank text
        // decides. "abc" is such text, so season="2" is not used and no number results.
        QTest::newRow("season-number not a number stops") << "season-number=\"abc\" season=\"2\""
                                                          << ""
                                                          << "" << none << none << none;
        QTest::newRow("season_number alone") << "season_number=\"3\""
                                             << ""
                                             << "" << none << std::optional<int>(3) << none;
        // Blank text does not count as a value, so the search goes on to season, where " 4 " is
        // trimmed to 4.
        QTest::newRow("blank first name falls through") << "season-number=\" \" season=\" 4 \""
                                                        << ""
                                                        << "" << none << std::optional<int>(4) << none;
        QTest::newRow("tvg-ID any case") << "TVG-Id=\"x.de\""
                                         << ""
                                         << "x.de" << none << none << none;
        // The text year=" also matches the tail of release-year=". That match stands first, so
        // 2001 is taken and not 1999.
        QTest::newRow("year matches end of release-year") << "release-year=\"2001\" year=\"1999\""
                                                          << ""
                                                          << "" << std::optional<int>(2001) << none << none;
        QTest::newRow("release-year alone") << "release-year=\"2001\""
                                            << ""
                                            << "" << std::optional<int>(2001) << none << none;
        QTest::newRow("signed numbers") << "episode=\"+7\" season=\"-1\""
                                        << ""
                                        << "" << none << std::optional<int>(-1) << std::optional<int>(7);
        // The order of the names counts, not their order in the line: episode-number is tried
        // before episode and gives 5.
        QTest::newRow("episode-number before episode") << "episode=\"2\" episode-number=\"5\""
                                                       << ""
                                                       << "" << none << none << std::optional<int>(5);
        // The whole value must be a number; 2019 is not picked out of a date.
        QTest::newRow("date is no year") << "year=\"2019-05-01\""
                                         << ""
                                         << "" << none << none << none;
        QTest::newRow("too large is no number") << "year=\"99999999999\""
                                                << ""
                                                << "" << none << none << none;
        // series-id is empty, so series_id supplies the value, trimmed to "s1".
        QTest::newRow("series ids") << "series_id=\" s1 \" series-id=\"\""
                                    << "s1"
                                    << "" << none << none << none;
        QTest::newRow("first occurrence wins") << "tvg-id=\"a\" tvg-id=\"b\""
                                               << ""
                                               << "a" << none << none << none;
        // A value runs to the next quote, wherever that is. tvg-id gets "a year=", and year is
        // left without a closing quote, so no year is read.
        QTest::newRow("unclosed value") << "tvg-id=\"a year=\"5"
                                        << ""
                                        << "a year=" << none << none << none;
        // Without a closing quote the attribute counts as absent; it is not read to the end of the
        // line.
        QTest::newRow("no quote after the last") << "tvg-id=\"abc"
                                                 << ""
                                                 << "" << none << none << none;
        QTest::newRow("space before the equals sign") << "tvg-id =\"a\""
                                                      << ""
                                                      << "" << none << none << none;
    }
    void attributes() {
        QFETCH(QString, attributes);
        // The text after a row's attributes is ",Name", which holds no quote that could close an
        // open value by accident.
        const QString line = QStringLiteral("#EXTINF:-1 %1,Name").arg(attributes);
        const IptvEntry e = m3uEntryFrom(line, u"http://h/1", QStringLiteral("p"), 4);
        QCOMPARE(e.id(), QStringLiteral("p-4"));
        // QTEST compares with the named column of the current row, so these columns need no
        // QFETCH.
        QTEST(e.seriesId(), "seriesId");
        QTEST(e.tvgId(), "tvgId");
        QTEST(e.year(), "year");
        QTEST(e.seasonNumber(), "season");
        QTEST(e.episodeNumber(), "episode");
    }

    void idsNameAndOtherTexts() {
        // The name is blank, so it is made from the entry number 12, and the blank group gets its
        // default. tmdb-id is empty, so tmdb_id supplies 603; imdb-id has text and wins over
        // imdb_id.
        const IptvEntry e = m3uEntryFrom(
            u"#EXTINF:-1 tmdb_id=\"603\" tmdb-id=\"\" imdb-id=\"tt1\" imdb_id=\"tt2\" group-title=\" \",  ",
            u"  http://h/a.mp4  ", QStringLiteral("pl-9"), 12);
        QCOMPARE(e.id(), QStringLiteral("pl-9-12"));
        QCOMPARE(e.name(), QStringLiteral("Eintrag 12"));
        QCOMPARE(e.url(), QStringLiteral("http://h/a.mp4"));
        QCOMPARE(e.group(), QStringLiteral("Ohne Gruppe"));
        // The spaces around the address must not hide its ending: .mp4 is the one hint here that
        // makes a movie.
        QCOMPARE(e.type(), IptvContentType::movie);
        QCOMPARE(e.tmdbId(), QStringLiteral("603"));
        QCOMPARE(e.imdbId(), QStringLiteral("tt1"));
    }

    // An entry without a group is classified by its address alone. "TV" before the address "show/1"
    // makes "tv show", so a group text that leaked into an entry without one (the group of the
    // entry before it, remembered by a classifier or a parser for the next entry) turns that entry
    // into a series. ("Ohne Gruppe", shown for such entries, holds no keyword and ends no keyword's
    // first word, so whether it is classified changes no outcome.)
    void groupTextIsNotAKeywordWhenEmpty() {
        // Entries with the group TV alternate with entries that have no group attribute, an empty
        // one or a blank one, so each of these comes straight after a group that could leak.
        const QByteArray playlist = "#EXTM3U\n"
                                    "#EXTINF:-1 group-title=\"TV\",With group\nshow/1\n"
                                    "#EXTINF:-1,Without group\nshow/2\n"
                                    "#EXTINF:-1 group-title=\"TV\",With group\nshow/3\n"
                                    "#EXTINF:-1 group-title=\"\",Empty group\nshow/4\n"
                                    "#EXTINF:-1 group-title=\"TV\",With group\nshow/5\n"
                                    "#EXTINF:-1 group-title=\" \",Blank group\nshow/6\n";
        const QList<IptvContentType> expected{IptvContentType::series, IptvContentType::live,
                                              IptvContentType::series, IptvContentType::live,
                                              IptvContentType::series, IptvContentType::live};
        const auto typesOf = [](const QList<IptvEntry>& entries) {
            QList<IptvContentType> types;
            for (const IptvEntry& e : entries) {
                types << e.type();
            }
            return types;
        };
        const QList<IptvEntry> parsed = parseM3uUtf8(playlist, QStringLiteral("p")).entries;
        QCOMPARE(typesOf(parsed), expected);
        QCOMPARE(parsed[1].group(), QStringLiteral("Ohne Gruppe"));

        // One after the other through one classifier, as a playlist's entries are made.
        M3uEntryClassifier classifier;
        QList<IptvEntry> made;
        const QStringList lines = QString::fromUtf8(playlist).split(u'\n');
        // Splitting gives 14 pieces: the header at 0, six pairs from 1 to 12 and an empty piece
        // after the last newline. Starting at 1 in steps of 2 puts i on an #EXTINF line with its
        // address at i + 1, and the bound stops before the empty piece.
        for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
            // Passing the same classifier each time is what would let a remembered group show. i
            // serves as the entry number, which the types do not depend on.
            made << m3uEntryFrom(lines[i], lines[i + 1], QStringLiteral("p"), i, classifier);
        }
        QCOMPARE(typesOf(made), expected);

        // The source test counts with the same rules.
        const PlaylistContentCounts counts = source_check::countM3uContents(QString::fromUtf8(playlist));
        QCOMPARE(counts.series, 3);
        QCOMPARE(counts.live, 3);
    }
};

QTEST_GUILESS_MAIN(M3uEntryRulesTest)
#include "tst_m3u_entry_rules.moc"
