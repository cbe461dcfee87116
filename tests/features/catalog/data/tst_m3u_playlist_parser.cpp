/*
 * Feeds playlist texts to the M3U parser and compares the entries that come back, first with
 * corpus files and then with short literal texts that each pin one rule. Qt Test runs a slot once
 * for each row that the slot of the same name with "_data" adds, and QFETCH picks the row's values
 * by column name. The texts go through parse(), which supplies the source address and fallback
 * name when a test leaves them out. No state passes between slots, since each run builds its own
 * result.
 */
#include "features/catalog/data/m3u_playlist_parser.h"

#include <QFile>
#include <QTest>

using namespace solvanta;

namespace {

// The import's parser, on the text's UTF-8 bytes.
CatalogImportResult parse(QStringView text, const QString& playlistId,
                          const std::optional<QString>& sourceUrl = std::nullopt,
                          const QString& fallbackName = kM3uDefaultFallbackName.toString()) {
    // A U+FEFF at the start of the text becomes the bytes EF BB BF here, so the byte order mark
    // row in pairing_data() really reaches the parser with its mark.
    return parseM3uUtf8(text.toUtf8(), playlistId, sourceUrl, fallbackName);
}

// The path may include a subdirectory, as the "legacy-channels/" rows do. SOLVANTA_CORPUS_DIR has
// to expand to a string literal, because it is joined with the neighbouring literal at compile
// time.
QString corpusText(const QString& relative) {
    QFile file(QStringLiteral(SOLVANTA_CORPUS_DIR "/m3u/") + relative);
    if (!file.open(QIODevice::ReadOnly)) {
        // qFatal ends the process, so a missing corpus stops the whole program instead of failing
        // a single row.
        qFatal("cannot open corpus file %s", qPrintable(relative));
    }
    // Bytes that are not valid UTF-8 turn into U+FFFD at this point, before the parser sees the
    // text.
    return QString::fromUtf8(file.readAll());
}

// Counted independently of the parser: the corpus files pair every "#EXTINF:" line with one address.
qsizetype extinfLines(const QString& text) {
    qsizetype n = 0;
    // Splitting at LF alone is enough for CRLF files too: the CR stays at the end of the line, and
    // only the start is compared.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        n += line.startsWith(u"#EXTINF:") ? 1 : 0;
    }
    return n;
}

