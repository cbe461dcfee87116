/*
 * Checks how episode titles are cleaned, numbered and grouped into series, using Qt Test. Fixed
 * tables state the expected results for chosen titles, keys and lists. Two seeded random tests
 * build titles from fragments and compare the service with ReferenceExpressions, which gives the
 * same answers by plainly running regular expressions. The matchers and the reference expressions
 * are paired by index, so both sides must keep the same order. The remaining tests pass whole
 * entry lists through groupSeriesEntries and look at order, numbering, ids and posters, and one
 * set uses very long titles to catch slow matching.
 */
#include "core/text/ecma_regex.h"
#include "features/series/data/series_grouping_service.h"
#include "features/series/data/series_title_markers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace solvanta;

// Test data columns and QFETCH carry values by meta type, so std::optional<int> has to be declared
// here, at global scope and ahead of its first use as a column.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a minimal series entry; tests add optional fields afterwards through copyWith. The
// default address is not blank because an entry with a blank one yields no episode, as
// seriesWithoutAddressesKeepsIdsAndPoster expects.
IptvEntry episode(const QString& id, const QString& name,
                  const QString& url = QStringLiteral("http://h/x.mp4")) {
    IptvEntry::Fields f;
    f.id = id;
    f.name = name;
    f.url = url;
    f.type = IptvContentType::series;
    return IptvEntry(std::move(f));
}

// Keeps the stored order, so one comparison checks both the sorting and the numbers given out. The
// element type is 64 bits wide because free numbers can run past the 32-bit maximum.
QList<qint64> episodeNumbers(const IptvSeason& season) {
    QList<qint64> numbers;
    for (const IptvEpisode& e : season.episodes) {
        numbers << e.episodeNumber;
    }
    return numbers;
}

// The routines as written out with every expression run on every title, without any shortcut.
struct ReferenceExpressions {
    // Eleven expressions in the order they are applied. The position is also the index handed to
    // series_title::replaceMarker, and the test reads this vector without a bounds check, so
    // markerCount must not exceed its size.
    std::vector<QRegularExpression> markers;
    // Tried in order, the first that matches wins. Each has two groups, season then episode, and
    // its position is the index given to series_title::findNumbers.
    std::vector<QRegularExpression> numbers;
    // The last resort when no entry of numbers matches. It captures an episode only, so detect
    // fills in season 1.
    QRegularExpression loose = ecma::compile(u"\\b(?:Episode|E)\\s*(\\d{1,4})\\b", true);

    ReferenceExpressions() {
        // The order matters, since each expression sees what the ones before it left. The fourth
        // looks covered by the first, which takes the same words, but it runs after the Staffel
        // expression and so catches a Season and an Episode that only become neighbours once that
        // marker is gone.
        for (const char16_t* p :
             {u"\\bS(?:eason)?\\s*\\d{1,3}\\s*[-_. ]*E(?:pisode)?\\s*\\d{1,4}\\b",
              u"\\b\\d{1,3}\\s*x\\s*\\d{1,4}\\b",
              u"\\bStaffel\\s*\\d{1,3}\\s*(?:Folge|Episode)\\s*\\d{1,4}\\b",
              u"\\bSeason\\s*\\d{1,3}\\s*Episode\\s*\\d{1,4}\\b", u"\\bEpisode\\s*\\d{1,4}\\b",
              u"\\bE\\d{1,4}\\b",
              u"\\s*\\((?:[^)]*\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b[^)]*)\\)\\s*",
              u"\\b(?:HD|FHD|UHD|4K|2160P|1080P|720P|HEVC|H\\.?265)\\b",
              u"\\s*[-|]\\s*(?:DE|GER|GERMAN|EN|ENG|ENGLISH|AR|ARA|ARABIC)\\s*$"}) {
            markers.push_back(ecma::compile(QStringView(p), true));
        }
        // Has to follow the language expression, which can leave a dash at the end: "a-|DE" first
        // becomes "a- " and only then loses its dash.
        markers.push_back(ecma::compile(u"\\s*[-\u2013\u2014]+\\s*$", false));
        // Comes last because every replacement above puts in a blank of its own, which may land
        // beside blanks already in the title.
        markers.push_back(ecma::compile(u"\\s{2,}", false));
        // The first four marker shapes again, in the same order, now with groups around the
        // digits. A change to one of those shapes belongs in both lists.
        for (const char16_t* p : {u"\\bS(?:eason)?\\s*(\\d{1,3})\\s*[-_. ]*E(?:pisode)?\\s*(\\d{1,4})\\b",
                                  u"\\b(\\d{1,3})\\s*x\\s*(\\d{1,4})\\b",
                                  u"\\bStaffel\\s*(\\d{1,3})\\s*(?:Folge|Episode)\\s*(\\d{1,4})\\b",
                                  u"\\bSeason\\s*(\\d{1,3})\\s*Episode\\s*(\\d{1,4})\\b"}) {
            numbers.push_back(ecma::compile(QStringView(p), true));
        }
    }

