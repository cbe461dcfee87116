/*
 * Checks lower-casing in three ways: a table of texts with their expected results, a sweep over
 * the code points against QString::toLower, and a test that unchanged text keeps its buffer. The
 * table dwells on the Greek capital sigma, whose result depends on its neighbours, and on
 * characters that change length or lie outside the BMP. Each row runs through both overloads of
 * lowerCased and through the appending form.
 */
#include "core/text/lower_case.h"

#include <QTest>

using namespace solvanta;

namespace {

QString units(std::initializer_list<char16_t> list) {
    return QString(reinterpret_cast<const QChar*>(std::data(list)), static_cast<qsizetype>(list.size()));
}

} // namespace

// Expected texts are what a JavaScript engine's toLowerCase gives for the same input.
class LowerCaseTest : public QObject {
    Q_OBJECT
private slots:
    // A sigma becomes the final form U+03C2 when a cased letter comes before it and none follows,
    // and U+03C3 otherwise. Marks such as accents, apostrophes, points and soft hyphens are
    // skipped in both directions while looking for that letter.
    void lowersAsEcmaScript_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lower");
        QTest::newRow("plain ASCII") << QStringLiteral(u"Hello, WORLD 42!")
                                     << QStringLiteral(u"hello, world 42!");
        // One unit becomes two here, i and a combining dot, so the result may be longer than the
        // input.
        QTest::newRow("Turkish dotted capital I")
            << QStringLiteral(u"\u0130stanbul") << QStringLiteral(u"i\u0307stanbul");
        QTest::newRow("dotless small i stays")
            << QStringLiteral(u"\u0131\u0130I") << QStringLiteral(u"\u0131i\u0307i");
        QTest::newRow("final sigma at the end")
            << QStringLiteral(u"\u039f\u0394\u039f\u03a3") << QStringLiteral(u"\u03bf\u03b4\u03bf\u03c2");
        QTest::newRow("sigma inside a word") << QStringLiteral(u"\u039f\u0394\u039f\u03a3\u0391")
                                             << QStringLiteral(u"\u03bf\u03b4\u03bf\u03c3\u03b1");
        QTest::newRow("sigma alone") << QStringLiteral(u"\u03a3") << QStringLiteral(u"\u03c3");
        QTest::newRow("sigma before a blank") << QStringLiteral(u"\u039f\u0394\u039f\u03a3 \u03a3\u0391")
                                              << QStringLiteral(u"\u03bf\u03b4\u03bf\u03c2 \u03c3\u03b1");
        QTest::newRow("sigma before a point and the end")
            << QStringLiteral(u"\u0391\u03a3.") << QStringLiteral(u"\u03b1\u03c2.");
        QTest::newRow("sigma after a soft hyphen")
            << QStringLiteral(u"\u0391\u00ad\u03a3") << QStringLiteral(u"\u03b1\u00ad\u03c2");
        // The accent is skipped and the letter behind it counts, so the sigma is not final.
        QTest::newRow("sigma before a combining accent and a letter")
            << QStringLiteral(u"\u0391\u03a3\u0301\u0392") << QStringLiteral(u"\u03b1\u03c3\u0301\u03b2");
        QTest::newRow("sigma between apostrophes")
            << QStringLiteral(u"\u0391\u2019\u03a3\u2019") << QStringLiteral(u"\u03b1\u2019\u03c2\u2019");
        // A digit is no cased letter, but the roman numeral and the ordinal in the next two rows
        // count as cased, the ordinal even though it does not change itself.
        QTest::newRow("sigma after a digit") << QStringLiteral(u"1\u03a3") << QStringLiteral(u"1\u03c3");
        QTest::newRow("sigma after a roman numeral")
            << QStringLiteral(u"\u216b\u03a3") << QStringLiteral(u"\u217b\u03c2");
        QTest::newRow("sigma after a feminine ordinal")
            << QStringLiteral(u"\u00aa\u03a3") << QStringLiteral(u"\u00aa\u03c2");
        // The neighbour is a surrogate pair here and in the next row, so the search has to join
        // both halves before judging the letter.
        QTest::newRow("sigma after a letter outside the BMP")
            << QStringLiteral(u"\U00010400\u03a3") << QStringLiteral(u"\U00010428\u03c2");
        QTest::newRow("sigma before a letter outside the BMP")
            << QStringLiteral(u"\u0391\u03a3\U00010400") << QStringLiteral(u"\u03b1\u03c3\U00010428");
        QTest::newRow("German capital sharp s")
            << QStringLiteral(u"STRA\u1e9eE") << QStringLiteral(u"stra\u00dfe");
        QTest::newRow("Deseret outside the BMP")
            << QStringLiteral(u"\U00010400\U00010401x") << QStringLiteral(u"\U00010428\U00010429x");
        QTest::newRow("Kelvin sign") << QStringLiteral(u"\u212a") << QStringLiteral(u"k");
        QTest::newRow("title case digraph") << QStringLiteral(u"\u01c5") << QStringLiteral(u"\u01c6");
        QTest::newRow("roman numeral") << QStringLiteral(u"\u216b") << QStringLiteral(u"\u217b");
        QTest::newRow("Arabic unchanged")
            << QStringLiteral(u"\u0628\u0627\u0628 \u0627\u0644\u062d\u0627\u0631\u0629")
            << QStringLiteral(u"\u0628\u0627\u0628 \u0627\u0644\u062d\u0627\u0631\u0629");
        QTest::newRow("sigma after a lone surrogate") << units({0xD801, 0x03A3}) << units({0xD801, 0x03C3});
        QTest::newRow("lone surrogates kept")
            << units({u'A', 0xDC00, u'B', 0xD800}) << units({u'a', 0xDC00, u'b', 0xD800});
        QTest::newRow("empty") << QString() << QString();
    }
    void lowersAsEcmaScript() {
        QFETCH(QString, text);
        QFETCH(QString, lower);
        QCOMPARE(text::lowerCased(text), lower);
        QCOMPARE(text::lowerCased(QStringView(text)), lower);
        // The text already there must stay as it is, capital A included, and must not count as
        // context: for the row with the lone sigma the result is Ab and U+03C3, though a letter
        // stands right before it.
        QString appended = QStringLiteral("Ab");
        text::appendLowerCased(appended, text);
        QCOMPARE(appended, QStringLiteral("Ab") + lower);
    }

    // Apart from the sigma, whose final form depends on the letters around it, every character
    // lowers as Qt's full mapping of the whole text does (Qt leaves only the final sigma out).
    void everyCodePointAsQtsFullMapping() {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == 0x03A3 || (c >= 0xD800 && c <= 0xDFFF)) {
                continue;
            }
            // The letters on both sides put each character inside a word, and the fixed frame
            // shows if its neighbours get damaged.
            const QString text = QStringLiteral("a") + QString::fromUcs4(&c, 1) + QStringLiteral("b");
            if (text::lowerCased(text) != text.toLower()) {
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'))));
            }
        }
    }

    void textWithNothingToLowerIsShared() {
        const QString text = QStringLiteral("already lower case, 123");
        // Compares addresses, not characters: they are equal only if the result shares the buffer
        // of the input and nothing was copied.
        QCOMPARE(text::lowerCased(text).constData(), text.constData());
    }
};

QTEST_GUILESS_MAIN(LowerCaseTest)
#include "tst_lower_case.moc"
