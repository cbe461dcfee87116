// Robustness and differential checks of the playlist text parser: random and mutated playlists
// never crash it and never give an entry without a name, the hand-written scanners agree with the
// regular expression and URI parser they stand in for, and the parser of UTF-8 bytes agrees with
// the parser of decoded text.
#include "core/text/lower_case.h"
#include "core/utf8.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/sources/m3u_attribute_reader.h"
#include "features/sources/m3u_entry_classifier.h"
#include "support/m3u_text_oracle.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace solvanta;

namespace {

// Reads the corpus playlists as decoded text. A playlist that cannot be opened is skipped without
// an error, so the list can come back short or empty, and a test that depends on it has to check
// for that itself.
QStringList corpusTexts() {
    QStringList texts;
    const QString root = QStringLiteral(SOLVANTA_CORPUS_DIR "/m3u");
    for (const QString& name : {QStringLiteral("de.m3u"), QStringLiteral("fr.m3u"), QStringLiteral("in.m3u"),
                                QStringLiteral("ru.m3u"), QStringLiteral("sa.m3u"), QStringLiteral("tr.m3u"),
                                QStringLiteral("uk.m3u"), QStringLiteral("legacy-channels/eg.m3u")}) {
        QFile f(root + u'/' + name);
        if (f.open(QIODevice::ReadOnly)) {
            // fromUtf8 puts a replacement character in place of malformed bytes, so damaged input
            // cannot stop the read here. corpusBytes is the reader to use when the raw bytes
            // matter.
            texts << QString::fromUtf8(f.readAll());
        }
    }
    return texts;
}

// Pieces playlists are made of, to build lines that hit the interesting corners.
const QStringList& fragments() {
    // Built once and handed out by reference, since the generators draw from it many thousands of
    // times. Many pieces are incomplete on purpose and only mean something next to others:
    // `group-title="`, `Filme` and `"` drawn in a row make a whole attribute, while the first two
    // alone leave the quote open. In the same way `tv` and ` show` join into `tv show`, one of the
    // words plainClassification looks for.
    static const QStringList kFragments = {u"#EXTINF:"_qs,
                                           u"#EXTINF:-1 "_qs,
                                           u"#EXT-X-"_qs,
                                           u"#EXTVLCOPT:"_qs,
                                           u","_qs,
                                           u", "_qs,
                                           u"\""_qs,
                                           u"=\""_qs,
                                           u"group-title=\""_qs,
                                           u"GROUP-TITLE=\""_qs,
                                           u"tvg-logo=\""_qs,
                                           u"tvg-id=\""_qs,
                                           u"year=\""_qs,
                                           u"release-year=\""_qs,
                                           u"season=\""_qs,
                                           u"season-number=\""_qs,
                                           u"episode_number=\""_qs,
                                           u"series_id=\""_qs,
                                           u"tmdb-id=\""_qs,
                                           u"imdb_id=\""_qs,
                                           u"2019"_qs,
                                           u"-3"_qs,
                                           u"+"_qs,
                                           u"abc"_qs,
                                           u"\n"_qs,
                                           u"\r"_qs,
                                           u"\r\n"_qs,
                                           u" "_qs,
                                           u"\t"_qs,
                                           u"\uFEFF"_qs,
                                           u"\u00A0"_qs,
                                           u"\uFFFD"_qs,
                                           u"http://h:8080/live/u/p/1.ts"_qs,
                                           u"http://vod.h/movie/1.mp4"_qs,
                                           u"/series/"_qs,
                                           u"%"_qs,
                                           u"%2"_qs,
                                           u"%41"_qs,
                                           u"%D9%81"_qs,
                                           u"%C3"_qs,
                                           u"%ff"_qs,
                                           u"Filme"_qs,
                                           u"Serien"_qs,
                                           u"مسلسل"_qs,
                                           u"أفلام"_qs,
                                           u"Ä"_qs,
                                           u"ß"_qs,
                                           u"İ"_qs,
                                           u"tv"_qs,
                                           u" show"_qs,
                                           u"#"_qs,
                                           u"?"_qs,
                                           u"//"_qs,
                                           u"@"_qs,
                                           u":"_qs,
                                           u"[::1]"_qs};
    return kFragments;
}

// Joins the given number of pieces, each drawn independently, so repeats are normal and zero
// pieces give an empty string. The result is not always one line, because the pieces include line
// breaks.
QString randomLine(QRandomGenerator& rng, int pieces) {
    QString line;
    for (int i = 0; i < pieces; ++i) {
        line += fragments()[rng.bounded(fragments().size())];
    }
    return line;
}

// Makes one to eight edits on its own copy of the text, so the caller's corpus stays intact for
// later rounds. The loop ends early once a removal has emptied the text, because there is no valid
// position left to draw.
QString mutate(QRandomGenerator& rng, QString text) {
    const int edits = 1 + rng.bounded(8);
    for (int e = 0; e < edits && !text.isEmpty(); ++e) {
        const qsizetype at = rng.bounded(text.size());
        switch (rng.bounded(4)) {
        case 0:
            // The length is 0 to 39. Zero leaves the text as it is, and a length that runs past
            // the end removes only what is there.
            text.remove(at, rng.bounded(40));
            break;
        case 1:
            text.insert(at, fragments()[rng.bounded(fragments().size())]);
            break;
        case 2:
            // Any UTF-16 unit from 0 to 0xFFFF can land here, including half of a surrogate pair,
            // so the parser also meets text that is not well-formed Unicode.
            text[at] = QChar(char16_t(rng.bounded(0x10000)));
            break;
        default:
            // Copies up to 199 characters from elsewhere in the same text, which gives repeated
            // entries and lines spliced into the middle of others. mid stops at the end of the
            // text, so the slice may be shorter than drawn.
            text.insert(at, text.mid(rng.bounded(text.size()), rng.bounded(200)));
        }
    }
    return text;
}

// Parses the same text twice, with and without a source address, because the promises differ: an
// entry must have a non-empty address only in the parse without a source. Names are required in
// both. A failed check returns from this helper and marks the running test as failed, but the
// caller's loop carries on.
void checkInvariants(const QString& text) {
    const CatalogImportResult r =
        test::parseM3uText(text, QStringLiteral("f"), QStringLiteral("http://src/x.m3u8"));
    // The count is a separate field of the result, so it has to be compared with the list it
    // describes.
    QCOMPARE(r.count, r.entries.size());
    for (const IptvEntry& e : r.entries) {
        QVERIFY2(!e.name().isEmpty(), qPrintable(e.id()));
        QVERIFY(!e.group().isEmpty());
        // The prefix is the playlist id `f` passed to the parser above, followed by a dash.
        QVERIFY(e.id().startsWith(u"f-"));
    }
    const CatalogImportResult plain = test::parseM3uText(text, QStringLiteral("f"));
    for (const IptvEntry& e : plain.entries) {
        QVERIFY(!e.name().isEmpty());
        QVERIFY(!e.url().isEmpty());
    }
}

// The reference for the attribute scanner: the first `name="value"` in the line, in any letter
// case. Nothing anchors the start of the name, so asking for `year` on `release-year="2019"` gives
// `2019`, and the scanner has to agree on that too. A value without a closing quote is no match.
QString regexAttribute(const QString& line, const QString& name) {
    // Compiled expressions are kept by name, since the same few names are looked up for thousands
    // of lines and compiling each time would dominate the run.
    static QHash<QString, QRegularExpression> expressions;
    auto it = expressions.find(name);
    if (it == expressions.end()) {
        it = expressions.insert(
            name, QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("=\"([^\"]*)\""),
                                     QRegularExpression::CaseInsensitiveOption));
    }
    const QRegularExpressionMatch m = it->match(line);
    // A missing attribute gives a null string and `name=""` an empty one. QString compares the two
    // as equal, so the callers' comparisons do not tell these cases apart.
    return m.hasMatch() ? m.captured(1) : QString();
}