    // Runs all expressions in sequence on one string, each replacing every match it finds, and
    // trims before and after.
    QString normalize(const QString& raw) const {
        QString text = ecma::trimmed(raw);
        for (const QRegularExpression& e : markers) {
            // A blank goes in instead of nothing so that neighbouring words stay apart:
            // "Dark(HD)Tatort" becomes "Dark Tatort", not "DarkTatort".
            text.replace(e, QStringLiteral(" "));
        }
        text = ecma::trimmed(text);
        // A title made of markers alone would end up empty, so the trimmed original is returned: "
        // S01E01 " gives "S01E01".
        return text.isEmpty() ? ecma::trimmed(raw) : text;
    }

    // The order of the expressions decides, not the position in the title: "1x02 S03E04" gives
    // season 3, episode 4, because the S and E form is tried first. Groups hold at most four
    // digits, so toInt cannot overflow.
    EpisodeNumbers detect(const QString& name) const {
        for (const QRegularExpression& e : numbers) {
            const QRegularExpressionMatch m = e.match(name);
            if (m.hasMatch()) {
                return {m.capturedView(1).toInt(), m.capturedView(2).toInt()};
            }
        }
        const QRegularExpressionMatch m = loose.match(name);
        // Season 1 is assumed whenever the title names none: "Dark E12" gives 1 and 12, plain
        // "Dark" gives 1 and no episode.
        return m.hasMatch() ? EpisodeNumbers{1, m.capturedView(1).toInt()} : EpisodeNumbers{1, std::nullopt};
    }
};

