/*
 * Checks the strict JSON reader and the writer, mostly by parsing compact text and expecting the
 * same bytes back. Invalid text has to raise an AppError of kind Format.
 */
#include "core/app_error.h"
#include "core/json/json_reader.h"
#include "core/json/json_writer.h"

#include <QTest>

using namespace solvanta;

class JsonTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsOrderAndTypes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("member order") << QByteArray(R"({"z":1,"a":2,"m":[true,false,null]})");
        // 80.0 must not shrink to 80, nor 12 grow a fraction, so the value has to remember which
        // kind it was.
        QTest::newRow("reals stay reals") << QByteArray(R"([80.0,0.1,-2.5,1e+21,12])");
        QTest::newRow("escapes") << QByteArray("[\"a\\\"b\\\\c\\n\\t\\u0001\",\"ä€😀\"]");
        QTest::newRow("empty containers") << QByteArray(R"({"a":{},"b":[]})");
    }
    void roundTripKeepsOrderAndTypes() {
        QFETCH(QByteArray, text);
        QCOMPARE(json::write(json::parse(text)), text);
    }

    void integersAndRealsAreTold() {
        // The last number is 2^64 - 1, too large for a signed 64-bit integer, so it is held as a
        // double. The others show that a fraction or an exponent makes a real, even when the value
        // is whole.
        const json::Value v = json::parse(QByteArray(R"([1500, 1500.0, 1.5e3, 18446744073709551615])"));
        QVERIFY(v.array()[0].isInt());
        QVERIFY(v.array()[1].isDouble());
        QVERIFY(v.array()[2].isDouble());
        QVERIFY(v.array()[3].isDouble());
    }

    void lastDuplicateMemberWins() { QCOMPARE(json::parse(QByteArray(R"({"a":1,"a":2})"))["a"].toInt(), 2); }

    void indentedOutput() {
        // The argument is the number of spaces per level. The empty object stays "{}" on one line.
        json::Writer w(2);
        w.beginArray()
            .beginObject()
            .key("a")
            .value(1)
            .key("b")
            .beginObject()
            .endObject()
            .endObject()
            .endArray();
        QCOMPARE(w.bytes(), QByteArray("[\n  {\n    \"a\": 1,\n    \"b\": {}\n  }\n]"));
    }

    void invalidInputIsAFormatError_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("truncated") << QByteArray("{\"a\":");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("bad utf-8") << QByteArray("[\"\xff\"]");
        QTest::newRow("trailing garbage") << QByteArray("[1] x");
    }
    void invalidInputIsAFormatError() {
        QFETCH(QByteArray, text);
        try {
            json::parse(text);
            // Without this line, input that parses without an error would let the test pass.
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.kind(), AppError::Kind::Format);
        }
    }
};

QTEST_GUILESS_MAIN(JsonTest)
#include "tst_json.moc"