// The path the URI parser gives, or none when it finds the address invalid.
std::optional<QString> qurlPath(const QString& url) {
    const QUrl u(url, QUrl::TolerantMode);
    if (!u.isValid()) {
        return std::nullopt;
    }
    return u.path(QUrl::FullyEncoded);
}

// What the path markers decide, given a path (or the whole address when it did not parse).
int markerOutcome(QStringView path) {
    const QString p = text::lowerCased(path);
    for (const char16_t* marker : {u"/series/", u"/movie/", u"/vod/", u"/live/"}) {
        if (p.contains(QStringView(marker))) {
            return int(QStringView(marker).size());
        }
    }
    return 0;
}

// Gives the same playlists as corpusTexts, but as raw bytes. The files are opened without text
// translation, so line endings and malformed sequences reach the byte parser exactly as stored.
QList<QByteArray> corpusBytes() {
    QList<QByteArray> files;
    QDir root(QStringLiteral(SOLVANTA_CORPUS_DIR "/m3u"));
    for (const QString& name : {QStringLiteral("de.m3u"), QStringLiteral("fr.m3u"), QStringLiteral("in.m3u"),
                                QStringLiteral("ru.m3u"), QStringLiteral("sa.m3u"), QStringLiteral("tr.m3u"),
                                QStringLiteral("uk.m3u"), QStringLiteral("legacy-channels/eg.m3u")}) {
        QFile f(root.filePath(name));
        if (f.open(QIODevice::ReadOnly)) {
            files << f.readAll();
        }
    }
    return files;
}