// Titles put together from pieces that touch every expression and its edges: markers in many
// spellings and cases, quality tags, language suffixes, dashes, brackets, runs of Unicode white
// space, non-ASCII look-alikes (long s, Kelvin sign) and Arabic text.
QString generatedTitle(QRandomGenerator& random) {
    static const char16_t* const pieces[] = {u"Dark",
                                             u"Tatort",
                                             u"The Office",
                                             u"\u0628\u0627\u0628 \u0627\u0644\u062D\u0627\u0631\u0629",
                                             u"S01E02",
                                             u"s1 e2",
                                             u"S 03 - E 004",
                                             u"Season 2 Episode 3",
                                             u"season2episode3",
                                             u"1x02",
                                             u"12 X 7",
                                             u"x",
                                             u"Staffel 2 Folge 3",
                                             u"STAFFEL 1 EPISODE 9",
                                             u"Staffel 1 - Folge 2",
                                             u"Episode 7",
                                             u"episode",
                                             u"E12",
                                             u"e5",
                                             u"E",
                                             u"(HD)",
                                             u"(Full HD 1080p)",
                                             u"(2017)",
                                             u"(",
                                             u")",
                                             u"HEVC",
                                             u"h.265",
                                             u"H265",
                                             u"4k",
                                             u"4\u212A",
                                             u"FHD",
                                             u"uhd",
                                             u"720P",
                                             u"2160p",
                                             u"- DE",
                                             u"| EN",
                                             u"-ENGLISH",
                                             u"|ara",
                                             u"-",
                                             u"|",
                                             u"\u2013",
                                             u"\u2014",
                                             u"--",
                                             u"  ",
                                             u"\t",
                                             u"\u00A0",
                                             u"\u2003 \u3000",
                                             u"\uFEFF",
                                             u"\u017Ftaffel 1 Folge 2",
                                             u"Show.S01.E02",
                                             u"_",
                                             u".",
                                             u"7",
                                             u"2019",
                                             u"0",
                                             u"a1",
                                             u"S",
                                             u"hd"};
    QString title;
    // One to six pieces, as bounded(6) yields 0 to 5.
    const int count = 1 + static_cast<int>(random.bounded(6));
    for (int i = 0; i < count; ++i) {
        // About one joint in four gets no blank, so pieces run into each other and form new edge
        // cases: "S01E02" followed by "2019" becomes "S01E022019", whose digit run is too long for
        // any marker.
        if (i > 0 && random.bounded(4) != 0) {
            title += u' ';
        }
        // The cast keeps the call on the 32-bit overload of bounded, since std::size returns a
        // size_t.
        title += QString::fromUtf16(pieces[random.bounded(static_cast<quint32>(std::size(pieces)))]);
    }
    return title;
}

using Slot = std::vector<const char16_t*>;

