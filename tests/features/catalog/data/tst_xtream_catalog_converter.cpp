/*
 * Turns Xtream JSON answers into catalog entries and checks the outcome, in two stages: the
 * decoders make item lists and category maps from the answers, and buildXtreamCatalog() joins
 * these with an account into entries. importProvider() runs both stages on a provider's recorded
 * files, build() runs them on short literals, and other tests call a decoder alone to see a field
 * before fallbacks are applied. Corpus counts are checked against a second count made with the
 * general JSON reader.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "features/catalog/data/xtream_catalog_converter.h"

#include <QFile>
#include <QTest>

using namespace solvanta;

namespace {

// The playlist id "pl" starts every entry id. The blanks around the user name are deliberate: the
// expected addresses contain a bare "u", so each of them also checks the trimming.
const XtreamAccount kAccount{QStringLiteral("pl"), QStringLiteral("http://h:8080"), QStringLiteral(" u "),
                             QStringLiteral("p")};

// The corpus leaves out two large live lists (iris, tnt); they stand as empty answers.
QByteArray corpus(const QString& provider, const QString& file) {
    QFile f(QStringLiteral(SOLVANTA_CORPUS_DIR "/xtream/tellytv__go.xtream-codes/%1/%2").arg(provider, file));
    if (!f.exists() && file == u"get_live_streams.json") {
        return QByteArrayLiteral("[]");
    }
    // Only a missing live list is forgiven. Any other missing file, or one that cannot be read,
    // ends the process and with it all remaining tests.
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot open %s", qPrintable(f.fileName()));
    }
    return f.readAll();
}

// Counted through the general JSON reader, independently of the converter.
qsizetype objectElements(const QByteArray& json, const char* requiredKey = nullptr) {
    qsizetype n = 0;
    const json::Value v = json::parse(json);
    for (const json::Value& e : v.array()) {
        if (!e.isObject()) {
            continue;
        }
        // With a key given, elements whose id is null or a blank string do not count, but numeric
        // ids do. Counting series_id in [{"series_id":4},{"series_id":" "},{"series_id":null}]
        // gives 1.
        if (requiredKey != nullptr) {
            const json::Value& id = e[requiredKey];
            if (id.isNull() || (id.isString() && id.toString().trimmed().isEmpty())) {
                continue;
            }
        }
        ++n;
    }
    return n;
}

// Keeps the converted catalog beside the number of entries it should have, so that tests can
// compare the two without reading the files again.
struct ProviderCatalog {
    CatalogImportResult result;
    qsizetype expected = 0;
};

ProviderCatalog importProvider(const QString& provider) {
    const QByteArray live = corpus(provider, QStringLiteral("get_live_streams.json"));
    const QByteArray vod = corpus(provider, QStringLiteral("get_vod_streams.json"));
    const QByteArray series = corpus(provider, QStringLiteral("get_series.json"));
    ProviderCatalog c;
    // The kinds differ on purpose. A live or movie element without an id still becomes an entry
    // under a running number, whereas a series without an id is dropped, so only series are
    // counted by their key.
    c.expected = objectElements(live) + objectElements(vod) + objectElements(series, "series_id");
    c.result = buildXtreamCatalog(
        kAccount, decodeXtreamList(live, XtreamListKind::live), decodeXtreamList(vod, XtreamListKind::movie),
        decodeXtreamList(series, XtreamListKind::series),
        decodeXtreamCategories(corpus(provider, QStringLiteral("get_live_categories.json"))),
        decodeXtreamCategories(corpus(provider, QStringLiteral("get_vod_categories.json"))),
        decodeXtreamCategories(corpus(provider, QStringLiteral("get_series_categories.json"))));
    return c;
}

// The result points into r.entries and is valid only as long as the catalog it was found in. It is
// nullptr for an unknown id.
const IptvEntry* findById(const CatalogImportResult& r, QStringView id) {
    for (const IptvEntry& e : r.entries) {
        if (e.id() == id) {
            return &e;
        }
    }
    return nullptr;
}

// Only live entries can be given categories here. The maps for movies and series stay empty, so
// their entries land in the default group.
CatalogImportResult build(const char* live, const char* vod, const char* series, const char* liveCats = "[]",
                          const std::function<void(qint64)>& progress = {}) {
    return buildXtreamCatalog(kAccount, decodeXtreamList(QByteArray(live), XtreamListKind::live),
                              decodeXtreamList(QByteArray(vod), XtreamListKind::movie),
                              decodeXtreamList(QByteArray(series), XtreamListKind::series),
                              decodeXtreamCategories(QByteArray(liveCats)), {}, {}, progress);
}

} // namespace

class XtreamCatalogConverterTest : public QObject {
    Q_OBJECT
private slots:
    void hellraiserAnswers() {
        const ProviderCatalog c = importProvider(QStringLiteral("hellraiser"));
        QCOMPARE(c.result.count, c.expected);
        // The fixed sum, 5003, is checked beside the computed one, so a mistake that the JSON
        // reader and the converter have in common would still be noticed.
        QCOMPARE(c.result.count, 4950 + 1 + 52);

        const IptvEntry& first = c.result.entries[0];
        QCOMPARE(first.id(), QStringLiteral("pl-live-112233"));
        QCOMPARE(first.name(), QStringLiteral("UK: BBC Red Button 1 (SG)"));
        QCOMPARE(first.url(), QStringLiteral("http://h:8080/live/u/p/112233.m3u8?#"));
        // A live entry offers its stream in two forms: the m3u8 address is the main one and the ts
        // address the alternate. The movie further down has no alternate.
        QCOMPARE(first.alternateUrls(), QStringList{QStringLiteral("http://h:8080/live/u/p/112233.ts?#")});
        QCOMPARE(first.group(), QStringLiteral("ENTERTAINMENT & LIFESTYLE UK"));
        QCOMPARE(first.tvgId(), QStringLiteral("BBCRedButton.uk"));
        QCOMPARE(first.type(), IptvContentType::live);

        const IptvEntry* noCategory = findById(c.result, u"pl-live-24788"); // "category_id": null
        QVERIFY(noCategory != nullptr);
        QCOMPARE(noCategory->group(), QStringLiteral("Ohne Gruppe"));
        QVERIFY(noCategory->tvgId().isEmpty()); // "epg_channel_id": null

        const IptvEntry* movie = findById(c.result, u"pl-movie-130529");
        QVERIFY(movie != nullptr);
        QCOMPARE(movie->name(), QStringLiteral("The Equalizer 2 (CAM)"));
        QCOMPARE(movie->url(), QStringLiteral("http://h:8080/movie/u/p/130529.mp4?#"));
        QCOMPARE(movie->logoUrl(),
                 QStringLiteral("http://liquidit.info:8080/images/cQvc9N6JiMVKqol3wcYrGshsIdZ_small.jpg"));
        QCOMPARE(movie->group(), QStringLiteral("2018"));
        QVERIFY(movie->alternateUrls().isEmpty());

        const IptvEntry* series = findById(c.result, u"pl-series-3");
        QVERIFY(series != nullptr);
        QCOMPARE(series->name(), QStringLiteral("Criminal Minds"));
        QCOMPARE(series->seriesId(), QStringLiteral("3"));
        // A series has no address of its own. Its seriesId() holds the provider's id instead, and
        // the entry id is built from the same value.
        QVERIFY(series->url().isEmpty());
        QCOMPARE(series->group(), QStringLiteral("Criminal Minds"));
        QCOMPARE(series->type(), IptvContentType::series);
    }

    void irisAnswers() {
        const ProviderCatalog c = importProvider(QStringLiteral("iris"));
        QCOMPARE(c.result.count, c.expected);
        const IptvEntry* upper = findById(c.result, u"pl-movie-302476");
        QVERIFY(upper != nullptr);
        // The file extension keeps its upper case, because it goes into the address as the
        // provider spelled it.
        QCOMPARE(upper->url(), QStringLiteral("http://h:8080/movie/u/p/302476.MKV?#"));
        QCOMPARE(upper->group(), QStringLiteral("2018 MOVIES"));
        const IptvEntry* power = findById(c.result, u"pl-series-2");
        QVERIFY(power != nullptr);
        QCOMPARE(power->name(), QStringLiteral("Power"));
        QCOMPARE(power->group(), QStringLiteral("Ohne Gruppe")); // no series categories at all
        QVERIFY(power->logoUrl().startsWith(u"https://m.media-amazon.com/images/M/"));
    }

    void otherProvidersConvertCompletely_data() {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("count");
        QTest::newRow("eternal") << QStringLiteral("eternal") << 2607;
        // The live list counts as empty for this provider, so the sum of 1775 has two parts only.
        QTest::newRow("tnt") << QStringLiteral("tnt") << 1669 + 106;
    }
    void otherProvidersConvertCompletely() {
        QFETCH(QString, provider);
        const ProviderCatalog c = importProvider(provider);
        QCOMPARE(c.result.count, c.expected);
        // QTEST looks the column up by the type of the actual value, so the count must be cast to
        // the int that addColumn declared.
        QTEST(int(c.result.count), "count");
        for (const IptvEntry& e : c.result.entries) {
            QVERIFY(!e.name().isEmpty());
        }
    }

    void liveElement() {
        // The stream has its category as the number 3 and the category list has it as the string
        // "3". Both are reduced to text before the lookup, so they meet and the group is "Info".
        const CatalogImportResult r =
            build("[{\"stream_id\":17,\"name\":\"  Info TV  \",\"category_id\":3}]", "[]", "[]",
                  "[{\"category_id\":\"3\",\"category_name\":\"Info\"}]");
        QCOMPARE(r.count, 1);
        const IptvEntry& e = r.entries[0];
        QCOMPARE(e.id(), QStringLiteral("pl-live-17"));
        QCOMPARE(e.name(), QStringLiteral("Info TV"));
        QCOMPARE(e.group(), QStringLiteral("Info"));
        QCOMPARE(e.url(), QStringLiteral("http://h:8080/live/u/p/17.m3u8?#"));
        QCOMPARE(e.alternateUrls(), QStringList{QStringLiteral("http://h:8080/live/u/p/17.ts?#")});
    }

    // The extension in the answer decides which live address comes first and whether there is an
    // alternate. Each row gives one combination.
    void liveExtensions_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("alternates");
        QTest::newRow("ts") << QByteArray("[{\"stream_id\":\"5\",\"container_extension\":\"ts\"}]")
                            << "http://h:8080/live/u/p/5.ts?#"
                            << QStringList{"http://h:8080/live/u/p/5.m3u8?#"};
        // The leading dot is dropped, or the address would contain two. An m3u8 that the provider
        // names itself gets no ts alternate, unlike the m3u8 chosen by default in the next row.
        QTest::newRow("dot m3u8") << QByteArray("[{\"stream_id\":\"5\",\"container_extension\":\".m3u8\"}]")
                                  << "http://h:8080/live/u/p/5.m3u8?#" << QStringList{};
        // null counts as no extension: m3u8 is chosen and ts is offered as the alternate.
        QTest::newRow("null extension")
            << QByteArray("[{\"stream_id\":5,\"container_extension\":null}]")
            << "http://h:8080/live/u/p/5.m3u8?#" << QStringList{"http://h:8080/live/u/p/5.ts?#"};
    }
    void liveExtensions() {
        QFETCH(QByteArray, json);
        const CatalogImportResult r =
            buildXtreamCatalog(kAccount, decodeXtreamList(json, XtreamListKind::live), {}, {}, {}, {}, {});
        QCOMPARE(r.count, 1);
        QTEST(r.entries[0].url(), "url");
        QTEST(r.entries[0].alternateUrls(), "alternates");
    }

    // One counter runs through the live, movie and series lists in that order. It advances for
    // each entry made, even if the entry has its own id, and not for elements that are skipped:
    // the bare 3, null and "x", and the series without an id.
    void runningCounterOverAllLists() {
        const CatalogImportResult r =
            build("[{},{\"stream_id\":\"\"},3,null,{\"name\":null},{\"stream_id\":\" 9 \"},{}]",
                  "[{\"name\":\"M\",\"year\":\"2019\",\"tmdb\":603},{\"stream_id\":\"x\",\"year\":\"2019-05-"
                  "01\"},{\"stream_id\":\"y\",\"year\":1999}]",
                  "[{\"series_id\":\"\"},{\"series_id\":null},{\"series_id\":4,\"cover\":\"c\",\"year\":"
                  "\"2020\",\"tmdb\":\"t\"},{\"name\":\"S\",\"series_id\":\"z\"},\"x\"]");
        QStringList ids;
        QStringList names;
        for (const IptvEntry& e : r.entries) {
            ids << e.id();
            names << e.name();
        }
        // The element with " 9 " is the fourth entry: it keeps its own trimmed id, and the {}
        // after it gets 5, not 4. The first movie has no id and continues with 6.
        QCOMPARE(ids, (QStringList{"pl-live-1", "pl-live-2", "pl-live-3", "pl-live-9", "pl-live-5",
                                   "pl-movie-6", "pl-movie-x", "pl-movie-y", "pl-series-4", "pl-series-z"}));
        // A missing name is made from the kind and the counter, not from the id, so the stream
        // with id 9 is called "Live 4". The two dropped series use up no number, which makes the
        // first remaining one "Serie 9".
        QCOMPARE(names, (QStringList{"Live 1", "Live 2", "Live 3", "Live 4", "Live 5", "M", "Film 7",
                                     "Film 8", "Serie 9", "S"}));
        const IptvEntry& movie = r.entries[5];
        // The running number stands in for the missing id in the address as well, and mp4 is the
        // extension when none is given.
        QCOMPARE(movie.url(), QStringLiteral("http://h:8080/movie/u/p/6.mp4?#"));
        QCOMPARE(movie.year(), std::optional<int>(2019));
        QCOMPARE(movie.tmdbId(), QStringLiteral("603"));
        QCOMPARE(movie.group(), QStringLiteral("Ohne Gruppe"));
        // A year is taken from the string "2019" or the number 1999, but a full date such as
        // "2019-05-01" gives none. The leading digits are not cut out.
        QVERIFY(!r.entries[6].year().has_value());
        QCOMPARE(r.entries[7].year(), std::optional<int>(1999));
        const IptvEntry& series = r.entries[8];
        QCOMPARE(series.seriesId(), QStringLiteral("4"));
        QCOMPARE(series.logoUrl(), QStringLiteral("c"));
        QCOMPARE(series.year(), std::optional<int>(2020));
        QCOMPARE(series.tmdbId(), QStringLiteral("t"));
        QVERIFY(series.alternateUrls().isEmpty());
    }

    // Shows how one JSON value of any type becomes the text of a field. The values are raw JSON,
    // so the string rows bring their own quotes.
    void textRule_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        // The no-break space U+00A0 is trimmed like an ordinary blank, while the blank between the
        // letters stays.
        QTest::newRow("string trimmed") << QByteArray("\" a b\\u00a0\"") << "a b";
        QTest::newRow("integer") << QByteArray("17") << "17";
        QTest::newRow("negative") << QByteArray("-3") << "-3";
        QTest::newRow("real keeps its fraction") << QByteArray("1500.0") << "1500.0";
        // The text is made from the number's value, not its spelling, so 1.5e3 and 1500.0 give the
        // same result. The ".0" keeps it apart from the integer 1500.
        QTest::newRow("exponent") << QByteArray("1.5e3") << "1500.0";
        QTest::newRow("bool") << QByteArray("true") << "true";
        QTest::newRow("null") << QByteArray("null") << "";
        QTest::newRow("escaped slashes") << QByteArray("\"http:\\/\\/h\\/x\"") << "http://h/x";
        // An array is written out again in compact form, which is why the blank after the comma
        // disappears.
        QTest::newRow("array") << QByteArray("[1, 2]") << "[1,2]";
    }
    void textRule() {
        QFETCH(QByteArray, value);
        const QByteArray json = "[{\"stream_id\":\"1\",\"name\":\"n\",\"epg_channel_id\":" + value + "}]";
        const XtreamList list = decodeXtreamList(json, XtreamListKind::live);
        QCOMPARE(list.items.size(), 1);
        QTEST(list.items[0].tvgId, "text");
    }

    // One value simdjson cannot hold costs only its own field, in every kind of list; the other
    // element carries the same value in a field nobody reads.
    void unreadableValuesCostOnlyTheirField_data() {
        QTest::addColumn<int>("kind"); // an XtreamListKind, or -1 for a category list
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text"); // what the field reads as; "" counts as absent
        // 1e400 is beyond the double range and reads as absent. Integers outside 64 bits keep all
        // their digits: 2^64 is one more than the largest unsigned value and must not be rounded.
        // A lone surrogate becomes one U+FFFD and its neighbours survive. 1e30 and the proper pair
        // are the counterparts that can be represented.
        const struct {
            const char* name;
            QByteArray value;
            QString text;
        } values[] = {
            {"beyond the double range", "1e400", QString()},
            {"beyond it, negative", "-1e400", QString()},
            {"a double that holds it", "1e30", QStringLiteral("1e+30")},
            {"30-digit integer", "1000000000000000000000000000000",
             QStringLiteral("1000000000000000000000000000000")},
            {"-2^63-1", "-9223372036854775809", QStringLiteral("-9223372036854775809")},
            {"2^64", "18446744073709551616", QStringLiteral("18446744073709551616")},
            {"lone high surrogate", "\"\\ud800\"", QStringLiteral("\uFFFD")},
            {"lone low surrogate", "\"a\\udc00b\"", QStringLiteral("a\uFFFDb")},
            {"high surrogate before a letter", "\"\\ud800\\u0041\"", QStringLiteral("\uFFFDA")},
            {"proper pair", "\"\\ud83d\\ude00\"", QStringLiteral("\U0001F600")},
        };
        const struct {
            const char* name;
            int kind;
        } kinds[] = {{"live", int(XtreamListKind::live)},
                     {"movie", int(XtreamListKind::movie)},
                     {"series", int(XtreamListKind::series)},
                     {"categories", -1}};
        // Every kind meets every value, 4 times 10 rows. The row name joins both, for example
        // "live, 2^64", so a failure shows at once which decoder and which value are concerned.
        for (const auto& kind : kinds) {
            for (const auto& v : values) {
                QTest::addRow("%s, %s", kind.name, v.name) << kind.kind << v.value << v.text;
            }
        }
    }
    void unreadableValuesCostOnlyTheirField() {
        QFETCH(int, kind);
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        if (kind < 0) {
            // The value is the first category's id and a mere side field of the second. Neither
            // place may cost the category itself.
            const XtreamCategoryMap map = decodeXtreamCategories(
                "[{\"category_id\":" + value + ",\"category_name\":\"A\"},{\"category_id\":\"2\"," +
                "\"category_name\":\"B\",\"parent_id\":" + value + "}]");
            QCOMPARE(map.size(), 2);
            // The text is the key here. For 1e400 it is empty, so "A" is stored under the empty
            // id; for 2^64 it is the full row of digits.
            QCOMPARE(map.value(text), QStringLiteral("A"));
            QCOMPARE(map.value(QStringLiteral("2")), QStringLiteral("B"));
            return;
        }
        // Series are identified by another key than the other two kinds. With the wrong key the id
        // check at the end would fail.
        const QByteArray idKey = kind == int(XtreamListKind::series) ? "series_id" : "stream_id";
        const XtreamList list = decodeXtreamList("[{\"" + idKey + "\":1,\"name\":" + value + "},{\"" + idKey +
                                                     "\":2,\"name\":\"B\",\"rating\":" + value + "}]",
                                                 XtreamListKind(kind));
        QCOMPARE(list.items.size(), 2);
        // The decoder leaves an absent name empty. Fallbacks such as "Live 1" are added only by
        // buildXtreamCatalog(), which is not called here.
        QCOMPARE(list.items[0].name, text);
        QCOMPARE(list.items[1].name, QStringLiteral("B"));
        QCOMPARE(list.items[1].id, QStringLiteral("2"));
    }

    // An id that is absent after all takes the running number; one of many digits keeps them all.
    void unreadableIds() {
        const CatalogImportResult r =
            build("[{\"stream_id\":1e400},{\"stream_id\":123456789012345678901234567890}]", "[]", "[]");
        QCOMPARE(r.count, 2);
        QCOMPARE(r.entries[0].id(), QStringLiteral("pl-live-1"));
        QCOMPARE(r.entries[1].id(), QStringLiteral("pl-live-123456789012345678901234567890"));
        QCOMPARE(r.entries[1].url(),
                 QStringLiteral("http://h:8080/live/u/p/123456789012345678901234567890.m3u8?#"));
    }

    // JSON parsers differ on repeated keys, so the choice is fixed here: the later value replaces
    // the earlier one.
    void lastDuplicateMemberWins() {
        const XtreamList list =
            decodeXtreamList(QByteArray("[{\"name\":\"a\",\"name\":\"b\"}]"), XtreamListKind::live);
        QCOMPARE(list.items.value(0).name, QStringLiteral("b"));
    }

    void categories() {
        // The number 1 and the string "1" are the same key, and the later " B " replaces "A" after
        // trimming. A category without an id is stored under the empty key, one without a name is
        // kept with an empty name, and the bare 5 is skipped. That leaves three keys: "1", "" and
        // "7".
        const XtreamCategoryMap map = decodeXtreamCategories(
            QByteArray("[{\"category_id\":1,\"category_name\":\"A\"},{\"category_id\":\"1\",\"category_"
                       "name\":\" B \"},{\"category_name\":\"Rest\"},{\"category_id\":\"7\"},5]"));
        QCOMPARE(map.value(QStringLiteral("1")), QStringLiteral("B"));
        QCOMPARE(map.value(QString()), QStringLiteral("Rest"));
        // contains() is needed because value() returns an empty string for a missing key too, so
        // the next line alone could not show that "7" was stored.
        QVERIFY(map.contains(QStringLiteral("7")));
        QCOMPARE(map.value(QStringLiteral("7")), QString());
        QCOMPARE(map.size(), 3);
        // Entries without a category take the name stored under the empty id.
        const CatalogImportResult r =
            build("[{\"stream_id\":1},{\"stream_id\":2,\"category_id\":\"7\"}]", "[]", "[]",
                  "[{\"category_name\":\"Rest\"},{\"category_id\":\"7\"}]");
        QCOMPARE(r.entries[0].group(), QStringLiteral("Rest"));
        // The category was found but has no name, so the group is empty. The default group is used
        // only when the lookup finds nothing, as for the entries whose category is null in the
        // corpus.
        QCOMPARE(r.entries[1].group(), QString());
    }

    // Valid JSON that is not an array gives an empty result without an exception, even if it is an
    // object that reports a failed login. A caller cannot tell such an answer from an empty list.
    void answersThatAreNoArray_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("error object") << QByteArray("{\"user_info\":{\"auth\":0}}");
        QTest::newRow("string") << QByteArray("\"nope\"");
        QTest::newRow("null") << QByteArray("null");
    }
    void answersThatAreNoArray() {
        QFETCH(QByteArray, json);
        QVERIFY(decodeXtreamList(json, XtreamListKind::movie).items.isEmpty());
        QVERIFY(decodeXtreamCategories(json).isEmpty());
    }

    // Broken JSON must raise an AppError, in contrast to the valid answers above. An answer
    // without any bytes belongs here as well: it is not an empty list.
    void invalidAnswersFail_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("html") << QByteArray("<html>502</html>");
        // The only element has all its values, but the closing brackets are missing. Nothing is
        // returned from it; the whole answer is refused.
        QTest::newRow("truncated") << QByteArray("[{\"stream_id\":1,\"name\":\"a\"");
        // C3 opens a two-byte sequence and 28 cannot continue it, so the bytes are not UTF-8.
        QTest::newRow("bad UTF-8") << QByteArray("[{\"name\":\"\xC3\x28\"}]");
        QTest::newRow("empty") << QByteArray();
        // What JavaScript refuses too stays an error beside a value that is only out of range.
        QTest::newRow("leading zero") << QByteArray("[{\"name\":1e400},{\"stream_id\":01}]");
        // The first element alone would be accepted, with its name read as absent. Pairing it with
        // a real syntax error checks that tolerating the one does not let the other through.
        QTest::newRow("bare point") << QByteArray("[{\"name\":1e400},{\"stream_id\":1.}]");
        QTest::newRow("unknown escape") << QByteArray("[{\"name\":\"\\ud800\"},{\"name\":\"\\x\"}]");
        QTest::newRow("short escape") << QByteArray("[{\"name\":\"\\ud800\\u12\"}]");
    }
    void invalidAnswersFail() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(AppError, decodeXtreamList(json, XtreamListKind::live));
        // The rows use the keys of stream lists, which mean nothing to the category decoder. It
        // still has to refuse them, because the syntax of the whole answer counts and not just the
        // fields it reads.
        QVERIFY_THROWS_EXCEPTION(AppError, decodeXtreamCategories(json));
    }

    // Passes a QString instead of bytes. The letters outside ASCII must survive the way through
    // the decoder, and the escaped slash must come out as a plain one.
    void textInputMatchesBytes() {
        const QString text = QStringLiteral("[{\"stream_id\":\"7\",\"name\":\"Ärger \\/ مسلسل\"}]");
        QCOMPARE(decodeXtreamList(text, XtreamListKind::live).items.value(0).name,
                 QStringLiteral("Ärger / مسلسل"));
    }

    void progressEveryThousandAndAtTheEnd() {
        QByteArray live = "[";
        // Each {} becomes an entry, since live elements need neither id nor name. The first one
        // has no comma before it, which keeps the array valid.
        for (int i = 0; i < 2500; ++i) {
            live += i == 0 ? "{}" : ",{}";
        }
        live += "]";
        QList<qint64> calls;
        buildXtreamCatalog(kAccount, decodeXtreamList(live, XtreamListKind::live), {}, {}, {}, {}, {},
                           [&calls](qint64 n) { calls << n; });
        // The callback receives the running total, not the number since the last call. After 1000
        // and 2000 the final call reports the remaining 500 as 2500.
        QCOMPARE(calls, (QList<qint64>{1000, 2000, 2500}));
    }

    void malformedServerFails() {
        const XtreamAccount bad{QStringLiteral("pl"), QStringLiteral("http://[bad"), QStringLiteral("u"),
                                QStringLiteral("p")};
        // The bracket opens an IPv6 host and is never closed, so the server is not a valid
        // address. All lists are empty, which shows that the server is checked even when there is
        // no entry to build an address for.
        QVERIFY_THROWS_EXCEPTION(AppError, buildXtreamCatalog(bad, {}, {}, {}, {}, {}, {}));
    }
};

// Runs the slots under a QCoreApplication in the order they are declared. The .moc include below
// supplies the meta-object code for the class defined in this .cpp file.
QTEST_GUILESS_MAIN(XtreamCatalogConverterTest)
#include "tst_xtream_catalog_converter.moc"