// Every white space the trimming knows, in UTF-8, and bytes that are no UTF-8 at all.
const QList<QByteArray>& byteFragments() {
    // Short entries can complete one another when drawn side by side: `\xC2` followed by `\x85`
    // gives the same bytes as the first entry. The zero byte is built from a count and a character
    // because a string literal would end at it and give an empty array.
    static const QList<QByteArray> kBytes = {"\xC2\x85",
                                             "\xC2\xA0",
                                             "\xE1\x9A\x80",
                                             "\xE2\x80\x80",
                                             "\xE2\x80\x8A",
                                             "\xE2\x80\x8B",
                                             "\xE2\x80\xA8",
                                             "\xE2\x80\xA9",
                                             "\xE2\x80\xAF",
                                             "\xE2\x81\x9F",
                                             "\xE3\x80\x80",
                                             "\xEF\xBB\xBF",
                                             "\xEF\xBB\xBE",
                                             "\xC2",
                                             "\xE2\x80",
                                             "\x85",
                                             "\xA0",
                                             "\xFF",
                                             "\xED\xA0\x80",
                                             "\xC0\xAF",
                                             "\xF4\x90\x80\x80",
                                             "\x0B",
                                             "\x0C",
                                             "\x1C",
                                             QByteArray(1, '\0')};
    return kBytes;
}

// About one piece in three is a raw byte sequence and the rest are playlist pieces, so malformed
// bytes turn up inside names, attributes and addresses and not only on lines of pure noise.
QByteArray randomBytesLine(QRandomGenerator& rng, int pieces) {
    QByteArray line;
    for (int i = 0; i < pieces; ++i) {
        line += rng.bounded(3) == 0 ? byteFragments()[rng.bounded(byteFragments().size())]
                                    : fragments()[rng.bounded(fragments().size())].toUtf8();
    }
    return line;
}