// Marker-like text laid out slot by slot, each slot drawn from near misses of what the expressions
// take: digit runs longer than they allow, words cut short, word characters (underscore too)
// touching the marker, every white-space and dash character, brackets that do not close, text after
// a language suffix, line feeds at the end.
QString generatedMarker(QRandomGenerator& random) {
    // An entry listed twice is drawn twice as often; here the empty text has two chances in
    // eleven. The same trick is used in the other slots. Adding or removing an entry changes every
    // text that a given seed produces from then on.
    static const Slot before{u"", u"", u"Dark ", u"a", u"_", u"1", u"(", u"Show.", u"\u00C9", u"x", u"- "};
    // The last two, U+0085 and U+200B, do not count as white space in ECMAScript, so a matcher
    // that skips them as blanks is caught.
    static const Slot space{u"",       u"",       u" ",      u"  ",     u"\t",     u"\n",     u"\r",
                            u"\u000B", u"\u000C", u"\u00A0", u"\u1680", u"\u2003", u"\u200A", u"\u2028",
                            u"\u2029", u"\u202F", u"\u205F", u"\u3000", u"\uFEFF", u"\u0085", u"\u200B"};
    // "1234" is one digit too long for a season but still fits an episode, while "12345" is too
    // long for both.
    static const Slot digits{u"1", u"07", u"123", u"1234", u"12345", u"0", u"", u"a1"};
    // Ten slots in the order of a full marker: text before, season word, blank, digits, blank,
    // separator, episode word, blank, digits, text after. Drawing "S", "1", "-", "E" and "07" with
    // the rest empty gives "S1-E07". The separator ". " plus tab breaks the S and E form, because
    // white space is allowed before the punctuation but a tab is not allowed among it.
    static const std::vector<Slot> numbered = {
        before,
        {u"S", u"s", u"Season", u"sEASON", u"Seaso", u"Staffel", u"STAFFEL", u"Staffe", u"E", u"Episode", u"",
         u"\u017F"},
        space,
        digits,
        space,
        {u"", u"", u"-", u"_", u".", u" ", u"-_. ", u". \t", u"x", u"X", u"\u2013", u"|"},
        {u"E", u"e", u"Episode", u"EPISODE", u"Episod", u"pisode", u"Folge", u"folge", u"Folg", u"x", u""},
        space,
        digits,
        {u"", u"", u" ", u"a", u"_", u"5", u")", u" HD", u" - DE", u"\u2013", u"\U0001F600", u"\n", u"."},
    };
    // Aims at the bracket and quality expressions. A tag counts only between word boundaries, so
    // "_HD" and "HDD" must survive while "-HD" must not. A doubled opening bracket is still one
    // match, since the text inside may contain "(": "((HD)" goes as a whole.
    static const std::vector<Slot> bracketed = {
        before,
        space,
        {u"(", u"", u"((", u")("},
        {u"", u" ", u"x", u"_", u"Full ", u".", u"-", u"\u00C9"},
        {u"HD", u"hd", u"FHD", u"UhD", u"4K", u"4\u212A", u"2160P", u"1080p", u"720P", u"108P", u"HEVC",
         u"HEV", u"H.265", u"h265", u"H.26", u"H..265", u"HDD", u"XHD", u"HD_"},
        {u"", u" ", u"x", u"_", u" 2017", u"."},
        {u")", u"", u"))"},
        space,
        {u"", u"Dark", u"(", u" x"},
    };
    // Aims at the language and trailing dash expressions, both of which hold only at the end of
    // the text. A final "x" or the word "DEx" must therefore leave the suffix alone, while
    // trailing blanks and line feeds must not.
    static const std::vector<Slot> suffixed = {
        before,
        space,
        {u"-", u"|", u"--", u"\u2013", u"\u2014", u"", u"_", u"-|"},
        space,
        {u"DE", u"de", u"GER", u"German", u"GERMA", u"EN", u"eng", u"ENGLISH", u"Englis", u"AR", u"ara",
         u"ARABIC", u"Arabi", u"", u"DEx"},
        space,
        {u"", u"", u"x", u" -", u"\u2014", u"\n", u"\n\n"},
    };
    // Takes one entry from each slot in order. The generator is captured by reference so that
    // every draw moves the shared sequence on; a copy would repeat the same choices.
    const auto draw = [&random](const std::vector<Slot>& layout) {
        QString text;
        for (const Slot& slot : layout) {
            text += QString::fromUtf16(slot[random.bounded(static_cast<quint32>(slot.size()))]);
        }
        return text;
    };
    QString text;
    // One to three segments are joined without a gap, so the end of one can complete or spoil a
    // marker at the start of the next.
    const int segments = 1 + static_cast<int>(random.bounded(3));
    for (int i = 0; i < segments; ++i) {
        // Out of 32 chances, 1 gives a surrogate, 10 the bracketed layout, 5 the suffixed one and
        // 16 the numbered one. A high surrogate segment directly followed by a low one forms the
        // valid character U+1F600.
        const quint32 kind = random.bounded(32);
        if (kind == 0) {
            // A lone high or low surrogate: the expressions match nothing in such text.
            text += QChar(static_cast<char16_t>(random.bounded(2) == 0 ? 0xD83D : 0xDE00));
        } else if (kind < 11) {
            text += draw(bracketed);
        } else if (kind < 16) {
            text += draw(suffixed);
        } else {
            text += draw(numbered);
        }
    }
    return text;
}

// Turns a match into the type findNumbers returns, with nullopt for no match, so that both sides
// can be compared as whole optionals.
std::optional<series_title::Numbers> referenceNumbers(const QRegularExpression& expression,
                                                      const QString& text) {
    const QRegularExpressionMatch m = expression.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return series_title::Numbers{m.capturedView(1).toInt(), m.capturedView(2).toInt()};
}

