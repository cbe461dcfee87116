// Reading server answers as a JavaScript client reads them: values simdjson cannot hold are replaced,
// everything else is left byte for byte, and what JavaScript refuses stays an error.
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_tolerant_parse.h"

#include <QRandomGenerator>
#include <QTest>

using namespace solvanta;

namespace {

// Marks that no replacement was made. It is not valid JSON, so it cannot be confused with a
// repaired document.
const QByteArray kUnchanged = "<unchanged>";

// The function returns no value when it has nothing to replace, which lets the tests tell "left
// alone" from "rewritten with the same bytes". The view only borrows the bytes of json, which
// outlive the call.
QByteArray replaced(const QByteArray& json) {
    const auto result = json::withUnreadableValuesReplaced(std::string_view(json.constData(), json.size()));
    return result ? *result : kUnchanged;
}

bool simdjsonAccepts(const QByteArray& json) {
    // The parser owns the memory that root points into, so only the verdict leaves this function.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // The last argument lets simdjson copy the text into a padded buffer, because it reads in
    // blocks beyond the end and a QByteArray does not promise that room.
    return parser.parse(json.constData(), size_t(json.size()), true).get(root) == simdjson::SUCCESS;
}

// Pieces of JSON texts, good and bad, to build documents that hit the scanner's corners.
const QList<QByteArray>& fragments() {
    static const QList<QByteArray> kFragments = {"[",
                                                 "]",
                                                 "{",
                                                 "}",
                                                 ",",
                                                 ":",
                                                 "\"",
                                                 "\"k\":",
                                                 "1",
                                                 "-",
                                                 "0",
                                                 "01",
                                                 "1.5",
                                                 "1.",
                                                 "1e400",
                                                 "-1e400",
                                                 "1e-400",
                                                 "1e30",
                                                 "1E+400",
                                                 "0e999",
                                                 "0.0001e-320",
                                                 "18446744073709551615",
                                                 "18446744073709551616",
                                                 "-9223372036854775808",
                                                 "-9223372036854775809",
                                                 "123456789012345678901234567890",
                                                 "\\",
                                                 "\\u",
                                                 "\\ud800",
                                                 "\\udc00",
                                                 "\\ud83d\\ude00",
                                                 "\\u0041",
                                                 "\\\"",
                                                 "\\\\",
                                                 "true",
                                                 "null",
                                                 " ",
                                                 "e",
                                                 "x"};
    return kFragments;
}

} // namespace