// The byte counterpart of mutate. Positions are byte offsets, so a removal or an insertion can
// split a multi-byte character, which edits on decoded text could not do.
QByteArray mutateBytes(QRandomGenerator& rng, QByteArray bytes) {
    const int edits = 1 + rng.bounded(8);
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const qsizetype at = rng.bounded(bytes.size());
        switch (rng.bounded(3)) {
        case 0:
            bytes.remove(at, rng.bounded(40));
            break;
        case 1:
            bytes.insert(at, byteFragments()[rng.bounded(byteFragments().size())]);
            break;
        default:
            bytes.insert(at, fragments()[rng.bounded(fragments().size())].toUtf8());
        }
    }
    return bytes;
}

// The bytes fed to the streaming parser in pieces cut at random places.
CatalogImportResult parseInPieces(QRandomGenerator& rng, const QByteArray& bytes,
                                  const std::optional<QString>& source) {
    // The parser carries its state from one feed to the next, and the result is taken once, after
    // the last piece. Empty input goes straight to finish without any feed.
    M3uUtf8Parser parser(QStringLiteral("d"), source, QStringLiteral("N"));
    for (qsizetype at = 0; at < bytes.size();) {
        // A piece has 1 to 399 bytes, so the loop always advances, and the minimum keeps sliced
        // within the array. For 1000 bytes and three draws of 399, the pieces are 399, 399 and
        // 202. Cuts may fall inside a character, a line break or an attribute.
        const qsizetype n = std::min<qsizetype>(bytes.size() - at, rng.bounded(1, 400));
        parser.feed(QByteArrayView(bytes).sliced(at, n));
        at += n;
    }
    return parser.finish();
}

// The byte parser, whole or in pieces, must give exactly what the text parser gives for the
// leniently decoded text.
void compareParsers(QRandomGenerator& rng, const QByteArray& bytes) {
    // Every check below compares with the parse of this one decoded text, run once without a
    // source address and once with one. A failure only returns from this helper, so a caller must
    // ask QTest::currentTestFailed before it goes on.
    const QString text = utf8::decodeLenient(bytes);
    for (const std::optional<QString>& source :
         {std::optional<QString>(), std::optional<QString>(u"http://s/x"_qs)}) {
        const CatalogImportResult expected =
            test::parseM3uText(text, QStringLiteral("d"), source, QStringLiteral("N"));
        const CatalogImportResult whole =
            parseM3uUtf8(bytes, QStringLiteral("d"), source, QStringLiteral("N"));
        const CatalogImportResult pieces = parseInPieces(rng, bytes, source);
        QCOMPARE(pieces.count, expected.count);
        QVERIFY(pieces.entries == expected.entries);
        const CatalogImportResult& actual = whole;
        QCOMPARE(actual.count, expected.count);
        for (qsizetype i = 0; i < expected.entries.size(); ++i) {
            // The whole-input parse is compared entry by entry, unlike the pieces above, so that
            // the message can name the first entry that differs and show both versions.
            if (!(actual.entries[i] == expected.entries[i])) {
                QFAIL(qPrintable(u"entry %1 differs; expected %2, got %3"_qs.arg(
                    QString::number(i),
                    expected.entries[i].name() + QStringLiteral(" | ") + expected.entries[i].url(),
                    actual.entries[i].name() + QStringLiteral(" | ") + actual.entries[i].url())));
            }
        }
    }
}

// Changes only A to Z, where the small letter lies 32 higher (`A` is 65, `a` is 97). Letters such
// as `Ä` or `İ` stay as they are and the length never changes.
QString asciiLower(QStringView s) {
    QString lower = s.toString();
    for (QChar& c : lower) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + 32);
        }
    }
    return lower;
}