std::optional<int> referenceLooseEpisode(const QRegularExpression& expression, const QString& text) {
    const QRegularExpressionMatch m = expression.match(text);
    // The explicit optional is needed because int and std::nullopt have no common type in a
    // conditional expression.
    return m.hasMatch() ? std::optional<int>(m.capturedView(1).toInt()) : std::nullopt;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table of rows for the slot of the same name, which then runs once per row.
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
        // The bracket expression also takes the blanks around it, leaving "Dark - DE"; the
        // language expression then removes the rest.
        QTest::newRow("quality in parentheses and language") << "Dark (FHD) - DE"
                                                             << "Dark";
        // Brackets go only when they hold a quality tag, so a year stays part of the title.
        QTest::newRow("year survives") << "Dark (2017)"
                                       << "Dark (2017)";
        QTest::newRow("marker only keeps raw") << "  S01E01 "
                                               << "S01E01";
        QTest::newRow("german") << "Tatort Staffel 3 Folge 12"
                                << "Tatort";
        QTest::newRow("season episode words") << "Lost Season 2 Episode 5 1080p"
                                              << "Lost";
        // The dot between "S01" and "E02" belongs to the marker, but the one after "Show" is
        // outside it and stays.
        QTest::newRow("dotted") << "Show.S01.E02"
                                << "Show.";
        QTest::newRow("episode word") << "Chernobyl Episode 3"
                                      << "Chernobyl";
        QTest::newRow("lone E number") << "Chernobyl E03 | ENG"
                                       << "Chernobyl";
        // Qt Test reads these literals as UTF-8, so this source file must stay in that encoding.
        // Removing the marker leaves the en dash at the end, where the trailing dash expression
        // can reach it.
        QTest::newRow("trailing dashes") << "Babylon Berlin S02E01 –"
                                         << "Babylon Berlin";
        QTest::newRow("arabic with marker") << "باب الحارة S01E05 - AR"
                                            << "باب الحارة";
        QTest::newRow("h.265 and hevc") << "Dune H.265 HEVC"
                                        << "Dune";
        // U+212A folds to "k" under Unicode case rules, so matching with full folding would
        // wrongly take this as the 4K tag.
        QTest::newRow("no ascii case folding of kelvin") << "Show 4\u212A"
                                                         << "Show 4\u212A";
        // "Season 1 ... Episode 4" only becomes one marker once the German one between them is gone.
        QTest::newRow("markers joined by an earlier removal") << "Lost Season 1 Staffel 2 Folge 3 Episode 4"
                                                              << "Lost";
        QTest::newRow("inner white space collapses") << "The   Office  S01E01"
                                                     << "The Office";
    }
    void normalizesTitles() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(normalizeSeriesTitle(raw), expected);
    }

    // The season and episodeNumber columns are the values stored on the entry itself; the expected
    // columns are what detection returns from them and the name.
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
        // The Staffel expression allows only white space before "Folge", and the loose one does
        // not know that word, so no episode is found and the season falls back to 1.
        QTest::newRow("hyphen breaks Staffel") << "Staffel 1 - Folge 2" << none << none << 1 << none;
        // Uses the full width allowed, three season digits and four episode digits, and expects
        // them to be read as decimal: 007 is 7 and 0009 is 9.
        QTest::newRow("leading zeros") << "x s007e0009" << none << none << 7 << std::optional<int>(9);
        // Once the entry has its own season the title is not consulted at all: the 9 from "S05E09"
        // must not be mixed with season 2, so the episode stays empty.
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
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(detectEpisodeNumbers(entry), (EpisodeNumbers{expectedSeason, expectedEpisode}));
    }

    void matchesEveryExpressionRunOnEveryTitle() {
        const ReferenceExpressions reference;
        // A fixed seed gives the same titles on each run, so a failure can be reproduced.
        QRandomGenerator random(20240611);
        for (int i = 0; i < 40000; ++i) {
            const QString title = generatedTitle(random);
            QCOMPARE(normalizeSeriesTitle(title), reference.normalize(title));
            QCOMPARE(detectEpisodeNumbers(episode(QStringLiteral("p:1"), title)), reference.detect(title));
        }
    }

    // Each hand-written matcher against its expression, on titles and on marker-like text, and on the
    // text as the markers before it leave it.
    void everyMatcherGivesItsExpressionsResult() {
        const ReferenceExpressions reference;
        QRandomGenerator random(7151);
        for (int i = 0; i < 60000; ++i) {
            // Every fourth text, 15000 in all, is a generated title; the others are near misses,
            // which reach the edges of the matchers far more often.
            const QString text = i % 4 == 0 ? generatedTitle(random) : generatedMarker(random);
            QString stepped = text;
            for (int m = 0; m < series_title::markerCount; ++m) {
                // The untouched text shows each matcher input that earlier markers would normally
                // have removed, and the stepped text shows what really reaches it in sequence.
                for (const QString& subject : {text, stepped}) {
                    QString expected = subject;
                    expected.replace(reference.markers[static_cast<size_t>(m)], QStringLiteral(" "));
                    const QString actual = series_title::replaceMarker(m, subject);
                    QVERIFY2(actual == expected,
                             qPrintable(QStringLiteral("marker %1 on \"%2\": \"%3\", expected \"%4\"")
                                            .arg(m)
                                            .arg(subject, actual, expected)));
                }
                // Moves on only after both comparisons, so the next marker starts from the output
                // of this one. For the stepped text that output has just been found equal to the
                // reference.
                stepped = series_title::replaceMarker(m, stepped);
            }
            for (int n = 0; n < series_title::numberPatternCount; ++n) {
                QVERIFY2(series_title::findNumbers(n, text) ==
                             referenceNumbers(reference.numbers[static_cast<size_t>(n)], text),
                         qPrintable(QStringLiteral("number pattern %1 on \"%2\"").arg(n).arg(text)));
            }
            QVERIFY2(series_title::findLooseEpisode(text) == referenceLooseEpisode(reference.loose, text),
                     qPrintable(QStringLiteral("loose episode on \"%1\"").arg(text)));
            // The matchers may each be right and still be combined wrongly, so the complete
            // routines are compared on the same text, including trimming, order and fallback.
            QCOMPARE(normalizeSeriesTitle(text), reference.normalize(text));
            QCOMPARE(detectEpisodeNumbers(episode(QStringLiteral("p:1"), text)), reference.detect(text));
        }
    }

    void buildsKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("seriesId");
        QTest::addColumn<QString>("tmdbId");
        QTest::addColumn<QString>("imdbId");
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<QString>("key");
        const std::optional<int> none;
        const QString dark = QStringLiteral("DARK S01E01");
        // The series id wins although a tmdb id is present too.
        QTest::newRow("series id trimmed and lowered") << dark << " ABC "
                                                       << "7"
                                                       << "" << none << "series:abc";
        // A series id of blanks counts as missing, and the tmdb id, trimmed, goes before the imdb
        // id.
        QTest::newRow("tmdb") << dark << "  "
                              << " 42 "
                              << "tt1" << none << "tmdb:42";
        QTest::newRow("imdb") << dark << ""
                              << ""
                              << "TT0101" << none << "imdb:tt0101";
        // With no ids the key uses the cleaned title in lower case, so "DARK S01E01" and other
        // episodes of the show share one key, while the year keeps remakes apart.
        QTest::newRow("title with year") << dark << ""
                                         << ""
                                         << "" << std::optional<int>(2017) << "title:dark:2017";
        // The last colon stays even without a year.
        QTest::newRow("title without year") << dark << ""
                                            << ""
                                            << "" << none << "title:dark:";
        // Lower case is the full mapping: the dotted capital I grows into "i" and a combining dot,
        // a capital sigma ending a word becomes the final form.
        QTest::newRow("dotted capital I in a title") << "İSTANBUL S01E01"
                                                     << ""
                                                     << ""
                                                     << "" << none << "title:i\u0307stanbul:";
        QTest::newRow("final sigma in a series id") << "x"
                                                    << "ΟΔΟΣ ΣΑ"
                                                    << ""
                                                    << "" << none << "series:οδος σα";
    }
    void buildsKeys() {
        QFETCH(QString, name);
        QFETCH(QString, seriesId);
        QFETCH(QString, tmdbId);
        QFETCH(QString, imdbId);
        QFETCH(std::optional<int>, year);
        QFETCH(QString, key);
        const IptvEntry entry = episode(QStringLiteral("p:1"), name).copyWith([&](auto& f) {
            f.seriesId = seriesId;
            f.tmdbId = tmdbId;
            f.imdbId = imdbId;
            f.year = year;
        });
        QCOMPARE(buildSeriesGroupKey(entry), key);
    }

    void groupsSortsAndNumbers() {
        // The movie is built without a type and must not show up in the result. The others are
        // deliberately out of order, with mixed case, missing numbers and a duplicate.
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
        // The spelling comes from the first entry of the group, p:5, not from "Alpha" in p:6.
        // Series are ordered without regard to case; otherwise the capital Z would put Zeta first.
        QCOMPARE(series[0].title(), QStringLiteral("alpha"));
        QCOMPARE(series[0].key(), QStringLiteral("title:alpha:"));
        QCOMPARE(series[0].seasons().size(), 2);
        // Seasons are sorted by number, although season 2 comes first in the list.
        QCOMPARE(series[0].seasons()[0].number, 1);
        const IptvSeries& zeta = series[1];
        QCOMPARE(zeta.title(), QStringLiteral("Zeta"));
        // Only p:4 has a logo, so the poster is found past the entries without one, and it is
        // trimmed.
        QCOMPARE(zeta.posterUrl(), QStringLiteral("http://p.png"));
        // The ids keep the order of the input, unlike the episodes, which are sorted.
        QCOMPARE(zeta.entryIds(), (QStringList{"p:1", "p:2", "p:3", "p:4", "p:7"}));
        // 3, none, 1, none and a duplicate 3: numbered first, then the unnumbered after the largest.
        QCOMPARE(episodeNumbers(zeta.seasons()[0]), (QList<qint64>{1, 3, 3, 4, 5}));
        // The largest number is 3, so p:2 becomes 4 and p:4 becomes 5, in input order.
        QCOMPARE(zeta.seasons()[0].episodes[3].id, QStringLiteral("p:2"));
        QCOMPARE(zeta.seasons()[0].episodes[3].title, QStringLiteral("Zeta"));
        QCOMPARE(zeta.totalEpisodeCount(), 5);
    }

    void sortsByFullLowerCase() {
        // By one-to-one lower case, "İ" (U+0130) sorts after "J" and the two Greek titles are equal;
        // by the full mapping "İ" lowers to "i" and a final "ς" comes before "σ".
        const QList<IptvSeries> series = groupSeriesEntries({
            episode(QStringLiteral("p:1"), QStringLiteral("Jäger S01E01")),
            episode(QStringLiteral("p:2"), QStringLiteral("İstanbul S01E01")),
            episode(QStringLiteral("p:3"), QStringLiteral("οδοσ S01E01")),
            episode(QStringLiteral("p:4"), QStringLiteral("ΟΔΟΣ S01E01")),
        });
        QStringList titles;
        for (const IptvSeries& s : series) {
            titles << s.title();
        }
        // The Greek titles lower to different texts, so they also have different keys and stay two
        // series instead of merging into one.
        QCOMPARE(titles, (QStringList{"İstanbul", "Jäger", "ΟΔΟΣ", "οδοσ"}));
    }

    // All three entries fall into season 1, the first by default and the others by their own
    // field, so the two without a number must continue after the first one's.
    void numbersPastTheLargestIntegerEpisode() {
        // The next free number after 2147483647 does not fit in 32 bits.
        const QList<IptvSeries> series = groupSeriesEntries({
            episode(QStringLiteral("p:1"), QStringLiteral("Show")).copyWith([](auto& f) {
                f.episodeNumber = 2147483647;
            }),
            episode(QStringLiteral("p:2"), QStringLiteral("Show")).copyWith([](auto& f) {
                f.seasonNumber = 1;
            }),
            episode(QStringLiteral("p:3"), QStringLiteral("Show")).copyWith([](auto& f) {
                f.seasonNumber = 1;
            }),
        });
        QCOMPARE(series.size(), 1);
        QCOMPARE(episodeNumbers(series[0].seasons()[0]),
                 (QList<qint64>{2147483647, Q_INT64_C(2147483648), Q_INT64_C(2147483649)}));
    }

    // Titles built to make a matcher walk the same long stretch from every position in it. At this
    // length each takes from ten seconds (optimised) to many minutes (debug build) when a rule is
    // quadratic in the title's length, and milliseconds when it is linear; the suite's time limit
    // is what fails here.
    void longHostileTitles_data() {
        // At this length, a rule that rescans the rest of the title from every position takes
        // about n * n / 2, or 5 billion, steps.
        constexpr qsizetype n = 100000;
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("normalized");
        const QString dashes(n, u'-');
        const QString spaces(n, u' ');
        // The trailing dash expression could begin at any of the dashes, and each attempt fails
        // only at the final letter. Nothing may be removed.
        QTest::newRow("dashes, then a letter") << dashes + u'a' << dashes + u'a';
        // The dashes are not at the end and so remain; only the run of 50000 blanks shrinks to
        // one.
        QTest::newRow("en dashes and blanks, then a letter")
            << QString(n / 2, u'\u2013') + QString(n / 2, u' ') + u'a'
            << QString(n / 2, u'\u2013') + QStringLiteral(" a");
        QTest::newRow("blanks, a separator, blanks, no language")
            << QStringLiteral("ade") + spaces + u'-' + spaces + u'x' << QStringLiteral("ade - x");
        QTest::newRow("separator, language, blanks, letter")
            << QStringLiteral("a -de") + spaces + u'x' << QStringLiteral("a -de x");
        // The only closing bracket stands before all the opening ones, so no bracket pair exists.
        // The bare tag at the end is still removed by the quality expression.
        QTest::newRow("opening brackets without a closing one")
            << u')' + QString(n, u'(') + QStringLiteral("HD") << u')' + QString(n, u'(');
        // Here every opening bracket does find a closing one, but "xh" is no tag, so the title
        // stays as it is.
        QTest::newRow("opening brackets closed once, no tag")
            << QString(n, u'(') + QStringLiteral("xh)") << QString(n, u'(') + QStringLiteral("xh)");
        QTest::newRow("blanks before brackets without a tag")
            << u'h' + spaces + QStringLiteral("(x)") << QStringLiteral("h (x)");
    }
    void longHostileTitles() {
        QFETCH(QString, title);
        QFETCH(QString, normalized);
        QCOMPARE(normalizeSeriesTitle(title), normalized);
        // Grouping sends the title through number detection and key building as well, so those
        // have to cope with the length too.
        const QList<IptvSeries> series = groupSeriesEntries({episode(QStringLiteral("p:1"), title)});
        QCOMPARE(series.size(), 1);
        // None of these titles holds a number, so the single episode is given the first free one,
        // 1.
        QCOMPARE(series[0].seasons()[0].episodes[0].episodeNumber, qint64(1));
    }

    void listsEachEntryIdOnceInCatalogOrder() {
        const QList<IptvSeries> series = groupSeriesEntries({
            episode(QStringLiteral("p:2"), QStringLiteral("Dark S01E02")),
            episode(QStringLiteral("p:1"), QStringLiteral("Dark S01E01")),
            episode(QStringLiteral("p:2"), QStringLiteral("Dark S01E03")),
        });
        QCOMPARE(series.size(), 1);
        // The repeated p:2 is listed once, at its first place, yet both of its entries still count
        // as episodes, which makes three.
        QCOMPARE(series[0].entryIds(), (QStringList{"p:2", "p:1"}));
        QCOMPARE(series[0].totalEpisodeCount(), 3);
    }

    // An address of blanks and a null one are treated alike: the entry gives no episode, and a
    // season without episodes is not created. The series itself remains, with its ids and poster.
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

// Creates the main function with a QCoreApplication, so no display is needed. The moc include has
// to follow the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code
// from there.
QTEST_GUILESS_MAIN(SeriesGroupingTest)
#include "tst_series_grouping.moc"
