/*
 * Compares base64::decodeStrictInPlace with Qt's strict decoder, which serves as the reference.
 * Both are wrapped to return an optional, empty on refusal, so that one comparison covers the
 * verdict and the decoded bytes. Fixed rows cover the known corner cases, seeded random texts
 * search for others, and a large buffer tests a full round trip.
 */
#include "core/text/base64.h"

#include <QRandomGenerator>
#include <QTest>

#include <optional>

using namespace solvanta;

namespace {

// What Qt's strict decoder makes of `text`; the in-place decoder must agree byte for byte.
std::optional<QByteArray> qtStrict(const QByteArray& text) {
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded;
}

// Puts the prefix in front of the text and asks for decoding from there. Callers compare the
// result with the decoded bytes alone, so a successful call must also have removed the prefix from
// the buffer.
std::optional<QByteArray> inPlace(const QByteArray& prefix, const QByteArray& text) {
    QByteArray data = prefix + text;
    if (!base64::decodeStrictInPlace(data, prefix.size())) {
        return std::nullopt;
    }
    return data;
}

} // namespace

class Base64Test : public QObject {
    Q_OBJECT
private slots:
    void agreesWithQtsStrictDecoder_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("two padding") << QByteArray("QQ==") << true;
        QTest::newRow("one padding") << QByteArray("QUI=") << true;
        QTest::newRow("no padding needed") << QByteArray("QUJD") << true;
        QTest::newRow("unpadded tail") << QByteArray("QUJDRA") << true;
        // The fifth character carries 6 bits, too few for a byte. Qt drops them and accepts the
        // text, giving "ABC", and the in-place decoder has to do the same.
        QTest::newRow("lone tail character") << QByteArray("QUJDR") << true;
        QTest::newRow("both symbols") << QByteArray("+/+/") << true;
        QTest::newRow("padding in the middle") << QByteArray("QQ==QUJD") << false;
        QTest::newRow("three padding") << QByteArray("Q===") << false;
        QTest::newRow("only padding") << QByteArray("====") << false;
        QTest::newRow("padding, length not a multiple of four") << QByteArray("QUJDQQ=") << false;
        QTest::newRow("single padding") << QByteArray("=") << false;
        QTest::newRow("blank") << QByteArray("QU JD") << false;
        QTest::newRow("line break") << QByteArray("QUJD\n") << false;
        QTest::newRow("URL alphabet") << QByteArray("-_-_") << false;
        QTest::newRow("high byte") << QByteArray("QUJ\xc3") << false;
        // The explicit length keeps the bytes after the NUL; without it the text would end at
        // "QU".
        QTest::newRow("NUL") << QByteArray("QU\0D", 4) << false;
    }
    void agreesWithQtsStrictDecoder() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        // Checks the table itself against Qt first, so a wrong expectation is not blamed on the
        // in-place decoder.
        QCOMPARE(qtStrict(text).has_value(), valid);
        QCOMPARE(inPlace(QByteArray(), text), qtStrict(text));
        QCOMPARE(inPlace(QByteArray("Solvanta-DPAPI-v1:"), text), qtStrict(text));
    }

    // Short texts drawn from the alphabet, the padding sign and a few foreign characters: every
    // one of them decodes exactly as Qt decodes it, or is refused exactly when Qt refuses it.
    void randomTextsAgree() {
        // The padding sign is listed four times to make it likelier, since padding is where strict
        // decoders tend to differ.
        static const QByteArray characters("ABCXYZabcxyz0189+/==== \n-_.\x80\xff");
        QRandomGenerator random(20261215);
        int valid = 0;
        for (int i = 0; i < 200000; ++i) {
            // Lengths run from 0 to 12, which covers all four remainders modulo 4. The fixed seed
            // repeats the same texts on each run.
            QByteArray text(random.bounded(13), Qt::Uninitialized);
            for (char& c : text) {
                c = characters.at(random.bounded(characters.size()));
            }
            const auto expected = qtStrict(text);
            valid += expected ? 1 : 0;
            QCOMPARE(inPlace(QByteArray("p:"), text), expected);
        }
        QVERIFY(valid > 1000);
    }

    void largeRoundTrip() {
        // 3 MiB divides by three, so the two extra bytes leave a last group that needs one padding
        // sign.
        QByteArray raw(3 * 1024 * 1024 + 2, Qt::Uninitialized);
        QRandomGenerator random(7);
        for (char& c : raw) {
            c = static_cast<char>(random.bounded(256));
        }
        QCOMPARE(inPlace(QByteArray("prefix"), raw.toBase64()), std::optional<QByteArray>(raw));
    }

    void prefixOutsideTheDataIsRefused() {
        QByteArray data("QUJD");
        // The data has 4 bytes, so 5 lies beyond its end. An offset equal to the size is allowed:
        // the "empty" row decodes nothing after a prefix.
        QVERIFY(!base64::decodeStrictInPlace(data, 5));
        QVERIFY(!base64::decodeStrictInPlace(data, -1));
    }
};

QTEST_MAIN(Base64Test)
#include "tst_base64.moc"