// The classification rules written as plainly as they are stated, on the scanners' path and text.
IptvContentType plainClassification(const QString& group, const QString& url) {
    // The path comes from the same scanner that the path tests compare with QUrl, so what is
    // checked here is the order of the rules, not the scanning. An address that does not parse is
    // searched as a whole, including its query and fragment.
    const std::optional<QStringView> parsed = m3u::uriPathLenient(url);
    const QString path = asciiLower(parsed ? m3u::withUnreservedDecoded(*parsed) : url);
    // Path markers come before any word in the group, so an address with `/movie/` in its path is
    // a movie even in a group called `Serien`. Among the markers, `/series/` beats `/movie/` and
    // `/vod/`, which beat `/live/`.
    if (path.contains(u"/series/")) {
        return IptvContentType::series;
    }
    if (path.contains(u"/movie/") || path.contains(u"/vod/")) {
        return IptvContentType::movie;
    }
    if (path.contains(u"/live/")) {
        return IptvContentType::live;
    }
    const QString h = m3u::classificationHaystack(text::lowerCased(group), url);
    // Words match anywhere in the text, so `serie` already covers `series` and `serien`. All
    // series words are tried before the first movie word, so a text holding both `film` and
    // `serien` is a series.
    for (const char16_t* k :
         {u"series", u"serie", u"season", u"episode", u"tv show", u"مسلسل", u"مسلسلات", u"موسم", u"حلقة",
          u"دراما", u"ramadan", u"رمضان", u"dizi", u"série", u"serien"}) {
        if (h.contains(QStringView(k))) {
            return IptvContentType::series;
        }
    }
    for (const char16_t* k : {u"movie", u"movies", u"film", u"films", u"cinema", u"vod", u"فيلم", u"أفلام",
                              u"افلام", u"سينما", u"كرتون", u"أكشن", u"اكشن"}) {
        if (h.contains(QStringView(k))) {
            return IptvContentType::movie;
        }
    }
    const QString u = asciiLower(url);
    // The last resort looks at the end of the whole address, not of its path, so `/1.mp4?x=1` does
    // not count as a movie here. Whatever no rule has claimed is live.
    return u.endsWith(u".mp4") || u.endsWith(u".mkv") ? IptvContentType::movie : IptvContentType::live;
}

} // namespace

// Each private slot is run by Qt Test as a test of its own. The slots that draw random input seed
// their own generator with a fixed number, so a failing case comes back on the next run and does
// not depend on which other tests ran before it.
class M3uParserFuzzTest : public QObject {
    Q_OBJECT
private slots:
    void randomPlaylistsNeverCrashOrLoseNames() {
        QRandomGenerator rng(20240611);
        for (int round = 0; round < 3000; ++round) {
            QString text;
            // From 0 to 11 lines, so the empty playlist is among the cases.
            const int lines = rng.bounded(12);
            for (int l = 0; l < lines; ++l) {
                text += randomLine(rng, 1 + rng.bounded(6)) + QStringLiteral("\n");
            }
            checkInvariants(text);
        }
    }

    void mutatedCorpusNeverCrashesOrLosesNames() {
        QRandomGenerator rng(77);
        const QStringList texts = corpusTexts();
        // Without this check an empty corpus would lead to a remainder by zero in the loop below.
        QVERIFY(!texts.isEmpty());
        for (int round = 0; round < 300; ++round) {
            // Takes the first 3000 to 5999 characters of each playlist in turn. The short prefix
            // keeps 300 rounds quick, makes the few edits dense enough to matter, and usually ends
            // in the middle of a line.
            checkInvariants(mutate(rng, texts[round % texts.size()].left(3000 + rng.bounded(3000))));
        }
    }