// The pointer leads into r.entries, so it holds only while r lives and its list is unchanged. An
// unknown id gives nullptr, which callers must check first.
const IptvEntry* findById(const CatalogImportResult& r, const QString& id) {
    for (const IptvEntry& e : r.entries) {
        if (e.id() == id) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

class M3uPlaylistParserTest : public QObject {
    Q_OBJECT
private slots:
    // "n" is the one-based position of the entry to inspect, the same number its id ends with. An
    // empty "url" means the address is not compared; the other columns always are, so an empty
    // "tvgId" or "logo" demands an empty field.
    void corpusFilesGiveOneEntryPerPair_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tvgId");
        QTest::addColumn<QString>("logo");
        // The content type travels through the table as an int, and the test slot casts the parsed
        // type the same way before comparing.
        const int live = int(IptvContentType::live);
        const int movie = int(IptvContentType::movie);
        QTest::newRow("de: first entry")
            << "de.m3u" << 1 << "3sat [Geo-blocked]"
            << "https://zdf-hls-18.akamaized.net/hls/live/2016501/dach/high/master.m3u8"
            << "Ohne Gruppe" << live << "3sat.de"
            << "";
        QTest::newRow("de: replacement character kept")
            << "de.m3u" << 111 << QStringLiteral("Punktum S\uFFFDdharz (1080p)")
            << "http://62.113.210.250/medienasa-live/punktum_high/master.m3u8"
            << "Ohne Gruppe" << live << "PUNKTum.de"
            << "";
        QTest::newRow("fr: ampersand in name and path")
            << "fr.m3u" << 75 << "Maison&Travaux"
            << "https://raw.githubusercontent.com/Sphinxroot/HSL/main/DM/fr/Maison&Travaux.m3u8"
            << "Ohne Gruppe" << live << "MaisonTravauxTV.fr"
            << "";
        QTest::newRow("in: referrer option line skipped")
            << "in.m3u" << 28 << "DD News (576p) [Not 24/7]"
            << "https://playhls.media.nic.in/hls/live/ddnews/ddnews.m3u8"
            << "Ohne Gruppe" << live << "DDNews.in"
            << "";
        QTest::newRow("ru: address without path")
            << "ru.m3u" << 368 << QStringLiteral("Такт/Рен ТВ (Курск) (294p) [Not 24/7]")
            << "http://109.194.62.29:8080"
            << "Ohne Gruppe" << live << ""
            << "";
        QTest::newRow("sa: nested address in the query")
            << "sa.m3u" << 1 << "Al Ekhbariya (1080p) [Not 24/7]"
            << "http://free.fullspeed.tv/iptv-query?streaming-ip=https://www.aloula.sa/live/alekhbariya"
            << "Ohne Gruppe" << live << "AlEkhbariya.sa"
            << "";
        // The title is what follows the last comma of the line, so commas inside a quoted
        // attribute must not cut it short. The row "last comma wins" in pairing_data() shows the
        // rule in small.
        QTest::newRow("tr: commas inside an attribute before the title")
            << "tr.m3u" << 1 << "24 TV (1080p)"
            << "https://mn-nl.mncdn.com/kanal24/smil:kanal24.smil/playlist.m3u8"
            << "Ohne Gruppe" << live << "24TV.tr"
            << "";
        // The path looks like an Xtream one, yet the entry must have no alternate address: the
        // slot checks that alternateUrls() is empty for every row.
        QTest::newRow("tr: Xtream-like live path")
            << "tr.m3u" << 3 << "24 TV (1080p) [Not 24/7]"
            << "http://163.172.39.215:25461/live/line/C4@!a3a1@!w72A/134.m3u8"
            << "Ohne Gruppe" << live << "24TV.tr"
            << "";
        QTest::newRow("tr: rtmp") << "tr.m3u" << 64 << QStringLiteral("İBB TV [Not 24/7]")
                                  << "rtmp://wowza.istweb.tv:1935/webtv/webtv_wowza1"
                                  << "Ohne Gruppe" << live << "IBBTV.tr"
                                  << "";
        QTest::newRow("uk: comma inside the address") << "uk.m3u" << 113 << "Box Hits (576p) [Geo-blocked]"
                                                      << "https://csm-e-boxplus.tls1.yospace.com/csm/extlive/"
                                                         "boxplus01,boxhits-alldev.m3u8?yo.up=https://"
                                                         "boxtv.secure.footprint.net/boxhits/"
                                                      << "Ohne Gruppe" << live << "BoxHits.uk"
                                                      << "";
        QTest::newRow("eg: logo and group")
            << "legacy-channels/eg.m3u" << 3 << "Al Hayat TV (720p)"
            << "http://media.islamexplained.com:1935/live/_definst_mp4:ahme.stream/playlist.m3u8"
            << "Religious" << live << "AlHayatTV.eg"
            << "https://i.imgur.com/9HocMyE.jpg";
        // The group decides the type here: "Movies" gives a movie, while "Religious" in the row
        // above stays live.
        QTest::newRow("eg: movie group") << "legacy-channels/eg.m3u" << 17 << "Nile TV Cinema (576p)"
                                         << ""
                                         << "Movies" << movie << "NileTVCinema.eg"
                                         << "http://www.niletc.tv/images/cinema/cinema.png";
    }
    void corpusFilesGiveOneEntryPerPair() {
        QFETCH(QString, file);
        QFETCH(int, n);
        const QString text = corpusText(file);
        const CatalogImportResult r =
            parse(text, QStringLiteral("pl"), QStringLiteral("http://src/list.m3u"));
        // The expected number comes from the text itself, so a corpus file can change without a
        // count to update here. The positions in "n" would still have to match.
        QCOMPARE(r.count, extinfLines(text));
        QCOMPARE(r.entries.size(), r.count);
        // Ids must run pl-1, pl-2 and so on without gaps, in file order. That is what lets "n"
        // serve as a position: 111 finds pl-111, which is entries[110].
        for (qsizetype i = 0; i < r.entries.size(); ++i) {
            QCOMPARE(r.entries[i].id(), QStringLiteral("pl-%1").arg(i + 1));
            QVERIFY(!r.entries[i].name().isEmpty());
            QVERIFY(!r.entries[i].url().isEmpty());
        }
        const IptvEntry* e = findById(r, QStringLiteral("pl-%1").arg(n));
        // QVERIFY leaves the slot when it fails, so the lines below never dereference a null
        // pointer.
        QVERIFY(e != nullptr);
        QTEST(e->name(), "name");
        QFETCH(QString, url);
        if (!url.isEmpty()) {
            QCOMPARE(e->url(), url);
        }
        QTEST(e->group(), "group");
        QTEST(int(e->type()), "type");
        QTEST(e->tvgId(), "tvgId");
        QTEST(e->logoUrl(), "logo");
        QVERIFY(e->alternateUrls().isEmpty());
    }

    // Each row holds one text and the entries it must give, in order. An empty list means that the
    // text gives no entry at all.
    void pairing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "id|name|url|group" per entry
        QTest::newRow("first live entry")
            << QStringLiteral("#EXTM3U\n#EXTINF:-1 tvg-id=\"a.de\" tvg-logo=\"http://l/a.png\" "
                              "group-title=\"News\",Channel A\n"
                              "http://h/live/u/p/1.ts\n")
            << QStringList{"p-1|Channel A|http://h/live/u/p/1.ts|News"};
        // An empty title is replaced by "Eintrag" and the entry's own number, the same number as
        // in the id.
        QTest::newRow("line ends with its comma") << QStringLiteral("#EXTINF:-1,\nhttp://h/1\n")
                                                  << QStringList{"p-1|Eintrag 1|http://h/1|Ohne Gruppe"};
        // A title of blanks counts as empty, just like a missing comma. The last address also has
        // no line end and must still be taken.
        QTest::newRow("no comma at all")
            << QStringLiteral("#EXTINF:-1\nhttp://h/1\n#EXTINF:-1,  \nhttp://h/2")
            << QStringList{"p-1|Eintrag 1|http://h/1|Ohne Gruppe", "p-2|Eintrag 2|http://h/2|Ohne Gruppe"};
        // The last comma stands before " B", so the name is "B" and the "A" is lost, while the
        // quoted group keeps its own comma as "x,".
        QTest::newRow("last comma wins") << QStringLiteral("#EXTINF:-1 group-title=\"x,\",A, B\nhttp://h/1")
                                         << QStringList{"p-1|B|http://h/1|x,"};
        // Other tags, empty lines and lines of blanks do not end the wait for an address: the
        // title "A" stays pending until one comes.
        QTest::newRow("option line between")
            << QStringLiteral("#EXTINF:-1,A\n#EXTVLCOPT:http-user-agent=x\n\n   \nhttp://h/1\n")
            << QStringList{"p-1|A|http://h/1|Ohne Gruppe"};
        QTest::newRow("second extinf replaces the first")
            << QStringLiteral("#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://h/1\n")
            << QStringList{"p-1|B|http://h/1|Ohne Gruppe"};
        // An address uses up the pending title. The first one has none yet, the third comes after
        // "A" was used, and "C" meets the end of the text, so one entry remains and gets number 1.
        QTest::newRow("address without extinf and trailing extinf")
            << QStringLiteral("http://h/0\n#EXTINF:-1,A\nhttp://h/1\nhttp://h/2\n#EXTINF:-1,C\n")
            << QStringList{"p-1|A|http://h/1|Ohne Gruppe"};
        // A lone CR ends a line as well, otherwise the second entry would be swallowed by the
        // first address. The group is trimmed to "G", and "x" shows that an address need not look
        // like one.
        QTest::newRow("CR and CRLF line ends, BOM, blanks trimmed")
            << QStringLiteral(
                   "\uFEFF#EXTM3U\r\n  #EXTINF:-1 group-title=\" G \", A \r\n\t http://h/1 \r#EXTINF:-1,B\rx")
            << QStringList{"p-1|A|http://h/1|G", "p-2|B|x|Ohne Gruppe"};
        QTest::newRow("extinf is case-sensitive")
            << QStringLiteral("#extinf:-1,A\nhttp://h/1\n") << QStringList{};
        QTest::newRow("empty text") << QString() << QStringList{};
    }
    void pairing() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const CatalogImportResult r = parse(text, QStringLiteral("p"));
        QStringList actual;
        // Joining the fields lets a single comparison cover order, number and content. It works
        // because no expected field contains the separator.
        for (const IptvEntry& e : r.entries) {
            actual << QStringList{e.id(), e.name(), e.url(), e.group()}.join(u'|');
        }
        QCOMPARE(actual, expected);
        QCOMPARE(r.count, expected.size());
    }

    void firstEntryFields() {
        const CatalogImportResult r = parse(
            QStringLiteral(
                "#EXTM3U\n#EXTINF:-1 tvg-id=\"a.de\" tvg-logo=\" http://l/a.png \" group-title=\"News\","
                "Channel A\nhttp://h/live/u/p/1.ts\n"),
            QStringLiteral("p"));
        QCOMPARE(r.count, 1);
        const IptvEntry& e = r.entries[0];
        QCOMPARE(e.type(), IptvContentType::live);
        QCOMPARE(e.tvgId(), QStringLiteral("a.de"));
        QCOMPARE(e.logoUrl(), QStringLiteral(" http://l/a.png ")); // the logo is not trimmed
        // Nothing in the text supplies these fields, so they must stay empty or unset instead of
        // getting a made-up value.
        QVERIFY(e.seriesId().isEmpty() && e.tmdbId().isEmpty() && e.imdbId().isEmpty());
        QVERIFY(!e.year() && !e.seasonNumber() && !e.episodeNumber());
    }

    // A text with an "#EXT-X-" tag is one stream cut into segments. If the source address is
    // known, it becomes one entry for that address; without it the segments are read as ordinary
    // pairs. So the same text gives 1 entry with a source and 2 without.
    void hlsMediaPlaylist_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<int>("count");
        const QString media = QStringLiteral(
            "#EXTM3U\n#EXT-X-TARGETDURATION:6\n#EXTINF:6.0,\nseg1.ts\n#EXTINF:6.0,\nseg2.ts\n");
        QTest::newRow("with source address") << media << true << 1;
        QTest::newRow("without source address") << media << false << 2;
        // The lower-case tag does not mark a media playlist, so the one entry expected here is the
        // ordinary pair, not the stream entry. The count alone cannot tell them apart.
        QTest::newRow("tag is case-sensitive")
            << QStringLiteral("#ext-x-version:3\n#EXTINF:-1,A\nu\n") << true << 1;
        QTest::newRow("no pairs without source")
            << QStringLiteral("#EXT-X-VERSION:3\nseg.ts\n") << false << 0;
    }
    void hlsMediaPlaylist() {
        QFETCH(QString, text);
        QFETCH(bool, withSource);
        QFETCH(int, count);
        const std::optional<QString> source =
            withSource ? std::optional<QString>(QStringLiteral("http://h/media.m3u8")) : std::nullopt;
        const CatalogImportResult r = parse(text, QStringLiteral("p"), source, QStringLiteral("Mein Sender"));
        QCOMPARE(r.count, count);
        QCOMPARE(isHlsMediaPlaylist(text), text.contains(QStringLiteral("#EXT-X-")));
        // Only a marked text with a source gives the single stream entry. It has the id suffix
        // "-hls" instead of a number, and its name is the fallback passed in above.
        if (withSource && isHlsMediaPlaylist(text)) {
            const IptvEntry& e = r.entries[0];
            QCOMPARE(e.id(), QStringLiteral("p-hls"));
            QCOMPARE(e.name(), QStringLiteral("Mein Sender"));
            QCOMPARE(e.url(), QStringLiteral("http://h/media.m3u8"));
            QCOMPARE(e.group(), QStringLiteral("Demo"));
            QCOMPARE(e.type(), IptvContentType::live);
        }
    }

    void defaultFallbackName() {
        const CatalogImportResult r =
            parse(u"#EXT-X-TARGETDURATION:6\n", QStringLiteral("p"), QStringLiteral("http://h/x.m3u8"));
        // value(0) returns a default entry when the list is empty, so a parser that finds nothing
        // fails this comparison instead of causing an access past the end.
        QCOMPARE(r.entries.value(0).name(), QStringLiteral("Live Stream"));
    }

    void entriesShareTheirGroupText() {
        const CatalogImportResult r = parse(
            u"#EXTINF:-1 group-title=\"Sport\",A\nhttp://a\n#EXTINF:-1 group-title=\"News\",B\nhttp://b\n"
            u"#EXTINF:-1 group-title=\"Sport\",C\nhttp://c\n",
            QStringLiteral("p"));
        QCOMPARE(r.count, 3);
        // Equal pointers mean that both entries share one text buffer; equal text in two buffers
        // would fail. The "News" entry in between shows that sharing must reach further back than
        // the previous entry.
        QCOMPARE(r.entries[0].group().constData(), r.entries[2].group().constData());
    }
};

// Creates a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(M3uPlaylistParserTest)
#include "tst_m3u_playlist_parser.moc"