class JsonTolerantParseTest : public QObject {
    Q_OBJECT
private slots:
    void replacements_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("too large") << QByteArray("[1e400,2]") << QByteArray("[null,2]");
        QTest::newRow("too large, negative, with fraction")
            << QByteArray("{\"a\":-12.5E+399}") << QByteArray("{\"a\":null}");
        // The exponent itself overflows a 64-bit integer, so it cannot simply be converted and
        // compared.
        QTest::newRow("exponent of many digits")
            << QByteArray("[1e99999999999999999999]") << QByteArray("[null]");
        QTest::newRow("too small reads as 0") << QByteArray("[1e-400, 0.0001e-320]") << kUnchanged;
        // A large exponent alone does not mean overflow: with zero digits the value is 0.
        QTest::newRow("zero with a huge exponent") << QByteArray("[0.000e999]") << kUnchanged;
        // This row and the next enclose the limit of a double, so an estimate from the exponent
        // alone is not enough: both have the exponent 308.
        QTest::newRow("largest double") << QByteArray("[1.7976931348623157e308]") << kUnchanged;
        QTest::newRow("just beyond it") << QByteArray("[1.8e308]") << QByteArray("[null]");
        QTest::newRow("1e30") << QByteArray("[1e30]") << kUnchanged;
        QTest::newRow("largest 64-bit integers")
            << QByteArray("[18446744073709551615,-9223372036854775808]") << kUnchanged;
        // Each is one past the limits in the row above. They become strings, since a double would
        // round them and change, for example, an id.
        QTest::newRow("integers beyond 64 bits")
            << QByteArray("[18446744073709551616,-9223372036854775809]")
            << QByteArray("[\"18446744073709551616\",\"-9223372036854775809\"]");
        QTest::newRow("lone surrogates")
            << QByteArray("[\"\\ud800\",\"a\\uDC00\"]") << QByteArray("[\"\\ufffd\",\"a\\ufffd\"]");
        // The second escape is no low surrogate, so it does not belong to the first and must be
        // kept.
        QTest::newRow("high surrogate before another escape")
            << QByteArray("[\"\\ud800\\u0041\"]") << QByteArray("[\"\\ufffd\\u0041\"]");
        // After the first high surrogate is replaced, the scan has to look at the next escape
        // afresh, otherwise the valid pair behind it would be torn apart.
        QTest::newRow("two high surrogates, then a low one")
            << QByteArray("[\"\\ud800\\ud83d\\ude00\"]") << QByteArray("[\"\\ufffd\\ud83d\\ude00\"]");
        QTest::newRow("proper pair") << QByteArray("[\"\\uD83D\\uDE00\"]") << kUnchanged;
        // The escaped quote does not end the string. A scan that took it for the end would treat
        // the digits after it as a number and quote them.
        QTest::newRow("numbers inside strings are text")
            << QByteArray("[\"1e400 \\\" 99999999999999999999999\"]") << kUnchanged;
        QTest::newRow("a key is a string")
            << QByteArray("{\"\\udc00\":1e400}") << QByteArray("{\"\\ufffd\":null}");
        // Left as they are so that the parser refuses them; replacing "01e400" with null would
        // turn an error into a valid document.
        QTest::newRow("malformed numbers are the parser's")
            << QByteArray("[01e400, 1.e400, -]") << kUnchanged;
        // The lone surrogate is replaced although the string never ends; the missing quote is left
        // for the parser to report.
        QTest::newRow("unclosed string") << QByteArray("[\"\\ud800") << QByteArray("[\"\\ufffd");
        // Two hex digits are missing at the end of the input, so the scan must notice the end
        // before reading them.
        QTest::newRow("cut escape") << QByteArray("[\"\\ud8") << kUnchanged;
    }
    void replacements() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        QCOMPARE(replaced(json), expected);
    }

    void readerKeepsTheRest() {
        const json::Value value = json::parseTolerant(
            QByteArray("{\"id\":123456789012345678901234567890,\"rating\":1e400,\"name\":\"A\\ud800\"}"));
        // The number was read as a string, with all 30 digits kept.
        QCOMPARE(value[u"id"].toString(), QStringLiteral("123456789012345678901234567890"));
        QVERIFY(value[u"rating"].isNull());
        QCOMPARE(value[u"name"].toString(), QStringLiteral("A\uFFFD"));
        // The strict reader of stored files is unchanged.
        QVERIFY_THROWS_EXCEPTION(AppError, json::parse(QByteArray("[1e400]")));
        // The repair of 1e400 must not let the malformed 01 through: the text is still parsed
        // strictly after the replacements.
        QVERIFY_THROWS_EXCEPTION(AppError, json::parseTolerant(QByteArray("[1e400,01]")));
    }

    // Random documents: a text simdjson accepts is never touched, and the scan never reads past the
    // end (the sanitizer build watches) whatever it is given.
    void randomDocuments() {
        // The fixed seed makes a failing document come up again in the next run.
        QRandomGenerator rng(1812);
        int repairedAndRead = 0;
        for (int round = 0; round < 20000; ++round) {
            QByteArray json;
            // One to ten pieces per document.
            const int pieces = 1 + rng.bounded(10);
            for (int i = 0; i < pieces; ++i) {
                json += fragments()[rng.bounded(fragments().size())];
            }
            // Judges the text before any replacement, so that the result can be held against it.
            const bool accepted = simdjsonAccepts(json);
            const QByteArray result = replaced(json);
            if (accepted) {
                QVERIFY2(result == kUnchanged, json.constData());
            } else if (result != kUnchanged && simdjsonAccepts(result)) {
                // Counts documents that simdjson refused before and accepts after the
                // replacements. Others may be changed and still be refused, as the unclosed string
                // above.
                ++repairedAndRead;
            }
        }
        QVERIFY(repairedAndRead > 50); // the rounds did reach documents that only needed a repair
    }
};

QTEST_GUILESS_MAIN(JsonTolerantParseTest)
#include "tst_json_tolerant_parse.moc"