    // Goes from realistic to hostile input: the corpus files as they are, then playlists made of
    // random pieces, then damaged corpus prefixes. Each stage stops at the first difference, so
    // later rounds do not bury its report.
    void byteParserMatchesTheTextParser() {
        const QList<QByteArray> corpus = corpusBytes();
        QVERIFY(!corpus.isEmpty());
        QRandomGenerator rng(4242);
        for (const QByteArray& file : corpus) {
            compareParsers(rng, file);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes;
            const int lines = rng.bounded(12);
            for (int l = 0; l < lines; ++l) {
                // All three line endings are mixed within one playlist, so the byte and text
                // parsers must also agree on where lines end, including a `\r` that may or may not
                // be followed by `\n`.
                static const char* const kBreaks[] = {"\n", "\r\n", "\r"};
                bytes += randomBytesLine(rng, 1 + rng.bounded(6)) + kBreaks[rng.bounded(3)];
            }
            compareParsers(rng, bytes);
            if (QTest::currentTestFailed()) {
                // Percent encoding keeps zero bytes, control characters and malformed sequences
                // visible, so the input can be rebuilt from the log.
                qWarning("input: %s", bytes.toPercentEncoding().constData());
                return;
            }
        }
        for (int round = 0; round < 300; ++round) {
            const QByteArray& file = corpus[round % corpus.size()];
            compareParsers(rng, mutateBytes(rng, file.left(3000 + rng.bounded(3000))));
            if (QTest::currentTestFailed()) {
                return;
            }
        }
    }

