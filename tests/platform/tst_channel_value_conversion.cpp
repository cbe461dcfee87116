// The values between the application's channels and the handlers written without Qt (the Windows
// ones): each kind the handlers tell apart arrives as that kind, everything else as a kind they
// refuse, and their replies come back as the application's replies.
#include "platform/channel_value_conversion.h"

#include <QTest>

using namespace solvanta;
using platform::Bytes;
using platform::ChannelReply;
using platform::ChannelValue;

// addColumn and QFETCH find a column's type through Qt's meta-type system, so both types are
// declared here, at global scope and ahead of the class that uses them as columns.
Q_DECLARE_METATYPE(ChannelValue)
Q_DECLARE_METATYPE(ChannelReply)

class ChannelValueConversionTest : public QObject {
    Q_OBJECT
private slots:
    void argumentsArriveAsTheirKind_data() {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<ChannelValue>("expected");
        QTest::newRow("no argument") << QVariant() << ChannelValue(std::monostate{});
        // A null and a missing argument end as the same monostate, so a handler cannot tell them
        // apart.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << ChannelValue(std::monostate{});
        QTest::newRow("true") << QVariant(true) << ChannelValue(true);
        QTest::newRow("false") << QVariant(false) << ChannelValue(false);
        // The number 1 has to stay a number. Variants are equal only when they hold the same
        // alternative, so ChannelValue(true) would fail this row even though true converts to 1.
        QTest::newRow("int 1") << QVariant(1) << ChannelValue(std::int64_t{1});
        QTest::newRow("unsigned") << QVariant(7u) << ChannelValue(std::int64_t{7});
        // Bit 40 lies outside 32 bits, so a conversion that went through a 32-bit int would lose
        // the value.
        QTest::newRow("64-bit") << QVariant(qint64{1} << 40) << ChannelValue(std::int64_t{1} << 40);
        QTest::newRow("real") << QVariant(1.5) << ChannelValue(1.5);
        // The text crosses as UTF-8: five characters become seven bytes, two each for ö and ß.
        QTest::newRow("text") << QVariant(QStringLiteral("Größe")) << ChannelValue(std::string("Größe"));
        // The length is given because the first byte is 0; without it QByteArray would stop there
        // and be empty.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x7b", 3))
                               << ChannelValue(Bytes{0x00, 0xff, 0x7b});
        // Empty bytes remain bytes and do not turn into the monostate of a missing argument.
        QTest::newRow("empty bytes") << QVariant(QByteArray()) << ChannelValue(Bytes{});
        QTest::newRow("list of numbers")
            << QVariant(QVariantList{1, 2}) << ChannelValue(platform::OtherValue{});
        QTest::newRow("map") << QVariant(QVariantMap{{"a", 1}}) << ChannelValue(platform::OtherValue{});
        QTest::newRow("string list") << QVariant(QStringList{"a"}) << ChannelValue(platform::OtherValue{});
    }
    void argumentsArriveAsTheirKind() {
        QFETCH(QVariant, argument);
        QFETCH(ChannelValue, expected);
        QVERIFY(platform::toChannelValue(argument) == expected);
    }

    void repliesComeBackAsTheApplicationsReplies_data() {
        using Kind = channels::MethodReply::Kind;
        QTest::addColumn<ChannelReply>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("sealed bytes") << ChannelReply::success(Bytes{1, 2, 255}) << int(Kind::Success)
                                      << QVariant(QByteArray("\x01\x02\xff", 3)) << QString() << QString();
        // A success without a value has to give an invalid QVariant, not empty bytes.
        QTest::newRow("nothing") << ChannelReply::success() << int(Kind::Success) << QVariant() << QString()
                                 << QString();
        QTest::newRow("error") << ChannelReply::error("window_error", "Unable to change fullscreen mode")
                               << int(Kind::Error) << QVariant() << "window_error"
                               << "Unable to change fullscreen mode";
        QTest::newRow("not implemented") << ChannelReply::notImplemented() << int(Kind::NotImplemented)
                                         << QVariant() << QString() << QString();
    }
    void repliesComeBackAsTheApplicationsReplies() {
        QFETCH(ChannelReply, reply);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const channels::MethodReply converted = platform::toMethodReply(reply);
        // All four fields are compared for each row, so a success must also leave code and message
        // empty, and an error must leave the value invalid.
        QCOMPARE(int(converted.kind), kind);
        QCOMPARE(converted.value, value);
        QCOMPARE(converted.errorCode, code);
        QCOMPARE(converted.errorMessage, message);
    }
};

QTEST_GUILESS_MAIN(ChannelValueConversionTest)
#include "tst_channel_value_conversion.moc"