    // Holds the quick validity check to the strict decoder: isValid must say yes exactly when
    // decodeStrict does not throw. Inputs have 0 to 5 pieces, so the empty array is covered.
    void utf8CheckAgreesWithStrictDecoding() {
        QRandomGenerator rng(99);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes;
            const int pieces = rng.bounded(6);
            for (int i = 0; i < pieces; ++i) {
                switch (rng.bounded(3)) {
                case 0:
                    bytes += byteFragments()[rng.bounded(byteFragments().size())];
                    break;
                case 1:
                    // A single arbitrary byte is often a stray or cut-off part of a sequence, and
                    // next to another piece it may complete or break a character.
                    bytes += char(rng.bounded(256));
                    break;
                default:
                    // Adds properly encoded characters of up to three bytes, so that enough inputs
                    // are valid and the check is not tested on refusals alone.
                    bytes += QString(QChar(char32_t(rng.bounded(0x10000)))).toUtf8();
                }
            }
            bool decodes = true;
            try {
                utf8::decodeStrict(bytes);
            } catch (...) {
                decodes = false;
            }
            QVERIFY2(utf8::isValid(bytes) == decodes, bytes.toHex(' ').constData());
        }
    }

    void attributeScannerMatchesTheExpression() {
        QRandomGenerator rng(5);
        QStringList lines;
        for (const QString& text : corpusTexts()) {
            // Splitting only at `\n` leaves a `\r` at the end of lines from files with Windows
            // line endings, so the scanner sees it as well.
            for (const QString& line : text.split(u'\n')) {
                if (line.startsWith(u"#EXTINF:")) {
                    lines << line;
                }
            }
        }
        for (int i = 0; i < 4000; ++i) {
            // The fixed start makes every generated line an entry header, while the pieces after
            // it bring open quotes, repeated names and mixed letter case.
            lines << QStringLiteral("#EXTINF:-1 ") + randomLine(rng, 1 + rng.bounded(10));
        }
        qsizetype compared = 0;
        for (const QString& line : lines) {
            // Reads all known attributes in one go, while extinfAttribute below looks for a single
            // name. Both must give what the expression gives, so the two ways of reading cannot
            // drift apart.
            const m3u::ExtinfAttributes all(line);
            for (int k = 0; k < m3u::ExtinfAttributes::Count; ++k) {
                const QString name = m3u::ExtinfAttributes::names()[k].toString();
                const QString expected = regexAttribute(line, name);
                QCOMPARE(m3u::extinfAttribute(line, name).toString(), expected);
                QCOMPARE(all.value(m3u::ExtinfAttributes::Name(k)).toString(), expected);
                // Only non-empty values count, because two scanners that found nothing would agree
                // as well.
                compared += expected.isEmpty() ? 0 : 1;
            }
        }
        QVERIFY(compared > 1000); // the comparison saw real values, not only misses
    }

    void classifierMatchesThePlainRules() {
        QRandomGenerator rng(31);
        QList<std::pair<QString, QString>> cases;
        for (const QString& text : corpusTexts()) {
            const CatalogImportResult r = test::parseM3uText(text, QStringLiteral("c"));
            for (const IptvEntry& e : r.entries) {
                cases.append({e.group(), e.url()});
            }
        }
        for (int i = 0; i < 20000; ++i) {
            // The group may be empty and neither string has to look like a real one, since the
            // classifier is called directly without the parser in between.
            cases.append({randomLine(rng, rng.bounded(3)), randomLine(rng, 1 + rng.bounded(8))});
        }
        for (const auto& [group, url] : cases) {
            QVERIFY2(classifyM3uEntry(group, url) == plainClassification(group, url),
                     qPrintable(group + QStringLiteral(" | ") + url));
        }
    }

    // Addresses put together from the parts where a scanner and the URI parser could part ways:
    // schemes, user information, host names of every kind, ports in and out of range, paths,
    // queries and fragments that hold the markers.
    void pathScannerMatchesTheUriParserOnRandomAddresses() {
        static const QStringList kSchemes = {u"http://"_qs, u"HTTPS://"_qs, u"rtmp://"_qs,
                                             u"//"_qs,      u""_qs,         u"x:"_qs,
                                             u"1x:"_qs,     u"http:"_qs,    u"h+s.-1://"_qs};
        // The empty user part is listed twice to raise its share to 2 draws in 9, as a plain host
        // is the common case. The empty port below is doubled for the same reason.
        static const QStringList kUsers = {u""_qs,     u""_qs,   u"u:p@"_qs, u"u@"_qs, u"u@x@"_qs,
                                           u"%zz@"_qs, u"ü@"_qs, u"a b@"_qs, u"[@"_qs};
        // Covers numeric hosts in and out of range, punycode names, bracketed addresses with and
        // without the closing bracket, and a label of 64 letters, one more than DNS allows.
        static const QStringList kHosts = {u"h"_qs,         u"a.b-c.de"_qs, u"1.2.3.4"_qs,
                                           u"999.1.1.1"_qs, u"xn--a"_qs,    u"XN--80ak6aa92e.com"_qs,
                                           u"-a"_qs,        u"a-"_qs,       u"a..b"_qs,
                                           u".a"_qs,        u"h."_qs,       u""_qs,
                                           u"[::1]"_qs,     u"[::1"_qs,     u"ä.de"_qs,
                                           u"a b"_qs,       u"_h"_qs,       u"h%41"_qs,
                                           u"%zz"_qs,       u"a|b"_qs,      QString(64, u'a'),
                                           u"1234"_qs,      u"0x7f.1"_qs};
        // 65535 is the highest port and 65536 the first one beyond it. 18446744073709551616 is 2
        // to the power of 64, which would wrap to 0 in a 64-bit counter and pass for a valid port.
        // `:000000000000000080` has many digits but the value 80, so length and value are tested
        // apart.
        static const QStringList kPorts = {u""_qs,
                                           u""_qs,
                                           u":"_qs,
                                           u":0"_qs,
                                           u":80"_qs,
                                           u":080"_qs,
                                           u":65535"_qs,
                                           u":65536"_qs,
                                           u":99999"_qs,
                                           u":8a"_qs,
                                           u":-1"_qs,
                                           u"::80"_qs,
                                           u":000000000000000080"_qs,
                                           u":18446744073709551616"_qs,
                                           u":123456789012345678901"_qs};
        // Markers stand in the path, the query and the fragment, since only those in the path may
        // decide for a valid address. `%76` is `v`, so `/li%76e/` reads as `/live/` once
        // unreserved characters are decoded.
        static const QStringList kRests = {
            u""_qs,          u"/"_qs,          u"/live/u/p/1.ts"_qs, u"/movie/1.mp4"_qs,
            u"/SERIES/x"_qs, u"/vod/"_qs,      u"?x=/live/"_qs,      u"/movie.php?x=/live/"_qs,
            u"#/series/"_qs, u"/a b/live/"_qs, u"/%zz/vod/"_qs,      u"/\\live\\"_qs,
            u"/li%76e/"_qs,  u"?#/live/"_qs,   u"/x:y/live/"_qs};
        QRandomGenerator rng(65536);
        // The generator is captured by reference, so every pick moves the same sequence on; a copy
        // would hand out the same draws again and again.
        auto pick = [&rng](const QStringList& parts) {
            return parts[rng.bounded(parts.size())];
        };
        qsizetype invalid = 0;
        for (int round = 0; round < 30000; ++round) {
            QString url = pick(kSchemes) + pick(kUsers) + pick(kHosts) + pick(kPorts) + pick(kRests);
            if (rng.bounded(4) == 0) {
                // A second rest gives paths followed by a query or several markers in one address,
                // such as `/movie/1.mp4?x=/live/`.
                url += pick(kRests);
            }
            if (rng.bounded(8) == 0) {
                url = mutate(rng, url);
            }
            const std::optional<QStringView> mine = m3u::uriPathLenient(url);
            const std::optional<QString> reference = qurlPath(url);
            // Validity is compared first because it decides which text is searched. For
            // `/movie.php?x=/live/` a valid address has the path `/movie.php` and the outcome 0,
            // while an invalid one is searched as a whole and gives 6 for `/live/`.
            QVERIFY2(mine.has_value() == reference.has_value(), qPrintable(url));
            const int expected = markerOutcome(reference ? QStringView(*reference) : QStringView(url));
            // The scanner returns the path as it is written in the address, so unreserved
            // characters are decoded before the markers are looked for, to match the form QUrl
            // gives.
            const int actual = markerOutcome(mine ? m3u::withUnreservedDecoded(*mine) : url);
            QVERIFY2(actual == expected, qPrintable(url));
            invalid += reference ? 0 : 1;
        }
        QVERIFY(invalid > 1000); // both kinds of address were compared
    }

    void pathScannerMatchesTheUriParser() {
        QStringList urls;
        for (const QString& text : corpusTexts()) {
            for (const QString& line : text.split(u'\n')) {
                if (!line.isEmpty() && !line.startsWith(u'#')) {
                    // Trimming removes the `\r` that splitting at `\n` leaves behind, which is not
                    // part of the address.
                    urls << line.trimmed();
                }
            }
        }
        // Hand-picked pairs around the port limit show both sides: port 99999 makes the address
        // invalid, so `/live/` in its query counts, while port 65535 is valid, so the same marker
        // in the query is ignored and the outcome is 0.
        urls << QStringLiteral("http://h:8080/live/u/p/1.ts") << QStringLiteral("http://user:pw@h/movie/1")
             << QStringLiteral("HTTP://H/SERIES/1") << QStringLiteral("http://h:abc/live/1")
             << QStringLiteral("http://h/x?live=/live/") << QStringLiteral("/vod/relative")
             << QStringLiteral("udp://@239.0.0.1:1234") << QStringLiteral("http://[::1]:80/live/1")
             << QStringLiteral("http://h/a#/live/") << QStringLiteral("rtmp://h/live/x")
             << QStringLiteral("http://h:99999/movie.php?x=/live/")
             << QStringLiteral("http://h:65535/x?/live/");
        for (const QString& url : urls) {
            const std::optional<QStringView> mine = m3u::uriPathLenient(url);
            const std::optional<QString> reference = qurlPath(url);
            // Only the decision is compared here, not whether both sides call the address valid;
            // the test on random addresses checks that as well.
            const int expected = markerOutcome(reference ? QStringView(*reference) : QStringView(url));
            const int actual = markerOutcome(mine ? m3u::withUnreservedDecoded(*mine) : url);
            QVERIFY2(actual == expected, qPrintable(url));
        }
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(M3uParserFuzzTest)
#include "tst_m3u_parser_fuzz.moc"
